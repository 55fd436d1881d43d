/*
 * Turns a QTextDocument and its page settings into an OpenDocument text package held in memory.
 * TOdtBuilder walks the root frame recursively, sending frames to Frame, tables to Table and
 * blocks to Paragraph, and gathers automatic styles and PNG pictures along the way. Content must
 * run before Manifest and Pictures, because the style and picture lists are filled only during
 * that walk. WriteOdt then writes each entry through minizip callbacks into a QBuffer and returns
 * an empty array if any step fails.
 */
#include "odtwriter.h"
#include "reporttemplate.h"
#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>
#include <zip.h>

namespace {

// toHtmlEscaped escapes <, >, & and double quotes, which is enough for both element text and
// double-quoted attribute values.
QByteArray Xml(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The value always has two decimals, e.g. Mm(210) gives "210.00mm".
QByteArray Mm(double mm)
{
    return QByteArray::number(mm, 'f', 2) + "mm";
}

// minizip writes through these callbacks into a byte array, so the caller writes the file in one
// checked step.
voidpf ZOpen(voidpf opaque, const void *, int) { return opaque; }
// Reading is not offered; the archive is only ever created here, so this returns zero bytes.
uLong ZRead(voidpf, voidpf, void *, uLong) { return 0; }
uLong ZWrite(voidpf, voidpf stream, const void *buf, uLong size)
{
    return uLong(static_cast<QBuffer *>(stream)->write(static_cast<const char *>(buf), qint64(size)));
}
ZPOS64_T ZTell(voidpf, voidpf stream) { return ZPOS64_T(static_cast<QBuffer *>(stream)->pos()); }
// Converts minizip's origin into an absolute position: SEEK_SET keeps the offset as given, CUR
// adds the current position, and END adds the buffer size.
long ZSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *b = static_cast<QBuffer *>(stream);
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += b->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += b->size();
    // minizip expects 0 for success and -1 for failure.
    return b->seek(to) ? 0 : -1;
}
int ZClose(voidpf, voidpf) { return 0; }
int ZError(voidpf, voidpf) { return 0; }

class TOdtBuilder {
public:
    TOdtBuilder(const QTextDocument &document, const TRtfPage &page) : FDoc(document), FPage(page)
    {
        const QRectF paper = page.Layout.fullRect(QPageLayout::Millimeter);
        const QMarginsF m = page.Layout.margins(QPageLayout::Millimeter);
        // The usable width between the side margins, e.g. 210 mm paper with 20 mm margins on each
        // side gives 170 mm; tables at the top level take this width.
        FTextWidthMm = paper.width() - m.left() - m.right();
    }

    QByteArray Content()
    {
        QByteArray body;
        Frame(FDoc.rootFrame(), FTextWidthMm, body);
        // body is built before this expression, so FStyles already holds every style the body
        // refers to when it is placed in automatic-styles.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " + Namespaces() +
               " office:version=\"1.2\"><office:automatic-styles>" + FStyles +
               "</office:automatic-styles><office:body><office:text>" + body +
               "</office:text></office:body></office:document-content>";
    }

    QByteArray StylesXml() const
    {
        const QRectF paper = FPage.Layout.fullRect(QPageLayout::Millimeter);
        const QMarginsF m = FPage.Layout.margins(QPageLayout::Millimeter);
        const bool landscape = FPage.Layout.orientation() == QPageLayout::Landscape;
        // Page size, orientation and margins come from the same page layout that gives the
        // constructor its text width; the header and footer paragraphs use the centred style MP1.
        QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles " + Namespaces() +
                         " office:version=\"1.2\"><office:font-face-decls><style:font-face style:name=\"DejaVu Sans\" "
                         "svg:font-family=\"'DejaVu Sans'\" style:font-family-generic=\"swiss\"/></office:font-face-decls>"
                         "<office:styles><style:default-style style:family=\"paragraph\"><style:text-properties "
                         "style:font-name=\"DejaVu Sans\" fo:font-size=\"9pt\" fo:language=\"uk\" fo:country=\"UA\"/>"
                         "</style:default-style><style:style style:name=\"Standard\" style:family=\"paragraph\"/>"
                         "</office:styles><office:automatic-styles><style:page-layout style:name=\"pm1\">"
                         "<style:page-layout-properties fo:page-width=\"" + Mm(paper.width()) + "\" fo:page-height=\"" +
                         Mm(paper.height()) + "\" style:print-orientation=\"" + (landscape ? "landscape" : "portrait") +
                         "\" fo:margin-left=\"" + Mm(m.left()) + "\" fo:margin-right=\"" + Mm(m.right()) +
                         "\" fo:margin-top=\"" + Mm(m.top()) + "\" fo:margin-bottom=\"" + Mm(m.bottom()) + "\"/>"
                         "<style:header-style><style:header-footer-properties fo:min-height=\"0mm\" fo:margin-bottom=\"2mm\"/>"
                         "</style:header-style><style:footer-style><style:header-footer-properties fo:min-height=\"0mm\" "
                         "fo:margin-top=\"2mm\"/></style:footer-style></style:page-layout>"
                         "<style:style style:name=\"MP1\" style:family=\"paragraph\"><style:paragraph-properties "
                         "fo:text-align=\"center\"/></style:style></office:automatic-styles><office:master-styles>"
                         "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">";
        // The header and footer elements are written only when their text is not empty.
        if (!FPage.Header.isEmpty())
            out += "<style:header><text:p text:style-name=\"MP1\">" + WithFields(FPage.Header) + "</text:p></style:header>";
        if (!FPage.Footer.isEmpty())
            out += "<style:footer><text:p text:style-name=\"MP1\">" + WithFields(FPage.Footer) + "</text:p></style:footer>";
        return out + "</style:master-page></office:master-styles></office:document-styles>";
    }

