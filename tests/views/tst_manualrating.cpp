// The manual rating windows on a small fixture: the head rating and its save flow with the replace
// question, the department average over distinct persons (namesakes apart, an empty department 0),
// the head found by the highest identifier, the average cut to one decimal, the members ranked with
// ties, the headless reports, and Esc closing the windows.
#include "common/testdb.h"
#include "db/connector.h"
#include "db/query.h"
#include "reports/reportdefinition.h"
#include "ui/messagedialog.h"
#include "views/frmmanualrating.h"
#include "views/frmratingsheet.h"
#include "views/manualrating.h"
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Every fixture rating row is in kYear; kOtherYear holds only 9201's head row of 99, which
// headSaveFlow checks is never touched.
const QString kYear = QStringLiteral("2020-2021");
const QString kOtherYear = QStringLiteral("2019-2020");
const QString kSaved = QStringLiteral("Дані були успішно записані");
// This is the confirmation asked before existing values are overwritten; the runner answers it
// from TMessages::Yes.
const QString kReplace = QStringLiteral("Ви дійсно бажаєте замінити поточні значення на нові?");

// Values bind by position to :p0, :p1, … in list order, so each statement names its parameters
// that way.
void Exec(const QString &sql, const QVariantList &values = {})
{
    TQuery q(sql);
    for (int i = 0; i < values.size(); ++i)
        q.Param(QStringLiteral("p%1").arg(i), values[i]);
    q.ExecSQL();
}

// Returns the first column of the first row, or an invalid QVariant when no row exists. Tests use
// this to tell "no row" apart from a NULL or a value.
QVariant One(const QString &sql, const QVariantList &values = {})
{
    TQuery q(sql);
    for (int i = 0; i < values.size(); ++i)
        q.Param(QStringLiteral("p%1").arg(i), values[i]);
    q.Open();
    return q.Eof() ? QVariant() : q.Field(0);
}

// Department 9002 (a name with an apostrophe): head 9201 (R 40, R_kaf 24), the namesakes 9202 and
// 9203 (R 30 each), 9204 with two posts (R 20,28): sum 120,28 over four persons. Department 9005: head
// 9206, acting head 9207 (the higher identifier), member 9208; no department row for either head.
// Department 9003 has nobody.
void Fixture()
{
    // The name with an apostrophe is bound as a parameter, not written into the SQL text.
    Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP) VALUES (9002, :p0, 'КМ', '91')"),
         {QStringLiteral("Кафедра м'яких матеріалів")});
    Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP) VALUES (9003, 'Кафедра порожня', 'КП', '92')"));
    Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP) VALUES (9005, 'Кафедра друга', 'КД', '93')"));
    // post is the Id_DPPU_2 code (5 for the heads, 6 for 9207) and posts is how many current
    // POSADA rows to insert.
    struct P {
        int id;
        const char *surname, *name;
        double r;
        int department, post, posts;
    };
    const P people[] = {{9201, "Шевчук", "Ганна", 40, 9002, 5, 1},   {9202, "Петренко", "Іван", 30, 9002, 1, 1},
                        {9203, "Петренко", "Іван", 30, 9002, 1, 1},  {9204, "Кравець", "Ольга", 20.28, 9002, 1, 2},
                        {9206, "Головко", "Марко", 35, 9005, 5, 1},  {9207, "Гнатюк", "Лев", 25, 9005, 6, 1},
                        {9208, "Мельник", "Ірина", 15, 9005, 1, 1}};
    // Pre-incremented below, so the POSADA rows get the unique identifiers 9201, 9202, … in
    // insertion order.
    int post = 9200;
    for (const P &p : people) {
        Exec(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic, Birth_date) VALUES (:p0, :p1, :p2, 'Петрович', :p3)"),
             {p.id, QString::fromUtf8(p.surname), QString::fromUtf8(p.name), QDate(1980, 3, 1)});
        // The categories add up to R, so saving the shown sum keeps the department's total.
        Exec(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R) VALUES (:p0, :p1, :p2, 5, 5, :p3)"),
             {p.id, kYear, p.r - 10, p.r});
        // Only 9204 gets two rows. The tests then expect it to count as one person in
        // DepartmentSum and to be one row in the grid.
        for (int i = 0; i < p.posts; ++i)
            Exec(QStringLiteral("INSERT INTO POSADA (Posada_ID, Person_ID, Id_DPPU_2, DOSU_1_ID_SP, Actuality) VALUES (:p0, :p1, :p2, :p3, 0)"),
                 {++post, p.id, p.post, p.department});
    }
    // Only head 9201 has a department row; heads 9206 and 9207 have none, which
    // personSaveStoresHeadAverage relies on.
    Exec(QStringLiteral("INSERT INTO REJTING_KAF (Id_Person, Teach_years, R_kaf) VALUES (9201, :p0, 24)"), {kYear});
    Exec(QStringLiteral("INSERT INTO REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (9201, :p0, 99)"), {kOtherYear});
}

