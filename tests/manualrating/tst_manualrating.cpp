// The manual rating windows on a small fixture: the head rating window, the department and head
// ratings written by the engine's formula for the head of the department only (a member, a deputy and
// an acting head beside a head are refused; a member's own save leaves the department row alone),
// the department average over distinct persons (namesakes apart, an empty department 0), the members
// ranked with ties, the headless reports, and Esc closing the windows.
#include "common/testdb.h"
#include "db/connector.h"
#include "db/query.h"
#include "reports/reportdefinition.h"
#include "ui/messagedialog.h"
#include "manualrating/frmmanualrating.h"
#include "views/frmratingsheet.h"
#include "manualrating/manualrating.h"
#include "db/errors.h"
#include <QPushButton>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kYear = QStringLiteral("2020-2021");
const QString kOtherYear = QStringLiteral("2019-2020");
const QString kSaved = QStringLiteral("Дані були успішно записані");
const QString kReplace = QStringLiteral("Ви дійсно бажаєте замінити поточні значення на нові?");

void Exec(const QString &sql, const QVariantList &values = {})
{
    TQuery q(sql);
    for (int i = 0; i < values.size(); ++i)
        q.Param(QStringLiteral("p%1").arg(i), values[i]);
    q.ExecSQL();
}

QVariant One(const QString &sql, const QVariantList &values = {})
{
    TQuery q(sql);
    for (int i = 0; i < values.size(); ++i)
        q.Param(QStringLiteral("p%1").arg(i), values[i]);
    q.Open();
    return q.Eof() ? QVariant() : q.Field(0);
}

// Department 9002 (a name with an apostrophe): head 9201 (R 40, R_kaf 24), the namesakes 9202 and
// 9203 (R 30 each), 9204 with two posts (R 20,28), deputy 9209 (post kind 3, R 10): sum 130,28 over five
// persons; rates 2,5, so the engine's department rating is (40 + 30 + 30 + 2 x 20,28 + 10) / 2,5 = 60,224
// and the head's 0,3 x 60,224 + 40 = 58,0672.
// Department 9005: head 9206, acting head 9207, member 9208; no department row for either head.
// Department 9003 has nobody.
void Fixture()
{
    Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP) VALUES (9002, :p0, 'КМ', '91')"),
         {QStringLiteral("Кафедра м'яких матеріалів")});
    Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP) VALUES (9003, 'Кафедра порожня', 'КП', '92')"));
    Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP) VALUES (9005, 'Кафедра друга', 'КД', '93')"));
    struct P {
        int id;
        const char *surname, *name;
        double r;
        int department, post, posts;
    };
    const P people[] = {{9201, "Шевчук", "Ганна", 40, 9002, 5, 1},   {9202, "Петренко", "Іван", 30, 9002, 1, 1},
                        {9203, "Петренко", "Іван", 30, 9002, 1, 1},  {9204, "Кравець", "Ольга", 20.28, 9002, 1, 2},
                        {9206, "Головко", "Марко", 35, 9005, 5, 1},  {9207, "Гнатюк", "Лев", 25, 9005, 6, 1},
                        {9208, "Мельник", "Ірина", 15, 9005, 1, 1}, {9209, "Заїка", "Олег", 10, 9002, 3, 1}};
    int post = 9200;
    for (const P &p : people) {
        Exec(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic, Birth_date) VALUES (:p0, :p1, :p2, 'Петрович', :p3)"),
             {p.id, QString::fromUtf8(p.surname), QString::fromUtf8(p.name), QDate(1980, 3, 1)});
        // The categories add up to R, so saving the shown sum keeps the department's total.
        Exec(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R) VALUES (:p0, :p1, :p2, 5, 5, :p3)"),
             {p.id, kYear, p.r - 10, p.r});
        for (int i = 0; i < p.posts; ++i)
            Exec(QStringLiteral("INSERT INTO POSADA (Posada_ID, Person_ID, Id_DPPU_2, DOSU_1_ID_SP, Actuality) VALUES (:p0, :p1, :p2, :p3, 0)"),
                 {++post, p.id, p.post, p.department});
    }
    Exec(QStringLiteral("INSERT INTO REJTING_KAF (Id_Person, Teach_years, R_kaf) VALUES (9201, :p0, 24)"), {kYear});
    // The head's records give the R the engine recomputes when it writes the department's rows.
    Exec(QStringLiteral("INSERT INTO NAVMET (Person_ID, Teach_years, Result) VALUES (9201, :p0, 40)"), {kYear});
    Exec(QStringLiteral("INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) VALUES (9002, :p0, 2.5)"), {kYear});
    Exec(QStringLiteral("INSERT INTO REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (9201, :p0, 99)"), {kOtherYear});
}

