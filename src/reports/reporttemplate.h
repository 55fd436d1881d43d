#pragma once
// Our report template: an HTML page with mustache tags.
//
//   <meta name="kelvaro-page" content="size=A4; orientation=landscape; margins=15,10,15,10">
//   <header> ... {{Page}} / {{Pages}} ... </header>     printed at the top of every page
//   <footer> ... </footer>                                printed at the bottom of every page
//   {{#frqryRatingKaf}} <tr><td>{{rank}}</td> ... {{/frqryRatingKaf}}   one pass per row of a data set
//   {{^frqryRatingKaf}} no rows {{/frqryRatingKaf}}
//   {{GTeachYear}} {{LTeachYear}} {{MyMemo}}              variables and named text objects
//   {{frqryRatingKaf_Count}}  rows of a data set;  {{RowNo}}  the row's number inside its section
//   <img src="chart:frSet;label=Field;value=Field" width="600" height="300">   a bar chart of a data set
//   (";orientation=horizontal": one bar per row from the top down, labels on the left, as histograms)
//
// A table's <thead> row repeats at the top of every page. Values are always escaped and never read
// as tags; unescaped output ({{{x}}}, {{&x}}), partials and delimiter changes are refused.
#include "reportdata.h"
#include <QMap>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

struct TPageSetup {
    QPageSize::PageSizeId Size = QPageSize::A4;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF MarginsMm{15, 12, 12, 12};
    QPageLayout Layout() const;
};

// A chart object found in a rendered body.
struct TChartRef {
    QString Source; // the whole src attribute
    QString DataSet;
    QString LabelField;
    QString ValueField;
    QString Title;
    bool Horizontal = false;
    static bool Parse(const QString &source, TChartRef *chart);
};

struct TRenderedReport {
    QString Title;  // plain text
    QString Header; // HTML; page numbers still as PageToken / PagesToken
    QString Body;
    QString Footer;
    TPageSetup Page;
    // The column captions the template's tables give the fields: by data set, then by field, both
    // in lower case.
    QMap<QString, QMap<QString, QString>> Captions;
};

class TReportTemplate {
public:
    // Parses the text; a fault of the page settings is reported by Error(), not thrown.
    static TReportTemplate FromText(const QString &text);

    const QString &Source() const { return FSource; }
    const TPageSetup &Page() const { return FPage; }
    // Empty when the template is usable.
    const QString &Error() const { return FError; }

    // Fills the template; throws EKelvaroError when the mustache text does not parse.
    // The filled text may not exceed maxBytes (of UTF-8).
    TRenderedReport Render(const TReportData &data, size_t maxBytes = KMaxRenderedBytes) const;

    // Names the template uses that the data does not have, and forbidden tags; empty when clean.
    QStringList Lint(const TReportData &data) const;

    // What the header and footer carry in place of the page number and page count until each page
    // is painted (private-use characters, which no typed value holds).
    static QString PageToken();
    static QString PagesToken();

    // Bounds of a fill: sections nested deeper than this, or a data set's section inside its own,
    // are refused before any work; the filled text may not grow past the byte limit.
    static constexpr int KMaxSectionDepth = 6;
    static constexpr size_t KMaxRenderedBytes = size_t(96) << 20;
    // Why the sections of a template cannot be filled from data; empty when they can.
    static QString SectionProblem(const QString &source, const TReportData &data);

private:
    QString FSource;
    QString FHeader, FBody, FFooter, FTitle;
    TPageSetup FPage;
    QString FError;
};