    QByteArray Meta() const
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta " + Namespaces() +
               " office:version=\"1.2\"><office:meta><meta:generator>" + Xml(QStringLiteral("Кельваро")) +
               "</meta:generator><dc:title>" + Xml(FPage.Title) + "</dc:title></office:meta></office:document-meta>";
    }

    QByteArray Manifest() const
    {
        QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
                         "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
                         "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
                         "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>";
        // Each fixed XML entry is listed; the mimetype entry itself is not listed.
        for (const char *f : {"content.xml", "styles.xml", "meta.xml"})
            out += QByteArray("<manifest:file-entry manifest:full-path=\"") + f + "\" manifest:media-type=\"text/xml\"/>";
        // Lists only the pictures gathered while Content ran, so this must be called after
        // Content.
        for (const auto &p : FPictures)
            out += "<manifest:file-entry manifest:full-path=\"" + p.first + "\" manifest:media-type=\"image/png\"/>";
        return out + "</manifest:manifest>";
    }

    const QList<QPair<QByteArray, QByteArray>> &Pictures() const { return FPictures; }

private:
    static QByteArray Namespaces()
    {
        return "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
               "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
               "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
               "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"";
    }

    // The page tokens of a header or footer become the page-number and page-count fields.
    static QByteArray WithFields(const QString &text)
    {
        QByteArray out;
        // The text is split on the page-count token first, then each part on the page-number
        // token, e.g. A⟨page⟩B⟨pages⟩C gives A, a page-number field, B, a page-count field and C.
        // The literal text between fields is escaped.
        const QStringList parts = text.split(TReportTemplate::PagesToken());
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0)
                out += "<text:page-count>1</text:page-count>";
            const QStringList sub = parts[i].split(TReportTemplate::PageToken());
            for (int j = 0; j < sub.size(); ++j) {
                if (j > 0)
                    out += "<text:page-number text:select-page=\"current\">1</text:page-number>";
                out += Xml(sub[j]);
            }
        }
        return out;
    }

    // An automatic style, added once per distinct set of properties.
    QByteArray Style(const QByteArray &family, const QByteArray &properties)
    {
        // Identical property strings within a family share one style name, so a document with many
        // paragraphs of the same alignment needs only one paragraph style.
        const QByteArray key = family + '|' + properties;
        auto it = FStyleNames.constFind(key);
        if (it != FStyleNames.cend())
            return it.value();
        // One counter covers all families, so names stay unique: the first new paragraph style is
        // "P1", and a text style added next is "T2".
        const QByteArray name = family.left(1).toUpper() + QByteArray::number(FStyleNames.size() + 1);
        FStyleNames.insert(key, name);
        FStyles += "<style:style style:name=\"" + name + "\" style:family=\"" + family + "\">" + properties + "</style:style>";
        return name;
    }

    QByteArray Picture(const QTextImageFormat &format)
    {
        const QImage image = DocumentImage(FDoc, format);
        const QByteArray png = PngBytes(image);
        // When the image cannot be encoded as PNG, nothing is written and the image drops out of
        // the paragraph.
        if (png.isEmpty())
            return {};
        // The number is the picture's position, e.g. the third picture becomes
        // Pictures/chart3.png, and the frame name below reads the size after the append, so it
        // gets the same number.
        const QByteArray path = "Pictures/chart" + QByteArray::number(FPictures.size() + 1) + ".png";
        FPictures << qMakePair(path, png);
        // Screen pixels of 1/96 inch, as the page shows the image.
        const double w = (format.width() > 0 ? format.width() : image.width()) * 25.4 / 96;
        const double h = (format.height() > 0 ? format.height() : image.height()) * 25.4 / 96;
        return "<draw:frame draw:name=\"chart" + QByteArray::number(FPictures.size()) +
               "\" text:anchor-type=\"as-char\" svg:width=\"" + Mm(w) + "\" svg:height=\"" + Mm(h) +
               "\"><draw:image xlink:href=\"" + path +
               "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>";
    }

    QByteArray Paragraph(const QTextBlock &block)
    {
        const QTextBlockFormat bf = block.blockFormat();
        QByteArray align = "start";
        // Left, and any alignment not listed here, stays "start".
        switch (bf.alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter:
            align = "center";
            break;
        case Qt::AlignRight:
            align = "end";
            break;
        case Qt::AlignJustify:
            align = "justify";
            break;
        default:
            break;
        }
        const QByteArray pStyle = Style("paragraph", "<style:paragraph-properties fo:text-align=\"" + align + "\"/>");
        QByteArray out = "<text:p text:style-name=\"" + pStyle + "\">";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            const QTextCharFormat cf = f.charFormat();
            // An image fragment becomes an inline picture frame with no text span around it.
            if (cf.isImageFormat()) {
                out += Picture(cf.toImageFormat());
                continue;
            }
            QByteArray props;
            // DemiBold and heavier weights are all written as bold.
            if (cf.fontWeight() >= QFont::DemiBold)
                props += " fo:font-weight=\"bold\"";
            if (cf.fontItalic())
                props += " fo:font-style=\"italic\"";
            if (cf.fontUnderline())
                props += " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" style:text-underline-color=\"font-color\"";
            const double pt = cf.fontPointSize();
            // A size that is unset or zero falls back to 9 pt, the default paragraph size in
            // styles.xml; 'g' with 4 digits gives e.g. "10.5".
            props += " fo:font-size=\"" + QByteArray::number(pt > 0 ? pt : 9, 'g', 4) + "pt\"";
            const QByteArray tStyle = Style("text", "<style:text-properties" + props + "/>");
            QString text = f.text();
            // The object replacement character marks inline objects, which are handled as image
            // fragments, so any left in the text is dropped.
            text.remove(QChar::ObjectReplacementCharacter);
            QByteArray escaped;
            for (QChar c : text) {
                if (c == QChar::LineSeparator || c == u'\n')
                    escaped += "<text:line-break/>";
                else if (c == u'\t')
                    escaped += "<text:tab/>";
                else if (c.unicode() >= 0x20)
                    escaped += Xml(QString(c));
            }
            out += "<text:span text:style-name=\"" + tStyle + "\">" + escaped + "</text:span>";
        }
        return out + "</text:p>";
    }

    QByteArray Table(QTextTable *table, double widthMm)
    {
        const int columns = table->columns();
        const QVector<double> share = TableColumnShares(table);
        // Each table gets its own table style with the width given, so nested tables can be
        // narrower than their parent.
        const QByteArray name = "Table" + QByteArray::number(++FTables);
        FStyles += "<style:style style:name=\"" + name + "\" style:family=\"table\"><style:table-properties style:width=\"" +
                   Mm(widthMm) + "\" table:align=\"left\"/></style:style>";
        QByteArray out = "<table:table table:name=\"" + name + "\" table:style-name=\"" + name + "\">";
        QVector<double> widths(columns);
        for (int c = 0; c < columns; ++c) {
            // A column's width is its share of the table width, e.g. a share of 0.25 of a 170 mm
            // table gives 42.5 mm.
            widths[c] = widthMm * share[c];
            const QByteArray col = Style("table-column", "<style:table-column-properties style:column-width=\"" +
                                                             Mm(widths[c]) + "\"/>");
            out += "<table:table-column table:style-name=\"" + col + "\"/>";
        }
        const QByteArray cellStyle = Style("table-cell", "<style:table-cell-properties fo:padding=\"0.5mm\" "
                                                         "fo:border=\"0.3pt solid #000000\"/>");
        // The header row count is capped at the row count, so the open and close tags of
        // table-header-rows always pair up.
        const int headerRows = std::min(table->format().headerRowCount(), table->rows());
        for (int r = 0; r < table->rows(); ++r) {
            if (r == 0 && headerRows > 0)
                out += "<table:table-header-rows>";
            out += "<table:table-row>";
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // cellAt returns the spanning cell for positions it covers; its origin differs
                // from (r, c), so such positions get a covered-cell element, keeping one element
                // per grid position as ODF expects.
                if (cell.row() != r || cell.column() != c) {
                    out += "<table:covered-table-cell/>";
                    continue;
                }
                out += "<table:table-cell table:style-name=\"" + cellStyle + "\" office:value-type=\"string\"";
                if (cell.columnSpan() > 1)
                    out += " table:number-columns-spanned=\"" + QByteArray::number(cell.columnSpan()) + '"';
                if (cell.rowSpan() > 1)
                    out += " table:number-rows-spanned=\"" + QByteArray::number(cell.rowSpan()) + '"';
                out += '>';
                double cellWidth = 0;
                // The width is the sum of the spanned columns, e.g. two 40 mm columns give 80 mm,
                // with the span capped at the table's last column.
                for (int k = c; k < std::min(columns, c + cell.columnSpan()); ++k)
                    cellWidth += widths[k];
                QByteArray inner;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (QTextFrame *child = it.currentFrame()) {
                        if (auto *nested = qobject_cast<QTextTable *>(child))
                            inner += Table(nested, std::max(1.0, cellWidth - 1));
                        else
                            Frame(child, cellWidth, inner);
                    } else if (it.currentBlock().isValid()) {
                        inner += Paragraph(it.currentBlock());
                    }
                }
                // A cell with no content still gets one empty paragraph.
                out += (inner.isEmpty() ? QByteArray("<text:p/>") : inner) + "</table:table-cell>";
            }
            out += "</table:table-row>";
            // Closes the header block after the last header row; with no header rows, headerRows -
            // 1 is -1, which no row matches.
            if (r == headerRows - 1)
                out += "</table:table-header-rows>";
        }
        return out + "</table:table>";
    }

    // Frames that are not tables are flattened into the same output at the same width; only tables
    // change the width passed down.
    void Frame(QTextFrame *frame, double widthMm, QByteArray &out)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(child))
                    out += Table(table, widthMm);
                else
                    Frame(child, widthMm, out);
            } else if (it.currentBlock().isValid()) {
                out += Paragraph(it.currentBlock());
            }
        }
    }

    const QTextDocument &FDoc;
    const TRtfPage &FPage;
    // Replaced in the constructor by the page's text width.
    double FTextWidthMm = 180;
    int FTables = 0;
    QByteArray FStyles;
    QHash<QByteArray, QByteArray> FStyleNames;
    QList<QPair<QByteArray, QByteArray>> FPictures;
};

