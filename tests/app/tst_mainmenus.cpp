/*
 * Checks which actions and top-level menus the main window shows after a login for each role set.
 * It uses the handlers the program itself links, not any registered by the test. initTestCase
 * builds a temporary database, fixes the server date, answers every message with OK and installs a
 * login runner that fills the current person from FRoles. menusPerRole sets FRoles from each data
 * row before triggering authorization, because the runner reads FRoles only when it runs. Visible
 * action names are compared as sorted lists, and menu titles are compared in menu-bar order.
 */
#include "common/testdb.h"
#include "app/mainwindow.h"
#include "access/login.h"
#include "access/person.h"
#include "db/connector.h"
#include "ui/messagedialog.h"
#include "ui/frmbase.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

// Lets TRoleSet serve as a QTest data column and as a QFETCH target.
Q_DECLARE_METATYPE(TRoleSet)

// The menus a person really meets after a login: the program's own handlers (linked whole, as in the
// program), no window registered by the test. An action whose window is not in the program stays
// hidden, so a row here changes when a subsystem adds a window.
class TestMainMenus : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Written by menusPerRole before each login and read by the runner installed in initTestCase,
    // so each data row logs in with its own role set.
    TRoleSet FRoles;

    // Keeps only visible menu-bar entries and preserves their order, so the comparison checks both
    // which menus appear and their sequence.
    static QStringList MenuTitles(const TfrmMain &w)
    {
        QStringList titles;
        for (QAction *a : w.menuBar()->actions())
            if (a->isVisible())
                titles << a->text();
        return titles;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        // Fixes the server date so the window's date-dependent behaviour does not depend on the
        // day the test runs.
        TFormBase::SetServerDateSource([] { return QDate(2019, 3, 10); });
        // Every message is answered with OK without being shown, so no dialog blocks the run.
        SetMessageRunner([](const TShownMessage &) { return int(mrOk); });
        // Captures this so FRoles is read at login time; it fills the person with a fixed ID and
        // name and marks the session active without any credentials prompt.
        TfrmMain::SetLoginRunner([this](QWidget *) {
            TPerson &p = CurrentPerson();
            p.Clear();
            p.FPersonID = 1;
            p.FLastName = QStringLiteral("Коваленко");
            // A set containing rlHeadDepartment gives post subtype 5, and any other set gives 1.
            p.FPostSubTypeID = FRoles & rlHeadDepartment ? 5 : 1;
            p.AccessType = FRoles;
            p.LoginAccessType = FRoles;
            GetSession().SetActiveSeanse(true);
            return true;
        });
    }
    // Closes the connection opened by CreateTestDatabase before the temporary directory holding
    // the database is removed.
    void cleanupTestCase() { Connector().Close(); }

    void menusPerRole_data()
    {
        QTest::addColumn<TRoleSet>("roles");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QStringList>("actions");
        // Actions every row expects whatever the role; each row adds its own list to this one by
        // QStringList concatenation.
        const QStringList base = {"acAbout", "acCloseSeanse", "acExit", "acUserAuthorization"};
        // Only the lecturer and head-of-department rows add these; the administrator rows list
        // their own actions instead.
        const QStringList work = {"Action23", "Action24", "Action25", "actMerovit", "Action6", "acNaukometia", "Action2"};
        QTest::newRow("lecturer") << TRoleSet(rlUser) << QStringList{"Користувач", "Облік", "Звіти і графіки", "Дані", "Допомога"}
                                  << base + work + QStringList{"Action19", "acUserEdit"};
        QTest::newRow("head of department")
            << TRoleSet(rlHeadDepartment) << QStringList{"Користувач", "Облік", "Звіти і графіки", "Дані", "Допомога"}
            << base + work + QStringList{"Action19", "Action20", "Action12", "Action15", "Action16", "Action17", "Action38", "acUserEdit"};
        QTest::newRow("administrator")
            << TRoleSet(rlAdmin)
            << QStringList{"&Адміністрування", "Користувач", "Звіти і графіки", "Дані", "Налаштування", "Статистичні звіти", "Допомога"}
            << base + QStringList{"acCalculate", "acReplay", "acConfigureConnection", "acDictionaryProfTraining", "acPriemKomis",
                                  "actSuprovSite", "acSystemMessage", "acTimeCH",
                                  "acTimeCHQuestion", "acTimeCHReg", "acEntryReopen", "acUserRegistration", "acUserDelete",
                                  "acAllowAccess", "acDiscardAccess", "Action52", "acStavkaKaf", "actSenvit",
                                  "actSenvitNPP", "acSenvitRationg",
                                  "actStaffRatingUni", "Action47", "Action49", "Action53", "actRepQuantRollMater", "Action21", "Action12", "Action11",
                                  "acNaukometriaCit", "acNaukometriaId", "acRepCountUser", "Action13", "Action14", "Action15",
                                  "Action35", "Action3", "acAdministrate", "Action46", "Action48", "Action50", "Action51",
                                  "Action55", "Action56", "Action8", "Action9", "Action10"};
        QTest::newRow("methodological administrator")
            << TRoleSet(rlAdminNMV) << QStringList{"Користувач", "Звіти і графіки", "Статистичні звіти", "Допомога"}
            << base + QStringList{"Action11", "Action12", "Action13", "Action14", "Action15", "Action21", "Action35",
                                  "Action46", "Action47", "Action48", "Action51", "Action52", "actStaffRatingUni"};
        // With rlNone only the base actions and two menus are expected.
        QTest::newRow("nobody") << TRoleSet(rlNone) << QStringList{"Користувач", "Допомога"} << base;
    }
    void menusPerRole()
    {
        QFETCH(TRoleSet, roles);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, actions);
        FRoles = roles;
        TfrmMain w;
        w.acUserAuthorizationExecute();
        // VisibleActionNames is compared with a sorted list, so the rows may name actions in any
        // order and are sorted here.
        actions.sort();
        QCOMPARE(w.VisibleActionNames(), actions);
        QCOMPARE(MenuTitles(w), menus);
        // Connecting anew is no menu item of any role, but its key works for everybody.
        QVERIFY(!w.Action(QStringLiteral("acConnectToServer"))->isVisible());
        // Ends the session so the next data row starts from an inactive session.
        w.CloseSeanse();
    }
};

QTEST_MAIN(TestMainMenus)
#include "tst_mainmenus.moc"
