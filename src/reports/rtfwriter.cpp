/*
 * Writes a laid-out QTextDocument as RTF with the page size, margins, header and footer that
 * TRtfPage gives. WriteRtf emits the fixed preamble and page settings, and then Frame walks the
 * root frame in document order. Plain blocks go through Runs, tables through Table, and any other
 * frame is walked recursively. Runs writes each text fragment as its own group carrying bold,
 * italic, underline and size, and writes images as embedded PNG pictures. All text passes through
 * RtfEscape, and the header and footer page tokens become PAGE and NUMPAGES fields.
 */
#include "rtfwriter.h"
#include "reporttemplate.h"
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QUrl>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <cmath>

QByteArray RtfEscape(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n' || u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + '?';
        }
    }
    return out;
}

// Looks up the image under the format's name among the document's resources. A resource held as
// raw bytes is decoded as an image file, and if neither works the result is a null image.
QImage DocumentImage(const QTextDocument &document, const QTextImageFormat &format)
{
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
    QImage image = resource.value<QImage>();
    if (image.isNull())
        image.loadFromData(resource.toByteArray());
    return image;
}

// Returns empty when the image is null or cannot be encoded as PNG, which makes Picture leave the
// image out.
QByteArray PngBytes(const QImage &image)
{
    QByteArray png;
    if (image.isNull())
        return png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

// Template percentages are used only when every column has one; otherwise each column is measured
// by its longest single-column cell text, held between 3 and 40 characters. Example: longest texts
// of 10, 50 and 2 characters count as 10, 40 and 3, giving shares 10/53, 40/53 and 3/53. Shares
// always sum to 1, and all-zero percentages fall back to equal shares.
QVector<double> TableColumnShares(QTextTable *table)
{
    const int columns = table->columns();
    // The template's percentages where it gives them, else by the longest text.
    QVector<double> share(columns, 0);
    const QVector<QTextLength> constraints = table->format().columnWidthConstraints();
    bool fromTemplate = constraints.size() == columns;
    for (int c = 0; fromTemplate && c < columns; ++c) {
        if (constraints[c].type() != QTextLength::PercentageLength)
            fromTemplate = false;
        else
            share[c] = constraints[c].rawValue();
    }
    if (!fromTemplate) {
        for (int c = 0; c < columns; ++c) {
            int longest = 3;
            for (int r = 0; r < table->rows(); ++r) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.columnSpan() == 1) {
                    QTextCursor cur = cell.firstCursorPosition();
                    cur.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                    longest = std::max(longest, int(std::min<qsizetype>(cur.selectedText().size(), 40)));
                }
            }
            share[c] = longest;
        }
    }
    double total = 0;
    for (double s : share)
        total += s;
    for (double &s : share)
        s = total > 0 ? s / total : 1.0 / columns;
    return share;
}

namespace {

// There are 1440 twips and 25.4 mm to the inch, so 15 mm gives 850.39, which rounds to 850.
int Twips(double mm)
{
    return int(std::lround(mm * 1440.0 / 25.4));
}

// An image of the document (a chart) as an embedded PNG, at the size the page shows it.
QByteArray Picture(const QTextDocument &document, const QTextImageFormat &format)
{
    const QImage image = DocumentImage(document, format);
    const QByteArray png = PngBytes(image);
    if (png.isEmpty())
        return {};
    // Shown at the width and height the template gives (screen pixels of 1/96 inch), else the image's.
    const double w = format.width() > 0 ? format.width() : image.width();
    const double h = format.height() > 0 ? format.height() : image.height();
    // picw and pich are the image's pixels, while the goal sizes are twips. A 1/96-inch pixel is
    // 15 twips, so a template width of 600 gives picwgoal 9000.
    QByteArray out = "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                     QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(int(std::lround(w * 15))) +
                     "\\pichgoal" + QByteArray::number(int(std::lround(h * 15))) + '\n';
    const QByteArray hex = png.toHex();
    // The PNG goes in as hex text, broken into lines of 128 characters.
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + '\n';
    return out + '}';
}

// Opens with the paragraph alignment and then writes each fragment in its own group, so its
// formatting does not carry into the next fragment. Weights from DemiBold up count as bold. The
// size is in half-points, with 9 pt when none is set, matching \fs18 in the preamble; 12 pt gives
// \fs24.
QByteArray Runs(const QTextBlock &block)
{
    QByteArray out;
    const QTextBlockFormat bf = block.blockFormat();
    switch (bf.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter:
        out += "\\qc";
        break;
    case Qt::AlignRight:
        out += "\\qr";
        break;
    case Qt::AlignJustify:
        out += "\\qj";
        break;
    default:
        out += "\\ql";
    }
    out += ' ';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.isValid())
            continue;
        const QTextCharFormat cf = f.charFormat();
        if (cf.isImageFormat()) {
            out += Picture(*block.document(), cf.toImageFormat());
            continue;
        }
        out += '{';
        if (cf.fontWeight() >= QFont::DemiBold)
            out += "\\b";
        if (cf.fontItalic())
            out += "\\i";
        if (cf.fontUnderline())
            out += "\\ul";
        const double pt = cf.fontPointSize();
        out += "\\fs" + QByteArray::number(int(std::lround((pt > 0 ? pt : 9) * 2)));
        out += ' ';
        QString text = f.text();
        // Object placeholder characters are stripped from text, since images are written from
        // their own image fragments.
        text.replace(QChar::ObjectReplacementCharacter, QString());
        out += RtfEscape(text);
        out += '}';
    }
    return out;
}

