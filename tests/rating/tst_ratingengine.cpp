/*
 * Checks the rating engine against results worked out by hand: rounding to two places and its
 * comma-decimal text, the 2/9 factor, and then whole per-person calculations on small departments.
 * Each slot builds a fresh database with FreshDatabase and fills it through Post and Person. It
 * runs TRatingEngine, RunRating or CalcRating, then reads back the REJTING_NPP, REJTING_KAF and
 * REJTING_ZAVKAF rows with Scalar. Engines are constructed without a database, so each slot
 * creates its database before computing. Data-driven slots pair a _data function with QFETCH.
 * Where department rows depend on order, persons are computed in a fixed order.
 */
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "rating_helper.h"
#include "rating/ratingengine.h"
#include "rating/ratingrun.h"
#include "rating/ratingserver.h"
#include "server/schema.h"
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The engine's arithmetic and its steps on small departments whose results are worked out by hand.
class TestRatingEngine : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Incremented by FreshDatabase so each call gets its own file: engine1.db, engine2.db, and so
    // on.
    int FCase = 0;
    // The teaching year of every record and calculation here; threeCategories adds one record
    // under 2017-2018 to show that other years are ignored.
    const QString Y = QStringLiteral("2018-2019");

    // Returns the new shared database; the builder-check slot calls it only for this side effect,
    // because the engine it tests takes no database.
    QSqlDatabase FreshDatabase()
    {
        return CreateSharedRatingDatabase(FDir.filePath(QStringLiteral("engine%1.db").arg(++FCase)));
    }
    // Inserts one post: kind goes to Id_DPPU_2 (HeadDepartment, VOHeadDepartment or 1 for an
    // ordinary member), the department to DOSU_1_ID_SP, and actuality defaults to 0 for a current
    // post; 1 marks the former posts used below.
    static void Post(QSqlDatabase &db, int person, int kind, const QVariant &dept, int actuality = 0)
    {
        ExecOn(db, QStringLiteral("INSERT INTO POSADA (Person_ID, Id_DPPU_2, DOSU_1_ID_SP, Actuality) VALUES (?,?,?,?)"),
               {person, kind, dept, actuality});
    }
    // Adds the person and a single NAVMET record, so with no other records the person's R equals
    // points; for example, Person(db, 3, 30.0, Y) gives R 30.
    static void Person(QSqlDatabase &db, int person, double points, const QString &year)
    {
        ExecOn(db, QStringLiteral("INSERT INTO PERSON (Person_ID, Surname) VALUES (?, 'П')"), {person});
        ExecOn(db, QStringLiteral("INSERT INTO NAVMET (Person_ID, Teach_years, Result) VALUES (?,?,?)"),
               {person, year, points});
    }
    static QVariant Scalar(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<no row>");
        return q.value(0);
    }

