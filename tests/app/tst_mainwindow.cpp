#include "common/testdb.h"
#include "app/mainactions.h"
#include "app/mainwindow.h"
#include "access/actionhandlers.h"
#include "access/login.h"
#include "access/person.h"
#include "db/connector.h"
#include "db/messagedialog.h"
#include "db/query.h"
#include "rating/ratingpanel.h"
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

Q_DECLARE_METATYPE(TRoleSet)

namespace {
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
    QList<TShownMessage> FShown;
    QStringList FOpened;
    TLoginAs FLogin;
    int FLoginRuns = 0;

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
        TFormBase::SetServerDateSource([this] { return FToday; });
        SetMessageRunner([this](const TShownMessage &m) {
            FShown << m;
            return int(m.Buttons.contains(QStringLiteral("Yes")) ? mrYes : mrOk);
        });
        // Every window of the catalogue is served, so visibility follows the role rule alone.
        for (const TActionDef &d : TMainActions::Catalogue())
            if (!TfrmMain::IsShellAction(d.Name))
                TActionHandlers::Register(d.Name, [this, name = d.Name](QWidget *) { FOpened << name; });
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
    void init()
    {
        FShown.clear();
        FOpened.clear();
        FLoginRuns = 0;
        FToday = QDate(2019, 3, 10);
        SetMessage(QString());
        if (GetSession().ActiveSeanse())
            CloseSession();
    }
    void cleanupTestCase() { Connector().Close(); }

