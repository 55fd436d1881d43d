/*
 * Tests the splash window driven through ShowSplashInfo, Splash and CloseSplash. ShowSplashInfo
 * shows or reuses the one splash and sets its status. Tick animates the status. CloseSplash
 * destroys the splash and releases the busy cursor.
 */
#include "app/splash.h"
#include <QApplication>
#include <QtTest>

class TestSplash : public QObject {
    Q_OBJECT

private slots:
    void statusIsCutTo33Characters_data()
    {
        // The status as passed to ShowSplashInfo.
        QTest::addColumn<QString>("text");
        // What Info and the progress label must then hold.
        QTest::addColumn<QString>("shown");
        const QString forty = QStringLiteral("Підключення до сервера бази даних ЛАН-1");
        // A status longer than the limit keeps only its first 33 characters, "Підключення до
        // сервера бази даних", and drops the rest.
        QTest::newRow("40 characters") << forty << forty.left(33);
        // Exactly 33 characters is the boundary and passes unchanged.
        QTest::newRow("33 characters") << forty.left(33) << forty.left(33);
        QTest::newRow("short") << QStringLiteral("Міграція налаштувань") << QStringLiteral("Міграція налаштувань");
    }
    void statusIsCutTo33Characters()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        ShowSplashInfo(text);
        QVERIFY(Splash());
        QCOMPARE(Splash()->Info(), shown);
        QCOMPARE(Splash()->ProgressText(), shown);
        // Guards the limit itself, whatever the expected column says.
        QVERIFY(Splash()->Info().size() <= 33);
    }

    // Each Tick appends one dot, and the fourth tick starts over: ".", "..", "...", no dots, then
    // "." again.
    void dotsCycleAfterTheThird()
    {
        ShowSplashInfo(QStringLiteral("Завантаження"));
        TfrmLogo *s = Splash();
        const QStringList expected = {QStringLiteral("Завантаження."), QStringLiteral("Завантаження.."),
                                      QStringLiteral("Завантаження..."), QStringLiteral("Завантаження"),
                                      QStringLiteral("Завантаження.")};
        for (const QString &e : expected) {
            s->Tick();
            QCOMPARE(s->ProgressText(), e);
        }
        // A new status replaces the label at once.
        ShowSplashInfo(QStringLiteral("Підключення до сервера"));
        // The same splash object is reused, not recreated.
        QCOMPARE(Splash(), s);
        QCOMPARE(s->ProgressText(), QStringLiteral("Підключення до сервера"));
        QVERIFY(s->VersionText().startsWith(QStringLiteral("Версія - ")));
        QCOMPARE(s->size(), QSize(585, 509));
        QVERIFY(s->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        // Saves a picture of the splash only when the environment variable names a directory.
        if (const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOTS"); !dir.isEmpty())
            s->grab().save(dir + QStringLiteral("/splash.png"));
    }

    // Showing the splash sets an application override cursor, and closing it must remove that
    // cursor again.
    void closeRestoresCursor()
    {
        ShowSplashInfo(QStringLiteral("x"));
        QVERIFY(QApplication::overrideCursor());
        CloseSplash();
        QVERIFY(!Splash());
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
