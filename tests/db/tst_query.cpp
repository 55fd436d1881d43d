/*
 * Tests TQuery on the shared test database, which initTestCase creates once. Named parameters bind
 * case-insensitively and keep text literal, and field lookup ignores case. A missing parameter,
 * table or field raises EDatabaseError. On a server, each distinct SQL text is prepared once per
 * connection. The location returned by CreateTestDatabase is kept in FWhere, so the server test
 * can reopen the same database after each Close.
 */
#include "common/testdb.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcache.h"
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The query object on an embedded database: binding, buffering, errors.
class TestQuery : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString FWhere;

    // Counts the statements prepared in the current PostgreSQL session through the
    // pg_prepared_statements view. Returns -1 when the query fails or yields no row.
    static int ServerPreparedStatements()
    {
        QSqlQuery q(Connector().Database());
        if (!q.exec(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FWhere = CreateTestDatabase(FDir.path());
        QVERIFY(QSqlQuery(Connector().Database())
                    .exec(QStringLiteral("CREATE TABLE T (%1, Name TEXT, D TEXT, V REAL)").arg(TestKeyColumn(QStringLiteral("ID")))));
    }
    void cleanupTestCase() { Connector().Close(); }

    void bindsAndReadsBack()
    {
        TQuery ins;
        ins.SetSQL(QStringLiteral("INSERT INTO T (Name, D, V) VALUES (:Name, :D, :V)"));
        // The name holds a quote and an SQL comment, so reading it back unchanged shows it went in
        // as a value. The lowercase "d" still fills :D.
        ins.Param(QStringLiteral("Name"), QStringLiteral("Їжак'; DROP TABLE T; --"))
            .Param(QStringLiteral("d"), QDate(2018, 9, 1))
            .Param(QStringLiteral("V"), 2.5);
        QCOMPARE(ins.ExecSQL(), 1);

        TQuery q;
        // One Param call with "NAME" must fill both :Name and :name. The result has both V and v
        // columns.
        q.SetSQL(QStringLiteral("SELECT Name, D, V, V AS v FROM T WHERE Name = :Name AND Name = :name"));
        q.Param(QStringLiteral("NAME"), QStringLiteral("Їжак'; DROP TABLE T; --"));
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        // Field lookup ignores case: "name" finds the Name column.
        QCOMPARE(q.FieldByName(QStringLiteral("name")).toString(), QStringLiteral("Їжак'; DROP TABLE T; --"));
        QCOMPARE(q.FieldByName(QStringLiteral("D")).toString(), QStringLiteral("2018-09-01"));
        QCOMPARE(q.FieldByName(QStringLiteral("V")).toDouble(), 2.5);
        q.Next();
        QVERIFY(q.Eof());
    }

    void errorsAreRaised()
    {
        TQuery q;
        // A parameter left unbound makes Open throw rather than run with a null.
        q.SetSQL(QStringLiteral("SELECT * FROM T WHERE ID = :Missing"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());
        q.SetSQL(QStringLiteral("SELECT * FROM NoSuchTable"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());
        q.SetSQL(QStringLiteral("SELECT 1 AS A"));
        q.Open();
        // An unknown field name throws rather than returning an empty value.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.FieldByName(QStringLiteral("B")));
    }

    // On the server a statement run again is the one prepared the first time, on every connection
    // anew: a reopened connection prepares afresh instead of asking for a statement its new session
    // never had.
    void serverStatementsAreKeptPerConnection()
    {
        if (!TestOnServer())
            QSKIP("the embedded engine prepares in-process");
        const QString sql = QStringLiteral("SELECT count(*) AS N FROM T WHERE V > :V");
        // In each of two sessions, three runs with different values must add exactly one to the
        // cache's prepared count and one statement on the server. Closing and reopening starts a
        // new session, where the count must grow by one again, so no statement from the closed
        // session is reused.
        for (int session = 0; session < 2; ++session) {
            const quint64 prepared = TStatementCache::Prepared();
            const int onServer = ServerPreparedStatements();
            for (int i = 0; i < 3; ++i) {
                TQuery q(sql);
                q.Param(QStringLiteral("V"), i);
                q.Open();
                QVERIFY(q.FieldByName(QStringLiteral("N")).toInt() >= 0);
            }
            QCOMPARE(TStatementCache::Prepared(), prepared + 1);
            QCOMPARE(ServerPreparedStatements(), onServer + 1);
            Connector().Close();
            OpenTestDatabase(FWhere);
        }
    }
};

QTEST_MAIN(TestQuery)
#include "tst_query.moc"
