/*
 * Tests the database connector. Connection strings for the SQL Server and PostgreSQL kinds are
 * built and parsed back. The admin tool's --db value is parsed into connection info. Reconnection
 * is watched through the info notifier's Shown and Hidden signals, and a failed statement is
 * matched against the reconnection outcome. Every test shares the process-wide Connector() object
 * and one temporary directory. cleanup() closes that shared connection after each test, and
 * UseEmbedded rewrites its connection info before a Reconnect call. Several tests also check that
 * a named probe connection is gone from QSqlDatabase afterwards, even when opening failed.
 */
#include "db/connectionthread.h"
#include "db/admindatabase.h"
#include "db/connector.h"
#include "db/errors.h"
#include "ui/infowindow.h"
#include "db/query.h"
#include "db/settings.h"
#include "ui/connectorwindows.h"
#include <QApplication>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

// Connection strings, background connection tests, reconnection and the error contract around it.
class TestConnector : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    // Fills only the kind and the four strings and leaves every other field at its default, so a
    // test varies just these. The PostgreSQL tests change FKind afterwards.
    static TConnectionInfo Server(const QString &server, const QString &db, const QString &login, const QString &pass)
    {
        TConnectionInfo i;
        i.FKind = TSqlEngine::seSqlServer;
        i.FServer = server;
        i.FDb = db;
        i.FLogin = login;
        i.FPass = pass;
        return i;
    }
    // Works on the shared connector's info by reference, so the next Reconnect reads it. Resetting
    // to a default-constructed info first drops any kind, login, password or TLS mode left by an
    // earlier test, and keeps only the path, the same form embeddedTestConnection builds.
    void UseEmbedded(const QString &path)
    {
        TConnectionInfo &i = Connector().ConnectionInfo();
        i = TConnectionInfo();
        i.FServer = path;
    }

