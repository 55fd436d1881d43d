#pragma once
// A filled report laid out in pages: the body flows over the pages (a table's header row repeats on
// each), the header and footer are printed on every page with its number. One layout serves the
// preview, printing and the PDF; RTF and ODT are written from the same text document.
#include "reporttemplate.h"
#include "ui/gridexport.h"
#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>

class QPaintDevice;
class QPagedPaintDevice;
class QTextDocument;

class TReportDocument {
public:
    TReportDocument(const TRenderedReport &report, const TReportData &data);
    ~TReportDocument();

    const TRenderedReport &Report() const { return FReport; }

    // Puts the template's page size, orientation and margins on the device.
    void ApplyPageLayout(QPagedPaintDevice *device) const;
    // Paints every page on the device in its current page layout; returns the number of pages.
    int Paint(QPagedPaintDevice *device) const;

    // The body as a text document laid out for the screen (ODT, RTF, plain text, the designer).
    // Built on first use: printing and PDF lay the body out for the device instead.
    QTextDocument *Body() const;
    // The header or footer text with page numbers given (0: the tokens stay, for writers that number pages).
    QString HeaderText(int page, int pages) const;
    QString FooterText(int page, int pages) const;

    // A readable dump for comparisons: blocks as lines, table rows as cells joined by " | ".
    QString TextDump() const;

    // The body's charts as PNG pictures (for exports that carry them beside the data).
    QList<TExportImage> ChartImages() const;

    // The bar chart of a chart object (bars of the value field, labelled by the label field).
    static QImage DrawChart(const TChartRef &chart, const TReportData &data, const QSize &size);

private:
    // A text document of the HTML with the report's charts, laid out for the device (the screen when
    // null) at the width (none when 0).
    std::unique_ptr<QTextDocument> MakeDocument(const QString &html, QPaintDevice *device, qreal width = 0) const;

    // A part of the page (header, footer, a segment of the body) laid out at the paginator's
    // resolution and the given width.
    std::unique_ptr<QTextDocument> LayoutPart(const QString &html, qreal width) const;

    TRenderedReport FReport;
    TReportData FData;
    mutable std::unique_ptr<QTextDocument> FBody;
};

// The plain text of an HTML fragment with the page tokens replaced.
QString PageText(const QString &html, int page, int pages);
