#include "reportdocument.h"
#include "longtables.h"
#include "ui/formats.h"
#include <QAbstractTextDocumentLayout>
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

std::unique_ptr<QTextDocument> TReportDocument::MakeDocument(const QString &html, QPagedPaintDevice *device,
                                                             const QSizeF &pageSize) const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(ReportFont());
    doc->setDocumentMargin(0);
    if (device)
        doc->documentLayout()->setPaintDevice(device);
    if (pageSize.isValid())
        doc->setPageSize(pageSize);
    // Chart objects become images of the document before the HTML refers to them.
    const QRegularExpression chart(QStringLiteral("src=\"(chart:[^\"]*)\"[^>]*?width=\"(\\d+)\"[^>]*?height=\"(\\d+)\""));
    for (auto it = chart.globalMatch(html); it.hasNext();) {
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

// Where a cut table lies in the laid-out body, and the header row that continues it on later pages.
struct TRunOnPages {
    qreal HeaderTop = 0, Bottom = 0;
    std::unique_ptr<QTextDocument> Header;
};

QList<QTextTable *> TopLevelTables(QTextDocument *doc)
{
    QList<QTextTable *> out;
    for (auto it = doc->rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame()))
            out << t;
    return out;
}

} // namespace

int TReportDocument::Paint(QPagedPaintDevice *device) const
{
    QPainter painter(device);
    if (!painter.isActive())
        return 0;
    const qreal width = device->width();
    const qreal height = device->height();
    const qreal gap = device->logicalDpiY() * 0.08; // about 2 mm between header, body and footer

    auto measure = [&](const QString &html) -> qreal {
        if (html.trimmed().isEmpty())
            return 0;
        auto d = MakeDocument(WithPages(html, 999, 999), device);
        d->setTextWidth(width);
        return d->size().height() + gap;
    };
    const qreal headerH = measure(FReport.Header);
    const qreal footerH = measure(FReport.Footer);
    const qreal bodyH = std::max<qreal>(height - headerH - footerH, height / 4);

    // Long tables are painted as runs of short ones; every page keeps room for a run's header row.
    const TSplitBody split = SplitLongTables(FReport.Body, KRowsPerPiece);
    std::vector<TRunOnPages> runs;
    qreal runHeaderH = 0;
    for (const TTableRun &r : split.Runs) {
        TRunOnPages run;
        run.Header = MakeDocument(r.HeaderHtml, device);
        run.Header->setTextWidth(width);
        runHeaderH = std::max(runHeaderH, run.Header->size().height());
        runs.push_back(std::move(run));
    }
    const qreal pageH = std::max<qreal>(bodyH - runHeaderH, bodyH / 2);
    auto body = MakeDocument(split.Html, device, QSizeF(width, pageH));
    const QList<QTextTable *> tables = TopLevelTables(body.get());
    for (int i = 0; i < split.Runs.size(); ++i) {
        const TTableRun &r = split.Runs[i];
        if (r.FirstTable + r.Pieces > tables.size()) {
            // The layout did not make the tables the cut expects: paint the body as written.
            runs.clear();
            body = MakeDocument(FReport.Body, device, QSizeF(width, pageH));
            break;
        }
        QAbstractTextDocumentLayout *layout = body->documentLayout();
        const QTextTable *first = tables[r.FirstTable];
        runs[i].HeaderTop = layout->blockBoundingRect(first->cellAt(0, 0).firstCursorPosition().block()).top();
        runs[i].Bottom = layout->frameBoundingRect(tables[r.FirstTable + r.Pieces - 1]).bottom();
    }
    const int pages = std::max(1, body->pageCount());

    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device->newPage();
        if (headerH > 0) {
            auto h = MakeDocument(WithPages(FReport.Header, page + 1, pages), device);
            h->setTextWidth(width);
            h->drawContents(&painter);
        }
        // A page that starts inside a run, below its own header row, repeats that row first.
        const qreal top = page * pageH;
        qreal shift = 0;
        for (const TRunOnPages &run : runs) {
            if (run.HeaderTop < top && top < run.Bottom - 1) {
                painter.save();
                painter.translate(0, headerH);
                run.Header->drawContents(&painter);
                painter.restore();
                shift = run.Header->size().height();
                break;
            }
        }
        painter.save();
        painter.translate(0, headerH + shift - top);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, top, width, pageH);
        painter.setClipRect(ctx.clip);
        body->documentLayout()->draw(&painter, ctx);
        painter.restore();
        if (footerH > 0) {
            auto f = MakeDocument(WithPages(FReport.Footer, page + 1, pages), device);
            f->setTextWidth(width);
            painter.save();
            painter.translate(0, height - footerH + gap);
            f->drawContents(&painter);
            painter.restore();
        }
    }
    return pages;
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
    const int valueW = fm.horizontalAdvance(KelvaroFormats::FormatFloat(maxValue)) + fm.height();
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
    const int left = fm.horizontalAdvance(KelvaroFormats::FormatFloat(maxValue)) + fm.height();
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
        const double v = std::round(maxValue * i / 4 * 100) / 100;
        p.drawText(QRect(0, y - fm.height() / 2, left - fm.height() / 3, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   KelvaroFormats::FormatFloat(v));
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
