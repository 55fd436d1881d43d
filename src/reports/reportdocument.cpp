#include "reportdocument.h"
#include "longtables.h"
#include "rtfwriter.h"
#include "ui/formats.h"
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QString WithPages(QString html, int page, int pages)
{
    // Zero keeps the tokens, for writers that put page-number fields in their place.
    if (page > 0)
        html.replace(TReportTemplate::PageToken(), QString::number(page));
    if (pages > 0)
        html.replace(TReportTemplate::PagesToken(), QString::number(pages));
    return html;
}

// Rows per piece of a cut table: short enough that a page touches two or three pieces.
constexpr int KRowsPerPiece = 40;

QFont ReportFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(9);
    return f;
}

} // namespace

QString PageText(const QString &html, int page, int pages)
{
    QTextDocument d;
    d.setHtml(WithPages(html, page, pages));
    return d.toPlainText().trimmed();
}

TReportDocument::TReportDocument(const TRenderedReport &report, const TReportData &data)
    : FReport(report), FData(data)
{
}

TReportDocument::~TReportDocument() = default;

QTextDocument *TReportDocument::Body() const
{
    if (!FBody)
        FBody = MakeDocument(FReport.Body, nullptr);
    return FBody.get();
}

namespace {
const QRegularExpression &ChartPattern()
{
    static const QRegularExpression chart(QStringLiteral("src=\"(chart:[^\"]*)\"[^>]*?width=\"(\\d+)\"[^>]*?height=\"(\\d+)\""));
    return chart;
}
} // namespace

QList<TExportImage> TReportDocument::ChartImages() const
{
    QList<TExportImage> out;
    for (auto it = ChartPattern().globalMatch(FReport.Body); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        TChartRef c;
        if (!TChartRef::Parse(m.captured(1), &c))
            continue;
        const QByteArray png = PngBytes(DrawChart(c, FData, QSize(m.captured(2).toInt() * 2, m.captured(3).toInt() * 2)));
        if (png.isEmpty())
            continue;
        out << TExportImage{c.Title.isEmpty() ? QStringLiteral("Діаграма %1").arg(out.size() + 1) : c.Title, png, 0.5};
    }
    return out;
}

std::unique_ptr<QTextDocument> TReportDocument::MakeDocument(const QString &html, QPaintDevice *device,
                                                             qreal width) const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(ReportFont());
    doc->setDocumentMargin(0);
    // The device and the width are set before the HTML, so the body is laid out once.
    if (device)
        doc->documentLayout()->setPaintDevice(device);
    if (width > 0)
        doc->setTextWidth(width);
    // Chart objects become images of the document before the HTML refers to them.
    for (auto it = ChartPattern().globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        TChartRef c;
        if (!TChartRef::Parse(m.captured(1), &c))
            continue;
        // Drawn at three times the size the page shows, so print and PDF stay sharp.
        const QSize size(m.captured(2).toInt() * 3, m.captured(3).toInt() * 3);
        doc->addResource(QTextDocument::ImageResource, QUrl(c.Source), DrawChart(c, FData, size));
    }
    doc->setHtml(html);
    return doc;
}

void TReportDocument::ApplyPageLayout(QPagedPaintDevice *device) const
{
    device->setPageLayout(FReport.Page.Layout());
}

QString TReportDocument::HeaderText(int page, int pages) const
{
    return PageText(FReport.Header, page, pages);
}

QString TReportDocument::FooterText(int page, int pages) const
{
    return PageText(FReport.Footer, page, pages);
}

namespace {

// Every page is laid out at this resolution and scaled to the device, so the preview, the printer
// and the PDF break the pages at the same rows.
constexpr qreal KLayoutDpi = 96;

QPaintDevice *LayoutDevice()
{
    static QImage device = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(int(std::lround(KLayoutDpi / 0.0254)));
        i.setDotsPerMeterY(int(std::lround(KLayoutDpi / 0.0254)));
        return i;
    }();
    return &device;
}

// A slice of a segment that goes on a page whole: a paragraph, a table row, a whole table with
// merged cells. Y runs down the segment's own laid-out document.
struct TBand {
    int Segment = 0;
    qreal Top = 0, Bottom = 0;
    bool KeepWithNext = false; // the header row of a run stays with its first row
};

// Where a band lands: the part [Top, Bottom) of its segment at page position Y.
struct TPlaced {
    int Segment = 0;
    qreal Top = 0, Bottom = 0, Y = 0;
};

struct TPage {
    int Run = -1; // the run whose header row opens the page, when it continues there
    QList<TPlaced> Parts;
};