    void beforeLogin()
    {
        TfrmMain w;
        QCOMPARE(w.VisibleActionNames(),
                 QStringList({"acAbout", "acCloseSeanse", "acExit", "acUserAuthorization"}));
        QVERIFY(!w.Action(QStringLiteral("acCloseSeanse"))->isEnabled());
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("Кельваро [Версія - ")));
        QCOMPARE(w.StatusPanel(3)->text(), QStringLiteral("Дата: 10.03.2019"));
        QVERIFY(w.StatusPanel(0)->text().contains(QStringLiteral("2008–2019")));
        QVERIFY(!w.MessagePanel()->isVisibleTo(&w));
        w.resize(1280, 800);
        Grab(w, QStringLiteral("main-before-login"));
    }

    void visibilityPerRole_data()
    {
        QTest::addColumn<TRoleSet>("roles");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("post");
        const QStringList base = {"acAbout", "acCloseSeanse", "acExit", "acUserAuthorization"};
        QTest::newRow("staff member") << TRoleSet(rlUser)
                                      << (base + QStringList{"Action19", "Action23", "Action24", "Action25",
                                                             "acUserEdit", "actMerovit"})
                                      << QString();
        QTest::newRow("head of department")
            << TRoleSet(rlHeadDepartment)
            << (base + QStringList{"Action12", "Action15", "Action19", "Action20", "Action23", "Action24", "Action25",
                                   "Action38", "acUserEdit", "actMerovit"})
            << QStringLiteral("Завідувач кафедри");
        QTest::newRow("dean") << TRoleSet(rlDean)
                              << (base + QStringList{"Action1", "Action12", "Action14", "Action15", "Action20",
                                                     "Action21", "Action23", "Action24", "Action25", "acUserEdit",
                                                     "actMerovit"})
                              << QString();
        QTest::newRow("responsible for department")
            << TRoleSet(rlRespDepartment)
            << (base + QStringList{"Action12", "Action15", "Action20", "Action38", "acUserEdit"})
            << QStringLiteral("Відповідальний за рейтинг по кафедрі");
        QTest::newRow("rector") << TRoleSet(rlRector)
                                << (base + QStringList{"Action1", "Action11", "Action12", "Action13", "Action14",
                                                       "Action15", "Action20", "Action21", "Action23", "Action24",
                                                       "Action25", "Action35", "acRepCountUser", "acUserEdit",
                                                       "actMerovit"})
                                << QString();
        QTest::newRow("administrator")
            << TRoleSet(rlAdmin)
            << (base + QStringList{"Action10", "Action11", "Action12", "Action13", "Action14", "Action15", "Action21",
                                   "Action35", "Action46", "Action47", "Action48", "Action50", "Action51", "Action53",
                                   "Action55", "Action56", "Action8", "Action9", "acAllowAccess", "acCalculate",
                                   "acConfigureConnection", "acDictionaryProfTraining", "acDiscardAccess",
                                   "acNaukometriaCit", "acNaukometriaId", "acPriemKomis", "acRepCountUser",
                                   "acSenvitRationg", "acSystemMessage", "acTimeCH", "acTimeCHQuestion",
                                   "acTimeCHReg", "acUserDelete", "acUserRegistration", "actRepQuantRollMater",
                                   "actSenvit", "actSenvitNPP", "actStaffRatingUni", "actSuprovSite"})
            << QStringLiteral("Адміністратор АІС Кельваро");
        QTest::newRow("methodology administrator")
            << TRoleSet(rlAdminNMV)
            << (base + QStringList{"Action11", "Action12", "Action13", "Action14", "Action15", "Action21", "Action35",
                                   "Action46", "Action47", "Action48", "Action51", "actStaffRatingUni"})
            << QStringLiteral("Адміністратор НМВ");
        QTest::newRow("nobody") << TRoleSet(rlNone) << base << QString();
        QTest::newRow("fourth super-user") << TRoleSet(rlSuperUser4) << base << QString();
    }
    void visibilityPerRole()
    {
        QFETCH(TRoleSet, roles);
        QFETCH(QStringList, visible);
        QFETCH(QString, post);
        FLogin = {roles, roles & rlHeadDepartment ? 5 : -1, false};
        TfrmMain w;
        w.acUserAuthorizationExecute();
        QCOMPARE(FLoginRuns, 1);
        QStringList expected = visible;
        expected.sort();
        QCOMPARE(w.VisibleActionNames(), expected);
        QCOMPARE(w.PostLabel()->text(), post);
        QCOMPARE(w.UserInfoLabel()->text(), QStringLiteral("Вітаємо, Коваленко Олена Петрівна"));
        QVERIFY(!w.Action(QStringLiteral("acUserAuthorization"))->isEnabled());
        QVERIFY(w.Action(QStringLiteral("acCloseSeanse"))->isEnabled());
        QCOMPARE(w.Log()->toPlainText().split(u'\n').size(), 3);
        // Administrators see no rating panel; heads see their department fields.
        const bool personal = !TMainActions::IsSetRole(roles);
        QCOMPARE(w.RatingPanel()->Panel2()->isVisibleTo(&w), personal);
        if (personal)
            QCOMPARE(w.RatingPanel()->Field(QStringLiteral("fc_edtRkaf"))->isVisibleTo(&w),
                     bool(roles & rlHeadDepartment));
        w.resize(1280, 800);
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
        QTest::newRow("no rule applies") << TRoleSet(rlUser) << -1 << -1 << 1 << QString();
        QTest::newRow("head who is responsible") << (rlHeadDepartment | rlRespDepartment) << -1 << -1 << 5
                                                 << "Завідувач кафедри";
        QTest::newRow("responsible only") << TRoleSet(rlRespFaculty) << -1 << -1 << 1
                                          << "Відповідальний за рейтинг по факультету";
        QTest::newRow("dean") << TRoleSet(rlDean) << 2 << 5 << 1 << "Декан факультету";
        QTest::newRow("acting head") << TRoleSet(rlHeadDepartment) << -1 << -1 << 6 << "В.О. завідувача кафедрою";
        QTest::newRow("deputy head") << TRoleSet(rlHeadDepartment) << 3 << 2 << 3 << "Заступник завідувача кафедри";
        QTest::newRow("institute director over responsible") << TRoleSet(rlRespInstitute) << 6 << 11 << 1
                                                             << "Директор інституту";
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
        FLogin = {TRoleSet(rlUser), -1, true};
        TfrmMain w;
        w.acUserAuthorizationExecute();
        QVERIFY(w.Time4Active());
        QVERIFY(!w.Action(QStringLiteral("Action23"))->isEnabled());
        QVERIFY(!w.Action(QStringLiteral("acUserEdit"))->isEnabled());
        QVERIFY(w.Action(QStringLiteral("Action19"))->isEnabled());
        w.RunAction(QStringLiteral("Action23"));
        QVERIFY(FOpened.isEmpty());
    }

    void guardRefusesWhatTheRoleDoesNotShow()
    {
        FLogin = {TRoleSet(rlUser), -1, false};
        TfrmMain w;
        w.acUserAuthorizationExecute();
        FShown.clear();
        w.RunAction(QStringLiteral("acCalculate"));
        w.RunAction(QStringLiteral("acSystemMessage"));
        QVERIFY(FOpened.isEmpty());
        QCOMPARE(FShown.size(), 2);
        QCOMPARE(FShown.first().Kind, mtWarning);
        w.RunAction(QStringLiteral("Action19"));
        QCOMPARE(FOpened, QStringList{"Action19"});
    }

    void registrationRefusedAfterDataEntryCutOff()
    {
        FLogin = {TRoleSet(rlAdmin), -1, false};
        TfrmMain w;
        w.acUserAuthorizationExecute();
        FShown.clear();
        w.RunAction(QStringLiteral("acUserRegistration"));
        QCOMPARE(FOpened, QStringList{"acUserRegistration"});
        TQuery q;
        q.SetSQL(QStringLiteral("INSERT INTO tbl_MainParam (time4) VALUES (:d)"));
        q.Param(QStringLiteral("d"), FToday);
        q.ExecSQL();
        w.RunAction(QStringLiteral("acUserRegistration"));
        QCOMPARE(FOpened.size(), 1);
        QCOMPARE(FShown.size(), 1);
        QCOMPARE(FShown.first().Text, QStringLiteral("УВАГА! Встипив у дію час \"Ч\"!!!\n\rЧас реєстрації завершився"));
    }

    void systemMessageLine_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shown");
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
        w.ChangeStatus(QStringLiteral("  "));
        QVERIFY(!w.MessagePanel()->isVisibleTo(&w));
        w.ChangeStatus(QStringLiteral("x"));
        QVERIFY(w.MessagePanel()->isVisibleTo(&w));
    }

    void serverDate_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("year");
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
