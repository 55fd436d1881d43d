// Registration (one transaction, inactive until activated), password reset with its throttle, and the
// login and registration windows driven offscreen.
#include "access_helper.h"
#include "common/testdb.h"
#include "access/frmlogin.h"
#include "access/frmrecoverpass.h"
#include "access/frmregistration.h"
#include "access/linklabel.h"
#include "access/login.h"
#include "access/loginprocess.h"
#include "access/modalrunner.h"
#include "access/passwordreset.h"
#include "access/loginthrottle.h"
#include "access/person.h"
#include "access/registration.h"
#include "access/rememberedlogins.h"
#include "db/passwordhash.h"
#include "db/connector.h"
#include "db/errors.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QComboBox>
#include <QGroupBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The restore phrase has padding and capitals so the stored hash can prove it was trimmed and
// lower-cased before hashing. The later check verifies it against "дівоче прізвище".
void FillPerson(TPerson &p, const QString &login)
{
    p.FLogin = login;
    p.FPassword = QStringLiteral("Пароль-1");
    p.FRestoreStr = QStringLiteral("  Дівоче Прізвище ");
    p.FLastName = QStringLiteral("Новенька");
    p.FFirstName = QStringLiteral("Ірина");
    p.FMiddleName = QStringLiteral("Богданівна");
    p.FBirthDate = QDate(1990, 3, 5);
    p.FSex = 2;
    p.FAcademicRankID = 0;
}

// The table name is concatenated into the SQL, so only fixed literal names are passed.
int Count(const QString &table)
{
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// Logins rows, persons, degree rows, posts.
QList<int> Counts()
{
    // The order is fixed: registrationWindow compares the four entries by index, and the other
    // tests compare whole lists.
    return {Count(QStringLiteral("AUTORIZACIA")), Count(QStringLiteral("PERSON")), Count(QStringLiteral("SN")),
            Count(QStringLiteral("POSADA"))};
}

// Returns the smallest positive ID_SP. On an empty table MIN gives NULL, which converts to 0, so 0
// means "no subdivision".
int AnySubdivision()
{
    return Scalar(QStringLiteral("SELECT MIN(ID_SP) FROM DOSU_1 WHERE ID_SP > 0")).toInt();
}
} // namespace

