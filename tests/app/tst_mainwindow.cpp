/*
 * Exercises the main window against a temporary database: what it shows before and after login per
 * role set, post captions, the data-entry cut-off, the action guard, the status message line,
 * closing, help, switching connection and the start-up date check. initTestCase replaces the date
 * source, the message runner, every non-shell action handler and the login runner with lambdas.
 * These record into FShown, FOpened and FLoginRuns and read FToday, FAnswer and FLogin. init
 * resets that state, empties tbl_MainParam and closes any open session, so each test starts logged
 * out. Tests set FLogin before authorization, because the runner reads it only then.
 */
#include "common/testdb.h"
#include "app/mainactions.h"
#include "app/mainwindow.h"
#include "access/actionhandlers.h"
#include "access/login.h"
#include "access/person.h"
#include "db/connector.h"
#include "ui/messagedialog.h"
#include "db/query.h"
#include "db/settings.h"
#include "ui/connectiondialog.h"
#include "app/helpwindow.h"
#include "ui/connectorwindows.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QTextBrowser>
#include "rating/ratingpanel.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

Q_DECLARE_METATYPE(TRoleSet)

namespace {
// The person the login runner creates: role set, post subtype (-1 unless a head role is tested)
// and the session's Time4Active flag.
struct TLoginAs {
    TRoleSet Roles;
    int PostSubType = -1;
    bool Time4Active = false;
};
}

