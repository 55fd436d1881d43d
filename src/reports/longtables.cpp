/*
 * Finds the body's top-level tables by counting opening and closing table tags, checks each one
 * with Parse for a shape it can cut, and replaces each table that passes with a run of smaller
 * tables holding rowsPerPiece rows each. The result is returned twice over: as one joined HTML
 * string and as Segments, where each piece and each non-blank stretch of HTML between them stands
 * alone. tables counts the top-level tables of the output, with each piece counted separately, so
 * TTableRun::FirstTable points at the first piece in that count.
 */
#include "longtables.h"
#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr auto KCaseless = QRegularExpression::CaseInsensitiveOption;

struct TTableSpan {
    // Offsets into the scanned HTML: Start to OpenEnd covers the opening tag, and CloseStart to
    // CloseEnd covers the matching closing tag.
    qsizetype Start = 0, OpenEnd = 0, CloseStart = 0, CloseEnd = 0;
    bool Nested = false;
};

// Top-level tables in document order, with whether they hold tables of their own.
QList<TTableSpan> TopLevelTables(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)table\\b[^>]*>"), KCaseless);
    QList<TTableSpan> out;
    // A closing tag met at depth 0 is ignored, and a table that is never closed is not added to
    // the list.
    int depth = 0;
    TTableSpan current;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).isEmpty()) {
            if (depth == 0) {
                current = TTableSpan();
                current.Start = m.capturedStart();
                current.OpenEnd = m.capturedEnd();
            } else {
                current.Nested = true;
            }
            ++depth;
        } else if (depth > 0 && --depth == 0) {
            current.CloseStart = m.capturedStart();
            current.CloseEnd = m.capturedEnd();
            out << current;
        }
    }
    return out;
}

