// Staff searches, account activation, password reset and the deletion of a person, on a small demo
// university.
#include "personnel_helper.h"
#include "common/testfault.h"
#include "common/testdb.h"
#include "access/person.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/passwordhash.h"
#include "db/statementcatalogue.h"
#include "personnel/staffaccounts.h"
#include "personnel/stafflists.h"
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>

namespace {
// Tables with a Person_ID column; RowsOf counts the person's rows in each of them.
const QStringList kDependants = {"POSADA", "AUTORIZACIA", "SN", "NAVMET", "NAUINOV", "ORGVYX", "OPNAVMET",
                                 "OPNAUINOV", "OPORGVYX"};
// Rating tables, keyed by Id_Person instead of Person_ID.
const QStringList kRatings = {"REJTING_NPP", "REJTING_KAF", "REJTING_ZAVKAF"};

// Rows the person has in every dependent table, PERSON included.
QMap<QString, int> RowsOf(int person)
{
    QMap<QString, int> rows;
    for (const QString &t : kDependants)
        rows[t] = Count(t, QStringLiteral("Person_ID"), person);
    for (const QString &t : kRatings)
        rows[t] = Count(t, QStringLiteral("Id_Person"), person);
    rows[QStringLiteral("SupportSite")] = Count(QStringLiteral("SupportSite"), QStringLiteral("PersonId"), person);
    // cCitation and cScientometricData have no person column, so they are counted through the
    // person's posts in POSADA.
    for (const QString &t : {QStringLiteral("cCitation"), QStringLiteral("cScientometricData")})
        rows[t] = Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Posada_ID IN (SELECT Posada_ID FROM POSADA "
                                        "WHERE Person_ID = :P)").arg(t), {{"P", person}}).toInt();
    rows[QStringLiteral("PERSON")] = Count(QStringLiteral("PERSON"), QStringLiteral("Person_ID"), person);
    return rows;
}
} // namespace