// Row boundaries of a table: between two rows, halfway between the lower's text and the upper's.
QVector<qreal> RowBounds(QTextDocument *doc, QTextTable *table)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const QRectF frame = layout->frameBoundingRect(table);
    const int rows = table->rows();
    QVector<qreal> top(rows, frame.bottom()), bottom(rows, frame.top());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            top[r] = std::min(top[r], layout->blockBoundingRect(cell.firstCursorPosition().block()).top());
            bottom[r] = std::max(bottom[r], layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
        }
    QVector<qreal> bounds(rows + 1);
    bounds[0] = frame.top();
    bounds[rows] = frame.bottom();
    for (int r = 1; r < rows; ++r)
        bounds[r] = (bottom[r - 1] + top[r]) / 2;
    return bounds;
}

bool HasSpans(QTextTable *table)
{
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                return true;
        }
    return false;
}

// The bands of one segment's document, in order. Empty paragraphs (the ones the layout puts around
// a table) are left out; otherwise a band reaches up to the one before, so spacing stays as laid out.
void AddBands(QTextDocument *doc, int segment, bool headerFirst, QList<TBand> &bands)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    bool tableSeen = false;
    bool joined = false; // the last band added belongs to this segment and nothing was left out since
    auto add = [&](qreal top, qreal bottom, bool keep) {
        if (joined)
            top = bands.last().Bottom;
        if (bottom <= top)
            return;
        bands << TBand{segment, top, bottom, keep};
        joined = true;
    };
    for (auto it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (!table || HasSpans(table)) {
                const QRectF r = layout->frameBoundingRect(frame);
                add(r.top(), r.bottom(), false);
            } else {
                const QVector<qreal> b = RowBounds(doc, table);
                for (int r = 0; r + 1 < b.size(); ++r)
                    add(b[r], b[r + 1], !tableSeen && headerFirst && r == 0);
            }
            tableSeen = tableSeen || table;
        } else if (it.currentBlock().isValid()) {
            const QTextBlock block = it.currentBlock();
            if (block.text().trimmed().isEmpty() && block.length() <= 1) {
                joined = false;
                continue;
            }
            const QRectF r = layout->blockBoundingRect(block);
            add(r.top(), r.bottom(), false);
        }
    }
}

} // namespace

std::unique_ptr<QTextDocument> TReportDocument::LayoutPart(const QString &html, qreal width) const
{
    return MakeDocument(html, LayoutDevice(), width);
}

