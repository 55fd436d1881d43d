// The staff and head lists on a small fixture: rank rules (ties, two current posts, the ascending
// age/faculty case), filters, the bound name lookup, an empty department, role presets, and the data
// a headless run exports.
#include "access/person.h"
#include "common/testdb.h"
#include "db/connector.h"
#include "db/query.h"
#include "views/frmratinglist.h"
#include "views/ratinglist.h"
#include "views/ratinglistreport.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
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

// Faculty 9001 with departments 9002 (name with an apostrophe) and 9003 (no staff). Posts are the
// shipped post rows: full-time (1), associate professor (3), no third part (-1).
void Fixture()
{
    Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP) VALUES (9001, 'Факультет тестовий', 'ФТ', '90')"));
    Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP) VALUES (9002, :p0, 'КМ', '91')"),
         {QStringLiteral("Кафедра м'яких матеріалів")});
    Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Code__SP) VALUES (9003, 'Кафедра порожня', 'КП', '92')"));
    // These rows make 9001 the parent (ID_SPP) of both departments; faculty scope and the dean
    // preset go through them.
    Exec(QStringLiteral("INSERT INTO DOSU_2 (ID, ID_SP, ID_SPP, ID_INST) VALUES (9002, 9002, 9001, 0)"));
    Exec(QStringLiteral("INSERT INTO DOSU_2 (ID, ID_SP, ID_SPP, ID_INST) VALUES (9003, 9003, 9001, 0)"));
    // Every post row refers to this STAVKA row through Id_Stavka.
    Exec(QStringLiteral("INSERT INTO STAVKA (Stavka_ID, Stavka_name) VALUES (9001, 1)"));
    struct P {
        int id;
        const char *surname, *name;
        double r;
        int posts;     // current posts in 9002
        int actuality; // of those posts
    };
    // A and B tie; C has two current posts; D has R = 0; E's post is not current; F and A share a surname.
    const P people[] = {{9101, "Антонюк", "Анна", 50, 1, 0}, {9102, "Бондар", "Богдан", 50, 1, 0},
                        {9103, "Коваль", "Віра", 30, 2, 0},  {9104, "Дяченко", "Дана", 0, 1, 0},
                        {9105, "Євченко", "Єва", 20, 1, 1},  {9106, "Антонюк", "Олег", 40, 1, 0}};
    // Pre-incremented below, so POSADA identifiers run 9101, 9102, … with one per inserted post.
    int post = 9100;
    for (const P &p : people) {
        // The birth date is 1 March, 45 years back. Each person is 44 before that day and 45 after
        // it, inside the 40–49 band either way.
        Exec(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic, Birth_date) VALUES (:p0, :p1, :p2, 'Іванович', :p3)"),
             {p.id, QString::fromUtf8(p.surname), QString::fromUtf8(p.name), QDate(QDate::currentDate().year() - 45, 3, 1)});
        Exec(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R) VALUES (:p0, :p1, 1, 2, 3, :p2)"),
             {p.id, kYear, p.r});
        for (int i = 0; i < p.posts; ++i)
            Exec(QStringLiteral("INSERT INTO POSADA (Posada_ID, Person_ID, Id_DPPU_1, Id_DPPU_2, Id_DPPU_3, DOSU_1_ID_SP, Id_Stavka,"
                                " Actuality) VALUES (:p0, :p1, 1, 3, -1, 9002, 9001, :p2)"),
                 {++post, p.id, p.actuality});
    }
}

// "rank:surname name" of each row, in the order returned.
QStringList Run(const TListRequest &r)
{
    TQuery q;
    PrepareListQuery(q, r);
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next())
        rows << QStringLiteral("%1:%2").arg(q.FieldByName(QStringLiteral("rank")).toInt()).arg(
            q.FieldByName(QStringLiteral("FIO")).toString().section(u' ', 0, 1));
    return rows;
}
} // namespace

