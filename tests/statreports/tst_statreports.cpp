// The statistical report windows on a small university: histogram steps and bins (each window its own,
// whatever another user does), department ratings by direction (zero rates, N and the minimal
// order), the participation period's ends, the input checks of the windows, and the printed text of
// three reports against golden files.
#include "common/adminrun.h"
#include "common/testdb.h"
#include "common/testsql.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "db/connector.h"
#include "reports/reportdocument.h"
#include "reports/reportexport.h"
#include "reports/reporttemplate.h"
#include "statreports/frmstatreport.h"
#include "statreports/statreportdefinitions.h"
#include "ui/messagedialog.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using Bins = QList<THistogramBin>;
using Names = QStringList;
// Registers the value types used as QTest data columns, so rows can carry histogram bins, work
// kinds and ranges through QFETCH.
Q_DECLARE_METATYPE(THistogramBin)
Q_DECLARE_METATYPE(TWorkKind)
Q_DECLARE_METATYPE(TRange)

namespace {
// This is the teaching year that every rating row, combo box and global variable below uses, so
// all reports read the same slice of data.
const QString kYear = QStringLiteral("2018-2019");
// Both directories come from a source-dir macro joined to a literal when the file is compiled, so
// golden files and shipped templates are read from the source tree rather than from the build
// folder.
const QString kGoldenDir = QStringLiteral(KELVARO_SOURCE_DIR "/tests/statreports/golden");
const QString kDataDir = QStringLiteral(KELVARO_SOURCE_DIR "/data");

// Faculty 4 holds departments 11 to 15; faculty 5 holds 21. Rates: 4 = 1, 2 = 0.5; 8 is a
// rate of 0; -1 is "no rate" (a Null rate); 99 has no row at all.
void Subdivision(int id, int parent, const QString &name, const QString &abbreviation)
{
    // Code__SP is set to 100 plus the id, so department 11 gets "111". Topicality is always 0
    // here.
    ExecSql(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP, Topicality) VALUES (:p0, :p1, :p2, :p3, 0)"),
            {id, name, abbreviation, QString::number(100 + id)});
    // DOSU_2 links the subdivision to its parent. Faculties hang under 2 and departments under
    // their faculty, and the faculty histogram and the faculty combo box rely on this link.
    ExecSql(QStringLiteral("INSERT INTO DOSU_2 (ID_SP, ID_SPP) VALUES (:p0, :p1)"), {id, parent});
}

// A person with one current post and a rating (R = the sum of the three).
void Person(int id, const QString &surname, int department, int rate, double nm, double ni, double ov, int subtype = 3,
            int scope = 2, const QString &born = QStringLiteral("1980-05-03"))
{
    // The birth date is the only per-person input to the age report. The three persons who take
    // the default are all 39 in 2019.
    ExecSql(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic, Birth_date) VALUES (:p0, :p1, 'Іван', "
                           "'Петрович', :p2)"),
            {id, surname, born});
    // The rate argument is stored as Id_Stavka, a key into the rate table and not the rate itself.
    // Actuality 0 is used for every post here.
    ExecSql(QStringLiteral("INSERT INTO POSADA (Person_ID, Id_DPPU_2, Id_DPPU_3, DOSU_1_ID_SP, Id_Stavka, Actuality) "
                           "VALUES (:p0, :p1, :p2, :p3, :p4, 0)"),
            {id, subtype, scope, department, rate});
    // R is written as the plain sum, so person 4 gets 25 + 4.5 + 0.5 = 30. The histograms count
    // persons by this column.
    ExecSql(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R) VALUES (:p0, :p1, :p2, "
                           ":p3, :p4, :p5)"),
            {id, kYear, nm, ni, ov, nm + ni + ov});
}

// Renders a shipped template with fixed global variables, as the engine lays it out for text.
QString Dump(const QString &templateName, TReportData data)
{
    // Templates are read from the Reports-FR folder under the data directory, the same folder that
    // the definitions report as TemplateFolder.
    QFile f(kDataDir + QStringLiteral("/Reports-FR/") + templateName);
    // A missing template turns into a text result rather than a test failure, so the golden
    // comparison shows the name in its diff.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("missing template ") + templateName;
    const TReportTemplate t = TReportTemplate::FromText(QString::fromUtf8(f.readAll()));
    // The global variables are fixed to one person and one year, so the rendered header never
    // depends on the session that runs the test.
    data.SetVariable(GlobalCategory, QStringLiteral("GPersonID"), 1);
    data.SetVariable(GlobalCategory, QStringLiteral("GPersonFullName"), QStringLiteral("Дем'яненко Олег"));
    data.SetVariable(GlobalCategory, QStringLiteral("GTeachYear"), kYear);
    // Lint runs before render. Any problems found replace the dump, joined one per line, so a
    // template that references unknown data fails the golden comparison with a readable reason.
    const QStringList problems = t.Lint(data);
    if (!problems.isEmpty())
        return problems.join(u'\n');
    // The document is built from the rendered layout plus the same data, and its text dump is what
    // the golden files hold.
    return TReportDocument(t.Render(data), data).TextDump();
}

