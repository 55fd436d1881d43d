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
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

namespace {

const QString kDataDir = QStringLiteral(KELVARO_SOURCE_DIR "/data");
const QString kGoldenDir = QStringLiteral(KELVARO_SOURCE_DIR "/tests/reports/golden");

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
    TReportData d;
    d.DataSets << Set(QStringLiteral("frqryRatingKaf"),
                      {QStringLiteral("__SP"), QStringLiteral("__SPA"), QStringLiteral("Code__SP"), QStringLiteral("R_kaf"),
                       QStringLiteral("Teach_years"), QStringLiteral("ID_SPP"), QStringLiteral("rank")},
                      {{QStringLiteral("Кафедра прикладної математики"), QStringLiteral("КПМ"), 112, 218.81,
                        QStringLiteral("2025-2026"), 5, 1},
                       {QStringLiteral("Кафедра ім. Дем'яненка"), QStringLiteral("КД"), 113, 150.5, QStringLiteral("2025-2026"), 5, 2},
                       {QStringLiteral("<b>{{GPersonID}}</b> & Co"), QStringLiteral("К{{"), 114, 150.5,
                        QStringLiteral("2025-2026"), 4, 2}});
    d.SetVariable(GlobalCategory, QStringLiteral("GPersonID"), 7);
    d.SetVariable(GlobalCategory, QStringLiteral("GPersonFullName"), QStringLiteral("Дем'яненко Олег"));
    d.SetVariable(GlobalCategory, QStringLiteral("GTeachYear"), QStringLiteral("2025-2026"));
    d.SetVariable(LocalCategory, QStringLiteral("LTeachYear"), QStringLiteral("2025-2026"));
    return d;
}

TReportTemplate ShippedTemplate(const QString &relative)
{
    QFile f(kDataDir + u'/' + relative);
    if (!f.open(QIODevice::ReadOnly))
        return TReportTemplate::FromText(QString());
    return TReportTemplate::FromText(QString::fromUtf8(f.readAll()));
}

QString ReadGolden(const QString &name)
{
    QFile f(kGoldenDir + u'/' + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int RunAdmin(const QStringList &args, QString *err)
{
    for (const TAdminCommand &c : TAdminCommands::All())
        if (c.Name == QStringLiteral("report")) {
            QString out;
            QTextStream o(&out), e(err);
            TAdminContext ctx{args, o, e};
            const int rc = c.Run(ctx);
            e.flush();
            return rc;
        }
    return -1;
}

} // namespace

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
    void cutTables_data();
    void cutTables();
    void exports();
    void csvText();
    void lintShippedTemplates();
    void adminReport_data();
    void adminReport();
};

void TestReportEngine::golden_data()
{
    QTest::addColumn<QString>("templatePath");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("goldenFile");
    QTest::newRow("department list") << "Template/TfrmRepRatingKaf/RepRatingKaf.fr3" << false << "RepRatingKaf.txt";
    QTest::newRow("department list, no rows") << "Template/TfrmRepRatingKaf/RepRatingKaf.fr3" << true << "RepRatingKaf-empty.txt";
}

void TestReportEngine::golden()
{
    QFETCH(QString, templatePath);
    QFETCH(bool, empty);
    QFETCH(QString, goldenFile);
    TReportData data = RatingKafFixture();
    if (empty)
        data.DataSets[0].Rows.clear();
    const TReportTemplate t = ShippedTemplate(templatePath);
    QVERIFY(t.Error().isEmpty());
    const TReportDocument doc(t.Render(data), data);
    const QString text = doc.TextDump();
    const QString expected = ReadGolden(goldenFile);
    if (text != expected)
        qWarning().noquote() << "actual text:\n" << text;
    QCOMPARE(text, expected);
}

void TestReportEngine::valuesStayData_data()
{
    QTest::addColumn<QString>("value");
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
    d.SetVariable(LocalCategory, QStringLiteral("GPersonID"), 99);
    const TReportTemplate t = TReportTemplate::FromText(QStringLiteral("<p>{{V}}</p>"));
    const TRenderedReport r = t.Render(d);
    QTextDocument doc;
    doc.setHtml(r.Body);
    QCOMPARE(doc.toPlainText(), value);
}

// A server returns unquoted column names in lower case; the template and the captions still find them.
void TestReportEngine::fieldNamesIgnoreCase_data()
{
    QTest::addColumn<QString>("field");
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
    set.SetCaptions({{QStringLiteral("FIO"), QStringLiteral("ПІБ")}});
    QCOMPARE(set.Captions, QStringList{QStringLiteral("ПІБ")});
    TReportData d;
    d.DataSets << set;
    const TReportTemplate t = TReportTemplate::FromText(QStringLiteral("<p>{{#frX}}{{FIO}};{{/frX}}</p>"));
    QCOMPARE(t.Lint(d), QStringList());
    QTextDocument doc;
    doc.setHtml(t.Render(d).Body);
    QCOMPARE(doc.toPlainText(), QStringLiteral("Коваль Олена;"));
}

