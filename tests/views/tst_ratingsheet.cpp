// The rating sheets on a small fixture: record order by sub-item (2 before 10), the department and head
// rating set only when both rows exist, the data set names each window's template reads, each window's
// message for a missing choice, and the department window's persons (namesakes apart, rated this year,
// current post).
#include "access/person.h"
#include "common/testdb.h"
#include "db/connector.h"
#include "db/query.h"
#include "ui/messagedialog.h"
#include "views/frmratingsheet.h"
#include "reports/reportdata.h"
#include "views/ratingsheet.h"
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kYear = QStringLiteral("2020-2021");

void Exec(const QString &sql, const QVariantList &values = {})
{
    TQuery q(sql);
    for (int i = 0; i < values.size(); ++i)
        q.Param(QStringLiteral("p%1").arg(i), values[i]);
    q.ExecSQL();
}

// Department 9302: 9301 (the user, a head with a department and a head rating), the namesakes 9302 and
// 9303, 9304 without a rating this year, 9305 whose post is not current; 9306 has a department rating
// but no head rating. 9301 has three records of one kind, sub-items "10", "2" and none.
void Fixture()
{
    Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP) VALUES (9302, 'Кафедра листів', 'КЛ', '95')"));
    struct P {
        int id;
        const char *surname, *name;
        bool rated;
        int actuality;
    };
    const P people[] = {{9301, "Олійник", "Марта", true, 0}, {9302, "Бойко", "Іван", true, 0}, {9303, "Бойко", "Іван", true, 0},
                        {9304, "Лисенко", "Ніна", false, 0}, {9305, "Поліщук", "Олег", true, 1}, {9306, "Руденко", "Яна", true, 0}};
    int post = 9300;
    for (const P &p : people) {
        Exec(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic, Birth_date) VALUES (:p0, :p1, :p2, 'Ігорівна', :p3)"),
             {p.id, QString::fromUtf8(p.surname), QString::fromUtf8(p.name), QDate(1975, 5, 1)});
        if (p.rated)
            Exec(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R_n_m, K_n_m, R) VALUES (:p0, :p1, 10.126666666, 17.9533333333333, 10.126666666)"),
                 {p.id, kYear});
        Exec(QStringLiteral("INSERT INTO POSADA (Posada_ID, Person_ID, Id_DPPU_2, DOSU_1_ID_SP, Actuality) VALUES (:p0, :p1, 1, 9302, :p2)"),
             {++post, p.id, p.actuality});
    }
    for (int person : {9301, 9306})
        Exec(QStringLiteral("INSERT INTO REJTING_KAF (Id_Person, Teach_years, R_kaf) VALUES (:p0, :p1, 20)"), {person, kYear});
    Exec(QStringLiteral("INSERT INTO REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (9301, :p0, 16)"), {kYear});
    const char *subItems[] = {"10", "2", nullptr};
    int id = 9300;
    for (const char *s : subItems)
        Exec(QStringLiteral("INSERT INTO NAVMET (Id_NAVMET, Person_ID, Teach_years, Id_NAVMET_1, Id_SubTree, Work_kind, Result)"
                            " VALUES (:p0, 9301, :p1, 1, :p2, 'робота', 1)"),
             {++id, kYear, s ? QVariant(QString::fromLatin1(s)) : QVariant(QMetaType(QMetaType::QString))});
}

std::unique_ptr<TFormRatingSheet> Window(int index)
{
    switch (index) {
    case 0: return std::make_unique<TFormRejting_View_Person>();
    case 1: return std::make_unique<TFormRejting_View_Cafedra>();
    case 2: return std::make_unique<TFormRejting_View_Facultet>();
    default: return std::make_unique<TFormViewRejting>();
    }
}
} // namespace