int TReportDocument::Paint(QPagedPaintDevice *device) const
{
    QPainter painter(device);
    if (!painter.isActive())
        return 0;
    const qreal scale = device->logicalDpiX() / KLayoutDpi;
    const qreal width = device->width() / scale;
    const qreal height = device->height() * device->logicalDpiX() / device->logicalDpiY() / scale;
    const qreal gap = KLayoutDpi * 0.08; // about 2 mm between header, body and footer

    auto measure = [&](const QString &html) -> qreal {
        if (html.trimmed().isEmpty())
            return 0;
        return LayoutPart(WithPages(html, 999, 999), width)->size().height() + gap;
    };
    const qreal headerH = measure(FReport.Header);
    const qreal footerH = measure(FReport.Footer);
    const qreal bodyH = std::max<qreal>(height - headerH - footerH, height / 4);

    // The body in segments: long tables cut in pieces of rows, each laid out on its own, so a page
    // costs only the rows it shows. Documents are kept for a short body and laid out again for a
    // long one (memory stays bounded by a few pieces).
    const TSplitBody split = SplitLongTables(FReport.Body, KRowsPerPiece, 1);
    QList<TBodySegment> segments = split.Segments;
    if (segments.isEmpty())
        segments << TBodySegment{FReport.Body, -1, -1};
    const bool keep = FReport.Body.size() < 2'000'000;
    std::vector<std::unique_ptr<QTextDocument>> kept(segments.size());
    std::vector<std::unique_ptr<QTextDocument>> runHeaders;
    std::vector<qreal> runHeaderH;
    for (const TTableRun &r : split.Runs) {
        runHeaders.push_back(LayoutPart(r.HeaderHtml, width));
        runHeaderH.push_back(runHeaders.back()->size().height());
    }
    QList<TBand> bands;
    for (int i = 0; i < segments.size(); ++i) {
        auto doc = LayoutPart(segments[i].Html, width);
        AddBands(doc.get(), i, segments[i].Run >= 0 && segments[i].Piece == 0, bands);
        if (keep)
            kept[i] = std::move(doc);
    }

    // Bands fill pages top down; a band that does not fit opens the next page, which repeats the
    // header row of the run it continues. A band taller than a page is cut where the page ends.
    QList<TPage> pages{TPage()};
    qreal y = 0;
    auto newPage = [&](int run) {
        pages << TPage();
        pages.last().Run = run;
        y = run >= 0 ? runHeaderH[run] : 0;
    };
    auto place = [&](int segment, qreal top, qreal bottom) {
        QList<TPlaced> &parts = pages.last().Parts;
        if (!parts.isEmpty() && parts.last().Segment == segment && parts.last().Bottom == top)
            parts.last().Bottom = bottom;
        else
            parts << TPlaced{segment, top, bottom, y};
        y += bottom - top;
    };
    for (int i = 0; i < bands.size(); ++i) {
        TBand band = bands[i];
        const int run = segments[band.Segment].Run;
        const int repeat = run >= 0 && !band.KeepWithNext ? run : -1;
        qreal need = band.Bottom - band.Top;
        if (band.KeepWithNext && i + 1 < bands.size())
            need += bands[i + 1].Bottom - bands[i + 1].Top;
        if (y + need > bodyH && !pages.last().Parts.isEmpty())
            newPage(repeat);
        while (band.Bottom - band.Top > bodyH - y + 0.01) {
            const qreal cut = band.Top + std::max<qreal>(bodyH - y, 1);
            place(band.Segment, band.Top, cut);
            band.Top = cut;
            newPage(repeat);
        }
        place(band.Segment, band.Top, band.Bottom);
    }
    const int count = int(pages.size());

    int current = -1;
    std::unique_ptr<QTextDocument> relaid;
    auto segmentDoc = [&](int i) -> QTextDocument * {
        if (kept[i])
            return kept[i].get();
        if (current != i) {
            relaid = LayoutPart(segments[i].Html, width);
            current = i;
        }
        return relaid.get();
    };
    painter.scale(scale, scale);
    for (int p = 0; p < count; ++p) {
        if (p > 0)
            device->newPage();
        if (headerH > 0)
            LayoutPart(WithPages(FReport.Header, p + 1, count), width)->drawContents(&painter);
        if (pages[p].Run >= 0) {
            painter.save();
            painter.translate(0, headerH);
            runHeaders[pages[p].Run]->drawContents(&painter);
            painter.restore();
        }
        for (const TPlaced &part : pages[p].Parts) {
            painter.save();
            painter.translate(0, headerH + part.Y - part.Top);
            // The painter's clip keeps the band's borders; the layout is asked for the band's rows only,
            // so a row of the next page is not drawn (even clipped away) on this one.
            painter.setClipRect(QRectF(0, part.Top - 1, width, part.Bottom - part.Top + 2));
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.clip = QRectF(0, part.Top + 0.5, width, std::max<qreal>(part.Bottom - part.Top - 1, 0.1));
            segmentDoc(part.Segment)->documentLayout()->draw(&painter, ctx);
            painter.restore();
        }
        if (footerH > 0) {
            painter.save();
            painter.translate(0, height - footerH + gap);
            LayoutPart(WithPages(FReport.Footer, p + 1, count), width)->drawContents(&painter);
            painter.restore();
        }
    }
    return count;
}

QString TReportDocument::TextDump() const
{
    QStringList lines;
    auto blockText = [](const QTextBlock &b) { return b.text().replace(QChar::LineSeparator, u' ').trimmed(); };
    std::function<void(QTextFrame *)> walk = [&](QTextFrame *frame) {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(child)) {
                    for (int r = 0; r < table->rows(); ++r) {
                        QStringList cells;
                        for (int c = 0; c < table->columns(); ++c) {
                            const QTextTableCell cell = table->cellAt(r, c);
                            if (cell.row() != r || cell.column() != c)
                                continue;
                            QStringList parts;
                            for (auto ci = cell.begin(); !ci.atEnd(); ++ci)
                                if (ci.currentBlock().isValid())
                                    parts << blockText(ci.currentBlock());
                            cells << parts.join(u' ').trimmed();
                        }
                        lines << cells.join(QStringLiteral(" | "));
                    }
                } else {
                    walk(child);
                }
            } else if (it.currentBlock().isValid()) {
                const QString t = blockText(it.currentBlock());
                if (!t.isEmpty())
                    lines << t;
            }
        }
    };
    walk(Body()->rootFrame());
    QStringList out;
    const QString header = HeaderText(1, 1);
    if (!header.isEmpty())
        out << QStringLiteral("[header] ") + header.simplified();
    out << lines;
    const QString footer = FooterText(1, 1);
    if (!footer.isEmpty())
        out << QStringLiteral("[footer] ") + footer.simplified();
    return out.join(u'\n') + u'\n';
}

