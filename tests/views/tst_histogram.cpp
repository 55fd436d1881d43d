/*
 * Tests the histogram code against a temporary database that initTestCase creates and fills once,
 * before every other slot runs. paging feeds THistogramPager with generated bars and walks its
 * pages. bars compares what LoadHistogram returns for each kind with values worked out from the
 * fixture. missingInput drives the two histogram windows with valid and missing input.
 * svgEscapesText checks HistogramSvg output as text. The message runner installed at start records
 * every dialog text in FMessages, so no modal dialog can block the run.
 */
#include "common/testdb.h"
#include "db/connector.h"
#include "db/query.h"
#include "ui/messagedialog.h"
#include "views/frmhistogram.h"
#include "views/histogramdata.h"
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

using Bars = QList<THistogramBar>;
// Registering the enum as a metatype lets QTest use THistogramKind as a data column in bars_data.
Q_DECLARE_METATYPE(THistogramKind)

namespace {
// The fixture's rating rows belong to this year, except one 2017-2018 row of person 901 that the
// bars test expects to be ignored.
const QString kYear = QStringLiteral("2018-2019");

// Runs one statement with no parameters; every fixture insert goes through here.
void Exec(const QString &sql)
{
    TQuery q(sql);
    q.ExecSQL();
}

// Values fall as the index rises, so sorting by value keeps creation order: Named(3) gives
// П0=1000, П1=999, П2=998.
Bars Named(int n)
{
    Bars bars;
    for (int i = 0; i < n; ++i)
        bars << THistogramBar{QStringLiteral("П%1").arg(i), double(1000 - i)};
    return bars;
}
} // namespace