class TestRatingSheet : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FDir;
    QStringList FMessages;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        Fixture();
        SetMessageRunner([this](const TShownMessage &m) {
            FMessages << m.Text;
            return int(mrOk);
        });
    }
    void cleanupTestCase()
    {
        SetMessageRunner(nullptr);
        Connector().Close();
    }
    void init() { FMessages.clear(); }

    void sheetData_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("ratings");
        QTest::newRow("person") << 0 << "frxDBDataset_Q_Person1" << "frxDBDataset_NAVMET_Per1" << "frxDBDataset_Rkaf";
        QTest::newRow("department") << 1 << "frxDBDataset_Q_Person2" << "frxDBDataset_NAVMET_Caf1" << "frxDBDataset_Rkaf_Caf";
        QTest::newRow("faculty") << 2 << "frxDBDataset_Q_Person3" << "frxDBDataset_NAVMET_Fak1" << "frxDBDataset_Rkaf_Fak";
        QTest::newRow("university") << 3 << "frxDBDataset_Q_Person4" << "frxDBDataset_NAVMET_1" << "frxDBDataset_Rkaf1";
    }
    void sheetData()
    {
        QFETCH(int, window);
        QFETCH(QString, header);
        QFETCH(QString, records);
        QFETCH(QString, ratings);
        const TReportData data = LoadRatingSheet(TSheetWindow(window), 9301, kYear);
        QCOMPARE(data.DataSets.size(), 9);
        QVERIFY(data.DataSet(header) && data.DataSet(header)->Rows.size() == 1);
        // Sub-items by length first: none, then "2", then "10".
        const TReportDataSet *navmet = data.DataSet(records);
        QVERIFY(navmet);
        QStringList order;
        for (int r = 0; r < navmet->Rows.size(); ++r)
            order << navmet->Value(r, QStringLiteral("Id_SubTree")).toString();
        QCOMPARE(order, (QStringList{"", "2", "10"}));
        QCOMPARE(data.DataSet(ratings)->Rows.size(), 1);
        QCOMPARE(data.DataSet(ratings)->Value(0, QStringLiteral("R_zavkaf")).toDouble(), 16.0);
        // Stored unrounded, shown to two decimals like the rest of the sheet.
        const TReportDataSet *nm = data.DataSets.at(2).Name.contains(QStringLiteral("NAVMET")) ? &data.DataSets.at(2) : nullptr;
        QVERIFY(nm);
        QCOMPARE(ReportValueText(nm->Value(0, QStringLiteral("K_n_m"))), QStringLiteral("17,95"));
        QCOMPARE(ReportValueText(nm->Value(0, QStringLiteral("R_n_m"))), QStringLiteral("10,13"));
        // A department rating without a head rating gives no row.
        QCOMPARE(LoadRatingSheet(TSheetWindow(window), 9306, kYear).DataSet(ratings)->Rows.size(), 0);
    }

    void missingChoice_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("message");
        QTest::newRow("person, no year") << 0 << "Оберіть будь-ласка навчальний рік";
        QTest::newRow("department") << 1 << "Оберіть будь-ласка викладача";
        QTest::newRow("faculty") << 2 << "Оберіть будь-ласка кафедру або викладача";
        QTest::newRow("university") << 3 << "Оберіть будь-ласка навчальний рік, кафедру або викладача ";
    }
    void missingChoice()
    {
        QFETCH(int, window);
        QFETCH(QString, message);
        auto w = Window(window);
        w->cbYear->setCurrentIndex(-1);
        w->Output(0);
        QCOMPARE(FMessages, QStringList{message});
    }

    void departmentPersons()
    {
        CurrentPerson().FPersonID = 9301;
        TFormRejting_View_Cafedra w;
        w.show();
        QCOMPARE(w.cbDepartment->count(), 1);
        w.cbYear->setCurrentText(kYear);
        w.cbDepartment->setCurrentIndex(0);
        emit w.cbDepartment->activated(0);
        // Rated this year with a current post; the namesakes are two entries with their own ids.
        QStringList persons;
        for (int i = 0; i < w.cbPerson->count(); ++i)
            persons << w.cbPerson->itemText(i).section(u' ', 0, 0) + u':' + w.cbPerson->itemData(i).toString();
        QCOMPARE(persons, (QStringList{"Бойко:9302", "Бойко:9303", "Олійник:9301", "Руденко:9306"}));
        QVERIFY(FMessages.isEmpty());
        CurrentPerson().FPersonID = -1;
    }

    // The rector has no faculty: the faculty window offers the departments of the whole university
    // (here the fixture's one, where people hold current posts), not an empty list.
    void rectorChoosesAmongAllDepartments()
    {
        CurrentPerson().FPersonID = 9301;
        CurrentPerson().LoginAccessType = rlRector;
        TFormRejting_View_Facultet w;
        w.show();
        QVERIFY(w.cbDepartment->count() > 0);
        QVERIFY(w.cbDepartment->findData(9302) >= 0);
        QVERIFY(FMessages.isEmpty());
        CurrentPerson().LoginAccessType = TRoleSet();
        CurrentPerson().FPersonID = -1;
    }
};

QTEST_MAIN(TestRatingSheet)
#include "tst_ratingsheet.moc"
