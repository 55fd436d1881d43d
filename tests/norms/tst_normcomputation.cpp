/*
 * Tests the norm computation for proposed values on a temporary database. It first checks the
 * outlier rejection passes and the rounding of NormStatistics on their own. It then runs the whole
 * computation through the administrator's "norms" command and through TNormComputation.
 * initTestCase gives three kinds the current norms 3 and 4 and proposals for two of them.
 * computeRoundReplace and the replacement rows then read and overwrite the same NAVMET_1 rows, so
 * each accepted replacement changes the norms the next row starts from.
 */
#include "common/testdb.h"
#include "norms/normcomputation.h"
#include "norms/normstatistics.h"
#include "db/admincommand.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include <QTemporaryDir>
#include "provenance/normversions.h"
#include <QtTest>
#include <limits>

using Values = QList<double>;
// Registers the list type so it can serve as a data column of the tests below.
Q_DECLARE_METATYPE(Values)

namespace {
// Expands value and count pairs into a flat sample: {{8, 4}, {100, 1}} gives four 8s followed by
// one 100.
std::vector<double> Repeat(std::initializer_list<std::pair<double, int>> groups)
{
    std::vector<double> v;
    for (const auto &[value, times] : groups)
        v.insert(v.end(), times, value);
    return v;
}

// Rounds statistics to two decimals so they compare exactly with the expected values in the data
// tables.
double Two(double x) { return NormStatistics::RoundTo(x, 2); }

// Sorted so two snapshots compare equal whatever order the driver lists them in; used to check
// that computing and replacing leave no table created or dropped.
QStringList TableNames()
{
    QStringList names = Connector().Database().tables(QSql::Tables);
    names.sort();
    return names;
}

// Runs a query with the given value bound to :Kind and returns the first column; the NormVersion
// counts below reuse :Kind as their lower id bound.
QVariant Scalar(const QString &sql, int kind)
{
    TQuery q(sql);
    q.Param(QStringLiteral("Kind"), kind);
    q.Open();
    return q.Field(0);
}
} // namespace

class TestNormComputation : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Path of the test database file, handed to the command as --db and reopened after it.
    QString FDb;
    // The first three kinds of NAVMET_1 by id, -1 excluded; index 0 gets outlier proposals, 1
    // unanimous ones, 2 none.
    QList<int> FKinds;

    void Propose(const QString &table, const QString &kindColumn, int kind, const QList<QVariant> &v1,
                 const QList<QVariant> &v2 = {})
    {
        // Static, so every proposal row across all calls gets a distinct person, starting at 1001.
        static int person = 1000;
        for (int i = 0; i < v1.size(); ++i) {
            TQuery q(QStringLiteral("INSERT INTO %1 (Variant_1, Variant_2, Person_ID, %2, Date_system) "
                                    "VALUES (:V1, :V2, :P, :K, '2019-03-10')")
                         .arg(table, kindColumn));
            // A secondary value missing from v2 is stored as Null.
            q.Param(QStringLiteral("V1"), v1[i]).Param(QStringLiteral("V2"), i < v2.size() ? v2[i] : QVariant());
            q.Param(QStringLiteral("P"), ++person).Param(QStringLiteral("K"), kind);
            q.ExecSQL();
        }
    }

