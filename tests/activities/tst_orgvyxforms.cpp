// Organisational-educational kind forms driven like a user does: norms and points, completeness
// warnings, the texts of the saved row, the database reads of the faculty and site-support forms.
#include "activities/kindcatalogue.h"
#include "activities/kindengine.h"
#include "access/person.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "dictionaries/dictionaryelements.h"
#include "kinds_helper.h"
#include "common/testsql.h"
#include "ui/controls.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Opens the form that the organisational-educational catalogue assigns to the kind, on a tree node
// made from the kind and two norms; t1 and t2 default to 5 and 2, so in the saving table a result
// of 5 is T1 and 2 is T2, and the foreign editorial member's 6 is 3 × T2.
TfrmCategoryBase *OpenKind(int kind, double t1 = 5, double t2 = 2)
{
    return OpenKindForm(TCategory::OrgVyx, TKindCatalogue::Get(TCategory::OrgVyx).FormForKind(kind), MakeNode(kind, t1, t2));
}

// Runs one statement that returns no rows, such as the faculty inserts and table clean-ups below.
void Exec(const QString &sql)
{
    TQuery q(sql);
    q.ExecSQL();
}

} // namespace

// Each slot opens a real kind form through OpenKind, drives its controls with step strings of the
// form "prefix:objectName=value" (rg, text, spin, tick, combo, type), then checks the boxes,
// labels, recorded dialogs or the newest ORGVYX row. The form is held in a unique_ptr so it is
// destroyed at the end of each case.
class TestOrgVyxForms : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    // The database lives in FDir, a member, so it stays in place for every slot of the run and is
    // removed with the test object.
    void initTestCase()
    {
        PrepareKindsDatabase(FDir.path());
        // Two faculties of 6 and 5 departments for the deputy dean's norm.
        for (int i = 1; i <= 6; ++i)
            Exec(QStringLiteral("INSERT INTO DOSU_2 (ID_SP, ID_SPP) VALUES (%1, 99901)").arg(99100 + i));
        // Departments 99101 to 99106 belong to faculty 99901 and 99201 to 99205 to faculty 99902;
        // deputyDeanByDepartmentCount picks one department from each to get counts of 6 and 5.
        for (int i = 1; i <= 5; ++i)
            Exec(QStringLiteral("INSERT INTO DOSU_2 (ID_SP, ID_SPP) VALUES (%1, 99902)").arg(99200 + i));
        // At least eleven parameter rows must get norms of their own, because the expectations
        // written as R<row>.<n> below are compared against those rows.
        QVERIFY(GiveParamRowsOwnNorms(TCategory::OrgVyx) > 10);
    }

    // Each row gives a kind, T1, T2, the steps, then the expected norm and points. Expectations
    // like "R64.1" name a parameter row and its Time_ column. The numbers trace as follows: the
    // foreign edition is 3 × 3 = 9, the conference is 5 × 4 = 20, and the half-share forum has a
    // norm of 2 × 3 = 6 and points of 3.
    void normAndPoints_data()
    {
        // Adds the kind, norm, steps and expected-value columns that CheckNormAndPoints reads for
        // every row of this table.
        AddNormColumns();

        QTest::newRow("editorial board member, foreign edition: 3 x T2") << 1 << 5.0 << 3.0 << QStringList{"rg:mc_rgOrganName=4", "rg:mc_rgDuties=3", "rg:rgNauk=1"} << "9" << "9";
        QTest::newRow("editorial board member, ministry: 2 x T2") << 1 << 5.0 << 3.0 << QStringList{"rg:mc_rgOrganName=4", "rg:mc_rgDuties=3", "rg:rgNauk=0"} << "6" << "6";
        // Without a chosen edition kind (rgNauk) the board member's norm stays 0, even though the
        // organ and duties are set.
        QTest::newRow("editorial board member, no edition kind") << 1 << 5.0 << 3.0 << QStringList{"rg:mc_rgOrganName=4", "rg:mc_rgDuties=3"} << "0" << "0";
        QTest::newRow("chair of any organ: T1") << 2 << 5.0 << 3.0 << QStringList{"rg:mc_rgOrganName=4", "rg:rgNauk=1", "rg:mc_rgDuties=0"} << "5" << "5";
        QTest::newRow("secretary of a council: T1") << 33 << 5.0 << 3.0 << QStringList{"rg:mc_rgOrganName=7", "rg:mc_rgDuties=2"} << "5" << "5";
        QTest::newRow("member without organ") << 1 << 5.0 << 3.0 << QStringList{"rg:mc_rgDuties=3"} << "0" << "0";
        QTest::newRow("member of another organ: T2") << 1 << 5.0 << 3.0 << QStringList{"rg:mc_rgOrganName=13", "rg:mc_rgDuties=3"} << "3" << "3";
        QTest::newRow("trade union, no choice") << 11 << 5.0 << 3.0 << QStringList{} << "0" << "0";
        // The category radio is zero-based, so index 2 is the third category and maps to row 64.
        QTest::newRow("trade union, third category: row 64") << 11 << 5.0 << 3.0 << QStringList{"rg:mc_rgCategory=2"} << "R64.1" << "R64.1";
        QTest::newRow("department direction, no choice") << 14 << 5.0 << 3.0 << QStringList{} << "0" << "0";
        // Direction index 14 is the fifteenth and last item, which maps to row 85; index 3 maps to
        // row 55, so the rows are not contiguous with the item order.
        QTest::newRow("department direction, last item: row 85") << 14 << 5.0 << 3.0 << QStringList{"rg:mc_rgDirection=14"} << "R85.1" << "R85.1";
        QTest::newRow("department direction, fourth item: row 55") << 14 << 5.0 << 3.0 << QStringList{"rg:mc_rgDirection=3"} << "R55.1" << "R55.1";
        QTest::newRow("head of department: T1") << 12 << 5.0 << 3.0 << QStringList{"rg:mc_rgPost=0"} << "5" << "5";
        QTest::newRow("deputy head: T2") << 12 << 5.0 << 3.0 << QStringList{"rg:mc_rgPost=1"} << "3" << "3";
        QTest::newRow("department secretary: T2") << 15 << 5.0 << 3.0 << QStringList{"rg:mc_rgCategory=2"} << "3" << "3";
        QTest::newRow("institute council secretary: T1") << 15 << 5.0 << 3.0 << QStringList{"rg:mc_rgCategory=1"} << "5" << "5";
        QTest::newRow("international conference: 5 x T1") << 6 << 4.0 << 3.0 << QStringList{"rg:mc_rgKind=0", "rg:mc_rgCategory=1"} << "20" << "20";
        QTest::newRow("Ukrainian forum, half share: 2 x T2") << 6 << 4.0 << 3.0 << QStringList{"rg:mc_rgKind=2", "rg:mc_rgCategory=0", "spin:mc_sePercent=50"} << "6" << "3";
        QTest::newRow("conference without category") << 6 << 4.0 << 3.0 << QStringList{"rg:mc_rgKind=0"} << "0" << "0";
        // The category chosen while the kind was a conference stays set but is hidden after
        // switching to the seminar, and it no longer affects the norm, which is T1 = 4.
        QTest::newRow("seminar: T1 whatever the hidden category") << 6 << 4.0 << 3.0 << QStringList{"rg:mc_rgKind=0", "rg:mc_rgCategory=1", "rg:mc_rgKind=4"} << "4" << "4";
        QTest::newRow("faculty olympiad: T2") << 36 << 4.0 << 3.0 << QStringList{"rg:mc_rgCategory36=1"} << "3" << "3";
        // A 25 % share of the norm 3 gives points of 0,75. The comma comes from the decimal
        // separator used in the boxes.
        QTest::newRow("international olympiad, quarter share") << 35 << 4.0 << 3.0 << QStringList{"rg:mc_rgCategory35=1", "spin:mc_sePercent=25"} << "3" << "0,75";
        // With T1 and T2 both 0, the norm comes only from row 37, read once for one day.
        QTest::newRow("international sports: row 37 per day") << 16 << 0.0 << 0.0 << QStringList{"rg:mc_rgCategory=0", "text:mc_edtCountPage=1"} << "R37.1" << "R37.1";
        QTest::newRow("university competition: T1") << 47 << 4.0 << 3.0 << QStringList{"rg:mc_rgCategory=0"} << "4" << "4";
        QTest::newRow("institute competition: T2") << 47 << 4.0 << 3.0 << QStringList{"rg:mc_rgCategory=2"} << "3" << "3";
        // Fifteen students at T1 = 2 per ten students give 2 × 15 / 10 = 3 points.
        QTest::newRow("health events: per ten students") << 48 << 2.0 << 0.0 << QStringList{"text:mc_edtCountPage=15"} << "2" << "3";
        // The day count 3,5 is cut to 3, so the points are 2 × 3 = 6, the same as the next row
        // with 3 days.
        QTest::newRow("referee: days cut to an integer") << 71 << 2.0 << 9.0 << QStringList{"rg:mc_rgCategory=5", "text:mc_edtCountPage=3,5"} << "2" << "6";
        QTest::newRow("referee: three days") << 71 << 2.0 << 9.0 << QStringList{"rg:mc_rgCategory=5", "text:mc_edtCountPage=3"} << "2" << "6";
        // Level index 1 with prize index 0 reads the second Time_ column of row 78; prize index 1
        // reads the first column, as with row 77 in the next row.
        QTest::newRow("national coach with a prize: row 78 Time_2") << 72 << 0.0 << 0.0 << QStringList{"rg:mc_rgLevel=1", "rg:mc_rgPrize=0"} << "R78.2" << "R78.2";
        QTest::newRow("city coach without a prize: row 77 Time_1") << 72 << 0.0 << 0.0 << QStringList{"rg:mc_rgLevel=0", "rg:mc_rgPrize=1"} << "R77.1" << "R77.1";
        QTest::newRow("coach without level") << 72 << 0.0 << 0.0 << QStringList{"rg:mc_rgPrize=1"} << "0" << "0";
        // A norm of 1,5 per item times 4 items gives 6 points.
        QTest::newRow("information resources: count") << 49 << 1.5 << 0.0 << QStringList{"text:mc_edtCountPage=4"} << "1,5" << "6";
        QTest::newRow("jury: T1 whatever the category") << 69 << 4.0 << 3.0 << QStringList{"rg:mc_rgCategory=3"} << "4" << "4";
        QTest::newRow("site support of a project: T2") << 73 << 4.0 << 3.0 << QStringList{"rg:mc_rgCategory=1", "rg:mc_rgSiteKind=2"} << "3" << "3";
        // The development category takes T1 = 4, and a 50 % share gives 2 points.
        QTest::newRow("site development: T1, half share") << 73 << 4.0 << 3.0 << QStringList{"rg:mc_rgCategory=0", "rg:mc_rgSiteKind=2", "spin:mc_sePercent=50"} << "4" << "2";
        // Kind 44 has no inputs that change the norm, so the node's T1 of 7 is both the norm and
        // the points.
        QTest::newRow("tree norm kept, no inputs") << 44 << 7.0 << 0.0 << QStringList{} << "7" << "7";
    }
    // Besides the values, no row may raise any dialog; on failure, every recorded message text is
    // listed.
    void normAndPoints()
    {
        TDialogRecorder dialogs;
        CheckNormAndPoints(TCategory::OrgVyx);
        QVERIFY2(dialogs.Messages.isEmpty(), qPrintable(dialogs.Texts().join(QLatin1Char('\n'))));
    }

    // Each row gives a kind, its steps, the expected warning and the expected saved row. An empty
    // warning means the save must succeed and write the listed texts; any other warning means
    // nothing is saved.
    void saving_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("warning");   // empty: saved
        QTest::addColumn<QStringList>("row");   // heading, variant, description, subtree, result

        // NamedWarning builds the message that names one missing field; here organ 2 needs the
        // body's name.
        QTest::newRow("duties: body name needed for an expert council") << 1 << QStringList{"rg:mc_rgOrganName=2", "rg:mc_rgDuties=0"} << NamedWarning("Назва") << QStringList{};
        QTest::newRow("duties: edition kind needed for an editorial board") << 1 << QStringList{"rg:mc_rgOrganName=4", "rg:mc_rgDuties=3", "text:mc_edtWorkKind=Вісник"} << kEmptyFieldsWarning << QStringList{};
        // With nothing chosen, the first field the warning names is the organ itself.
        QTest::newRow("duties: organ first") << 1 << QStringList{} << NamedWarning("Назва органу") << QStringList{};
        QTest::newRow("duties: foreign editorial board member") << 1
            << QStringList{"rg:mc_rgOrganName=4", "rg:mc_rgDuties=3", "text:mc_edtWorkKind=Вісник", "rg:rgNauk=1"} << QString()
            << QStringList{"вузол 1", "", "Редакційна колегія видань з переліку фахових Вісник, закордонне видання; виконання обов’язків члена колегії", "", "6"};
        // The description starts with a Latin E followed by Cyrillic letters, and the saved text
        // keeps that mix as it is.
        QTest::newRow("duties: expert commission chair, Latin E kept") << 33
            << QStringList{"rg:mc_rgOrganName=12", "rg:mc_rgDuties=0"} << QString()
            << QStringList{"вузол 33", "", QStringLiteral("E") + "кспертна комісія МОН та Національного агентства із забезпечення якості вищої освіти; виконання обов’язків голови", "", "5"};
        QTest::newRow("duties: commission member") << 2
            << QStringList{"rg:mc_rgOrganName=3", "rg:mc_rgDuties=3", "text:mc_edtWorkKind=НТР"} << QString()
            << QStringList{"вузол 2", "", "Науково-технічні ради і комісії НТР; виконання обов’язків члена комісії", "", "2"};
        QTest::newRow("duties: council member") << 2
            << QStringList{"rg:mc_rgOrganName=6", "rg:mc_rgDuties=3"} << QString()
            << QStringList{"вузол 2", "", "Вчені ради факультету (інститута); виконання обов’язків члена ради", "", "2"};
        // For the "other" organ, the free text follows "Інше" in the heading, and the subtree mark
        // is "б".
        QTest::newRow("member: other organ with free text") << 3
            << QStringList{"rg:mc_rgOrganName=8", "text:mc_edtOther=Рада молодих вчених"} << QString()
            << QStringList{"Інше Рада молодих вчених, виконання обов’язків", "члена", "", "б", "5"};
        // The free text typed while organ 8 was chosen is not used once organ 2 is chosen.
        QTest::newRow("member: free text ignored for a named organ") << 4
            << QStringList{"rg:mc_rgOrganName=8", "text:mc_edtOther=залишок", "rg:mc_rgOrganName=2"} << QString()
            << QStringList{"Спеціалізовані ради, виконання обов’язків", "члена", "", "в", "5"};
        QTest::newRow("member: kind 5 keeps its mark") << 5 << QStringList{"rg:mc_rgOrganName=0"} << QString()
            << QStringList{"Науково-методична комісія МОНУ, виконання обов’язків", "члена", "", "г", "5"};
        // The heading joins the tree node's name and the text of the chosen category.
        QTest::newRow("trade union: node name and category") << 11 << QStringList{"rg:mc_rgCategory=4"} << QString()
            << QStringList{"вузол 11: Член комісії профкому університету", "", "", "", "R66.1"};
        // The saved description keeps the ASCII apostrophe of the direction's text.
        QTest::newRow("department direction with ASCII apostrophe") << 14 << QStringList{"rg:mc_rgDirection=10"} << QString()
            << QStringList{"вузол 14", "", "Напрям роботи - підтримка зв'язків з колишніми випускниками", "", "R81.1"};
        // Kind 13 opens with the deputy post already chosen and saves with no steps; 5 = T1.
        QTest::newRow("deputy head of department preselected") << 13 << QStringList{} << QString()
            << QStringList{"Заступник завідувача кафедри", "", "", "", "5"};
        // The cap for category index 4 is 50, and 5 × 50 gives a result of 250; the subtree column
        // holds ".2".
        QTest::newRow("admission commission") << 41
            << QStringList{"rg:mc_rgCategory=4", "text:mc_edtNumOrder=17", "tick:mc_dtpDate"} << QString()
            << QStringList{"вузол 41", "", "Категорія: Член ВК; № наказу (розпорядження) - 17; Дата - 15.03.2018", ".2", "250"};
        // The date clause joins the description only after the date picker has been ticked, as the
        // next row shows.
        QTest::newRow("international office without date") << 32 << QStringList{"rg:mc_rgCategory=1", "text:mc_edtNumOrder=8"} << QString()
            << QStringList{"Проектний менеджер", "", "Номер наказу: 8", "", "2"};
        QTest::newRow("international office with date") << 32 << QStringList{"rg:mc_rgCategory=0", "text:mc_edtNumOrder=8", "tick:dtpDateOrder"} << QString()
            << QStringList{"Керівник міжнародного офісу деканату", "", "Номер наказу: 8; Дата наказу: 15.03.2018", "", "5"};
        // A conference kind with event and place but no category is refused with a warning naming
        // the category.
        QTest::newRow("conference: category needed") << 6 << QStringList{"rg:mc_rgKind=1", "text:mc_memEvent=Е", "text:mc_edtPlace=М"} << NamedWarning("Категорія:") << QStringList{};
        QTest::newRow("international conference with date") << 6
            << QStringList{"rg:mc_rgKind=0", "rg:mc_rgCategory=1", "text:mc_memEvent=Форум", "text:mc_edtPlace=Київ", "tick:dtpDate"} << QString()
            << QStringList{"Організація та проведення наукових і науково-методичних конференцій, симпозіумів, форумів, ярмарок професій або вакансій, семінарів",
                           "міжнародних",
                           "Вид заходу: наукових/науково-методичних конференцій; Назва заходу - Форум; Місце проведення Київ; Дата проведення - 15.03.2018",
                           "", "25"};
        // For the seminar kind, the event text goes into the variant column, and the description
        // stays empty.
        QTest::newRow("seminar: no category, text in the variant") << 6
            << QStringList{"rg:mc_rgKind=4", "text:mc_memEvent=Семінар", "text:mc_edtPlace=Львів"} << QString()
            << QStringList{"Організація та проведення наукових і науково-методичних конференцій, симпозіумів, форумів, ярмарок професій або вакансій, семінарів",
                           "Вид заходу: семінар; Назва заходу - Семінар; Місце проведення Львів;", "", "", "5"};
        QTest::newRow("taking part in something else") << 7
            << QStringList{"rg:mc_rgCategory=5", "text:mc_edtOther=виставках", "text:mc_edtCountry=Польща", "text:mc_edtName=Expo"} << QString()
            << QStringList{"Участь у наукових і науково-методичних виставках", "", "Країна - Польща; Назва - Expo; ", "", "5"};
        // The URL loses its outer blanks, while the space before the semicolon after the media
        // name stays.
        QTest::newRow("publication without date, with URL") << 8
            << QStringList{"text:mc_edtMedia=Газета", "text:edtUrl= http://g "} << QString()
            << QStringList{"вузол 8", "", "Назва ЗМІ - Газета ; Url - http://g", "", "5"};
        // A URL of only blanks is left out of the description, and a 40 % share of T1 = 5 gives 2.
        QTest::newRow("publication with date, blank URL") << 8
            << QStringList{"text:mc_edtMedia=Газета", "text:edtUrl=  ", "tick:dtpDate", "spin:mc_sePercent=40"} << QString()
            << QStringList{"вузол 8", "", "Назва ЗМІ - Газета; Дата публікації - 15.03.2018", "", "2"};
        QTest::newRow("faculty olympiad") << 36 << QStringList{"rg:mc_rgCategory36=1", "text:mc_memName=Олімпіада", "tick:dtpDate"} << QString()
            << QStringList{"Організація та проведення студентських олімпіад", "факультету", "Назва - Олімпіада; Дата проведення - 15.03.2018", "", "2"};
        // Four students fail the minimum of five. The expected text joins that warning and the
        // empty-fields warning with "|".
        QTest::newRow("club of four students") << 19
            << QStringList{"text:mc_edtClub=Клуб", "text:mc_edtNumOrder=1", "tick:mc_dtpDate", "text:mc_edtStudents=4"}
            << "Кількість студентів повинна бути не менше 5|" + kEmptyFieldsWarning << QStringList{};
        // A non-numeric student count fails in the same way as a count below five.
        QTest::newRow("club: students not a number") << 19
            << QStringList{"text:mc_edtClub=Клуб", "text:mc_edtNumOrder=1", "tick:mc_dtpDate", "text:mc_edtStudents=abc"}
            << "Кількість студентів повинна бути не менше 5|" + kEmptyFieldsWarning << QStringList{};
        QTest::newRow("club: empty form names the club") << 19 << QStringList{} << NamedWarning("Назва клубу") << QStringList{};
        QTest::newRow("club of five") << 19
            << QStringList{"text:mc_edtClub=Клуб", "text:mc_edtNumOrder=1", "tick:mc_dtpDate", "text:mc_edtStudents=5"} << QString()
            << QStringList{"вузол 19", "", "Назва клубу - Клуб; Номер наказу: 1; Дата наказу: 15.03.2018; Кількість студентів: 5", "", "5"};
        // The double space before the protocol date is part of the saved text. Twenty participants
        // at T1 = 5 per ten give 10.
        QTest::newRow("health events: two spaces") << 48
            << QStringList{"text:mc_memName=Забіг", "text:mc_edtNumProt=3", "tick:mc_dtpDate", "text:mc_edtCountPage=20"} << QString()
            << QStringList{"Організація і проведення спортивно-оздоровчих заходів", "", "Назва заходу - Забіг; № протоколу - 3;  Дата протоколу - 15.03.2018", "", "10"};
        // A student coach with a prize needs the place, so a save without mc_edtPlace is refused.
        QTest::newRow("student coach with a prize") << 72
            << QStringList{"rg:mc_rgRole=1", "text:mc_memSport=Футбол", "rg:mc_rgLevel=2", "rg:mc_rgPrize=0", "text:mc_edtFIO=Петренко"} << NamedWarning("Місце") << QStringList{};
        QTest::newRow("student coach saved") << 72
            << QStringList{"rg:mc_rgRole=1", "text:mc_memSport=Футбол", "rg:mc_rgLevel=2", "rg:mc_rgPrize=0", "text:mc_edtFIO=Петренко", "text:mc_edtPlace=1"} << QString()
            << QStringList{"Виконання обов’язків тренера з виду спорту команди університету / студентів для участі у змаганнях ", "",
                           "Виконання обов’язків тренера студента; ФІО: Петренко; Вид спорту: - Футбол; міжнародні змагання; призове місце  - 1", "", "R79.2"};
        // For a team coach without a prize, the typed name is left out of the description.
        QTest::newRow("team coach without a prize") << 72
            << QStringList{"rg:mc_rgRole=0", "text:mc_memSport=Волейбол", "rg:mc_rgLevel=0", "rg:mc_rgPrize=1", "text:mc_edtFIO=зайве"} << QString()
            << QStringList{"Виконання обов’язків тренера з виду спорту команди університету / студентів для участі у змаганнях ", "",
                           "Виконання обов’язків тренера команди; Вид спорту: - Волейбол; міські змагання; без призового місця ", "", "R77.1"};
        QTest::newRow("startup contest with a number") << 80
            << QStringList{"rg:mc_rgRole=1", "text:mc_memName=Старт", "tick:mc_dtpDateHeld", "text:mc_edtNumOrder=12", "tick:mc_dtpDate", "text:edtNumber=3"} << QString()
            << QStringList{"Організація і проведення конкурсу стартап проектів “Vantor Challenge”", "",
                           "Член організаційної комісії; Назва: Старт;№ 3;Дата: 15.03.2018; Протокол № 12; Дата: 15.03.2018", "", "5"};
        // Two whole days at T1 = 5 give 10.
        QTest::newRow("referee with integer days") << 71
            << QStringList{"rg:mc_rgCategory=1", "text:mc_memName=Кубок", "tick:mc_dtpDate", "text:mc_edtCountPage=2"} << QString()
            << QStringList{"Виконання обов’язків на змаганнях", "", "Головного судді; Назва змагань - Кубок; Дата початку змагань - 15.03.2018; К-ть днів - 2", "", "10"};
        QTest::newRow("sports without date") << 16
            << QStringList{"rg:mc_rgCategory=1", "text:mc_memName=Кубок", "text:mc_edtCountPage=1"} << QString()
            << QStringList{"Організація і проведення спортивних змагань", "", "всеукраїнських; Назва змагань - Кубок", "", "R38.1"};
        // Ticking only the start date leaves the end date missing, and the warning names it.
        QTest::newRow("volunteering: both dates") << 70 << QStringList{"text:mc_memName=Допомога", "tick:mc_dtpDateFrom"} << NamedWarning("по") << QStringList{};
        // Promotion and penalty kinds save the parent node's name as the heading and their own
        // node as the variant.
        QTest::newRow("promotion by a body") << 26
            << QStringList{"text:mc_edtBody=МОН", "text:mc_edtNumOrder=5", "tick:mc_dtpDate", "text:mc_edtKind=Грамота"} << QString()
            << QStringList{"батьківський вузол", "вузол 26", "Номер наказу - 5; Дата - 15.03.2018; Вид заохочення - Грамота; Назва органу - МОН", "", "5"};
        QTest::newRow("university penalty") << 28
            << QStringList{"text:mc_edtNumOrder=2", "tick:mc_dtpDate", "text:mc_edtKind=Догана"} << QString()
            << QStringList{"батьківський вузол", "вузол 28", "Номер наказу - 2; Дата - 15.03.2018; Вид стягнення - Догана", "", "5"};
        // A URL of one blank counts as missing for site kind 0.
        QTest::newRow("site: URL needed") << 73 << QStringList{"rg:mc_rgCategory=0", "rg:mc_rgSiteKind=0", "text:mc_edtUrl= "} << NamedWarning("URL") << QStringList{};
        QTest::newRow("ECTS coordinator: specialty needed") << 18 << QStringList{"rg:rgSpec=1"} << NamedWarning("Спеціальність") << QStringList{};
        // A 20 % share of T1 = 5 gives 1.
        QTest::newRow("creative contest: label and name") << 22 << QStringList{"text:mc_memName=Конкурс", "spin:mc_sePercent=20"} << QString()
            << QStringList{"вузол 22", "", "Назва конкурсу - Конкурс", "", "1"};
        QTest::newRow("international structure deputy") << 31 << QStringList{"rg:mc_rgCategory=1", "text:mc_edtName=Центр"} << QString()
            << QStringList{"Заступник директора міжнародної структури  (центру, лабораторії)", "", "Назва міжнародної структури - Центр", "", "2"};
        // Kind 45 has no controls to check, so it saves the node name and T1 = 5 right away.
        QTest::newRow("no inputs: always saved") << 45 << QStringList{} << QString() << QStringList{"вузол 45", "", "", "", "5"};
    }
    void saving()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, steps);
        QFETCH(QString, warning);
        QFETCH(QStringList, row);
        TDialogRecorder dialogs;
        // The form is opened with the default norms, T1 = 5 and T2 = 2, which is where the saved
        // results above come from.
        std::unique_ptr<TfrmCategoryBase> f(OpenKind(kind));
        Drive(f.get(), steps);
        // CheckSave gets the steps and the recorder, compares either the warning or the saved row,
        // and takes the category and kind to find that row.
        CheckSave(f.get(), TCategory::OrgVyx, kind, steps, dialogs, warning, row);
    }

    // The tree's node name stays the heading's start for every save of the open window.
    void tradeUnionHeadingDoesNotGrow()
    {
        TDialogRecorder dialogs;
        // The same window saves twice, first with category 0 and then with category 1.
        std::unique_ptr<TfrmCategoryBase> f(OpenKind(11));
        for (int i : {0, 1}) {
            Drive(f.get(), {QStringLiteral("rg:mc_rgCategory=%1").arg(i)});
            QVERIFY(f->SaveData());
        }
        TQuery q(QStringLiteral("SELECT Work_kind_ORGVYX FROM ORGVYX ORDER BY Id_ORGVYX DESC"));
        q.Open();
        // The newest row holds the node name followed only by the second category's text, so the
        // first save's category was not kept in the heading.
        QCOMPARE(q.Field(0).toString(), QStringLiteral("вузол 11: Заступника голови профкому університету"));
    }

    void dutiesLayoutFollowsOrgan()
    {
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKind(1));
        // At the top of the screen the window may be as tall as the screen allows; it stays there.
        const QPoint top = f->AvailableArea().topLeft();
        // Starting at the top-left of the available area lets FitWindow grow the window to its
        // full allowed height without moving it.
        f->move(top);
        f->FitWindow();
        QWidget *info = f->findChild<QWidget *>(QStringLiteral("gbInfo"));
        QWidget *nauk = f->findChild<QWidget *>(QStringLiteral("rgNauk"));
        QWidget *content = f->BodyScroll()->widget();
        // After each change, the window must still sit at the top and its height must equal the
        // size hint, capped by the maximum height.
        auto followsContent = [&f, top] {
            QCOMPARE(f->pos(), top);
            QCOMPARE(f->height(), qMin(f->sizeHint().height(), f->maximumHeight()));
        };
        // Before any organ is chosen, both the info group and the edition-kind radio are hidden.
        QVERIFY(info->isHidden() && nauk->isHidden());
        followsContent();
        const int base = content->sizeHint().height();
        // Organ 2 shows the info group with the body's name, but not rgNauk.
        Drive(f.get(), {QStringLiteral("rg:mc_rgOrganName=2"), QStringLiteral("text:mc_edtWorkKind=Рада")});
        QVERIFY(!info->isHidden() && nauk->isHidden());
        followsContent();
        const int withInfo = content->sizeHint().height();
        QVERIFY(withInfo > base);
        // Another organ empties the body's name.
        Drive(f.get(), {QStringLiteral("rg:mc_rgOrganName=4")});
        // Organ 4 shows rgNauk as well, so the content grows past withInfo.
        QVERIFY(!info->isHidden() && !nauk->isHidden());
        followsContent();
        QVERIFY(content->sizeHint().height() > withInfo);
        QCOMPARE(BoxText(f.get(), QStringLiteral("mc_edtWorkKind")), QString());
        // Organ 9 hides both again, so the content ends up shorter than it was with the info
        // group.
        Drive(f.get(), {QStringLiteral("rg:mc_rgOrganName=9")});
        QVERIFY(info->isHidden() && nauk->isHidden());
        followsContent();
        QVERIFY(content->sizeHint().height() < withInfo);
    }

    // Kind 41 opens with T1 = 12.7. Each row gives the steps, the text left in the count box, the
    // cap label and the quantity stored in the record. The result box must show 12.7 times that
    // quantity, so 50 gives 635.
    void admissionLimits_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("note");
        QTest::addColumn<double>("quantity");
        // Before a category is chosen the cap is 1, so typing 7 leaves 1 in the box.
        QTest::newRow("before a choice the box holds at most 1") << QStringList{"type:mc_edtCountPage=7"} << "1" << "* максимум 1 балів" << 1.0;
        QTest::newRow("member: 50 and no more") << QStringList{"rg:mc_rgCategory=4"} << "50" << "* максимум 50 балів" << 50.0;
        // The box is cleared first, then 70 is typed, and the count is cut to the cap of 50.
        QTest::newRow("member: a larger value is cut") << QStringList{"rg:mc_rgCategory=4", "text:mc_edtCountPage=", "type:mc_edtCountPage=70"} << "50" << "* максимум 50 балів" << 50.0;
        // Once the box holds 50, one more typed key does not change it.
        QTest::newRow("member: a key on a full box") << QStringList{"rg:mc_rgCategory=4", "type:mc_edtCountPage=9"} << "50" << "* максимум 50 балів" << 50.0;
        QTest::newRow("secretary: T1 as the least, 500 at most") << QStringList{"rg:mc_rgCategory=0", "type:mc_edtCountPage=00"} << "500" << "* максимум 500 балів" << 500.0;
        QTest::newRow("operator: below the cap kept") << QStringList{"rg:mc_rgCategory=3", "text:mc_edtCountPage=120"} << "120" << "* максимум 300 балів" << 120.0;
        // With no count typed, the box starts at T1 rounded down: 12.7 gives 12.
        QTest::newRow("operator: T1 rounded down") << QStringList{"rg:mc_rgCategory=3"} << "12" << "* максимум 300 балів" << 12.0;
        // A lone comma stays in the box as typed, but the record falls back to the least value,
        // 12.
        QTest::newRow("not a number: the least") << QStringList{"rg:mc_rgCategory=2", "text:mc_edtCountPage=,"} << "," << "* максимум 300 балів" << 12.0;
    }
    void admissionLimits()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, count);
        QFETCH(QString, note);
        QFETCH(double, quantity);
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKind(41, 12.7, 0));
        // Before any step, the cap label shows a maximum of 1.
        QCOMPARE(f->findChild<QLabel *>(QStringLiteral("lblMaxPoints"))->text(), QStringLiteral("* максимум 1 балів"));
        Drive(f.get(), steps);
        QCOMPARE(BoxText(f.get(), QStringLiteral("mc_edtCountPage")), count);
        QCOMPARE(f->findChild<QLabel *>(QStringLiteral("lblMaxPoints"))->text(), note);
        QCOMPARE(f->Field(TRecordField::Quantity).toDouble(), quantity);
        // The points text for the whole expected quantity is compared, so 12 gives the text for
        // 152.4.
        QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtResult")), PointsText(12.7 * quantity));
    }

    void deputyDeanByDepartmentCount_data()
    {
        QTest::addColumn<int>("department");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("norm");
        QTest::newRow("six departments: T2") << 99103 << "6" << "3";
        // The counts 6 and 5 come from the departments inserted in initTestCase. Six departments
        // take T2 = 3 and five take T1 = 8, the values passed to OpenKind.
        QTest::newRow("five departments: T1") << 99205 << "5" << "8";
    }
    void deputyDeanByDepartmentCount()
    {
        QFETCH(int, department);
        QFETCH(QString, count);
        QFETCH(QString, norm);
        TDialogRecorder dialogs;
        const int was = CurrentPerson().FCafedraID;
        // The department is switched only while the form opens and is restored right after, so the
        // count is read when the form is constructed.
        CurrentPerson().FCafedraID = department;
        std::unique_ptr<TfrmCategoryBase> f(OpenKind(10, 8, 3));
        CurrentPerson().FCafedraID = was;
        QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtCountCaf")), count);
        QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtPoints")), norm);
        // Direction index 4 gives the description checked below.
        Drive(f.get(), {QStringLiteral("rg:mc_rgDirection=4")});
        QVERIFY(f->SaveData());
        TQuery q(QStringLiteral("SELECT Work_kind_ORGVYX, Name_Work_kind, Result FROM ORGVYX ORDER BY Id_ORGVYX DESC"));
        q.Open();
        QCOMPARE(q.Field(0).toString(), QStringLiteral("Виконання обов’язків заступника декана факультету (заступника директора інституту)"));
        QCOMPARE(q.Field(1).toString(), QStringLiteral("Напрям роботи - проф. орієнтаційний (з молоддю за програмою \"Майбутнє України\")"));
        QCOMPARE(PointsText(q.Field(2)), norm);
        // After the save the count stays and the norm with it.
        QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtPoints")), norm);
    }

    void siteSupportPoints()
    {
        TDialogRecorder dialogs;
        const int person = CurrentPerson().FPersonID;
        const QString year = GetPeriodGenerator().GetTrainingPeriod();
        // Emptying SupportSite makes the first form find no additional-points row.
        Exec(QStringLiteral("DELETE FROM SupportSite"));
        {
            // No row: no additional points.
            std::unique_ptr<TfrmCategoryBase> f(OpenKind(73, 4, 3));
            Drive(f.get(), {QStringLiteral("rg:mc_rgCategory=1"), QStringLiteral("rg:mc_rgSiteKind=2"), QStringLiteral("spin:mc_sePercent=50")});
            QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtAdditionalBal")), QStringLiteral("0"));
            // With no extra points, T2 = 3 at 50 % gives 1,5.
            QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtResult")), QStringLiteral("1,5"));
        }
        TQuery ins;
        // One row for the current person and training year stores points of 2, 3 and 5.7 for the
        // three site kinds.
        ins.SetSQL(QStringLiteral("INSERT INTO SupportSite (PersonId, TeachYears, InstSitePoint, CafSitePoint, ThemSitePoint) "
                                  "VALUES (:P, :Y, 2, 3, 5.7)"));
        ins.Param(QStringLiteral("P"), person).Param(QStringLiteral("Y"), year);
        ins.ExecSQL();
        {
            std::unique_ptr<TfrmCategoryBase> f(OpenKind(73, 4, 3));
            Drive(f.get(), {QStringLiteral("rg:mc_rgCategory=1"), QStringLiteral("rg:mc_rgSiteKind=2"), QStringLiteral("spin:mc_sePercent=50")});
            // Site kind 2 reads the stored 5.7, which the box shows as 5.
            QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtAdditionalBal")), QStringLiteral("5"));
            QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtResult")), QStringLiteral("4")); // (3 + 5) x 50 %
            // Switching to site kind 1 replaces the extra points with the stored 3.
            Drive(f.get(), {QStringLiteral("rg:mc_rgSiteKind=1")});
            QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtAdditionalBal")), QStringLiteral("3"));
            QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtResult")), QStringLiteral("3,5")); // (4 + 3) x 50 %
            Drive(f.get(), {QStringLiteral("text:mc_edtUrl=http://k")});
            QVERIFY(f->SaveData());
            TQuery q(QStringLiteral("SELECT Work_kind_ORGVYX, Name_Work_kind, Result FROM ORGVYX ORDER BY Id_ORGVYX DESC"));
            q.Open();
            QCOMPARE(q.Field(0).toString(), QStringLiteral("Розроблення/супроводження сайту"));
            QCOMPARE(q.Field(1).toString(), QStringLiteral("Категорія: Супроводження сайту; Вид сайту: кафедри; Url - http://k"));
            QCOMPARE(q.Field(2).toDouble(), 3.5);
            // Ready for the next entry: no site kind, no additional points, full share.
            QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtAdditionalBal")), QStringLiteral("0"));
            // The share spin box returns to 100 after the save.
            QCOMPARE(f->findChild<QSpinBox *>(QStringLiteral("mc_sePercent"))->value(), 100);
        }
        // Two forms opened and one saved, so the only message is the notice from that save.
        QVERIFY2(dialogs.Messages.size() == 1, qPrintable(dialogs.Texts().join(QLatin1Char('|')))); // the save's notice only
        // A second row of the year can only be met in a database made before the unique keys.
        ExecDdl(QStringLiteral("DROP INDEX UX_SupportSite_PersonYear"));
        ins.ExecSQL();
        {
            // Opening the form with two rows shows an error message at once.
            std::unique_ptr<TfrmCategoryBase> f(OpenKind(73, 4, 3));
            QCOMPARE(dialogs.Messages.last().Text,
                     QStringLiteral("За поточний навчальний рік больше одного запису додаткових балів. Зверніться будь ласка до адміністрації"));
            QCOMPARE(dialogs.Messages.last().Kind, mtError);
            Drive(f.get(), {QStringLiteral("rg:mc_rgCategory=1"), QStringLiteral("rg:mc_rgSiteKind=2"),
                            QStringLiteral("text:mc_edtUrl=http://k")});
            // The extra points stay 0 after site kind 2 is chosen, because two rows leave them
            // unknown.
            QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtAdditionalBal")), QStringLiteral("0"));
            // The additional points are unknown: the row would carry wrong points, so none is saved.
            const TSaveOutcome outcome = SaveCounting(f.get(), TCategory::OrgVyx);
            // SaveCounting reports both whether the save succeeded and how many rows it added, so
            // it can confirm that nothing was written.
            QVERIFY(!outcome.Saved);
            QCOMPARE(outcome.RowsAdded, 0);
            QCOMPARE(dialogs.Messages.last().Text,
                     QStringLiteral("Помилка: За поточний навчальний рік больше одного запису додаткових балів. Зверніться будь ласка до адміністрації"));
        }
        // Emptying SupportSite again means later forms of kind 73 find no row.
        Exec(QStringLiteral("DELETE FROM SupportSite"));
    }

    // Each level offers its own list; the code follows the specialty into the description.
    void ectsCoordinatorSpecialty_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("label");
        // Level 0 labels the list "Спеціалист"; levels 1 and 2 use "Спеціальність".
        QTest::newRow("bachelor: teaching directions") << 0 << "Спеціалист";
        QTest::newRow("master") << 1 << "Спеціальність";
        QTest::newRow("doctor of philosophy") << 2 << "Спеціальність";
    }
    void ectsCoordinatorSpecialty()
    {
        QFETCH(int, level);
        QFETCH(QString, label);
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKind(18, 4, 0));
        Drive(f.get(), {QStringLiteral("rg:rgSpec=%1").arg(level)});
        auto *combo = f->findChild<QComboBox *>(QStringLiteral("mc_cbSpecName"));
        QVERIFY(combo->count() > 0);
        // The label's asterisk and blanks are removed before the label is compared.
        QCOMPARE(f->findChild<QLabel *>(QStringLiteral("mc_lblSpecName"))->text().remove(QLatin1Char('*')).trimmed(), label);
        // The first row of a list may be the dictionaries' placeholder, which is no specialty.
        const int first = combo->itemText(0) == UndefinedName() ? 1 : 0;
        QVERIFY(combo->count() > first);
        Drive(f.get(), {QStringLiteral("combo:mc_cbSpecName=%1").arg(first)});
        const QString name = combo->currentText();
        // Choosing a specialty fills fc_edtCod with its code, and the code must not be empty.
        const QString code = BoxText(f.get(), QStringLiteral("fc_edtCod"));
        QVERIFY(!code.isEmpty());
        QVERIFY(f->SaveData());
        TQuery q(QStringLiteral("SELECT Work_kind_ORGVYX, Name_Work_kind, Result FROM ORGVYX ORDER BY Id_ORGVYX DESC"));
        q.Open();
        QCOMPARE(q.Field(0).toString(), QStringLiteral("вузол 18"));
        // The description is built from the chosen name and the shown code; 4.0 is T1.
        QCOMPARE(q.Field(1).toString(), QStringLiteral("Назва спеціальності: %1; код: %2").arg(name, code));
        QCOMPARE(q.Field(2).toDouble(), 4.0);
    }

    void coachInputsEnabledByChoice()
    {
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKind(72));
        QWidget *fio = f->findChild<QWidget *>(QStringLiteral("mc_edtFIO"));
        QWidget *place = f->findChild<QWidget *>(QStringLiteral("mc_edtPlace"));
        // Both the name and place inputs start disabled.
        QVERIFY(!fio->isEnabled() && !place->isEnabled());
        Drive(f.get(), {QStringLiteral("rg:mc_rgRole=1"), QStringLiteral("rg:mc_rgPrize=0")});
        // Role index 1 together with prize index 0 enables both.
        QVERIFY(fio->isEnabled() && place->isEnabled());
        // Role index 0 together with prize index 1 disables both again.
        Drive(f.get(), {QStringLiteral("rg:mc_rgRole=0"), QStringLiteral("rg:mc_rgPrize=1")});
        QVERIFY(!fio->isEnabled() && !place->isEnabled());
    }

    void olympiadItemsFollowKind()
    {
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f35(OpenKind(35));
        // Kind 35 shows its own category group and hides the other kind's group.
        QVERIFY(!f35->findChild<QWidget *>(QStringLiteral("mc_rgCategory35"))->isHidden());
        QVERIFY(f35->findChild<QWidget *>(QStringLiteral("mc_rgCategory36"))->isHidden());
        std::unique_ptr<TfrmCategoryBase> f36(OpenKind(36));
        QVERIFY(f36->findChild<QWidget *>(QStringLiteral("mc_rgCategory35"))->isHidden());
        QCOMPARE(f36->lblFrmCaption()->text(), QStringLiteral("Організація та проведення студентських олімпіад університету (факультету)"));
        // The hidden group of the other kind is never asked for.
        Drive(f36.get(), {QStringLiteral("text:mc_memName=О")});
        // Only the name is given, so the save fails on the category of the visible group, not of
        // the hidden one.
        QVERIFY(!f36->SaveData());
        QCOMPARE(dialogs.Messages.last().Text, NamedWarning(QStringLiteral("Категорія")));
    }

    void screenshots()
    {
        // The images are written only when this variable names a folder; without it the slot is
        // skipped.
        const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (dir.isEmpty())
            QSKIP("KELVARO_SCREENSHOTS names no folder");
        TDialogRecorder dialogs;
        for (int kind : {1, 6, 41, 72, 73}) {
            std::unique_ptr<TfrmCategoryBase> f(OpenKind(kind));
            if (kind == 1)
                Drive(f.get(), {QStringLiteral("rg:mc_rgOrganName=4"), QStringLiteral("rg:mc_rgDuties=3")});
            // Each image is saved as ov_kind<N>.png in the folder.
            QVERIFY(f->grab().save(QStringLiteral("%1/ov_kind%2.png").arg(dir).arg(kind)));
        }
    }

    // Every branch of every norm expression that reads a parameter row (rows with norms of their own).
    void everyNormRowBranch_data()
    {
        // Each row gives a kind, its steps and the one parameter row and Time_ column that the
        // choice must read.
        AddNormRowColumns();
        QTest::newRow("trade union, category 1") << 11 << QStringList{"rg:mc_rgCategory=0"} << "R62.1";
        QTest::newRow("trade union, category 2") << 11 << QStringList{"rg:mc_rgCategory=1"} << "R63.1";
        QTest::newRow("trade union, category 3") << 11 << QStringList{"rg:mc_rgCategory=2"} << "R64.1";
        QTest::newRow("trade union, category 4") << 11 << QStringList{"rg:mc_rgCategory=3"} << "R65.1";
        QTest::newRow("trade union, category 5") << 11 << QStringList{"rg:mc_rgCategory=4"} << "R66.1";
        // The fifteen direction items map to rows 50 to 52, 55 to 61 and 81 to 85; rows 53 and 54
        // are never reached.
        QTest::newRow("department direction 1") << 14 << QStringList{"rg:mc_rgDirection=0"} << "R50.1";
        QTest::newRow("department direction 2") << 14 << QStringList{"rg:mc_rgDirection=1"} << "R51.1";
        QTest::newRow("department direction 3") << 14 << QStringList{"rg:mc_rgDirection=2"} << "R52.1";
        QTest::newRow("department direction 4") << 14 << QStringList{"rg:mc_rgDirection=3"} << "R55.1";
        QTest::newRow("department direction 5") << 14 << QStringList{"rg:mc_rgDirection=4"} << "R56.1";
        QTest::newRow("department direction 6") << 14 << QStringList{"rg:mc_rgDirection=5"} << "R57.1";
        QTest::newRow("department direction 7") << 14 << QStringList{"rg:mc_rgDirection=6"} << "R58.1";
        QTest::newRow("department direction 8") << 14 << QStringList{"rg:mc_rgDirection=7"} << "R59.1";
        QTest::newRow("department direction 9") << 14 << QStringList{"rg:mc_rgDirection=8"} << "R60.1";
        QTest::newRow("department direction 10") << 14 << QStringList{"rg:mc_rgDirection=9"} << "R61.1";
        QTest::newRow("department direction 11") << 14 << QStringList{"rg:mc_rgDirection=10"} << "R81.1";
        QTest::newRow("department direction 12") << 14 << QStringList{"rg:mc_rgDirection=11"} << "R82.1";
        QTest::newRow("department direction 13") << 14 << QStringList{"rg:mc_rgDirection=12"} << "R83.1";
        QTest::newRow("department direction 14") << 14 << QStringList{"rg:mc_rgDirection=13"} << "R84.1";
        QTest::newRow("department direction 15") << 14 << QStringList{"rg:mc_rgDirection=14"} << "R85.1";
        QTest::newRow("sports, category 1") << 16 << QStringList{"rg:mc_rgCategory=0"} << "R37.1";
        QTest::newRow("sports, category 2") << 16 << QStringList{"rg:mc_rgCategory=1"} << "R38.1";
        // Coach levels 0 to 2 map to rows 77 to 79. Prize index 0 reads the second Time_ column
        // and index 1 reads the first.
        QTest::newRow("coach, level 1, prize") << 72 << QStringList{"rg:mc_rgLevel=0", "rg:mc_rgPrize=0"} << "R77.2";
        QTest::newRow("coach, level 1, no prize") << 72 << QStringList{"rg:mc_rgLevel=0", "rg:mc_rgPrize=1"} << "R77.1";
        QTest::newRow("coach, level 2, prize") << 72 << QStringList{"rg:mc_rgLevel=1", "rg:mc_rgPrize=0"} << "R78.2";
        QTest::newRow("coach, level 2, no prize") << 72 << QStringList{"rg:mc_rgLevel=1", "rg:mc_rgPrize=1"} << "R78.1";
        QTest::newRow("coach, level 3, prize") << 72 << QStringList{"rg:mc_rgLevel=2", "rg:mc_rgPrize=0"} << "R79.2";
        QTest::newRow("coach, level 3, no prize") << 72 << QStringList{"rg:mc_rgLevel=2", "rg:mc_rgPrize=1"} << "R79.1";
    }
    // CheckNormRow reads the columns added by AddNormRowColumns and checks every row of this table
    // for the category.
    void everyNormRowBranch() { CheckNormRow(TCategory::OrgVyx); }
};

QTEST_MAIN(TestOrgVyxForms)
#include "tst_orgvyxforms.moc"
