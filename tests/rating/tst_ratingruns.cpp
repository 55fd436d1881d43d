#include "db/bulkstatement.h"
#include "db/connector.h"
#include "db/errors.h"
#include "common/testdb.h"
#include "rating_helper.h"
#include "rating/ratingrun.h"
#include "rating/ratingserver.h"
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// The per-person engine (interactive), the server procedure (silent) and the one-pass recalculation
// must leave the same tables, value for value, on generated universities whose staff hold posts in
// several departments; the department rows depend on the order of the run.
class TestRatingRuns : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    int FCase = 0;

    struct TCopies {
        QSqlDatabase PerPerson, Silent, Fast;
    };

    TCopies MakeCopies(const TUniversitySpec &spec)
    {
        const QString base = QStringLiteral("u%1").arg(++FCase);
        {
            QSqlDatabase db = CreateRatingDatabase(FDir.filePath(base + QStringLiteral("_a.db")), QStringLiteral("a%1").arg(FCase));
            GenerateUniversity(db, spec);
        }
        TConnector::CloseNamed(QStringLiteral("a%1").arg(FCase));
        CopyNamedTestDatabase(FDir.path(), base + QStringLiteral("_a"), base + QStringLiteral("_b"));
        CopyNamedTestDatabase(FDir.path(), base + QStringLiteral("_a"), base + QStringLiteral("_c"));
        TCopies c;
        auto open = [&](const QString &suffix) {
            return OpenNamedTestDatabase(FDir.path(), base + suffix, QStringLiteral("c%1%2").arg(FCase).arg(suffix));
        };
        c.PerPerson = open(QStringLiteral("_a"));
        c.Silent = open(QStringLiteral("_b"));
        c.Fast = open(QStringLiteral("_c"));
        return c;
    }

    static void CompareTables(QSqlDatabase &a, QSqlDatabase &b)
    {
        const QStringList x = DumpRatingTables(a);
        const QStringList y = DumpRatingTables(b);
        QVERIFY(!x.isEmpty());
        for (int i = 0; i < qMin(x.size(), y.size()); ++i)
            QCOMPARE(y[i], x[i]);
        QCOMPARE(y.size(), x.size());
    }

