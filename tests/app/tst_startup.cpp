#include "app/splash.h"
#include "app/startup.h"
#include "db/errors.h"
#include <QLocale>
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
        steps.MigrateSettings = [&] { statuses << Splash()->Info(); };
        steps.ConnectToServer = [&] {
            statuses << Splash()->Info();
            return true;
        };
        steps.CreateMainWindow = [&]() -> QWidget * {
            statuses << (Splash() ? QStringLiteral("splash") : QString());
            return new QWidget;
        };
        std::unique_ptr<QWidget> w = StartUp(steps, started);
        QVERIFY(w);
        QVERIFY(started.elapsed() >= MinimumSplashMs);
        QCOMPARE(statuses, QStringList({"Міграція налаштувань", "Підключення до сервера", "splash"}));
        QVERIFY(!Splash());
        // The fixed formats are in force.
        QCOMPARE(QLocale().toString(2.5), QStringLiteral("2,5"));
    }

    void noConnectionEndsWithoutMainWindow()
    {
        QElapsedTimer started;
        started.start();
        bool created = false;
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
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, StartUp(steps, started));
        QVERIFY(!Splash());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
