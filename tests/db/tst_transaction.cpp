#include "common/testdb.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/transaction.h"
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The transaction scope: commits what it is told to, undoes what it is left with, nests as a
// savepoint, and with the immediate lock keeps a second writer out before the first one reads.
class TestTransaction : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QSqlDatabase FDb;

    int Count()
    {
        QSqlQuery q(FDb);
        q.exec(QStringLiteral("SELECT COUNT(*) FROM T"));
        return q.next() ? q.value(0).toInt() : -1;
    }
    void Insert(int v) { QVERIFY(QSqlQuery(FDb).exec(QStringLiteral("INSERT INTO T VALUES (%1)").arg(v))); }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FDb = CreateNamedTestDatabase(FDir.path(), QStringLiteral("t"), QStringLiteral("tx"));
        QVERIFY(QSqlQuery(FDb).exec(QStringLiteral("CREATE TABLE T (V INTEGER)")));
    }
    void cleanupTestCase()
    {
        FDb = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("tx"));
        TConnector::CloseNamed(QStringLiteral("tx2"));
    }
    void init() { QVERIFY(QSqlQuery(FDb).exec(QStringLiteral("DELETE FROM T"))); }

    void commitsAndRollsBackOnExit()
    {
        {
            TTransaction t(FDb);
            Insert(1);
            t.Commit();
        }
        QCOMPARE(Count(), 1);
        try {
            TTransaction t(FDb);
            Insert(2);
            throw EKelvaroError(QStringLiteral("midway"));
        } catch (const EKelvaroError &) {
        }
        QCOMPARE(Count(), 1);
    }

    void nestedScopeIsASavepoint()
    {
        TTransaction outer(FDb);
        Insert(1);
        {
            TTransaction inner(FDb);
            QVERIFY(inner.IsNested());
            Insert(2);
        } // left without commit: only the inner row goes
        QCOMPARE(Count(), 1);
        {
            TTransaction inner(FDb);
            Insert(3);
            inner.Commit();
        }
        outer.Rollback();
        QCOMPARE(Count(), 0);
        TTransaction again(FDb); // the depth went back to zero: a new outer scope
        QVERIFY(!again.IsNested());
    }

    void immediateLockKeepsSecondWriterOut()
    {
        QSqlDatabase other = OpenNamedTestDatabase(FDir.path(), QStringLiteral("t"), QStringLiteral("tx2"));
        SetLockWait(other, 0);
        TTransaction t(FDb, TTransaction::TLock::Immediate);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TTransaction(other, TTransaction::TLock::Immediate));
        t.Commit();
        TTransaction second(other, TTransaction::TLock::Immediate);
        second.Commit();
    }

    // The connection goes away inside a scope (the server cut it, or it was closed): leaving the
    // scope sends nothing more to it (the driver would warn of a closed database) and the scope's
    // depth is released, so the next scope on the connection is an outer one again.
    void scopeOnACutConnectionEndsQuietly()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        const QString name = QStringLiteral("tx3");
        QSqlDatabase cut = OpenNamedTestDatabase(FDir.path(), QStringLiteral("t"), name);
        {
            TTransaction outer(cut);
            TTransaction inner(cut);
            QVERIFY(inner.IsNested());
            if (TestOnServer()) {
                QSqlQuery pid(cut);
                QVERIFY(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
                QSqlQuery kill(FDb);
                QVERIFY(kill.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.value(0).toInt())));
                QVERIFY(!QSqlQuery(cut).exec(QStringLiteral("INSERT INTO T VALUES (1)")));
            } else {
                cut.close();
            }
            QVERIFY(!cut.isOpen());
        }
        QVERIFY(!TTransaction::OpenOn(name));
        cut = QSqlDatabase();
        TConnector::CloseNamed(name);
        QCOMPARE(Count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
