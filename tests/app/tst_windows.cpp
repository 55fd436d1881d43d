#include "ui/frmbase.h"
#include "ui/modalyield.h"
#include "app/splash.h"
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QtTest>

// Where windows open and what may cover them.
class TestWindows : public QObject {
    Q_OBJECT

    static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    void initTestCase() { InstallWindowPlacement(); }

    // A dialog opens centred on its parent and wholly on the screen, however the parent lies.
    void dialogPlacement_data()
    {
        QTest::addColumn<QRect>("parent"); // empty: no parent
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("centredOnParent");
        const QRect a = Area();
        QTest::newRow("centred on parent") << QRect(a.left() + 100, a.top() + 80, 500, 400) << false << QSize(200, 120) << true;
        QTest::newRow("parent at the top-left corner") << QRect(a.topLeft(), QSize(300, 200)) << false << QSize(260, 180) << true;
        QTest::newRow("parent past the right edge") << QRect(a.right() - 150, a.top() + 100, 400, 300) << false << QSize(250, 150) << false;
        QTest::newRow("no parent") << QRect() << false << QSize(300, 200) << false;
        QTest::newRow("maximised parent") << QRect(a.left(), a.top(), 200, 150) << true << QSize(300, 200) << false;
        QTest::newRow("larger than the screen") << QRect() << false << a.size() + QSize(200, 200) << false;
    }
    void dialogPlacement()
    {
        QFETCH(QRect, parent);
        QFETCH(bool, maximised);
        QFETCH(QSize, size);
        QFETCH(bool, centredOnParent);
        std::unique_ptr<QWidget> owner;
        if (!parent.isEmpty()) {
            owner = std::make_unique<QWidget>();
            owner->setGeometry(parent);
            owner->show();
            if (maximised)
                owner->setWindowState(Qt::WindowMaximized);
            QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
        }
        QDialog dlg(owner.get());
        dlg.resize(size);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QRect g = dlg.frameGeometry();
        QVERIFY2(Area().contains(g), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())));
        const QPoint want = centredOnParent ? owner->frameGeometry().center()
                                            : (owner && !maximised ? g.center() : Area().center());
        QVERIFY((g.center() - want).manhattanLength() <= 2);
        if (!owner || maximised)
            QVERIFY((g.center() - Area().center()).manhattanLength() <= 2 || size.width() > Area().width());
    }

    // A window that only informs steps aside while a modal window waits for an answer.
    void splashNeverCoversAQuestion()
    {
        ShowSplashInfo(QStringLiteral("Підключення до сервера"));
        TfrmLogo *splash = Splash();
        QVERIFY(splash && splash->isVisible());
        QVERIFY(!(splash->windowFlags() & Qt::WindowStaysOnTopHint));
        bool hiddenWhileAsked = false;
        QTimer::singleShot(0, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // A progress text while the question is up changes the text, not the visibility.
            ShowSplashInfo(QStringLiteral("Підключення пройшло вдало"));
            hiddenWhileAsked = modal && modal->isVisible() && !splash->isVisible();
            if (modal)
                static_cast<QDialog *>(modal)->accept();
        });
        QMessageBox box(QMessageBox::Question, QStringLiteral("Підтвердження"), QStringLiteral("Так?"));
        box.exec();
        QVERIFY(hiddenWhileAsked);
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->Info(), QStringLiteral("Підключення пройшло вдало"));
        CloseSplash();
    }

    // Nested questions: the splash comes back only after the last one.
    void yieldWaitsForTheLastModal()
    {
        QWidget informing;
        informing.show();
        auto *yield = new TModalYield(&informing);
        QDialog first;
        first.setModal(true);
        first.show();
        QDialog second;
        second.setModal(true);
        second.show();
        QVERIFY(yield->Yielding());
        QVERIFY(!informing.isVisible());
        second.hide();
        QVERIFY(!informing.isVisible());
        first.hide();
        QVERIFY(!yield->Yielding());
        QVERIFY(informing.isVisible());
        // A window that is not modal does not send it away.
        QDialog modeless;
        modeless.show();
        QVERIFY(informing.isVisible());
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