bool AddEntry(zipFile zip, const char *name, const QByteArray &bytes, bool compress)
{
    zip_fileinfo info{};
    // A compression method of 0 means the entry is stored as it is.
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, compress ? Z_DEFLATED : 0,
                            compress ? Z_DEFAULT_COMPRESSION : 0) != ZIP_OK)
        return false;
    const bool written = zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
    // The entry is closed even when the write failed, so the archive's state stays consistent; the
    // result needs both steps to succeed.
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

} // namespace

QByteArray WriteOdt(const QTextDocument &document, const TRtfPage &page)
{
    TOdtBuilder builder(document, page);
    // Content runs first, so the styles, pictures and manifest built later all see what it
    // gathered.
    const QByteArray content = builder.Content();
    QByteArray package;
    QBuffer buffer(&package);
    buffer.open(QIODevice::ReadWrite);
    zlib_filefunc64_def io{ZOpen, ZRead, ZWrite, ZTell, ZSeek, ZClose, ZError, &buffer};
    // The "odt" name only reaches ZOpen, which ignores it and returns the buffer.
    zipFile zip = zipOpen2_64("odt", APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip)
        return {};
    // The media type comes first and uncompressed, so a reader knows the package by its first bytes.
    bool ok = AddEntry(zip, "mimetype", "application/vnd.oasis.opendocument.text", false)
              && AddEntry(zip, "content.xml", content, true) && AddEntry(zip, "styles.xml", builder.StylesXml(), true)
              && AddEntry(zip, "meta.xml", builder.Meta(), true);
    for (const auto &p : builder.Pictures())
        ok = ok && AddEntry(zip, p.first.constData(), p.second, false);
    ok = ok && AddEntry(zip, "META-INF/manifest.xml", builder.Manifest(), true);
    // zipClose runs even when an entry failed, and any failure gives an empty result.
    if (zipClose(zip, nullptr) != ZIP_OK || !ok)
        return {};
    // The buffer wrote straight into package, so it now holds the complete archive.
    return package;
}