// Records what the dialogs would show and answers the replace question.
struct TMessages {
    QStringList Texts;
    bool Yes = true;
    void Install()
    {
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
    void init() { FMessages.Texts.clear(); }

    void arithmetic_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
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
        QCOMPARE(FormatFixed2(ManualFieldValue(input)), expected);
    }

    void departmentSum_data()
    {
        QTest::addColumn<int>("department");
        QTest::addColumn<double>("sum");
        QTest::addColumn<int>("persons");
        QTest::addColumn<double>("average");
        // The namesakes are two people; the person with two posts is one.
        QTest::newRow("namesakes apart") << 9002 << 130.28 << 5 << 26.056;
        QTest::newRow("empty department gives 0") << 9003 << 0.0 << 0 << 0.0;
    }
    void departmentSum()
    {
        QFETCH(int, department);
        QFETCH(double, sum);
        QFETCH(int, persons);
        QFETCH(double, average);
        const TDepartmentSum s = DepartmentSum(department, kYear);
        QCOMPARE(s.Sum, sum);
        QCOMPARE(s.Persons, persons);
        QCOMPARE(s.Average(), average);
    }

    void headOfDepartment_data()
    {
        QTest::addColumn<int>("person");
        QTest::addColumn<bool>("head");
        QTest::newRow("the head") << 9201 << true;
        QTest::newRow("a member") << 9202 << false;
        QTest::newRow("the deputy") << 9209 << false;
        QTest::newRow("a head beside an acting head") << 9206 << true;
        QTest::newRow("the acting head beside a head") << 9207 << false;
        QTest::newRow("no post") << 4242 << false;
    }
    void headOfDepartment()
    {
        QFETCH(int, person);
        QFETCH(bool, head);
        QCOMPARE(IsDepartmentHead(person), head);
    }

    void headWindowShows()
    {
        TFormRejting_ZAV_KAF w;
        w.Load(9201, kYear);
        QCOMPARE(w.edtDepartment->text(), QStringLiteral("Кафедра м'яких матеріалів"));
        QCOMPARE(w.edtR->text(), QStringLiteral("40"));
        QCOMPARE(w.edtRkaf->text(), QStringLiteral("24"));
        QCOMPARE(w.edtRzk->text(), QStringLiteral("47,20"));
        // Edited fields recompute as they are; unreadable text counts 0.
        w.edtRkaf->setText(QStringLiteral("abc"));
        w.Recalc();
        QCOMPARE(w.edtRzk->text(), QStringLiteral("40,00"));
        // No department row: both show 0.
        w.Load(9202, kYear);
        QCOMPARE(w.edtR->text(), QStringLiteral("0"));
        QCOMPARE(w.edtRzk->text(), QStringLiteral("0,00"));
    }

