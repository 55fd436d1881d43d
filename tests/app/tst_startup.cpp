/*
 * Tests StartUp, which runs the three TStartupSteps callbacks in order under the splash: settings
 * migration, server connection, then main window creation. Each phase shows its own splash status.
 * StartUp keeps the splash up for at least MinimumSplashMs and closes it before returning the
 * window. It returns no window when the connection step reports false. When a step throws, StartUp
 * closes the splash and lets the exception through. The tests replace the steps with lambdas that
 * record the splash status each step sees. One test instead drives the real connection dialog
 * against a temporary database.
 */
#include "app/splash.h"
#include "app/startup.h"
#include "ui/connectiondialog.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/settings.h"
#include "ui/connectorwindows.h"
#include "ui/frmbase.h"
#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void quickConnectionKeepsSplashThreeSeconds()
    {
        QElapsedTimer started;
        started.start();
        QStringList statuses;
        TStartupSteps steps;
        // Each step records the status the splash shows while it runs.
        steps.MigrateSettings = [&] { statuses << Splash()->Info(); };
        steps.ConnectToServer = [&] {
            statuses << Splash()->Info();
            return true;
        };
        steps.CreateMainWindow = [&]() -> QWidget * {
            // The window is created while the splash is still up.
            statuses << (Splash() ? QStringLiteral("splash") : QString());
            return new QWidget;
        };
        std::unique_ptr<QWidget> w = StartUp(steps, started);
        QVERIFY(w);
        // Even when every step returns at once, StartUp waits until MinimumSplashMs has passed
        // since `started`.
        QVERIFY(started.elapsed() >= MinimumSplashMs);
        QCOMPARE(statuses, QStringList({"Міграція налаштувань", "Підключення до сервера", "splash"}));
        QVERIFY(!Splash());
        // The fixed formats are in force.
        QCOMPARE(QLocale().toString(2.5), QStringLiteral("2,5"));
    }

    // The real connection dialog at start: in front (the splash steps aside while it waits), on the
    // screen, showing the embedded file's path; its progress texts then reach the splash; no window
    // title gets anything appended.
    void connectionDialogAtStart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Points both settings files into the temporary directory, so the test touches no real
        // settings.
        SetRegistryLocations({dir.filePath(QStringLiteral("m.ini"))}, {dir.filePath(QStringLiteral("u.ini"))});
        const QString db = dir.filePath(QStringLiteral("start.db"));
        TSettingsPtr s = OpenRegistrySettings();
        // Writes a storage version so that migration treats the settings as current, then stores
        // the database path as the only server.
        s->WriteString({}, StorageVersionKey, QStringLiteral("2.0"));
        WriteSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Servers"), JoinServerList({db}));
        InstallConnectorWindows();
        InstallWindowPlacement();
        bool dialogInFront = false;
        QString shownPath;
        QStringList afterConnect;
        TStartupSteps steps;
        steps.MigrateSettings = [] {};
        steps.ConnectToServer = [&] {
            // The zero-delay timer fires only once the dialog's modal loop runs, so the dialog is
            // already up when this code inspects it and clicks Connect.
            QTimer::singleShot(0, this, [&] {
                auto *dlg = qobject_cast<TfrmConnection *>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                // The dialog must be visible while the splash still exists but is hidden, and its
                // frame must lie wholly in the screen's free area.
                dialogInFront = dlg->isVisible() && Splash() && !Splash()->isVisible()
                                && dlg->screen()->availableGeometry().contains(dlg->frameGeometry());
                shownPath = dlg->cbServers->currentText();
                QTest::mouseClick(dlg->btnConnect, Qt::LeftButton);
            });
            // Blocks in the dialog until the timer above clicks Connect.
            return Connector().ConnectToServer();
        };
        steps.CreateMainWindow = [&]() -> QWidget * {
            // After connecting, the splash shows the update-check status and is visible again.
            afterConnect << Splash()->Info() << (Splash()->isVisible() ? QStringLiteral("visible") : QString());
            auto *w = new QWidget;
            w->setWindowTitle(QStringLiteral("Увага"));
            return w;
        };
        QElapsedTimer started;
        started.start();
        std::unique_ptr<QWidget> w = StartUp(steps, started);
        QVERIFY(w);
        QVERIFY(dialogInFront);
        QCOMPARE(shownPath, db);
        QCOMPARE(afterConnect, QStringList({"Перевірка наявності оновлення", "visible"}));
        // The connection is closed at the end, so later tests start unconnected.
        QVERIFY(Connector().isConnected());
        // Nothing sets a display name that the platform would append to every title.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        Connector().Close();
    }

    void noConnectionEndsWithoutMainWindow()
    {
        QElapsedTimer started;
        started.start();
        bool created = false;
        // Aggregate order: migration, connection that fails, and window creation that must never
        // run.
        TStartupSteps steps{[] {}, [] { return false; }, [&]() -> QWidget * {
                                created = true;
                                return new QWidget;
                            }};
        QVERIFY(!StartUp(steps, started));
        QVERIFY(!created);
        QVERIFY(!Splash());
    }

    void errorClosesSplashAndPassesOn()
    {
        QElapsedTimer started;
        started.start();
        TStartupSteps steps{[] {}, []() -> bool { throw EDatabaseError(QStringLiteral("немає сервера")); },
                            []() -> QWidget * { return new QWidget; }};
        // The database error raised during connection reaches the caller unchanged, and the splash
        // is gone afterwards.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, StartUp(steps, started));
        QVERIFY(!Splash());
    }

    // After start-up the standard dialogs speak Ukrainian: Qt's own catalogue is loaded.
    void standardDialogsInUkrainian_data()
    {
        // Translation context of the string.
        QTest::addColumn<QByteArray>("context");
        // English source text of the string.
        QTest::addColumn<QByteArray>("source");
        QTest::newRow("file dialog") << QByteArray("QFileDialog") << QByteArray("Look in:");
        QTest::newRow("print preview") << QByteArray("QPrintPreviewDialog") << QByteArray("Zoom in");
        QTest::newRow("print preview setup") << QByteArray("QPrintPreviewDialog") << QByteArray("Page setup");
        QTest::newRow("buttons") << QByteArray("QPlatformTheme") << QByteArray("Save");
    }
    void standardDialogsInUkrainian()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        // Loads Qt's own translation catalogue and fails if it cannot be found.
        QVERIFY(InstallQtTranslations());
        const QString text = QCoreApplication::translate(context.constData(), source.constData());
        // Translation must change the text and must contain at least one Ukrainian letter.
        QVERIFY2(text != QString::fromLatin1(source), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("[а-яіїєґА-ЯІЇЄҐ]"))), qPrintable(text));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