namespace {
// Rows from the top down: the label right-aligned on the left, the bar, its value after it.
void DrawHorizontalBars(QPainter &p, const QRect &area, const QList<QPair<QString, double>> &bars, double maxValue)
{
    if (bars.isEmpty())
        return;
    const double rowH = double(area.height()) / bars.size();
    QFont font = p.font();
    font.setPixelSize(std::max(8, std::min(font.pixelSize(), int(rowH * 0.6))));
    p.setFont(font);
    const QFontMetrics fm(font);
    int labelW = 0;
    for (const auto &b : bars)
        labelW = std::max(labelW, fm.horizontalAdvance(b.first));
    labelW = std::min(labelW + fm.height() / 2, area.width() / 2);
    int valueW = 0;
    for (const auto &b : bars)
        valueW = std::max(valueW, fm.horizontalAdvance(KelvaroFormats::FormatFloat(b.second)));
    valueW += fm.height();
    const int barArea = std::max(1, area.width() - labelW - valueW);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(area.left() + labelW, area.top(), area.left() + labelW, area.bottom());
    for (int i = 0; i < bars.size(); ++i) {
        const QRectF row(area.left(), area.top() + rowH * i, area.width(), rowH);
        const double w = barArea * std::max(0.0, bars[i].second) / maxValue;
        p.fillRect(QRectF(row.left() + labelW, row.top() + rowH * 0.15, w, rowH * 0.7), QColor(70, 110, 180));
        p.setPen(Qt::black);
        p.drawText(QRectF(row.left(), row.top(), labelW - fm.height() / 4, rowH), Qt::AlignRight | Qt::AlignVCenter,
                   fm.elidedText(bars[i].first, Qt::ElideRight, labelW - fm.height() / 4));
        p.drawText(QRectF(row.left() + labelW + w + 3, row.top(), valueW, rowH), Qt::AlignLeft | Qt::AlignVCenter,
                   KelvaroFormats::FormatFloat(bars[i].second));
    }
}
} // namespace

QImage TReportDocument::DrawChart(const TChartRef &chart, const TReportData &data, const QSize &size)
{
    QImage image(size.expandedTo(QSize(60, 60)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = ReportFont();
    font.setPixelSize(std::max(10, image.height() / 28));
    p.setFont(font);
    const QFontMetrics fm(font);
    const TReportDataSet *set = data.DataSet(chart.DataSet);
    QList<QPair<QString, double>> bars;
    if (set)
        for (int r = 0; r < set->Rows.size(); ++r)
            bars << qMakePair(ReportValueText(set->Value(r, chart.LabelField)),
                              set->Value(r, chart.ValueField).toDouble());
    const int titleH = chart.Title.isEmpty() ? 0 : fm.height() * 2;
    if (titleH)
        p.drawText(QRect(0, 0, image.width(), titleH), Qt::AlignCenter, chart.Title);
    double maxValue = 0;
    for (const auto &b : bars)
        maxValue = std::max(maxValue, b.second);
    if (maxValue <= 0)
        maxValue = 1;
    if (chart.Horizontal) {
        DrawHorizontalBars(p, QRect(0, titleH, image.width(), image.height() - titleH), bars, maxValue);
        return image;
    }
    // The scale's labels, and the label column as wide as the widest of them (a quarter of the
    // maximum can print more digits than the maximum itself).
    QStringList scale;
    int labelW = 0;
    for (int i = 0; i <= 4; ++i) {
        scale << KelvaroFormats::FormatFloat(std::round(maxValue * i / 4 * 100) / 100);
        labelW = std::max(labelW, fm.horizontalAdvance(scale.last()));
    }
    const int left = labelW + fm.height();
    const QRect area(left, titleH + fm.height(), image.width() - left - fm.height(),
                     image.height() - titleH - fm.height() * 4);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(area.bottomLeft(), area.topLeft());
    p.drawLine(area.bottomLeft(), area.bottomRight());
    // Scale marks at quarters of the largest value.
    for (int i = 0; i <= 4; ++i) {
        const int y = area.bottom() - area.height() * i / 4;
        p.setPen(QPen(QColor(210, 210, 210), 1));
        if (i > 0)
            p.drawLine(area.left() + 1, y, area.right(), y);
        p.setPen(Qt::black);
        p.drawText(QRect(0, y - fm.height() / 2, left - fm.height() / 3, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   scale[i]);
    }
    if (bars.isEmpty())
        return image;
    const double slot = double(area.width()) / bars.size();
    for (int i = 0; i < bars.size(); ++i) {
        const int h = int(area.height() * std::max(0.0, bars[i].second) / maxValue);
        const QRectF bar(area.left() + slot * i + slot * 0.15, area.bottom() - h, slot * 0.7, h);
        p.fillRect(bar, QColor(70, 110, 180));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left() + slot * i, area.bottom() + 2, slot, fm.height() * 3),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, bars[i].first);
    }
    return image;
}