private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }
    // Runs once after all slots and closes the shared connection that the engines used.
    void cleanupTestCase() { Connector().Close(); }

    // Each row gives an input, the value RoundTo2 must return and the text RatingText must show: a
    // comma separator, trailing zeros dropped (17.2 shows as "17,2", 24 shows as "24").
    void roundTo2_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("pi") << 3.14159 << 3.14 << "3,14";
        QTest::newRow("e") << 2.71828 << 2.72 << "2,72";
        QTest::newRow("minus e") << -2.71828 << -2.72 << "-2,72";
        QTest::newRow("10/3") << 10.0 / 3.0 << 3.33 << "3,33";
        // Exact binary halves round away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
        QTest::newRow("half up") << 0.125 << 0.13 << "0,13";
        QTest::newRow("half away from zero") << -0.125 << -0.13 << "-0,13";
        // 1.005 is stored slightly below the half, so it rounds down to 1.00, which shows as "1".
        QTest::newRow("1.005") << 1.005 << 1.0 << "1";
        // Sit on a half in decimal but not in binary: extended precision keeps them below the half.
        QTest::newRow("2.675") << 2.675 << 2.67 << "2,67";
        QTest::newRow("1.115") << 1.115 << 1.11 << "1,11";
        QTest::newRow("0.615") << 0.615 << 0.61 << "0,61";
        QTest::newRow("4.35") << 4.35 << 4.35 << "4,35";
        QTest::newRow("17.2") << 17.2 << 17.2 << "17,2";
        QTest::newRow("24") << 24.0 << 24.0 << "24";
        // -0.001 rounds to zero and must show as "0", with no minus sign.
        QTest::newRow("negative zero") << -0.001 << 0.0 << "0";
    }
    void roundTo2()
    {
        QFETCH(double, x);
        QFETCH(double, expected);
        QFETCH(QString, shown);
        // RoundTo2's result is converted to double before comparing, because the expected column
        // is double.
        QCOMPARE(double(RoundTo2(x)), expected);
        QCOMPARE(RatingText(x), shown);
    }

    // The factor is 2/9: 9 gives 2, 4.5 gives 1, 0.9 gives 0.2, and 7 gives 14/9 =
    // 1.5555555555555556.
    void factor_data()
    {
        QTest::addColumn<double>("nm");
        QTest::addColumn<double>("k");
        QTest::newRow("9") << 9.0 << 2.0;
        QTest::newRow("4.5") << 4.5 << 1.0;
        QTest::newRow("0.9") << 0.9 << 0.2;
        QTest::newRow("7") << 7.0 << 1.5555555555555556;
    }
    void factor()
    {
        QFETCH(double, nm);
        QFETCH(double, k);
        // The product is taken in long double and then narrowed; department() computes its
        // expected K_n_m the same way.
        QCOMPARE(double(static_cast<long double>(nm) * RatingFactor29()), k);
    }

    // A department with the head (person 1) and members 2 and 3, computed in the order 1, 2, 3.
    void department_data()
    {
        QTest::addColumn<double>("rHead");
        QTest::addColumn<double>("r2");
        QTest::addColumn<double>("r3");
        QTest::addColumn<int>("p3InDept");      // Actuality of person 3's post in the department
        QTest::addColumn<int>("p3CurrentElse"); // current posts of person 3 in another department
        QTest::addColumn<QVariant>("stavka");   // rate total; NULL: no row
        QTest::addColumn<double>("rKaf");
        QTest::addColumn<double>("rZavKaf");
        // Worked: (10 + 20 + 30) / 2.5 = 24 for the department, then 0.3 * 24 + 10 = 17.2 for the
        // head.
        QTest::newRow("worked example") << 10.0 << 20.0 << 30.0 << 0 << 0 << QVariant(2.5) << 24.0 << 17.2;
        // Person 3's extra current post counts the person's R again: (10 + 20 + 30 * 2) / 2.5 =
        // 36, and 0.3 * 36 + 10 = 20.8.
        QTest::newRow("member with two current posts")
            << 10.0 << 20.0 << 30.0 << 0 << 1 << QVariant(2.5) << 36.0 << 20.8;
        // Person 3's post in department 10 is former and the other post is current elsewhere, yet
        // the result matches the worked example, so person 3 counts once.
        QTest::newRow("only post in department is former, current elsewhere")
            << 10.0 << 20.0 << 30.0 << 1 << 1 << QVariant(2.5) << 24.0 << 17.2;
        // 3 / 9.5 = 0.315789..., which is stored as 0.32; the head gets 0.3 * 0.315789 = 0.0947,
        // so 0.09, where the rounded 0.32 would give 0.096, so 0.10.
        QTest::newRow("head uses the unrounded department rating")
            << 0.0 << 3.0 << 0.0 << 0 << 0 << QVariant(9.5) << 0.32 << 0.09;
        // 10 / 3 is stored as 3.33, but the head gets 0.3 * 3.333... + 10 = 11.0 exactly.
        QTest::newRow("10/3") << 10.0 << 0.0 << 0.0 << 0 << 0 << QVariant(3.0) << 3.33 << 11.0;
        // With no rate total row, or a zero or negative total, R_kaf is 0 and the head keeps only
        // its own R: 0.3 * 0 + 10 = 10.
        QTest::newRow("no rate total") << 10.0 << 20.0 << 30.0 << 0 << 0 << QVariant() << 0.0 << 10.0;
        QTest::newRow("zero rate total") << 10.0 << 20.0 << 30.0 << 0 << 0 << QVariant(0.0) << 0.0 << 10.0;
        QTest::newRow("negative rate total") << 10.0 << 20.0 << 30.0 << 0 << 0 << QVariant(-2.0) << 0.0 << 10.0;
    }
    void department()
    {
        QFETCH(double, rHead);
        QFETCH(double, r2);
        QFETCH(double, r3);
        QFETCH(int, p3InDept);
        QFETCH(int, p3CurrentElse);
        QFETCH(QVariant, stavka);
        QFETCH(double, rKaf);
        QFETCH(double, rZavKaf);
        QSqlDatabase db = FreshDatabase();
        Person(db, 1, rHead, Y);
        Person(db, 2, r2, Y);
        Person(db, 3, r3, Y);
        Post(db, 1, HeadDepartment, 10);
        Post(db, 2, 1, 10);
        Post(db, 3, 1, 10, p3InDept);
        // The extra current posts of person 3 go to department 20, which has no head and no rate
        // total.
        for (int i = 0; i < p3CurrentElse; ++i)
            Post(db, 3, 1, 20);
        if (!stavka.isNull())
            ExecOn(db, QStringLiteral("INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) VALUES (10,?,?)"),
                   {Y, stavka});
        TRecordingSink sink;
        TRatingEngine engine;
        // Each calculation may touch the head's department rows; the counts below require one row
        // per table, updated rather than added again.
        for (int p : {1, 2, 3})
            engine.CalculatePersonRating(p, Y, sink);
        // No sink messages are expected, since the department has both a head and a rate total; on
        // failure the joined messages are printed.
        QVERIFY2(sink.Messages.isEmpty(), qPrintable(sink.Messages.join(QLatin1Char(';'))));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM REJTING_KAF")).toInt(), 1);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT R_kaf FROM REJTING_KAF WHERE Id_Person = 1")).toDouble(), rKaf);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM REJTING_ZAVKAF")).toInt(), 1);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT R_zavkaf FROM REJTING_ZAVKAF WHERE Id_Person = 1")).toDouble(),
                 rZavKaf);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT R FROM REJTING_NPP WHERE Id_Person = 3")).toDouble(), r3);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT K_n_m FROM REJTING_NPP WHERE Id_Person = 3")).toDouble(),
                 double(static_cast<long double>(r3) * RatingFactor29()));
    }

    // Records in all three categories, so that a wrong coefficient of any one shows. Department 10:
    // head 1, members 2 and 3, one current post each, rate total 2.5; computed in the order 1, 2, 3.
    //   person 1: NM 9, NI 4.5, OV 2          -> R 15.5, K_n_m 9*2/9 = 2, K_n_i 4.5*2/9 = 1, K_o_v 2
    //   person 2: NM 4.5+4.5, NI 9, OV 1+2    -> R 21,   K_n_m 2, K_n_i 2, K_o_v 3
    //   person 3: NM 18, no NI record, OV 1.5 -> R 19.5, K_n_m 4, K_n_i 0, K_o_v 1.5
    //   department: (15.5 + 21 + 19.5) / 2.5 = 56 / 2.5 = 22.4
    //   head: 0.3 * 22.4 + 15.5 = 6.72 + 15.5 = 22.22
    void threeCategories_data()
    {
        // The same data and expectations are run through the per-person engine and through the
        // fast one-pass RunRating.
        QTest::addColumn<bool>("onePass");
        QTest::newRow("per-person engine") << false;
        QTest::newRow("one-pass run") << true;
    }
    void threeCategories()
    {
        QFETCH(bool, onePass);
        QSqlDatabase db = FreshDatabase();
        // Category tables and results; NAVMET records feed R_n_m, NAUINOV records feed R_n_i and
        // ORGVYX records feed R_o_v, and several records of one kind add up.
        const struct {
            const char *Table;
            int Person;
            double Result;
        } records[] = {{"NAVMET", 1, 9},   {"NAUINOV", 1, 4.5}, {"ORGVYX", 1, 2},  {"NAVMET", 2, 4.5},
                       {"NAVMET", 2, 4.5}, {"NAUINOV", 2, 9},   {"ORGVYX", 2, 1},  {"ORGVYX", 2, 2},
                       {"NAVMET", 3, 18},  {"ORGVYX", 3, 1.5},  {"NAVMET", 3, 100}};
        for (int p : {1, 2, 3}) {
            ExecOn(db, QStringLiteral("INSERT INTO PERSON (Person_ID, Surname) VALUES (?, 'П')"), {p});
            // Person 1 heads department 10; persons 2 and 3 are ordinary members.
            Post(db, p, p == 1 ? HeadDepartment : 1, 10);
        }
        for (const auto &r : records)
            ExecOn(db, QStringLiteral("INSERT INTO %1 (Person_ID, Teach_years, Result) VALUES (?,?,?)")
                           .arg(QLatin1String(r.Table)),
                   // The last record belongs to another year and must not count.
                   {r.Person, r.Result == 100 ? QStringLiteral("2017-2018") : Y, r.Result});
        ExecOn(db, QStringLiteral("INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) VALUES (10,?,2.5)"),
               {Y});
        TRecordingSink sink;
        if (onePass)
            RunRating(TRunMethod::rmFast, {1, 2, 3}, [&](int, int) { return Y; }, sink, db);
        else
            for (int p : {1, 2, 3})
                TRatingEngine().CalculatePersonRating(p, Y, sink);
        // Columns in SELECT order: R_n_m, R_n_i, R_o_v, R, K_n_m, K_n_i, K_o_v; person 1's R_n_m
        // is written as R minus the other two categories, 15.5 - 4.5 - 2 = 9.
        const QList<QList<double>> expected = {{15.5 - 4.5 - 2, 4.5, 2, 15.5, 2, 1, 2},
                                               {9, 9, 3, 21, 2, 2, 3},
                                               {18, 0, 1.5, 19.5, 4, 0, 1.5}};
        for (int p = 1; p <= 3; ++p) {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT R_n_m, R_n_i, R_o_v, R, K_n_m, K_n_i, K_o_v FROM REJTING_NPP "
                                          "WHERE Id_Person = %1").arg(p)));
            QVERIFY(q.next());
            // A tolerance of 1e-12 is used instead of exact equality, because 2/9 products need
            // not be exact in binary.
            for (int c = 0; c < 7; ++c)
                QVERIFY2(qAbs(q.value(c).toDouble() - expected[p - 1][c]) < 1e-12,
                         qPrintable(QStringLiteral("person %1 column %2: %3").arg(p).arg(c).arg(q.value(c).toDouble())));
            // Each person must have exactly one rating row for the year.
            QVERIFY(!q.next());
        }
        QCOMPARE(Scalar(db, QStringLiteral("SELECT R_kaf FROM REJTING_KAF WHERE Id_Person = 1")).toDouble(), 22.4);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT R_zavkaf FROM REJTING_ZAVKAF WHERE Id_Person = 1")).toDouble(), 22.22);
    }

    // Which post counts as the head of person 9: rows (person, kind, department[, actuality]) in key order.
    void headOfDepartment_data()
    {
        // Kind 5 is head and kind 6 is acting head, matching the refresh test's column notes; the
        // fourth value is the optional actuality.
        QTest::addColumn<QList<QList<int>>>("posts");
        QTest::addColumn<int>("head");
        QTest::newRow("head wins over acting head") << QList<QList<int>>{{9, 1, 10}, {2, 6, 10}, {3, 5, 10}} << 3;
        QTest::newRow("acting head when there is no head") << QList<QList<int>>{{9, 1, 10}, {2, 6, 10}} << 2;
        QTest::newRow("two heads: the later post") << QList<QList<int>>{{9, 1, 10}, {3, 5, 10}, {4, 5, 10}} << 4;
        // Person 9 left department 10 (actuality 1) and is current in 20, which has no head; the
        // head of department 10 is returned.
        QTest::newRow("head of a department left earlier counts")
            << QList<QList<int>>{{9, 1, 10, 1}, {9, 1, 20}, {5, 5, 10}} << 5;
        // Both departments have heads; person 5's post is inserted after person 6's, so person 5
        // is returned.
        QTest::newRow("heads of two departments: the later head post")
            << QList<QList<int>>{{9, 1, 10}, {9, 1, 20}, {6, 5, 20}, {5, 5, 10}} << 5;
        // Both rows expect -1 when no head can be found.
        QTest::newRow("no head") << QList<QList<int>>{{9, 1, 10}} << -1;
        QTest::newRow("no post") << QList<QList<int>>{} << -1;
    }
    void headOfDepartment()
    {
        QFETCH(QList<QList<int>>, posts);
        QFETCH(int, head);
        QSqlDatabase db = FreshDatabase();
        for (const auto &p : posts)
            Post(db, p[0], p[1], p[2], p.value(3, 0));
        QCOMPARE(TRatingEngine().GetHeadOfDepartment(9), head);
    }

    void messagesWithoutDepartmentOrHead_data()
    {
        QTest::addColumn<bool>("hasPost");
        QTest::addColumn<QStringList>("events");
        // The person's only record is 4 points; with no post the sink first reports NoDepartment,
        // a department value of 0, and then NoHead.
        QTest::newRow("no post") << false
                                 << QStringList{QStringLiteral("cat 4 0 0 4"),
                                                QStringLiteral("msg 2 ") + RatingTexts::NoDepartment(),
                                                QStringLiteral("kaf 0"), QStringLiteral("msg 0 ") + RatingTexts::NoHead()};
        // With a post in department 30 and a rate total of 2, the department value is 4 / 2 = 2,
        // but there is still no head.
        QTest::newRow("department without head")
            << true
            << QStringList{QStringLiteral("cat 4 0 0 4"), QStringLiteral("kaf 2"),
                           QStringLiteral("msg 0 ") + RatingTexts::NoHead()};
    }
    void messagesWithoutDepartmentOrHead()
    {
        QFETCH(bool, hasPost);
        QFETCH(QStringList, events);
        QSqlDatabase db = FreshDatabase();
        Person(db, 7, 4.0, Y);
        if (hasPost) {
            Post(db, 7, 1, 30);
            ExecOn(db, QStringLiteral("INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) VALUES (30,?,2)"),
                   {Y});
        }
        TRecordingSink sink;
        TRatingEngine().CalculatePersonRating(7, Y, sink);
        QCOMPARE(sink.Events, events);
        // The person's own row is written even though no department or head rows are.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT R FROM REJTING_NPP WHERE Id_Person = 7")).toDouble(), 4.0);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM REJTING_KAF")).toInt(), 0);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM REJTING_ZAVKAF")).toInt(), 0);
    }

    void rowsAreUpdatedAndHeadGetsZeroRow()
    {
        QSqlDatabase db = FreshDatabase();
        Person(db, 2, 9.0, Y);
        // Person 1 has no category records, so the head's own rating is all zeros.
        ExecOn(db, QStringLiteral("INSERT INTO PERSON (Person_ID, Surname) VALUES (1, 'Г')"));
        Post(db, 1, HeadDepartment, 10);
        Post(db, 2, 1, 10);
        // Two stale rows of the pair (a database made before the unique keys): both are updated.
        AllowDuplicateRatingRows(db);
        ExecOn(db, QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R, Kpk_nm) VALUES (2, ?, 1, 0.5), "
                                  "(2, ?, 2, 0.5)"), {Y, Y});
        TSilentRatingSink sink;
        TRatingEngine engine;
        engine.CalculatePersonRating(2, Y, sink);
        // The second run checks that nothing is added when the rows already exist.
        engine.CalculatePersonRating(2, Y, sink);
        // Both stale rows remain and both get R 9 and K_n_m 9 * 2/9 = 2, while Kpk_nm keeps its
        // 0.5.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM REJTING_NPP WHERE Id_Person = 2")).toInt(), 2);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM REJTING_NPP WHERE Id_Person = 2 AND R = 9 AND K_n_m = 2 "
                                           "AND Kpk_nm = 0.5")).toInt(), 2);
        // The head had no rows: one head row, and a rating row of zeros, not duplicated by the second run.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM REJTING_NPP WHERE Id_Person = 1 AND R = 0 AND R_n_m = 0 "
                                           "AND K_o_v = 0")).toInt(), 1);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM REJTING_ZAVKAF WHERE Id_Person = 1")).toInt(), 1);
    }

    void duplicatesRaise_data()
    {
        QTest::addColumn<QString>("duplicate");
        QTest::addColumn<QString>("message");
        // Two rate totals for department 10 raise StavkaDuplicate; two rating rows for head 1
        // raise DoubleValueDuplicate.
        QTest::newRow("rate total") << "INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) VALUES (10,?,1), (10,?,2)"
                                    << RatingTexts::StavkaDuplicate();
        QTest::newRow("head rating row") << "INSERT INTO REJTING_NPP (Id_Person, Teach_years, R) VALUES (1,?,1), (1,?,2)"
                                         << RatingTexts::DoubleValueDuplicate();
    }
    void duplicatesRaise()
    {
        QFETCH(QString, duplicate);
        QFETCH(QString, message);
        QSqlDatabase db = FreshDatabase();
        Person(db, 2, 5.0, Y);
        // Person 1 gets a head post but no person row, so the head step reads whatever rating rows
        // exist for person 1.
        Post(db, 1, HeadDepartment, 10);
        Post(db, 2, 1, 10);
        AllowDuplicateRatingRows(db);
        ExecOn(db, duplicate, {Y, Y});
        TSilentRatingSink sink;
        try {
            TRatingEngine().CalculatePersonRating(2, Y, sink);
            QFAIL("no error raised");
        } catch (const EKelvaroError &e) {
            QCOMPARE(e.Message(), message);
        }
        // The writes made before the failing step stay.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT R FROM REJTING_NPP WHERE Id_Person = 2")).toDouble(), 5.0);
    }

    void builderChecksComeBeforeAnyStatement_data()
    {
        // 0: three fields, two values; 1: a one-field filter with no values; 2: three insert
        // fields, one value; 3: a field name carrying SQL. The messages are compared verbatim.
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("message");
        QTest::newRow("update values") << 0 << "К-ть полів, не відповідає кількості значень!!!.(UpdateRecordExt)";
        QTest::newRow("update filter") << 1 << "У фільтрі к-ть полів, не відповідає кількості значень!!!.(UpdateRecordExt)";
        QTest::newRow("insert values") << 2 << "К-ть полів, не відповідає кількості значень!!!.(InsertRecordExt)";
        QTest::newRow("pasted identifier") << 3 << "Недопустиме ім'я таблиці або поля: \"R; DROP TABLE PERSON\"";
    }
    void builderChecksComeBeforeAnyStatement()
    {
        QFETCH(int, op);
        QFETCH(QString, message);
        FreshDatabase();
        TRatingEngine e;
        // Snapshot of the statement counter; the comparison at the end shows that the check fails
        // before any statement runs.
        const quint64 before = TQuery::ExecutedStatements();
        try {
            const QStringList three = {QStringLiteral("R"), QStringLiteral("K_n_m"), QStringLiteral("K_n_i")};
            if (op == 0)
                e.UpdateRecordExt(QStringLiteral("REJTING_NPP"), three, {1, 2}, {}, {});
            else if (op == 1)
                e.UpdateRecordExt(QStringLiteral("REJTING_NPP"), three, {1, 2, 3}, {QStringLiteral("Id_Person")}, {});
            else if (op == 2)
                e.InsertRecordExt(QStringLiteral("REJTING_NPP"), three, {1});
            else
                e.UpdateRecordExt(QStringLiteral("REJTING_NPP"), {QStringLiteral("R; DROP TABLE PERSON")}, {1}, {}, {});
            QFAIL("no error raised");
        } catch (const EKelvaroError &err) {
            QCOMPARE(err.Message(), message);
        }
        QCOMPARE(TQuery::ExecutedStatements(), before);
    }

    // A member with posts in departments 10 and 20 saves a record and refreshes: the rows of both
    // departments' heads become what a full run gives, and department 30, which does not count the
    // member, is left alone (its rows carry a mark the refresh must not touch).
    void refreshRewritesEveryDepartmentOfTheMember_data()
    {
        // Member 3 is in departments 10 and 20; the columns choose who holds department 20's head
        // post and which heads must count member 3.
        QTest::addColumn<int>("head20");  // who holds the head post of department 20
        QTest::addColumn<int>("kind20");  // head (5) or acting head (6)
        QTest::addColumn<QList<int>>("heads"); // heads counting member 3, ascending
        QTest::newRow("the later head of the two is the member's head") << 4 << HeadDepartment << QList<int>{1, 4};
        QTest::newRow("the head wins over the acting head of the other")
            << 4 << VOHeadDepartment << QList<int>{1, 4};
        // Here member 3 holds department 20's head post, so the loop below gives member 3 no
        // ordinary post there.
        QTest::newRow("the member heads the other department") << 3 << HeadDepartment << QList<int>{1, 3};
    }
    void refreshRewritesEveryDepartmentOfTheMember()
    {
        QFETCH(int, head20);
        QFETCH(int, kind20);
        QFETCH(QList<int>, heads);
        QSqlDatabase db = FreshDatabase();
        // Person p gets 2p points from one NAVMET record, so every department has nonzero ratings.
        for (int p = 1; p <= 7; ++p)
            Person(db, p, 2.0 * p, Y);
        Post(db, 1, HeadDepartment, 10);
        Post(db, 2, 1, 10);
        Post(db, 3, 1, 10);
        Post(db, head20, kind20, 20);
        for (int p : {3, 4, 5})
            if (p != head20)
                Post(db, p, 1, 20);
        // Department 30 (head 6, member 7) shares no person with member 3.
        Post(db, 6, HeadDepartment, 30);
        Post(db, 7, 1, 30);
        for (int d : {10, 20, 30})
            ExecOn(db, QStringLiteral("INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) VALUES (?,?,2)"), {d, Y});
        const QList<int> persons{1, 2, 3, 4, 5, 6, 7};
        const auto fullRun = [&] {
            TSilentRatingSink sink;
            RunRating(TRunMethod::rmFast, persons, [&](int, int) { return Y; }, sink);
        };
        // One string per head, "id: R_kaf R_zavkaf", in id order; if the query fails, its error
        // text is returned as the only row.
        const auto headRows = [&] {
            QStringList rows;
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT k.Id_Person, k.R_kaf, z.R_zavkaf FROM REJTING_KAF k JOIN REJTING_ZAVKAF z "
                                       "ON z.Id_Person = k.Id_Person AND z.Teach_years = k.Teach_years ORDER BY k.Id_Person")))
                return QStringList{q.lastError().text()};
            while (q.next())
                rows << QStringLiteral("%1: %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble());
            return rows;
        };
        fullRun();
        QCOMPARE(TRatingEngine().GetHeadsOfMember(3), heads);
        // The 999 marks on head 6 must survive the refresh, proving department 30 is left alone.
        ExecOn(db, QStringLiteral("UPDATE REJTING_KAF SET R_kaf = 999 WHERE Id_Person = 6"));
        ExecOn(db, QStringLiteral("UPDATE REJTING_ZAVKAF SET R_zavkaf = 999 WHERE Id_Person = 6"));
        const QStringList before = headRows();
        // An extra 8 points for member 3 changes the ratings of departments 10 and 20.
        ExecOn(db, QStringLiteral("INSERT INTO NAVMET (Person_ID, Teach_years, Result) VALUES (3,?,8)"), {Y});

        CalcRating(3, Y);
        const QStringList refreshed = headRows();
        // Head 6 has the highest id here, so its row comes last.
        QCOMPARE(refreshed.last(), QStringLiteral("6: 999 999"));
        for (int h : heads) {
            const QString prefix = QString::number(h) + QLatin1Char(':');
            // Each head counting member 3 must have a different row after the refresh.
            QVERIFY2(before.filter(QRegularExpression(QLatin1Char('^') + prefix)) != refreshed.filter(QRegularExpression(QLatin1Char('^') + prefix)),
                     qPrintable(prefix + QStringLiteral(" was not rewritten")));
        }
        // A second full run recomputes everything, including head 6; all rows except head 6's must
        // match the refresh.
        fullRun();
        QStringList full = headRows();
        QCOMPARE(refreshed.mid(0, refreshed.size() - 1), full.mid(0, full.size() - 1));
    }

    // The everyday path: EXEC SP_CalcRating through the query object, then GetRating.
    void serverProcedureAndGetRating()
    {
        QSqlDatabase db = FreshDatabase();
        Person(db, 1, 10.0, Y);
        Person(db, 2, 20.0, Y);
        Person(db, 3, 30.0, Y);
        Post(db, 1, HeadDepartment, 10);
        Post(db, 2, 1, 10);
        Post(db, 3, 1, 10);
        ExecOn(db, QStringLiteral("INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) VALUES (10,?,2.5)"), {Y});
        // Before any calculation, GetRating returns a zero sum.
        const TRatingRow none = GetRating(3, Y);
        QCOMPARE(double(none.Sum), 0.0);
        for (int p : {1, 2, 3})
            CalcRating(p, Y);
        const TRatingRow head = GetRating(1, Y);
        // The same department as the worked example: 60 / 2.5 = 24 and 0.3 * 24 + 10 = 17.2.
        QCOMPARE(double(head.NM), 10.0);
        QCOMPARE(double(head.Sum), 10.0);
        QCOMPARE(double(head.Caf), 24.0);
        QCOMPARE(double(head.ZavCaf), 17.2);
        const TRatingRow member = GetRating(3, Y);
        QCOMPARE(double(member.Sum), 30.0);
        QCOMPARE(double(member.Caf), 0.0); // not a head: no rows keyed by the member
        // A failure inside the procedure leaves nothing half-written (a duplicate rate total of a
        // database made before the unique keys).
        AllowDuplicateRatingRows(db);
        // A second rate total for department 10 makes the next calculation raise StavkaDuplicate.
        ExecOn(db, QStringLiteral("INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) VALUES (10,?,9)"), {Y});
        // If the failed call wrote anything, person 2's R would become 50.
        ExecOn(db, QStringLiteral("UPDATE NAVMET SET Result = 50 WHERE Person_ID = 2"));
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, CalcRating(2, Y));
        // R stays 20, unlike duplicatesRaise, where the direct engine keeps the writes made before
        // the error.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT R FROM REJTING_NPP WHERE Id_Person = 2")).toDouble(), 20.0);
    }
};

// Builds the application object and runs every private slot, each _data function first.
QTEST_MAIN(TestRatingEngine)
#include "tst_ratingengine.moc"
