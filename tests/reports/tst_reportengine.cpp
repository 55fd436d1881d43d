// The report engine: templates filled from data (golden text), values kept as data, the template
// lint over every shipped template, the exports, and the headless report command.
#include "common/testdb.h"
#include "db/admincommand.h"
#include "db/connector.h"
#include "reports/longtables.h"
#include "reports/reportexport.h"
#include "reports/reportqueries.h"
#include "reports/rtfwriter.h"
#include "ui/gridexport.h"
#include <QDirIterator>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>
#include <unzip.h>

namespace {

const QString kDataDir = QStringLiteral(KELVARO_SOURCE_DIR "/data");
const QString kGoldenDir = QStringLiteral(KELVARO_SOURCE_DIR "/tests/reports/golden");

// Builds a data set whose captions are simply its field names, so a test that finds template-table
// captions in an export (xlsxCells) can tell them apart from field names such as "__SP".
TReportDataSet Set(const QString &name, const QStringList &fields, const QList<QVector<QVariant>> &rows)
{
    TReportDataSet s;
    s.Name = name;
    s.Fields = fields;
    s.Captions = fields;
    s.Rows = rows;
    return s;
}

// A small department list: a name with an apostrophe, one with tags and braces, equal ratings.
TReportData RatingKafFixture()
{
    // Three rows in the first (and only) data set: the second and third share the rating 150.5 and
    // rank 2. The second name holds an apostrophe, and the third holds HTML and a mustache tag
    // that must come out as literal text.
    TReportData d;
    d.DataSets << Set(QStringLiteral("frqryRatingKaf"),
                      {QStringLiteral("__SP"), QStringLiteral("__SPA"), QStringLiteral("Code__SP"), QStringLiteral("R_kaf"),
                       QStringLiteral("Teach_years"), QStringLiteral("ID_SPP"), QStringLiteral("rank")},
                      {{QStringLiteral("Кафедра прикладної математики"), QStringLiteral("КПМ"), 112, 218.81,
                        QStringLiteral("2025-2026"), 5, 1},
                       {QStringLiteral("Кафедра ім. Дем'яненка"), QStringLiteral("КД"), 113, 150.5, QStringLiteral("2025-2026"), 5, 2},
                       {QStringLiteral("<b>{{GPersonID}}</b> & Co"), QStringLiteral("К{{"), 114, 150.5,
                        QStringLiteral("2025-2026"), 4, 2}});
    // GPersonID is 7, so if the third row's "{{GPersonID}}" were expanded as template text, the
    // output would visibly show 7 instead.
    d.SetVariable(GlobalCategory, QStringLiteral("GPersonID"), 7);
    d.SetVariable(GlobalCategory, QStringLiteral("GPersonFullName"), QStringLiteral("Дем'яненко Олег"));
    d.SetVariable(GlobalCategory, QStringLiteral("GTeachYear"), QStringLiteral("2025-2026"));
    d.SetVariable(LocalCategory, QStringLiteral("LTeachYear"), QStringLiteral("2025-2026"));
    return d;
}

// Reads a shipped template as UTF-8 text from the data directory. A missing or unreadable file
// still yields a template, but with empty source, so callers check Source() or Error() rather than
// relying on a failure here.
TReportTemplate ShippedTemplate(const QString &relative)
{
    QFile f(kDataDir + u'/' + relative);
    if (!f.open(QIODevice::ReadOnly))
        return TReportTemplate::FromText(QString());
    return TReportTemplate::FromText(QString::fromUtf8(f.readAll()));
}

// Returns an empty string when the golden file is absent, so golden() fails its comparison and
// logs the actual text.
QString ReadGolden(const QString &name)
{
    QFile f(kGoldenDir + u'/' + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One member of a zip package (ODT, XLSX); empty when it is not there.
QByteArray ZipEntry(const QString &path, const char *name)
{
    // minizip opens by the locally encoded file name. A null handle (not a zip, or not readable)
    // gives an empty result, the same as a missing member.
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return {};
    QByteArray out;
    // The third argument 1 makes the member-name match case-sensitive. The member is read only if
    // it is both found and opened.
    if (unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buf[65536];
        int n;
        // Reads in 64 KiB chunks until the read returns 0 at the end or a negative error code. An
        // error ends the loop with whatever was read so far.
        while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
            out.append(buf, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return out;
}

// Returns member names in archive order. documentExports relies on that order to check that
// "mimetype" comes first.
QStringList ZipNames(const QString &path)
{
    QStringList out;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return out;
    // Steps from the first entry to the next until minizip reports no more entries. Only the name
    // is asked for; extra fields and comments are skipped.
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512];
        if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK)
            out << QString::fromUtf8(name);
    }
    unzClose(zip);
    return out;
}

// A template of the given page orientation with a table (header row repeated) and a chart.
TReportTemplate ChartTemplate(const QString &orientation)
{
    // The page meta sets size, orientation and margins, with %1 replaced by the orientation. The
    // title wraps LTeachYear in literal quotes, so title escaping is exercised. The thead row is
    // the header that exports must repeat. The img uses the chart: scheme with the label and value
    // fields of frqryRatingKaf.
    return TReportTemplate::FromText(QStringLiteral(
        "<html><head><title>Звіт \"{{LTeachYear}}\"</title>"
        "<meta name=\"kelvaro-page\" content=\"size=A4; orientation=%1; margins=20,12,12,12\"></head><body>"
        "<header><p>Рейтинг</p></header><footer><p>Сторінка {{Page}} з {{Pages}}</p></footer>"
        "<table width=\"100%\" border=\"1\"><thead><tr><th width=\"30%\">Кафедра</th><th width=\"70%\">Рейтинг кафедри</th></tr></thead>"
        "{{#frqryRatingKaf}}<tr><td>{{__SP}}</td><td>{{R_kaf}}</td></tr>{{/frqryRatingKaf}}</table>"
        "<p><img src=\"chart:frqryRatingKaf;label=__SPA;value=R_kaf\" width=\"400\" height=\"200\"></p>"
        "</body></html>").arg(orientation));
}

// Looks up the "report" admin command and runs it with the given arguments. Standard output goes
// into a local string that is thrown away, and error output goes into err. If no such command
// exists it returns -1, which matches none of the expected exit codes in adminReport.
int RunAdmin(const QStringList &args, QString *err)
{
    for (const TAdminCommand &c : TAdminCommands::All())
        if (c.Name == QStringLiteral("report")) {
            QString out;
            QTextStream o(&out), e(err);
            // The context holds the two streams, which must stay alive until Run returns.
            TAdminContext ctx{args, o, e};
            const int rc = c.Run(ctx);
            // QTextStream buffers its writes, so without this flush err could lack the command's
            // last messages when the caller reads it.
            e.flush();
            return rc;
        }
    return -1;
}

} // namespace

// QtTest runs each slot once per row added by the matching *_data slot, fetching the columns with
// QFETCH.
class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void golden_data();
    void golden();
    void valuesStayData_data();
    void valuesStayData();
    void fieldNamesIgnoreCase_data();
    void fieldNamesIgnoreCase();
    void forbiddenTags_data();
    void forbiddenTags();
    void materialCondition_data();
    void materialCondition();
    void completedYears_data();
    void completedYears();
    void pagesRepeatTableHeader();
    void longListPages();
    void samePagesOnEveryDevice();
    void cutTables_data();
    void cutTables();
    void exports();
    void csvText_data();
    void csvText();
    void xlsxCells();
    void documentExports_data();
    void documentExports();
    void failedWrites_data();
    void failedWrites();
    void templateBounds_data();
    void templateBounds();
    void lintShippedTemplates();
    void adminReport_data();
    void adminReport();
};