// The slots share one database and run in declaration order: the fixture of namesInUkrainianOrder
// is built by its first data row and reused by the rest, and each deletePerson case takes the
// lowest person that still has a NAVMET row.
class TestStaff : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path(), true);
    }
    void cleanupTestCase() { Connector().Close(); }
    // init runs before every test function, so each test starts logged in as administrator,
    // whatever an earlier test did to the current person's access types.
    void init() { LogInAs(rlAdmin); }

    // 1 takes "запис", 2 and 4 take "записа", 5 and 21 take "записів", and 0 gets the number and a
    // trailing space with no noun after it.
    void foundCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        const QString head = QStringLiteral("Пошук успішно завершено. Всього знайдено - ");
        QTest::newRow("none") << 0 << head + "0 ";
        QTest::newRow("one") << 1 << head + "1 запис";
        QTest::newRow("two") << 2 << head + "2 записа";
        QTest::newRow("four") << 4 << head + "4 записа";
        QTest::newRow("five") << 5 << head + "5 записів";
        QTest::newRow("twenty-one") << 21 << head + "21 записів";
    }
    void foundCount()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(FoundCountText(count), text);
    }

    // Every list finds a department's people with their full name and post text, ranked by name.
    void searchLists_data()
    {
        QTest::addColumn<int>("list");
        QTest::newRow("delete") << int(TStaffList::slDelete);
        QTest::newRow("access") << int(TStaffList::slAccess);
        QTest::newRow("actuality") << int(TStaffList::slActuality);
        QTest::newRow("department") << int(TStaffList::slDepartment);
        QTest::newRow("own department") << int(TStaffList::slOwnDepartment);
    }
    void searchLists()
    {
        QFETCH(int, list);
        // dep is the lowest department with posts and people the number of distinct persons posted
        // there; more than one is required so that the order check compares at least two names.
        const int dep = Scalar(QStringLiteral("SELECT MIN(DOSU_1_ID_SP) FROM POSADA")).toInt();
        const int people = Scalar(QStringLiteral("SELECT COUNT(DISTINCT Person_ID) FROM POSADA WHERE DOSU_1_ID_SP = :D"),
                                  {{"D", dep}}).toInt();
        QVERIFY(people > 1);
        TQuery q;
        TStaffSearch::Run(q, TStaffList(list), TStaffSearchMode::smDepartment, QString(), dep);
        QSet<int> found;
        QString previous;
        for (q.First(); !q.Eof(); q.Next()) {
            found << q.FieldByName(QStringLiteral("Person_ID")).toInt();
            const QString fio = q.FieldByName(QStringLiteral("FIO")).toString();
            // FIO must be three words with single spaces, each name must sort at or after the one
            // before, rank is at least 1, and T_PPU must hold a non-digit, so it carries text and
            // not a bare id.
            QCOMPARE(fio.count(QLatin1Char(' ')), 2);
            QVERIFY(fio.localeAwareCompare(previous) >= 0 || previous.isEmpty());
            QVERIFY(q.FieldByName(QStringLiteral("rank")).toInt() >= 1);
            QVERIFY(q.FieldByName(QStringLiteral("T_PPU")).toString().contains(QRegularExpression(QStringLiteral("\\D"))));
            previous = fio;
        }
        // Every person of the department is found, and no column of the result carries the
        // password or Restorat field.
        QCOMPARE(found.size(), people);
        QVERIFY(!q.FieldNames().contains(QStringLiteral("Password"), Qt::CaseInsensitive));
        QVERIFY(!q.FieldNames().contains(QStringLiteral("Restorat"), Qt::CaseInsensitive));
    }

    // Full names sort as the Ukrainian alphabet has it (Ґ after Г; Є, І, Ї in their places, not
    // first; "Білий" before "Бондаренко"), in every list that orders by the computed name.
    void namesInUkrainianOrder_data()
    {
        QTest::addColumn<QString>("statement"); // a catalogue name, or "search" for the staff search
        QTest::addColumn<QString>("post");      // the post text every row must show, when not empty
        QTest::newRow("staff search") << "search" << "";
        QTest::newRow("unloading coefficients") << "Corrections.SearchRated" << "";
        QTest::newRow("site support") << "Corrections.SearchCurrent" << "";
        QTest::newRow("university staff report") << "Reports.StaffRatingUni" << "доцент";
        QTest::newRow("scientometric identifiers") << "Scientometrics.ReportIdentifiers" << "доцент";
        QTest::newRow("citations") << "Scientometrics.ReportCitations" << "доцент";
    }
    void namesInUkrainianOrder()
    {
        QFETCH(QString, statement);
        QFETCH(QString, post);
        const QString year = QStringLiteral("2001-2002");
        const int dep = 99501;
        const QStringList expected = {"Авдієнко", "Білий", "Бондаренко", "Гнатюк", "Ґудзь", "Єрмак", "Іваненко", "Їжак", "Яковенко"};
        // The department 99501 and its people are inserted only when the department is missing, so
        // every data row after the first reuses them.
        if (!Count(QStringLiteral("DOSU_1"), QStringLiteral("ID_SP"), dep)) {
            Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP) VALUES (99501, 'Кафедра абетки', 'КА', '995')"));
            Exec(QStringLiteral("INSERT INTO cScientometricDB (cScientometricDBId, Name, vcActuality) VALUES (99501, 'База', 0)"));
            // Inserted from the end of the alphabet, so the keys' order is not the names'.
            for (int i = expected.size() - 1, n = 0; i >= 0; --i, ++n) {
                // Person ids rise from 99601 while the surnames are taken from the end of the
                // list, so the first key gets the last surname. Each person's Posada_ID equals the
                // person id, and each gets a 2001-2002 rating, scientometric data and a citation,
                // so every listed statement has rows to return.
                const int person = 99601 + n;
                const QVariantHash k{{"P", person}, {"S", expected.at(i)}, {"Y", year}};
                Exec(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic) VALUES (:P, :S, 'Тест', 'Тестович')"), k);
                // The shipped post rows: full-time, associate professor, no third part.
                Exec(QStringLiteral("INSERT INTO POSADA (Posada_ID, Person_ID, Id_DPPU_1, Id_DPPU_2, Id_DPPU_3, DOSU_1_ID_SP,"
                                    " Id_Stavka, Actuality) VALUES (:P, :P, 1, 3, -1, 99501, 4, 0)"), k);
                Exec(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R) VALUES (:P, :Y, 1, 1, 1, 3)"), k);
                Exec(QStringLiteral("INSERT INTO cScientometricData (Posada_ID, ORCID, vcActuality, vcChangeDate) VALUES (:P, 'x', 0, '2020-01-01')"), k);
                Exec(QStringLiteral("INSERT INTO cCitation (Posada_ID, cScientometricDBId, CountDoc, Citation, hIndex, vcActuality, vcChangeDate)"
                                    " VALUES (:P, 99501, 1, 1, 1, 0, '2020-01-01')"), k);
            }
        }
        TQuery q;
        if (statement == QLatin1String("search")) {
            TStaffSearch::Run(q, TStaffList::slDepartment, TStaffSearchMode::smDepartment, QString(), dep);
        } else {
            // Each catalogue statement is bound only with the parameters its text names as
            // ":name"; Filter1 is the match-all pattern '%', and both year parameters take
            // 2001-2002, the year of the fixture ratings.
            q.SetSQL(TStatementCatalogue::Find(statement));
            const QVariantHash params{{"Filter1", QStringLiteral("%")}, {"TeachYears", year}, {"NMTeachYears", year}};
            for (auto it = params.begin(); it != params.end(); ++it)
                if (TStatementCatalogue::Find(statement).contains(QLatin1Char(':') + it.key()))
                    q.Param(it.key(), it.value());
            q.Open();
        }
        QStringList surnames;
        for (q.First(); !q.Eof(); q.Next()) {
            // The demo has namesakes: only this fixture's people are named "Тест Тестович".
            const QString fio = q.FieldByName(QStringLiteral("FIO")).toString();
            if (!fio.endsWith(QStringLiteral(" Тест Тестович")))
                continue;
            const QString surname = fio.section(QLatin1Char(' '), 0, 0);
            surnames << surname;
            if (!post.isEmpty())
                QCOMPARE(q.FieldByName(QStringLiteral("PTPPU")).toString(), post);
        }
        // Exact equality checks both the order and that each fixture person appears once.
        QCOMPARE(surnames, expected);
    }

    void surnameSearchIsAPrefix()
    {
        // The first three letters of the lowest surname must find at least that person, and every
        // row found must begin with them; an empty surname must return at least as many rows as
        // PERSON has.
        const QString surname = Scalar(QStringLiteral("SELECT MIN(Surname) FROM PERSON")).toString();
        TQuery q;
        TStaffSearch::Run(q, TStaffList::slAccess, TStaffSearchMode::smSurname, surname.left(3), -1);
        QVERIFY(q.RecordCount() >= 1);
        for (q.First(); !q.Eof(); q.Next())
            QVERIFY(q.FieldByName(QStringLiteral("FIO")).toString().startsWith(surname.left(3)));
        TStaffSearch::Run(q, TStaffList::slAccess, TStaffSearchMode::smSurname, QString(), -1);
        QVERIFY(q.RecordCount() >= Scalar(QStringLiteral("SELECT COUNT(*) FROM PERSON")).toInt());
    }

    // A fresh registration cannot log in until an administrator marks it current from the search.
    void activationLetsARegistrationLogIn()
    {
        const int person = Register(QStringLiteral("olga.new"), QStringLiteral("Пароль-7"), QStringLiteral("Зюзько"));
        // A fresh registration is refused at login before any activation.
        QVERIFY(!CanLogIn(QStringLiteral("olga.new"), QStringLiteral("Пароль-7")));

        TMessageLog log;
        std::unique_ptr<TFormFindActual> find(CreateForm<TFormFindActual>());
        find->show();
        find->edtSurname->setText(QStringLiteral("Зюзько"));
        QVERIFY(find->Search(TStaffSearchMode::smSurname));
        QCOMPARE(find->RowCount(), 1);
        // The search row shows the registration as "неактуальний" before any change.
        QCOMPARE(find->CurrentValue(QStringLiteral("Actuality")).toString(), QStringLiteral("неактуальний"));
        // The column the window is for shows whole, in a window that fits 1366x768.
        QVERIFY(find->frameGeometry().width() <= 1366 && find->frameGeometry().height() <= 768);
        const QHeaderView *header = find->Grid->horizontalHeader();
        const int last = find->Grid->model()->columnCount() - 1;
        QCOMPARE(find->Grid->model()->headerData(last, Qt::Horizontal).toString(), QStringLiteral("Актуальність"));
        // The last column, "Актуальність", must end inside the viewport and be at least as wide as
        // its header text, so it shows without horizontal scrolling.
        QVERIFY(header->sectionViewportPosition(last) + header->sectionSize(last) <= find->Grid->viewport()->width());
        QVERIFY(header->sectionSize(last) >= header->fontMetrics().horizontalAdvance(QStringLiteral("Актуальність")));

        // The window is opened with the person, post and login ids of the row that was found.
        TFormActuality act(person, find->CurrentValue(QStringLiteral("Posada_ID")).toInt(),
                           find->CurrentValue(QStringLiteral("Id_aut")).toInt());
        QVERIFY(act.lblFIO->text().startsWith(QStringLiteral("Зюзько Ольга")));
        act.rbActual->setChecked(true);
        QVERIFY(act.Save());
        QCOMPARE(log.Texts().last(), QStringLiteral("Запис актуальний"));
        QVERIFY(CanLogIn(QStringLiteral("olga.new"), QStringLiteral("Пароль-7")));
        // Marking the record current stores Actuality 0 on the post; setting the window back to
        // not current then blocks the login again.
        QCOMPARE(Scalar(QStringLiteral("SELECT Actuality FROM POSADA WHERE Person_ID = :P"), {{"P", person}}).toInt(), 0);

        act.rbNotActual->setChecked(true);
        QVERIFY(act.Save());
        QVERIFY(!CanLogIn(QStringLiteral("olga.new"), QStringLiteral("Пароль-7")));
    }

    // The state change reaches the post the row shows, not the person's older post.
    void activationKeepsOtherPosts()
    {
        // The person gets a second post with Actuality 1; SetActuality is given only the new
        // post's id, with -1 for the login, and must leave that other post at 1.
        const int person = Register(QStringLiteral("two.posts"), QStringLiteral("pw-2"), QStringLiteral("Гребенюк"));
        const int newPost = Scalar(QStringLiteral("SELECT Posada_ID FROM POSADA WHERE Person_ID = :P"), {{"P", person}}).toInt();
        const int oldPost = Insert(QStringLiteral("INSERT INTO POSADA (Person_ID, Id_DPPU_2, Actuality) VALUES (:P, 1, 1)"),
                                   {{"P", person}});
        TStaffAccounts accounts;
        accounts.SetActuality(newPost, -1, true);
        QCOMPARE(Scalar(QStringLiteral("SELECT Actuality FROM POSADA WHERE Posada_ID = :P"), {{"P", newPost}}).toInt(), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT Actuality FROM POSADA WHERE Posada_ID = :P"), {{"P", oldPost}}).toInt(), 1);
    }

    // Only the roles captured at login count: a lecturer's window writes nothing.
    void actualityNeedsAnAdministrator()
    {
        // The current person logged in as a plain user but now holds rlAdmin; Save must go by
        // LoginAccessType, refuse, leave the login blocked and show exactly one warning.
        const int person = Register(QStringLiteral("not.yet"), QStringLiteral("pw-3"), QStringLiteral("Дорош"));
        const int login = Scalar(QStringLiteral("SELECT Id_aut FROM AUTORIZACIA WHERE Person_ID = :P"), {{"P", person}}).toInt();
        TMessageLog log;
        TPerson &p = CurrentPerson();
        p.LoginAccessType = rlUser;
        p.AccessType = rlAdmin; // a later narrowing or widening of the current set does not matter
        TFormActuality act(person, -1, login);
        act.rbActual->setChecked(true);
        QVERIFY(!act.Save());
        QVERIFY(!CanLogIn(QStringLiteral("not.yet"), QStringLiteral("pw-3")));
        QCOMPARE(log.Shown.size(), 1);
        QCOMPARE(log.Shown.first().Kind, mtWarning);
    }

    void passwordReset()
    {
        const int person = Register(QStringLiteral("forgot"), QStringLiteral("old-pass"), QStringLiteral("Зінченко"));
        const int login = Scalar(QStringLiteral("SELECT Id_aut FROM AUTORIZACIA WHERE Person_ID = :P"), {{"P", person}}).toInt();
        TStaffAccounts accounts;
        // The login is activated first, because a fresh registration cannot log in, so the
        // CanLogIn checks below test only the password.
        accounts.SetActuality(-1, login, true);
        // ResetPassword returns the new plain password, at least 12 characters long; the stored
        // value must be a password hash that does not contain it, the new password must log in and
        // the old one must not. An unknown login id makes it throw EKelvaroError.
        const QString fresh = accounts.ResetPassword(login);
        QVERIFY(fresh.size() >= 12);
        const QString stored = Scalar(QStringLiteral("SELECT Password FROM AUTORIZACIA WHERE Id_aut = :L"), {{"L", login}}).toString();
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(!stored.contains(fresh));
        QVERIFY(CanLogIn(QStringLiteral("forgot"), fresh));
        QVERIFY(!CanLogIn(QStringLiteral("forgot"), QStringLiteral("old-pass")));
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, accounts.ResetPassword(999999));
    }

    // Deleting a person leaves no dependent row; a failure midway changes nothing.
    void deletePerson_data()
    {
        QTest::addColumn<bool>("failMidway");
        QTest::newRow("deleted") << false;
        QTest::newRow("failure rolls back") << true;
    }
    void deletePerson()
    {
        QFETCH(bool, failMidway);
        // The lowest person with a NAVMET row, so that table is not empty for them; the "deleted"
        // case removes that person, and the next case then takes the next such person.
        const int person = Scalar(QStringLiteral("SELECT MIN(n.Person_ID) FROM NAVMET n"))
                               .toInt();
        QVERIFY(person > 0);
        const int post = Scalar(QStringLiteral("SELECT MIN(Posada_ID) FROM POSADA WHERE Person_ID = :P"), {{"P", person}}).toInt();
        const QVariantHash p{{"P", person}, {"Post", post}};
        // Adds a row for the person or their post to each rating, support and scientometric table,
        // so the check below can require every listed table to be non-empty before the deletion.
        Exec(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R) VALUES (:P, '2000-2001', 1)"), p);
        Exec(QStringLiteral("INSERT INTO REJTING_KAF (Id_Person, Teach_years, R_kaf) VALUES (:P, '2000-2001', 1)"), p);
        Exec(QStringLiteral("INSERT INTO SupportSite (PersonId, TeachYears) VALUES (:P, '2000-2001')"), p);
        Exec(QStringLiteral("INSERT INTO cScientometricData (Posada_ID, ORCID) VALUES (:Post, 'x')"), p);
        Exec(QStringLiteral("INSERT INTO cCitation (Posada_ID, Citation) VALUES (:Post, 3)"), p);
        Exec(QStringLiteral("INSERT INTO REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (:P, '2000-2001', 1)"), p);
        const QMap<QString, int> before = RowsOf(person);
        for (const char *t : {"POSADA", "AUTORIZACIA", "NAVMET", "REJTING_NPP", "REJTING_KAF", "SupportSite",
                              "cCitation", "cScientometricData", "REJTING_ZAVKAF", "PERSON"})
            QVERIFY2(before.value(QString::fromLatin1(t)) > 0, t);
        // The head rating is deleted after the posts, logins and records: a failure there comes midway.
        if (failMidway)
            CreateFailingTrigger(Connector().Database(), QStringLiteral("tr_block"), QStringLiteral("BEFORE DELETE"),
                                 QStringLiteral("REJTING_ZAVKAF"), QStringLiteral("заблоковано"));

        TStaffAccounts accounts;
        // After a failed deletion every table must hold exactly the rows counted before, PERSON
        // included; after a successful one every count must be 0.
        if (failMidway) {
            QVERIFY_THROWS_EXCEPTION(EKelvaroError, accounts.DeletePerson(person));
            DropFailingTrigger(Connector().Database(), QStringLiteral("tr_block"), QStringLiteral("REJTING_ZAVKAF"));
            QCOMPARE(RowsOf(person), before);
        } else {
            accounts.DeletePerson(person);
            const QMap<QString, int> after = RowsOf(person);
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                QVERIFY2(it.value() == 0, qPrintable(it.key()));
        }
    }

    // The window reports a failed deletion as an error and never as success.
    void deleteWindowReportsFailure()
    {
        const int person = Register(QStringLiteral("to.delete"), QStringLiteral("pw"), QStringLiteral("Щербань"));
        // A trigger that refuses every deletion from PERSON makes DeleteCurrent fail for this
        // person.
        CreateFailingTrigger(Connector().Database(), QStringLiteral("tr_block2"), QStringLiteral("BEFORE DELETE"),
                             QStringLiteral("PERSON"), QStringLiteral("x"));
        TMessageLog log;
        std::unique_ptr<TFormDelete> del(CreateForm<TFormDelete>());
        del->show();
        del->edtSurname->setText(QStringLiteral("Щербань"));
        QVERIFY(del->Search(TStaffSearchMode::smSurname));
        // DeleteCurrent must return false, the last message shown must be an error and never the
        // success text, and the person's login row must still be there.
        QVERIFY(!del->DeleteCurrent());
        DropFailingTrigger(Connector().Database(), QStringLiteral("tr_block2"), QStringLiteral("PERSON"));
        QVERIFY(!log.Texts().contains(QStringLiteral("Запис було успішно видалено")));
        QCOMPARE(log.Shown.last().Kind, mtError);
        QCOMPARE(Count(QStringLiteral("AUTORIZACIA"), QStringLiteral("Person_ID"), person), 1);

        // With the trigger dropped, the same selected row is deleted: the success text must be the
        // second-to-last logged message, and the person must be gone from PERSON.
        QVERIFY(del->DeleteCurrent());
        QCOMPARE(log.Texts().mid(log.Texts().size() - 2, 1), QStringList{QStringLiteral("Запис було успішно видалено")});
        QCOMPARE(Count(QStringLiteral("PERSON"), QStringLiteral("Person_ID"), person), 0);
    }
};

// QTEST_MAIN supplies main() and runs the slots in order; the .moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestStaff)
#include "tst_staff.moc"
