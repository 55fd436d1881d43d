// The person card's saves: the current post only, no self-promotion, a unique login, hashed
// secrets that an empty box keeps, the birth date as a date, and the degree-specialty rule.
#include "personnel_helper.h"
#include "common/testdb.h"
#include "access/person.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/passwordhash.h"
#include "personnel/frmeditperson.h"
#include "personnel/personcard.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class TestPersonCard : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    // The current post is the person's row with Actuality 0.
    static int Post(int person)
    {
        return Scalar(QStringLiteral("SELECT Posada_ID FROM POSADA WHERE Person_ID = :P AND Actuality = 0"), {{"P", person}})
            .toInt();
    }
    // The column name is formatted into the SQL text.
    static QVariant PostField(int post, const QString &field)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM POSADA WHERE Posada_ID = :P").arg(field), {{"P", post}});
    }
    // A registered, activated person.
    static int Active(const QString &login, const QString &surname)
    {
        // Register leaves the post and the login inactive; setting Actuality to 0 makes them
        // current.
        const int person = Register(login, QStringLiteral("pw-1"), surname);
        Exec(QStringLiteral("UPDATE POSADA SET Actuality = 0 WHERE Person_ID = :P"), {{"P", person}});
        Exec(QStringLiteral("UPDATE AUTORIZACIA SET Actuality = 0 WHERE Person_ID = :P"), {{"P", person}});
        return person;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
    }
    void cleanupTestCase() { Connector().Close(); }

    void leadingSubTypes_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("allowed");
        // Columns: current subtype, chosen subtype, position (-1 for none), administrator flag,
        // expected answer. Without the flag, 5 and 6 cannot be reached from another subtype, and
        // moving to 3 is refused with position 1 or 2.
        QTest::newRow("lecturer to head") << 1 << 5 << -1 << false << false;
        QTest::newRow("lecturer to acting head") << 1 << 6 << -1 << false << false;
        QTest::newRow("associate professor, no position") << 1 << 3 << -1 << false << true;
        QTest::newRow("to 3 with deputy head position") << 4 << 3 << 2 << false << false;
        QTest::newRow("to 3 with deputy dean position") << 4 << 3 << 1 << false << false;
        QTest::newRow("head keeps head") << 5 << 5 << -1 << false << true;
        QTest::newRow("head to lecturer") << 5 << 1 << -1 << false << true;
        QTest::newRow("acting head to head") << 6 << 5 << -1 << false << true;
        QTest::newRow("administrator") << 1 << 5 << -1 << true << true;
        QTest::newRow("ordinary change") << 1 << 2 << -1 << false << true;
    }
    void leadingSubTypes()
    {
        QFETCH(int, current);
        QFETCH(int, chosen);
        QFETCH(int, position);
        QFETCH(bool, admin);
        QFETCH(bool, allowed);
        QCOMPARE(IsPostSubTypeChangeAllowed(current, chosen, position, admin), allowed);
    }

    // The save reaches the current post, refuses self-promotion and writes nothing then.
    void savePost()
    {
        const int person = Active(QStringLiteral("card.post"), QStringLiteral("Руденко"));
        const int current = Post(person);
        // An older, inactive post with subtype 2; later saves must leave it untouched.
        const int old = Insert(QStringLiteral("INSERT INTO POSADA (Person_ID, Id_DPPU_2, Actuality) VALUES (:P, 2, 1)"),
                               {{"P", person}});
        TPersonCard card;
        const TPersonCardData d = card.Load(person);
        QCOMPARE(d.PosadaID, current);
        // Choosing subtype 5 without the final flag throws, and the current post keeps subtype 1
        // from the registration.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, card.SavePost(d, -1, 1, 5, 1, false));
        QCOMPARE(PostField(current, QStringLiteral("Id_DPPU_2")).toInt(), 1);

        // Read first, to show that SavePost leaves Id_Stavka unchanged.
        const QVariant rate = PostField(current, QStringLiteral("Id_Stavka"));
        card.SavePost(d, -1, 2, 4, 2, false);
        QCOMPARE(PostField(current, QStringLiteral("Id_DPPU_2")).toInt(), 4);
        QCOMPARE(PostField(current, QStringLiteral("Id_DPPU_3")).toInt(), 2);
        QCOMPARE(PostField(current, QStringLiteral("Id_Stavka")), rate);
        QCOMPARE(PostField(old, QStringLiteral("Id_DPPU_2")).toInt(), 2);

        // With the final flag set, the same change to 5 is accepted, matching the administrator
        // row of leadingSubTypes.
        card.SavePost(d, -1, 1, 5, 1, true);
        QCOMPARE(PostField(current, QStringLiteral("Id_DPPU_2")).toInt(), 5);
    }

    void passport()
    {
        const int person = Active(QStringLiteral("card.me"), QStringLiteral("Кравець"));
        // A second person owns the login card.other, so taking it must fail.
        Active(QStringLiteral("card.other"), QStringLiteral("Лисенко"));
        TPersonCard card;
        TPersonCardData d = card.Load(person);
        // Saved so that a later save with an empty password box can be shown to keep the hash.
        const QString hashBefore = Scalar(QStringLiteral("SELECT Password FROM AUTORIZACIA WHERE Id_aut = :L"),
                                          {{"L", d.LoginID}}).toString();
        try {
            // Changes the surname as well, so an unchanged surname afterwards proves that nothing
            // was written.
            card.SavePassport(d, QStringLiteral("card.other"), QString(), QString(), QStringLiteral("Змінено"),
                              d.Name, d.Patronymic, d.BirthDate, d.Telephon);
            QFAIL("a used login was accepted");
        } catch (const EKelvaroError &e) {
            QCOMPARE(e.Message(), PersonCardTexts::LoginUsed());
        }
        QCOMPARE(card.Load(person).Surname, QStringLiteral("Кравець"));

        // Empty boxes keep the password and the phrase; the date goes in as a date.
        card.SavePassport(d, QStringLiteral("card.me2"), QString(), QString(), d.Surname, d.Name, d.Patronymic,
                          QDate(1981, 12, 3), QStringLiteral("(067)123-45-67"));
        QCOMPARE(Scalar(QStringLiteral("SELECT Password FROM AUTORIZACIA WHERE Id_aut = :L"), {{"L", d.LoginID}}).toString(),
                 hashBefore);
        // Only the first ten characters are compared, so any time part in the stored text is
        // ignored.
        QCOMPARE(Scalar(QStringLiteral("SELECT Birth_date FROM PERSON WHERE Person_ID = :P"), {{"P", person}}).toString().left(10),
                 QStringLiteral("1981-12-03"));
        d = card.Load(person);
        QCOMPARE(d.BirthDate, QDate(1981, 12, 3));
        // The login changed, but the first password still works.
        QVERIFY(CanLogIn(QStringLiteral("card.me2"), QStringLiteral("pw-1")));

        card.SavePassport(d, d.Login, QStringLiteral("новий-пароль"), QStringLiteral("Іваненко"), d.Surname, d.Name,
                          d.Patronymic, d.BirthDate, d.Telephon);
        QVERIFY(CanLogIn(QStringLiteral("card.me2"), QStringLiteral("новий-пароль")));
        const QString phrase = Scalar(QStringLiteral("SELECT Restorat FROM AUTORIZACIA WHERE Id_aut = :L"),
                                      {{"L", d.LoginID}}).toString();
        // The check normalises a lower-case spelling with a trailing space, and it still matches
        // the saved secret phrase.
        QVERIFY(VerifyPassword(phrase, NormaliseSecretPhrase(QStringLiteral("іваненко "))));
    }

    void passportWindowChecks_data()
    {
        QTest::addColumn<QString>("patronymic");
        QTest::addColumn<QString>("password2");
        QTest::addColumn<QString>("message");
        // The empty patronymic makes the save incomplete before the passwords are compared.
        QTest::newRow("empty patronymic") << QString() << QString() << PersonCardTexts::Incomplete();
        QTest::newRow("passwords differ") << QStringLiteral("Петрович") << QStringLiteral("інший")
                                          << PersonCardTexts::PasswordsDiffer();
    }
    void passportWindowChecks()
    {
        QFETCH(QString, patronymic);
        QFETCH(QString, password2);
        QFETCH(QString, message);
        // The data tag makes each row's login unique, because logins may not repeat.
        const int person = Active(QStringLiteral("card.win.") + QTest::currentDataTag(), QStringLiteral("Вовк"));
        LogInAs(rlUser, person);
        TMessageLog log;
        TFormEditPerson frm(person);
        frm.show(); // showing empties the inputs of every window: the card reads the person after that
        QCOMPARE(frm.edtSurname->text(), QStringLiteral("Вовк"));
        QCOMPARE(frm.edtLogin->text(), QStringLiteral("card.win.") + QTest::currentDataTag());
        // Must return true before the boxes are edited.
        QVERIFY(frm.EditTab(0));
        frm.edtPatronymic->setText(patronymic);
        frm.edtPassword->setText(QStringLiteral("новий"));
        frm.edtPassword2->setText(password2);
        // The window refuses the save, and the last message names the reason.
        QVERIFY(!frm.SavePassport());
        QCOMPARE(log.Texts().last(), message);
        // Nothing was saved, so the first password still logs in.
        QVERIFY(CanLogIn(QStringLiteral("card.win.") + QTest::currentDataTag(), QStringLiteral("pw-1")));
        // Differing passwords clear the password box; an incomplete form keeps what was typed.
        QCOMPARE(frm.edtPassword->text(), password2.isEmpty() ? QStringLiteral("новий") : QString());
    }

    // A super-user's session has no person: every tab refuses instead of reporting a save.
    void cardWithoutPerson()
    {
        LogInAs(rlUser, -1);
        TMessageLog log;
        TFormEditPerson frm(-1);
        // The required boxes are filled, so any refusal comes from the missing person.
        frm.edtLogin->setText(QStringLiteral("x"));
        frm.edtSurname->setText(QStringLiteral("x"));
        frm.edtName->setText(QStringLiteral("x"));
        frm.edtPatronymic->setText(QStringLiteral("x"));
        QVERIFY(!frm.SavePassport());
        QVERIFY(!frm.SaveEducation());
        QVERIFY(!frm.SavePost());
        QVERIFY(!log.Texts().contains(PersonCardTexts::Saved()));
        // One refusal message for each of the three tabs.
        QCOMPARE(log.Shown.size(), 3);
    }

    // No degree stores no specialty; a degree without a new choice keeps the stored specialty.
    void education()
    {
        const int person = Active(QStringLiteral("card.edu"), QStringLiteral("Ткач"));
        // Uses the lowest positive specialty and the highest degree; both must exist.
        const int specialty = Scalar(QStringLiteral("SELECT MIN(Id_DSZSK_3) FROM DSZSK_3 WHERE Id_DSZSK_3 > 0")).toInt();
        const int degree = Scalar(QStringLiteral("SELECT MAX(Id_DSN) FROM DSN")).toInt();
        QVERIFY(specialty > 0 && degree > 0);
        TPersonCard card;
        const TPersonCardData d = card.Load(person);
        auto stored = [person] {
            return Scalar(QStringLiteral("SELECT id_DSZSK_3 FROM SN WHERE Person_ID = :P"), {{"P", person}}).toInt();
        };
        // With a degree, the chosen specialty is stored.
        card.SaveEducation(d, degree, specialty, -1);
        QCOMPARE(stored(), specialty);
        // -1 for the specialty means no new choice, so the stored one stays.
        card.SaveEducation(d, degree, -1, -1);
        QCOMPARE(stored(), specialty);
        // No degree (-1) stores -1, even though a specialty is given.
        card.SaveEducation(d, -1, specialty, -1);
        QCOMPARE(stored(), -1);
        // Three saves still leave a single SN row for the person.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM SN WHERE Person_ID = :P"), {{"P", person}}).toInt(), 1);
    }
};

// QTEST_MAIN creates the application object and runs the slots, with initTestCase first.
QTEST_MAIN(TestPersonCard)
#include "tst_personcard.moc"