void TestReportEngine::golden_data()
{
    QTest::addColumn<QString>("templatePath");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("goldenFile");
    // Both rows use the same shipped template; only the data and the expected golden text differ.
    QTest::newRow("department list") << "Template/TfrmRepRatingKaf/RepRatingKaf.fr3" << false << "RepRatingKaf.txt";
    // With empty set, the rows of the first data set are cleared but the variables stay, so
    // headers and titles still render.
    QTest::newRow("department list, no rows") << "Template/TfrmRepRatingKaf/RepRatingKaf.fr3" << true << "RepRatingKaf-empty.txt";
}

void TestReportEngine::golden()
{
    QFETCH(QString, templatePath);
    QFETCH(bool, empty);
    QFETCH(QString, goldenFile);
    TReportData data = RatingKafFixture();
    // DataSets[0] is frqryRatingKaf, the only data set in the fixture.
    if (empty)
        data.DataSets[0].Rows.clear();
    const TReportTemplate t = ShippedTemplate(templatePath);
    // An empty Error() means the template was read and parsed. An empty source from a missing file
    // is caught by the golden comparison instead.
    QVERIFY(t.Error().isEmpty());
    const TReportDocument doc(t.Render(data), data);
    const QString text = doc.TextDump();
    const QString expected = ReadGolden(goldenFile);
    // On a mismatch the whole actual text is logged, to compare line by line with the golden file.
    if (text != expected)
        qWarning().noquote() << "actual text:\n" << text;
    QCOMPARE(text, expected);
}

void TestReportEngine::valuesStayData_data()
{
    QTest::addColumn<QString>("value");
    // Each value looks like markup or template syntax and must appear in the output exactly as
    // given.
    QTest::newRow("apostrophe") << "Дем'яненко";
    QTest::newRow("mustache tag") << "{{GPersonID}}";
    QTest::newRow("section tag") << "{{#frX}}x{{/frX}}";
    QTest::newRow("html") << "<i>a</i> & \"b\"";
    QTest::newRow("page token look-alike") << "Page {{Page}}";
}

void TestReportEngine::valuesStayData()
{
    QFETCH(QString, value);
    TReportData d;
    d.SetVariable(LocalCategory, QStringLiteral("V"), value);
    // GPersonID is defined as 99, so a value containing "{{GPersonID}}" would turn into 99 if the
    // renderer expanded values a second time.
    d.SetVariable(LocalCategory, QStringLiteral("GPersonID"), 99);
    const TReportTemplate t = TReportTemplate::FromText(QStringLiteral("<p>{{V}}</p>"));
    const TRenderedReport r = t.Render(d);
    QTextDocument doc;
    // Loading the body as HTML undoes one level of escaping, so the plain text equals the raw
    // value only if the value was escaped exactly once and never expanded.
    doc.setHtml(r.Body);
    QCOMPARE(doc.toPlainText(), value);
}

// A server returns unquoted column names in lower case; the template and the captions still find them.
void TestReportEngine::fieldNamesIgnoreCase_data()
{
    QTest::addColumn<QString>("field");
    // The data set's field takes each spelling, while the template and the caption map always say
    // "FIO".
    QTest::newRow("as the template spells it") << "FIO";
    QTest::newRow("lower case") << "fio";
    QTest::newRow("mixed case") << "Fio";
}

void TestReportEngine::fieldNamesIgnoreCase()
{
    QFETCH(QString, field);
    TReportDataSet set;
    set.Name = QStringLiteral("frX");
    set.Fields = QStringList{field};
    set.Rows = {{QStringLiteral("Коваль Олена")}};
    // SetCaptions matches by field name; the next check shows the match ignores case.
    set.SetCaptions({{QStringLiteral("FIO"), QStringLiteral("ПІБ")}});
    QCOMPARE(set.Captions, QStringList{QStringLiteral("ПІБ")});
    TReportData d;
    d.DataSets << set;
    const TReportTemplate t = TReportTemplate::FromText(QStringLiteral("<p>{{#frX}}{{FIO}};{{/frX}}</p>"));
    // Lint with the data reports no unknown field, so the lower-case name counts as FIO there too.
    QCOMPARE(t.Lint(d), QStringList());
    QTextDocument doc;
    doc.setHtml(t.Render(d).Body);
    QCOMPARE(doc.toPlainText(), QStringLiteral("Коваль Олена;"));
}

