// Teaching-methodological forms driven like a user does: norms and points after each value,
// completeness warnings, and the texts and points of the saved row.
#include "activities/kindengine.h"
#include "activities/kindforms.h"
#include <QJsonDocument>
#include "db/query.h"
#include "kinds_helper.h"
#include "dictionaries/dictionaryelements.h"
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Node passes the kind and the two numbers t1 and t2 straight to MakeNode; the saving cases open
// every form with t1 = 5 and t2 = 2, so each expected result there is read against those two
// numbers.
TKindNode Node(int kind, double t1, double t2) { return MakeNode(kind, t1, t2); }

} // namespace

// Every slot shares one database prepared in FDir, and QtTest runs the slots in declaration order,
// so rows saved by earlier slots are still present for later ones and everyNormRowBranch must stay
// last.
class TestKindForms : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    // initTestCase runs once before any other slot. The database lives under FDir's path for as
    // long as the test object exists.
    void initTestCase() { PrepareKindsDatabase(FDir.path()); }

    void normAndPoints_data()
    {
        // AddNormColumns supplies the leading columns, which each row below fills in this order:
        // kind, two node numbers, the steps, and two expected texts. resultNull is appended after
        // them.
        AddNormColumns();
        QTest::addColumn<bool>("resultNull");

        // Steps have the form "prefix:objectName=value". The prefix (rg, text, type, spin, tick)
        // chooses how Drive operates the named widget. Expected numbers are texts as the form
        // shows them, with a comma decimal, as in "8,4".
        QTest::newRow("didactic Ukrainian") << 2 << 5.0 << 2.0 << QStringList{"rg:mc_rgLang=0", "text:mc_edtQuantity=12"} << "5" << "6" << false;
        QTest::newRow("didactic western European") << 2 << 5.0 << 2.0 << QStringList{"rg:mc_rgLang=1", "text:mc_edtQuantity=12"} << "7" << "8,4" << false;
        // Never touching the hours edit leaves the Result field Null. The next row, where a value
        // is typed and then erased, instead expects 0 and a non-Null result.
        QTest::newRow("hours not entered: Null") << 2 << 5.0 << 2.0 << QStringList{"rg:mc_rgLang=0"} << "5" << "0" << true;
        QTest::newRow("hours typed then erased: 0") << 2 << 5.0 << 2.0 << QStringList{"rg:mc_rgLang=0", "text:mc_edtQuantity=3", "text:mc_edtQuantity="} << "5" << "0" << false;
        // "type:" sends keystrokes, so letters and the minus sign must be dropped and the count
        // stays 12. The expected points therefore equal the Ukrainian row above: 6.
        QTest::newRow("letters in the count") << 2 << 5.0 << 2.0 << QStringList{"rg:mc_rgLang=0", "type:mc_edtQuantity=1a2-"} << "5" << "6" << false;
        QTest::newRow("share halves") << 66 << 4.0 << 0.0 << QStringList{"spin:mc_sePercent=50"} << "4" << "2" << false;
        QTest::newRow("points capped at T2") << 76 << 2.0 << 10.0 << QStringList{"type:mc_edtPoints=15"} << "2" << "20" << false;
        // With t1 = 7 and t2 = 5, category 0 expects t1 (7), while the rows for categories 3 and 5
        // expect 10, which is twice t2.
        QTest::newRow("prize first category") << 84 << 7.0 << 5.0 << QStringList{"rg:mc_rgCategory=0"} << "7" << "7" << false;
        QTest::newRow("prize category 3 doubles T2") << 84 << 7.0 << 5.0 << QStringList{"rg:mc_rgCategory=2"} << "10" << "10" << false;
        QTest::newRow("prize category 5 doubles T2") << 84 << 7.0 << 5.0 << QStringList{"rg:mc_rgCategory=4"} << "10" << "10" << false;
        // With no choice made, norm and points are both 0, but the result is not Null, unlike the
        // rows marked true.
        QTest::newRow("no choice, no norm") << 24 << 3.0 << 5.0 << QStringList{} << "0" << "0" << false;
        // Here t1 and t2 are both 0, so the expected norms cannot come from the node's numbers.
        // They are read from the database rows as shipped, which is why these rows must run before
        // everyNormRowBranch rewrites those rows.
        QTest::newRow("department site support: row 46 Time_2") << 19 << 0.0 << 0.0 << QStringList{"rg:mc_rgCriterion=1", "rg:mc_rgSite=2"} << "5" << "5" << false;
        QTest::newRow("thematic project development: row 75") << 19 << 0.0 << 0.0 << QStringList{"rg:mc_rgSite=3", "rg:mc_rgCriterion=0", "spin:mc_sePercent=50"} << "8" << "4" << false;
        QTest::newRow("adaptation of a course: row 54 Time_2") << 30 << 0.0 << 0.0 << QStringList{"rg:mc_rgCriterion=1", "text:mc_edtQuantity=2", "spin:mc_sePercent=50"} << "10" << "10" << false;
        QTest::newRow("English new course: row 55") << 30 << 0.0 << 0.0 << QStringList{"rg:mc_rgCriterion=0", "rg:mc_rgLang=1", "text:mc_edtQuantity=1"} << "30" << "30" << false;
        // Picking a material without a post leaves the norm empty, so the points show 0 and the
        // Result field is Null.
        QTest::newRow("no post chosen: empty norm") << 78 << 10.0 << 6.0 << QStringList{"rg:mc_rgMaterial=0"} << "0" << "0" << true;
        QTest::newRow("commission member") << 78 << 10.0 << 6.0 << QStringList{"rg:mc_rgPost=1"} << "6" << "6" << false;
        // Worked example: a tree norm of 0.2 times a count of 15 gives 3 points, and the norm
        // itself is shown as "0,2".
        QTest::newRow("tree norm times count") << 61 << 0.2 << 0.0 << QStringList{"text:mc_edtQuantity=15"} << "0,2" << "3" << false;
    }
    void normAndPoints()
    {
        QFETCH(bool, resultNull);
        TDialogRecorder dialogs;
        // CheckNormAndPoints drives the form and compares both texts. A failed QCOMPARE inside a
        // helper only returns from that helper, so the failure flag is checked here before the
        // form is used.
        const std::unique_ptr<TfrmCategoryBase> f = CheckNormAndPoints(TCategory::NavMet);
        if (QTest::currentTestFailed())
            return;
        // The stored Result field must be Null exactly in the rows marked resultNull, and non-Null
        // in all others.
        QCOMPARE(IsNullValue(f->Field(TRecordField::Result)), resultNull);
        // Only for the form object named TfrmNMTeachSchool, the points edit must additionally read
        // 10.
        if (f->objectName() == u"TfrmNMTeachSchool")
            QCOMPARE(f->findChild<QLineEdit *>(QStringLiteral("mc_edtPoints"))->text(), QStringLiteral("10"));
    }

    void saving_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("steps");
        // An empty warning means the save must succeed. Otherwise the save must be refused with
        // exactly this message, and the row column is then left empty.
        QTest::addColumn<QString>("warning");   // empty: saved
        QTest::addColumn<QStringList>("row");   // heading, variant, description, subtree, result

        const QString did = QStringLiteral("TfrmNMDidacticSupport");
        const QString didHeading = QStringLiteral("Дидактичне забезпечення, підготовка та проведення навчальних занять всіх видів та контрольних заходів зі студентами ОКР");
        // Kind 2 without a language choice is refused with the general empty-fields warning, not
        // with a warning that names a field.
        QTest::newRow("didactic: no language") << did << 2 << QStringList{"text:mc_edtQuantity=12"} << kEmptyFieldsWarning << QStringList{};
        // The western European choice also needs the protocol date, so filling only the protocol
        // number is still refused.
        QTest::newRow("didactic western: no protocol") << did << 2 << QStringList{"rg:mc_rgLang=1", "text:mc_edtQuantity=12", "text:mc_edtNumberDirect=5"} << kEmptyFieldsWarning << QStringList{};
        // Every row that ticks a date expects 15.03.2018 in its text. The saved result "8.4" uses
        // a point, while the form shows the same value with a comma.
        QTest::newRow("didactic western saved") << did << 28 << QStringList{"rg:mc_rgLang=1", "text:mc_edtQuantity=12", "text:mc_edtNumberDirect=5", "tick:mc_dtDateDirect"} << QString()
            << QStringList{didHeading, "слухачами Інстуту післядипломної освіти",
                           "західноєвропейською мовою; За рішенням Вченої ради факультету / інституту; Протокол № 5 ; дата: 15.03.2018", "", "8.4"};
        // For the Ukrainian choice the variant is the tree item text, and the description is only
        // the language text.
        QTest::newRow("didactic Ukrainian: item as description") << did << 3 << QStringList{"rg:mc_rgLang=0", "text:mc_edtQuantity=10"} << QString()
            << QStringList{didHeading, "магістр(спеціаліст)", "українською мовою", "", "5"};
        // When a choice is made but a field is empty, NamedWarning names the first empty field by
        // its caption.
        QTest::newRow("notifying: first empty named") << "TfrmNMDevCompetTask" << 14 << QStringList{"rg:mc_rgLevel=0"} << NamedWarning(QStringLiteral("Назва дисципліни")) << QStringList{};
        // With nothing filled, the level radio group is named first, by its caption including the
        // colon, ahead of the discipline field.
        QTest::newRow("notifying: radio named by caption") << "TfrmNMDevCompetTask" << 14 << QStringList{} << NamedWarning(QStringLiteral("Рівень олімпіади:")) << QStringList{};
        QTest::newRow("olympiad tasks saved") << "TfrmNMDevCompetTask" << 14
            << QStringList{"rg:mc_rgLevel=1", "text:mc_memDiscipline=Фізика", "text:mc_edtNumOrder=12", "tick:mc_dtpDate", "spin:mc_sePercent=50"} << QString()
            << QStringList{"Розроблення комплекту конкурсних завдань до студентських олімпіад", "",
                           "Назва дисципліни: Фізика; Рівень олімпіади: університетська; Наказ № 12; дата 15.03.2018", "", "3"};
        // The subtree here is a Latin "a", while the next row expects a Cyrillic "а". The
        // comparison is exact, so mixing up the two letters fails.
        QTest::newRow("site development: Latin a") << "TfrmNMMakeSite" << 19
            << QStringList{"rg:mc_rgCriterion=0", "rg:mc_rgSite=0", "text:mc_edtSiteName=Сайт", "text:mc_edtUrl=http://x"} << QString()
            << QStringList{"Розроблення сайту", "факультету", "Назва сайту: Сайт; URL сайту: http://x", "a", "20"};
        QTest::newRow("new course: Cyrillic а") << "TfrmNMDevDistanceCourses" << 30
            << QStringList{"rg:mc_rgCriterion=0", "rg:mc_rgLang=0", "rg:mc_rgGrant=1", "text:mc_edtNumGrif=7", "tick:mc_dtpDateGrif",
                           "rg:mc_rgPlace=0", "text:mc_edtUrl1=http://c", "text:mc_memName=Курс", "text:mc_edtQuantity=1"} << QString()
            << QStringList{"Розроблення нових дистанційних курсів", "Назва матеріалу: Курс; Дата надання: грифу університету № 7; Дата: 15.03.2018", "", "а", "20"};
        // These steps match the saved row above except that place 1 is chosen. Only mc_edtUrl1 is
        // filled, and the row name says the URL for the chosen place is missing, so the save is
        // refused.
        QTest::newRow("new course: chosen URL missing") << "TfrmNMDevDistanceCourses" << 30
            << QStringList{"rg:mc_rgCriterion=0", "rg:mc_rgLang=0", "rg:mc_rgGrant=1", "text:mc_edtNumGrif=7", "tick:mc_dtpDateGrif",
                           "rg:mc_rgPlace=1", "text:mc_edtUrl1=http://c", "text:mc_memName=Курс", "text:mc_edtQuantity=1"} << kEmptyFieldsWarning << QStringList{};
        // With criterion 1, no grant step is given, yet the warning names the material caption.
        // This shows the grant fields are not what blocks the save.
        QTest::newRow("adaptation needs no grant") << "TfrmNMDevDistanceCourses" << 30
            << QStringList{"rg:mc_rgCriterion=1", "text:mc_edtQuantity=1"} << NamedWarning(QStringLiteral("Назва матеріалу:")) << QStringList{};
        // The heading keeps its two spaces exactly. "<null>" in an expected row marks a field
        // saved as Null, as the row name says for the variant.
        QTest::newRow("web page: two spaces, no language: variant Null, norm 0") << "TfrmNMSupportWebPage" << 56
            << QStringList{"text:mc_edtPageName=Сторінка", "text:mc_edtUrl=http://p"} << QString()
            << QStringList{"Підтримка персональної WEB-сторінки  викладача", "<null>", "Назва сторінки: Сторінка; URL сторінки: http://p", "", "0"};
        // The expected description ends with "; ", so the trailing separator must be kept.
        QTest::newRow("checking works: six places") << "TfrmNMCheckExtStudy" << 61
            << QStringList{"text:mc_edtQuantity=5", "text:mc_edtDiscipline=Хімія", "text:mc_edtDocKind=Наказ", "text:mc_edtNumOrder=3", "tick:mc_dtpDate"} << QString()
            << QStringList{"Перевірка контрольних робіт з відбору обдарованих школярів з МАН України та міжнародних, всеукраїнських та міських олімпіад школярів та студентів за умови реєстрації МОН",
                           "", "Назва дисципліни: Хімія; Документ, який запрошує до участі у перевірці: Наказ № 3; Дата: 15.03.2018; ", "", "25"};
        // The institution text is appended after " - " at the end of the description.
        QTest::newRow("upgrade with institution") << "TfrmUpgrade" << 85
            << QStringList{"text:mc_edtNumOrder=4", "tick:mc_dtpDate", "text:edtInstitution=КПІ"} << QString()
            << QStringList{"вузол 85", "", "Наказ № 4; Дата: 15.03.2018; Назва ВНЗ - КПІ", "", "5"};
        // An institution made only of spaces counts as absent, so the description has no
        // institution part. The expected description also begins with a space.
        QTest::newRow("prize without institution") << "TfrmNMPrepStud" << 84
            << QStringList{"rg:mc_rgCategory=1", "text:mc_edtOlymp=О", "text:mc_memStudents=С", "text:mc_edtPlace=1", "text:mc_edtQuantity=2",
                           "text:mc_edtNumOrder=9", "tick:mc_dtpDate", "text:edtInstitution=  "} << QString()
            << QStringList{"вузол 84", "I етапу Всеукраїнської студентської олімпіади",
                           " Назва олімпіади - О; ПІБ студента(ів) - С; Призове місце - 1; Лист № - 9; Дата: 15.03.2018", "", "2"};
        // The heading comes from the node's parent, and the variant text follows the criterion
        // choice rather than the kind choice.
        QTest::newRow("review: caption follows criterion") << "TfrmNMExamineWebRes" << 71
            << QStringList{"rg:mc_rgCriterion=1", "rg:mc_rgKind=4", "text:mc_memName=Рукопис", "text:mc_edtNumOrder=2", "tick:mc_dtpDate", "text:mc_edtQuantity=2"} << QString()
            << QStringList{"батьківський вузол", "Експертиза дистаційних курсів",
                           "Назва: Рукопис; Ухвалено методичною комісією факультету/інституту. Протокол № 2; дата 15.03.2018", "", "4"};
        // Material 3 takes its name from the free text field, which replaces the fixed material
        // name at the start of the variant.
        QTest::newRow("book: free text for other") << "TfrmNMTeachBook" << 82
            << QStringList{"rg:mc_rgMaterial=3", "text:mc_edtOther=збірник задач", "rg:mc_rgLang=1", "text:mc_memName=Задачі", "text:edtUrl=u",
                           "text:mc_edtNumOrder=1", "tick:mc_dtpDate", "text:mc_edtQuantity=2"} << QString()
            << QStringList{"Видання навчальних посібників", "збірник задач англійською мовою (крім НПП ФЛ)",
                           "Назва матеріалу: Задачі; Url: u; Ухвалено методичною радою; Протокол № 1; Дата 15.03.2018", "", "4"};
    }
    void saving()
    {
        QFETCH(QString, form);
        QFETCH(int, kind);
        QFETCH(QStringList, steps);
        QFETCH(QString, warning);
        QFETCH(QStringList, row);
        TDialogRecorder dialogs;
        // Every row opens its form with the node numbers 5 and 2, whatever the kind. CheckSave
        // receives the steps and the recorded dialogs so it can match either the warning or the
        // saved row.
        std::unique_ptr<TfrmCategoryBase> f(OpenNMForm(form, Node(kind, 5, 2)));
        Drive(f.get(), steps);
        CheckSave(f.get(), TCategory::NavMet, kind, steps, dialogs, warning, row);
    }

    void expressionErrorIsShownAndChangeAbandoned()
    {
        TDialogRecorder dialogs;
        // The result expression reads Nope, a name the spec never binds, so every evaluation of it
        // fails.
        const QJsonObject spec = QJsonDocument::fromJson(R"({"id": "X", "headingLabel": "x",
            "inputs": [{"id": "mc_edtQuantity", "kind": "edit", "label": "n", "numeric": "real", "bind": "Quantity"}],
            "result": "Time * Quantity / Nope"})").object();
        std::unique_ptr<TfrmNMKindForm> f(CreateForm<TfrmNMKindForm>(spec, QStringLiteral("X"), nullptr));
        // The first error dialog comes from showing the form, before any input is changed.
        f->show(); // the reset computes the points once: shown, not thrown through the event
        QCOMPARE(dialogs.Messages.size(), 1);
        const QString before = f->fc_edtResult()->text();
        // Changing the quantity must add one more error dialog of kind mtError and leave the
        // result text as it was before. The change is abandoned rather than half-applied.
        Drive(f.get(), {QStringLiteral("text:mc_edtQuantity=2")});
        QCOMPARE(dialogs.Messages.size(), 2);
        QCOMPARE(dialogs.Messages.last().Kind, mtError);
        QVERIFY(dialogs.Messages.last().Text.startsWith(QStringLiteral("Помилка: Помилка у виразі форми \"Time * Quantity / Nope\"")));
        QCOMPARE(f->fc_edtResult()->text(), before);
    }

    // A text rule that writes only for some choices leaves the field Null for the others: the
    // previous record's text never reaches the next row.
    void noTextOfASavedRecordLeaks()
    {
        TDialogRecorder dialogs;
        // Part 0 is saved first. Then part 1 with a specialty is saved on the same form, so a text
        // left over from the first record would show up in the second.
        std::unique_ptr<TfrmCategoryBase> f(OpenNMForm(QStringLiteral("TfrmNMDevelopInfoPackage"), Node(9, 1, 1)));
        Drive(f.get(), {QStringLiteral("rg:mc_rgPart=0")});
        QVERIFY(SaveCounting(f.get(), TCategory::NavMet).Saved);
        auto *spec = f->findChild<QComboBox *>(QStringLiteral("mc_cbSpecName"));
        Drive(f.get(), {QStringLiteral("rg:mc_rgPart=1"), QStringLiteral("rg:rgSpec=0")});
        const int real = spec->findText(UndefinedName()) == 0 ? 1 : 0;
        QVERIFY(spec->count() > real);
        spec->setCurrentIndex(real);
        QVERIFY(SaveCounting(f.get(), TCategory::NavMet).Saved);
        // Newest first: the first row read is the second save, whose Work_kind must be Null. After
        // q.Next() comes the first save, whose Name_Work_kind must be Null.
        TQuery q(QStringLiteral("SELECT Work_kind, Name_Work_kind FROM NAVMET ORDER BY Id_NAVMET DESC"));
        q.Open();
        QVERIFY2(q.Field(0).isNull(), qPrintable(q.Field(0).toString()));
        QVERIFY(q.Field(1).toString().startsWith(QStringLiteral("Назва спеціальності: ") + spec->itemText(real)));
        q.Next();
        QCOMPARE(q.Field(0).toString(), QStringLiteral("загальна інформація"));
        QVERIFY(q.Field(1).isNull());
    }

    // The dictionaries' placeholder row is no specialty: refused like an empty mandatory field.
    void placeholderSpecialtyIsRefused()
    {
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenNMForm(QStringLiteral("TfrmNMDevelopInfoPackage"), Node(9, 1, 1)));
        Drive(f.get(), {QStringLiteral("rg:mc_rgPart=1"), QStringLiteral("rg:rgSpec=0")});
        auto *spec = f->findChild<QComboBox *>(QStringLiteral("mc_cbSpecName"));
        // The placeholder must be present in the combo box, or choosing it below would prove
        // nothing.
        const int placeholder = spec->findText(UndefinedName());
        QVERIFY(placeholder >= 0);
        spec->setCurrentIndex(placeholder);
        const TSaveOutcome outcome = SaveCounting(f.get(), TCategory::NavMet);
        QVERIFY(!outcome.Saved);
        // RowsAdded of 0 confirms that nothing reached the table, in addition to the Saved flag.
        QCOMPARE(outcome.RowsAdded, 0);
        QCOMPARE(dialogs.Messages.last().Text, kEmptyFieldsWarning);
    }

    // Points that are no finite number (a division by zero in a norm or a result) are neither
    // shown as "inf"/"nan" nor saved.
    void nonFinitePointsAreRefused_data()
    {
        QTest::addColumn<QString>("norm");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("count");   // the count that makes the expression non-finite
        // Worked examples: T1 / 0 is infinite, Time / (2 - 2) is infinite, and (2 - 2) / (2 - 2)
        // is NaN.
        QTest::newRow("norm divides by the count") << "T1 / num_mc_edtQuantity" << "Time * Quantity" << "0";
        QTest::newRow("result divides by zero") << "T1" << "Time / (Quantity - 2)" << "2";
        QTest::newRow("nan") << "T1" << "(Quantity - 2) / (Quantity - 2)" << "2";
    }
    void nonFinitePointsAreRefused()
    {
        QFETCH(QString, norm);
        QFETCH(QString, result);
        QFETCH(QString, count);
        TDialogRecorder dialogs;
        QJsonObject spec = QJsonDocument::fromJson(R"({"id": "X", "headingLabel": "x",
            "inputs": [{"id": "mc_edtQuantity", "kind": "edit", "label": "n", "numeric": "real", "bind": "Quantity"}]})").object();
        // The norm entry lists mc_edtQuantity under "on", next to its expression.
        spec.insert(QStringLiteral("norm"), QJsonObject{{QStringLiteral("expr"), norm},
                                                        {QStringLiteral("on"), QJsonArray{QStringLiteral("mc_edtQuantity")}}});
        spec.insert(QStringLiteral("result"), result);
        std::unique_ptr<TfrmNMKindForm> f(CreateForm<TfrmNMKindForm>(spec, QStringLiteral("X"), nullptr));
        // The presets apply the node's numbers (t1 = 5) to the engine before the form is shown, so
        // T1 has a value when the norm is first computed.
        f->Engine().ApplyPresets(Node(2, 5, 1));
        f->show();
        // A finite count of 3 must raise no dialog at all. This shows the error below is caused by
        // the non-finite count alone.
        Drive(f.get(), {QStringLiteral("text:mc_edtQuantity=3")});
        QVERIFY2(dialogs.Messages.isEmpty(), qPrintable(dialogs.Texts().join(QLatin1Char('|'))));
        Drive(f.get(), {QStringLiteral("text:mc_edtQuantity=") + count});
        // Both the norm box and the result box are lower-cased, so "INF" or "NaN" written in any
        // case is caught.
        for (const QString &box : {QStringLiteral("fc_edtTime"), QStringLiteral("fc_edtResult")}) {
            const QString shown = f->findChild<QLineEdit *>(box)->text().toLower();
            QVERIFY2(!shown.contains(QStringLiteral("inf")) && !shown.contains(QStringLiteral("nan")), qPrintable(shown));
        }
        QVERIFY(!dialogs.Messages.isEmpty());
        QCOMPARE(dialogs.Messages.last().Kind, mtError);
        QVERIFY2(dialogs.Messages.last().Text.contains(QStringLiteral("не дає скінченного числа")), qPrintable(dialogs.Messages.last().Text));
        // The save must be refused: no row is added, and no success message is shown.
        const TSaveOutcome outcome = SaveCounting(f.get(), TCategory::NavMet);
        QVERIFY(!outcome.Saved);
        QCOMPARE(outcome.RowsAdded, 0);
        QVERIFY(!dialogs.Texts().contains(QStringLiteral("Дані були успішно збережені")));
    }

    void westernEuropeanGroupResizesWindow()
    {
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenNMForm(QStringLiteral("TfrmNMDidacticSupport"), Node(2, 1, 1)));
        // The group gbDirect starts hidden, and the short form's height equals its size hint.
        QWidget *group = f->findChild<QWidget *>(QStringLiteral("gbDirect"));
        QVERIFY(group->isHidden());
        const QPoint place = f->pos();
        const int shortHeight = f->height();
        // The short form fits the screen whole: nothing scrolls.
        QCOMPARE(f->height(), f->sizeHint().height());
        // Choosing western European shows the group and makes the window taller while its position
        // stays the same.
        Drive(f.get(), {QStringLiteral("rg:mc_rgLang=1")});
        QVERIFY(!group->isHidden());
        QVERIFY(f->height() > shortHeight);
        QCOMPARE(f->pos(), place);
        Drive(f.get(), {QStringLiteral("rg:mc_rgLang=0")});
        QVERIFY(group->isHidden());
        // Switching back hides the group and restores exactly the short height.
        QCOMPARE(f->height(), shortHeight);
        QCOMPARE(f->pos(), place);
    }

    // The tallest forms on a 1366x768 screen (a panel of 40 px): the caption, the points and the
    // buttons stay inside the window, the inputs scroll, and choices that show more inputs
    // neither move the window nor push it off the screen.
    void tallFormsFitSmallScreen_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("steps");
        // The category is stored as an int and cast back to TCategory when the form is opened.
        QTest::newRow("distance courses") << int(TCategory::NavMet) << "TfrmNMDevDistanceCourses" << 30
                                          << QStringList{"rg:mc_rgCriterion=0", "rg:mc_rgLang=1"};
        QTest::newRow("duties, every group shown") << int(TCategory::OrgVyx) << "TfrmOVDuties" << 1
                                                   << QStringList{"rg:mc_rgOrganName=4"};
    }
    void tallFormsFitSmallScreen()
    {
        QFETCH(int, category);
        QFETCH(QString, form);
        QFETCH(int, kind);
        QFETCH(QStringList, steps);
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory(category), form, Node(kind, 1, 1)));
        // The area is the 1366x768 screen minus the 40 px panel: 768 - 40 = 728.
        const QRect area(0, 0, 1366, 728);
        const QPoint place(300, 20);
        f->move(place);
        // The window is fitted to the small area first, so every check below measures against it
        // rather than the real screen.
        f->FitWindowTo(area);
        // A failed QCOMPARE or QVERIFY inside the lambda returns only from the lambda. The test is
        // still marked failed, but the slot keeps running.
        auto fits = [&f, &area, &place] {
            QCOMPARE(f->pos(), place);
            // The maximum height must be strictly below the area's height, and the window may not
            // extend past the area's bottom edge.
            QVERIFY(f->maximumHeight() < area.height());
            QVERIFY(f->height() <= f->maximumHeight());
            QVERIFY(f->geometry().bottom() <= area.bottom());
            // Each of these four widgets must be visible and lie wholly inside the window's
            // rectangle, mapped into the window's coordinates.
            for (const char *name : {"lblFrmCaption", "gbResult", "mc_btnSave", "btnClose"}) {
                auto *w = f->findChild<QWidget *>(QLatin1String(name));
                QVERIFY2(w && w->isVisibleTo(f.get()), name);
                const QRect r(w->mapTo(f.get(), QPoint(0, 0)), w->size());
                QVERIFY2(f->rect().contains(r), name);
            }
        };
        fits();
        Drive(f.get(), steps);
        // Drive fits to the real screen; the small one is fitted again as the screen would.
        f->FitWindowTo(area);
        fits();
        // The inputs need more than the screen: they scroll.
        QVERIFY(f->BodyScroll()->widget()->sizeHint().height() > f->BodyScroll()->viewport()->height());
        QVERIFY(f->BodyScroll()->verticalScrollBar()->maximum() > 0);
    }

    // A long mandatory caption wraps; its star follows the last line and stays off the input.
    void wrappedCaptionStarBesideText()
    {
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, QStringLiteral("TfrmNIReleaseMonograph"), Node(33, 1, 1)));
        // Waiting for the window to be exposed makes the layout give the widgets their real
        // geometry before anything is measured.
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        auto *label = f->findChild<QLabel *>(QStringLiteral("mc_lblDescr"));
        auto *memo = f->findChild<QWidget *>(QStringLiteral("mc_memDescr"));
        auto *star = f->findChild<QLabel *>(QStringLiteral("star_mc_lblDescr"));
        QVERIFY(label && memo && star);
        QVERIFY(label->wordWrap());
        // The caption text is wider than the label in one line, so wrapping is really in effect.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) > label->width());
        // Star and memo share a parent, so their geometries compare in one coordinate system.
        QCOMPARE(star->parentWidget(), memo->parentWidget());
        QVERIFY(star->isVisible());
        QVERIFY(!star->geometry().intersects(memo->geometry()));
        QVERIFY(star->x() > label->x());
        QVERIFY(star->geometry().right() < memo->x());
        // On the caption's last line, not its first.
        QVERIFY(star->y() > label->y());
        QVERIFY(star->y() < label->geometry().bottom());
    }

    // Every branch of every norm expression that reads a parameter row, each row with a norm of its
    // own. Last: it gives the rows their own norms, which the cases above read as shipped.
    void everyNormRowBranch_data()
    {
        AddNormRowColumns();
        // GiveParamRowsOwnNorms gives each parameter row its own norm and must report more than 10
        // changed rows. Each expected label below names the row the branch has to read.
        QVERIFY(GiveParamRowsOwnNorms(TCategory::NavMet) > 10);
        QTest::newRow("information package, part 1") << 9 << QStringList{"rg:mc_rgPart=0"} << "R36.1";
        QTest::newRow("information package, part 2") << 9 << QStringList{"rg:mc_rgPart=1"} << "R37.1";
        QTest::newRow("competition tasks, level 1") << 14 << QStringList{"rg:mc_rgLevel=0"} << "R41.1";
        QTest::newRow("competition tasks, level 2") << 14 << QStringList{"rg:mc_rgLevel=1"} << "R42.1";
        QTest::newRow("competition tasks, level 3") << 14 << QStringList{"rg:mc_rgLevel=2"} << "R43.1";
        QTest::newRow("site 1, criterion 1") << 19 << QStringList{"rg:mc_rgSite=0", "rg:mc_rgCriterion=0"} << "R45.1";
        QTest::newRow("site 2, criterion 2") << 19 << QStringList{"rg:mc_rgSite=1", "rg:mc_rgCriterion=1"} << "R45.2";
        QTest::newRow("site 3, criterion 1") << 19 << QStringList{"rg:mc_rgSite=2", "rg:mc_rgCriterion=0"} << "R46.1";
        QTest::newRow("site 3, criterion 2") << 19 << QStringList{"rg:mc_rgSite=2", "rg:mc_rgCriterion=1"} << "R46.2";
        QTest::newRow("site 4, criterion 1") << 19 << QStringList{"rg:mc_rgSite=3", "rg:mc_rgCriterion=0"} << "R75.1";
        QTest::newRow("site 4, criterion 2") << 19 << QStringList{"rg:mc_rgSite=3", "rg:mc_rgCriterion=1"} << "R75.2";
        QTest::newRow("distance course, Ukrainian") << 30 << QStringList{"rg:mc_rgCriterion=0", "rg:mc_rgLang=0"} << "R54.1";
        QTest::newRow("distance course, English") << 30 << QStringList{"rg:mc_rgCriterion=0", "rg:mc_rgLang=1"} << "R55.1";
        QTest::newRow("distance course adapted") << 30 << QStringList{"rg:mc_rgCriterion=1"} << "R54.2";
        QTest::newRow("teaching method, material 1") << 34 << QStringList{"rg:mc_rgMaterial=0"} << "R38.1";
        QTest::newRow("teaching method, material 2") << 34 << QStringList{"rg:mc_rgMaterial=1"} << "R39.1";
        QTest::newRow("teaching method, material 3") << 34 << QStringList{"rg:mc_rgMaterial=2"} << "R40.1";
        QTest::newRow("industry standard, part 1") << 47 << QStringList{"rg:mc_rgPart=0"} << "R73.1";
        QTest::newRow("industry standard, part 2") << 47 << QStringList{"rg:mc_rgPart=1"} << "R74.1";
    }
    // CheckNormRow drives each row's steps on kind forms of the NavMet category and checks that
    // the label given in the row is read.
    void everyNormRowBranch() { CheckNormRow(TCategory::NavMet); }
};

QTEST_MAIN(TestKindForms)
#include "tst_kindforms.moc"
