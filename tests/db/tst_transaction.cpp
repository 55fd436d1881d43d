#include "common/testdb.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/transaction.h"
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
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