// FDir keeps the database directory alive for the whole run; the database is shared by every slot.
class TestHistogram : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // missingInput clears this list before each row, so a row only sees its own messages.
    QStringList FMessages;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        // The runner answers every dialog with mrOk and keeps only its text, so a window that
        // reports missing input returns at once.
        SetMessageRunner([this](const TShownMessage &m) {
            FMessages << m.Text;
            return int(mrOk);
        });
        // Two faculties under the university (1); departments 101 and 102 of the first, 201 of the second.
        for (const char *s : {
                 "INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Topicality) VALUES (100, 'Факультет А', 'ФА', 0), "
                 "(200, 'Факультет Б', 'ФБ', 0), (101, 'Кафедра А1', 'КА1', 0), (102, 'Кафедра А2', 'КА2', 0), "
                 "(201, 'Кафедра Б1', 'КБ1', 0)",
                 "INSERT INTO DOSU_2 (ID_SP, ID_SPP) VALUES (100, 1), (200, 1), (101, 100), (102, 100), (201, 200)",
                 "INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic) VALUES (901, 'Бойко', 'Анна', 'Іванівна'), "
                 "(902, 'Гнатюк', 'Олег', 'Петрович'), (903, 'Дяченко', 'Ірина', 'Олегівна'), "
                 "(904, 'Коваль', 'Петро', 'Іванович'), (905, 'Левченко', 'Ніна', 'Олексіївна')",
                 // 904 has two current posts (two bars) and an old one; 905 is a head of department.
                 "INSERT INTO POSADA (Person_ID, DOSU_1_ID_SP, Actuality, Id_DPPU_2) VALUES (901, 101, 0, 1), "
                 "(902, 101, 0, 1), (903, 102, 0, 1), (904, 101, 0, 1), (904, 201, 0, 1), (904, 102, 1, 1), "
                 "(905, 201, 0, 5), (906, 102, 0, 5)",
                 "INSERT INTO REJTING_NPP (Id_Person, Teach_years, R) VALUES (901, '2018-2019', 50), "
                 "(902, '2018-2019', 0), (903, '2018-2019', 70), (904, '2018-2019', 60), (905, '2018-2019', 20), "
                 "(901, '2017-2018', 99)",
                 "INSERT INTO REJTING_KAF (Id_Person, Teach_years, R_kaf) VALUES (905, '2018-2019', 30), "
                 "(906, '2018-2019', 80)",
             })
            Exec(QString::fromUtf8(s));
    }
    // The connection is closed here, before FDir removes the directory that holds the database.
    void cleanupTestCase() { Connector().Close(); }

    // From the rows, a page holds 30 bars: 45 bars give 30 + 15, 31 give 30 + 1, and no bars still
    // give one empty page.
    void paging_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("pageSizes");
        QTest::newRow("45 bars") << 45 << QList<int>{30, 15};
        QTest::newRow("exactly one page") << 30 << QList<int>{30};
        QTest::newRow("one more") << 31 << QList<int>{30, 1};
        QTest::newRow("none") << 0 << QList<int>{0};
    }
    void paging()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, pageSizes);
        THistogramPager pager;
        pager.SetBars(Named(count));
        // Before any navigation the pager stands on page 1; the label ends in two spaces, and the
        // test compares it exactly.
        QCOMPARE(pager.PageLabel(), QStringLiteral("1 сторінка  "));
        QCOMPARE(pager.PageCount(), pageSizes.size());
        // On the first page Prev returns false, so the walk below starts at page 0.
        QVERIFY(!pager.Prev());
        for (int p = 0; p < pageSizes.size(); ++p) {
            const Bars bars = pager.PageBars();
            QCOMPARE(bars.size(), pageSizes[p]);
            QCOMPARE(pager.PageLabel(), QString::number(p + 1) + QStringLiteral(" сторінка  "));
            if (!bars.isEmpty())
                QCOMPARE(bars.first().Label, QStringLiteral("%1. П%2").arg(p * 30 + 1).arg(p * 30));
            // Next returns true while a later page exists; on the last page it returns false and
            // stays there, as checked below with the zero-based Page().
            QCOMPARE(pager.Next(), p + 1 < pageSizes.size());
        }
        QCOMPARE(pager.Page(), pageSizes.size() - 1);
    }

    void bars_data()
    {
        QTest::addColumn<THistogramKind>("kind");
        QTest::addColumn<int>("subdivision");
        QTest::addColumn<Bars>("expected");
        // Only rows with R > 0 and Actuality 0 appear, highest first. So 902 (R 0), 904's old post
        // in 102 and 901's 2017-2018 row are missing. 904 has two current posts and so gets two
        // bars.
        const Bars all = {{"Дяченко Ірина Олегівна (КА2)", 70}, {"Коваль Петро Іванович (КА1)", 60},
                          {"Коваль Петро Іванович (КБ1)", 60}, {"Бойко Анна Іванівна (КА1)", 50},
                          {"Левченко Ніна Олексіївна (КБ1)", 20}};
        QTest::newRow("university: R > 0, current posts, highest first") << THistogramKind::hkUniversity << -1 << all;
        QTest::newRow("faculty") << THistogramKind::hkFaculty << 100
                                 << Bars{all[0], all[1], all[3]};
        QTest::newRow("department") << THistogramKind::hkDepartment << 201 << Bars{all[2], all[4]};
        // These values equal the REJTING_KAF rows of the post-5 holders: 905 in department 201
        // (faculty 200) has 30, and 906 in department 102 (faculty 100) has 80.
        QTest::newRow("faculty averages, lowest first")
            << THistogramKind::hkFacultyAverages << -1 << Bars{{"Факультет Б", 30}, {"Факультет А", 80}};
        // Every post row counts, the old post of 904 in department 102 too: (70 + 60) / 2.
        QTest::newRow("department averages, lowest first")
            << THistogramKind::hkDepartmentAverages << 100 << Bars{{"Кафедра А1", 36.7}, {"Кафедра А2", 65}};
    }
    void bars()
    {
        QFETCH(THistogramKind, kind);
        QFETCH(int, subdivision);
        QFETCH(Bars, expected);
        const Bars got = LoadHistogram(kind, kYear, subdivision);
        // Both lists become "label=value" strings, so a failure prints both lists whole. Values
        // then match in QString::number's six-digit form, not by exact double equality.
        QStringList g, e;
        for (const auto &b : got)
            g << b.Label + QLatin1Char('=') + QString::number(b.Value);
        for (const auto &b : expected)
            e << b.Label + QLatin1Char('=') + QString::number(b.Value);
        QCOMPARE(g, e);
    }

    // Missing input is reported and nothing is drawn; a chosen department gives its bars and title.
    void missingInput_data()
    {
        QTest::addColumn<int>("window"); // 0 department histogram, 1 averages page 2
        QTest::addColumn<bool>("year");
        QTest::addColumn<int>("subdivision");
        QTest::addColumn<int>("bars");
        QTest::newRow("department, no year") << 0 << false << 201 << -1;
        QTest::newRow("department, none chosen") << 0 << true << -1 << -1;
        QTest::newRow("department chosen") << 0 << true << 201 << 2;
        QTest::newRow("averages, no faculty") << 1 << true << -1 << -1;
        QTest::newRow("averages of a faculty") << 1 << true << 100 << 2;
    }
    void missingInput()
    {
        QFETCH(int, window);
        QFETCH(bool, year);
        QFETCH(int, subdivision);
        QFETCH(int, bars);
        FMessages.clear();
        // The passed name is a fixed placeholder. The title check below expects "КБ1", the
        // fixture's short name of 201, so the title does not come from this name.
        const QString name = subdivision < 0 ? QString() : QStringLiteral("Підрозділ");
        THistogramView *view = nullptr;
        // Only one of the two forms is created per row; its unique_ptr deletes it when the row
        // ends.
        std::unique_ptr<TFormGrafCaf> caf;
        std::unique_ptr<TForm_Gisogramu> gis;
        if (window == 0) {
            caf.reset(CreateForm<TFormGrafCaf>());
            // Index -1 leaves the year box with no choice, which is how the "no year" row is
            // simulated.
            caf->YearBox()->setCurrentIndex(year ? caf->YearBox()->findText(kYear) : -1);
            caf->SetSubdivision(subdivision, name);
            caf->Build();
            view = caf->View();
        } else {
            gis.reset(CreateForm<TForm_Gisogramu>());
            gis->YearBox(1)->setCurrentIndex(year ? gis->YearBox(1)->findText(kYear) : -1);
            gis->SetSubdivision(subdivision, name);
            gis->Build(1);
            view = gis->View(1);
        }
        if (bars < 0) {
            QCOMPARE(FMessages, QStringList{QStringLiteral("Не введенні усі дані")});
            // On missing input the view's pager must hold no bars, so nothing is drawn.
            QVERIFY(view->Pager().Bars().isEmpty());
        } else {
            QCOMPARE(FMessages, QStringList());
            // Department 201 gives the two bars of 904 and 905; faculty 100 gives one average for
            // each of its two departments.
            QCOMPARE(view->Pager().Bars().size(), bars);
        }
        // The title is checked only for the department window and only when it drew bars.
        if (caf && bars > 0)
            QVERIFY(caf->View()->ChartView()->chart()->title().endsWith(QStringLiteral(" на КБ1")));
    }

    void svgEscapesText()
    {
        // The title and the label carry quotes and the characters <, & and >. All must appear as
        // XML entities, and no raw "<&>" may remain.
        const QString svg = HistogramSvg(QStringLiteral("Велд \"Орнат\""), {{QStringLiteral("A <&> B"), 5}});
        QVERIFY(svg.contains(QStringLiteral("A &lt;&amp;&gt; B")));
        QVERIFY(svg.contains(QStringLiteral("Велд &quot;Орнат&quot;")));
        QVERIFY(!svg.contains(QStringLiteral("<&>")));
    }
};

QTEST_MAIN(TestHistogram)
#include "tst_histogram.moc"
