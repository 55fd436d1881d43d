// Report 4: who is listed for a scope, staff groups and range, in which order and with which
// department; the window's checks, sorting and export columns; the headless CSV.
#include "common/adminrun.h"
#include "common/testdb.h"
#include "common/testsql.h"
#include "auxiliary/querygrid.h"
#include "db/connector.h"
#include "db/query.h"
#include "statreports/formzvit4.h"
#include "ui/gridexport.h"
#include "ui/messagedialog.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The teaching year that five of the six fixture persons have a rating for; Дорош's rating is for
// another year, so he never appears.
const QString kYear = QStringLiteral("2025-2026");

// Two faculties (100, 101) with departments 200, 201 (of 100) and 202 (of 101), and six persons:
// Бондар has two current posts (200 full-time, 201 internal part-time); Гнатюк's post in 200 is no
// longer current; Дорош has a rating only for another year; Андрієнко and Веремій tie on R.
void FillFixture()
{
    // Faculties 100 and 101 are parents of departments 200–202 through the DOSU_2 rows below;
    // ID_SPP of 1 puts both faculties under the same parent.
    ExecSql(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP, Topicality) VALUES "
                           "(100, 'Факультет А', 'ФА', '100', 0), (101, 'Факультет Б', 'ФБ', '101', 0), "
                           "(200, 'Кафедра А1', 'КА1', '200', 0), (201, 'Кафедра А2', 'КА2', '201', 0), "
                           "(202, 'Кафедра Б1', 'КБ1', '202', 0)"));
    ExecSql(QStringLiteral("INSERT INTO DOSU_2 (ID_SP, ID_SPP, ID_INST) VALUES (100, 1, 0), (101, 1, 0), (200, 100, 0), "
                           "(201, 100, 0), (202, 101, 0)"));
    // One fixture person: each post is {department, post type, actuality}. Post type 1 is
    // full-time staff, 2 external and 3 internal part-time, as the group rows of scopeGroupsRange
    // show. Actuality 0 is current and 1 is not.
    struct TP {
        int Id;
        const char *Surname;
        QList<std::array<int, 3>> Posts; // department, post type, actuality
        QString Year;
        double R;
    };
    // Ratings for kYear are 80, 50, 50, 20 and 10, so the university average is 210 / 5 = 42.
    // Faculty 100 leaves out Гнатюк, whose only post there is not current, so its average is 190 /
    // 4 = 47.5.
    const QList<TP> persons = {{1, "Андрієнко", {{200, 1, 0}}, kYear, 50},
                               {2, "Бондар", {{200, 1, 0}, {201, 3, 0}}, kYear, 80},
                               {3, "Веремій", {{201, 2, 0}}, kYear, 50},
                               {4, "Гнатюк", {{200, 1, 1}, {202, 1, 0}}, kYear, 20},
                               {5, "Дорош", {{202, 1, 0}}, QStringLiteral("2024-2025"), 100},
                               {6, "Жук", {{201, 1, 0}}, kYear, 10}};
    for (const TP &p : persons) {
        ExecSql(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic) VALUES (:p0, :p1, 'Ім''я', 'По батькові')"),
                {p.Id, QString::fromUtf8(p.Surname)});
        // Each post is its own POSADA row, so Бондар gets two rows and Гнатюк keeps a non-current
        // one that scope filters must skip.
        for (const auto &post : p.Posts)
            ExecSql(QStringLiteral("INSERT INTO POSADA (Person_ID, Id_DPPU_1, Id_DPPU_2, DOSU_1_ID_SP, Actuality) VALUES (:p0, :p1, 3, :p2, :p3)"),
                    {p.Id, post[1], post[0], post[2]});
        // The three parts are R/2, R/4 and R/4, which add up to R. For example, Бондар's 80 splits
        // into 40, 20 and 20.
        ExecSql(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R) VALUES (:p0, :p1, :p2, :p3, :p4, :p5)"),
                {p.Id, p.Year, p.R / 2, p.R / 4, p.R / 4, p.R});
    }
}

// Walks the query from First to Eof and collects surnames in the query's order. When departments
// is given, it also adds "department/faculty" from the __SP and F__SP fields, one entry per row.
QStringList Surnames(TQuery &q, QStringList *departments = nullptr)
{
    QStringList list;
    for (q.First(); !q.Eof(); q.Next()) {
        list << q.FieldByName(QStringLiteral("Surname")).toString();
        if (departments)
            *departments << q.FieldByName(QStringLiteral("__SP")).toString() + u'/' + q.FieldByName(QStringLiteral("F__SP")).toString();
    }
    return list;
}

} // namespace