void TestReportEngine::forbiddenTags_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("problem");
    // Each row pairs a template source with the exact message Lint must include.
    QTest::newRow("triple mustache") << "{{{V}}}" << "заборонено виводити значення без екранування: {{{V}}}";
    QTest::newRow("ampersand") << "{{& V}}" << "заборонено виводити значення без екранування: {{& V}}";
    QTest::newRow("partial") << "{{> other}}" << "заборонено тег {{> other}}";
    QTest::newRow("unclosed section") << "{{#frX}}" << "секція {{#frX}} не закрита";
    QTest::newRow("bad page size") << "<meta name=\"kelvaro-page\" content=\"size=B7\">" << "невідомий розмір сторінки \"B7\"";
}

void TestReportEngine::forbiddenTags()
{
    QFETCH(QString, source);
    QFETCH(QString, problem);
    const TReportTemplate t = TReportTemplate::FromText(source);
    // Lint is run with no data; on failure the full list of problems is printed.
    QVERIFY2(t.Lint({}).contains(problem), qPrintable(t.Lint({}).join(u'\n')));
    // The three rows whose message begins with "заборонено" (the two unescaped-output forms and
    // the partial tag) must also make Render throw, not only be reported by Lint.
    if (problem.startsWith(QStringLiteral("заборонено"))) {
        TReportData d;
        // V holds markup so that unescaped output would matter; Render must throw EKelvaroError
        // before producing any.
        d.SetVariable(LocalCategory, QStringLiteral("V"), QStringLiteral("<b>x</b>"));
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, t.Render(d));
    }
}

void TestReportEngine::materialCondition_data()
{
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("condition");
    // No boxes checked gives an empty condition: no leading AND and no parentheses.
    QTest::newRow("none: no filter") << QStringList() << QString();
    // Each checked box becomes a comparison with a named parameter of its own, inside " AND ( ...
    // )" with a leading space.
    QTest::newRow("one") << QStringList{"chkMonograph"} << " AND ( NAUINOV.Work_kind = :Param_chkMonograph)";
    // The input lists chkMetod first, yet chkBook comes first in the output, so MaterialCondition
    // orders terms by its own list and not by the order given.
    QTest::newRow("two, in window order") << QStringList{"chkMetod", "chkBook"}
                                          << " AND ( NAUINOV.Work_kind = :Param_chkBook OR NAUINOV.Work_kind = :Param_chkMetod)";
}

void TestReportEngine::materialCondition()
{
    QFETCH(QStringList, checked);
    QFETCH(QString, condition);
    QCOMPARE(MaterialCondition(checked), condition);
}

void TestReportEngine::completedYears_data()
{
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QDate>("on");
    QTest::addColumn<int>("years");
    // The birthday (9 November) is after 1 October, so the year is not yet completed: 2025 - 1980
    // - 1 = 44.
    QTest::newRow("birthday later this year") << QDate(1980, 11, 9) << QDate(2025, 10, 1) << 44;
    QTest::newRow("birthday later this month") << QDate(1980, 10, 9) << QDate(2025, 10, 1) << 44;
    // A birthday falling on the date itself counts the year as completed: 45.
    QTest::newRow("birthday today") << QDate(1980, 10, 1) << QDate(2025, 10, 1) << 45;
    QTest::newRow("birthday passed") << QDate(1980, 2, 1) << QDate(2025, 10, 1) << 45;
    // An invalid (null) birth date gives -1 rather than an age.
    QTest::newRow("no birth date") << QDate() << QDate(2025, 10, 1) << -1;
}

void TestReportEngine::completedYears()
{
    QFETCH(QDate, birth);
    QFETCH(QDate, on);
    QFETCH(int, years);
    QCOMPARE(CompletedYears(birth, on), years);
}

void TestReportEngine::pagesRepeatTableHeader()
{
    TReportData data = RatingKafFixture();
    const QVector<QVariant> row = data.DataSets[0].Rows[0];
    // 200 copies of the first row make 203 rows, enough to run over several pages.
    for (int i = 0; i < 200; ++i)
        data.DataSets[0].Rows << row;
    const TReportTemplate t = ShippedTemplate(QStringLiteral("Template/TfrmRepRatingKaf/RepRatingKaf.fr3"));
    const TReportDocument doc(t.Render(data), data);
    QTextTable *table = nullptr;
    // Walks the top-level frames and stops at the first table.
    for (auto it = doc.Body()->rootFrame()->begin(); !it.atEnd() && !table; ++it)
        table = qobject_cast<QTextTable *>(it.currentFrame());
    QVERIFY(table);
    // One header row, taken from the template's thead, is what makes Qt repeat it at the top of
    // each page.
    QCOMPARE(table->format().headerRowCount(), 1);
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("x.pdf")));
    doc.ApplyPageLayout(&pdf);
    // Paint returns the page count; more than one page is needed for the header repeat to mean
    // anything.
    QVERIFY(doc.Paint(&pdf) > 1);
    // FooterText fills the template footer's Page and Pages tokens, here with 2 and 5.
    QCOMPARE(doc.FooterText(2, 5), QStringLiteral("Сторінка 2 з 5"));
    // RTF marks the header row to repeat and numbers pages with fields.
    TRtfPage page;
    page.Layout = doc.Report().Page.Layout();
    // The footer is passed with 0 and 0; the checks below show that the RTF writer emits a PAGE
    // field, whose cached result is 1.
    page.Footer = doc.FooterText(0, 0);
    const QByteArray rtf = WriteRtf(*doc.Body(), page);
    // \trhdr is the RTF control word that marks a table row as a header to repeat on each page.
    QVERIFY(rtf.contains("\\trhdr"));
    QVERIFY(rtf.contains("{\\footer\\pard\\qc \\u1057?"));
    QVERIFY(rtf.contains("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}"));
    QVERIFY(rtf.contains("\\u1044?\\u1077?\\u1084?'"));
}