void TestReportEngine::forbiddenTags_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("problem");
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
    QVERIFY2(t.Lint({}).contains(problem), qPrintable(t.Lint({}).join(u'\n')));
    if (problem.startsWith(QStringLiteral("заборонено"))) {
        TReportData d;
        d.SetVariable(LocalCategory, QStringLiteral("V"), QStringLiteral("<b>x</b>"));
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, t.Render(d));
    }
}

void TestReportEngine::materialCondition_data()
{
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("condition");
    QTest::newRow("none: no filter") << QStringList() << QString();
    QTest::newRow("one") << QStringList{"chkMonograph"} << " AND ( NAUINOV.Work_kind = :Param_chkMonograph)";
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
    QTest::newRow("birthday later this year") << QDate(1980, 11, 9) << QDate(2025, 10, 1) << 44;
    QTest::newRow("birthday later this month") << QDate(1980, 10, 9) << QDate(2025, 10, 1) << 44;
    QTest::newRow("birthday today") << QDate(1980, 10, 1) << QDate(2025, 10, 1) << 45;
    QTest::newRow("birthday passed") << QDate(1980, 2, 1) << QDate(2025, 10, 1) << 45;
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
    for (int i = 0; i < 200; ++i)
        data.DataSets[0].Rows << row;
    const TReportTemplate t = ShippedTemplate(QStringLiteral("Template/TfrmRepRatingKaf/RepRatingKaf.fr3"));
    const TReportDocument doc(t.Render(data), data);
    QTextTable *table = nullptr;
    for (auto it = doc.Body()->rootFrame()->begin(); !it.atEnd() && !table; ++it)
        table = qobject_cast<QTextTable *>(it.currentFrame());
    QVERIFY(table);
    QCOMPARE(table->format().headerRowCount(), 1);
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("x.pdf")));
    doc.ApplyPageLayout(&pdf);
    QVERIFY(doc.Paint(&pdf) > 1);
    QCOMPARE(doc.FooterText(2, 5), QStringLiteral("Сторінка 2 з 5"));
    // RTF marks the header row to repeat and numbers pages with fields.
    TRtfPage page;
    page.Layout = doc.Report().Page.Layout();
    page.Footer = doc.FooterText(0, 0);
    const QByteArray rtf = WriteRtf(*doc.Body(), page);
    QVERIFY(rtf.contains("\\trhdr"));
    QVERIFY(rtf.contains("{\\footer\\pard\\qc \\u1057?"));
    QVERIFY(rtf.contains("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}"));
    QVERIFY(rtf.contains("\\u1044?\\u1077?\\u1084?'"));
}

// A list long enough to be painted as a run of short tables: every row once, in order, on the pages,
// and every page after the first opens with the column header.
void TestReportEngine::longListPages()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed (scripts/bootstrap installs it)");
    TReportData data = RatingKafFixture();
    QVector<QVariant> row = data.DataSets[0].Rows[0];
    data.DataSets[0].Rows.clear();
    const int rows = 500;
    for (int i = 1; i <= rows; ++i) {
        row[0] = QStringLiteral("Кафедра №%1").arg(i, 4, 10, QLatin1Char('0'));
        // Some names wrap, so rows differ in height as in real lists.
        if (i % 7 == 0)
            row[0] = row[0].toString() + QStringLiteral(" з дуже довгою назвою, що займає два рядки таблиці на сторінці звіту");
        row[6] = i;
        data.DataSets[0].Rows << row;
    }
    const TReportTemplate t = ShippedTemplate(QStringLiteral("Template/TfrmRepRatingKaf/RepRatingKaf.fr3"));
    const TReportDocument doc(t.Render(data), data);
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
    const QStringList pageTexts = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'), Qt::SkipEmptyParts);
    QCOMPARE(pageTexts.size(), pages);
    static const QRegularExpression name(QStringLiteral("Кафедра №(\\d{4})"));
    // A row may break between its lines at the foot of a page; the text of its first line is then
    // also in the next page, clipped, so a page may open with the number the last one ended with.
    int last = 0;
    for (int page = 0; page < pages; ++page) {
        const QString &text = pageTexts[page];
        const qsizetype header = text.indexOf(QStringLiteral("Абревіатура"));
        const QRegularExpressionMatch firstRow = name.match(text);
        if (firstRow.hasMatch()) {
            QVERIFY2(header >= 0 && header < firstRow.capturedStart(), qPrintable(QStringLiteral("page %1 has no header above its rows").arg(page + 1)));
            QCOMPARE(text.count(QStringLiteral("Абревіатура")), 1);
        }
        bool first = true;
        for (auto it = name.globalMatch(text); it.hasNext(); first = false) {
            const int n = it.next().captured(1).toInt();
            QVERIFY2(n == last + 1 || (first && n == last), qPrintable(QStringLiteral("page %1: row %2 after %3").arg(page + 1).arg(n).arg(last)));
            last = n;
        }
    }
    QCOMPARE(last, rows);
}

