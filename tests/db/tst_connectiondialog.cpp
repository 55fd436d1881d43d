/*
 * Drives TfrmConnection and Connector().ConnectToServer with no user present. DialogRunner
 * receives each shown dialog and runs one scripted step on it. Message boxes are captured into
 * FMessages and answered OK, and reported errors go into FErrors. Every case calls Prepare first,
 * which points the registry at a fresh pair of ini files in the temporary folder and writes the
 * server list, active index, kind and auto-connect flag there. Results are then read back from
 * that same store. init closes the shared connection and clears the captured lists and the usage
 * hook; cleanupTestCase removes every hook and restores the registry locations.
 */
#include "ui/connectiondialog.h"
#include "db/connector.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/settings.h"
#include "ui/connectorwindows.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The connection dialog driven as a user would, on embedded databases in a temporary folder; the
// modal loop and the message boxes are replaced by the test.
class TestConnectionDialog : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Every message box shown, in order; the runner answers each with mrOk.
    QList<TShownMessage> FMessages;
    // Texts of the reported errors: the Message of an EKelvaroError, otherwise what() read as
    // UTF-8.
    QStringList FErrors;
    // Raised by each Prepare so each case gets its own pair of ini files and never reads a store
    // another case left.
    int FCase = 0;

    QString Db(const QString &name) const { return FDir.filePath(name); }
    QString Unreachable() const { return FDir.path(); } // a folder is not a database file
    // Each call opens the store again at the current registry locations, so reads see what the
    // dialog has just saved.
    TSettingsPtr Store() { return OpenRegistrySettings(); }

    void Prepare(const QStringList &servers, int active, const QString &kind = QStringLiteral("SQLite"),
                 bool autoConnect = false)
    {
        ++FCase;
        // For example, the third Prepare uses m3.ini and u3.ini in the temporary folder.
        SetRegistryLocations({Db(QStringLiteral("m%1.ini").arg(FCase))}, {Db(QStringLiteral("u%1.ini").arg(FCase))});
        TSettingsPtr s = Store();
        // exitStillSaves checks that this version entry is still there after the dialog saved.
        s->WriteString({}, StorageVersionKey, QStringLiteral("2.0"));
        // The list goes through the secure-string helpers; StoredServers splits it back with
        // SplitServerList.
        WriteSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Servers"), JoinServerList(servers));
        s->WriteInteger(QStringLiteral("Connection"), QStringLiteral("ActiveServerIndex"), active);
        s->WriteString(QStringLiteral("Connection"), QStringLiteral("Kind"), kind);
        s->WriteBool(QStringLiteral("Connection"), QStringLiteral("AutoConnect"), autoConnect);
    }
    QStringList StoredServers() { return SplitServerList(ReadSecureString(*Store(), QStringLiteral("Connection"), QStringLiteral("Servers"))); }
    // -1 when the key is missing.
    int StoredIndex() { return Store()->ReadInteger(QStringLiteral("Connection"), QStringLiteral("ActiveServerIndex"), -1); }

    // Runs ConnectToServer; each step acts on the shown dialog once.
    bool Run(QList<std::function<void(TfrmConnection &)>> steps, int *shown = nullptr)
    {
        // n counts the steps run. Once the steps are used up, any further showing is closed
        // through aClose, so the modal loop always ends.
        int n = 0;
        // The runner captures steps and n by reference, so it is only valid during this call; the
        // next Run replaces it.
        InstallConnectorWindows().DialogRunner = [&](TfrmConnection &dlg) {
            if (n >= steps.size()) {
                dlg.aClose->trigger();
                return;
            }
            steps[n++](dlg);
        };
        const bool ok = Connector().ConnectToServer();
        // shown gets the number of steps run, not of showings: 0 when auto-connect never showed
        // the dialog.
        if (shown)
            *shown = n;
        return ok;
    }
    static void Type(TfrmConnection &dlg, const QString &server)
    {
        // Types into the combo's edit field and clicks Connect, the way a user enters a server not
        // in the list.
        dlg.cbServers->setEditText(server);
        QTest::mouseClick(dlg.btnConnect, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        SetMessageRunner([this](const TShownMessage &m) {
            FMessages << m;
            return int(mrOk);
        });
        InstallConnectorWindows().OnReportError = [this](const std::exception &e) {
            const auto *k = dynamic_cast<const EKelvaroError *>(&e);
            FErrors << (k ? k->Message() : QString::fromUtf8(e.what()));
        };
    }
    void init()
    {
        FMessages.clear();
        FErrors.clear();
        Connector().Close();
        // Cleared because connectEventOncePerConnectionString sets a hook that captures a local
        // list.
        Connector().OnUsageEvent = nullptr;
    }
    void cleanupTestCase()
    {
        InstallConnectorWindows().DialogRunner = nullptr;
        InstallConnectorWindows().OnReportError = nullptr;
        SetMessageRunner(nullptr);
        ResetRegistryLocations();
    }

    void typedServerIsAppendedOnce()
    {
        const QString a = Db(QStringLiteral("a.db")), b = Db(QStringLiteral("b.db"));
        Prepare({a}, 0);
        // The spaces around b are trimmed, so b itself is appended after a and becomes the active
        // index 1.
        QVERIFY(Run({[&](TfrmConnection &d) { Type(d, QStringLiteral("  ") + b + QStringLiteral(" ")); }}));
        QVERIFY(Connector().isConnected());
        QVERIFY(Connector().ConnectionString().contains(QLatin1String("b.db")));
        QCOMPARE(StoredServers(), (QStringList{a, b}));
        QCOMPARE(StoredIndex(), 1);

        // Typing a listed name again connects to it without listing it twice.
        Connector().Close();
        // Index 0 makes the dialog show a, so typing b has to match the existing entry 1 instead
        // of appending it again.
        Store()->WriteInteger(QStringLiteral("Connection"), QStringLiteral("ActiveServerIndex"), 0);
        QVERIFY(Run({[&](TfrmConnection &d) { Type(d, b); }}));
        QCOMPARE(StoredServers(), (QStringList{a, b}));
        QCOMPARE(StoredIndex(), 1);
        QVERIFY(FErrors.isEmpty());
    }

    void fallsBackToNextKnownServer()
    {
        const QString good = Db(QStringLiteral("good.db"));
        // A folder cannot open as a database, so the connector moves on to index 1 and stores it
        // as active.
        Prepare({Unreachable(), good}, 0);
        QVERIFY(Run({[](TfrmConnection &d) { QTest::mouseClick(d.btnConnect, Qt::LeftButton); }}));
        QVERIFY(Connector().ConnectionString().contains(QLatin1String("good.db")));
        QCOMPARE(StoredIndex(), 1);
    }

    void noServerReachableKeepsDialogOpen()
    {
        Prepare({Unreachable()}, 0);
        int shown = 0;
        // The step clicks Connect, the error is reported and the dialog shows again; no step is
        // left, so the runner closes it and ConnectToServer returns false.
        QVERIFY(!Run({[](TfrmConnection &d) { QTest::mouseClick(d.btnConnect, Qt::LeftButton); }}, &shown));
        QCOMPARE(FErrors, QStringList{QStringLiteral("Не вдалося підєднаися до сервера. \r\nПеревірте підключення до локальної "
                                                     "мережі або інтернету і спробуйте ще раз")});
        QCOMPARE(shown, 1); // it stayed open; the runner then left with "Вихід"
        QVERIFY(!Connector().isConnected());
    }

    void exitStillSaves()
    {
        // The stored kind "SqlServer" enables the database, user and password fields that the step
        // fills in.
        Prepare({QStringLiteral("srv1")}, 0, QStringLiteral("SqlServer"));
        QVERIFY(!Run({[](TfrmConnection &d) {
            d.edtDB->setText(QStringLiteral("rating"));
            d.edtUser->setText(QStringLiteral("client"));
            // The password holds ';' and '}' and has to come back exactly as typed.
            d.edtPass->setText(QStringLiteral("p;w}"));
            d.chkAutoConnect->setChecked(true);
            QTest::mouseClick(d.btnClose, Qt::LeftButton);
            QCOMPARE(d.result(), int(mrCancel));
        }}));
        TSettingsPtr s = Store();
        QCOMPARE(ReadSecureString(*s, QStringLiteral("Connection"), QStringLiteral("DBname")), QStringLiteral("rating"));
        QCOMPARE(ReadSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Login")), QStringLiteral("client"));
        QCOMPARE(ReadSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Pass")), QStringLiteral("p;w}"));
        // Read plainly, the stored password does not show the typed text.
        QVERIFY(!s->ReadString(QStringLiteral("Connection"), QStringLiteral("Pass"), {}).contains(QLatin1String("p;w")));
        QCOMPARE(s->ReadBool(QStringLiteral("Connection"), QStringLiteral("AutoConnect"), false), true);
        QCOMPARE(s->ReadString(QStringLiteral("Connection"), QStringLiteral("Kind"), {}), QStringLiteral("SqlServer"));
        QCOMPARE(s->ReadString({}, StorageVersionKey, {}), QStringLiteral("2.0"));
    }

    void emptyFieldsAskAgain()
    {
        // With only the database filled, Connect is refused with one warning; the second step sees
        // the dialog again and closes it.
        Prepare({QStringLiteral("srv1")}, 0, QStringLiteral("SqlServer"));
        int shown = 0;
        QVERIFY(!Run({[](TfrmConnection &d) {
                          d.edtDB->setText(QStringLiteral("rating"));
                          QTest::mouseClick(d.btnConnect, Qt::LeftButton);
                      },
                      [](TfrmConnection &d) {
                          QCOMPARE(d.edtDB->text(), QStringLiteral("rating")); // nothing typed is lost
                          d.aClose->trigger();
                      }},
                     &shown));
        QCOMPARE(shown, 2);
        QCOMPARE(FMessages.size(), 1);
        QCOMPARE(FMessages.first().Text, QStringLiteral("Заповніть всі поля для підключення"));
        QCOMPARE(FMessages.first().Kind, mtWarning);
    }

    void masking_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("masked");
        // In ctConnect mode the list shows masks beginning with the item's index, and the server,
        // database and user inputs echo as passwords. In ctChange mode the names are shown
        // plainly, and the password is masked in both modes.
        QTest::newRow("connect") << int(ctConnect)
                                 << QStringList{QStringLiteral("0********************"), QStringLiteral("1********************")}
                                 << true;
        QTest::newRow("change") << int(ctChange) << QStringList{QStringLiteral("srv1"), QStringLiteral("srv 2")} << false;
    }
    void masking()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, items);
        QFETCH(bool, masked);
        Prepare({QStringLiteral("srv1"), QStringLiteral("srv 2")}, 1, QStringLiteral("SqlServer"));
        TfrmConnection d;
        d.Init(TConnectorType(mode));
        QStringList shown;
        for (int i = 0; i < d.cbServers->count(); ++i)
            shown << d.cbServers->itemText(i);
        QCOMPARE(shown, items);
        // The stored active index 1 is selected in both modes.
        QCOMPARE(d.cbServers->currentIndex(), 1);
        const auto echo = masked ? QLineEdit::Password : QLineEdit::Normal;
        QCOMPARE(d.cbServers->lineEdit()->echoMode(), echo);
        QCOMPARE(d.edtDB->echoMode(), echo);
        QCOMPARE(d.edtUser->echoMode(), echo);
        QCOMPARE(d.edtPass->echoMode(), QLineEdit::Password);
        QCOMPARE(d.windowTitle(), QStringLiteral("Підключення до сервера"));
    }

    // The embedded database: its path is shown in both modes, a file can be chosen, and the inputs
    // that do not apply are disabled; switching to a server masks again in ctConnect mode.
    void embeddedShowsPathAndChooser_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("connect") << int(ctConnect);
        QTest::newRow("change") << int(ctChange);
    }
    void embeddedShowsPathAndChooser()
    {
        QFETCH(int, mode);
        const QString a = Db(QStringLiteral("shown.db")), chosen = Db(QStringLiteral("chosen.db"));
        Prepare({a}, 0);
        QString offered;
        // Stands in for the file dialog: records the path it is offered, which should be the
        // current one, and returns chosen.
        TfrmConnection::SetFileChooser([&](QWidget *, const QString &current) {
            offered = current;
            return chosen;
        });
        TfrmConnection d;
        d.Init(TConnectorType(mode));
        QCOMPARE(d.cbServers->currentText(), a);
        QCOMPARE(d.cbServers->itemText(0), a);
        QCOMPARE(d.cbServers->lineEdit()->echoMode(), QLineEdit::Normal);
        QVERIFY(!d.btnBrowse->isHidden());
        for (QLineEdit *e : {d.edtDB, d.edtUser, d.edtPass})
            QVERIFY(!e->isEnabled());
        QTest::mouseClick(d.btnBrowse, Qt::LeftButton);
        QCOMPARE(offered, a);
        QCOMPARE(d.cbServers->currentText(), chosen);
        // Cleared so no later case gets this chooser.
        TfrmConnection::SetFileChooser(nullptr);

        // Picks the server kind by its item data; the browse button hides and the server inputs
        // are enabled again.
        d.cbKind->setCurrentIndex(d.cbKind->findData(int(TSqlEngine::seSqlServer)));
        QVERIFY(d.btnBrowse->isHidden());
        for (QLineEdit *e : {d.edtDB, d.edtUser, d.edtPass})
            QVERIFY(e->isEnabled());
        QCOMPARE(d.cbServers->lineEdit()->echoMode(), mode == ctConnect ? QLineEdit::Password : QLineEdit::Normal);
        d.aClose->trigger();
    }

    // In ctChange mode a typed server is kept, not dropped behind "Дані успішно збережені".
    void changeModeKeepsTypedServer()
    {
        const QString a = Db(QStringLiteral("keep-a.db")), b = Db(QStringLiteral("keep-b.db"));
        Prepare({a}, 0);
        TfrmConnection d;
        d.Init(ctChange);
        d.cbServers->setEditText(b);
        QTest::mouseClick(d.btnConnect, Qt::LeftButton);
        // In ctChange mode Connect only saves and closes with mrOk.
        QCOMPARE(d.result(), int(mrOk));
        QCOMPARE(StoredServers(), (QStringList{a, b}));
        QCOMPARE(StoredIndex(), 1);
        QVERIFY(!QFileInfo::exists(b)); // only stored; nothing is created or opened
    }

    void changeModeSavesOnlyOnConnect()
    {
        Prepare({QStringLiteral("srv1")}, 0, QStringLiteral("SqlServer"));
        {
            TfrmConnection d;
            d.Init(ctChange);
            d.edtDB->setText(QStringLiteral("never saved"));
            d.aClose->trigger();
        }
        QCOMPARE(ReadSecureString(*Store(), QStringLiteral("Connection"), QStringLiteral("DBname")), QString());
        TfrmConnection d;
        d.Init(ctChange);
        d.edtDB->setText(QStringLiteral("rating"));
        d.edtUser->setText(QStringLiteral("u"));
        d.edtPass->setText(QStringLiteral("p"));
        QTest::mouseClick(d.btnConnect, Qt::LeftButton);
        QCOMPARE(d.result(), int(mrOk));
        // The single message is the saved notice; saving does not connect, as the last check
        // shows.
        QCOMPARE(FMessages.size(), 1);
        QCOMPARE(FMessages.first().Text, QStringLiteral("Дані успішно збережені"));
        QCOMPARE(ReadSecureString(*Store(), QStringLiteral("Connection"), QStringLiteral("DBname")), QStringLiteral("rating"));
        QVERIFY(!Connector().isConnected());
    }

    // PostgreSQL is a kind of its own, kept in the store; through the server's local socket the
    // password may stay empty, over TCP it may not.
    void postgresKindAndPassword_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("message");
        QTest::newRow("socket folder") << QStringLiteral("/var/run/postgresql") << QStringLiteral("Дані успішно збережені");
        // A socket folder followed by ",port" counts as a local socket too; no row types a
        // password, so only the server decides the message.
        QTest::newRow("socket folder and port") << QStringLiteral("/tmp/s,6000") << QStringLiteral("Дані успішно збережені");
        QTest::newRow("host") << QStringLiteral("db.example.org") << QStringLiteral("Заповніть всі поля для підключення");
    }
    void postgresKindAndPassword()
    {
        QFETCH(QString, server);
        QFETCH(QString, message);
        // An empty list with the stored kind PostgreSQL must select sePostgres in the kind combo.
        Prepare({}, 0, QStringLiteral("PostgreSQL"));
        TfrmConnection d;
        d.Init(ctChange);
        QCOMPARE(d.cbKind->currentData().toInt(), int(TSqlEngine::sePostgres));
        d.cbServers->setEditText(server);
        d.edtDB->setText(QStringLiteral("rating"));
        d.edtUser->setText(QStringLiteral("rater"));
        QTest::mouseClick(d.btnConnect, Qt::LeftButton);
        QCOMPARE(FMessages.size(), 1);
        QCOMPARE(FMessages.first().Text, message);
        if (message == QLatin1String("Дані успішно збережені")) {
            QCOMPARE(Store()->ReadString(QStringLiteral("Connection"), QStringLiteral("Kind"), {}), QStringLiteral("PostgreSQL"));
            QCOMPARE(StoredServers(), QStringList{server});
        }
    }

    void connectEventOncePerConnectionString()
    {
        const QString a = Db(QStringLiteral("ev-a.db")), b = Db(QStringLiteral("ev-b.db"));
        // The usage event fires once per distinct connection string. The first connect, to a at
        // index 0, sends "Connect by IP:" with the SHA-256 hex of the path and turns
        // FirstConnection off. Reconnecting to a sends nothing, and switching to b sends a second
        // event.
        Prepare({a, b}, 0);
        QStringList events;
        Connector().OnUsageEvent = [&](const QString &event, const QString &value) { events << event + value; };
        const auto click = [](TfrmConnection &d) { QTest::mouseClick(d.btnConnect, Qt::LeftButton); };
        QVERIFY(Run({click}));
        QCOMPARE(events, QStringList{QStringLiteral("Connect by IP:") + Sha256Hex(a)});
        QCOMPARE(Store()->ReadBool(QStringLiteral("Features"), QStringLiteral("FirstConnection"), true), false);
        QVERIFY(Run({click}));
        QCOMPARE(events.size(), 1);
        QVERIFY(Run({[&](TfrmConnection &d) {
            d.cbServers->setCurrentIndex(1);
            QTest::mouseClick(d.btnConnect, Qt::LeftButton);
        }}));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.last(), QStringLiteral("Connect by IP:") + Sha256Hex(b));
        // The remembered connection is the hash of the connection string without its password.
        QCOMPARE(Store()->ReadString(QStringLiteral("Features"), QStringLiteral("ConnectionCRC"), {}),
                 Sha256Hex(TConnector::WithoutPassword(Connector().ConnectionString())));
    }

    void autoConnect()
    {
        Prepare({Db(QStringLiteral("auto.db"))}, 0, QStringLiteral("SQLite"), true);
        int shown = 0;
        // With AutoConnect on and an openable file, ConnectToServer connects without showing the
        // dialog, so no step runs.
        QVERIFY(Run({}, &shown));
        QCOMPARE(shown, 0);
        QVERIFY(Connector().isConnected());

        // A failed automatic connection goes to the caller; what was there is still saved.
        Connector().Close();
        Prepare({Unreachable()}, 0, QStringLiteral("SQLite"), true);
        // With AutoConnect on, an unreachable server makes ConnectToServer throw instead of
        // returning false.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, Connector().ConnectToServer());
        // The failed automatic attempt leaves the stored list as it was.
        QCOMPARE(StoredServers(), QStringList{Unreachable()});
    }
};

QTEST_MAIN(TestConnectionDialog)
#include "tst_connectiondialog.moc"