// Qt runs the private slots in declaration order against one database kept in FDir. Rows persist
// from test to test: the login "maks" added in resetReplacesPasswordAndOldOneFails is searched for
// again in resetWindowIsNeutralAndThrottled.
class TestRegistration : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        // The remembered-login list lives inside the temporary directory, so it starts empty, as
        // loginWindow relies on.
        TRememberedLogins::SetStoreFile(FDir.filePath(QStringLiteral("user.ini")));
        // Registration needs a subdivision, so one is inserted only when the database has none.
        if (AnySubdivision() == 0)
            Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, Code__SP) VALUES (501, 'Кафедра прикладної математики', '0501')"));
        QVERIFY(AnySubdivision() > 0);
    }

    void registrationIsSavedTogetherAndInactiveUntilActivated()
    {
        TPerson p;
        FillPerson(p, QStringLiteral("irina"));
        TRegistrationData d;
        // With degree entry -1 the SN row must store -1, not the specialty 77.
        d.ScientificDegreesID = -1;
        d.SpecialtiesID = 77; // ignored for the degree entry -1
        d.PostTypeID = 1;
        d.PostSubTypeID = 1;
        d.SubdivisionID = AnySubdivision();
        SaveRegistration(p, d);
        QVERIFY(p.FPersonID > 0);
        // A successful save clears the plain password from the person.
        QVERIFY(p.FPassword.isEmpty());
        const QVariantHash id{{QStringLiteral("ID"), p.FPersonID}};
        QCOMPARE(Scalar(QStringLiteral("SELECT id_DSZSK_3 FROM SN WHERE Person_ID = :ID"), id).toInt(), -1);
        QCOMPARE(Scalar(QStringLiteral("SELECT Actuality FROM POSADA WHERE Person_ID = :ID"), id).toInt(), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT DOSU_1_ID_SP FROM POSADA WHERE Person_ID = :ID"), id).toInt(), d.SubdivisionID);
        QVERIFY(Scalar(QStringLiteral("SELECT Id_Stavka FROM POSADA WHERE Person_ID = :ID"), id).isNull());
        // Actuality 1 is checked here on both the login row and the post row. The login below is
        // refused as blocked until both are set to 0.
        QCOMPARE(Scalar(QStringLiteral("SELECT Actuality FROM AUTORIZACIA WHERE Person_ID = :ID"), id).toInt(), 1);
        const QString pass = Scalar(QStringLiteral("SELECT Password FROM AUTORIZACIA WHERE Person_ID = :ID"), id).toString();
        const QString phrase = Scalar(QStringLiteral("SELECT Restorat FROM AUTORIZACIA WHERE Person_ID = :ID"), id).toString();
        QVERIFY(VerifyPassword(pass, QStringLiteral("Пароль-1")));
        // The stored phrase matches its trimmed, lower-cased form, so normalisation happened
        // before hashing.
        QVERIFY(VerifyPassword(phrase, QStringLiteral("дівоче прізвище")));

        QCOMPARE(RunLogin(QStringLiteral("irina"), QStringLiteral("Пароль-1")).Outcome, TLoginOutcome::loBlocked);
        Exec(QStringLiteral("UPDATE AUTORIZACIA SET Actuality = 0 WHERE Person_ID = :ID"), id);
        Exec(QStringLiteral("UPDATE POSADA SET Actuality = 0 WHERE Person_ID = :ID"), id);
        const TLoginResult r = RunLogin(QStringLiteral("irina"), QStringLiteral("Пароль-1"));
        QCOMPARE(r.Outcome, TLoginOutcome::loPerson);
        QCOMPARE(CurrentPerson().FPersonID, p.FPersonID);
        QCOMPARE(r.Message, QStringLiteral("Авторизація здійснилась успішно, Новенька Ірина Богданівна"));
        // RunLogin opened a session; it is closed so later tests start without one.
        CloseSession();
    }

    void failureMidwayLeavesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("login");
        // Each row names the table whose insert is forced to fail. The failure falls midway
        // through the save.
        QTest::newRow("degree row fails") << "SN" << "fails-sn";
        QTest::newRow("post row fails") << "POSADA" << "fails-post";
    }

    void failureMidwayLeavesNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, login);
        TMessageLog log;
        const QList<int> before = Counts();
        // Engine-specific DDL goes to the connection directly, not through the statement rewrite: the
        // embedded file refuses the insert in a trigger, the server in a check no new row passes.
        QSqlQuery ddl(Connector().Database());
        // On a server a CHECK (false) NOT VALID constraint refuses every new row while leaving
        // existing ones alone. The embedded file gets a temporary trigger that aborts the insert
        // instead.
        const QString make = TestOnServer()
                                 ? QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT fail_insert CHECK (false) NOT VALID")
                                 : QStringLiteral("CREATE TEMP TRIGGER fail_insert BEFORE INSERT ON %1 BEGIN "
                                                  "SELECT RAISE(ABORT, 'збій'); END");
        const QString drop = TestOnServer() ? QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT fail_insert")
                                            : QStringLiteral("DROP TRIGGER fail_insert");
        QVERIFY2(ddl.exec(make.arg(table)), qPrintable(ddl.lastError().text()));
        TPerson p;
        FillPerson(p, login);
        TRegistrationData d;
        d.SubdivisionID = AnySubdivision();
        // SaveRegistration must throw when the forced insert fails.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, SaveRegistration(p, d));
        // The constraint or trigger is dropped right after the save so later tests can insert into
        // the table again.
        QVERIFY2(ddl.exec(drop.arg(table)), qPrintable(ddl.lastError().text()));
        // Equal counts in all four tables show that rows written before the failing insert were
        // rolled back with it.
        QCOMPARE(Counts(), before);
        // The person ID is back at -1 even though a PERSON row may have been inserted before the
        // failure.
        QCOMPARE(p.FPersonID, -1);
    }

    void loginTakenMeanwhileIsRefused()
    {
        // The login exists before SaveRegistration runs, so the save must notice it at save time.
        AddLogin(QStringLiteral("taken"), FastHash(QStringLiteral("x")), 1, 0);
        const QList<int> before = Counts();
        TPerson p;
        FillPerson(p, QStringLiteral("taken"));
        try {
            SaveRegistration(p, TRegistrationData());
            QFAIL("saved a login that exists");
        } catch (const EKelvaroError &e) {
            QCOMPARE(e.Message(), RegistrationTexts::LoginUsed());
        }
        // The refusal leaves no partial rows behind.
        QCOMPARE(Counts(), before);
    }

    void birthDateLimit_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<bool>("accepted");
        // Against the reference date 2026-06-01, birth year 2011 (2026 − 2011 = 15) is accepted
        // and 2012 (14) is refused. 2011-12-31 is accepted although the person would not yet be 15
        // on 2026-06-01, so the check goes by calendar year, not exact age.
        QTest::newRow("14 years") << QDate(2012, 1, 1) << false;
        QTest::newRow("15 years") << QDate(2011, 12, 31) << true;
        QTest::newRow("no date") << QDate() << false;
    }

    void birthDateLimit()
    {
        QFETCH(QDate, birth);
        QFETCH(bool, accepted);
        // A fixed reference date keeps the result independent of the day the test runs.
        QCOMPARE(IsBirthDateAcceptable(birth, QDate(2026, 6, 1)), accepted);
    }

    void resetReplacesPasswordAndOldOneFails()
    {
        const int person = AddPerson(QStringLiteral("Дорошенко"), QStringLiteral("Максим"), QStringLiteral("Юрійович"),
                                     QDate(1970, 12, 31));
        AddPost(person, 1, 0);
        // This login stores its phrase as a hash of the normalised text, just as a registration
        // does.
        const int login = AddLogin(QStringLiteral("maks"), FastHash(QStringLiteral("old")), person, 0,
                                   FastHash(NormaliseSecretPhrase(QStringLiteral("Київ"))));
        // A row of an old client keeps its phrase in clear text.
        const int oldRow = AddLogin(QStringLiteral("maks2"), FastHash(QStringLiteral("old2")), person, 1,
                                    QStringLiteral("Старе Речення"));
        TPasswordReset reset;
        const auto find = [&](const QString &phrase, const QDate &birth = QDate(1970, 12, 31)) {
            return reset.Find(QStringLiteral("Дорошенко"), QStringLiteral("Максим"), QStringLiteral("Юрійович"), birth,
                              phrase);
        };
        // A wrong phrase, a birth date one day off and an empty phrase each find nothing.
        QVERIFY(find(QStringLiteral("Львів")).isEmpty());
        QVERIFY(find(QStringLiteral("Київ"), QDate(1970, 12, 30)).isEmpty());
        QVERIFY(find(QString()).isEmpty());
        // Padding and capitals still match, because the entered phrase is normalised before
        // comparison.
        const auto found = find(QStringLiteral("  КИЇВ "));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].LoginID, login);
        QCOMPARE(found[0].Login, QStringLiteral("maks"));
        // The row added with 0 in AddLogin's fourth argument is reported active; the clear-text
        // row added with 1 is reported inactive.
        QVERIFY(found[0].Active);

        reset.SetPassword(login, QStringLiteral("new-pass"));
        QCOMPARE(RunLogin(QStringLiteral("maks"), QStringLiteral("old")).Outcome, TLoginOutcome::loWrong);
        QCOMPARE(RunLogin(QStringLiteral("maks"), QStringLiteral("new-pass")).Outcome, TLoginOutcome::loPerson);
        // An empty new password is refused with an exception.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, reset.SetPassword(login, QString()));

        // A clear-text phrase matches regardless of case. After the match its Restorat holds a
        // hash, and the next find, with different capitals, still succeeds against that hash.
        const auto legacy = find(QStringLiteral("старе речення"));
        QCOMPARE(legacy.size(), 1);
        QVERIFY(!legacy[0].Active);
        QVERIFY(IsPasswordHash(Scalar(QStringLiteral("SELECT Restorat FROM AUTORIZACIA WHERE Id_aut = :ID"),
                                      {{QStringLiteral("ID"), oldRow}}).toString()));
        QCOMPARE(find(QStringLiteral("Старе речення")).size(), 1);
        CloseSession();
    }

    void resetWindowIsNeutralAndThrottled()
    {
        // The failures table is emptied so the throttle count starts at zero.
        Exec(QStringLiteral("DELETE FROM LoginFailures"));
        TMessageLog log;
        auto fill = [](TfrmRecoverPass &frm, const QString &phrase) {
            TypeText(frm.edtLastName, QStringLiteral("Дорошенко"));
            TypeText(frm.edtFirstName, QStringLiteral("Максим"));
            TypeText(frm.edtMiddleName, QStringLiteral("Юрійович"));
            frm.dtBirthDate->setDate(QDate(1970, 12, 31));
            TypeText(frm.edtRestoreStr, phrase);
        };
        {
            // The failures outlive the window (and the program): they are counted in the database.
            TfrmRecoverPass first;
            fill(first, QStringLiteral("не те"));
            QTest::mouseClick(first.btnSearch, Qt::LeftButton);
        }
        TfrmRecoverPass frm;
        fill(frm, QStringLiteral("не те"));
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(frm.btnSearch, Qt::LeftButton);
        // All three failed searches get the same neutral "0 records" reply, whatever the cause.
        QCOMPARE(log.Texts(), QStringList(3, QStringLiteral("Знайдено 0 записів")));
        QVERIFY(!frm.gbNewPass->isEnabled());
        frm.edtRestoreStr->clear();
        TypeText(frm.edtRestoreStr, QStringLiteral("київ"));
        // After three failures even the right phrase is refused, and the grid stays empty.
        QTest::mouseClick(frm.btnSearch, Qt::LeftButton); // refused: still waiting
        QCOMPARE(log.Texts().last(), LoginTexts::TooManyResets().arg(5));
        QCOMPARE(frm.grdLogins->rowCount(), 0);
        // Ageing the stored failures by 6, more than the 5 the refusal message names, lets the
        // next search through.
        AgeLoginFailures(6);
        QTest::mouseClick(frm.btnSearch, Qt::LeftButton);
        QCOMPARE(log.Texts().last(), QStringLiteral("Знайдено 1 записів"));
        // The grid has only the login and its state, never a password.
        QCOMPARE(frm.grdLogins->columnCount(), 2); // login and state, never a password
        QCOMPARE(frm.grdLogins->item(0, 0)->text(), QStringLiteral("maks"));
        QVERIFY(frm.gbNewPass->isEnabled());

        TypeText(frm.edtNewPassOne, QStringLiteral("abc"));
        TypeText(frm.edtNewPassTwo, QStringLiteral("abd"));
        QTest::mouseClick(frm.btnSetPass, Qt::LeftButton);
        QCOMPARE(log.Texts().last(), QStringLiteral("Введенні паролі відрізняються, спробуйте ще раз"));
        TypeText(frm.edtNewPassOne, QStringLiteral("третій"));
        TypeText(frm.edtNewPassTwo, QStringLiteral("третій"));
        QTest::mouseClick(frm.btnSetPass, Qt::LeftButton);
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QCOMPARE(RunLogin(QStringLiteral("maks"), QStringLiteral("третій")).Outcome, TLoginOutcome::loPerson);
        // A successful reset empties the failures table.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LoginFailures")).toInt(), 0); // the proof cleared it
        CloseSession();
    }

    void loginWindow()
    {
        const int person = AddPerson(QStringLiteral("Вікно"), QStringLiteral("Тест"), QStringLiteral("Тестович"));
        AddPost(person, 5, 0);
        AddLogin(QStringLiteral("okno"), FastHash(QStringLiteral("pw")), person, 0);
        TMessageLog log;
        {
            TfrmLogin frm;
            frm.show();
            // The login is typed into the combo box's editor, as a user would.
            TypeText(frm.cbbLogin->lineEdit(), QStringLiteral("okno"));
            TypeText(frm.edtPass, QStringLiteral("bad"));
            QTest::mouseClick(frm.btnEnter, Qt::LeftButton);
            QCOMPARE(log.Texts(), QStringList{LoginTexts::Wrong()});
            QCOMPARE(log.Shown.first().Kind, mtError);
            // A result of 0 means the dialog is still open after the wrong password.
            QCOMPARE(frm.result(), 0);
            QVERIFY(TRememberedLogins().Users().isEmpty()); // a failed login is not remembered
            frm.edtPass->clear();
            TypeText(frm.edtPass, QStringLiteral("pw"));
            // Return in the password box submits just as the button does.
            QTest::keyClick(frm.edtPass, Qt::Key_Return);
            QCOMPARE(frm.result(), int(QDialog::Accepted));
            QCOMPARE(log.Texts().last(), QStringLiteral("Авторизація здійснилась успішно, Вікно Тест Тестович"));
            // The access roles come from the post row added for this person.
            QCOMPARE(CurrentPerson().AccessType, TRoleSet(rlHeadDepartment));
            QVERIFY(frm.edtPass->text().isEmpty());
        }
        // Checked after the window is gone: the successful login has been remembered and is now
        // the last user.
        QCOMPARE(TRememberedLogins().Users(), QStringList{QStringLiteral("okno")});
        QCOMPARE(TRememberedLogins().LastUser(), QStringLiteral("okno"));
        CloseSession();

        // ShowLoginDialog starts the session exactly on OK; the list comes back on the next opening.
        SetModalRunner([](QDialog *d) {
            auto *frm = qobject_cast<TfrmLogin *>(d);
            if (!frm)
                return int(QDialog::Rejected);
            // A failing QCOMPARE expands to a plain return, which cannot stand in a lambda
            // returning int, so it sits in an inner void lambda. The remembered login must already
            // be preselected.
            [&] { QCOMPARE(frm->cbbLogin->currentText(), QStringLiteral("okno")); }();
            TypeText(frm->edtPass, QStringLiteral("pw"));
            QTest::mouseClick(frm->btnEnter, Qt::LeftButton);
            return frm->result();
        });
        QVERIFY(ShowLoginDialog(nullptr));
        QVERIFY(GetSession().ActiveSeanse());
        CloseSession();

        // The data-entry cut-off warns and locks entry for the session.
        SetCutOffChecks({[] { return true; }, [] { return true; }});
        QVERIFY(ShowLoginDialog(nullptr));
        QVERIFY(GetSession().Time4Active());
        QVERIFY(log.Texts().contains(LoginTexts::Time4()));
        CloseSession();
        // The registration link honours the registration cut-off.
        int opened = 0;
        SetModalRunner([&](QDialog *) { ++opened; return int(QDialog::Rejected); });
        {
            TfrmLogin frm;
            // Called directly: opened stays 0, so the registration dialog never ran while
            // registration was closed.
            frm.RegistrationClick();
            QCOMPARE(opened, 0);
            QCOMPARE(log.Texts().last(), LoginTexts::RegistrationClosed());
        }
        // Defaults are restored so later tests get no cut-offs and real dialog runs.
        SetCutOffChecks({});
        SetModalRunner({});
    }

    void registrationWindow()
    {
        // Every question is answered yes.
        TMessageLog log(mrYes);
        const int subdivision = AnySubdivision();
        const int specialty = Scalar(QStringLiteral("SELECT MIN(Id_DSZSK_3) FROM DSZSK_3 WHERE Id_DSZSK_3 > 0")).toInt();
        const int degree = Scalar(QStringLiteral("SELECT MIN(Id_DSN) FROM DSN WHERE Id_DSN > 0")).toInt();
        QVERIFY(specialty > 0 && degree > 0);
        // The pickers return fixed IDs instead of opening choosers.
        TfrmRegistration::SetPickers([specialty](QWidget *) { return std::optional<int>(specialty); },
                                     [subdivision](QWidget *) { return std::optional<int>(subdivision); });
        TfrmRegistration frm;
        frm.show();
        QCOMPARE(frm.cboxScientificDegrees->currentData().toInt(), -1);
        QCOMPARE(frm.edtSpecialty->text(), QStringLiteral("-= Не обрано =-"));
        // The specialty button stays disabled while degree entry -1 is selected.
        QVERIFY(!frm.btnSpecialty->isEnabled());
        QCOMPARE(frm.cboxAcademicRank->currentData().toInt(), 0);

        AddLogin(QStringLiteral("zaniatyi"), FastHash(QStringLiteral("x")), 1, 1);
        TypeText(frm.edtLogin, QStringLiteral("zaniatyi")); // used already
        TypeText(frm.edtPassOne, QStringLiteral("p1"));
        TypeText(frm.edtPassTwo, QStringLiteral("p2"));
        // With both a taken login and mismatched passwords, only the login is reported, and the
        // page does not change. The login is checked first.
        QTest::mouseClick(frm.btnNext, Qt::LeftButton);
        QCOMPARE(log.Texts().last(), RegistrationTexts::LoginUsed());
        QCOMPARE(frm.Pages->currentIndex(), 0);
        frm.edtLogin->clear();
        TypeText(frm.edtLogin, QStringLiteral("novyi"));
        QTest::mouseClick(frm.btnNext, Qt::LeftButton);
        QCOMPARE(log.Texts().last(), RegistrationTexts::PasswordsDiffer());
        // A password mismatch clears both password boxes.
        QVERIFY(frm.edtPassOne->text().isEmpty() && frm.edtPassTwo->text().isEmpty());
        TypeText(frm.edtPassOne, QStringLiteral("Пароль-2"));
        TypeText(frm.edtPassTwo, QStringLiteral("Пароль-2"));
        QTest::mouseClick(frm.btnNext, Qt::LeftButton);
        QCOMPARE(log.Texts().last(), RegistrationTexts::ChooseSex());
        QTest::mouseClick(frm.rbMale, Qt::LeftButton);
        QVERIFY(frm.rbMale->isChecked());
        TypeText(frm.edtPhone, QStringLiteral("(044)12a3-45-67"));
        // The phone box drops the letter and keeps the digits and separators.
        QCOMPARE(frm.edtPhone->text(), QStringLiteral("(044)123-45-67"));

        // Declaration order decides which missing field is named.
        QCOMPARE(MandatoryFieldsMessage(&frm, TfrmRegistration::MandatoryFields()),
                 QStringLiteral("Заповніть обов’язкове поле: Ім’я"));
        TypeText(frm.edtFirstName, QStringLiteral("Степан"));
        TypeText(frm.edtLastName, QStringLiteral("Новий"));
        TypeText(frm.edtMiddleName, QStringLiteral("Петрович"));
        TypeText(frm.edtRestoreStr, QStringLiteral("Черкаси"));
        frm.dtBirthDate->setDate(QDate(1985, 7, 1));
        QTest::mouseClick(frm.btnNext, Qt::LeftButton);
        QCOMPARE(frm.Pages->currentIndex(), 1);
        // The specialty is carried by its identifier; its abbreviation, group and branch are shown.
        frm.cboxScientificDegrees->setCurrentIndex(frm.cboxScientificDegrees->findData(degree));
        QVERIFY(frm.btnSpecialty->isEnabled());
        QTest::mouseClick(frm.btnSpecialty, Qt::LeftButton);
        QCOMPARE(frm.FSpecialtiesID, specialty);
        QCOMPARE(frm.edtSpecialty->text(), Scalar(QStringLiteral("SELECT __SZSK FROM DSZSK_3 WHERE Id_DSZSK_3 = :ID"),
                                                  {{QStringLiteral("ID"), specialty}}).toString());
        QVERIFY(!frm.edtGroupSpecialties->text().isEmpty() && !frm.edtBranchScience->text().isEmpty());
        QTest::mouseClick(frm.btnNext, Qt::LeftButton);
        QCOMPARE(frm.Pages->currentIndex(), 2);

        // The post sub-type stays disabled until a post type is chosen. Choosing a sub-type
        // enables the scope list.
        QVERIFY(!frm.cBoxPostSubType->isEnabled());
        frm.cBoxPostType->setCurrentIndex(frm.cBoxPostType->findData(1));
        QVERIFY(frm.cBoxPostSubType->isEnabled());
        frm.cBoxPostSubType->setCurrentIndex(frm.cBoxPostSubType->findData(2));
        QVERIFY(frm.cBoxScopeActivity->isEnabled());
        frm.cBoxRate->setCurrentIndex(0);
        QTest::mouseClick(frm.btnPost, Qt::LeftButton);
        // On failure the message prints every logged text joined by '|'.
        QVERIFY2(frm.FSubdivisionID == subdivision, qPrintable(log.Texts().join(QLatin1Char('|'))));
        QVERIFY(!frm.edtPost->text().isEmpty());

        QTest::mouseClick(frm.btnSave, Qt::LeftButton);
        // Saving is refused until a scope is chosen.
        QCOMPARE(log.Texts().last(), RegistrationTexts::ChooseScope());
        frm.cBoxScopeActivity->setCurrentIndex(frm.cBoxScopeActivity->count() - 1);
        const QList<int> before = Counts();
        QTest::mouseClick(frm.btnSave, Qt::LeftButton);
        QCOMPARE(log.Texts().last(), RegistrationTexts::Saved());
        QVERIFY(frm.IsSaved());
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        const QList<int> after = Counts();
        // A save adds exactly one row to each of the four tables.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(after[i], before[i] + 1);
        // The male radio button is stored as Sex_ID 1.
        QCOMPARE(Scalar(QStringLiteral("SELECT Sex_ID FROM PERSON WHERE Surname = 'Новий'")).toInt(), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT SN.id_DSZSK_3 FROM SN JOIN PERSON ON PERSON.Person_ID = SN.Person_ID "
                                       "WHERE PERSON.Surname = 'Новий'")).toInt(), specialty);
        QCOMPARE(Scalar(QStringLiteral("SELECT SN.id_DSN FROM SN JOIN PERSON ON PERSON.Person_ID = SN.Person_ID "
                                       "WHERE PERSON.Surname = 'Новий'")).toInt(), degree);
        // Empty pickers restore the default choosers for later tests.
        TfrmRegistration::SetPickers({}, {});
    }

    void closingUnsavedRegistrationAsks()
    {
        // Answering no to the close question must keep the window open.
        TMessageLog log(mrNo);
        TfrmRegistration frm;
        frm.show();
        QTest::mouseClick(frm.btnClose, Qt::LeftButton);
        QCOMPARE(log.Texts(), QStringList{QStringLiteral(
                                  "Всі внесені дані не будуть збережені.\r\nВи дійсно бажаєте закрити дане вікно?")});
        QVERIFY(frm.isVisible());
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        // Screenshots are only taken when KELVARO_SCREENSHOTS names a directory; otherwise the
        // test is skipped.
        if (dir.isEmpty())
            QSKIP("KELVARO_SCREENSHOTS not set");
        TfrmLogin login;
        login.setWindowTitle(QStringLiteral("Кельваро. Авторизація"));
        login.show();
        QVERIFY(login.grab().save(dir + QStringLiteral("/login.png")));
        TfrmRegistration reg;
        reg.show();
        // One image per page of the registration window, named registration-1 to registration-3.
        for (int i = 0; i < 3; ++i) {
            reg.Pages->setCurrentIndex(i);
            QVERIFY(reg.grab().save(dir + QStringLiteral("/registration-%1.png").arg(i + 1)));
        }
        TfrmRecoverPass rec;
        rec.show();
        QVERIFY(rec.grab().save(dir + QStringLiteral("/recoverpass.png")));
    }
};

QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