// Column right edges are running sums of share times text width; shares 0.25 and 0.75 on 9000
// twips give 2250 and 9000. The cell definitions collect in out before the row's contents in
// cells. Header rows get \trhdr so they repeat on each page. A spanning cell is written once with
// the right edge of the last column it covers, and the positions it covers are skipped.
QByteArray Table(QTextTable *table, int textWidthTw)
{
    QByteArray out;
    const int columns = table->columns();
    const QVector<double> share = TableColumnShares(table);
    QVector<int> right(columns);
    double acc = 0;
    for (int c = 0; c < columns; ++c) {
        acc += share[c];
        right[c] = int(acc * textWidthTw);
    }
    const int headerRows = table->format().headerRowCount();
    for (int r = 0; r < table->rows(); ++r) {
        out += "\\trowd\\trgaph60\\trleft0";
        if (r < headerRows)
            out += "\\trhdr";
        QByteArray cells;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue; // covered by a spanning cell
            const int last = std::min(columns - 1, c + cell.columnSpan() - 1);
            out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
            out += "\\cellx" + QByteArray::number(right[last]);
            cells += "\\pard\\intbl";
            bool first = true;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (!it.currentBlock().isValid())
                    continue;
                if (!first)
                    cells += "\\par\\pard\\intbl";
                cells += Runs(it.currentBlock());
                first = false;
            }
            cells += "\\cell\n";
        }
        out += '\n' + cells + "\\row\n";
    }
    out += "\\pard\n";
    return out;
}

// Tables are written as RTF tables, and any other nested frame is flattened into the same
// paragraph stream.
void Frame(QTextFrame *frame, int textWidthTw, QByteArray &out)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            if (auto *table = qobject_cast<QTextTable *>(child))
                out += Table(table, textWidthTw);
            else
                Frame(child, textWidthTw, out);
        } else if (it.currentBlock().isValid()) {
            out += "\\pard" + Runs(it.currentBlock()) + "\\par\n";
        }
    }
}

// The page tokens of a header or footer text become the page and page-count fields.
QByteArray WithFields(const QString &text)
{
    QByteArray out;
    const QStringList parts = text.split(TReportTemplate::PagesToken());
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}";
        const QStringList sub = parts[i].split(TReportTemplate::PageToken());
        for (int j = 0; j < sub.size(); ++j) {
            if (j > 0)
                out += "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}";
            out += RtfEscape(sub[j]);
        }
    }
    return out;
}

} // namespace

// Paper width and height come from the layout's full rect, which already follows the orientation,
// and \landscape is added as well. The text width is the paper width minus the left and right
// margins. Example: A4 portrait at 210 mm with 15 and 12 mm margins leaves 183 mm, which is 10375
// twips.
QByteArray WriteRtf(const QTextDocument &document, const TRtfPage &page)
{
    const QRectF paper = page.Layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF m = page.Layout.margins(QPageLayout::Millimeter);
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n"
                     "{\\*\\generator " + RtfEscape(QStringLiteral("Кельваро")) + ";}\n"
                     "{\\info{\\title " + RtfEscape(page.Title) + "}{\\doccomm " +
                     RtfEscape(QStringLiteral("Кельваро")) + "}}\n";
    out += "\\paperw" + QByteArray::number(Twips(paper.width())) + "\\paperh" + QByteArray::number(Twips(paper.height()));
    out += "\\margl" + QByteArray::number(Twips(m.left())) + "\\margr" + QByteArray::number(Twips(m.right()));
    out += "\\margt" + QByteArray::number(Twips(m.top())) + "\\margb" + QByteArray::number(Twips(m.bottom()));
    if (page.Layout.orientation() == QPageLayout::Landscape)
        out += "\\landscape";
    out += "\\f0\\fs18\n";
    // Header and footer are centred and are left out entirely when empty.
    if (!page.Header.isEmpty())
        out += "{\\header\\pard\\qc " + WithFields(page.Header) + "\\par}\n";
    if (!page.Footer.isEmpty())
        out += "{\\footer\\pard\\qc " + WithFields(page.Footer) + "\\par}\n";
    const int textWidth = Twips(paper.width() - m.left() - m.right());
    Frame(document.rootFrame(), textWidth, out);
    out += "}\n";
    return out;
}
