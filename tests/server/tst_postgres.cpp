#include "common/adminrun.h"
#include "db/admindatabase.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/serverobjects.h"
#include "db/sqldialect.h"
#include "db/statementcatalogue.h"
#include "server/embeddeddatabase.h"
#include "server/schema.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

// The program on a PostgreSQL server: every catalogued statement as the server receives it, the
// schema the program creates there, and the same ratings as on the embedded database.
// KELVARO_TEST_PG_URI names a database of a server on which this test may create and drop its own
// databases (postgresql://user@/postgres?host=/socket/folder&port=N); without it the tests skip.
class TestPostgres : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString FUri;

    // The URI of a database of the same server under another name.
    QString UriOf(const QString &database) const
    {
        const qsizetype query = FUri.indexOf(QLatin1Char('?'));
        const QString base = query < 0 ? FUri : FUri.left(query);
        const QString tail = query < 0 ? QString() : FUri.mid(query);
        const qsizetype path = base.indexOf(QLatin1Char('/'), base.indexOf(QLatin1String("//")) + 2);
        return (path < 0 ? base : base.left(path)) + QLatin1Char('/') + database + tail;
    }

    // A new empty database of this test; its URI.
    QString FreshDatabase(const QString &name)
    {
        const QString database = QStringLiteral("kt_pgcore_") + name;
        {
            QSqlDatabase m = TAdminDatabase::Open(FUri, QStringLiteral("pg.maintenance"), false);
            QSqlQuery q(m);
            if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database))
                || !q.exec(QStringLiteral("CREATE DATABASE %1").arg(database)))
                throw EDatabaseError(q.lastError().text());
        }
        TConnector::CloseNamed(QStringLiteral("pg.maintenance"));
        return UriOf(database);
    }

    static QString Rows(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql))
            return q.lastError().text();
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            rows << cells.join(QLatin1Char('\t'));
        }
        return rows.join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FUri = qEnvironmentVariable("KELVARO_TEST_PG_URI");
    }
    void init()
    {
        if (FUri.isEmpty())
            QSKIP("No PostgreSQL server for this run: set KELVARO_TEST_PG_URI to a database URI on a server where "
                  "the test may create databases");
    }

    // Every catalogued statement, rewritten for PostgreSQL, is accepted by the server against the
    // schema the program creates there (PREPARE checks names, types and functions); a batch's parts
    // in order, in a transaction that is rolled back. A procedure is the program's own.
    void everyStatementPrepares()
    {
        const QString uri = FreshDatabase(QStringLiteral("statements"));
        QSqlDatabase db = TAdminDatabase::Open(uri, QStringLiteral("pg.statements"), false);
        TEmbeddedDatabase::Prepare(db);
        const QList<TStatementEntry> all = TStatementCatalogue::All();
        QVERIFY(!all.isEmpty());
        QStringList failures;
        for (const TStatementEntry &e : all) {
            const TSqlTranslation t = TSqlDialect::Rewrite(e.Text, TSqlEngine::sePostgres);
            if (t.Kind == TSqlTranslation::tkProcedure) {
                if (!TServerObjects::FindProcedure(t.Procedure))
                    failures << e.Name + QStringLiteral(": no procedure ") + t.Procedure;
                continue;
            }
            QVERIFY(db.transaction());
            for (const QString &text : t.Statements) {
                QSqlQuery q(db);
                const QString head = text.section(QLatin1Char(' '), 0, 0).toUpper();
                // The server prepares only queries and data changes; a table a batch creates is made.
                const bool ok = head == QLatin1String("CREATE") || head == QLatin1String("DROP") ? q.exec(text)
                                                                                                  : q.prepare(text);
                if (!ok) {
                    failures << e.Name + QStringLiteral(": ") + q.lastError().text() + QStringLiteral("\n    ") + text;
                    break;
                }
            }
            db.rollback();
        }
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("pg.statements"));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // init on a fresh server database, then check; a second init changes nothing; names compare
    // without regard to case, logins exactly; keys come from the server after the reference data.
    void initCreatesSchemaAndReferenceData()
    {
        const QString uri = FreshDatabase(QStringLiteral("init"));
        QString out, err;
        QCOMPARE(RunAdminCommand(QStringLiteral("init"), {QStringLiteral("--db"), uri}, &out, &err), 0);
        QCOMPARE(RunAdminCommand(QStringLiteral("init"), {QStringLiteral("--db"), uri}, &out, &err), 0);
        QCOMPARE(RunAdminCommand(QStringLiteral("check"), {QStringLiteral("--db"), uri}, &out, &err), 0);
        QSqlDatabase db = TAdminDatabase::Open(uri, QStringLiteral("pg.init"), false);
        QCOMPARE(TSchema::DatabaseVersion(db), TSchema::CodeVersion());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP) VALUES (900, 'Кафедра історії')")));
        QCOMPARE(Rows(db, QStringLiteral("SELECT ID_SP FROM DOSU_1 WHERE __SP = 'КАФЕДРА ІСТОРІЇ'")), QStringLiteral("900"));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO AUTORIZACIA (Login, Person_ID) VALUES ('Petro', 1)")));
        QCOMPARE(Rows(db, QStringLiteral("SELECT count(*) FROM AUTORIZACIA WHERE Login = 'petro'")), QStringLiteral("0"));
        // Reference rows came with their keys; a new row gets the next one, not a doubled key.
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO DSZSK_2 (G_SZSK) VALUES ('Нова група')")), qPrintable(q.lastError().text()));
        QCOMPARE(Rows(db, QStringLiteral("SELECT count(*) FROM DSZSK_2 WHERE Id_DSZSK_2 > (SELECT max(Id_DSZSK_2) - 1 FROM DSZSK_2 "
                                         "WHERE G_SZSK <> 'Нова група')")),
                 QStringLiteral("2"));
        // A doubled rating key is refused by the server.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R) VALUES (1, '2025-2026', 1)")));
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R) VALUES (1, '2025-2026', 2)")));
        q.finish();
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("pg.init"));
    }

    // The same seed gives the same demo university (its staff register as well) and, after a full
    // recalculation, the same ratings on the server as on the embedded database (sums may differ in
    // the last bits: the engines add in different orders).
    void ratingsMatchEmbedded()
    {
        const QString uri = FreshDatabase(QStringLiteral("ratings"));
        const QString file = FDir.filePath(QStringLiteral("ratings.db"));
        const QString year = QStringLiteral("2025-2026");
        for (const QString &db : {uri, file}) {
            QString out, err;
            QCOMPARE(RunAdminCommand(QStringLiteral("init"), {QStringLiteral("--db"), db}, &out, &err), 0);
            QVERIFY2(RunAdminCommand(QStringLiteral("demo"),
                                     {QStringLiteral("--db"), db, QStringLiteral("--seed"), QStringLiteral("5"),
                                      QStringLiteral("--staff"), QStringLiteral("60"), QStringLiteral("--year"), year,
                                      QStringLiteral("--logins"),
                                      FDir.filePath(db == file ? QStringLiteral("lite-logins.txt") : QStringLiteral("pg-logins.txt"))},
                                     &out, &err) == 0,
                     qPrintable(err));
            QVERIFY2(RunAdminCommand(QStringLiteral("recalc"), {QStringLiteral("--db"), db, QStringLiteral("--year"), year},
                                     &out, &err) == 0,
                     qPrintable(err));
        }
        const QStringList queries = {
            QStringLiteral("SELECT Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R, K_n_m, K_n_i, K_o_v FROM REJTING_NPP "
                           "ORDER BY Id_Person, Teach_years"),
            QStringLiteral("SELECT Id_Person, Teach_years, R_kaf FROM REJTING_KAF ORDER BY Id_Person, Teach_years"),
            QStringLiteral("SELECT Id_Person, Teach_years, R_zavkaf FROM REJTING_ZAVKAF ORDER BY Id_Person, Teach_years"),
            // The whole demo came over, the part written after a read included.
            QStringLiteral("SELECT ID, FIO FROM SenvitEmployees ORDER BY ID")};
        QSqlDatabase pg = TAdminDatabase::Open(uri, QStringLiteral("pg.ratings"), false);
        QSqlDatabase lite = TAdminDatabase::Open(file, QStringLiteral("lite.ratings"), false);
        for (const QString &sql : queries) {
            const QStringList a = Rows(pg, sql).split(QLatin1Char('\n'));
            const QStringList b = Rows(lite, sql).split(QLatin1Char('\n'));
            QCOMPARE(a.size(), b.size());
            QVERIFY(a.size() > 1);
            for (int r = 0; r < a.size(); ++r) {
                const QStringList x = a[r].split(QLatin1Char('\t'));
                const QStringList y = b[r].split(QLatin1Char('\t'));
                QCOMPARE(x.mid(0, 2), y.mid(0, 2)); // the same keys
                QCOMPARE(x.size(), y.size());
                for (int c = 2; c < x.size(); ++c) {
                    QCOMPARE(x[c].isEmpty(), y[c].isEmpty());
                    const double u = x[c].toDouble(), v = y[c].toDouble();
                    QVERIFY2(std::abs(u - v) <= 1e-9 * std::max(1.0, std::abs(v)),
                             qPrintable(QStringLiteral("%1 | %2").arg(a[r], b[r])));
                }
            }
        }
        pg = QSqlDatabase();
        lite = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("pg.ratings"));
        TConnector::CloseNamed(QStringLiteral("lite.ratings"));
    }
};

QTEST_MAIN(TestPostgres)
#include "tst_postgres.moc"
