#include "common/testdb.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The query object on an embedded database: binding, buffering, errors.
class TestQuery : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        QVERIFY(QSqlQuery(Connector().Database())
                    .exec(QStringLiteral("CREATE TABLE T (%1, Name TEXT, D TEXT, V REAL)").arg(TestKeyColumn(QStringLiteral("ID")))));
    }
    void cleanupTestCase() { Connector().Close(); }

    void bindsAndReadsBack()
    {
        TQuery ins;
        ins.SetSQL(QStringLiteral("INSERT INTO T (Name, D, V) VALUES (:Name, :D, :V)"));
        ins.Param(QStringLiteral("Name"), QStringLiteral("Їжак'; DROP TABLE T; --"))
            .Param(QStringLiteral("d"), QDate(2018, 9, 1))
            .Param(QStringLiteral("V"), 2.5);
        QCOMPARE(ins.ExecSQL(), 1);

        TQuery q;
        q.SetSQL(QStringLiteral("SELECT Name, D, V, V AS v FROM T WHERE Name = :Name AND Name = :name"));
        q.Param(QStringLiteral("NAME"), QStringLiteral("Їжак'; DROP TABLE T; --"));
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.FieldByName(QStringLiteral("name")).toString(), QStringLiteral("Їжак'; DROP TABLE T; --"));
        QCOMPARE(q.FieldByName(QStringLiteral("D")).toString(), QStringLiteral("2018-09-01"));
        QCOMPARE(q.FieldByName(QStringLiteral("V")).toDouble(), 2.5);
        q.Next();
        QVERIFY(q.Eof());
    }

    void errorsAreRaised()
    {
        TQuery q;
        q.SetSQL(QStringLiteral("SELECT * FROM T WHERE ID = :Missing"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());
        q.SetSQL(QStringLiteral("SELECT * FROM NoSuchTable"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());
        q.SetSQL(QStringLiteral("SELECT 1 AS A"));
        q.Open();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.FieldByName(QStringLiteral("B")));
    }
};

QTEST_MAIN(TestQuery)
#include "tst_query.moc"