private slots:
    void initTestCase()
    {
        // The temporary directory must exist before any data row uses FDir. The windows are
        // installed once for the whole run, so the reconnect tests can see InfoWindow() while
        // retrying.
        QVERIFY(FDir.isValid());
        InstallConnectorWindows();
    }
    // Runs after every test, so a connection opened by one test never carries into the next. The
    // Reconnect and TryReconnectOnError checks rely on starting closed.
    void cleanup() { Connector().Close(); }

    // Each password holds characters that matter in an ODBC string (a semicolon with keys after
    // it, unbalanced closing braces, equals signs, edge spaces) or Cyrillic text. The port row
    // keeps the comma form of the server. The test adds the database name "rating;x" to every row.
    void connectionStringQuoting_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("pass");
        QTest::newRow("semicolon injects nothing") << QStringLiteral("db1") << QStringLiteral("x;SERVER=evil;UID=sa");
        QTest::newRow("closing brace") << QStringLiteral("db1") << QStringLiteral("a}b}};{c");
        QTest::newRow("equals and spaces") << QStringLiteral("db1") << QStringLiteral(" p = q ");
        QTest::newRow("server with port") << QStringLiteral("10.1.2.3,1444") << QStringLiteral("p");
        QTest::newRow("ukrainian") << QStringLiteral("сервер") << QStringLiteral("пароль");
    }
    void connectionStringQuoting()
    {
        QFETCH(QString, server);
        QFETCH(QString, pass);
        // The round trip is the real check. Whatever quoting the builder uses, parsing must give
        // back each field exactly, so a semicolon or brace inside a value can never start a new
        // key.
        const QString s = TConnector::BuildConncetionString(Server(server, QStringLiteral("rating;x"), QStringLiteral("client"), pass));
        // The driver name and the protocol and charset options are fixed text outside the quoted
        // fields, at both ends of every string.
        QVERIFY(s.startsWith(QLatin1String("DRIVER={FreeTDS};SERVER=")));
        QVERIFY(s.endsWith(QLatin1String(";TDS_Version=7.4;ClientCharset=UTF-8")));
        const TConnectionInfo back = TConnector::ParseConnectionString(s);
        QCOMPARE(back.FKind, TSqlEngine::seSqlServer);
        QCOMPARE(back.FServer, server);
        QCOMPARE(back.FDb, QStringLiteral("rating;x"));
        QCOMPARE(back.FLogin, QStringLiteral("client"));
        QCOMPARE(back.FPass, pass);
    }

    void controlCharactersAreRefused()
    {
        // A newline is refused outright with EKelvaroError rather than quoted. It is not treated
        // as a database error.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, TConnector::BuildConncetionString(
                                                    Server(QStringLiteral("s"), QStringLiteral("d"), QStringLiteral("u"), QStringLiteral("a\nb"))));
    }

    void digestLeavesPasswordOut()
    {
        // a and b differ only in the password, and a and c only in the database, so the hashes
        // below can tell whether stripping removes exactly the password.
        const QString a = TConnector::BuildConncetionString(Server(QStringLiteral("s"), QStringLiteral("rating"), QStringLiteral("u"), QStringLiteral("secret1")));
        const QString b = TConnector::BuildConncetionString(Server(QStringLiteral("s"), QStringLiteral("rating"), QStringLiteral("u"), QStringLiteral("other2")));
        const QString c = TConnector::BuildConncetionString(Server(QStringLiteral("s"), QStringLiteral("rating2"), QStringLiteral("u"), QStringLiteral("secret1")));
        QVERIFY(a.contains(QLatin1String("secret1")));
        QVERIFY(!TConnector::WithoutPassword(a).contains(QLatin1String("secret1")));
        // Both the value and the key are gone, whatever their case, so a stripped string shows no
        // trace of a password.
        QVERIFY(!TConnector::WithoutPassword(a).contains(QLatin1String("PWD"), Qt::CaseInsensitive));
        // Equal hashes for a and b show the digest of a stripped string identifies a connection
        // regardless of its password. Different hashes for a and c show that the other fields
        // still count.
        QCOMPARE(Sha256Hex(TConnector::WithoutPassword(a)), Sha256Hex(TConnector::WithoutPassword(b)));
        QVERIFY(Sha256Hex(TConnector::WithoutPassword(a)) != Sha256Hex(TConnector::WithoutPassword(c)));
    }

    // PostgreSQL's kind keeps every field through its string, a socket folder included.
    void postgresConnectionString_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("sslMode");
        // An empty TLS mode stands for the default and must come back empty. The socket row also
        // has an empty password, which must round-trip as empty.
        QTest::newRow("host and port, default TLS") << QStringLiteral("db.example.org,5433") << QStringLiteral("p;w}") << QString();
        QTest::newRow("socket folder") << QStringLiteral("/var/run/postgresql") << QString() << QString();
        QTest::newRow("relaxed TLS") << QStringLiteral("10.0.0.5") << QStringLiteral("пароль") << QStringLiteral("require");
    }
    void postgresConnectionString()
    {
        QFETCH(QString, server);
        QFETCH(QString, pass);
        QFETCH(QString, sslMode);
        TConnectionInfo info = Server(server, QStringLiteral("rating"), QStringLiteral("client"), pass);
        info.FKind = TSqlEngine::sePostgres;
        info.FSslMode = sslMode;
        const QString s = TConnector::BuildConncetionString(info);
        const TConnectionInfo back = TConnector::ParseConnectionString(s);
        QCOMPARE(back.FKind, TSqlEngine::sePostgres);
        QCOMPARE(back.FServer, server);
        QCOMPARE(back.FDb, QStringLiteral("rating"));
        QCOMPARE(back.FLogin, QStringLiteral("client"));
        QCOMPARE(back.FPass, pass);
        QCOMPARE(back.FSslMode, sslMode);
        // Only checked for a non-empty password, because an empty string is contained in every
        // string.
        QVERIFY(pass.isEmpty() || !TConnector::WithoutPassword(s).contains(pass));
    }

    // A TLS mode from the settings is one of libpq's, never more connection options; a server that
    // cannot be reached fails without echoing the password.
    void postgresOpenRefusesBadInput_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<QString>("message");
        // The mode row carries a libpq option after the mode word. The expected message names an
        // unknown TLS mode, so the extra text is refused rather than passed on.
        QTest::newRow("options smuggled in the mode") << QStringLiteral("127.0.0.1,1") << QStringLiteral("disable host=evil")
                                                      << QStringLiteral("Невідомий режим TLS");
        QTest::newRow("no server") << QString() << QString() << QStringLiteral("Не вказано сервер");
        // The empty expected message always matches contains(), so for this row only the check
        // that the password is absent applies.
        QTest::newRow("nothing listens") << QStringLiteral("127.0.0.1,1") << QString() << QString();
    }
    void postgresOpenRefusesBadInput()
    {
        QFETCH(QString, server);
        QFETCH(QString, sslMode);
        QFETCH(QString, message);
        // The password mixes a semicolon and a brace. Only its leading fragment is searched for,
        // so an echo in quoted or escaped form is still caught.
        TConnectionInfo info = Server(server, QStringLiteral("rating"), QStringLiteral("client"), QStringLiteral("Zx9;q}w"));
        info.FKind = TSqlEngine::sePostgres;
        info.FSslMode = sslMode;
        try {
            // Every row must throw EDatabaseError. Reaching QFAIL means the probe opened.
            TConnector::OpenNamed(info, QStringLiteral("pg-probe"));
            QFAIL("opened");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
            QVERIFY(!e.Message().contains(QLatin1String("Zx9")));
        }
        // A failed open must also remove the name it registered; otherwise "pg-probe" would stay
        // in QSqlDatabase's list of connections.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("pg-probe")));
    }

    // kelvaro-admin's --db: a file, PostgreSQL's URI as libpq reads it, or the ODBC form; a URI is
    // never a file name, and a password is never taken from the command line.
    void adminDatabaseValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("kind"); // -1: refused
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("sslMode");
        // The kind column holds the enum as an int, so -1 can mark a value that must be refused.
        const int lite = int(TSqlEngine::seSQLite), pg = int(TSqlEngine::sePostgres), ms = int(TSqlEngine::seSqlServer);
        QTest::newRow("file") << "/tmp/k.db" << lite << "/tmp/k.db" << "" << "" << "";
        // The colon comes after a slash, and the value is still expected to be read as a file
        // name, not as a scheme.
        QTest::newRow("relative file with a colon later") << "data/a:b.db" << lite << "data/a:b.db" << "" << "" << "";
        QTest::newRow("host and port") << "postgresql://rater@db.example.org:5433/kelvaro" << pg << "db.example.org,5433"
                                       << "kelvaro" << "rater" << "";
        QTest::newRow("short scheme, default port") << "postgres://rater@db/kelvaro" << pg << "db" << "kelvaro" << "rater" << "";
        // Percent-encoded slashes in the host give a socket folder. The port is joined to it after
        // a comma, the same "server,port" form the SQL Server kind uses.
        QTest::newRow("encoded socket folder") << "postgresql://rater@%2Fvar%2Frun%2Fpostgresql:5432/kelvaro" << pg
                                               << "/var/run/postgresql,5432" << "kelvaro" << "rater" << "";
        // An empty host with host and port given as parameters yields the same "folder,port"
        // server, and sslmode goes to FSslMode.
        QTest::newRow("socket as parameter") << "postgresql://rater@/kelvaro?host=/tmp/s&port=6000&sslmode=require" << pg
                                             << "/tmp/s,6000" << "kelvaro" << "rater" << "require";
        QTest::newRow("ukrainian database name") << "postgresql://rater@db/%D1%80%D0%B5%D0%B9%D1%82%D0%B8%D0%BD%D0%B3" << pg
                                                 << "db" << QStringLiteral("рейтинг") << "rater" << "";
        // A password is refused both in the user part and as a query parameter.
        QTest::newRow("password in the URI") << "postgresql://rater:secret@db/kelvaro" << -1 << "" << "" << "" << "";
        QTest::newRow("password as parameter") << "postgresql://rater@db/kelvaro?password=x" << -1 << "" << "" << "" << "";
        // Malformed and with a password: refused, and the password is in no message.
        QTest::newRow("password and a port out of range") << "postgresql://rater:secret@db:99999/kelvaro" << -1 << "" << "" << "" << "";
        QTest::newRow("password and a port of letters") << "postgresql://rater:secret@db:port/kelvaro" << -1 << "" << "" << "" << "";
        QTest::newRow("password and a broken host") << "postgresql://rater:secret@[db/kelvaro" << -1 << "" << "" << "" << "";
        QTest::newRow("password and a blank") << "postgresql://rater:sec ret@db/kelvaro" << -1 << "" << "" << "" << "";
        // Only known parameters are accepted, so an options parameter refuses the whole value.
        QTest::newRow("unknown parameter") << "postgresql://rater@db/kelvaro?options=-c%20x" << -1 << "" << "" << "" << "";
        QTest::newRow("no database") << "postgresql://rater@db" << -1 << "" << "" << "" << "";
        QTest::newRow("bad port") << "postgresql://rater@/k?host=/tmp/s&port=99999" << -1 << "" << "" << "" << "";
        // An unknown scheme counts as a URI (IsUri is true, since -1 is not the SQLite kind) and
        // is refused, so it is never opened as a file.
        QTest::newRow("unknown scheme is no file") << "sqlite:/tmp/k.db" << -1 << "" << "" << "" << "";
        // The odbc: prefix selects the SQL Server kind and keeps the server with its port as one
        // field.
        QTest::newRow("odbc") << "odbc:SERVER=mssql.example.org,1444;DATABASE=rating;UID=rater" << ms
                              << "mssql.example.org,1444" << "rating" << "rater" << "";
        QTest::newRow("odbc with a password") << "odbc:SERVER=s;DATABASE=d;UID=u;PWD=p" << -1 << "" << "" << "" << "";
    }
    void adminDatabaseValue()
    {
        QFETCH(QString, value);
        QFETCH(int, kind);
        QFETCH(QString, server);
        QFETCH(QString, db);
        QFETCH(QString, login);
        QFETCH(QString, sslMode);
        // libpq's defaults from the environment would fill what the rows leave out.
        for (const char *v : {"PGHOST", "PGPORT", "PGUSER"})
            qunsetenv(v);
        // A plain file gives false here and every other row gives true, refused rows included.
        QCOMPARE(TAdminDatabase::IsUri(value), kind != int(TSqlEngine::seSQLite));
        try {
            const TConnectionInfo info = TAdminDatabase::Parse(value);
            // Reaching this line means Parse accepted the value, which only rows with a
            // non-negative kind may do.
            QVERIFY2(kind >= 0, "accepted");
            QCOMPARE(int(info.FKind), kind);
            QCOMPARE(info.FServer, server);
            QCOMPARE(info.FDb, db);
            QCOMPARE(info.FLogin, login);
            QCOMPARE(info.FSslMode, sslMode);
            // Outside the SQL Server kind, an accepted value never fills the password.
            QVERIFY(info.FPass.isEmpty() || kind == int(TSqlEngine::seSqlServer));
        } catch (const EKelvaroError &e) {
            // Every refusal starts with the same prefix. It quotes neither form of the password,
            // including the one with a blank that makes the URI malformed.
            QVERIFY2(kind < 0, qPrintable(e.Message()));
            QVERIFY(e.Message().startsWith(QStringLiteral("Неправильне значення --db")));
            QVERIFY2(!e.Message().contains(QStringLiteral("secret")) && !e.Message().contains(QStringLiteral("sec ret")),
                     qPrintable(e.Message()));
        }
    }

    void embeddedTestConnection_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("opens");
        // Only a new file in an existing folder opens. A missing folder fails, so the test
        // connection does not create folders. A directory, a bare relative name and a source file
        // that is not a database fail too.
        QTest::newRow("new file") << FDir.filePath(QStringLiteral("new.db")) << true;
        QTest::newRow("missing folder") << FDir.filePath(QStringLiteral("t/new.db")) << false;
        QTest::newRow("directory") << FDir.path() << false;
        QTest::newRow("relative name") << QStringLiteral("srv1") << false;
        QTest::newRow("not a database") << QStringLiteral(KELVARO_SOURCE_DIR "/CMakeLists.txt") << false;
    }
    void embeddedTestConnection()
    {
        QFETCH(QString, path);
        QFETCH(bool, opens);
        TConnectionInfo info;
        info.FServer = path;
        // A default info with only a path is enough for an embedded connection string.
        const QString s = TConnector::BuildConncetionString(info);
        bool ok = true;
        try {
            TConnector::TestConnection(s, QStringLiteral("probe"));
        } catch (const EDatabaseError &) {
            ok = false;
        }
        QCOMPARE(ok, opens);
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("probe")));
    }

    void unreachableServerFailsWithoutShowingPassword()
    {
        // Nothing listens on port 1 of this machine; the driver's message must not echo the password.
        const QString s = TConnector::BuildConncetionString(
            Server(QStringLiteral("127.0.0.1,1"), QStringLiteral("rating"), QStringLiteral("client"), QStringLiteral("Zx9;q}w")));
        try {
            TConnector::TestConnection(s, QStringLiteral("odbc-probe"));
            QFAIL("connected to nothing");
        } catch (const EDatabaseError &e) {
            // Only the leading fragment is searched for, which still catches the password if the
            // driver shows it quoted or escaped.
            QVERIFY(!e.Message().contains(QLatin1String("Zx9")));
        }
        // The probe name must be gone even though opening failed.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("odbc-probe")));
    }

    void reconnectCountsTriesAndFails()
    {
        // Every try fails on the directory, so all five numbered attempts run.
        UseEmbedded(FDir.path()); // a directory: cannot be opened as a database
        QStringList shown;
        bool onUiThread = true;
        int hidden = 0;
        // The lambdas capture the locals by reference. onUiThread is combined with &&, so a single
        // emission off the application thread turns it false for good. Each Shown must also find
        // the info window existing and visible.
        auto c1 = connect(&InfoNotifier(), &TInfoNotifier::Shown, this, [&](const QString &t) {
            shown << t;
            onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
            QVERIFY(InfoWindow() && InfoWindow()->isVisible());
        });
        auto c2 = connect(&InfoNotifier(), &TInfoNotifier::Hidden, this, [&] { ++hidden; });
        // Reconnect returns only after its last try. The connections are dropped right after, so
        // later emissions cannot write into these locals once they go out of scope.
        QVERIFY(!Connector().Reconnect());
        disconnect(c1);
        disconnect(c2);
        // One plain title comes first, then one title per try numbered out of five: six Shown
        // signals for five tries.
        QCOMPARE(shown, (QStringList{QStringLiteral("Перепідключення до сервера"),
                                     QStringLiteral("Перепідключення до сервера [1/5]"),
                                     QStringLiteral("Перепідключення до сервера [2/5]"),
                                     QStringLiteral("Перепідключення до сервера [3/5]"),
                                     QStringLiteral("Перепідключення до сервера [4/5]"),
                                     QStringLiteral("Перепідключення до сервера [5/5]")}));
        QVERIFY(onUiThread);
        // Hidden comes exactly once after all tries, and the window is destroyed, not just hidden.
        QCOMPARE(hidden, 1);
        QVERIFY(!InfoWindow());
        QVERIFY(!Connector().isConnected());
    }

    void reconnectOpensSharedConnection()
    {
        // Reconnecting never creates the file: a missing one fails all tries.
        UseEmbedded(FDir.filePath(QStringLiteral("shared.db")));
        QVERIFY(!Connector().Reconnect());
        QVERIFY(!QFileInfo::exists(FDir.filePath(QStringLiteral("shared.db"))));
        // OpenEmbedded does create the file, unlike Reconnect. Close leaves it on disk for the
        // second attempt.
        Connector().OpenEmbedded(FDir.filePath(QStringLiteral("shared.db")));
        Connector().Close();
        // Resetting the info after Close makes the second Reconnect start from just the path, as
        // the first one did.
        UseEmbedded(FDir.filePath(QStringLiteral("shared.db")));
        QVERIFY(Connector().Reconnect());
        QVERIFY(Connector().isConnected());
        QVERIFY(Connector().ConnectionString().contains(QLatin1String("shared.db")));
        QSqlQuery q(Connector().Database());
        // A trivial query shows the reopened handle answers, not only that isConnected reports
        // true.
        QVERIFY(q.exec(QStringLiteral("SELECT 1")));
    }

    void reconnectOnErrorStillReportsIt()
    {
        const QString path = FDir.filePath(QStringLiteral("err.db"));
        Connector().OpenEmbedded(path);
        // The same statement error is used while connected and after Close, so the outcome depends
        // on the state of the connection, not on the error text or code.
        const EDatabaseError constraint(QStringLiteral("UNIQUE constraint failed"), QStringLiteral("2067"));

        // Not a database error: nothing to do.
        QCOMPARE(Connector().TryReconnectOnError(std::runtime_error("x")), TReconnectOutcome::NotAConnectionFailure);
        // The statement failed but the connection answers: no reconnection, the same report.
        QCOMPARE(Connector().TryReconnectOnError(constraint), TReconnectOutcome::NotAConnectionFailure);
        QVERIFY(Connector().isConnected());

        // The connection is gone: it comes back, and the report still says the operation failed.
        Connector().Close();
        const TReconnectOutcome back = Connector().TryReconnectOnError(constraint);
        QCOMPARE(back, TReconnectOutcome::Reconnected);
        QVERIFY(Connector().isConnected());
        // The notice keeps the original message and adds that the operation was not done, so a
        // successful reconnection never hides the failed statement.
        const QString notice = TConnector::ReconnectNotice(back, constraint.Message());
        QVERIFY(notice.contains(constraint.Message()));
        QVERIFY(notice.contains(QStringLiteral("операцію не виконано")));

        // The excluded provider code never reconnects.
        Connector().Close();
        QCOMPARE(Connector().TryReconnectOnError(EDatabaseError(QStringLiteral("e"), QStringLiteral("0x7FFFBFFA"))),
                 TReconnectOutcome::NotAConnectionFailure);
        QVERIFY(!Connector().isConnected());

        // With a directory as the path every try fails, giving ReconnectFailed rather than
        // NotAConnectionFailure.
        UseEmbedded(FDir.path());
        QCOMPARE(Connector().TryReconnectOnError(constraint), TReconnectOutcome::ReconnectFailed);
    }

    // A running client whose database folder is renamed away and back: the statement that meets the
    // lost file fails with the reconnection shown, nothing is created where the file was, and once the
    // file is back the next statement reconnects, is still reported as not done, and is saved once when
    // the person repeats it.
    void lostDatabaseFileReconnectsThroughQueries()
    {
        const QString folder = FDir.filePath(QStringLiteral("lost"));
        const QString away = FDir.filePath(QStringLiteral("lost-away"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("rating.db"));
        // The table and a first row are written while the file is in place, so the later count
        // tells whether any failed attempt wrote a row.
        Connector().OpenEmbedded(path);
        TQuery(QStringLiteral("CREATE TABLE Saves (ID INTEGER)")).ExecSQL();
        TQuery insert(QStringLiteral("INSERT INTO Saves (ID) VALUES (:ID)"));
        insert.Param(QStringLiteral("ID"), 1).ExecSQL();

        QStringList busy;
        auto watch = connect(&InfoNotifier(), &TInfoNotifier::Shown, this, [&](const QString &t) { busy << t; });
        // Renaming the folder under an open connection makes the next statement meet a missing
        // file.
        QVERIFY(QDir().rename(folder, away));
        QString failure;
        try {
            // ExecSQL runs the reconnection itself. All five tries fail, because reconnecting
            // never creates the file. The thrown message names the unavailable file and does not
            // claim anything was restored.
            insert.Param(QStringLiteral("ID"), 2).ExecSQL();
        } catch (const EDatabaseError &e) {
            failure = e.Message();
        }
        QVERIFY2(failure.contains(QStringLiteral("Файл бази даних недоступний")), qPrintable(failure));
        QVERIFY(!failure.contains(QStringLiteral("відновлено")));
        QCOMPARE(busy.last(), QStringLiteral("Перепідключення до сервера [5/5]"));
        QVERIFY(!Connector().isConnected());
        // The folder was not recreated, so no try created a file where the database used to be.
        QVERIFY(!QFileInfo::exists(folder));

        QVERIFY(QDir().rename(away, folder));
        busy.clear();
        failure.clear();
        try {
            // The same statement again: the reconnection succeeds, with the first numbered try
            // right after the plain title at index 0, but the statement is still reported as not
            // done.
            insert.Param(QStringLiteral("ID"), 2).ExecSQL();
        } catch (const EDatabaseError &e) {
            failure = e.Message();
        }
        disconnect(watch);
        QVERIFY2(failure.contains(QStringLiteral("операцію не виконано")), qPrintable(failure));
        QCOMPARE(busy.value(1), QStringLiteral("Перепідключення до сервера [1/5]"));
        QVERIFY(Connector().isConnected());
        // Only this explicit repeat writes the row. A count of 1 for ID 2 shows the failed and
        // reconnecting attempts wrote nothing, and the repeat wrote once.
        insert.Param(QStringLiteral("ID"), 2).ExecSQL();
        TQuery count(QStringLiteral("SELECT COUNT(*) AS N FROM Saves WHERE ID = 2"));
        count.Open();
        QCOMPARE(count.FieldByName(QStringLiteral("N")).toInt(), 1);
    }

    // A failed statement on a working connection is reported as it is, without reconnecting.
    void statementErrorLeavesConnection()
    {
        Connector().OpenEmbedded(FDir.filePath(QStringLiteral("plain.db")));
        QStringList busy;
        auto watch = connect(&InfoNotifier(), &TInfoNotifier::Shown, this, [&](const QString &t) { busy << t; });
        // A missing table is a statement error. The empty busy list shows no reconnection title
        // was shown for it.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TQuery(QStringLiteral("SELECT * FROM NoSuchTable")).Open());
        disconnect(watch);
        QVERIFY(busy.isEmpty());
        QVERIFY(Connector().isConnected());
    }

    // Without windows (kelvaro-admin) nothing is asked: the dialog is refused with an error.
    void withoutWindowsNothingIsAsked()
    {
        // The current UI is kept so it can be restored at the end for the tests that follow.
        IConnectorUi *ui = Connector().Ui();
        Connector().SetUi(nullptr);
        // With no UI, asking for the connection dialog throws EKelvaroError instead of showing
        // anything.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, Connector().ConnectToServer());
        // plain.db was created by statementErrorLeavesConnection, which runs earlier in
        // declaration order, so Reconnect finds an existing file without any UI.
        UseEmbedded(FDir.filePath(QStringLiteral("plain.db")));
        QVERIFY(Connector().Reconnect());
        Connector().SetUi(ui);
    }

    void failingSuccessHandlerCountsAsFailedTry()
    {
        TConnectionInfo info;
        info.FServer = FDir.filePath(QStringLiteral("thread.db"));
        // The thread gets a limit of 3 tries, which FOnRetry checks as max on every call.
        TConnectionThread t(TConnector::BuildConncetionString(info), 3);
        QList<int> tries;
        QList<bool> results;
        t.FOnRetry = [&](int n, int max) {
            QCOMPARE(max, 3);
            tries << n;
        };
        // The result handler throws whenever it is told the open succeeded, so every success is
        // undone by the handler.
        t.FOnResult = [&](bool ok, const QString &) {
            results << ok;
            if (ok)
                throw EDatabaseError(QStringLiteral("cannot reopen"));
        };
        t.start();
        t.WaitProcessingEvents();
        // Expected: retries numbered 1 to 3, and results of true three times and then false. A
        // throwing success handler never ends the loop as a success, and once the tries run out
        // the thread reports failure.
        QCOMPARE(tries, (QList<int>{1, 2, 3}));
        QCOMPARE(results, (QList<bool>{true, true, true, false}));
    }

    void attachQueriesMovesModelsOffOtherConnections()
    {
        Connector().OpenEmbedded(FDir.filePath(QStringLiteral("attach.db")));
        TConnectionInfo other;
        other.FServer = FDir.filePath(QStringLiteral("other.db"));
        QSqlDatabase db = TConnector::OpenNamed(other, QStringLiteral("other"));
        QObject form;
        // Both models are children of form, so AttachQueries can find them, and they are destroyed
        // with it.
        auto *stale = new QSqlQueryModel(&form);
        stale->setQuery(QStringLiteral("SELECT 1 AS A"), db);
        auto *fine = new QSqlQueryModel(&form);
        fine->setQuery(QStringLiteral("SELECT 2 AS B"), Connector().Database());
        // Only the model on the "other" connection is moved, so the count is 1. The model already
        // on the shared connection is left alone.
        QCOMPARE(Connector().AttachQueries(&form), 1);
        QCOMPARE(stale->query().driver(), Connector().Database().driver());
        // After the move the model reads the same row through the shared connection.
        QCOMPARE(stale->record(0).value(0).toInt(), 1);
        // A second call finds nothing left to move and returns 0.
        QCOMPARE(Connector().AttachQueries(&form), 0);
        // The local handle is dropped before CloseNamed, so no QSqlDatabase copy still refers to
        // the named connection when it is removed.
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("other"));
    }
};

QTEST_MAIN(TestConnector)
#include "tst_connector.moc"
