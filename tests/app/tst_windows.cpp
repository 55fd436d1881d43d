/*
 * Tests where windows open and what may cover them, running the real main window and its dialogs
 * against a test database. initTestCase replaces the login and message prompts with runners that
 * answer at once. The login runner takes its person and roles from FPerson and FRoles, which each
 * data row sets before opening the main window. Two tests check that the main window and centred
 * dialogs stay on the free area of a 1366x768 screen. main sets up that screen on the offscreen
 * platform. The accessibility test opens every menu action for each role and collects unnamed
 * inputs in FUnnamed. FSeen keeps a window from being reported twice. The last two tests check
 * that the informing splash hides behind modal windows.
 */
#include "ui/frmbase.h"
#include "ui/modalyield.h"
#include "app/mainwindow.h"
#include "app/splash.h"
#include "access/actionhandlers.h"
#include "access/dostupposada.h"
#include "access/frmregistration.h"
#include "access/login.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "activities/recordviews/frmbaseviewedit.h"
#include "common/testdb.h"
#include "db/connector.h"
#include "db/query.h"
#include "rating/ratingpanel.h"
#include "ui/accessiblenames.h"
#include "ui/messagedialog.h"
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Lets role sets serve as a QTest data column.
Q_DECLARE_METATYPE(TRoleSet)

// Where windows open and what may cover them.
class TestWindows : public QObject {
    Q_OBJECT

    static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Holds the test database for the whole run.
    QTemporaryDir FDir;
    // Roles the login runner gives the person.
    TRoleSet FRoles;
    // Person id the login runner uses; -1 for the administrator rows.
    int FPerson = -1;
    // Reports of unnamed inputs, and the keys of windows already inspected.
    QStringList FUnnamed, FSeen;

