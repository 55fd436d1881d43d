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

struct TSplitBody {
    QString Html;
    QList<TTableRun> Runs;
};

// Cuts every top-level table with a one-row header, no nested tables and no merged cells that has
// more than twice rowsPerPiece body rows; other tables stay as they are.
TSplitBody SplitLongTables(const QString &html, int rowsPerPiece);