// A list long enough to be painted as a run of short tables: every row once, in order, on the pages,
// and every page after the first opens with the column header.
void TestReportEngine::longListPages()
{
    // pdftotext reads the painted PDF back as text, one form-feed-separated part per page; without
    // it the test is skipped.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed (scripts/bootstrap installs it)");
    TReportData data = RatingKafFixture();
    QVector<QVariant> row = data.DataSets[0].Rows[0];
    data.DataSets[0].Rows.clear();
    const int rows = 500;
    for (int i = 1; i <= rows; ++i) {
        // Four-digit zero padding (7 becomes "0007") lets the regular expression below find every
        // row number, and number order equals row order.
        row[0] = QStringLiteral("Кафедра №%1").arg(i, 4, 10, QLatin1Char('0'));
        // Some names wrap, so rows differ in height as in real lists.
        if (i % 7 == 0)
            row[0] = row[0].toString() + QStringLiteral(" з дуже довгою назвою, що займає два рядки таблиці на сторінці звіту");
        // Column 6 is rank.
        row[6] = i;
        data.DataSets[0].Rows << row;
    }
    const TReportTemplate t = ShippedTemplate(QStringLiteral("Template/TfrmRepRatingKaf/RepRatingKaf.fr3"));
    const TReportDocument doc(t.Render(data), data);
    // With a limit of 40 the body holds one run of cut tables, so the painting below takes the
    // path that prints a long list as several tables.
    QVERIFY(SplitLongTables(doc.Report().Body, 40).Runs.size() == 1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    int pages = 0;
    {
        QPdfWriter pdf(file);
        doc.ApplyPageLayout(&pdf);
        pages = doc.Paint(&pdf);
    }
    QVERIFY(pages > 3);
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(60000));
    // pdftotext ends each page with a form feed; SkipEmptyParts drops the empty part after the
    // last one.
    const QStringList pageTexts = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'), Qt::SkipEmptyParts);
    // An empty page would also be dropped by SkipEmptyParts and make this comparison fail.
    QCOMPARE(pageTexts.size(), pages);
    static const QRegularExpression name(QStringLiteral("Кафедра №(\\d{4})"));
    // Rows are never cut at the foot of a page, so each is printed once: none is painted again
    // (clipped, yet found by a search) on the next page.
    int last = 0;
    for (int page = 0; page < pages; ++page) {
        const QString &text = pageTexts[page];
        // "Абревіатура" is a column caption in the shipped template's header, so finding it marks
        // the header on a page.
        const qsizetype header = text.indexOf(QStringLiteral("Абревіатура"));
        const QRegularExpressionMatch firstRow = name.match(text);
        if (firstRow.hasMatch()) {
            QVERIFY2(header >= 0 && header < firstRow.capturedStart(), qPrintable(QStringLiteral("page %1 has no header above its rows").arg(page + 1)));
            // Exactly one header per page: a cut table must not repeat both the Qt header row and
            // its own copy.
            QCOMPARE(text.count(QStringLiteral("Абревіатура")), 1);
        }
        for (auto it = name.globalMatch(text); it.hasNext();) {
            const int n = it.next().captured(1).toInt();
            // Each number must be the previous one plus one across all pages, so no row is lost,
            // repeated or reordered.
            QVERIFY2(n == last + 1, qPrintable(QStringLiteral("page %1: row %2 after %3").arg(page + 1).arg(n).arg(last)));
            last = n;
        }
    }
    // The last number seen must be 500, so the list ends with its last row.
    QCOMPARE(last, rows);
}

// The preview (a printer at its high resolution) and the PDF break the pages at the same rows,
// whatever the device's resolution.
void TestReportEngine::samePagesOnEveryDevice()
{
    TReportData data = RatingKafFixture();
    QVector<QVariant> row = data.DataSets[0].Rows[0];
    for (int i = 1; i <= 400; ++i) {
        // The rows are added after the fixture's three. Every fifth name is long enough to wrap,
        // which varies row heights so page breaks depend on layout.
        row[0] = QStringLiteral("Кафедра №%1").arg(i) + (i % 5 == 0 ? QStringLiteral(" з назвою у два рядки таблиці звіту, довгою") : QString());
        data.DataSets[0].Rows << row;
    }
    const TReportTemplate t = ShippedTemplate(QStringLiteral("Template/TfrmRepRatingKaf/RepRatingKaf.fr3"));
    const TReportDocument doc(t.Render(data), data);
    QTemporaryDir dir;
    QList<int> counts;
    // Three PDF resolutions, then a high-resolution printer, must all paint the same number of
    // pages.
    for (int dpi : {72, 300, 1200}) {
        QPdfWriter pdf(dir.filePath(QStringLiteral("p%1.pdf").arg(dpi)));
        pdf.setResolution(dpi);
        doc.ApplyPageLayout(&pdf);
        counts << doc.Paint(&pdf);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printer.pdf")));
    doc.ApplyPageLayout(&printer);
    counts << doc.Paint(&printer);
    // More than five pages makes equal counts meaningful; each count is then compared with the
    // first.
    QVERIFY(counts.first() > 5);
    QCOMPARE(counts, QList<int>(counts.size(), counts.first()));
}

void TestReportEngine::cutTables_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("firstTable");
    // Builds a 9pt bordered table from an optional head and a given number of identical body rows.
    auto table = [](int rows, const QString &head, const QString &cells) {
        QString h = QStringLiteral("<table border=\"1\" style=\"font-size:9pt;\">") + head;
        for (int i = 0; i < rows; ++i)
            h += QStringLiteral("<tr>%1</tr>\n").arg(cells);
        return h + QStringLiteral("</table>");
    };
    const QString head = QStringLiteral("<thead><tr><th width=\"30%\">A</th><th width=\"70%\">B</th></tr></thead>");
    const QString cells = QStringLiteral("<td>a</td><td align=\"right\">b</td>");
    // With a limit of 10, the 25-row table and the 21-row table below are cut into three pieces,
    // while a 20-row table is left whole.
    QTest::newRow("long table") << table(25, head, cells) << 3 << 0;
    // The short table before the long one is index 0, so the cut starts at table 1.
    QTest::newRow("after a short table") << table(2, head, cells) + QStringLiteral("<p>x</p>") + table(21, head, cells) << 3 << 1;
    QTest::newRow("short") << table(20, head, cells) << 0 << 0;
    // The rows from here on are never cut: no header, a header cell without a width, merged cells,
    // or a nested table.
    QTest::newRow("no header") << table(25, QString(), cells) << 0 << 0;
    QTest::newRow("header without widths") << table(25, QStringLiteral("<thead><tr><th>A</th><th width=\"70%\">B</th></tr></thead>"), cells) << 0 << 0;
    QTest::newRow("merged cells") << table(25, head, QStringLiteral("<td colspan=\"2\">a</td>")) << 0 << 0;
    QTest::newRow("nested table") << table(25, head, QStringLiteral("<td><table><tr><td>x</td></tr></table></td><td>b</td>")) << 0 << 0;
}