// All tests share one database, which is built and filled once in initTestCase. FMessages holds
// every message the forms try to show.
class TestZvit4 : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // The database file lives in FDir, which headlessCsv passes to the admin command.
    QString FDbPath;
    QList<TShownMessage> FMessages;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FDbPath = CreateTestDatabase(FDir.path());
        SetTemplateSearchDirs({QStringLiteral(KELVARO_SOURCE_DIR "/data")});
        // Messages are recorded instead of shown, and the runner answers mrOk, so no dialog waits
        // for input.
        SetMessageRunner([this](const TShownMessage &m) {
            FMessages << m;
            return int(mrOk);
        });
        FillFixture();
    }
    // Closes the shared connection once all tests have run.
    void cleanupTestCase() { Connector().Close(); }
    // Clearing before each test means FMessages counts only that test's messages.
    void init() { FMessages.clear(); }

    void scopeGroupsRange_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("subdivision");
        QTest::addColumn<QString>("groups"); // the chosen groups, in the window's order: i internal, s staff, e external
        QTest::addColumn<int>("range");
        QTest::addColumn<QStringList>("surnames");
        QTest::addColumn<QStringList>("departments"); // department/faculty of each, empty: not checked
        // The order is R descending with surname breaking ties: Андрієнко and Веремій both have
        // 50. Дорош is missing because his rating is for another year. Бондар appears once, with
        // department 200 for his full-time post. Гнатюк shows department 202 because his 200 post
        // is not current.
        const QStringList all = {"Бондар", "Андрієнко", "Веремій", "Гнатюк", "Жук"};
        QTest::newRow("whole university, R down then surname")
            << 0 << -1 << "ise" << 0 << all
            << QStringList{"Кафедра А1/Факультет А", "Кафедра А1/Факультет А", "Кафедра А2/Факультет А",
                           "Кафедра Б1/Факультет Б", "Кафедра А2/Факультет А"};
        QTest::newRow("a faculty: a post no longer current does not count")
            << 1 << 100 << "ise" << 0 << QStringList{"Бондар", "Андрієнко", "Веремій", "Жук"} << QStringList{};
        QTest::newRow("the other faculty") << 1 << 101 << "ise" << 0 << QStringList{"Гнатюк"}
                                           << QStringList{"Кафедра Б1/Факультет Б"};
        // Бондар is listed here through his internal post in 201, not his full-time post in 200.
        QTest::newRow("a department: the post there is the one shown")
            << 2 << 201 << "ise" << 0 << QStringList{"Бондар", "Веремій", "Жук"}
            << QStringList{"Кафедра А2/Факультет А", "Кафедра А2/Факультет А", "Кафедра А2/Факультет А"};
        QTest::newRow("full-time staff only") << 0 << -1 << "s" << 0 << QStringList{"Бондар", "Андрієнко", "Гнатюк", "Жук"}
                                              << QStringList{};
        QTest::newRow("external part-timers only") << 0 << -1 << "e" << 0 << QStringList{"Веремій"} << QStringList{};
        QTest::newRow("internal part-timers only: the second post") << 0 << -1 << "i" << 0 << QStringList{"Бондар"}
                                                                    << QStringList{"Кафедра А2/Факультет А"};
        // Range 1 keeps ratings below the scope's average of 42, which leaves 20 and 10. Range 2,
        // in the next row, keeps 42 and above.
        QTest::newRow("below the average (42)") << 0 << -1 << "ise" << 1 << QStringList{"Гнатюк", "Жук"} << QStringList{};
        QTest::newRow("at or above the average") << 0 << -1 << "ise" << 2 << QStringList{"Бондар", "Андрієнко", "Веремій"}
                                                 << QStringList{};
        // Against faculty 100's average of 47.5, only Жук's 10 is below.
        QTest::newRow("below the faculty's average (47.5)") << 1 << 100 << "ise" << 1 << QStringList{"Жук"} << QStringList{};
    }
    void scopeGroupsRange()
    {
        QFETCH(int, scope);
        QFETCH(int, subdivision);
        QFETCH(QString, groups);
        QFETCH(int, range);
        QFETCH(QStringList, surnames);
        QFETCH(QStringList, departments);
        TZvit4Options o;
        o.Year = kYear;
        o.Scope = TZvit4Scope(scope);
        (scope == 1 ? o.FacultyId : o.DepartmentId) = subdivision;
        for (int i = 0; i < 3; ++i)
            o.Groups[i] = groups.contains(QStringLiteral("ise").at(i));
        o.Range = TZvit4Range(range);
        TQuery q;
        OpenZvit4(q, o);
        QStringList shown;
        QCOMPARE(Surnames(q, &shown), surnames);
        // An empty department list means only the surnames and their order are checked.
        if (!departments.isEmpty())
            QCOMPARE(shown, departments);
    }

    void missingInputs_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("kinds");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<QString>("message");
        QTest::newRow("no year") << "" << 0 << true << true << "Оберіть будь-ласка навчальний рік";
        QTest::newRow("faculty scope without a faculty") << "2025-2026" << 1 << true << true << "Оберіть будь-ласка факультет";
        QTest::newRow("department scope without a department") << "2025-2026" << 2 << true << true << "Оберіть будь-ласка кафедру";
        QTest::newRow("no kind of work") << "2025-2026" << 0 << false << true << "Оберіть будь-ласка хоча б один вид роботи";
        QTest::newRow("no staff group") << "2025-2026" << 0 << true << false << "Оберіть будь-ласка хоча б одну групу працівників";
    }
    void missingInputs()
    {
        QFETCH(QString, year);
        QFETCH(int, scope);
        QFETCH(bool, kinds);
        QFETCH(bool, groups);
        QFETCH(QString, message);
        // Each row builds a fresh window and sets the inputs for that row's case. All three kind
        // boxes and all three group boxes get the same state.
        std::unique_ptr<TFormZvit4> w(CreateForm<TFormZvit4>());
        w->YearBox()->setCurrentIndex(w->YearBox()->findText(year));
        w->ScopeBox()->setCurrentIndex(scope);
        for (int i = 0; i < 3; ++i) {
            w->KindCheck(i)->setChecked(kinds);
            w->GroupCheck(i)->setChecked(groups);
        }
        // A refused Go must show exactly one message, with the expected text, and leave print and
        // export disabled.
        QVERIFY(!w->Go());
        QCOMPARE(FMessages.size(), 1);
        QCOMPARE(FMessages[0].Text, message);
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("btnPrint"))->isEnabled());
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("btnExport"))->isEnabled());
    }

    // The window: faculty then department lists, the grid's order and sorting, the kinds' columns.
    void windowGrid()
    {
        std::unique_ptr<TFormZvit4> w(CreateForm<TFormZvit4>());
        w->show();
        // A new window starts with every kind and group checked and range 0 selected.
        for (int i = 0; i < 3; ++i)
            QVERIFY(w->KindCheck(i)->isChecked() && w->GroupCheck(i)->isChecked());
        QCOMPARE(w->RangeGroup()->checkedId(), 0);
        QVERIFY(w->YearBox()->findText(kYear) >= 0);
        w->YearBox()->setCurrentIndex(w->YearBox()->findText(kYear));
        // The faculty box is disabled at the window's default scope. Department scope (2) enables
        // both faculty and department boxes.
        QVERIFY(!w->FacultyBox()->isEnabled());
        w->ScopeBox()->setCurrentIndex(2);
        QVERIFY(w->FacultyBox()->isEnabled() && w->DepartmentBox()->isEnabled());
        w->FacultyBox()->setCurrentIndex(w->FacultyBox()->findText(QStringLiteral("Факультет А")));
        // Faculty А has two departments, 200 and 201, so the department list follows the chosen
        // faculty.
        QCOMPARE(w->DepartmentBox()->count(), 2);
        w->DepartmentBox()->setCurrentIndex(w->DepartmentBox()->findText(QStringLiteral("Кафедра А2")));
        // Unchecking kind 1 must hide its column ("Н-і робота") from the grid and from the export.
        w->KindCheck(1)->setChecked(false);
        QVERIFY(w->Go());
        QCOMPARE(FMessages.size(), 0);
        TQueryGrid *g = w->Grid();
        // Department 201 holds Бондар (80), Веремій (50) and Жук (10), which are listed by R
        // descending.
        QCOMPARE(g->RowCount(), 3);
        QCOMPARE(w->CountLabel()->text(), QStringLiteral("Кількість НПП: 3"));
        // Finds a column by its header caption and returns -1 when none matches. This keeps the
        // checks independent of column positions.
        auto column = [g](const QString &caption) {
            for (int c = 0; c < g->model()->columnCount(); ++c)
                if (g->model()->headerData(c, Qt::Horizontal).toString() == caption)
                    return c;
            return -1;
        };
        auto surnames = [g, &column] {
            QStringList list;
            for (int r = 0; r < g->model()->rowCount(); ++r)
                list << g->model()->index(r, column(QStringLiteral("Прізвище"))).data().toString();
            return list;
        };
        QCOMPARE(surnames(), (QStringList{"Бондар", "Веремій", "Жук"}));
        g->sortByColumn(column(QStringLiteral("Прізвище")), Qt::DescendingOrder);
        QCOMPARE(surnames(), (QStringList{"Жук", "Веремій", "Бондар"}));
        // Ascending rating gives 10, 50, 80. That matches surname descending by chance of the
        // data, but it is still a separate sort on a numeric column.
        g->sortByColumn(column(QStringLiteral("Рейтинг")), Qt::AscendingOrder);
        QCOMPARE(surnames(), (QStringList{"Жук", "Веремій", "Бондар"}));
        // The unchosen kind is not shown and not exported.
        QVERIFY(g->isColumnHidden(column(QStringLiteral("Н-і робота"))));
        // The export is built from the view, so columns hidden in the grid are left out of the
        // exported captions.
        const TExportTable t = TableFromView(g, QStringLiteral("Zvit4"));
        QVERIFY(!t.Captions.contains(QStringLiteral("Н-і робота")));
        QVERIFY(t.Captions.contains(QStringLiteral("Н-м робота")));
        QCOMPARE(t.Rows.size(), 3);
        QVERIFY(w->findChild<QPushButton *>(QStringLiteral("btnPrint"))->isEnabled());
        QVERIFY(w->findChild<QPushButton *>(QStringLiteral("btnExport"))->isEnabled());
    }

    void headlessCsv_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines"); // expected lines after the header (surname fields only)
        // With no extra parameters the CSV keeps the window's defaults, giving the same five
        // surnames as the whole-university query.
        QTest::newRow("whole university") << QStringList{} << 0
                                          << QStringList{"Бондар", "Андрієнко", "Веремій", "Гнатюк", "Жук"};
        QTest::newRow("a faculty, staff only") << QStringList{"Scope=1", "Faculty=100", "Groups=2"} << 0
                                               << QStringList{"Бондар", "Андрієнко", "Жук"};
        // Range=7 and Groups=4 must be rejected with exit code 1 and an error text containing
        // "Помилка".
        QTest::newRow("a bad range") << QStringList{"Range=7"} << 1 << QStringList{};
        QTest::newRow("a bad group") << QStringList{"Groups=4"} << 1 << QStringList{};
    }
    void headlessCsv()
    {
        QFETCH(QStringList, params);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        const QString out = FDir.filePath(QStringLiteral("zvit4.csv"));
        // Every row writes to the same output path. Extra settings are passed as repeated
        // "--param" pairs.
        QStringList args = {"--db", FDbPath, "--name", "TFormZvit4", "--year", kYear, "--out", out, "--force"};
        for (const QString &p : params)
            args << "--param" << p;
        QString err;
        const int rc = RunAdminCommand(QStringLiteral("report"), args, nullptr, &err);
        // Reopens the test database before any check can return, so later tests run on it whatever
        // the command did to the shared connection.
        OpenTestDatabase(FDbPath);
        QCOMPARE(rc, exitCode);
        if (exitCode != 0) {
            QVERIFY(err.contains(QStringLiteral("Помилка")));
            return;
        }
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // SkipEmptyParts drops the empty piece after a trailing newline, so rows holds only the
        // header and the data lines.
        QStringList rows = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(rows.takeFirst().contains(QStringLiteral("Прізвище")));
        QStringList surnames;
        for (const QString &r : rows)
            surnames << r.section(u',', 4, 4);
        QCOMPARE(surnames, lines);
    }
};

QTEST_MAIN(TestZvit4)
#include "tst_zvit4.moc"