void TestReportEngine::cutTables_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("firstTable");
    auto table = [](int rows, const QString &head, const QString &cells) {
        QString h = QStringLiteral("<table border=\"1\" style=\"font-size:9pt;\">") + head;
        for (int i = 0; i < rows; ++i)
            h += QStringLiteral("<tr>%1</tr>\n").arg(cells);
        return h + QStringLiteral("</table>");
    };
    const QString head = QStringLiteral("<thead><tr><th width=\"30%\">A</th><th width=\"70%\">B</th></tr></thead>");
    const QString cells = QStringLiteral("<td>a</td><td align=\"right\">b</td>");
    QTest::newRow("long table") << table(25, head, cells) << 3 << 0;
    QTest::newRow("after a short table") << table(2, head, cells) + QStringLiteral("<p>x</p>") + table(21, head, cells) << 3 << 1;
    QTest::newRow("short") << table(20, head, cells) << 0 << 0;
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
    const TSplitBody split = SplitLongTables(html, 10);
    QTextDocument before, after;
    before.setHtml(html);
    after.setHtml(split.Html);
    QCOMPARE(after.toPlainText().count(u'a'), before.toPlainText().count(u'a'));
    if (pieces == 0) {
        QVERIFY(split.Runs.isEmpty());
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
    QCOMPARE(tables.size(), firstTable + pieces);
    const QTextTableFormat first = tables[firstTable]->format();
    QCOMPARE(first.headerRowCount(), 0);
    QCOMPARE(tables[firstTable]->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("A"));
    for (int i = firstTable + 1; i < tables.size(); ++i) {
        QCOMPARE(tables[i]->format().columnWidthConstraints(), first.columnWidthConstraints());
        QCOMPARE(tables[i]->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("a"));
    }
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
        {QStringLiteral("r.xlsx"), "PK"}, {QStringLiteral("r.csv"), "__SP,"}};
    for (const auto &f : files) {
        TExportFormat format;
        QVERIFY(ExportFormatOf(f.first, &format));
        ExportReport(doc, data, format, dir.filePath(f.first));
        QFile file(dir.filePath(f.first));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(f.first));
        QVERIFY2(file.read(8).startsWith(f.second), qPrintable(f.first));
    }
    TExportFormat format;
    QVERIFY(!ExportFormatOf(QStringLiteral("r.doc"), &format));
    QString error;
    QVERIFY(!WriteXlsx({TExportTable{}}, dir.filePath(QStringLiteral("missing/r.xlsx")), &error));
    QVERIFY(!error.isEmpty());
}

void TestReportEngine::csvText()
{
    TExportTable t;
    t.Captions = {QStringLiteral("Кафедра"), QStringLiteral("R"), QStringLiteral("Код")};
    t.Rows = {{QStringLiteral("Кафедра \"А\", перша"), 218.81, 112}, {QVariant(), 0.5, QStringLiteral("007")}};
    QCOMPARE(QString::fromUtf8(CsvText(t)),
             QStringLiteral("Кафедра,R,Код\r\n\"Кафедра \"\"А\"\", перша\",218.81,112\r\n,0.5,007\r\n"));
}

void TestReportEngine::lintShippedTemplates()
{
    QTemporaryDir dir;
    CreateTestDatabase(dir.path(), true);
    QSet<QString> owned;
    for (const TReportDefinitionPtr &d : TReportRegistry::All()) {
        owned << d->TemplatePath();
        const TReportTemplate t = ShippedTemplate(d->TemplatePath());
        QVERIFY2(!t.Source().isEmpty(), qPrintable(d->TemplatePath()));
        TReportParams params{{YearKey, QStringLiteral("2025-2026")}};
        TReportData data = d->LoadData(params);
        AddGlobalVariables(data);
        const QStringList problems = t.Lint(data);
        QVERIFY2(problems.isEmpty(), qPrintable(d->Name() + u':' + problems.join(u'\n')));
        for (const TReportDefinitionPtr &v : d->Variants()) {
            owned << v->TemplatePath();
            QVERIFY2(!ShippedTemplate(v->TemplatePath()).Source().isEmpty(), qPrintable(v->TemplatePath()));
        }
    }
    // Every shipped template belongs to a report, so the lint above sees all of them.
    for (const QString &folder : {QStringLiteral("Template"), QStringLiteral("Reports-FR")}) {
        QDirIterator it(kDataDir + u'/' + folder, {QStringLiteral("*.fr3")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = QDir(kDataDir).relativeFilePath(it.next());
            QVERIFY2(owned.contains(rel), qPrintable(rel));
        }
    }
    Connector().Close();
}

void TestReportEngine::adminReport_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("templates");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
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
    const QString db = CreateTestDatabase(dir.path(), false);
    Connector().Close();
    const QString out = dir.filePath(QStringLiteral("out.") + QFileInfo(args.last()).suffix());
    args.replaceInStrings(QStringLiteral("DB"), db);
    args.last() = out;
    SetTemplateSearchDirs(templates ? QStringList{kDataDir} : QStringList{});
    QString err;
    QCOMPARE(RunAdmin(args, &err), exitCode);
    SetTemplateSearchDirs({});
    if (!message.isEmpty())
        QVERIFY2(err.contains(message), qPrintable(err));
    QCOMPARE(QFileInfo::exists(out), exitCode == 0);
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