class TestRatingList : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        Fixture();
    }
    void cleanupTestCase() { Connector().Close(); }

    void ranks_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("subdivision");
        QTest::addColumn<QStringList>("expected");
        const QString dep = QStringLiteral("9002"), fac = QStringLiteral("9001");
        // Two current posts list C twice with one number; ties share a number and the next is skipped.
        QTest::newRow("department, rating") << int(TListPage::lpGeneral) << int(TListScope::lsDepartment) << int(TListOrder::loRating) << dep
                                            << QStringList{"1:Антонюк Анна", "1:Бондар Богдан", "3:Антонюк Олег", "4:Коваль Віра", "4:Коваль Віра"};
        QTest::newRow("faculty, surname") << int(TListPage::lpGeneral) << int(TListScope::lsFaculty) << int(TListOrder::loSurname) << fac
                                          << QStringList{"1:Антонюк Анна", "2:Антонюк Олег", "3:Бондар Богдан", "4:Коваль Віра", "4:Коваль Віра"};
        // With no order the numbers follow person identifiers: 9101 is 1, 9102 is 2, 9103's two
        // rows are 3, and 9106 is 5.
        QTest::newRow("no order: by person") << int(TListPage::lpGeneral) << int(TListScope::lsUniversity) << int(TListOrder::loNone) << QString()
                                             << QStringList{"1:Антонюк Анна", "2:Бондар Богдан", "3:Коваль Віра", "3:Коваль Віра", "5:Антонюк Олег"};
        // The age list of a faculty ranks ascending: the lowest rating is number 1.
        QTest::newRow("age faculty, rating ascending") << int(TListPage::lpAge) << int(TListScope::lsFaculty) << int(TListOrder::loRating) << fac
                                                       << QStringList{"1:Коваль Віра", "1:Коваль Віра", "3:Антонюк Олег", "4:Антонюк Анна", "4:Бондар Богдан"};
        // The age list of a department ranks by surname alone: namesakes share a number.
        QTest::newRow("age department, surname only") << int(TListPage::lpAge) << int(TListScope::lsDepartment) << int(TListOrder::loSurname) << dep
                                                      << QStringList{"1:Антонюк Анна", "1:Антонюк Олег", "3:Бондар Богдан", "4:Коваль Віра", "4:Коваль Віра"};
        QTest::newRow("empty department") << int(TListPage::lpGeneral) << int(TListScope::lsDepartment) << int(TListOrder::loRating)
                                          << QStringLiteral("9003") << QStringList{};
    }
    void ranks()
    {
        QFETCH(int, page);
        QFETCH(int, scope);
        QFETCH(int, order);
        QFETCH(QString, subdivision);
        QFETCH(QStringList, expected);
        TListRequest r;
        r.Page = TListPage(page);
        r.Scope = TListScope(scope);
        r.Order = TListOrder(order);
        r.Year = kYear;
        r.SubdivisionID = subdivision;
        // The age band only affects age-page rows; everyone's age falls inside 40–49.
        r.LowAge = 40;
        r.HighAge = 49;
        QStringList rows = Run(r);
        // Rows of one rank come in the server's order.
        std::sort(rows.begin(), rows.end(), [](const QString &a, const QString &b) {
            const int ra = a.section(u':', 0, 0).toInt(), rb = b.section(u':', 0, 0).toInt();
            return ra != rb ? ra < rb : a < b;
        });
        QStringList want = expected;
        std::sort(want.begin(), want.end(), [](const QString &a, const QString &b) {
            const int ra = a.section(u':', 0, 0).toInt(), rb = b.section(u':', 0, 0).toInt();
            return ra != rb ? ra < rb : a < b;
        });
        QCOMPARE(rows, want);
    }

    void filters()
    {
        TListRequest r;
        r.Scope = TListScope::lsDepartment;
        r.SubdivisionID = QStringLiteral("9002");
        r.Year = kYear;
        r.Page = TListPage::lpAge;
        r.LowAge = 20;
        r.HighAge = 29;
        // Everybody is 44 or 45, so the band 20–29 gives no rows.
        QVERIFY(Run(r).isEmpty()); // everybody is 45
        r.Page = TListPage::lpPost;
        r.Post = LookupPostCodes(PostKinds(TListKind::lkStaff).at(6)); // "Штатний, доцент"
        QVERIFY(r.Post.Found);
        // All five current post rows (Віра has two) hold code 3, which the seventh staff kind
        // matches.
        QCOMPARE(Run(r).size(), 5);
        // The shipped codes of professor and associate professor are one code: an assistant differs.
        r.Post = LookupPostCodes(PostKinds(TListKind::lkStaff).at(12)); // "Штатний,  асистент"
        QVERIFY(r.Post.Found);
        QVERIFY(Run(r).isEmpty());
    }

    // Every post kind of both lists finds its codes in the shipped dictionaries: a kind without a
    // third part takes the "not defined" row, the one such posts hold.
    void postKindsFindShippedCodes()
    {
        for (TListKind kind : {TListKind::lkStaff, TListKind::lkHeads})
            for (const TPostKind &k : PostKinds(kind)) {
                const TPostCodes codes = LookupPostCodes(k);
                QVERIFY2(codes.Found, qPrintable(k.Caption));
                QVERIFY2(!codes.CodeT_PPU.isEmpty() && !codes.CodePTPPU.isEmpty(), qPrintable(k.Caption));
                // A kind with an empty SDPU part gets an empty Code__SDPU, and a kind with one
                // gets a code.
                QCOMPARE(codes.Code__SDPU.isEmpty(), k.SDPU.isEmpty());
            }
    }

    void nameLookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::newRow("apostrophe") << QStringLiteral("Кафедра м'яких матеріалів") << QStringLiteral("9002");
        // The name is matched exactly: "%" is taken literally and finds nothing, and no match
        // gives an empty string.
        QTest::newRow("wildcard is no pattern") << QStringLiteral("Кафедра %") << QString();
        QTest::newRow("unknown") << QStringLiteral("Кафедра нема") << QString();
    }
    void nameLookup()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QCOMPARE(LookupSubdivisionId(name), id);
    }

    void ageBands()
    {
        QCOMPARE(AgeBands().size(), 7);
        QCOMPARE(AgeBands().first().ToString(), QStringLiteral("20...29 років"));
        QCOMPARE(AgeBands().last().ToString(), QStringLiteral("80...89 років"));
        // Indices 0 to 6 are the seven bands; index 7 is past the last and throws.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, AgeBand(7));
        QCOMPARE(PostKinds(TListKind::lkStaff).size(), 15);
        // The caption has two spaces after the comma, and it is compared as it stands.
        QCOMPARE(PostKinds(TListKind::lkStaff).at(9).Caption, QStringLiteral("Штатний,  викладач, старший"));
        QCOMPARE(PostKinds(TListKind::lkHeads).size(), 3);
    }

    void rolePresets_data()
    {
        QTest::addColumn<int>("roles");
        QTest::addColumn<QList<bool>>("scopes"); // university, faculty, department tabs of the first page
        QTest::addColumn<QString>("facultyId");
        QTest::addColumn<QString>("departmentId");
        QTest::addColumn<bool>("departmentButton");
        // A head sees only the department tab, with 9002 preset and the choose button hidden. A
        // dean gets faculty 9001, the DOSU_2 parent of 9002, and keeps the button. A rector gets
        // every tab and no preset ids.
        QTest::newRow("head") << int(rlHeadDepartment) << QList<bool>{false, false, true} << QString() << QStringLiteral("9002") << false;
        QTest::newRow("dean") << int(rlDean) << QList<bool>{false, true, true} << QStringLiteral("9001") << QString() << true;
        QTest::newRow("rector") << int(rlRector) << QList<bool>{true, true, true} << QString() << QString() << true;
    }
    void rolePresets()
    {
        QFETCH(int, roles);
        QFETCH(QList<bool>, scopes);
        QFETCH(QString, facultyId);
        QFETCH(QString, departmentId);
        QFETCH(bool, departmentButton);
        TFormRejtingList form;
        // The arguments are person 9101 and department 9002 with its name; the dean's faculty is
        // found from this department.
        form.ApplyRoles(TRoleSet(roles), true, 9101, 9002, QStringLiteral("Кафедра м'яких матеріалів"));
        QTabWidget *tabs = form.ScopeTabs(TListPage::lpGeneral);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tabs->isTabVisible(i), scopes.at(i));
        QCOMPARE(form.Panel(TListPage::lpAge, TListScope::lsFaculty)->edtId->text(), facultyId);
        QCOMPARE(form.Panel(TListPage::lpPost, TListScope::lsDepartment)->edtId->text(), departmentId);
        QCOMPARE(form.Panel(TListPage::lpGeneral, TListScope::lsDepartment)->btnChoose->isHidden(), !departmentButton);
    }

    void headlessData()
    {
        TRatingListDefinition generic(TListKind::lkStaff, TListPage::lpGeneral, TListScope::lsUniversity, true);
        const TReportParams params{{YearKey, kYear}, {QStringLiteral("page"), QStringLiteral("general")},
                                   {QStringLiteral("scope"), QStringLiteral("department")},
                                   {QStringLiteral("subdivision"), QStringLiteral("9002")},
                                   {QStringLiteral("order"), QStringLiteral("rating")}};
        // The definition is built for university scope, yet the department scope in params picks
        // the department template.
        QCOMPARE(generic.ForParams(params)->TemplateName(), QStringLiteral("All_kafedra.fr3"));
        const TReportData data = generic.LoadData(params);
        const TReportDataSet &grid = data.DataSets.first();
        QCOMPARE(grid.Captions, (QStringList{"№", "ПІБ", "Кафедра", "Посада", "Вік", "R(н-м)", "R(н-і)", "R(о-в)", "R-рейтинг"}));
        QCOMPARE(grid.Rows.size(), 5);
        // The Кафедра column shows the short name КМ, not the full name.
        QCOMPARE(grid.Rows.first().at(2).toString(), QStringLiteral("КМ"));
        QVERIFY(data.DataSet(QStringLiteral("frADOQuery1")));
        // The seventh post kind, "Штатний, доцент": everybody rated, as the admin tool's report gives it.
        const TReportData byPost = generic.LoadData({{YearKey, kYear}, {QStringLiteral("page"), QStringLiteral("post")},
                                                     {QStringLiteral("scope"), QStringLiteral("university")},
                                                     {QStringLiteral("post"), QStringLiteral("7")}});
        QCOMPARE(byPost.DataSets.first().Rows.size(), 5);
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, generic.LoadData({{YearKey, kYear}, {QStringLiteral("page"), QStringLiteral("post")},
                                                                  {QStringLiteral("scope"), QStringLiteral("university")},
                                                                  {QStringLiteral("post"), QStringLiteral("16")}}));
    }

    void headList()
    {
        // Only posts with the head code 134 and a positive head rating are listed.
        Exec(QStringLiteral("UPDATE POSADA SET Id_DPPU_2 = 5 WHERE Person_ID IN (9101, 9102)"));
        Exec(QStringLiteral("INSERT INTO REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (9102, :p0, 61.5)"), {kYear});
        // 9101 gets a head rating of 0, so it is left out and only 9102 (61.5) is listed.
        Exec(QStringLiteral("INSERT INTO REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (9101, :p0, 0)"), {kYear});
        TListRequest r;
        r.Kind = TListKind::lkHeads;
        r.Scope = TListScope::lsFaculty;
        r.SubdivisionID = QStringLiteral("9001");
        r.Year = kYear;
        r.Order = TListOrder::loRating;
        QCOMPARE(Run(r), QStringList{"1:Бондар Богдан"});
        // By post: full-time heads of department.
        r.Page = TListPage::lpPost;
        r.Post = LookupPostCodes(PostKinds(TListKind::lkHeads).at(0));
        QVERIFY(r.Post.Found);
        QCOMPARE(Run(r), QStringList{"1:Бондар Богдан"});
        // Gives both people back post code 3, as the fixture set it.
        Exec(QStringLiteral("UPDATE POSADA SET Id_DPPU_2 = 3 WHERE Person_ID IN (9101, 9102)"));
    }
};

QTEST_MAIN(TestRatingList)
#include "tst_ratinglist.moc"
