/*
 * Runs each test once per layer, Direct and Qt, through the data rows, on one embedded database
 * opened in initTestCase. Table T keeps V free of text and blob values through a CHECK, so binding
 * a non-numeric string to V fails inside the database. writesAndReads empties T first and then
 * inserts, updates and selects through TBulkStatement. It checks the rows, the affected counts and
 * the number of statements TQuery::ExecutedStatements counted. errorsCarryTheStatement checks that
 * a failure reports the statement text and leaves the statement usable.
 */
#include "db/bulkstatement.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The bulk statement gives the same rows, counts and errors whether it goes straight to SQLite
// or through the Qt layer the server engines use.
class TestBulkStatement : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Open for every test function; reset in cleanupTestCase before the named connection is
    // closed.
    QSqlDatabase FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        TConnectionInfo info;
        info.FServer = FDir.filePath(QStringLiteral("b.db"));
        FDb = TConnector::OpenNamed(info, QStringLiteral("bulk"));
        QVERIFY(QSqlQuery(FDb).exec(QStringLiteral(
            "CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT, V REAL CHECK (typeof(V) NOT IN ('text', 'blob')))")));
    }
    void cleanupTestCase()
    {
        // The handle is dropped before CloseNamed so no copy of the connection is still in use
        // when it is removed.
        FDb = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("bulk"));
    }

    void writesAndReads_data()
    {
        QTest::addColumn<int>("layer");
        QTest::newRow("direct") << int(TBulkStatement::TLayer::Direct);
        QTest::newRow("qt") << int(TBulkStatement::TLayer::Qt);
    }
    void writesAndReads()
    {
        QFETCH(int, layer);
        const auto l = TBulkStatement::TLayer(layer);
        // Each data row starts from an empty T; on an empty table the new IDs start again at 1,
        // which the ID checks below rely on.
        QVERIFY(QSqlQuery(FDb).exec(QStringLiteral("DELETE FROM T")));
        const quint64 before = TQuery::ExecutedStatements();
        {
            TBulkStatement ins(FDb, QStringLiteral("INSERT INTO T (Name, V) VALUES (?, ?), (?, ?)"), l);
            // The quote and the DROP are only bound data; the final check reads the text back
            // unchanged.
            ins.Bind(0, QStringLiteral("Їжак'; DROP TABLE T; --")).Bind(1, 2.5).Bind(2, QStringLiteral("Б")).BindNull(3);
            // Two VALUES tuples make 2 rows per Exec. After the rebind the rows are IDs 1: 2.5, 2:
            // Б/NULL, 3: 7, 4: Б/NULL.
            QCOMPARE(ins.Exec(), 2);
            // Values stay bound: only the changed one is bound again.
            ins.Bind(1, 7);
            QCOMPARE(ins.Exec(), 2);
        }
        {
            TBulkStatement upd(FDb, QStringLiteral("UPDATE T SET V = ? WHERE Name = ?"), l);
            // Both Б rows, IDs 2 and 4, get 1.25, which gives the expected values 2.5, 1.25, 7,
            // 1.25.
            QCOMPARE(upd.Bind(0, 1.25).Bind(1, QStringLiteral("Б")).Exec(), 2);
            QCOMPARE(upd.Bind(1, QStringLiteral("нікого")).Exec(), 0);
        }
        TBulkStatement sel(FDb, QStringLiteral("SELECT ID, Name, V FROM T WHERE ID > ? ORDER BY ID"), l);
        sel.Bind(0, 0).Open();
        QList<double> values;
        int rows = 0;
        while (sel.Next()) {
            ++rows;
            QVERIFY(!sel.IsNull(0));
            values << (sel.IsNull(2) ? -1.0 : sel.Double(2));
        }
        QCOMPARE(rows, 4);
        QCOMPARE(values, (QList<double>{2.5, 1.25, 7.0, 1.25}));
        QVERIFY(!sel.Next());
        // Opened again, the same statement gives its rows again.
        sel.Bind(0, 2).Open();
        QVERIFY(sel.Next());
        QCOMPARE(sel.Int(0), 3);
        // Six counted runs: two inserts, two updates and two opens of the select.
        QCOMPARE(TQuery::ExecutedStatements() - before, quint64(6));
        QSqlQuery check(FDb);
        QVERIFY(check.exec(QStringLiteral("SELECT Name FROM T ORDER BY ID LIMIT 1")) && check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("Їжак'; DROP TABLE T; --"));
    }

    void errorsCarryTheStatement_data() { writesAndReads_data(); }
    void errorsCarryTheStatement()
    {
        QFETCH(int, layer);
        const auto l = TBulkStatement::TLayer(layer);
        TBulkStatement ins(FDb, QStringLiteral("INSERT INTO T (Name, V) VALUES (?, ?)"), l);
        // "2,5" holds a comma, so it stays text and the CHECK on V rejects it.
        ins.Bind(0, QStringLiteral("a")).Bind(1, QStringLiteral("2,5"));
        try {
            ins.Exec();
            QFAIL("text in a numeric column was accepted");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(QLatin1String("CHECK")), qPrintable(e.Message()));
            QCOMPARE(e.Statement(), ins.Text());
        }
        // The statement stays usable after a failure.
        QCOMPARE(ins.Bind(1, 3.0).Exec(), 1);
        // A statement that cannot be prepared throws already in the constructor.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TBulkStatement(FDb, QStringLiteral("SELECT nothing FROM nowhere"), l));
    }
};

QTEST_GUILESS_MAIN(TestBulkStatement)
#include "tst_bulkstatement.moc"