// Which tables are cut, and that a cut keeps every row, the header's widths and one header row.
void TestReportEngine::cutTables()
{
    QFETCH(QString, html);
    QFETCH(int, pieces);
    QFETCH(int, firstTable);
    // 10 is the row limit for every row of cutTables_data.
    const TSplitBody split = SplitLongTables(html, 10);
    QTextDocument before, after;
    before.setHtml(html);
    after.setHtml(split.Html);
    // Each body row has exactly one lower-case 'a' (the header's "A" is upper case), so equal
    // counts show no row was lost or duplicated.
    QCOMPARE(after.toPlainText().count(u'a'), before.toPlainText().count(u'a'));
    if (pieces == 0) {
        QVERIFY(split.Runs.isEmpty());
        // A table left uncut comes back as the very same HTML.
        QCOMPARE(split.Html, html);
        return;
    }
    QCOMPARE(split.Runs.size(), 1);
    QCOMPARE(split.Runs[0].Pieces, pieces);
    QCOMPARE(split.Runs[0].FirstTable, firstTable);
    QList<QTextTable *> tables;
    for (auto it = after.rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame()))
            tables << t;
    // The split document holds the tables before the cut, followed by one table per piece.
    QCOMPARE(tables.size(), firstTable + pieces);
    const QTextTableFormat first = tables[firstTable]->format();
    // The first piece has no Qt header row; instead the header is its first ordinary row, whose
    // first cell reads "A".
    QCOMPARE(first.headerRowCount(), 0);
    QCOMPARE(tables[firstTable]->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("A"));
    for (int i = firstTable + 1; i < tables.size(); ++i) {
        // Later pieces keep the header's column widths and start directly with a body row.
        QCOMPARE(tables[i]->format().columnWidthConstraints(), first.columnWidthConstraints());
        QCOMPARE(tables[i]->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("a"));
    }
    // The run's header HTML holds exactly one row, the one that is repeated.
    QCOMPARE(split.Runs[0].HeaderHtml.count(QStringLiteral("<tr>")), 1);
}

void TestReportEngine::exports()
{
    const TReportData data = RatingKafFixture();
    const TReportTemplate t = ShippedTemplate(QStringLiteral("Template/TfrmRepRatingKaf/RepRatingKaf.fr3"));
    const TReportDocument doc(t.Render(data), data);
    QTemporaryDir dir;
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("r.pdf"), "%PDF"}, {QStringLiteral("r.rtf"), "{\\rtf1"}, {QStringLiteral("r.odt"), "PK"},
        {QStringLiteral("r.xlsx"), "PK"}, {QStringLiteral("r.csv"), "\xEF\xBB\xBF" + QStringLiteral("Кафедра,").toUtf8()}};
    for (const auto &f : files) {
        TExportFormat format;
        QVERIFY(ExportFormatOf(f.first, &format));
        ExportReport(doc, data, format, dir.filePath(f.first));
        QFile file(dir.filePath(f.first));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(f.first));
        // Only the first 32 bytes are read, which is enough for every expected prefix.
        QVERIFY2(file.read(32).startsWith(f.second), qPrintable(f.first));
    }
    TExportFormat format;
    // ".doc" is not an export format.
    QVERIFY(!ExportFormatOf(QStringLiteral("r.doc"), &format));
    QString error;
    // Writing into a directory that does not exist must fail and fill the error text.
    QVERIFY(!WriteXlsx({TExportTable{}}, dir.filePath(QStringLiteral("missing/r.xlsx")), &error));
    QVERIFY(!error.isEmpty());
}