    // "Зберегти" of both head windows: the engine's department rating (sum / rates) and head rating,
    // one row each for the head and year, after the question when either is stored.
    void headSaveFlow_data()
    {
        QTest::addColumn<bool>("averageWindow");
        QTest::addColumn<QVariant>("stored"); // invalid: no rows
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<double>("rkaf");
        QTest::addColumn<double>("rzk");
        for (const bool average : {false, true}) {
            const QByteArray w = average ? "R - кафедри: " : "R - зав.каф.: ";
            QTest::newRow(w + "no rows: inserted") << average << QVariant() << true << QStringList{kSaved} << 60.22 << 58.07;
            QTest::newRow(w + "values, Так: replaced") << average << QVariant(10.0) << true << QStringList{kReplace, kSaved}
                                                      << 60.22 << 58.07;
            QTest::newRow(w + "values, Ні: kept") << average << QVariant(10.0) << false << QStringList{kReplace} << 10.0
                                                 << 10.0;
        }
    }
    void headSaveFlow()
    {
        QFETCH(bool, averageWindow);
        QFETCH(QVariant, stored);
        QFETCH(bool, yes);
        QFETCH(QStringList, messages);
        QFETCH(double, rkaf);
        QFETCH(double, rzk);
        Exec(QStringLiteral("DELETE FROM REJTING_KAF WHERE Teach_years = :p0"), {kYear});
        Exec(QStringLiteral("DELETE FROM REJTING_ZAVKAF WHERE Teach_years = :p0"), {kYear});
        if (stored.isValid()) {
            Exec(QStringLiteral("INSERT INTO REJTING_KAF (Id_Person, Teach_years, R_kaf) VALUES (9201, :p0, :p1)"), {kYear, stored});
            Exec(QStringLiteral("INSERT INTO REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (9201, :p0, :p1)"),
                 {kYear, stored});
        }
        std::unique_ptr<TFormManualRating> w;
        if (averageWindow)
            w = std::make_unique<TFormRejting_SA>();
        else
            w = std::make_unique<TFormRejting_ZAV_KAF>();
        w->Load(9201, kYear);
        QVERIFY(w->btnSave->isEnabled());
        FMessages.Yes = yes;
        QCOMPARE(w->Save(), messages.contains(kSaved));
        FMessages.Yes = true;
        QCOMPARE(FMessages.Texts, messages);
        QCOMPARE(One(QStringLiteral("SELECT COUNT(*) FROM REJTING_KAF WHERE Teach_years = :p0"), {kYear}).toInt(), 1);
        QCOMPARE(One(QStringLiteral("SELECT COUNT(*) FROM REJTING_ZAVKAF WHERE Teach_years = :p0"), {kYear}).toInt(), 1);
        QCOMPARE(One(QStringLiteral("SELECT R_kaf FROM REJTING_KAF WHERE Id_Person = 9201 AND Teach_years = :p0"), {kYear}).toDouble(), rkaf);
        QCOMPARE(One(QStringLiteral("SELECT R_zavkaf FROM REJTING_ZAVKAF WHERE Id_Person = 9201 AND Teach_years = :p0"), {kYear}).toDouble(),
                 rzk);
        // The other year's row is untouched.
        QCOMPARE(One(QStringLiteral("SELECT R_zavkaf FROM REJTING_ZAVKAF WHERE Id_Person = 9201 AND Teach_years = :p0"), {kOtherYear})
                     .toDouble(),
                 99.0);
    }

    // Nobody but the head writes the department's rows: not the deputy, a member or an acting head
    // beside a head, whatever path they take; their windows offer no "Зберегти".
    void onlyTheHeadWrites_data()
    {
        QTest::addColumn<int>("person");
        QTest::addColumn<int>("path"); // 0 SaveDepartmentRatings, 1 a direct department write, 2 a direct head write
        for (const int person : {9209, 9202, 9207}) {
            const QByteArray who = QByteArray::number(person);
            QTest::newRow(who + " through the engine") << person << 0;
            QTest::newRow(who + " department row directly") << person << 1;
            QTest::newRow(who + " head row directly") << person << 2;
        }
    }
    void onlyTheHeadWrites()
    {
        QFETCH(int, person);
        QFETCH(int, path);
        const auto rows = [] {
            return One(QStringLiteral("SELECT (SELECT COUNT(*) FROM REJTING_KAF) + (SELECT COUNT(*) FROM REJTING_ZAVKAF)")).toInt();
        };
        const int before = rows();
        try {
            if (path == 0)
                SaveDepartmentRatings(person, kYear, [] { return true; });
            else
                SaveManualValue(path == 1 ? TManualTable::mtDepartment : TManualTable::mtHead, person, kYear, 168.05,
                                [] { return true; });
            QFAIL("a write by someone other than the head was accepted");
        } catch (const EKelvaroError &e) {
            QCOMPARE(e.Message(), OnlyHeadWritesText());
        }
        QCOMPARE(rows(), before);
        for (int window = 0; window < 2; ++window) {
            std::unique_ptr<TFormManualRating> w;
            if (window == 0)
                w = std::make_unique<TFormRejting_SA>();
            else
                w = std::make_unique<TFormRejting_ZAV_KAF>();
            w->Load(person, kYear);
            QVERIFY(!w->btnSave->isEnabled());
        }
    }

