#pragma once
// Long tables of a report body cut into runs of short tables for paged output.
//
// The text layout draws a table by visiting all of its cells on every page it crosses, so a list of
// thousands of rows costs pages x rows. Short tables are skipped whole on the pages they do not
// touch. The cut keeps the look of one table: the header's column widths go to the first row of
// every piece, pieces after the first close the gap between them, and the header row becomes a
// plain first row, since the page painter repeats it at the top of every continued page (the
// layout's own repetition would repeat it only inside the piece it belongs to).
#include <QList>
#include <QString>

struct TTableRun {
    int FirstTable = 0; // index of the first piece among the body's top-level tables
    int Pieces = 0;
    QString HeaderHtml; // a table holding only the header row, as the page painter draws it
};

// A part of the cut body: a piece of a run, or the HTML between pieces.
struct TBodySegment {
    QString Html;
    int Run = -1;     // the run a piece belongs to; -1 for what lies between
    int Piece = -1;   // its place in the run (0 holds the header row as its first row)
};

struct TSplitBody {
    QString Html;
    QList<TTableRun> Runs;
    QList<TBodySegment> Segments; // the same body in order, each piece on its own
};

// Cuts every top-level table with a one-row header, no nested tables and no merged cells that has
// more than minRows body rows (twice rowsPerPiece when not given); other tables stay as they are.
TSplitBody SplitLongTables(const QString &html, int rowsPerPiece, int minRows = -1);