void TestReportEngine::csvText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");
    // A field with quotes or a comma is quoted, and its inner quotes are doubled.
    QTest::newRow("quotes and comma") << QVariant(QStringLiteral("Кафедра \"А\", перша")) << "\"Кафедра \"\"А\"\", перша\"";
    QTest::newRow("number") << QVariant(218.81) << "218.81";
    // A negative number stays a bare number, while text starting with "-" (below) gets an
    // apostrophe; the choice depends on the value's type, not only its first character.
    QTest::newRow("negative number stays a number") << QVariant(-5) << "-5";
    QTest::newRow("leading zeros stay") << QVariant(QStringLiteral("007")) << "007";
    QTest::newRow("null") << QVariant() << "";
    // Text starting with "=" gets an apostrophe, and is then quoted as well because it contains
    // quotes.
    QTest::newRow("formula") << QVariant(QStringLiteral("=HYPERLINK(\"http://x\")")) << "\"'=HYPERLINK(\"\"http://x\"\")\"";
    QTest::newRow("plus") << QVariant(QStringLiteral("+380 1")) << "'+380 1";
    QTest::newRow("minus text") << QVariant(QStringLiteral("-1+2")) << "'-1+2";
    QTest::newRow("at") << QVariant(QStringLiteral("@SUM(A1)")) << "'@SUM(A1)";
    QTest::newRow("tab") << QVariant(QStringLiteral("\t=1")) << "'\t=1";
    // A carriage return also forces quoting, after the apostrophe is added.
    QTest::newRow("carriage return") << QVariant(QStringLiteral("\r=1")) << "\"'\r=1\"";
    // An "=" anywhere but at the start is left as it is.
    QTest::newRow("inner equals") << QVariant(QStringLiteral("a=b")) << "a=b";
}

// Every text a spreadsheet would run as a formula stays text; the file opens with the UTF-8 mark.
void TestReportEngine::csvText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    TExportTable t;
    // The caption "=Код" is guarded too, as the expected header line shows.
    t.Captions = {QStringLiteral("Кафедра"), QStringLiteral("=Код")};
    t.Rows = {{value, 1}};
    const QByteArray bytes = CsvText(t);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Lines end with CRLF; mid(3) skips the three-byte mark.
    QCOMPARE(QString::fromUtf8(bytes.mid(3)), QStringLiteral("Кафедра,'=Код\r\n") + field + QStringLiteral(",1\r\n"));
    // Passing false leaves out the byte-order mark.
    QVERIFY(!CsvText(t, false).startsWith("\xEF"));
}

// XLSX keeps hostile texts as strings, never formulas, and dates as dates; captions come from the
// report's table, not the field names.
void TestReportEngine::xlsxCells()
{
    TReportData data = RatingKafFixture();
    // The added Birth_date column holds a date as text in every row, except row 1 where it is
    // null.
    data.DataSets[0].Fields << QStringLiteral("Birth_date");
    data.DataSets[0].Captions << QStringLiteral("Birth_date");
    // The first department's name becomes formula-like text, which must land in the shared
    // strings.
    data.DataSets[0].Rows[0][0] = QStringLiteral("=HYPERLINK(\"http://x\",\"y\")");
    for (QVector<QVariant> &row : data.DataSets[0].Rows)
        row << QStringLiteral("1970-05-01");
    data.DataSets[0].Rows[1].last() = QVariant();
    const TReportTemplate t = ShippedTemplate(QStringLiteral("Template/TfrmRepRatingKaf/RepRatingKaf.fr3"));
    const TReportDocument doc(t.Render(data), data);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.xlsx"));
    ExportReport(doc, data, TExportFormat::efXlsx, file);
    const QByteArray sheet = ZipEntry(file, "xl/worksheets/sheet1.xml");
    const QByteArray strings = ZipEntry(file, "xl/sharedStrings.xml");
    QVERIFY(!sheet.isEmpty());
    // No <f> element anywhere in the sheet means no cell is a formula.
    QVERIFY(!sheet.contains("<f>"));
    QVERIFY(strings.contains("=HYPERLINK("));
    QVERIFY(strings.contains(QStringLiteral("Кафедра").toUtf8()));
    QVERIFY(strings.contains(QStringLiteral("Рейтинг кафедри").toUtf8()));
    // "__SP<" would mean the field name had been written as a caption string.
    QVERIFY(!strings.contains("__SP<"));
    // 1 May 1970 is day 25689 of the spreadsheet calendar.
    QVERIFY2(sheet.contains("<v>25689</v>"), sheet.constData());
    // The date is stored as a serial number, not as its text.
    QVERIFY(!strings.contains("1970-05-01"));
    // The chart goes in as a picture on a sheet of its own.
    const TReportTemplate ct = ChartTemplate(QStringLiteral("portrait"));
    const TReportDocument cdoc(ct.Render(data), data);
    const QString charted = dir.filePath(QStringLiteral("c.xlsx"));
    ExportReport(cdoc, data, TExportFormat::efXlsx, charted);
    // The chart is written as a PNG under xl/media.
    QVERIFY(ZipNames(charted).contains(QStringLiteral("xl/media/image1.png")));
}

// ODT and RTF carry the page set-up, the page fields, repeated header rows, widths as lengths, the
// chart as a picture and the title as plain text.
void TestReportEngine::documentExports_data()
{
    QTest::addColumn<QString>("orientation");
    QTest::newRow("portrait") << "portrait";
    QTest::newRow("landscape") << "landscape";
}

