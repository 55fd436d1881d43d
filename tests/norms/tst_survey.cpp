/*
 * Tests the survey in which each person proposes a main value, and optionally a secondary one, for
 * a kind. The tests use a temporary database and a fixed date. The proposals test runs a table of
 * steps in order through one TSurvey, comparing each call's result code, and then checks the
 * summary the survey builds and that the stored keys are consecutive. noPersonCannotVote checks
 * that every write with person -1 throws the survey's no-person text and stores no row.
 * twoWorkstationsAtOnce opens a second named connection with its own transaction, so that two
 * inserts overlap, and then checks that three rows with three distinct keys result.
 */
#include "common/testdb.h"
#include "norms/survey.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include <QTemporaryDir>
#include <QtTest>

using Distribution = QList<QPair<double, int>>;

class TestSurvey : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // The location returned by CreateTestDatabase; twoWorkstationsAtOnce opens its second
    // connection to the same database with it.
    QString FWhere;
    // The lowest ORGVYX_1 key other than -1; initTestCase requires it to be positive.
    int FKind = 0;
    // A fixed date, so VotesToday is predictable; asking for the next day must count 0.
    const QDate FToday{2019, 3, 10};

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FWhere = CreateTestDatabase(FDir.path());
        TQuery q(QStringLiteral("SELECT MIN(Id_ORGVYX_1) FROM ORGVYX_1 WHERE Id_ORGVYX_1 <> -1"));
        q.Open();
        FKind = q.Field(0).toInt();
        QVERIFY(FKind > 0);
    }
    void cleanupTestCase() { Connector().Close(); }

    // One person, one proposal per kind; secondary values added once, edits change only what is given.
    void proposals()
    {
        // Selects which survey call a step makes.
        enum Step { Add, AddSecondary, Edit };
        struct TStep {
            Step What;
            int Person;
            QVariant Main, Secondary;
            int Expected; // the result enum's value, or 1/0 for an edit
        };
        using A = TSurvey::TAddResult;
        using S = TSurvey::TSecondaryResult;
        // A null QVariant means that no value was given for that box.
        const QVariant none;
        // Trace: a secondary value without a main one is refused; person 1 adds 10 and cannot add
        // again; person 2 has no proposal for a secondary value yet; person 1 adds a secondary
        // value once only; persons 2 and 3 add; the edit for person 4 finds nothing; then person
        // 1's secondary value becomes 8 and person 3's main value becomes 12.
        const QList<TStep> steps = {
            {Add, 1, none, 5.0, int(A::NoMainValue)},
            {Add, 1, 10.0, none, int(A::Added)},
            {Add, 1, 12.0, none, int(A::AlreadyVoted)},
            {AddSecondary, 2, none, 5.0, int(S::NoProposal)},
            {AddSecondary, 1, none, 5.0, int(S::Added)},
            {AddSecondary, 1, none, 6.0, int(S::AlreadyComplete)},
            {Add, 2, 10.0, 7.0, int(A::Added)},
            {Add, 3, 14.0, none, int(A::Added)},
            {Edit, 4, 1.0, none, 0},
            {Edit, 1, none, 8.0, 1},
            {Edit, 3, 12.0, none, 1},
        };
        TSurvey survey(TCategory::OrgVyx);
        for (int i = 0; i < steps.size(); ++i) {
            const TStep &s = steps[i];
            // -1 matches no expected value, so a step that no case handles fails.
            int got = -1;
            switch (s.What) {
            case Add: got = int(survey.Add(FKind, s.Person, s.Main, s.Secondary, FToday)); break;
            case AddSecondary: got = int(survey.AddSecondary(FKind, s.Person, s.Secondary.toDouble())); break;
            case Edit: got = survey.Edit(FKind, s.Person, s.Main, s.Secondary) ? 1 : 0; break;
            }
            // On a mismatch the message names the step, counted from 1, and the result actually
            // returned.
            QVERIFY2(got == s.Expected, qPrintable(QStringLiteral("step %1: %2").arg(i + 1).arg(got)));
        }
        const TSurveySummary sum = survey.Summary(FKind, 1, FToday);
        // Persons 1, 2 and 3 have proposals; the refused steps added none.
        QCOMPARE(sum.Votes, 3);
        QCOMPARE(sum.VotesToday, 3);
        // Main values: 10 from persons 1 and 2, and 12 from person 3, whose 14 the edit replaced.
        QCOMPARE(sum.Main, (Distribution{{10.0, 2}, {12.0, 1}}));
        // Secondary values: 7 from person 2 and 8 from person 1, which replaced the 5.
        QCOMPARE(sum.Secondary, (Distribution{{7.0, 1}, {8.0, 1}}));
        QVERIFY(sum.HasOwn);
        QCOMPARE(sum.OwnMain.toDouble(), 10.0);
        QCOMPARE(sum.OwnSecondary.toDouble(), 8.0);
        // All proposals carry FToday, so the next day counts none as today's.
        QCOMPARE(survey.Summary(FKind, 1, FToday.addDays(1)).VotesToday, 0);
        // Person 9 never proposed, so the summary has no own values.
        QVERIFY(!survey.Summary(FKind, 9, FToday).HasOwn);
        QCOMPARE(survey.KindsWithProposals(), QList<int>{FKind});
        // Keys come from the table, one after the other.
        TQuery keys(QStringLiteral("SELECT Id_OPORGVYX FROM OPORGVYX ORDER BY Id_OPORGVYX"));
        keys.Open();
        QCOMPARE(keys.RecordCount(), 3);
        // Three distinct ascending keys end at the first plus 2 only when no key between them was
        // skipped.
        QCOMPARE(keys.Value(2, 0).toInt(), keys.Value(0, 0).toInt() + 2);
    }

    // A super-user's login has no person (-1): each write is refused and nothing reaches the tables the
    // norm computation counts.
    void noPersonCannotVote_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("add") << 0;
        QTest::newRow("add secondary") << 1;
        QTest::newRow("edit") << 2;
    }
    void noPersonCannotVote()
    {
        // Picks which of the three writes is tried with person -1.
        QFETCH(int, step);
        TSurvey survey(TCategory::OrgVyx);
        // Counts stored proposals with a negative person; after the refused write it must still be
        // 0.
        const auto count = [] {
            TQuery q(QStringLiteral("SELECT COUNT(*) FROM OPORGVYX WHERE Person_ID < 0"));
            q.Open();
            return q.Field(0).toInt();
        };
        try {
            switch (step) {
            case 0: survey.Add(FKind, -1, 10.0, 3.0, FToday); break;
            case 1: survey.AddSecondary(FKind, -1, 3.0); break;
            default: survey.Edit(FKind, -1, 10.0, QVariant()); break;
            }
            // Reached only when the write returned instead of throwing.
            QFAIL("the write without a person was accepted");
        } catch (const EKelvaroError &e) {
            QCOMPARE(e.Message(), TSurvey::NoPersonText());
        }
        QCOMPARE(count(), 0);
    }

    // Two workstations add proposals at once: the other one's insert is still uncommitted while this
    // one adds (on the embedded engine, which has one writer, it commits first). Each row gets a key
    // of its own from the database, and neither waits for the other's key.
    void twoWorkstationsAtOnce()
    {
        const int kind = ScalarKind(QStringLiteral("SELECT MIN(Id_NAVMET_1) FROM NAVMET_1 WHERE Id_NAVMET_1 <> -1"));
        QSqlDatabase shared = Connector().Database();
        SetLockWait(shared, 2000);
        {
            // Opened inside the block, so this handle and the transaction are destroyed before
            // CloseNamed removes the connection.
            QSqlDatabase other = OpenTestConnection(FWhere, QStringLiteral("other"));
            TTransaction tx(other);
            TQuery insert(other);
            // Runs the catalogued insert directly on the second connection for person 21, outside
            // TSurvey.
            insert.SetSQL(TStatementCatalogue::Find(QStringLiteral("Survey.NAVMET.Insert")));
            insert.Param(QStringLiteral("Main"), 4.0)
                .Param(QStringLiteral("Secondary"), QVariant())
                .Param(QStringLiteral("Person"), 21)
                .Param(QStringLiteral("Kind"), kind)
                .Param(QStringLiteral("Today"), FToday);
            insert.ExecSQL();
            // On the embedded engine the other transaction commits before this one's Add; on a
            // server it stays open across the Add, so the two inserts overlap.
            if (!TestOnServer())
                tx.Commit();
            // Person 22 is added on the shared connection while the other insert may still be
            // uncommitted; it must return Added and not wait for the other key.
            QCOMPARE(TSurvey(TCategory::NavMet).Add(kind, 22, 6.0, QVariant(), FToday), TSurvey::TAddResult::Added);
            if (TestOnServer())
                tx.Commit();
        }
        TConnector::CloseNamed(QStringLiteral("other"));
        // Person 23 is added after the other connection is closed, so the survey goes on working
        // alone.
        QCOMPARE(TSurvey(TCategory::NavMet).Add(kind, 23, 8.0, QVariant(), FToday), TSurvey::TAddResult::Added);
        TQuery rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Id_OPNAVMET), MIN(Person_ID), MAX(Person_ID) "
                                   "FROM OPNAVMET"));
        rows.Open();
        // Persons 21, 22 and 23 give three rows with three distinct keys.
        QCOMPARE(rows.Field(0).toInt(), 3);
        QCOMPARE(rows.Field(1).toInt(), 3);
        QCOMPARE(rows.Field(2).toInt(), 21);
        QCOMPARE(rows.Field(3).toInt(), 23);
    }

private:
    // Returns the first column of the query's current row.
    static int ScalarKind(const QString &sql)
    {
        TQuery q(sql);
        q.Open();
        return q.Field(0).toInt();
    }
};

QTEST_MAIN(TestSurvey)
#include "tst_survey.moc"