    // A member's own save writes the member's R only: the department row keeps the engine's value.
    void memberSaveLeavesDepartmentRating()
    {
        Exec(QStringLiteral("UPDATE REJTING_KAF SET R_kaf = 60.22 WHERE Id_Person = 9201"));
        TFormRejting_NPP w;
        w.Load(9202, kYear);
        QVERIFY(w.Save());
        QCOMPARE(FMessages.Texts, (QStringList{kReplace, kSaved}));
        QCOMPARE(One(QStringLiteral("SELECT R FROM REJTING_NPP WHERE Id_Person = 9202 AND Teach_years = :p0"), {kYear}).toDouble(),
                 ManualFieldValue(w.edtR->text()));
        QCOMPARE(One(QStringLiteral("SELECT R_kaf FROM REJTING_KAF WHERE Id_Person = 9201 AND Teach_years = :p0"), {kYear}).toDouble(),
                 60.22);
        QCOMPARE(One(QStringLiteral("SELECT COUNT(*) FROM REJTING_KAF WHERE Teach_years = :p0"), {kYear}).toInt(), 1);
    }

    void departmentAverageWindow()
    {
        Exec(QStringLiteral("UPDATE REJTING_KAF SET R_kaf = 24 WHERE Id_Person = 9201"));
        TFormRejting_SA w;
        w.Load(9201, kYear);
        QCOMPARE(w.edtDepartment->text(), QStringLiteral("Кафедра м'яких матеріалів"));
        QCOMPARE(w.edtSum->text(), QStringLiteral("130,28"));
        QCOMPARE(w.edtAverage->text(), QStringLiteral("26,06"));
        QCOMPARE(w.edtRkaf->text(), QStringLiteral("24,00"));
        // Ties share a number and the next is skipped; a member with two current posts is one row.
        QStringList ranks;
        const QAbstractItemModel *m = w.Grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            ranks << m->index(r, 0).data().toString() + u':' + m->index(r, 1).data().toString().section(u' ', 0, 0);
        QCOMPARE(ranks, (QStringList{"1:Шевчук", "2:Петренко", "2:Петренко", "4:Кравець", "5:Заїка"}));
        // The average is shown; what is stored is the engine's department rating.
        QVERIFY(w.Save());
        QCOMPARE(FMessages.Texts, (QStringList{kReplace, kSaved}));
        QCOMPARE(One(QStringLiteral("SELECT R_kaf FROM REJTING_KAF WHERE Id_Person = 9201 AND Teach_years = :p0"), {kYear}).toDouble(), 60.22);
        QCOMPARE(w.edtRkaf->text(), QStringLiteral("60,22"));
    }

    // A former member is not listed, though the rating row of the year is there.
    void membersAreCurrent()
    {
        Exec(QStringLiteral("INSERT INTO POSADA (Posada_ID, Person_ID, Id_DPPU_2, DOSU_1_ID_SP, Actuality) VALUES (9299, 9208, 2, 9002, 1)"));
        TQuery q;
        PrepareMembersQuery(q, 9002, kYear);
        q.Open();
        QList<int> persons;
        for (; !q.Eof(); q.Next())
            persons << q.FieldByName(QStringLiteral("Person_ID")).toInt();
        Exec(QStringLiteral("DELETE FROM POSADA WHERE Posada_ID = 9299"));
        std::sort(persons.begin(), persons.end());
        QCOMPARE(persons, (QList<int>{9201, 9202, 9203, 9204, 9209}));
    }

    void headlessReports()
    {
        const TReportParams params{{YearKey, kYear}, {QStringLiteral("person"), QStringLiteral("9201")}};
        const TReportData sa = TReportRegistry::Find(QStringLiteral("TFormRejting_SA"))->LoadData(params);
        const TReportDataSet *members = sa.DataSet(QStringLiteral("frMembers"));
        QVERIFY(members);
        QCOMPARE(members->Captions, (QStringList{"№", "ПІБ", "Вік", "Посада", "Ставка", "R-рейтинг"}));
        QCOMPARE(members->Rows.size(), 5);
        Exec(QStringLiteral("UPDATE REJTING_KAF SET R_kaf = 24 WHERE Id_Person = 9201"));
        const TReportData zk = TReportRegistry::Find(QStringLiteral("TFormRejting_ZAV_KAF"))->LoadData(params);
        QCOMPARE(zk.DataSet(QStringLiteral("frZavKaf"))->Value(0, QStringLiteral("R_zavkaf")).toDouble(), 47.2);
    }

    void escapeCloses_data()
    {
        QTest::addColumn<int>("window");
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
        QCOMPARE(w->result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestManualRating)
#include "tst_manualrating.moc"