void TestReportEngine::documentExports()
{
    QFETCH(QString, orientation);
    TReportData data = RatingKafFixture();
    // Quotes, an ampersand and angle brackets in the title variable test escaping in every format.
    data.SetVariable(LocalCategory, QStringLiteral("LTeachYear"), QStringLiteral("\"2025\" & <2026>"));
    const TReportTemplate t = ChartTemplate(orientation);
    const TReportDocument doc(t.Render(data), data);
    // The outer quotes come from the template, and the value appears unescaped inside them.
    QCOMPARE(doc.Report().Title, QStringLiteral("Звіт \"\"2025\" & <2026>\""));
    QTemporaryDir dir;
    const QString odt = dir.filePath(QStringLiteral("r.odt"));
    ExportReport(doc, data, TExportFormat::efOdt, odt);
    const QStringList names = ZipNames(odt);
    // The mimetype member must be the first entry of an ODF package.
    QCOMPARE(names.value(0), QStringLiteral("mimetype"));
    QVERIFY(names.contains(QStringLiteral("Pictures/chart1.png")));
    const QByteArray styles = ZipEntry(odt, "styles.xml");
    QVERIFY(styles.contains("style:print-orientation=\"" + orientation.toLatin1() + '"'));
    // The A4 width swaps with the orientation: 297 mm landscape, 210 mm portrait.
    QVERIFY(styles.contains(orientation == QStringLiteral("landscape") ? "fo:page-width=\"297.00mm\"" : "fo:page-width=\"210.00mm\""));
    QVERIFY(styles.contains("<text:page-number"));
    QVERIFY(styles.contains("<text:page-count"));
    const QByteArray content = ZipEntry(odt, "content.xml");
    QVERIFY(content.contains("<table:table-header-rows><table:table-row>"));
    static const QRegularExpression width(QStringLiteral("style:column-width=\"([^\"]+)\""));
    QStringList widths;
    // Collects every column width in content order; exactly two are expected, one per column.
    for (auto it = width.globalMatch(QString::fromUtf8(content)); it.hasNext();)
        widths << it.next().captured(1);
    // 30% and 70% of the text width (210 or 297 mm less 32 mm of margins).
    const double text = orientation == QStringLiteral("landscape") ? 265 : 178;
    // For example, portrait gives 178 * 0.3 = 53.40mm and 178 * 0.7 = 124.60mm, and landscape
    // gives 79.50mm and 185.50mm, all formatted with two decimals.
    QCOMPARE(widths, (QStringList{QString::number(text * 0.3, 'f', 2) + QStringLiteral("mm"),
                                  QString::number(text * 0.7, 'f', 2) + QStringLiteral("mm")}));
    QVERIFY(content.contains("xlink:href=\"Pictures/chart1.png\""));
    // The ODF title is XML-escaped, with entities for the quotes, the ampersand and the brackets.
    QVERIFY(ZipEntry(odt, "meta.xml").contains("<dc:title>" + QStringLiteral("Звіт &quot;&quot;2025&quot; &amp; &lt;2026&gt;&quot;").toUtf8()));

    const QString rtf = dir.filePath(QStringLiteral("r.rtf"));
    ExportReport(doc, data, TExportFormat::efRtf, rtf);
    QFile f(rtf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.contains("{\\pict\\pngblip"));
    QVERIFY(bytes.contains("\\u1047?\\u1074?\\u1110?\\u1090? \"\"2025\" & <2026>\"}"));
    QVERIFY(!bytes.contains("&quot;"));

    // pdfinfo reports the PDF title; if it is not installed the PDF part of the test is skipped
    // and it passes.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdftotext.isEmpty())
        return;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    ExportReport(doc, data, TExportFormat::efPdf, pdf);
    QProcess p;
    p.start(pdftotext, {pdf});
    QVERIFY(p.waitForFinished(30000));
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(info.contains(QStringLiteral("Звіт \"\"2025\" & <2026>\"")), qPrintable(info));
}

// A full disk: a short or failed write, and the old file stays as it was.
void TestReportEngine::failedWrites_data()
{
    QTest::addColumn<int>("mode"); // 0 writes all, 1 half, 2 fails
    QTest::addColumn<bool>("ok");
    QTest::newRow("all written") << 0 << true;
    QTest::newRow("short write") << 1 << false;
    QTest::newRow("failed write") << 2 << false;
}

void TestReportEngine::failedWrites()
{
    QFETCH(int, mode);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.csv"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // 100000 bytes, so a half write leaves a clearly short file.
    const QByteArray bytes(100000, 'x');
    QString error;
    // The callback replaces the device write: mode 2 reports failure with -1, and mode 1 writes
    // only the first half.
    const bool written = WriteWholeFile(path, bytes, &error, [mode](QIODevice &d, const QByteArray &b) -> qint64 {
        if (mode == 2)
            return -1;
        return d.write(mode == 1 ? b.left(b.size() / 2) : b);
    });
    QCOMPARE(written, ok);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // On failure the file still holds "old", so the new bytes never replace it partially.
    QCOMPARE(f.readAll(), ok ? bytes : QByteArray("old"));
    QCOMPARE(error.isEmpty(), ok);
    // Only r.csv remains in the directory, so no temporary file is left behind in any mode.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("r.csv")});
}

// Templates whose sections would multiply the output are refused with a message, before or while
// they are filled.
void TestReportEngine::templateBounds_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    const QString row = QStringLiteral("<p>{{__SP}}</p>");
    // A section of a data set nested inside a section of the same set is refused.
    QTest::newRow("set inside itself") << QStringLiteral("{{#frqryRatingKaf}}{{#frqryRatingKaf}}x{{/frqryRatingKaf}}{{/frqryRatingKaf}}")
                                       << "вкладено в секцію того самого набору даних";
    QString deep;
    // Seven nested sections F0 to F6, one level past the limit. Those sets are not in the data,
    // yet the depth is refused anyway.
    for (int i = 0; i < 7; ++i)
        deep += QStringLiteral("{{#F%1}}").arg(i);
    for (int i = 6; i >= 0; --i)
        deep += QStringLiteral("{{/F%1}}").arg(i);
    QTest::newRow("too deep") << deep << "глибше за 6 рівнів";
    // Both sets have 3 rows, so the inner text repeats 3 * 3 = 9 times: 9 * 400 = 3600 characters,
    // over the 3000 passed to Render.
    QTest::newRow("too long") << QStringLiteral("{{#frqryRatingKaf}}{{#frSecond}}") + QString(400, u'x') + QStringLiteral("{{/frSecond}}{{/frqryRatingKaf}}")
                              << "перевищує";
    // Nine repeats of a single "x", which is what the count check in templateBounds expects.
    QTest::newRow("fits") << QStringLiteral("{{#frqryRatingKaf}}{{#frSecond}}x{{/frSecond}}{{/frqryRatingKaf}}") << QString();
}