// Records what the dialogs would show and answers the replace question.
struct TMessages {
    QStringList Texts;
    // headSaveFlow sets this to false for one row and back to true straight after, so every other
    // test confirms.
    bool Yes = true;
    void Install()
    {
        // The lambda captures this, so the TMessages object must outlive the runner;
        // cleanupTestCase removes the runner with nullptr.
        SetMessageRunner([this](const TShownMessage &m) {
            Texts << m.Text;
            return m.Kind == mtConfirmation ? (Yes ? mrYes : mrNo) : mrOk;
        });
    }
};
} // namespace

class TestManualRating : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FDir;
    TMessages FMessages;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        Fixture();
        FMessages.Install();
    }
    void cleanupTestCase()
    {
        SetMessageRunner(nullptr);
        Connector().Close();
    }
    // Runs before every test row, so each comparison of Texts covers only that row's dialogs.
    void init() { FMessages.Texts.clear(); }

    void arithmetic_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Output uses a decimal comma. Empty, unreadable or non-finite input counts as 0, and a
        // decimal point in input is accepted.
        QTest::newRow("cut after one decimal") << "cut" << "12,3456" << "12,3";
        QTest::newRow("cut, no decimals") << "cut" << "12" << "12";
        QTest::newRow("field, empty counts 0") << "field" << "" << "0,00";
        QTest::newRow("field, unreadable counts 0") << "field" << "12a" << "0,00";
        QTest::newRow("field, point accepted") << "field" << "2.5" << "2,50";
        QTest::newRow("field, not finite counts 0") << "field" << "1e999" << "0,00";
    }
    void arithmetic()
    {
        QFETCH(QString, what);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The what column picks the function under test; field rows go through ManualFieldValue
        // and then FormatFixed2.
        QCOMPARE(what == QLatin1String("cut") ? CutToOneDecimal(input) : FormatFixed2(ManualFieldValue(input)), expected);
    }

    void departmentSum_data()
    {
        QTest::addColumn<int>("department");
        QTest::addColumn<double>("sum");
        QTest::addColumn<int>("persons");
        QTest::addColumn<double>("average");
        // The namesakes are two people; the person with two posts is one.
        QTest::newRow("namesakes apart") << 9002 << 120.28 << 4 << 30.07;
        // A department with no members gives Persons 0 and an Average of 0 rather than a division
        // by zero.
        QTest::newRow("empty department gives 0") << 9003 << 0.0 << 0 << 0.0;
    }
    void departmentSum()
    {
        QFETCH(int, department);
        QFETCH(double, sum);
        QFETCH(int, persons);
        QFETCH(double, average);
        const TDepartmentSum s = DepartmentSum(department, kYear);
        // QCOMPARE on doubles uses a fuzzy comparison, so a sum built from 20.28 still matches
        // 120.28.
        QCOMPARE(s.Sum, sum);
        QCOMPARE(s.Persons, persons);
        QCOMPARE(s.Average(), average);
    }

    void headOfDepartment_data()
    {
        QTest::addColumn<int>("person");
        QTest::addColumn<int>("head");
        QTest::newRow("the head") << 9202 << 9201;
        // Department 9005 has two heads, 9206 (post 5) and 9207 (post 6); the expected 9207 is the
        // higher identifier.
        QTest::newRow("head and acting head: the higher identifier") << 9208 << 9207;
        QTest::newRow("no post") << 4242 << -1;
    }
    void headOfDepartment()
    {
        QFETCH(int, person);
        QFETCH(int, head);
        QCOMPARE(FindDepartmentHead(person), head);
    }

    void headWindowShows()
    {
        TFormRejting_ZAV_KAF w;
        w.Load(9201, kYear);
        QCOMPARE(w.edtDepartment->text(), QStringLiteral("Кафедра м'яких матеріалів"));
        QCOMPARE(w.edtR->text(), QStringLiteral("40"));
        QCOMPARE(w.edtRkaf->text(), QStringLiteral("24"));
        // R 40 and R_kaf 24 give 47,20, which is 7,20 above R. Further down, with R_kaf read as 0,
        // the result equals R alone, 40,00.
        QCOMPARE(w.edtRzk->text(), QStringLiteral("47,20"));
        // Edited fields recompute as they are; unreadable text counts 0.
        w.edtRkaf->setText(QStringLiteral("abc"));
        w.Recalc();
        QCOMPARE(w.edtRzk->text(), QStringLiteral("40,00"));
        // No department row: both show 0.
        w.Load(9202, kYear);
        // 9202 has a REJTING_NPP row with R 30, yet R shows 0, so R is shown only along with the
        // department row.
        QCOMPARE(w.edtR->text(), QStringLiteral("0"));
        QCOMPARE(w.edtRzk->text(), QStringLiteral("0,00"));
    }

    void headSaveFlow_data()
    {
        // stored is invalid for "no row", a NULL double for a row with NULL, or a value already
        // saved.
        QTest::addColumn<QVariant>("stored"); // invalid: no row
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<double>("after");
        QTest::newRow("no row: inserted") << QVariant() << true << QStringList{kSaved} << 47.2;
        QTest::newRow("NULL: written without asking") << QVariant(QMetaType(QMetaType::Double)) << true << QStringList{kSaved} << 47.2;
        // The replace question comes only when a non-NULL value is stored. Answering no leaves 10
        // and gives no saved message.
        QTest::newRow("value, Так: replaced") << QVariant(10.0) << true << QStringList{kReplace, kSaved} << 47.2;
        QTest::newRow("value, Ні: kept") << QVariant(10.0) << false << QStringList{kReplace} << 10.0;
    }
    void headSaveFlow()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, yes);
        QFETCH(QStringList, messages);
        QFETCH(double, after);
        // Clears any row left by the previous data row, for this year only, so each row starts
        // from its own stored state.
        Exec(QStringLiteral("DELETE FROM REJTING_ZAVKAF WHERE Id_Person = 9201 AND Teach_years = :p0"), {kYear});
        if (stored.isValid())
            Exec(QStringLiteral("INSERT INTO REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (9201, :p0, :p1)"),
                 {kYear, stored});
        TFormRejting_ZAV_KAF w;
        w.Load(9201, kYear);
        FMessages.Yes = yes;
        // Save returns true exactly when the saved message is expected.
        QCOMPARE(w.Save(), messages.contains(kSaved));
        FMessages.Yes = true;
        QCOMPARE(FMessages.Texts, messages);
        const QString year = QStringLiteral(" FROM REJTING_ZAVKAF WHERE Id_Person = 9201 AND Teach_years = :p0");
        // Exactly one row remains in every case, so an insert never doubles an existing row.
        QCOMPARE(One(QStringLiteral("SELECT COUNT(*)") + year, {kYear}).toInt(), 1);
        QCOMPARE(One(QStringLiteral("SELECT R_zavkaf") + year, {kYear}).toDouble(), after);
        // Id_zavkaf must be filled, for inserted rows too.
        QVERIFY(!One(QStringLiteral("SELECT Id_zavkaf") + year, {kYear}).isNull());
        // The other year's row is untouched.
        QCOMPARE(One(QStringLiteral("SELECT R_zavkaf") + year, {kOtherYear}).toDouble(), 99.0);
    }

    void personSaveStoresHeadAverage_data()
    {
        QTest::addColumn<int>("person");
        QTest::addColumn<int>("head");
        QTest::addColumn<QVariant>("headRow");
        // 120,28 / 4 = 30,07, stored cut to one decimal; a head without a row for the year gets none.
        QTest::newRow("head with a row") << 9202 << 9201 << QVariant(30.0);
        QTest::newRow("head without a row") << 9208 << 9207 << QVariant();
    }
    void personSaveStoresHeadAverage()
    {
        QFETCH(int, person);
        QFETCH(int, head);
        QFETCH(QVariant, headRow);
        // Other saves here overwrite 9201's R_kaf, so every test that reads it first puts it back
        // to 24.
        Exec(QStringLiteral("UPDATE REJTING_KAF SET R_kaf = 24 WHERE Id_Person = 9201"));
        TFormRejting_NPP w;
        w.Load(person, kYear);
        QCOMPARE(w.HeadID(), head);
        QVERIFY(w.Save());
        // The person already has a REJTING_NPP value, so each save asks the replace question
        // first.
        QCOMPARE(FMessages.Texts, (QStringList{kReplace, kSaved}));
        QCOMPARE(One(QStringLiteral("SELECT R FROM REJTING_NPP WHERE Id_Person = :p0 AND Teach_years = :p1"), {person, kYear}).toDouble(),
                 ManualFieldValue(w.edtR->text()));
        const QVariant row = One(QStringLiteral("SELECT R_kaf FROM REJTING_KAF WHERE Id_Person = :p0 AND Teach_years = :p1"), {head, kYear});
        QCOMPARE(row.isValid(), headRow.isValid());
        if (headRow.isValid())
            QCOMPARE(row.toDouble(), headRow.toDouble());
    }

    void departmentAverageWindow()
    {
        Exec(QStringLiteral("UPDATE REJTING_KAF SET R_kaf = 24 WHERE Id_Person = 9201"));
        TFormRejting_SA w;
        w.Load(9201, kYear);
        QCOMPARE(w.edtDepartment->text(), QStringLiteral("Кафедра м'яких матеріалів"));
        QCOMPARE(w.edtSum->text(), QStringLiteral("120,28"));
        QCOMPARE(w.edtAverage->text(), QStringLiteral("30,07"));
        // Ties share a number and the next is skipped; a member with two current posts is one row.
        QStringList ranks;
        const QAbstractItemModel *m = w.Grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            ranks << m->index(r, 0).data().toString() + u':' + m->index(r, 1).data().toString().section(u' ', 0, 0);
        // 9201 (40) is 1. The two 30s share 2, and 9204 (20,28) is 4, since 3 is skipped. 9204's
        // two posts give one row.
        QCOMPARE(ranks, (QStringList{"1:Шевчук", "2:Петренко", "2:Петренко", "4:Кравець"}));
        QVERIFY(w.Save());
        QCOMPARE(FMessages.Texts, (QStringList{kReplace, kSaved}));
        // This window stores the average uncut, 30,07, while the member save above stores 30,0.
        QCOMPARE(One(QStringLiteral("SELECT R_kaf FROM REJTING_KAF WHERE Id_Person = 9201 AND Teach_years = :p0"), {kYear}).toDouble(), 30.07);
    }

    // A former member is not listed, though the rating row of the year is there.
    void membersAreCurrent()
    {
        // Adds a non-current post (Actuality 1) in 9002 for 9208, who has a rating row for the
        // year. Only the actuality rule can then keep him out.
        Exec(QStringLiteral("INSERT INTO POSADA (Posada_ID, Person_ID, Id_DPPU_2, DOSU_1_ID_SP, Actuality) VALUES (9299, 9208, 2, 9002, 1)"));
        TQuery q;
        PrepareMembersQuery(q, 9002, kYear);
        q.Open();
        QList<int> persons;
        for (; !q.Eof(); q.Next())
            persons << q.FieldByName(QStringLiteral("Person_ID")).toInt();
        // The row is deleted before the comparison, so a failing QCOMPARE, which returns early,
        // still leaves the fixture as it was.
        Exec(QStringLiteral("DELETE FROM POSADA WHERE Posada_ID = 9299"));
        // Sorted because the test checks who is listed, not in what order.
        std::sort(persons.begin(), persons.end());
        QCOMPARE(persons, (QList<int>{9201, 9202, 9203, 9204}));
    }

    void headlessReports()
    {
        // Reports load by registry name from string parameters alone, with no window; the person
        // is passed as text.
        const TReportParams params{{YearKey, kYear}, {QStringLiteral("person"), QStringLiteral("9201")}};
        const TReportData sa = TReportRegistry::Find(QStringLiteral("TFormRejting_SA"))->LoadData(params);
        const TReportDataSet *members = sa.DataSet(QStringLiteral("frMembers"));
        QVERIFY(members);
        QCOMPARE(members->Captions, (QStringList{"№", "ПІБ", "Вік", "Посада", "Ставка", "R-рейтинг"}));
        QCOMPARE(members->Rows.size(), 4);
        // The last headSaveFlow row left 10 stored for 9201. The expected 47.2 matches R 40 with
        // R_kaf 24, not that 10, so R_kaf is reset first.
        Exec(QStringLiteral("UPDATE REJTING_KAF SET R_kaf = 24 WHERE Id_Person = 9201"));
        const TReportData zk = TReportRegistry::Find(QStringLiteral("TFormRejting_ZAV_KAF"))->LoadData(params);
        QCOMPARE(zk.DataSet(QStringLiteral("frZavKaf"))->Value(0, QStringLiteral("R_zavkaf")).toDouble(), 47.2);
    }

    void escapeCloses_data()
    {
        QTest::addColumn<int>("window");
        // One row per window; indices 0 to 5 match the switch cases and 6 falls to the default.
        for (int i = 0; i < 7; ++i)
            QTest::newRow(QByteArray::number(i)) << i;
    }
    void escapeCloses()
    {
        QFETCH(int, window);
        std::unique_ptr<QDialog> w;
        switch (window) {
        case 0: w = std::make_unique<TFormRejting_View_Person>(); break;
        case 1: w = std::make_unique<TFormRejting_View_Cafedra>(); break;
        case 2: w = std::make_unique<TFormRejting_View_Facultet>(); break;
        case 3: w = std::make_unique<TFormViewRejting>(); break;
        case 4: w = std::make_unique<TFormRejting_NPP>(); break;
        case 5: w = std::make_unique<TFormRejting_SA>(); break;
        default: w = std::make_unique<TFormRejting_ZAV_KAF>(); break;
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // From a list or a field, whichever has the focus.
        QWidget *focus = w->findChild<QTableView *>() ? static_cast<QWidget *>(w->findChild<QTableView *>())
                                                       : static_cast<QWidget *>(w->findChild<QLineEdit *>());
        if (!focus)
            focus = w.get();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        // Closing by Escape must reject the dialog, not just hide it.
        QCOMPARE(w->result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestManualRating)
#include "tst_manualrating.moc"