private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void methodsAgree_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<double>("secondPosts");
        QTest::addColumn<int>("departments");
        QTest::addColumn<bool>("heads");
        QTest::addColumn<bool>("serverPath"); // the one-pass run through the Qt layer, multi-row inserts
        QTest::newRow("all users, 40% second posts") << 1u << 0.4 << 6 << false << false;
        QTest::newRow("all users, most staff in two departments") << 2u << 0.9 << 7 << false << false;
        QTest::newRow("all users, many small departments") << 3u << 0.5 << 15 << false << false;
        QTest::newRow("heads") << 4u << 0.6 << 8 << true << false;
        QTest::newRow("all users, server engines' path") << 5u << 0.6 << 12 << false << true;
    }
    void methodsAgree()
    {
        QFETCH(quint32, seed);
        QFETCH(double, secondPosts);
        QFETCH(int, departments);
        QFETCH(bool, heads);
        QFETCH(bool, serverPath);
        TUniversitySpec spec;
        spec.Seed = seed;
        spec.SecondPostShare = secondPosts;
        spec.Departments = departments;
        if (serverPath)
            spec.Staff = 300; // more than one statement of 100 inserted rows
        TCopies c = MakeCopies(spec);
        const TRunKind kind = heads ? TRunKind::rkHeads : TRunKind::rkAllUsers;
        const QList<int> persons = LoadRunList(kind, c.PerPerson);
        QVERIFY(persons.size() > 10);
        QCOMPARE(LoadRunList(kind, c.Fast), persons);
        // A head with two head posts comes twice in a heads' run; logins are not in person order.
        if (heads)
            QVERIFY(QSet<int>(persons.begin(), persons.end()).size() < persons.size());
        else
            QVERIFY(!std::is_sorted(persons.begin(), persons.end()));

        // The first year for everyone, then the second year switched to in the middle of the run.
        const QString y1 = spec.Years[0], y2 = spec.Years[1];
        const int switchAt = persons.size() / 2;
        auto yearOf = [&](int index, int) { return index < switchAt ? y1 : y2; };

        TRecordingSink perPersonSink, fastSink;
        RunRating(TRunMethod::rmPerPerson, persons, yearOf, perPersonSink, c.PerPerson);
        TBulkStatement::EnableDirectLayer(!serverPath);
        const auto restore = qScopeGuard([] { TBulkStatement::EnableDirectLayer(true); });
        const TRunResult fast = RunRating(TRunMethod::rmFast, persons, yearOf, fastSink, c.Fast);
        QCOMPARE(fast.Processed, persons.size());
        for (int i = 0; i < persons.size(); ++i)
            RunCalcRatingProcedure(c.Silent, persons[i], yearOf(i, persons[i]));

        QCOMPARE(fastSink.Events, perPersonSink.Events);
        if (!heads)
            QVERIFY(perPersonSink.Messages.contains(RatingTexts::NoHead()));
        CompareTables(c.PerPerson, c.Fast);
        // The procedure also brings every department counting the person up to date, so its
        // department and head rows (and the order rows were added in) differ from a run's, where a
        // department's last member writes it; each person's own rows are the run's.
        QSet<QString> computed; // person|year
        for (int i = 0; i < persons.size(); ++i)
            computed << QStringLiteral("%1|%2").arg(persons[i]).arg(yearOf(i, persons[i]));
        const auto ownRows = [&](QSqlDatabase &db) {
            QStringList out;
            for (const QString &line : DumpRatingTables(db)) {
                QStringList cells = line.split(QLatin1Char('|'));
                if (cells[0] == QLatin1String("NPP") && computed.contains(cells[2] + QLatin1Char('|') + cells[3])) {
                    cells.removeAt(1);
                    out << cells.join(QLatin1Char('|'));
                }
            }
            out.sort();
            return out;
        };
        QCOMPARE(ownRows(c.Silent), ownRows(c.PerPerson));
    }

    // A person with posts in two departments whose head is the other department's: the department
    // row written by its last member uses that person's R as it stood then.
    void orderDecidesDepartmentRows()
    {
        TUniversitySpec spec;
        spec.Seed = 9;
        spec.SecondPostShare = 0.7;
        spec.StaleRatingShare = 1.0;
        TCopies c = MakeCopies(spec);
        QList<int> persons = LoadRunList(TRunKind::rkAllUsers, c.PerPerson);
        std::reverse(persons.begin(), persons.end());
        const QString y = spec.Years[0];
        auto yearOf = [&](int, int) { return y; };
        TSilentRatingSink sink;
        RunRating(TRunMethod::rmPerPerson, persons, yearOf, sink, c.PerPerson);
        RunRating(TRunMethod::rmFast, persons, yearOf, sink, c.Fast);
        CompareTables(c.PerPerson, c.Fast);
        // Running the same list the other way round gives other department rows: the order matters,
        // and the fast pass follows it.
        std::reverse(persons.begin(), persons.end());
        RunRating(TRunMethod::rmPerPerson, persons, yearOf, sink, c.Silent);
        QVERIFY(DumpRatingTables(c.Silent) != DumpRatingTables(c.PerPerson));
    }

    void stopAndErrorKeepWhatWasDone_data()
    {
        QTest::addColumn<bool>("error");
        QTest::newRow("stop after 25 persons") << false;
        QTest::newRow("duplicate rate total") << true;
    }
    void stopAndErrorKeepWhatWasDone()
    {
        QFETCH(bool, error);
        TUniversitySpec spec;
        spec.Seed = 5;
        TCopies c = MakeCopies(spec);
        const QString y = spec.Years[0];
        if (error)
            for (QSqlDatabase *db : {&c.PerPerson, &c.Fast})
                ExecOn(*db, QStringLiteral("INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) "
                                           "VALUES (102, ?, 1)"), {y});
        const QList<int> persons = LoadRunList(TRunKind::rkAllUsers, c.PerPerson);
        auto stopAt25 = [&](int index, int) { return index < 25 ? y : QString(); };
        TSilentRatingSink sink;
        QString errors[2];
        int processed[2] = {};
        QSqlDatabase *dbs[2] = {&c.PerPerson, &c.Fast};
        for (int m = 0; m < 2; ++m) {
            try {
                const TRunResult r = RunRating(m == 0 ? TRunMethod::rmPerPerson : TRunMethod::rmFast, persons,
                                               stopAt25, sink, *dbs[m]);
                processed[m] = r.Processed;
                QVERIFY(r.Stopped);
            } catch (const EKelvaroError &e) {
                errors[m] = e.Message();
            }
        }
        if (error) {
            QCOMPARE(errors[0], RatingTexts::StavkaDuplicate());
            QCOMPARE(errors[1], errors[0]);
        } else {
            QCOMPARE(processed[0], 25);
            QCOMPARE(processed[1], 25);
        }
        CompareTables(c.PerPerson, c.Fast);
    }
};

QTEST_MAIN(TestRatingRuns)
#include "tst_ratingruns.moc"