void TestReportEngine::templateBounds()
{
    QFETCH(QString, body);
    QFETCH(QString, message);
    TReportData data = RatingKafFixture();
    TReportDataSet second = data.DataSets[0];
    second.Name = QStringLiteral("frSecond");
    data.DataSets << second;
    const TReportTemplate t = TReportTemplate::FromText(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"));
    try {
        // The 3000 here bounds the output, as the "too long" row shows.
        const TRenderedReport r = t.Render(data, 3000);
        QVERIFY2(message.isEmpty(), qPrintable(r.Body.left(100)));
        QCOMPARE(r.Body.count(u'x'), 9);
    } catch (const EKelvaroError &e) {
        // Reaching this handler is right only for rows that expect a message, and the message must
        // contain it.
        QVERIFY2(!message.isEmpty() && e.Message().contains(message), qPrintable(e.Message()));
    }
}

void TestReportEngine::lintShippedTemplates()
{
    QTemporaryDir dir;
    // Builds a test database in the temporary directory, so each report definition can load its
    // data.
    CreateTestDatabase(dir.path(), true);
    // Collects the template path of every report and variant, to check afterwards that no shipped
    // template is left out.
    QSet<QString> owned;
    for (const TReportDefinitionPtr &d : TReportRegistry::All()) {
        owned << d->TemplatePath();
        const TReportTemplate t = ShippedTemplate(d->TemplatePath());
        QVERIFY2(!t.Source().isEmpty(), qPrintable(d->TemplatePath()));
        TReportParams params{{YearKey, QStringLiteral("2025-2026")}};
        TReportData data = d->LoadData(params);
        // Global variables are added so Lint does not report the templates' G-variables as
        // unknown.
        AddGlobalVariables(data);
        const QStringList problems = t.Lint(data);
        QVERIFY2(problems.isEmpty(), qPrintable(d->Name() + u':' + problems.join(u'\n')));
        // Variants are only checked for a readable, non-empty template; they are not linted.
        for (const TReportDefinitionPtr &v : d->Variants()) {
            owned << v->TemplatePath();
            QVERIFY2(!ShippedTemplate(v->TemplatePath()).Source().isEmpty(), qPrintable(v->TemplatePath()));
        }
    }
    // Every shipped template belongs to a report, so the lint above sees all of them.
    for (const QString &folder : {QStringLiteral("Template"), QStringLiteral("Reports-FR")}) {
        // Scans both folders and their subfolders for .fr3 files.
        QDirIterator it(kDataDir + u'/' + folder, {QStringLiteral("*.fr3")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Paths are compared relative to the data directory, so registry paths must use the
            // same form.
            const QString rel = QDir(kDataDir).relativeFilePath(it.next());
            QVERIFY2(owned.contains(rel), qPrintable(rel));
        }
    }
    // Closes the database connection opened for the definitions before the temporary directory is
    // removed.
    Connector().Close();
}

void TestReportEngine::adminReport_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("templates");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Exit code 2 marks arguments refused before running. Code 1 marks failures found while
    // running, such as a bad flag value or a missing template.
    QTest::newRow("unknown report") << QStringList{"--db", "DB", "--name", "TfrmNothing", "--out", "OUT.pdf"} << true << 2
                                    << "Невідомий звіт: TfrmNothing";
    QTest::newRow("missing year") << QStringList{"--db", "DB", "--name", "TfrmRepRatingKaf", "--out", "OUT.pdf"} << true
                                  << 2 << "не вказано навчальний рік";
    QTest::newRow("unknown parameter") << QStringList{"--db", "DB", "--name", "TfrmRepRatingKaf", "--year", "2025-2026",
                                                      "--param", "chkBook=1", "--out", "OUT.pdf"}
                                       << true << 2 << "не має параметра \"chkBook\"";
    QTest::newRow("bad flag value") << QStringList{"--db", "DB", "--name", "TfrmRepQuantRollMater", "--year", "2025-2026",
                                                   "--param", "chkBook=yes", "--out", "OUT.csv"}
                                    << true << 1 << "очікується 0 або 1";
    // With templates false, no search directory is set, so the template cannot be found. The
    // message gives its path with backslashes.
    QTest::newRow("missing template") << QStringList{"--db", "DB", "--name", "TfrmRepRatingKaf", "--year", "2025-2026", "--out", "OUT.pdf"}
                                      << false << 1
                                      << "Файл шаблону Template\\TfrmRepRatingKaf\\RepRatingKaf.fr3 не знайдено.\n Зверніться в тех. підтримку, або оновіть програму";
    QTest::newRow("pdf") << QStringList{"--db", "DB", "--name", "TfrmRepRatingKaf", "--year", "2025-2026", "--out", "OUT.pdf"}
                         << true << 0 << QString();
    QTest::newRow("csv with materials") << QStringList{"--db", "DB", "--name", "TfrmRepQuantRollMater", "--year", "2025-2026",
                                                       "--param", "chkBook=1", "--param", "chkMonograph=1", "--out", "OUT.csv"}
                                        << true << 0 << QString();
}

void TestReportEngine::adminReport()
{
    QFETCH(QStringList, args);
    QFETCH(bool, templates);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The connection opened while building the database is closed, so the command opens its own.
    const QString db = CreateTestDatabase(dir.path(), false);
    Connector().Close();
    // The output goes in the temporary directory and keeps the extension of the last argument.
    // "DB" in the arguments is replaced by the database path.
    const QString out = dir.filePath(QStringLiteral("out.") + QFileInfo(args.last()).suffix());
    args.replaceInStrings(QStringLiteral("DB"), db);
    args.last() = out;
    // Template search directories are set only for this run and cleared afterwards, so other tests
    // do not see them.
    SetTemplateSearchDirs(templates ? QStringList{kDataDir} : QStringList{});
    QString err;
    QCOMPARE(RunAdmin(args, &err), exitCode);
    SetTemplateSearchDirs({});
    if (!message.isEmpty())
        QVERIFY2(err.contains(message), qPrintable(err));
    // An output file must exist exactly when the command succeeds.
    QCOMPARE(QFileInfo::exists(out), exitCode == 0);
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