private slots:
    void rejection_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<Values>("passes"); // mean, deviation, bound of each pass, two decimals
        QTest::addColumn<bool>("hasNorm");
        QTest::addColumn<double>("norm");
        // 21 values: mean (4 x 50 + 100) / 21 = 14.29, and the 100 lies 85.71 from it, beyond
        // 57.10, so it is dropped; the remaining 20 have mean 10, deviation sqrt(40 / 19) = 1.45
        // and no value farther than 4.21, so the norm is 10.
        const auto v1 = Repeat({{8, 4}, {9, 4}, {10, 4}, {11, 4}, {12, 4}, {100, 1}});
        QTest::newRow("outlier rejected, second pass clean")
            << Values(v1.begin(), v1.end()) << Values{14.29, 19.69, 57.10, 10, 1.45, 4.21} << true << 10.0;
        // Mean 19, deviation sqrt(7290 / 9) = 28.46; the 100 is 81 from the mean, inside 82.54, so
        // there is one pass and the norm is the mean.
        const auto v2 = Repeat({{10, 9}, {100, 1}});
        QTest::newRow("outlier inside the bound")
            << Values(v2.begin(), v2.end()) << Values{19, 28.46, 82.54} << true << 19.0;
        // The deviation is 0: the strict test would reject everything; the common value stays.
        QTest::newRow("single proposal") << Values{7.5} << Values{7.5, 0, 0} << true << 7.5;
        QTest::newRow("unanimous") << Values{5, 5, 5} << Values{5, 0, 0} << true << 5.0;
        // An empty sample still reports one pass of zeros, but no norm.
        QTest::newRow("no proposals") << Values{} << Values{0, 0, 0} << false << 0.0;
    }
    void rejection()
    {
        QFETCH(Values, values);
        QFETCH(Values, passes);
        QFETCH(bool, hasNorm);
        QFETCH(double, norm);
        const auto r = NormStatistics::RejectOutliers(std::vector<double>(values.begin(), values.end()));
        Values got;
        for (const TSampleStats &s : r.Passes)
            got << Two(s.Mean) << Two(s.Deviation) << Two(s.Bound);
        QCOMPARE(got, passes);
        QCOMPARE(r.HasNorm, hasNorm);
        QCOMPARE(r.Norm, norm);
    }

    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("tens, half up") << 15.0 << -1 << 20.0;
        QTest::newRow("tens, 25") << 25.0 << -1 << 30.0;
        QTest::newRow("tens, below half") << 14.9 << -1 << 10.0;
        QTest::newRow("whole, half") << 14.5 << 0 << 15.0;
        QTest::newRow("whole, negative half") << -2.5 << 0 << -3.0;
        // 2.675 is stored slightly below the half, yet is expected to round up.
        QTest::newRow("two decimals, binary half") << 2.675 << 2 << 2.68;
        QTest::newRow("no negative zero") << -0.001 << 2 << 0.0;
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        const double got = NormStatistics::RoundTo(value, decimals);
        QCOMPARE(got, expected);
        // The sign bit is checked on its own so a negative zero fails the row; it may be set only
        // when a negative result is expected.
        QVERIFY(!std::signbit(got) || expected < 0);
    }

    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FDb = CreateTestDatabase(FDir.path());
        // Takes the first three real kinds; the -1 row is left out.
        TQuery q(QStringLiteral("SELECT Id_NAVMET_1 FROM NAVMET_1 WHERE Id_NAVMET_1 <> -1 ORDER BY Id_NAVMET_1"));
        q.Open();
        for (; !q.Eof() && FKinds.size() < 3; q.Next())
            FKinds << q.Field(0).toInt();
        QCOMPARE(FKinds.size(), 3);
        // Gives every kind the current norms 3 and 4, which the command prints as the old values
        // and which a kind without a new norm keeps.
        TQuery set(QStringLiteral("UPDATE NAVMET_1 SET Time_1 = 3, Time_2 = 4 WHERE Id_NAVMET_1 = :Kind"));
        for (int k : FKinds)
            set.Param(QStringLiteral("Kind"), k).ExecSQL();
        const QString T = QStringLiteral("OPNAVMET"), C = QStringLiteral("Id_NAVMET_1");
        QList<QVariant> first, firstSecondary;
        for (double v : Repeat({{8, 4}, {9, 4}, {10, 4}, {11, 4}, {12, 4}, {100, 1}}))
            first << v;
        // Only the first three proposals of kind 0 carry a secondary 24, so its secondary mean is
        // 24.
        for (int i = 0; i < first.size(); ++i)
            firstSecondary << (i < 3 ? QVariant(24.0) : QVariant());
        Propose(T, C, FKinds[0], first, firstSecondary);
        // Unanimous main values, secondary values that average to 0: no secondary norm.
        Propose(T, C, FKinds[1], {16.0, 16.0}, {0.0, 0.0});
        // The third kind has no proposals and gets no result.
        Propose(QStringLiteral("OPORGVYX"), QStringLiteral("Id_ORGVYX_1"), 1, {40.0});
    }
    void cleanupTestCase() { Connector().Close(); }

    // Computation, rounding to tens and replacing, through the administrator's command as a scheduled
    // job runs it; then the window-free class again for what replacing must keep.
    void computeRoundReplace()
    {
        const QStringList tablesBefore = TableNames();
        QString out, err;
        QTextStream o(&out), e(&err);
        TAdminContext ctx{{QStringLiteral("--db"), FDb, QStringLiteral("--category"), QStringLiteral("navmet"),
                           QStringLiteral("--round"), QStringLiteral("-1"), QStringLiteral("--replace")},
                          o, e};
        // Starts at -1 so a missing "norms" command fails the check below.
        int rc = -1;
        for (const TAdminCommand &c : TAdminCommands::All())
            if (c.Name == QLatin1String("norms"))
                rc = c.Run(ctx);
        o.flush();
        e.flush();
        QCOMPARE(err, QString());
        QCOMPARE(rc, 0);
        // Each line holds the kind, old Time_1, new main mean, old Time_2 and secondary mean, then
        // both rounded to tens: 24 becomes 20 and 16 becomes 20. Kind 1 has no secondary norm, so
        // those columns are empty, and the kind without proposals has no line.
        QCOMPARE(out, QStringLiteral("%1\t3.00\t10.00\t4.00\t24.00\t10.00\t20.00\n"
                                     "%2\t3.00\t16.00\t4.00\t\t20.00\t\n")
                          .arg(FKinds[0])
                          .arg(FKinds[1]));
        // Reopens the test database before reading back what the command wrote.
        OpenTestDatabase(FDb);
        const QString norm = QStringLiteral("SELECT Time_1, Time_2 FROM NAVMET_1 WHERE Id_NAVMET_1 = :Kind");
        TQuery q(norm);
        q.Param(QStringLiteral("Kind"), FKinds[0]).Open();
        QCOMPARE(q.Field(0).toDouble(), 10.0);
        QCOMPARE(q.Field(1).toDouble(), 20.0);
        // No secondary norm: the current one stays, never Null.
        q.Param(QStringLiteral("Kind"), FKinds[1]).Open();
        QCOMPARE(q.Field(0).toDouble(), 20.0);
        QCOMPARE(q.Field(1).toDouble(), 4.0);
        // The kind without proposals keeps its current norm 3.
        q.Param(QStringLiteral("Kind"), FKinds[2]).Open();
        QCOMPARE(q.Field(0).toDouble(), 3.0);
        // Rounded values sit with their kind.
        QCOMPARE(Scalar(QStringLiteral("SELECT RoundXsr_2 FROM RESULT_OPNAVMET WHERE Id_NAVMET_1 = :Kind"), FKinds[0])
                     .toDouble(),
                 20.0);
        QCOMPARE(TableNames(), tablesBefore);

        // A computation of another category leaves these results alone; unrounded replacing writes the
        // computed values.
        TNormComputation other(TCategory::OrgVyx);
        // The single OPORGVYX proposal of 40 gives one result.
        QCOMPARE(other.Compute(QDate(2019, 3, 10)).size(), 1);
        TNormComputation navmet(TCategory::NavMet);
        const QList<TNormRow> rows = navmet.Results();
        // Both NAVMET results from the command are still there after the other category's
        // computation.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].Round1.toDouble(), 10.0);
        // Passing false writes the unrounded means: kind 1 gets 16 instead of the 20 written
        // earlier, while its Time_2 keeps 4.
        QCOMPARE(navmet.Replace(rows, false), 2);
        q.Param(QStringLiteral("Kind"), FKinds[1]).Open();
        QCOMPARE(q.Field(0).toDouble(), 16.0);
        QCOMPARE(q.Field(1).toDouble(), 4.0);
        QCOMPARE(TableNames(), tablesBefore);
    }

    // A replacement writes every norm or none: an infinite, undefined or negative proposal result is
    // refused with its kind named; a good one adds a norm set holding the new norms.
    void replaceRefusesBadNormsAndMakesANormSet_data()
    {
        QTest::addColumn<double>("norm");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("negative") << -0.5 << false;
        QTest::newRow("zero") << 0.0 << true;
        QTest::newRow("ordinary") << 7.5 << true;
    }
    void replaceRefusesBadNormsAndMakesANormSet()
    {
        QFETCH(double, norm);
        QFETCH(bool, accepted);
        TNormComputation navmet(TCategory::NavMet);
        // The results are edited in memory only and fed straight to Replace.
        QList<TNormRow> rows = navmet.Results();
        QVERIFY(rows.size() >= 2);
        // Row 0 gets a good value so a refusal shows that nothing at all was written, not just the
        // bad row.
        rows[0].Xsr1 = 11.0;
        rows[1].Xsr1 = norm;
        const QString sql = QStringLiteral("SELECT Time_1 FROM NAVMET_1 WHERE Id_NAVMET_1 = :Kind");
        const QVariant before0 = Scalar(sql, rows[0].Kind), before1 = Scalar(sql, rows[1].Kind);
        // :Kind bound to 0 serves as the lower id bound, counting every NAVMET norm set.
        const int versions = Scalar(QStringLiteral("SELECT COUNT(*) FROM NormVersion WHERE Category = 'NAVMET' AND Id_NormVersion > :Kind"), 0).toInt();
        try {
            navmet.Replace(rows, false);
            QVERIFY(accepted);
        } catch (const EKelvaroError &e) {
            QVERIFY2(!accepted, qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(QString::number(rows[1].Kind)), qPrintable(e.Message()));
        }
        const int after = Scalar(QStringLiteral("SELECT COUNT(*) FROM NormVersion WHERE Category = 'NAVMET' AND Id_NormVersion > :Kind"), 0).toInt();
        if (!accepted) {
            // On refusal both norms and the number of norm sets are as before.
            QCOMPARE(Scalar(sql, rows[0].Kind), before0);
            QCOMPARE(Scalar(sql, rows[1].Kind), before1);
            QCOMPARE(after, versions);
            return;
        }
        // An accepted replacement adds exactly one norm set, the category's current one, holding
        // both rows' new main values; value_or(-1) makes a missing value fail the comparison.
        QCOMPARE(after, versions + 1);
        const int newest = TNormVersions::Current(TCategory::NavMet);
        QCOMPARE(TNormVersions::Rows(newest).value(rows[1].Kind).first.value_or(-1), norm);
        QCOMPARE(TNormVersions::Rows(newest).value(rows[0].Kind).first.value_or(-1), 11.0);
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown category") << QStringList{"--category", "PERSON"};
        QTest::newRow("rounding to hundreds") << QStringList{"--category", "NAVMET", "--round", "-2"};
        QTest::newRow("unknown option") << QStringList{"--category", "NAVMET", "--drop"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        QString out, err;
        QTextStream o(&out), e(&err);
        // --db is prepended so only the bad arguments differ between rows.
        TAdminContext ctx{QStringList{QStringLiteral("--db"), FDb} + args, o, e};
        // Starts at 0 so a missing command fails the check for exit code 2.
        int rc = 0;
        for (const TAdminCommand &c : TAdminCommands::All())
            if (c.Name == QLatin1String("norms"))
                rc = c.Run(ctx);
        QCOMPARE(rc, 2);
        // A refused argument list prints nothing to the output stream.
        QVERIFY(out.isEmpty());
    }
};

QTEST_MAIN(TestNormComputation)
#include "tst_normcomputation.moc"