QStringList CellTags(const QString &row)
{
    static const QRegularExpression cell(QStringLiteral("<t[hd]\\b[^>]*>"), KCaseless);
    QStringList out;
    for (auto it = cell.globalMatch(row); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

QString WidthOf(const QString &cellTag)
{
    // The value stops at a quote, a space or '>', e.g. `<td width="25%">` gives "25%" and `<td
    // width=40>` gives "40"; a tag with no width gives an empty string.
    static const QRegularExpression width(QStringLiteral("\\bwidth\\s*=\\s*[\"']?([^\"'\\s>]+)"), KCaseless);
    return width.match(cellTag).captured(1);
}

// Gives every cell of the row the header's width, so a piece lays its columns out as the first did.
QString WithWidths(QString row, const QStringList &widths)
{
    static const QRegularExpression cell(QStringLiteral("<t[hd]\\b[^>]*>"), KCaseless);
    qsizetype from = 0;
    for (const QString &w : widths) {
        const QRegularExpressionMatch m = cell.match(row, from);
        if (!m.hasMatch())
            break;
        QString tag = m.captured(0);
        // Position 3 is just after "<td" or "<th", e.g. `<td class="x">` becomes `<td width="25%"
        // class="x">`; a cell that already has a width keeps it.
        if (WidthOf(tag).isEmpty())
            tag.insert(3, QStringLiteral(" width=\"%1\"").arg(w));
        row.replace(m.capturedStart(), m.capturedLength(), tag);
        // Searching resumes after the rewritten tag, so each width goes to the next cell in order
        // and no cell is matched twice.
        from = m.capturedStart() + tag.size();
    }
    return row;
}

// Pulls a piece up over the borders that would otherwise double where it meets the one before.
QString ContinuationTag(QString openTag)
{
    static const QRegularExpression style(QStringLiteral("\\bstyle\\s*=\\s*\""), KCaseless);
    const QRegularExpressionMatch m = style.match(openTag);
    // A double-quoted style attribute gets the margin added at the front of its value; otherwise a
    // new style attribute is added just before the tag's closing '>'.
    if (m.hasMatch())
        return openTag.insert(m.capturedEnd(), QStringLiteral("margin-top:-3px; "));
    return openTag.insert(openTag.size() - 1, QStringLiteral(" style=\"margin-top:-3px;\""));
}

struct TCut {
    QString OpenTag, HeaderRow, Lead;
    QStringList Widths, Rows;
};

// The parts of a table that can be cut, or false when it is not one of them.
bool Parse(const QString &openTag, const QString &inner, int minRows, TCut *cut)
{
    // Any tbody, tfoot or merged cell anywhere inside the table, including in its header, rules
    // the table out.
    static const QRegularExpression unsupported(QStringLiteral("<tbody\\b|<tfoot\\b|\\browspan\\b|\\bcolspan\\b"), KCaseless);
    // The thead must come first, with only whitespace before it, and inverted greediness makes the
    // capture stop at the first closing thead tag.
    static const QRegularExpression thead(QStringLiteral("^\\s*<thead\\b[^>]*>(.*)</thead\\s*>"),
                                          KCaseless | QRegularExpression::DotMatchesEverythingOption
                                              | QRegularExpression::InvertedGreedinessOption);
    static const QRegularExpression tr(QStringLiteral("<tr\\b"), KCaseless);
    if (inner.contains(unsupported))
        return false;
    const QRegularExpressionMatch head = thead.match(inner);
    if (!head.hasMatch())
        return false;
    cut->OpenTag = openTag;
    cut->HeaderRow = head.captured(1).trimmed();
    if (cut->HeaderRow.count(tr) != 1)
        return false;
    // Every header cell must state a width, because those widths are copied onto the first row of
    // each later piece.
    for (const QString &tag : CellTags(cut->HeaderRow)) {
        const QString w = WidthOf(tag);
        if (w.isEmpty())
            return false;
        cut->Widths << w;
    }
    const QString rest = inner.mid(head.capturedEnd());
    QList<qsizetype> starts;
    for (auto it = tr.globalMatch(rest); it.hasNext();)
        starts << it.next().capturedStart();
    // The table must have more rows than minRows, e.g. with rowsPerPiece 20 and the default
    // minRows of 40, a table needs at least 41 rows to be cut.
    if (starts.size() <= minRows)
        return false;
    // Lead is whatever sits between the thead and the first row; it is kept only in the first
    // piece.
    cut->Lead = rest.left(starts.first());
    for (int i = 0; i < starts.size(); ++i) {
        // Each row runs from its own tr tag to the next one, so any text after the last row, up to
        // the closing table tag, stays with the last row.
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : rest.size();
        cut->Rows << rest.mid(starts[i], end - starts[i]);
        if (CellTags(cut->Rows.last()).size() != cut->Widths.size())
            return false;
    }
    return true;
}

} // namespace

TSplitBody SplitLongTables(const QString &html, int rowsPerPiece, int minRows)
{
    TSplitBody out;
    if (rowsPerPiece < 1)
        rowsPerPiece = 1;
    // A negative minRows means it was not given, so the default becomes twice the (already
    // clamped) rowsPerPiece.
    if (minRows < 0)
        minRows = 2 * rowsPerPiece;
    // Only HTML that is not blank becomes a segment, but out.Html still receives all of it.
    auto between = [&out](const QString &part) {
        if (!part.trimmed().isEmpty())
            out.Segments << TBodySegment{part, -1, -1};
    };
    qsizetype copied = 0;
    int tables = 0;
    for (const TTableSpan &t : TopLevelTables(html)) {
        TCut cut;
        if (t.Nested
            || !Parse(html.mid(t.Start, t.OpenEnd - t.Start), html.mid(t.OpenEnd, t.CloseStart - t.OpenEnd), minRows, &cut)) {
            // A table that is not cut still counts as one top-level table, and because copied is
            // left alone, its text passes through unchanged with the next copy.
            ++tables;
            continue;
        }
        out.Html += html.mid(copied, t.Start - copied);
        between(html.mid(copied, t.Start - copied));
        TTableRun run;
        run.FirstTable = tables;
        run.HeaderHtml = cut.OpenTag + cut.HeaderRow + QStringLiteral("</table>");
        // With 45 rows and rowsPerPiece 20, pieces start at rows 0, 20 and 40 and hold 20, 20 and
        // 5 rows; the first piece also carries the header row.
        for (int first = 0; first < cut.Rows.size(); first += rowsPerPiece) {
            QString piece;
            if (first == 0) {
                // The header row goes in as a plain first row, with no thead around it, followed
                // by Lead and the first body row.
                piece = cut.OpenTag + cut.HeaderRow + cut.Lead + cut.Rows.first();
            } else {
                piece = ContinuationTag(cut.OpenTag) + WithWidths(cut.Rows[first], cut.Widths);
            }
            for (int i = first + 1; i < std::min<int>(first + rowsPerPiece, cut.Rows.size()); ++i)
                piece += cut.Rows[i];
            out.Html += piece + QStringLiteral("</table>");
            // out.Runs.size() is taken before this run is appended, so it is the index of this
            // run.
            out.Segments << TBodySegment{piece + QStringLiteral("</table>"), int(out.Runs.size()), run.Pieces};
            ++run.Pieces;
        }
        tables += run.Pieces;
        out.Runs << run;
        // Copying resumes after the original table's closing tag, so none of the uncut table's
        // text reaches the output.
        copied = t.CloseEnd;
    }
    out.Html += html.mid(copied);
    between(html.mid(copied));
    return out;
}