    // What a screen reader would meet without a name in the window, as "window: object (class)".
    void Inspect(QWidget *window)
    {
        // Windows are keyed by object name plus title, so a window reopened by several actions is
        // reported once.
        if (!window || FSeen.contains(window->objectName() + window->windowTitle()))
            return;
        FSeen << window->objectName() + window->windowTitle();
        for (QWidget *w : UnnamedInputs(window))
            FUnnamed << QStringLiteral("%1: %2 (%3)").arg(window->windowTitle(), w->objectName(),
                                                         QString::fromLatin1(w->metaObject()->className()));
    }
    // Shows the window as the program would, inspects it and closes it.
    int ShowAndInspect(QDialog *dialog)
    {
        // Replaces a modal run. Processing events lets the window lay itself out before
        // inspection, then rejecting it answers as if the user cancelled.
        dialog->show();
        QCoreApplication::processEvents();
        Inspect(dialog);
        dialog->reject();
        return QDialog::Rejected;
    }

private slots:
    void initTestCase()
    {
        // Installs the placement and accessible-name hooks before any window is created, so every
        // window gets them.
        InstallWindowPlacement();
        InstallAccessibleNames();
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path(), true);
        TFormBase::SetServerDateSource([] { return QDate::currentDate(); });
        // Every message is answered with OK at once, so no message box blocks the run.
        SetMessageRunner([](const TShownMessage &) { return int(mrOk); });
        // Logging in shows no dialog; the current person is filled from FPerson and FRoles.
        TfrmMain::SetLoginRunner([this](QWidget *) {
            TPerson &p = CurrentPerson();
            p.Clear();
            p.FPersonID = FPerson;
            p.FLastName = QStringLiteral("Коваленко");
            // A head of department gets post subtype 5, matching the Id_DPPU_2 = 5 used to pick
            // the person; every other role gets 1.
            p.FPostSubTypeID = FRoles & rlHeadDepartment ? 5 : 1;
            p.AccessType = FRoles;
            p.LoginAccessType = FRoles;
            // Marks the session active; the tests wait on this flag before checking the window.
            GetSession().SetActiveSeanse(true);
            return true;
        });
    }
    void cleanupTestCase()
    {
        SetModalRunner(nullptr);
        SetMessageRunner(nullptr);
        Connector().Close();
    }

    // The main window of every role, after its login, fits the smallest supported screen (the test
    // runs on a 1366x768 one): nothing needs more height than the screen's free area, and the
    // maximised window lies wholly in it.
    void mainWindowFitsTheScreen_data() { everyWindowNamesItsInputs_data(); }
    void mainWindowFitsTheScreen()
    {
        QFETCH(TRoleSet, roles);
        // The fit is only meaningful on a screen no larger than the target one.
        if (Area().height() > 768 || Area().width() > 1366)
            QSKIP("the screen is larger than 1366x768: run on the offscreen platform");
        FRoles = roles;
        TQuery head(QStringLiteral("SELECT MIN(Person_ID) FROM POSADA WHERE Id_DPPU_2 = 5 AND Actuality = 0"));
        head.Open();
        // Administrators log in without a person; every other role uses the lowest id among
        // current posts with Id_DPPU_2 = 5.
        FPerson = roles == TRoleSet(rlAdmin) || roles == TRoleSet(rlAdminNMV) ? -1 : head.Field(0).toInt();
        TfrmMain w;
        w.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Login completes through the event loop, so the test polls until the session is active.
        QTRY_VERIFY(GetSession().ActiveSeanse());
        QCoreApplication::processEvents();
        if (roles & rlHeadDepartment)
            QVERIFY(w.RatingPanel()->Field(QStringLiteral("fc_edtRkaf"))->isVisibleTo(&w));
        const QSize need = w.minimumSizeHint();
        QVERIFY2(need.height() <= Area().height() && need.width() <= Area().width(),
                 qPrintable(QStringLiteral("%1x%2").arg(need.width()).arg(need.height())));
        const QRect g = w.frameGeometry();
        QVERIFY2(Area().contains(g), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())));
        // Left where the window manager puts it (not maximised), a login keeps it on the screen too.
        w.showNormal();
        // Height 770 from top + 196 ends about 966 pixels down, past a 768-pixel screen; the login
        // that follows must bring the frame back inside.
        w.setGeometry(Area().left() + 10, Area().top() + 196, 1200, 770);
        w.CloseSeanse();
        w.acUserAuthorizationExecute();
        QCoreApplication::processEvents();
        const QRect n = w.frameGeometry();
        QVERIFY2(Area().contains(n), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(n.x()).arg(n.y()).arg(n.width()).arg(n.height())));
        w.CloseSeanse();
    }

    // Every window each role opens from its menus, offscreen: every input and grid has an accessible
    // name.
    void everyWindowNamesItsInputs_data()
    {
        QTest::addColumn<TRoleSet>("roles");
        QTest::newRow("lecturer") << TRoleSet(rlUser);
        QTest::newRow("head of department") << TRoleSet(rlHeadDepartment);
        QTest::newRow("dean") << TRoleSet(rlDean);
        QTest::newRow("rector") << TRoleSet(rlRector);
        QTest::newRow("responsible for a faculty") << TRoleSet(rlRespFaculty);
        QTest::newRow("administrator") << TRoleSet(rlAdmin);
        QTest::newRow("methodological administrator") << TRoleSet(rlAdminNMV);
    }
    void everyWindowNamesItsInputs()
    {
        QFETCH(TRoleSet, roles);
        FRoles = roles;
        TQuery head(QStringLiteral("SELECT MIN(Person_ID) FROM POSADA WHERE Id_DPPU_2 = 5 AND Actuality = 0"));
        head.Open();
        FPerson = roles == TRoleSet(rlAdmin) || roles == TRoleSet(rlAdminNMV) ? -1 : head.Field(0).toInt();
        FUnnamed.clear();
        FSeen.clear();
        // Dialogs the program runs through the modal runner are shown, inspected and rejected
        // instead of blocking.
        SetModalRunner([this](QDialog *d) { return ShowAndInspect(d); });
        // Windows that run their own loop (a question, an error window) are inspected and closed too.
        QTimer watchdog;
        // Polls every 20 ms for modal windows that run their own loop and so bypass the modal
        // runner.
        watchdog.setInterval(20);
        connect(&watchdog, &QTimer::timeout, this, [this] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                Inspect(d);
                d->reject();
            }
        });
        watchdog.start();
        TfrmMain w;
        w.resize(1280, 720);
        w.acUserAuthorizationExecute();
        // These four actions are never run by this test.
        const QSet<QString> skip = {QStringLiteral("acUserAuthorization"), QStringLiteral("acCloseSeanse"),
                                    QStringLiteral("acExit"), QStringLiteral("acHelp")};
        int opened = 0;
        for (const QString &action : w.VisibleActionNames()) {
            // Only actions with a registered handler are run; the rest are skipped without
            // failing.
            if (skip.contains(action) || !TActionHandlers::Has(action))
                continue;
            w.RunAction(action);
            ++opened;
        }
        // Fails if a role opened nothing, which would make the name check pass vacuously.
        QVERIFY(opened > 0);
        // Windows opened from other windows rather than from a menu.
        if (roles == TRoleSet(rlAdmin)) {
            TDostup_posada access(FPerson);
            ShowAndInspect(&access);
            TfrmRegistration registration;
            ShowAndInspect(&registration);
        }
        if (roles == TRoleSet(rlUser)) {
            TfrmNMViewEdit nm;
            ShowAndInspect(&nm);
            TfrmNIViewEdit ni;
            ShowAndInspect(&ni);
            TfrmOVViewEdit ov;
            ShowAndInspect(&ov);
        }
        watchdog.stop();
        SetModalRunner(nullptr);
        w.CloseSeanse();
        // Lists every unnamed input across all windows in the failure message.
        QVERIFY2(FUnnamed.isEmpty(), qPrintable(FUnnamed.join(QStringLiteral("\n"))));
    }

    // A dialog opens centred on its parent and wholly on the screen, however the parent lies.
    void dialogPlacement_data()
    {
        // An empty rectangle means the dialog has no parent.
        QTest::addColumn<QRect>("parent"); // empty: no parent
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("centredOnParent");
        const QRect a = Area();
        // Dialog fits inside the parent, so it is expected to be centred on it.
        QTest::newRow("centred on parent") << QRect(a.left() + 100, a.top() + 80, 500, 400) << false << QSize(200, 120) << true;
        QTest::newRow("parent at the top-left corner") << QRect(a.topLeft(), QSize(300, 200)) << false << QSize(260, 180) << true;
        // Parent starts 150 pixels left of the right edge but is 400 wide; centring on it would
        // push the dialog off screen, so only containment is checked.
        QTest::newRow("parent past the right edge") << QRect(a.right() - 150, a.top() + 100, 400, 300) << false << QSize(250, 150) << false;
        QTest::newRow("no parent") << QRect() << false << QSize(300, 200) << false;
        // A maximised parent fills the screen, so the dialog is expected at the screen's centre.
        QTest::newRow("maximised parent") << QRect(a.left(), a.top(), 200, 150) << true << QSize(300, 200) << false;
        // A dialog 200 pixels larger than the free area must still end up inside it.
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
        // For the off-screen parent the wanted point is the dialog's own centre, so only the
        // containment test above constrains it.
        const QPoint want = centredOnParent ? owner->frameGeometry().center()
                                            : (owner && !maximised ? g.center() : Area().center());
        // Allows two pixels of rounding when halving odd sizes.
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
        // A stay-on-top splash would cover modal questions; it must not have that flag.
        QVERIFY(!(splash->windowFlags() & Qt::WindowStaysOnTopHint));
        bool hiddenWhileAsked = false;
        // Runs inside box.exec()'s loop, while the question is the active modal widget.
        QTimer::singleShot(0, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // A progress text while the question is up changes the text, not the visibility.
            ShowSplashInfo(QStringLiteral("Підключення пройшло вдало"));
            hiddenWhileAsked = modal && modal->isVisible() && !splash->isVisible();
            if (modal)
                static_cast<QDialog *>(modal)->accept();
        });
        QMessageBox box(QMessageBox::Question, QStringLiteral("Підтвердження"), QStringLiteral("Так?"));
        // The timer callback accepts the box, which ends this loop.
        box.exec();
        QVERIFY(hiddenWhileAsked);
        // Once the question is answered the splash shows again, with the text set while it was
        // hidden.
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->Info(), QStringLiteral("Підключення пройшло вдало"));
        CloseSplash();
    }

    // Nested questions: the splash comes back only after the last one.
    void yieldWaitsForTheLastModal()
    {
        QWidget informing;
        informing.show();
        // Watches the application's modal windows and hides `informing` while any is shown.
        auto *yield = new TModalYield(&informing);
        QDialog first;
        first.setModal(true);
        first.show();
        QDialog second;
        second.setModal(true);
        second.show();
        QVERIFY(yield->Yielding());
        QVERIFY(!informing.isVisible());
        // One modal window is still open, so the yield continues.
        second.hide();
        QVERIFY(!informing.isVisible());
        first.hide();
        // Reshown only when the outermost modal window closes.
        QVERIFY(!yield->Yielding());
        QVERIFY(informing.isVisible());
        // A window that is not modal does not send it away.
        QDialog modeless;
        modeless.show();
        QVERIFY(informing.isVisible());
    }
};

int main(int argc, char *argv[])
{
    // The smallest workstation screen the program is made for, when the offscreen platform runs it.
    QTemporaryDir screenDir;
    // The platform reads its configuration when QApplication is constructed, so the screen file
    // must be written and the variable set before that.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screenDir.isValid()) {
        QFile screen(screenDir.filePath(QStringLiteral("screen.json")));
        if (screen.open(QIODevice::WriteOnly)) {
            // Describes one 1366x768 screen at 96 dpi with device pixel ratio 1, so logical and
            // device pixels agree.
            screen.write(R"({"screens": [{"name": "s1366", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                         R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            screen.close();
            // Without the offscreen platform or a writable directory the real screen is used, and
            // the fit test may skip.
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.fileName().toUtf8());
        }
    }
    QApplication app(argc, argv);
    TestWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windows.moc"