// Reads a golden file as UTF-8. A missing file gives an empty string, which can only match an
// empty dump.
QString Golden(const QString &name)
{
    QFile f(kGoldenDir + u'/' + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Returns one column of a data set as display texts, in row order. Cell values are formatted by
// ReportValueText, so fractions appear as "42,5".
QStringList Column(const TReportData &data, const QString &set, const QString &field)
{
    QStringList values;
    const TReportDataSet *s = data.DataSet(set);
    // A missing data set yields a one-item list naming it, not an empty list. A check that expects
    // no rows therefore still fails when the set itself is absent.
    if (!s)
        return {QStringLiteral("no data set ") + set};
    for (int r = 0; r < s->Rows.size(); ++r)
        values << ReportValueText(s->Value(r, field));
    return values;
}

// "count in [n; nk)" per bin of a histogram data set.
QStringList Counts(const TReportData &data, const QString &set)
{
    // Joins each bin label with its count. If the count column is shorter, value(i) puts an empty
    // string before the label.
    QStringList out;
    const QStringList bins = Column(data, set, QStringLiteral("Bin"));
    const QStringList counts = Column(data, set, QStringLiteral("count1"));
    for (int i = 0; i < bins.size(); ++i)
        out << counts.value(i) + u' ' + bins[i];
    return out;
}
} // namespace

// Runs the statistical report windows and their data builders against one temporary database that
// initTestCase fills once. Message and modal dialogs are rerouted, so nothing blocks and every
// shown message text can be checked. Some test functions change shared tables or runners and
// restore them before they end.
class TestStatReports : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Texts of every message box shown since the last init(). Tests compare these to learn which
    // input check refused an output.
    QStringList FMessages;
    // Path of the test database, kept so adminReport can hand it to the command-line tool and
    // reopen it afterwards.
    QString FDbPath;

private slots:
    // Builds the fixture for the whole run. The database lives in FDir, templates resolve from the
    // data directory, and the server date is fixed to 10.03.2019, so results do not depend on the
    // day the test runs.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FDbPath = CreateTestDatabase(FDir.path());
        SetTemplateSearchDirs({kDataDir});
        TFormBase::SetServerDateSource([] { return QDate(2019, 3, 10); });
        // Every message is recorded and answered with OK, so refusals show up in FMessages instead
        // of waiting for a click.
        SetMessageRunner([this](const TShownMessage &m) {
            FMessages << m.Text;
            return int(mrOk);
        });
        // Modal windows return 0 at once. Tests that need to see which window opened install their
        // own runner and restore this one.
        SetModalRunner([](QDialog *) { return 0; });
        // Adds rate 8 with a value of 0, which is what gives logic (department 14) its zero-rate
        // case.
        ExecSql(QStringLiteral("INSERT INTO STAVKA (Stavka_ID, Stavka_name) VALUES (8, 0)"));
        Subdivision(4, 2, QStringLiteral("Факультет математики"), QStringLiteral("ФМ"));
        Subdivision(5, 2, QStringLiteral("Факультет історії"), QStringLiteral("ФІ"));
        Subdivision(11, 4, QStringLiteral("Кафедра алгебри"), QStringLiteral("КА"));
        Subdivision(12, 4, QStringLiteral("Кафедра геометрії"), QStringLiteral("КГ"));
        Subdivision(13, 4, QStringLiteral("Кафедра топології"), QStringLiteral("КТ"));
        Subdivision(14, 4, QStringLiteral("Кафедра логіки"), QStringLiteral("КЛ"));
        Subdivision(15, 4, QStringLiteral("Кафедра аналізу"), QStringLiteral("КАн"));
        Subdivision(21, 5, QStringLiteral("Кафедра археології"), QStringLiteral("КАр"));
        // Algebra: (20 + 10) / (1 + 0.5) = 20 teaching-methodological points per rate.
        Person(1, QStringLiteral("Андрієнко"), 11, 4, 20, 5, 0, 3, 2, QStringLiteral("1990-01-15"));
        // Bondar has rate 2 (0.5), so algebra's teaching-methodological value is (20 + 10) / (1 +
        // 0.5) = 20.
        Person(2, QStringLiteral("Бондар"), 11, 2, 10, 0, 2, 2, 1, QStringLiteral("1960-11-30"));
        // Geometry: 12 per rate; archaeology: 25; topology: 6 (a senior lecturer).
        Person(3, QStringLiteral("Василенко"), 12, 4, 12, 3, 1, 4, 2, QStringLiteral("1975-06-01"));
        // Archaeology is the only department of faculty 5. It is the faculty histogram's negative
        // case and the top department at 25 per rate.
        Person(4, QStringLiteral("Гнатюк"), 21, 4, 25, 4.5, 0.5, 3, 2, QStringLiteral("1985-02-02"));
        // Topology has a single member on rate 2 (0.5), so 3 / 0.5 = 6, the lowest listed value.
        Person(5, QStringLiteral("Дорошенко"), 13, 2, 3, 0, 0, 2, 1, QStringLiteral("1995-09-09"));
        // Logic: its only member has a rate of 0; analysis: a Null rate and a missing rate row.
        Person(6, QStringLiteral("Єременко"), 14, 8, 40, 0, 0);
        // Rate keys -1 and 99 have no usable rate, so analysis drops out of the department
        // ratings. Both persons still carry R = 50 for the histograms and the highest rating.
        Person(7, QStringLiteral("Жук"), 15, -1, 50, 0, 0);
        Person(8, QStringLiteral("Зінченко"), 15, 99, 50, 0, 0);
    }
    // Clears both runners and closes the shared connection that initTestCase and every test use.
    void cleanupTestCase()
    {
        SetMessageRunner(nullptr);
        SetModalRunner(nullptr);
        Connector().Close();
    }
    // Messages start empty for every test and every data row, so comparisons see only the current
    // row's messages.
    void init() { FMessages.clear(); }

    // The menu actions open their windows for the roles that see them, and for no one else.
    void actionsOpenWindows_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        // rlAdmin may always open a window and rlRector never may. rlAdminNMV may open one only
        // where this column is true.
        QTest::addColumn<bool>("methodologist"); // the methodological administrator may open it too
        QTest::newRow("users") << "Action46" << "TFormZvit1" << true;
        QTest::newRow("departments by direction") << "Action48" << "TFormZvit3" << true;
        QTest::newRow("participation") << "Action50" << "TFormZvit5" << false;
        QTest::newRow("heads") << "Action51" << "TFormZvit6" << true;
        QTest::newRow("histogram") << "Action55" << "TFormZvit10" << false;
        QTest::newRow("faculty histogram") << "Action56" << "TFormZvit9" << false;
        QTest::newRow("post histogram") << "Action8" << "TFormZvit11" << false;
        QTest::newRow("senior lecturers") << "Action9" << "TFormZvit11_1" << false;
        QTest::newRow("age") << "Action10" << "TFormZvit12" << false;
    }
    // Looks up the menu handler by action name and calls it under each of three single-role sets.
    // The recording modal runner captures class name and title of any window that opens.
    void actionsOpenWindows()
    {
        QFETCH(QString, action);
        QFETCH(QString, window);
        QFETCH(bool, methodologist);
        QStringList opened;
        SetModalRunner([&opened](QDialog *d) {
            opened << QString::fromLatin1(d->metaObject()->className()) + u'/' + d->windowTitle();
            return 0;
        });
        const TActionHandlers::THandler handler = TActionHandlers::Find(action);
        QVERIFY(handler);
        // The session is marked active for the calls and reset afterwards, together with the
        // roles, so later tests run with no login.
        GetSession().SetActiveSeanse(true);
        for (TRoleSet roles : {TRoleSet(rlAdmin), TRoleSet(rlAdminNMV), TRoleSet(rlRector)}) {
            CurrentPerson().LoginAccessType = roles;
            opened.clear();
            handler(nullptr);
            // Example: the participation row has methodologist false, so only rlAdmin sees
            // "TFormZvit5/Звіт" and the other two roles open nothing.
            const bool allowed = roles == TRoleSet(rlAdmin) || (roles == TRoleSet(rlAdminNMV) && methodologist);
            QCOMPARE(opened, allowed ? QStringList{window + QStringLiteral("/Звіт")} : QStringList());
        }
        CurrentPerson().LoginAccessType = {};
        GetSession().SetActiveSeanse(false);
        // Puts back the plain modal runner from initTestCase, since the recording one captures a
        // local list that dies with this function.
        SetModalRunner([](QDialog *) { return 0; });
    }

    // Each output takes the template of the window's choice; the senior lecturers' Word export has its own.
    void templates_data()
    {
        // Each row gives the window, its parameters and whether the output is a Word export. The
        // expected template name depends on all three.
        QTest::addColumn<QString>("name");
        QTest::addColumn<TReportParams>("params");
        QTest::addColumn<bool>("word");
        QTest::addColumn<QString>("templateName");
        const TReportParams none;
        QTest::newRow("senior lecturers, preview") << "TFormZvit11_1" << none << false << "Zvit11.fr3";
        // Only the senior lecturers' window switches template for Word: Zvit11_1 instead of
        // Zvit11. The post window keeps Zvit11 for Word.
        QTest::newRow("senior lecturers, Word") << "TFormZvit11_1" << none << true << "Zvit11_1.fr3";
        QTest::newRow("post, Word") << "TFormZvit11" << none << true << "Zvit11.fr3";
        QTest::newRow("departments, default") << "TFormZvit3" << none << false << "Zvit3.fr3";
        QTest::newRow("departments, organisational, worst")
            << "TFormZvit3" << TReportParams{{KindKey, "ov"}, {RangeKey, "min"}} << true << "Zvit3_8.fr3";
        QTest::newRow("departments, scientific, all")
            << "TFormZvit3" << TReportParams{{KindKey, "ni"}, {RangeKey, "all"}} << false << "Zvit3_1.fr3";
    }
    void templates()
    {
        QFETCH(QString, name);
        QFETCH(TReportParams, params);
        QFETCH(bool, word);
        QFETCH(QString, templateName);
        const TReportDefinitionPtr def = StatReportDefinition(name, params, word);
        QCOMPARE(def->TemplateName(), templateName);
        QCOMPARE(def->TemplateFolder(), QStringLiteral("Reports-FR"));
        // The chosen template must also be found through the search dirs that initTestCase set, so
        // a name that maps to no file fails here.
        QVERIFY(!FindTemplate(*def).isEmpty());
    }

    // ---- Histograms
    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        // Refused input is read as 0 through value_or(0). Since "0" itself is refused, a 0 in this
        // column always means refusal.
        QTest::addColumn<int>("value"); // 0: refused
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-5" << 0;
        QTest::newRow("fraction") << "2,5" << 0;
        // A value beyond the int range is refused rather than wrapped.
        QTest::newRow("too large") << "99999999999" << 0;
        // Surrounding blanks are accepted and the number inside is kept.
        QTest::newRow("ten with blanks") << " 10 " << 10;
        QTest::newRow("one") << "1" << 1;
    }
    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        // ParseWholeNumber gives an optional. Only a whole number of at least 1 comes back set.
        QCOMPARE(ParseWholeNumber(text).value_or(0), value);
    }

    // The rows show floor(highest / step) + 2 bins starting at 0. Examples: 25 / 10 gives 2 + 2 =
    // 4 bins, an exact 30 gives 5, and 0.5 / 1 gives 2.
    void bins_data()
    {
        QTest::addColumn<double>("highest");
        QTest::addColumn<int>("step");
        QTest::addColumn<Bins>("bins");
        QTest::newRow("25 by 10") << 25.0 << 10 << Bins{{0, 10}, {10, 20}, {20, 30}, {30, 40}};
        QTest::newRow("exactly 30 by 10") << 30.0 << 10 << Bins{{0, 10}, {10, 20}, {20, 30}, {30, 40}, {40, 50}};
        QTest::newRow("0.5 by 1") << 0.5 << 1 << Bins{{0, 1}, {1, 2}};
        // A negative highest here stands for no rated person, which bins() passes on as an empty
        // optional, and no bins result.
        QTest::newRow("no rated person") << -1.0 << 10 << Bins{};
        // A step of 0 gives no bins at all instead of an endless list.
        QTest::newRow("step 0 never loops") << 25.0 << 0 << Bins{};
    }
    void bins()
    {
        QFETCH(double, highest);
        QFETCH(int, step);
        QFETCH(Bins, bins);
        // Only the value -1 used in the rows reaches the empty-optional branch.
        QCOMPARE(HistogramBins(highest < 0 ? std::nullopt : std::optional<double>(highest), step), bins);
    }

    // "Задати" and the output buttons refuse a step that is no whole number of at least 1.
    void histogramStepChecked_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("bins");
        QTest::newRow("empty") << "" << "Інтервали не задані";
        QTest::newRow("letters") << "abc" << "Інтервали не задані";
        QTest::newRow("zero") << "0" << "Інтервали не задані";
        QTest::newRow("negative") << "-5" << "Інтервали не задані";
        // The highest rating of the year is 50.
        QTest::newRow("ten") << "10"
                             << "Інтервалів: 7 — від [0; 10) до [60; 70)";
    }
    // Sets the year and a step, then checks SetBins, the bin label and the refusal message, and
    // then that Output applies the same check again.
    void histogramStepChecked()
    {
        QFETCH(QString, step);
        QFETCH(QString, bins);
        std::unique_ptr<TFormZvit10> w(CreateForm<TFormZvit10>());
        w->cbTeachYear->setCurrentText(kYear);
        w->edtStep->setText(step);
        // SetBins reports whether a usable step was entered. With step 10 and a highest rating of
        // 50, 5 + 2 = 7 bins are built.
        const bool ok = w->SetBins();
        QCOMPARE(w->lblBins->text(), bins);
        // A successful SetBins always leaves bins in place, and a refused one leaves none.
        QCOMPARE(ok, !w->Bins().isEmpty());
        QCOMPARE(FMessages, ok ? QStringList() : QStringList{QStringLiteral("Введіть будь-ласка крок")});
        FMessages.clear();
        // FMessages was cleared just before, so the second comparison proves that Output raises
        // its own message and does not reuse the one from SetBins.
        QCOMPARE(w->Output(TReportOutput::roPreview), ok);
        QCOMPARE(FMessages, ok ? QStringList() : QStringList{QStringLiteral("Введіть будь-ласка крок")});
        // The clear button must empty both the step text and the computed bins, whichever state
        // the row left.
        w->btnClear->click();
        QVERIFY(w->edtStep->text().isEmpty());
        QVERIFY(w->Bins().isEmpty());
    }

    // Two users at once: each window counts in its own bins; rows another client leaves in the
    // shared table change nothing.
    void histogramsOfTwoUsers()
    {
        // A row left behind in the shared Zvit table spans [0; 1000). If either window read that
        // table, its counts would change, and the row count checked at the end would not stay at
        // 1.
        ExecSql(QStringLiteral("INSERT INTO Zvit (n, nk) VALUES (0, 1000)"));
        std::unique_ptr<TFormZvit10> a(CreateForm<TFormZvit10>());
        std::unique_ptr<TFormZvit10> b(CreateForm<TFormZvit10>());
        for (auto *w : {a.get(), b.get()})
            w->cbTeachYear->setCurrentText(kYear);
        a->edtStep->setText(QStringLiteral("20"));
        b->edtStep->setText(QStringLiteral("25"));
        // Both windows take their bins from their own step: a gets [0; 20) upward and b gets [0;
        // 25) upward. Neither writes to Zvit.
        QVERIFY(a->SetBins());
        QVERIFY(b->SetBins());
        const THistogramSpec &spec = *FindHistogramSpec(QStringLiteral("TFormZvit10"));
        const auto highest = HighestRating(kYear);
        // Each window's bins feed the data builder on their own, with the same year and highest
        // rating, so the two results differ only through the step.
        const TReportData da = HistogramData(spec, kYear, a->Bins(), highest, -1, {});
        const TReportData db = HistogramData(spec, kYear, b->Bins(), highest, -1, {});
        // R: 25, 12, 16, 30, 3, 40, 50, 50.
        QCOMPARE(Counts(da, QStringLiteral("frxDBDataset_Zvit10")),
                 (QStringList{"3 [0; 20)", "2 [20; 40)", "3 [40; 60)"}));
        // With step 25: 12, 16 and 3 fall in [0; 25), 25, 30 and 40 in [25; 50), and 50 and 50 in
        // [50; 75).
        QCOMPARE(Counts(db, QStringLiteral("frxDBDataset_Zvit10")),
                 (QStringList{"3 [0; 25)", "3 [25; 50)", "2 [50; 75)"}));
        // The teaching-methodological values in the same bins; bins without persons are left out.
        QCOMPARE(Counts(db, QStringLiteral("frxDBDataset_Zvit10_2")),
                 (QStringList{"4 [0; 25)", "2 [25; 50)", "2 [50; 75)"}));
        // With step 20, all eight persons' values in this set lie below 20, so a single bin holds
        // all eight.
        QCOMPARE(Counts(da, QStringLiteral("frxDBDataset_Zvit10_3")), (QStringList{"8 [0; 20)"}));
        // The maximum of R is 50, reached by persons 7 and 8.
        QCOMPARE(Column(da, QStringLiteral("frxDBDataset_Zvit10_1"), QStringLiteral("MaxR")), QStringList{"50"});
        // The Zvit row count must still be 1, proving that neither window inserted into or cleared
        // the shared table.
        QCOMPARE(ScalarSql(QStringLiteral("SELECT COUNT(*) FROM Zvit")).toInt(), 1);
        // The foreign row is removed, so no later test starts with it.
        ExecSql(QStringLiteral("DELETE FROM Zvit"));
    }

    void histogramScopes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<QString>("memo1");
        // Faculty 4 has persons 1, 2, 3, 5, 6, 7 and 8. Their R values 12, 16 and 3, then 25, then
        // 40, 50 and 50 give 3, 1 and 3, and archaeology's 30 stays out.
        QTest::newRow("faculty") << "TFormZvit9" << 4 << QStringList{"3 [0; 20)", "1 [20; 40)", "3 [40; 60)"}
                                 << "Факультет математики";
        // Choice 3 keeps the persons whose post subtype is 3: persons 1, 4, 6, 7 and 8 with R 25,
        // 30, 40, 50 and 50. No one is below 20, so that bin is absent.
        QTest::newRow("post") << "TFormZvit11" << 3 << QStringList{"2 [20; 40)", "3 [40; 60)"} << "доцент";
        // This window takes no choice, marked -1. Its two persons, both with subtype 2, have R 12
        // and 3, which both fall in [0; 20).
        QTest::newRow("senior lecturer") << "TFormZvit11_1" << -1 << QStringList{"2 [0; 20)"} << "старший викладач";
    }
    void histogramScopes()
    {
        QFETCH(QString, window);
        QFETCH(int, choice);
        QFETCH(QStringList, counts);
        QFETCH(QString, memo1);
        TReportParams params{{YearKey, kYear}, {StepKey, QStringLiteral("20")}};
        // Only windows with a choice get ChoiceKey. The senior lecturers' definition is checked
        // without it.
        if (choice >= 0)
            params.insert(ChoiceKey, QString::number(choice));
        const TReportDefinitionPtr def = StatReportDefinition(window, params);
        // An empty list from CheckParams means the parameters pass every input check the window
        // would apply.
        QVERIFY(def->CheckParams(params).isEmpty());
        const TReportData data = def->LoadData(params);
        // The faculty window's data set carries number 9. Both the post and the senior lecturers'
        // windows use number 11.
        const QString number = window == QStringLiteral("TFormZvit9") ? QStringLiteral("9") : QStringLiteral("11");
        QCOMPARE(Counts(data, QStringLiteral("frxDBDataset_Zvit") + number), counts);
        QCOMPARE(data.Texts.value(QStringLiteral("MyMemo1")), memo1);
        QCOMPARE(data.Texts.value(QStringLiteral("MyMemo")), kYear);
    }

    // The window's inputs in order: year, step, then the faculty.
    void histogramInputsInOrder()
    {
        // The window is shown, so the focus chain and the Escape key act on a live widget.
        std::unique_ptr<TFormZvit9> w(CreateForm<TFormZvit9>());
        w->show();
        // Tab goes the same way: the year, the step, the faculty, then the buttons.
        QList<QWidget *> chain;
        // Walks the focus chain from the year combo until it comes back to a widget already seen,
        // or to null, so the loop ends on the chain's cycle.
        for (QWidget *f = w->cbTeachYear; f && !chain.contains(f); f = f->nextInFocusChain())
            chain << f;
        QVERIFY(chain.indexOf(w->edtStep) < chain.indexOf(w->cbChoice));
        QVERIFY(chain.indexOf(w->cbChoice) < chain.indexOf(w->btnPrint));
        // Output is tried three times with one more input each time. Each refusal adds exactly one
        // message, in the order year, step, faculty.
        QVERIFY(!w->Output(TReportOutput::roPreview));
        w->cbTeachYear->setCurrentText(kYear);
        QVERIFY(!w->Output(TReportOutput::roPreview));
        w->edtStep->setText(QStringLiteral("10"));
        QVERIFY(!w->Output(TReportOutput::roPreview));
        // Departments are no faculties.
        QCOMPARE(w->cbChoice->count(), 2);
        w->cbChoice->setCurrentIndex(w->cbChoice->findText(QStringLiteral("Факультет історії")));
        QVERIFY(w->Output(TReportOutput::roPreview));
        // The three refusals above each produced their own message, and the final successful
        // Output added none.
        QCOMPARE(FMessages, (QStringList{"Оберіть будь-ласка навчальний рік", "Введіть будь-ласка крок",
                                         "Оберіть будь-ласка факультет"}));
        // Escape closes the window.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        // Escape must hide the window, and a dialog closed this way is no longer visible.
        QVERIFY(!w->isVisible());
    }

    void ageAverages()
    {
        // Ages in 2019: 29, 59, 44, 34, 24 and 39 for the three born in 1980.
        const TReportData data = AgeAveragesData(kYear, AgeBins(), 2019);
        // AgeBins gives eight bins, but only four appear in the data, so bins without any person
        // are dropped.
        QCOMPARE(AgeBins().size(), 8);
        QCOMPARE(Column(data, QStringLiteral("frxDBDataset_Zvit10"), QStringLiteral("Bin")),
                 (QStringList{"[20; 30)", "[30; 40)", "[40; 50)", "[50; 60)"}));
        // [20,30): 25 and 3; [30,40): 30 and three times 40 or 50.
        QCOMPARE(Column(data, QStringLiteral("frxDBDataset_Zvit10"), QStringLiteral("avg1")),
                 (QStringList{"14", "42,5", "16", "12"}));
        // With no bins the builder returns no rows instead of a catch-all row.
        QCOMPARE(Column(AgeAveragesData(kYear, {}, 2019), QStringLiteral("frxDBDataset_Zvit10"), QStringLiteral("avg1")),
                 QStringList());
    }

    // ---- Department ratings
    void departmentRatings_data()
    {
        QTest::addColumn<TWorkKind>("kind");
        QTest::addColumn<TRange>("range");
        QTest::addColumn<int>("count");
        QTest::addColumn<Names>("departments");
        QTest::addColumn<QStringList>("values");
        // Logic (rate 0) and analysis (no rate) are never listed; archaeology is under faculty 4.
        QTest::newRow("all") << TWorkKind::wkNM << TRange::rgAll << 0 << Names{"КАр", "КА", "КГ", "КТ"}
                             << QStringList{"25", "20", "12", "6"};
        // Values are teaching-methodological points divided by the sum of rates: algebra 30 / 1.5
        // = 20, geometry 12, archaeology 25 and topology 3 / 0.5 = 6, listed from highest down.
        // Best two keeps 25 and 20.
        QTest::newRow("best two") << TWorkKind::wkNM << TRange::rgMax << 2 << Names{"КАр", "КА"} << QStringList{"25", "20"};
        // A count beyond the four rated departments simply returns all four.
        QTest::newRow("more than there are") << TWorkKind::wkNM << TRange::rgMax << 50 << Names{"КАр", "КА", "КГ", "КТ"}
                                             << QStringList{"25", "20", "12", "6"};
        // Worst two takes the two lowest, 12 and 6, and still lists them from highest down.
        QTest::newRow("worst two, second worst first")
            << TWorkKind::wkNM << TRange::rgMin << 2 << Names{"КГ", "КТ"} << QStringList{"12", "6"};
        QTest::newRow("worst, more than there are") << TWorkKind::wkNM << TRange::rgMin << 9 << Names{"КАр", "КА", "КГ", "КТ"}
                                                    << QStringList{"25", "20", "12", "6"};
        // Only staff with a value above 0 count, also in the sum of rates: algebra 5 / 1.
        QTest::newRow("scientific") << TWorkKind::wkNI << TRange::rgAll << 0 << Names{"КА", "КАр", "КГ"}
                                    << QStringList{"5", "4,5", "3"};
        // Scientific: algebra counts only person 1 (5 on rate 1), archaeology gives 4.5 and
        // geometry 3, while topology's only member has 0 and drops out. Organisational best:
        // algebra counts only person 2, 2 / 0.5 = 4, ahead of geometry 1 and archaeology 0.5.
        QTest::newRow("organisational, best one") << TWorkKind::wkOV << TRange::rgMax << 1 << Names{"КА"} << QStringList{"4"};
    }
    void departmentRatings()
    {
        QFETCH(TWorkKind, kind);
        QFETCH(TRange, range);
        QFETCH(int, count);
        QFETCH(Names, departments);
        QFETCH(QStringList, values);
        // The count only limits the max and min ranges. The "all" rows pass 0.
        const TReportData data = DepartmentRatingData(kYear, kind, range, count);
        // Exactly one data set comes back, and its name carries the variant that
        // DepartmentRatingVariant gives for the kind and range pair.
        QCOMPARE(data.DataSets.size(), 1);
        const int variant = DepartmentRatingVariant(kind, range);
        const QString set = data.DataSets[0].Name;
        QCOMPARE(set, variant == 0 ? QStringLiteral("frxDBDataset_Zvit3") : QStringLiteral("frxDBDataset_Zvit3_%1").arg(variant));
        QCOMPARE(Column(data, set, QStringLiteral("__SPA")), departments);
        // The value column follows the kind: R_nm, R_ni or R_ov.
        const QString field = kind == TWorkKind::wkNM ? QStringLiteral("R_nm") : kind == TWorkKind::wkNI ? QStringLiteral("R_ni") : QStringLiteral("R_ov");
        QCOMPARE(Column(data, set, field), values);
    }

    // The window's checks: the year, then direction and range, then N of the chosen range. The range
    // chosen once stays chosen in later windows of the run.
    void departmentRatingInputs_data()
    {
        // The radio button indexes follow the messages below: range 1 asks for the maximum count
        // and range 2 for the minimum count.
        QTest::addColumn<int>("kind");  // -1: none
        QTest::addColumn<int>("range"); // -1: none
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message"); // empty: the report is shown
        QTest::newRow("nothing chosen") << -1 << -1 << "" << "Виберіть вид роботи та діапазон виводу значень";
        QTest::newRow("no range") << 0 << -1 << "" << "Виберіть вид роботи та діапазон виводу значень";
        QTest::newRow("no kind") << -1 << 0 << "" << "Виберіть вид роботи та діапазон виводу значень";
        QTest::newRow("all") << 1 << 0 << "" << "";
        QTest::newRow("max without N") << 0 << 1 << "" << "Введіть будь-ласка кількість максимальних бальних оцінок";
        QTest::newRow("max with 0") << 0 << 1 << "0" << "Введіть будь-ласка кількість максимальних бальних оцінок";
        QTest::newRow("min with letters") << 2 << 2 << "два" << "Введіть будь-ласка кількість мінімальних бальних оцінок";
        QTest::newRow("min with 3") << 2 << 2 << "3" << "";
    }
    void departmentRatingInputs()
    {
        QFETCH(int, kind);
        QFETCH(int, range);
        QFETCH(QString, count);
        QFETCH(QString, message);
        // The remembered range is reset first, so every row starts from a window with no range
        // carried over from the previous row.
        TFormZvit3::ForgetLastRange();
        std::unique_ptr<TFormZvit3> w(CreateForm<TFormZvit3>());
        w->show();
        // Without a year, Output refuses before it looks at direction or range, whatever the row
        // sets later.
        QVERIFY(!w->Output(TReportOutput::roPreview));
        QCOMPARE(FMessages, QStringList{"Оберіть будь-ласка навчальний рік"});
        FMessages.clear();
        w->cbTeachYear->setCurrentText(kYear);
        if (kind >= 0)
            w->rbKind[kind]->click();
        if (range >= 0)
            w->rbRange[range]->click();
        (range == 2 ? w->edtMinCount : w->edtMaxCount)->setText(count);
        // An empty expected message means the report is produced and no message is shown.
        QCOMPARE(w->Output(TReportOutput::roPreview), message.isEmpty());
        QCOMPARE(FMessages, message.isEmpty() ? QStringList() : QStringList{message});
        // A later window starts with the range of this run, its direction still to choose.
        std::unique_ptr<TFormZvit3> next(CreateForm<TFormZvit3>());
        next->show();
        // The new window has the same range button checked as this row clicked, or none for -1,
        // and it never has a direction checked.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(next->rbRange[i]->isChecked(), i == range);
            QVERIFY(!next->rbKind[i]->isChecked());
        }
    }

    // ---- Participation: both days of the period count in full; a person once per subdivision.
    void participationPeriod_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("counts"); // "subdivision: persons" of the teaching-methodological records
        // From 1 to 10 March, person 1 has three records and person 2 has one, which gives algebra
        // 2. Person 3's midnight record on the 10th gives geometry 1.
        QTest::newRow("both ends") << QDate(2019, 3, 1) << QDate(2019, 3, 10)
                                   << QStringList{"Кафедра алгебри: 2", "Кафедра геометрії: 1"};
        // Only person 1's record dated the 1st falls on that day, so the record at 23:59:59 on the
        // 28th stays out.
        QTest::newRow("first day only") << QDate(2019, 3, 1) << QDate(2019, 3, 1) << QStringList{"Кафедра алгебри: 1"};
        // Records late on the 10th (23:30) and early on it (08:00) both count, so the whole last
        // day is included.
        QTest::newRow("last day only") << QDate(2019, 3, 10) << QDate(2019, 3, 10)
                                       << QStringList{"Кафедра алгебри: 2", "Кафедра геометрії: 1"};
        // Person 1's record at 00:00 on the 11th is the only one, so algebra gets 1.
        QTest::newRow("day after") << QDate(2019, 3, 11) << QDate(2019, 3, 20) << QStringList{"Кафедра алгебри: 1"};
        // A period that ends before it starts yields no rows and no error.
        QTest::newRow("to before from") << QDate(2019, 3, 10) << QDate(2019, 3, 1) << QStringList{};
    }
    void participationPeriod()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, counts);
        // Person 1: three records in the period (first day, mid, last day late); person 2: the last
        // day; person 3 (geometry): the last day at midnight; person 1 also the day before and after.
        const QList<std::pair<int, QString>> records = {
            {1, "2019-02-28 23:59:59"}, {1, "2019-03-01"}, {1, "2019-03-05 10:00:00"}, {1, "2019-03-10 23:30:00"},
            {2, "2019-03-10 08:00:00"}, {3, "2019-03-10"}, {1, "2019-03-11 00:00:00"}};
        // NAVMET and ORGVYX are emptied before each row, so records from earlier rows do not add
        // up.
        ExecSql(QStringLiteral("DELETE FROM NAVMET"));
        for (const auto &r : records)
            ExecSql(QStringLiteral("INSERT INTO NAVMET (Person_ID, Teach_years, Date_system) VALUES (:p0, :p1, :p2)"),
                    {r.first, kYear, r.second});
        // Other categories' records do not count here.
        ExecSql(QStringLiteral("DELETE FROM ORGVYX"));
        // The single ORGVYX record on 5 March belongs to person 4 and shows up only in the Zvit5_2
        // set, never in the teaching-methodological counts.
        ExecSql(QStringLiteral("INSERT INTO ORGVYX (Person_ID, Teach_years, Date_system) VALUES (4, :p0, '2019-03-05')"), {kYear});
        // The data is built from the two dates alone, with no year argument.
        const TReportData data = ParticipationData(from, to);
        const QStringList names = Column(data, QStringLiteral("frxDBDataset_Zvit5"), QStringLiteral("C1"));
        const QStringList numbers = Column(data, QStringLiteral("frxDBDataset_Zvit5"), QStringLiteral("COUNT2"));
        QStringList got;
        // Pairs each subdivision name with its person count, and an empty count appears if the
        // count column is shorter.
        for (int i = 0; i < names.size(); ++i)
            got << names[i] + QStringLiteral(": ") + numbers.value(i);
        QCOMPARE(got, counts);
        QCOMPARE(Column(data, QStringLiteral("frxDBDataset_Zvit5_1"), QStringLiteral("C1")), QStringList());
        // Zvit5_2 has one row exactly when the period contains 5 March, the date of the ORGVYX
        // record.
        QCOMPARE(Column(data, QStringLiteral("frxDBDataset_Zvit5_2"), QStringLiteral("C1")).size(),
                 from <= QDate(2019, 3, 5) && to >= QDate(2019, 3, 5) ? 1 : 0);
        // The two period ends come back as dd.MM.yyyy texts, unchanged even when "to" lies before
        // "from".
        QCOMPARE(data.Texts.value(QStringLiteral("MyMemo")), from.toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(data.Texts.value(QStringLiteral("MyMemo1")), to.toString(QStringLiteral("dd.MM.yyyy")));
    }

    // ---- Printed reports
    void golden_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("goldenFile");
        // With kind nm, range max and count 3, the department window picks Zvit3_3.fr3. The other
        // rows ignore these keys.
        QTest::newRow("department ratings, best three")
            << "TFormZvit3" << "Zvit3_3.fr3" << "Zvit3_3.txt";
        QTest::newRow("heads of departments") << "TFormZvit6" << "Zvit6.fr3" << "Zvit6.txt";
        QTest::newRow("faculty histogram") << "TFormZvit9" << "Zvit9.fr3" << "Zvit9.txt";
        QTest::newRow("registered users") << "TFormZvit1" << "Zvit1.fr3" << "Zvit1.txt";
    }
    void golden()
    {
        QFETCH(QString, name);
        QFETCH(QString, templateName);
        QFETCH(QString, goldenFile);
        // Head-of-department ratings are reset for every row. Persons 1 and 4 share 31.5, and
        // person 5 has 0.
        ExecSql(QStringLiteral("DELETE FROM REJTING_ZAVKAF"));
        ExecSql(QStringLiteral("INSERT INTO REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (1, :p0, 31.5), (3, :p0, 40), "
                               "(4, :p0, 31.5), (5, :p0, 0)"),
                {kYear});
        // One parameter set serves every row. Each definition below receives only the keys that
        // its own Params list names.
        const TReportParams params{{YearKey, kYear}, {KindKey, QStringLiteral("nm")}, {RangeKey, QStringLiteral("max")},
                                   {CountKey, QStringLiteral("3")}, {StepKey, QStringLiteral("20")},
                                   {ChoiceKey, QStringLiteral("4")}};
        TReportParams own;
        // The registered definition supplies the parameter list. StatReportDefinition then builds
        // the definition that is actually used, from the filtered keys.
        const TReportDefinitionPtr generic = TReportRegistry::Find(name);
        QVERIFY(generic);
        for (const TReportParam &p : generic->Params())
            if (params.contains(p.Key))
                own.insert(p.Key, params.value(p.Key));
        const TReportDefinitionPtr def = StatReportDefinition(name, own);
        QCOMPARE(def->TemplateName(), templateName);
        // The lists of the registered users' report: a head without an own rating, a post without a
        // subtype, a laboratory (no department); they stay out of the other reports' fixture.
        const bool users = name == QStringLiteral("TFormZvit1");
        // Persons 9 to 11 exist only while the users' report loads its data, and they are deleted
        // right after the dump.
        if (users) {
            Subdivision(31, 4, QStringLiteral("Лабораторія оптики"), QStringLiteral("ЛО"));
            Person(9, QStringLiteral("Іваненко"), 12, 4, 0, 0, 0, 5);
            ExecSql(QStringLiteral("INSERT INTO REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (9, :p0, 12)"), {kYear});
            Person(10, QStringLiteral("Кравчук"), 13, 4, 5, 0, 0, -1);
            Person(11, QStringLiteral("Левченко"), 31, 4, 7, 0, 0, 1);
        }
        // Data loads with the filtered parameters and renders through the shipped template. Dump
        // returns lint problems or a missing-template note in place of the text.
        const QString text = Dump(templateName, def->LoadData(own));
        if (users)
            for (const QString &table : {QStringLiteral("PERSON"), QStringLiteral("POSADA"), QStringLiteral("REJTING_NPP"),
                                         QStringLiteral("REJTING_ZAVKAF")}) {
                const QString key = table == QStringLiteral("PERSON") || table == QStringLiteral("POSADA")
                                        ? QStringLiteral("Person_ID")
                                        : QStringLiteral("Id_Person");
                // Removes the extra persons by id 9 and up from each table, keyed by Person_ID or
                // Id_Person as that table names it.
                ExecSql(QStringLiteral("DELETE FROM %1 WHERE %2 >= 9").arg(table, key));
            }
        const QString expected = Golden(goldenFile);
        // On a mismatch the whole actual text is logged, so it can be compared with the golden
        // file line by line.
        if (text != expected)
            qWarning().noquote() << "actual text:\n" << text;
        QCOMPARE(text, expected);
    }

    // Headless: every report of these windows builds from the tool's parameters.
    void adminReport_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        // Each row runs the command-line "report" command. Exit code 0 must leave an output file,
        // and 1 must print the window's own refusal message.
        QTest::newRow("users") << QStringList{"--name", "TFormZvit1", "--year", kYear} << 0 << "";
        QTest::newRow("worst departments") << QStringList{"--name", "TFormZvit3", "--year", kYear, "--param", "range=min",
                                                          "--param", "count=2", "--param", "kind=ov"}
                                           << 0 << "";
        // Without count=2 the min range is refused with the same message the window shows.
        QTest::newRow("worst departments without N")
            << QStringList{"--name", "TFormZvit3", "--year", kYear, "--param", "range=min"} << 1
            << "Введіть будь-ласка кількість мінімальних бальних оцінок";
        // Participation takes dates as dd.MM.yyyy parameters and no year.
        QTest::newRow("participation") << QStringList{"--name", "TFormZvit5", "--param", "from=01.03.2019", "--param",
                                                      "to=10.03.2019"}
                                       << 0 << "";
        QTest::newRow("heads") << QStringList{"--name", "TFormZvit6", "--year", kYear} << 0 << "";
        QTest::newRow("histogram") << QStringList{"--name", "TFormZvit10", "--year", kYear, "--param", "step=10"} << 0 << "";
        // Step 0 fails the same whole-number check as the window's step field.
        QTest::newRow("histogram, step 0") << QStringList{"--name", "TFormZvit10", "--year", kYear, "--param", "step=0"} << 1
                                           << "Введіть будь-ласка крок";
        QTest::newRow("post histogram") << QStringList{"--name", "TFormZvit11", "--year", kYear, "--param", "step=5", "--param",
                                                       "choice=3"}
                                        << 0 << "";
        QTest::newRow("senior lecturers") << QStringList{"--name", "TFormZvit11_1", "--year", kYear, "--param", "step=5"} << 0 << "";
        QTest::newRow("age") << QStringList{"--name", "TFormZvit12", "--year", kYear} << 0 << "";
    }
    void adminReport()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QTemporaryDir out;
        const QString db = FDbPath;
        const QString file = out.filePath(QStringLiteral("report.pdf"));
        QString err;
        // The tool gets the test database and an output file in its own temporary folder, and its
        // error text lands in err.
        const int rc = RunAdminCommand(QStringLiteral("report"), QStringList{"--db", db, "--out", file} + args, nullptr, &err);
        // The tool closes the shared connection; later tests need it again.
        OpenTestDatabase(db);
        // The checks come only after the database is reopened, because a failing check leaves the
        // slot at once and would leave later tests without a connection. An empty expected error
        // is contained in any text.
        QVERIFY2(rc == exitCode, qPrintable(err));
        QVERIFY2(err.contains(error), qPrintable(err));
        // A file exists only for runs that exit with 0, so a refused run writes nothing.
        QCOMPARE(QFile::exists(file), exitCode == 0);
    }
};

// Builds a QApplication-based main, since the tests create widgets and send key events.
QTEST_MAIN(TestStatReports)
#include "tst_statreports.moc"