// The main window before and after a login, per role set.
class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QDate FToday = QDate(2019, 3, 10);
    // Every message passed to the runner, in order; tests clear it after login so that only what
    // an action shows is counted.
    QList<TShownMessage> FShown;
    // Names of actions whose recorded handler ran; an empty list means the window stopped the
    // action before its handler.
    QStringList FOpened;
    TLoginAs FLogin;
    // Lets tests tell whether start-up or authorization actually reached the login.
    int FLoginRuns = 0;
    int FAnswer = mrYes; // what a question is answered with

    // Leaves tbl_MainParam with at most one row: a null text removes the row altogether, while an
    // empty or blank text is stored as given, which lets systemMessageLine tell "no row" from
    // "blanks".
    void SetMessage(const QString &text)
    {
        TQuery q;
        q.SetSQL(QStringLiteral("DELETE FROM tbl_MainParam"));
        q.ExecSQL();
        if (text.isNull())
            return;
        q.SetSQL(QStringLiteral("INSERT INTO tbl_MainParam (status_msg) VALUES (:m)"));
        q.Param(QStringLiteral("m"), text);
        q.ExecSQL();
    }
    // Writes a PNG only when KELVARO_SCREENSHOTS names a directory, so ordinary runs write no
    // files.
    void Grab(QWidget &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (!dir.isEmpty())
            w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        // Reads FToday on every call, so serverDate can change the date per row before the window
        // is built.
        TFormBase::SetServerDateSource([this] { return FToday; });
        SetMessageRunner([this](const TShownMessage &m) {
            FShown << m;
            // Only messages offering a Yes button get FAnswer, and every other message gets mrOk;
            // with FAnswer = mrNo, for example, the exit question is refused.
            return int(m.Buttons.contains(QStringLiteral("Yes")) ? FAnswer : mrOk);
        });
        // Every window of the catalogue is served, so visibility follows the role rule alone (the menus
        // of the program as it is built are checked by tst_mainmenus).
        for (const TActionDef &d : TMainActions::Catalogue())
            if (!TfrmMain::IsShellAction(d.Name))
                TActionHandlers::Register(d.Name, [this, name = d.Name](QWidget *) { FOpened << name; });
        // Runs instead of a credentials prompt: it fills the person from FLogin with a fixed
        // three-part name, which the greeting check compares against, and sets the session active
        // along with its Time4Active flag.
        TfrmMain::SetLoginRunner([this](QWidget *) {
            ++FLoginRuns;
            TPerson &p = CurrentPerson();
            p.Clear();
            p.FPersonID = 1;
            p.FLastName = QStringLiteral("Коваленко");
            p.FFirstName = QStringLiteral("Олена");
            p.FMiddleName = QStringLiteral("Петрівна");
            p.FPostSubTypeID = FLogin.PostSubType;
            p.AccessType = FLogin.Roles;
            p.LoginAccessType = FLogin.Roles;
            GetSession().SetActiveSeanse(true);
            GetSession().SetTime4Active(FLogin.Time4Active);
            return true;
        });
    }
    // Runs before every test function and every data row, so recorded messages, opened actions,
    // answers and the date never carry over between cases.
    void init()
    {
        FShown.clear();
        FOpened.clear();
        FLoginRuns = 0;
        FAnswer = mrYes;
        FToday = QDate(2019, 3, 10);
        // A null string deletes the tbl_MainParam row, so neither a status message nor the time4
        // date written by registrationRefusedAfterDataEntryCutOff survives into the next case.
        SetMessage(QString());
        if (GetSession().ActiveSeanse())
            CloseSession();
    }
    void cleanupTestCase() { Connector().Close(); }

    void beforeLogin()
    {
        // Built without any login: only the four base actions are expected to be visible, and
        // closing a session is expected to be disabled.
        TfrmMain w;
        QCOMPARE(w.VisibleActionNames(),
                 QStringList({"acAbout", "acCloseSeanse", "acExit", "acUserAuthorization"}));
        QVERIFY(!w.Action(QStringLiteral("acCloseSeanse"))->isEnabled());
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("Кельваро [Версія - ")));
        // Status panel 3 shows the date taken from the server date source, here 10.03.2019.
        QCOMPARE(w.StatusPanel(3)->text(), QStringLiteral("Дата: 10.03.2019"));
        QVERIFY(w.StatusPanel(0)->text().contains(QStringLiteral("2008–2019")));
        // init left no tbl_MainParam row, so the message panel is expected to stay hidden.
        QVERIFY(!w.MessagePanel()->isVisibleTo(&w));
        w.resize(1280, 800);
        Grab(w, QStringLiteral("main-before-login"));
    }

    void roleRuleWhenEveryWindowExists_data()
    {
        QTest::addColumn<TRoleSet>("roles");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("post");
        const QStringList base = {"acAbout", "acCloseSeanse", "acExit", "acUserAuthorization"};
        QTest::newRow("staff member") << TRoleSet(rlUser)
                                      << (base + QStringList{"Action19", "Action23", "Action24", "Action25", "Action6",
                                                             "Action2", "acNaukometia", "acUserEdit", "actMerovit"})
                                      << QString();
        QTest::newRow("head of department")
            << TRoleSet(rlHeadDepartment)
            << (base + QStringList{"Action12", "Action15", "Action16", "Action17", "Action19", "Action20", "Action23",
                                   "Action24", "Action25", "Action38", "Action6", "Action2", "acNaukometia", "acUserEdit", "actMerovit"})
            << QStringLiteral("Завідувач кафедри");
        QTest::newRow("dean") << TRoleSet(rlDean)
                              << (base + QStringList{"Action1", "Action12", "Action14", "Action15", "Action20",
                                                     "Action21", "Action23", "Action24", "Action25", "Action6", "Action2", "acNaukometia",
                                                     "acUserEdit", "actMerovit"})
                              << QString();
        QTest::newRow("responsible for department")
            << TRoleSet(rlRespDepartment)
            << (base + QStringList{"Action12", "Action15", "Action20", "Action38", "acUserEdit"})
            << QStringLiteral("Відповідальний за рейтинг по кафедрі");
        QTest::newRow("rector") << TRoleSet(rlRector)
                                << (base + QStringList{"Action1", "Action11", "Action12", "Action13", "Action14",
                                                       "Action15", "Action20", "Action21", "Action23", "Action24",
                                                       "Action25", "Action35", "Action6", "Action2", "acNaukometia", "acRepCountUser",
                                                       "acUserEdit", "actMerovit"})
                                << QString();
        QTest::newRow("administrator")
            << TRoleSet(rlAdmin)
            << (base + QStringList{"Action10", "Action11", "Action12", "Action13", "Action14", "Action15", "Action21",
                                   "Action35", "Action46", "Action47", "Action48", "Action49", "Action50", "Action51", "Action53",
                                   "Action52", "Action55", "Action56", "Action8", "Action9", "acAllowAccess", "acCalculate", "acReplay", "acStavkaKaf",
                                   "Action3", "acAdministrate", "acConfigureConnection", "acDictionaryProfTraining", "acDiscardAccess",
                                   "acNaukometriaCit", "acNaukometriaId", "acPriemKomis", "acRepCountUser",
                                   "acSenvitRationg", "acSystemMessage", "acTimeCH", "acTimeCHQuestion",
                                   "acTimeCHReg", "acEntryReopen", "acUserDelete", "acUserRegistration", "actRepQuantRollMater",
                                   "actSenvit", "actSenvitNPP", "actStaffRatingUni", "actSuprovSite"})
            << QStringLiteral("Адміністратор АІС Кельваро");
        QTest::newRow("methodology administrator")
            << TRoleSet(rlAdminNMV)
            << (base + QStringList{"Action11", "Action12", "Action13", "Action14", "Action15", "Action21", "Action35",
                                   "Action46", "Action47", "Action48", "Action51", "Action52", "actStaffRatingUni"})
            << QStringLiteral("Адміністратор НМВ");
        QTest::newRow("nobody") << TRoleSet(rlNone) << base << QString();
        QTest::newRow("fourth super-user") << TRoleSet(rlSuperUser4) << base << QString();
    }
    void roleRuleWhenEveryWindowExists()
    {
        QFETCH(TRoleSet, roles);
        QFETCH(QStringList, visible);
        QFETCH(QString, post);
        // Only sets containing rlHeadDepartment get post subtype 5, and all others get -1;
        // Time4Active stays false so entry actions remain enabled.
        FLogin = {roles, roles & rlHeadDepartment ? 5 : -1, false};
        TfrmMain w;
        w.acUserAuthorizationExecute();
        // Authorization is expected to run the login runner exactly once.
        QCOMPARE(FLoginRuns, 1);
        QStringList expected = visible;
        expected.sort();
        QCOMPARE(w.VisibleActionNames(), expected);
        QCOMPARE(w.PostLabel()->text(), post);
        QCOMPARE(w.UserInfoLabel()->text(), QStringLiteral("Вітаємо, Коваленко Олена Петрівна"));
        QVERIFY(!w.Action(QStringLiteral("acUserAuthorization"))->isEnabled());
        QVERIFY(w.Action(QStringLiteral("acCloseSeanse"))->isEnabled());
        // After login the log is expected to hold three lines; after CloseSeanse only the
        // connection line remains.
        QCOMPARE(w.Log()->toPlainText().split(u'\n').size(), 3);
        // Administrators see no rating panel; heads see their department fields.
        const bool personal = !TMainActions::IsSetRole(roles);
        QCOMPARE(w.RatingPanel()->Panel2()->isVisibleTo(&w), personal);
        if (personal)
            QCOMPARE(w.RatingPanel()->Field(QStringLiteral("fc_edtRkaf"))->isVisibleTo(&w),
                     bool(roles & rlHeadDepartment));
        w.resize(1280, 800);
        // Data tags contain spaces, so "head of department" becomes main-head-of-department.png.
        Grab(w, QStringLiteral("main-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));

        // Closing the session brings back the window before any login.
        w.CloseSeanse();
        QCOMPARE(w.VisibleActionNames(), QStringList({"acAbout", "acCloseSeanse", "acExit", "acUserAuthorization"}));
        QCOMPARE(w.Log()->toPlainText(), QStringLiteral("1. З’єднання із БД здійснилось успішно;"));
        QVERIFY(!w.PostLabel()->isVisibleTo(&w));
    }

    void postCaption_data()
    {
        QTest::addColumn<TRoleSet>("roles");
        QTest::addColumn<int>("subTypeExt");
        QTest::addColumn<int>("accessExt");
        QTest::addColumn<int>("postSubType");
        QTest::addColumn<QString>("caption");
        // PostCaption receives the role set, two extra rule values and the post subtype; rows with
        // -1 for both extra values depend on the roles and subtype alone.
        QTest::newRow("no rule applies") << TRoleSet(rlUser) << -1 << -1 << 1 << QString();
        QTest::newRow("head who is responsible") << (rlHeadDepartment | rlRespDepartment) << -1 << -1 << 5
                                                 << "Завідувач кафедри";
        QTest::newRow("responsible only") << TRoleSet(rlRespFaculty) << -1 << -1 << 1
                                          << "Відповідальний за рейтинг по факультету";
        QTest::newRow("dean") << TRoleSet(rlDean) << 2 << 5 << 1 << "Декан факультету";
        QTest::newRow("acting head") << TRoleSet(rlHeadDepartment) << -1 << -1 << 6 << "В.О. завідувача кафедрою";
        QTest::newRow("deputy head") << TRoleSet(rlHeadDepartment) << 3 << 2 << 3 << "Заступник завідувача кафедри";
        // This row expects the caption chosen by the pair 6/11 rather than the responsible-for
        // caption that the role alone would give.
        QTest::newRow("institute director over responsible") << TRoleSet(rlRespInstitute) << 6 << 11 << 1
                                                             << "Директор інституту";
        // A rector with the pair 1/5 gets no caption, while the dean row with 2/5 does, so both
        // values must fit the rule together.
        QTest::newRow("rule pair must match") << TRoleSet(rlRector) << 1 << 5 << 1 << QString();
    }
    void postCaption()
    {
        QFETCH(TRoleSet, roles);
        QFETCH(int, subTypeExt);
        QFETCH(int, accessExt);
        QFETCH(int, postSubType);
        QFETCH(QString, caption);
        QCOMPARE(PostCaption(roles, subTypeExt, accessExt, postSubType), caption);
    }

    void dataEntryLockedAfterCutOff()
    {
        // With Time4Active true, Action23 and acUserEdit are expected disabled after login while
        // Action19 stays enabled.
        FLogin = {TRoleSet(rlUser), -1, true};
        TfrmMain w;
        w.acUserAuthorizationExecute();
        QVERIFY(w.Time4Active());
        QVERIFY(!w.Action(QStringLiteral("Action23"))->isEnabled());
        QVERIFY(!w.Action(QStringLiteral("acUserEdit"))->isEnabled());
        QVERIFY(w.Action(QStringLiteral("Action19"))->isEnabled());
        // Running the disabled action directly still must not reach its handler.
        w.RunAction(QStringLiteral("Action23"));
        QVERIFY(FOpened.isEmpty());
    }

    void guardRefusesWhatTheRoleDoesNotShow()
    {
        FLogin = {TRoleSet(rlUser), -1, false};
        TfrmMain w;
        w.acUserAuthorizationExecute();
        // Drops messages shown during login so that only the guard's refusals are counted.
        FShown.clear();
        // Neither action is visible to rlUser; each refusal is expected to show one warning, two
        // in all, and open nothing.
        w.RunAction(QStringLiteral("acCalculate"));
        w.RunAction(QStringLiteral("acSystemMessage"));
        QVERIFY(FOpened.isEmpty());
        QCOMPARE(FShown.size(), 2);
        QCOMPARE(FShown.first().Kind, mtWarning);
        // An action the role does show passes the guard and reaches its recorded handler.
        w.RunAction(QStringLiteral("Action19"));
        QCOMPARE(FOpened, QStringList{"Action19"});
    }

    void registrationRefusedAfterDataEntryCutOff()
    {
        // Time4Active is false, so the later refusal comes from the time4 date stored in
        // tbl_MainParam and not from the session flag.
        FLogin = {TRoleSet(rlAdmin), -1, false};
        TfrmMain w;
        w.acUserAuthorizationExecute();
        FShown.clear();
        w.RunAction(QStringLiteral("acUserRegistration"));
        QCOMPARE(FOpened, QStringList{"acUserRegistration"});
        TQuery q;
        // Sets time4 to the server's today; init deletes this row before the next test.
        q.SetSQL(QStringLiteral("INSERT INTO tbl_MainParam (time4) VALUES (:d)"));
        q.Param(QStringLiteral("d"), FToday);
        q.ExecSQL();
        w.RunAction(QStringLiteral("acUserRegistration"));
        // The second attempt opens nothing more and shows exactly one message.
        QCOMPARE(FOpened.size(), 1);
        QCOMPARE(FShown.size(), 1);
        QCOMPARE(FShown.first().Text, QStringLiteral("УВАГА! Встипив у дію час \"Ч\"!!!\n\rЧас реєстрації завершився"));
    }

    void systemMessageLine_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shown");
        // A null message deletes the row, while blanks store whitespace only; both are expected to
        // keep the panel hidden.
        QTest::newRow("no row") << QString() << false;
        QTest::newRow("blanks") << QStringLiteral("   \t ") << false;
        QTest::newRow("text") << QStringLiteral("Сервер буде недоступний о 18:00") << true;
    }
    void systemMessageLine()
    {
        QFETCH(QString, message);
        QFETCH(bool, shown);
        SetMessage(message);
        TfrmMain w;
        QCOMPARE(w.MessagePanel()->isVisibleTo(&w), shown);
        // ChangeStatus applies the same rule at run time: whitespace hides the panel and any other
        // text shows it.
        w.ChangeStatus(QStringLiteral("  "));
        QVERIFY(!w.MessagePanel()->isVisibleTo(&w));
        w.ChangeStatus(QStringLiteral("x"));
        QVERIFY(w.MessagePanel()->isVisibleTo(&w));
    }

    // Alt+F4 and the title bar's close button ask as "Вихід" and Esc do.
    void closingAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("no keeps the window") << int(mrNo) << false;
        QTest::newRow("yes closes") << int(mrYes) << true;
    }
    void closingAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        FLogin = {TRoleSet(rlUser), -1, false};
        TfrmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        FShown.clear();
        FAnswer = answer;
        // A close event sent directly plays the part of Alt+F4 or the title-bar button; its
        // accepted flag tells whether the window agreed to close.
        QCloseEvent byWindowManager;
        QApplication::sendEvent(&w, &byWindowManager);
        QCOMPARE(FShown.size(), 1);
        QCOMPARE(FShown.first().Text, QStringLiteral("Ви дійсно бажаєте вийти із програми?"));
        QCOMPARE(byWindowManager.isAccepted(), closed);
        // "Вихід" asks once, not a second time when the window then closes.
        FShown.clear();
        FAnswer = mrYes;
        // The window is shown again because the "yes" row has already closed it.
        w.show();
        w.RunAction(QStringLiteral("acExit"));
        QCOMPARE(FShown.size(), 1);
        QVERIFY(!w.isVisible());
    }

    void helpOpensInside()
    {
        // The help ships beside the program; the test program gets a copy of the shipped page.
        const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/Dovidka/index.html");
        if (!QFileInfo::exists(shipped)) {
            QVERIFY(QDir().mkpath(QFileInfo(shipped).absolutePath()));
            // KELVARO_SOURCE_DIR is joined to the relative path as adjacent string literals, so
            // the page is copied from the source tree.
            QVERIFY(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/data/Dovidka/index.html"), shipped));
        }
        TfrmMain w;
        w.show();
        w.activateWindow();
        // F1 goes to the active window, so the test waits for activation before the key click.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_F1);
        TfrmHelp *help = TfrmHelp::Current();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), QStringLiteral("Довідка"));
        QVERIFY(help->Browser()->toPlainText().contains(QStringLiteral("довідка")));
        // Opening help is expected to show no message box.
        QVERIFY(FShown.isEmpty());
        // A second F1 brings the same window forward.
        QTest::keyClick(&w, Qt::Key_F1);
        QCOMPARE(TfrmHelp::Current(), help);
        help->close();
        // Current is expected to become null once the help window has closed; QTRY_VERIFY keeps
        // polling until it does.
        QTRY_VERIFY(!TfrmHelp::Current());
    }

    // Ctrl+Q: ends the session when the person agrees and runs the connection dialog; another
    // database's date appears in the status line.
    void connectToServerFromMainWindow()
    {
        // Remembers the test database's server so it can be reopened at the end.
        const QString before = Connector().ConnectionInfo().FServer;
        // Another database of the same engine: what the user types into the dialog.
        CreateNamedTestDatabase(FDir.path(), QStringLiteral("other"), QStringLiteral("other"));
        TConnector::CloseNamed(QStringLiteral("other"));
        const TConnectionInfo other = NamedTestDatabaseInfo(FDir.path(), QStringLiteral("other"));
        // Points the machine and user settings to files inside the temporary directory.
        SetRegistryLocations({FDir.filePath(QStringLiteral("m.ini"))}, {FDir.filePath(QStringLiteral("u.ini"))});
        int dialogs = 0;
        // Fills the dialog as a user would and presses Connect; for SQLite only the server box is
        // filled, while other engines also get a database name and a login.
        InstallConnectorWindows().DialogRunner = [&](TfrmConnection &dlg) {
            ++dialogs;
            dlg.cbKind->setCurrentIndex(dlg.cbKind->findData(int(other.FKind)));
            dlg.cbServers->setEditText(other.FServer);
            if (other.FKind != TSqlEngine::seSQLite) {
                dlg.edtDB->setText(other.FDb);
                dlg.edtUser->setText(other.FLogin);
            }
            QTest::mouseClick(dlg.btnConnect, Qt::LeftButton);
        };
        FLogin = {TRoleSet(rlUser), -1, false};
        TfrmMain w;
        w.acUserAuthorizationExecute();
        // With mrNo the end-of-session question is refused, so no dialog opens and the session
        // stays active.
        FAnswer = mrNo;
        w.RunAction(QStringLiteral("acConnectToServer"));
        QCOMPARE(dialogs, 0);
        QVERIFY(GetSession().ActiveSeanse());

        FAnswer = mrYes;
        FShown.clear();
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The Ctrl+Q shortcut reaches the same action, and this time the question is answered Yes.
        QTest::keySequence(&w, QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(dialogs, 1);
        QVERIFY(!GetSession().ActiveSeanse());
        QCOMPARE(Connector().ConnectionInfo().FServer, other.FServer);
        QCOMPARE(Connector().ConnectionInfo().FDb, other.FDb);
        QVERIFY(Connector().isConnected());
        // After the switch the window is back to its before-login actions.
        QCOMPARE(w.VisibleActionNames(), QStringList({"acAbout", "acCloseSeanse", "acExit", "acUserAuthorization"}));

        // Back to the test database for the other cases.
        InstallConnectorWindows().DialogRunner = nullptr;
        // Reopens the original database so the remaining tests do not run against the other one.
        OpenTestDatabase(before);
    }

    // "Налантування підключення" is the administrator's: the dialog edits the stored settings only.
    void configureConnectionIsTheAdministrators_data()
    {
        QTest::addColumn<TRoleSet>("roles");
        QTest::addColumn<bool>("opens");
        QTest::newRow("administrator") << TRoleSet(rlAdmin) << true;
        QTest::newRow("lecturer") << TRoleSet(rlUser) << false;
    }
    void configureConnectionIsTheAdministrators()
    {
        QFETCH(TRoleSet, roles);
        QFETCH(bool, opens);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Names the settings files after the data tag, so servers saved by one row cannot appear
        // in the other row's check.
        SetRegistryLocations({FDir.filePath(tag + QStringLiteral("-m.ini"))}, {FDir.filePath(tag + QStringLiteral("-u.ini"))});
        const QString typed = FDir.filePath(QStringLiteral("typed.db"));
        int dialogs = 0;
        InstallConnectorWindows().DialogRunner = [&](TfrmConnection &dlg) {
            ++dialogs;
            dlg.cbServers->setEditText(typed);
            QTest::mouseClick(dlg.btnConnect, Qt::LeftButton);
        };
        FLogin = {roles, -1, false};
        TfrmMain w;
        w.acUserAuthorizationExecute();
        FShown.clear();
        const QString server = Connector().ConnectionInfo().FServer;
        w.RunAction(QStringLiteral("acConfigureConnection"));
        // The runner is cleared before the comparisons, so a failing check does not leave it
        // installed for later tests.
        InstallConnectorWindows().DialogRunner = nullptr;
        QCOMPARE(dialogs, opens ? 1 : 0);
        QCOMPARE(FShown.size(), 1);
        QCOMPARE(FShown.first().Text, opens ? QStringLiteral("Дані успішно збережені")
                                            : QStringLiteral("Недостатньо прав для виконання цієї дії"));
        // The typed file is what the next start connects to; this session keeps its connection.
        const QStringList stored = SplitServerList(ReadSecureString(*OpenRegistrySettings(), QStringLiteral("Connection"), QStringLiteral("Servers")));
        QCOMPARE(stored.contains(typed), opens);
        QCOMPARE(Connector().ConnectionInfo().FServer, server);
        QVERIFY(Connector().isConnected());
        QVERIFY(GetSession().ActiveSeanse());
    }

    void serverDate_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("year");
        // 01.09.2008 is expected to stop the program with one error and no login; 02.09.2008 falls
        // in 2008-2009, and 31.08.2019 still belongs to 2018-2019.
        QTest::newRow("01.09.2008 ends the program") << QDate(2008, 9, 1) << false << QString();
        QTest::newRow("02.09.2008") << QDate(2008, 9, 2) << true << QStringLiteral("2008-2009");
        QTest::newRow("31.08.2019") << QDate(2019, 8, 31) << true << QStringLiteral("2018-2019");
    }
    void serverDate()
    {
        QFETCH(QDate, today);
        QFETCH(bool, runs);
        QFETCH(QString, year);
        FToday = today;
        FLogin = {TRoleSet(rlUser), -1, false};
        TfrmMain w;
        w.show();
        // FirstShow reports whether start-up passed the date check; only then is the window
        // visible and the login runner run, once.
        QCOMPARE(w.FirstShow(), runs);
        QCOMPARE(w.isVisible(), runs);
        QCOMPARE(FLoginRuns, runs ? 1 : 0);
        if (!runs) {
            QCOMPARE(FShown.size(), 1);
            QCOMPARE(FShown.first().Kind, mtError);
            QVERIFY(FShown.first().Text.startsWith(QStringLiteral("Помилка! У Вас на комп’ютері системна дата")));
        } else {
            QCOMPARE(w.CurrentTeachYear(), year);
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
