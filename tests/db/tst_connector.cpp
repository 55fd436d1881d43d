#include "db/connectionthread.h"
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
    void UseEmbedded(const QString &path)
    {
        TConnectionInfo &i = Connector().ConnectionInfo();
        i = TConnectionInfo();
        i.FServer = path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        InstallConnectorWindows();
    }
    void cleanup() { Connector().Close(); }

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
        const QString s = TConnector::BuildConncetionString(Server(server, QStringLiteral("rating;x"), QStringLiteral("client"), pass));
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
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, TConnector::BuildConncetionString(
                                                    Server(QStringLiteral("s"), QStringLiteral("d"), QStringLiteral("u"), QStringLiteral("a\nb"))));
    }

    void digestLeavesPasswordOut()
    {
        const QString a = TConnector::BuildConncetionString(Server(QStringLiteral("s"), QStringLiteral("rating"), QStringLiteral("u"), QStringLiteral("secret1")));
        const QString b = TConnector::BuildConncetionString(Server(QStringLiteral("s"), QStringLiteral("rating"), QStringLiteral("u"), QStringLiteral("other2")));
        const QString c = TConnector::BuildConncetionString(Server(QStringLiteral("s"), QStringLiteral("rating2"), QStringLiteral("u"), QStringLiteral("secret1")));
        QVERIFY(a.contains(QLatin1String("secret1")));
        QVERIFY(!TConnector::WithoutPassword(a).contains(QLatin1String("secret1")));
        QVERIFY(!TConnector::WithoutPassword(a).contains(QLatin1String("PWD"), Qt::CaseInsensitive));
        QCOMPARE(Sha256Hex(TConnector::WithoutPassword(a)), Sha256Hex(TConnector::WithoutPassword(b)));
        QVERIFY(Sha256Hex(TConnector::WithoutPassword(a)) != Sha256Hex(TConnector::WithoutPassword(c)));
    }

    void embeddedTestConnection_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("opens");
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
            QVERIFY(!e.Message().contains(QLatin1String("Zx9")));
        }
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("odbc-probe")));
    }

    void reconnectCountsTriesAndFails()
    {
        UseEmbedded(FDir.path()); // a directory: cannot be opened as a database
        QStringList shown;
        bool onUiThread = true;
        int hidden = 0;
        auto c1 = connect(&InfoNotifier(), &TInfoNotifier::Shown, this, [&](const QString &t) {
            shown << t;
            onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
            QVERIFY(InfoWindow() && InfoWindow()->isVisible());
        });
        auto c2 = connect(&InfoNotifier(), &TInfoNotifier::Hidden, this, [&] { ++hidden; });
        QVERIFY(!Connector().Reconnect());
        disconnect(c1);
        disconnect(c2);
        QCOMPARE(shown, (QStringList{QStringLiteral("Перепідключення до сервера"),
                                     QStringLiteral("Перепідключення до сервера [1/5]"),
                                     QStringLiteral("Перепідключення до сервера [2/5]"),
                                     QStringLiteral("Перепідключення до сервера [3/5]"),
                                     QStringLiteral("Перепідключення до сервера [4/5]"),
                                     QStringLiteral("Перепідключення до сервера [5/5]")}));
        QVERIFY(onUiThread);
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
        Connector().OpenEmbedded(FDir.filePath(QStringLiteral("shared.db")));
        Connector().Close();
        UseEmbedded(FDir.filePath(QStringLiteral("shared.db")));
        QVERIFY(Connector().Reconnect());
        QVERIFY(Connector().isConnected());
        QVERIFY(Connector().ConnectionString().contains(QLatin1String("shared.db")));
        QSqlQuery q(Connector().Database());
        QVERIFY(q.exec(QStringLiteral("SELECT 1")));
    }

    void reconnectOnErrorStillReportsIt()
    {
        const QString path = FDir.filePath(QStringLiteral("err.db"));
        Connector().OpenEmbedded(path);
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
        const QString notice = TConnector::ReconnectNotice(back, constraint.Message());
        QVERIFY(notice.contains(constraint.Message()));
        QVERIFY(notice.contains(QStringLiteral("операцію не виконано")));

        // The excluded provider code never reconnects.
        Connector().Close();
        QCOMPARE(Connector().TryReconnectOnError(EDatabaseError(QStringLiteral("e"), QStringLiteral("0x7FFFBFFA"))),
                 TReconnectOutcome::NotAConnectionFailure);
        QVERIFY(!Connector().isConnected());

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
        Connector().OpenEmbedded(path);
        TQuery(QStringLiteral("CREATE TABLE Saves (ID INTEGER)")).ExecSQL();
        TQuery insert(QStringLiteral("INSERT INTO Saves (ID) VALUES (:ID)"));
        insert.Param(QStringLiteral("ID"), 1).ExecSQL();

        QStringList busy;
        auto watch = connect(&InfoNotifier(), &TInfoNotifier::Shown, this, [&](const QString &t) { busy << t; });
        QVERIFY(QDir().rename(folder, away));
        QString failure;
        try {
            insert.Param(QStringLiteral("ID"), 2).ExecSQL();
        } catch (const EDatabaseError &e) {
            failure = e.Message();
        }
        QVERIFY2(failure.contains(QStringLiteral("Файл бази даних недоступний")), qPrintable(failure));
        QVERIFY(!failure.contains(QStringLiteral("відновлено")));
        QCOMPARE(busy.last(), QStringLiteral("Перепідключення до сервера [5/5]"));
        QVERIFY(!Connector().isConnected());
        QVERIFY(!QFileInfo::exists(folder));

        QVERIFY(QDir().rename(away, folder));
        busy.clear();
        failure.clear();
        try {
            insert.Param(QStringLiteral("ID"), 2).ExecSQL();
        } catch (const EDatabaseError &e) {
            failure = e.Message();
        }
        disconnect(watch);
        QVERIFY2(failure.contains(QStringLiteral("операцію не виконано")), qPrintable(failure));
        QCOMPARE(busy.value(1), QStringLiteral("Перепідключення до сервера [1/5]"));
        QVERIFY(Connector().isConnected());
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
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TQuery(QStringLiteral("SELECT * FROM NoSuchTable")).Open());
        disconnect(watch);
        QVERIFY(busy.isEmpty());
        QVERIFY(Connector().isConnected());
    }

    // Without windows (kelvaro-admin) nothing is asked: the dialog is refused with an error.
    void withoutWindowsNothingIsAsked()
    {
        IConnectorUi *ui = Connector().Ui();
        Connector().SetUi(nullptr);
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, Connector().ConnectToServer());
        UseEmbedded(FDir.filePath(QStringLiteral("plain.db")));
        QVERIFY(Connector().Reconnect());
        Connector().SetUi(ui);
    }

    void failingSuccessHandlerCountsAsFailedTry()
    {
        TConnectionInfo info;
        info.FServer = FDir.filePath(QStringLiteral("thread.db"));
        TConnectionThread t(TConnector::BuildConncetionString(info), 3);
        QList<int> tries;
        QList<bool> results;
        t.FOnRetry = [&](int n, int max) {
            QCOMPARE(max, 3);
            tries << n;
        };
        t.FOnResult = [&](bool ok, const QString &) {
            results << ok;
            if (ok)
                throw EDatabaseError(QStringLiteral("cannot reopen"));
        };
        t.start();
        t.WaitProcessingEvents();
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
        auto *stale = new QSqlQueryModel(&form);
        stale->setQuery(QStringLiteral("SELECT 1 AS A"), db);
        auto *fine = new QSqlQueryModel(&form);
        fine->setQuery(QStringLiteral("SELECT 2 AS B"), Connector().Database());
        QCOMPARE(Connector().AttachQueries(&form), 1);
        QCOMPARE(stale->query().driver(), Connector().Database().driver());
        QCOMPARE(stale->record(0).value(0).toInt(), 1);
        QCOMPARE(Connector().AttachQueries(&form), 0);
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("other"));
    }
};

QTEST_MAIN(TestConnector)
#include "tst_connector.moc"
