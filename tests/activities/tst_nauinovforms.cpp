// Scientific-innovative kind forms driven like a user does: points after each value, completeness
// warnings, the texts and points of the saved row, the readable formula, the scientometric reader
// and profile, and the instruction links.
#include "access/person.h"
#include "activities/kindcatalogue.h"
#include "activities/kindforms.h"
#include "activities/nauinov/common.h"
#include "activities/nauinov/partb.h"
#include "db/query.h"
#include "kinds_helper.h"
#include "ui/controls.h"
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Builds a tree node for kind with Time_1 t1 and Time_2 t2 under the top caption "верхній вузол".
// That caption comes back as the first heading in many saved rows below.
TKindNode Node(int kind, double t1, double t2) { return MakeNode(kind, t1, t2, QStringLiteral("верхній вузол")); }

// Message that every publication form shows when it opens. informationTexts and readableFormula
// compare against it.
const QString kPublicationInfo = QStringLiteral(
    "Враховується лише наукові публікації із зазначенням місця робот автора - Орнат ім. Ярвеня Ванторого (можливо поряд з іншими установами)");
// Message that every conference form shows when it opens.
const QString kConferenceInfo = QStringLiteral(
    "Враховується участь у наукових конференціях і висновках із зазначенням місця роботи автора - Орнат ім. Ярвеня Ванторого(можливо поряд з іншими установами)");

// Replaces all scientometric rows of the post with one current row (vcActuality 0) per profile. An
// empty list leaves the post with no row.
void SetProfile(int posadaId, const QStringList &profiles)
{
    TQuery del(QStringLiteral("DELETE FROM cScientometricData WHERE Posada_ID = :ID"));
    del.Param(QStringLiteral("ID"), posadaId);
    del.ExecSQL();
    for (const QString &p : profiles) {
        TQuery ins(QStringLiteral("INSERT INTO cScientometricData (Posada_ID, ProfileGoogleScholar, vcActuality) VALUES (:ID, :P, 0)"));
        ins.Param(QStringLiteral("ID"), posadaId);
        ins.Param(QStringLiteral("P"), p);
        ins.ExecSQL();
    }
}

} // namespace

class TestNauiNovForms : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    // GiveParamRowsOwnNorms must report seven rows. That count matches the parameter rows the norm
    // expressions read below: 78 to 81 and 118 to 120.
    void initTestCase()
    {
        PrepareKindsDatabase(FDir.path());
        QCOMPARE(GiveParamRowsOwnNorms(TCategory::NauiNov), 7);
    }

    // Reads onShow.info straight from the catalogue JSON. Six publication forms share one text,
    // and three conference forms share the other.
    void informationTexts()
    {
        const TKindCatalogue &cat = TKindCatalogue::Get(TCategory::NauiNov);
        for (const char *id : {"TfrmNIPublicNauk", "TfrmNIPublicFax", "TfrmNIReleaseMonograph", "TfrmNIEditionTextBooks",
                                  "TfrmNIEditionOther", "TfrmNIElectronPublication"})
            QCOMPARE(cat.Form(id).value(QStringLiteral("onShow")).toObject().value(QStringLiteral("info")).toString(), kPublicationInfo);
        for (const char *id : {"TfrmNIConfTalk", "TfrmNIExibion", "TfrmNIExibitionUA"})
            QCOMPARE(cat.Form(id).value(QStringLiteral("onShow")).toObject().value(QStringLiteral("info")).toString(), kConferenceInfo);
    }

    void normAndPoints_data()
    {
        // Each row gives the kind, Time_1, Time_2, the steps to drive, and the expected norm and
        // points texts. The texts use a decimal comma.
        AddNormColumns();
        // The formula is ((10 × 50/100) × 1.5) + 10 + 2 × 50 = 7.5 + 10 + 100 = 117.5. The western
        // language gives the 1.5 coefficient, co-authorship with students adds 10, and impact
        // factor 2 adds 100.
        QTest::newRow("publication: western, co-authors, impact 2") << 38 << 10.0 << 0.0
            << QStringList{"spin:mc_sePercent=50", "rg:mc_rgLang=1", "rg:mc_rgHelp=0", "text:edtImpact=2"} << "10" << "117,5";
        QTest::newRow("publication: no choices") << 38 << 10.0 << 0.0 << QStringList{"spin:mc_sePercent=50"} << "10" << "5";
        // "2,5" is not an integer, so the impact counts as 0. Without co-authorship the result is
        // 10 × 1 = 10.
        QTest::newRow("publication: impact not an integer counts 0") << 38 << 10.0 << 0.0
            << QStringList{"rg:mc_rgHelp=1", "text:edtImpact=2,5"} << "10" << "10";
        // Typed keystroke by keystroke, the letter does not count and the impact is 1. That gives
        // 10 + 1 × 50 = 60.
        QTest::newRow("publication: impact typed with letters") << 38 << 10.0 << 0.0 << QStringList{"type:edtImpact=1x"} << "10" << "60";
        // Western language and co-authorship at the full share give 10 × 1.5 + 10 = 25.
        QTest::newRow("professional journal: P") << 39 << 10.0 << 0.0
            << QStringList{"rg:mc_rgLang=1", "rg:mc_rgHelp=0"} << "10" << "25";
        // The talk formula has no bonus, so 10 × 50/100 × 1.5 = 7.5.
        QTest::newRow("foreign talk: L") << 49 << 10.0 << 0.0 << QStringList{"rg:mc_rgLang=1", "spin:mc_sePercent=50"} << "10" << "7,5";
        // A foreign doctoral student doubles Time_1: 2 × 10 = 20. The Ukrainian and postgraduate
        // cases below take Time_2, which is 5.
        QTest::newRow("doctoral student, foreign: 2 x T1") << 9 << 10.0 << 5.0
            << QStringList{"rg:mc_rgCategory=2", "rg:mc_rgLead=1"} << "20" << "20";
        QTest::newRow("doctoral student, Ukrainian: T2") << 9 << 10.0 << 5.0
            << QStringList{"rg:mc_rgCategory=2", "rg:mc_rgLead=0"} << "5" << "5";
        QTest::newRow("postgraduate, foreign: T2") << 9 << 10.0 << 5.0
            << QStringList{"rg:mc_rgCategory=0", "rg:mc_rgLead=1"} << "5" << "5";
        // Without a leadership choice, both the norm and the points are 0.
        QTest::newRow("leadership not chosen: 0") << 9 << 10.0 << 5.0 << QStringList{"rg:mc_rgCategory=2"} << "0" << "0";
        // Parameter rows 118..120 hold the thresholds (Time_1 of 118 and 120) and the norms (Time_2); the
        // fixture gives them 218 and 220, and norms 618, 619, 620.
        QTest::newRow("licence: volume at the first threshold") << 21 << 0.0 << 0.0 << QStringList{"text:mc_edtVolume=218"} << "R118.2" << "R118.2";
        // 218,01 is above the first threshold (218) but not above the last (220), so row 119 gives
        // the norm.
        QTest::newRow("licence: just above it") << 21 << 0.0 << 0.0 << QStringList{"text:mc_edtVolume=218,01"} << "R119.2" << "R119.2";
        QTest::newRow("licence: at the last threshold") << 21 << 0.0 << 0.0 << QStringList{"text:mc_edtVolume=220"} << "R119.2" << "R119.2";
        // Above 220, row 120 gives the norm, and the 50 % share appears as the factor 0.5 in the
        // points expression.
        QTest::newRow("licence: above the last threshold") << 21 << 0.0 << 0.0
            << QStringList{"text:mc_edtVolume=221", "spin:mc_sePercent=50"} << "R120.2" << "R120.2*0.5";
        // "abc" falls on the first branch, the same as a volume at or below 218.
        QTest::newRow("licence: volume not a number") << 21 << 0.0 << 0.0 << QStringList{"text:mc_edtVolume=abc"} << "R118.2" << "R118.2";
        // The points are norm × volume/100 × share/100: 10 × 200/100 × 50/100 = 10.
        QTest::newRow("research executor: share counts") << 14 << 10.0 << 5.0
            << QStringList{"rg:mc_rgCategory=0", "text:mc_edtVolume=200", "spin:mc_sePercent=50"} << "10" << "10";
        // Switching to the supervisor category takes Time_2 as the norm and resets the share to
        // 100: 5 × 200/100 × 1 = 10.
        QTest::newRow("research supervisor: share back at 100") << 89 << 10.0 << 5.0
            << QStringList{"rg:mc_rgCategory=0", "spin:mc_sePercent=50", "text:mc_edtVolume=200", "rg:mc_rgCategory=1"} << "5" << "10";
        QTest::newRow("prototype: no category, T1") << 28 << 4.0 << 2.0 << QStringList{} << "4" << "4";
        // Category 1 swaps the norm to Time_2, so both forms give 2.
        QTest::newRow("sketch design: T2") << 26 << 4.0 << 2.0 << QStringList{"rg:mc_rgCategory=1"} << "2" << "2";
        QTest::newRow("working documentation: T2") << 27 << 4.0 << 2.0 << QStringList{"rg:mc_rgCategory=1"} << "2" << "2";
        // Rows 78 (Ukrainian) and 79 (English): Time_1 for an edition, Time_2 for a reissue; rows 80 and 81 likewise.
        QTest::newRow("monograph reissue in English: row 79 Time_2") << 33 << 9.0 << 0.0
            << QStringList{"rg:mc_rgWork=1", "rg:mc_rgLang=1", "text:mc_edtQuantity=2"} << "R79.2" << "R79.2*2";
        QTest::newRow("monograph in English: row 79 Time_1") << 33 << 9.0 << 0.0
            << QStringList{"rg:mc_rgWork=0", "rg:mc_rgLang=1", "text:mc_edtQuantity=1"} << "R79.1" << "R79.1";
        QTest::newRow("monograph in Ukrainian: row 78 Time_1") << 33 << 9.0 << 0.0
            << QStringList{"rg:mc_rgLang=0", "rg:mc_rgWork=0", "text:mc_edtQuantity=2", "spin:mc_sePercent=50"} << "R78.1" << "R78.1";
        QTest::newRow("monograph reissue in Ukrainian: row 78 Time_2") << 33 << 9.0 << 0.0
            << QStringList{"rg:mc_rgLang=0", "rg:mc_rgWork=1", "text:mc_edtQuantity=3"} << "R78.2" << "R78.2*3";
        // Without a choice of work, no row is read and the norm is 0.
        QTest::newRow("monograph without a work: 0") << 33 << 9.0 << 0.0 << QStringList{"rg:mc_rgLang=0"} << "0" << "0";
        // A western-language textbook reads row 81 and multiplies by the quantity 2. A Ukrainian
        // one reads row 80.
        QTest::newRow("textbook in a western language: row 81") << 34 << 9.0 << 0.0
            << QStringList{"rg:mc_rgLang=1", "text:mc_edtQuantity=2"} << "R81.1" << "R81.1*2";
        QTest::newRow("textbook in Ukrainian: row 80") << 34 << 9.0 << 0.0
            << QStringList{"rg:mc_rgLang=0", "text:mc_edtQuantity=1"} << "R80.1" << "R80.1";
        // Reviewing choice 3 takes Time_1 and choice 2 takes Time_2.
        QTest::newRow("reviewing dictionaries: T1") << 44 << 4.0 << 2.0 << QStringList{"rg:mc_rgRecens=3"} << "4" << "4";
        QTest::newRow("reviewing articles: T2") << 44 << 4.0 << 2.0 << QStringList{"rg:mc_rgRecens=2"} << "2" << "2";
        // Category 1 doubles Time_2 (2 × 3 = 6), and the 50 % share halves it to 3.
        QTest::newRow("second stage prize: 2 x T2 x share") << 61 << 4.0 << 3.0
            << QStringList{"rg:mc_rgCategory=1", "spin:mc_sePercent=50"} << "6" << "3";
        QTest::newRow("domestic conference: T2") << 48 << 4.0 << 2.0 << QStringList{"rg:mc_rgCategory=2"} << "2" << "2";
        QTest::newRow("grant abroad: T2") << 7 << 4.0 << 2.0 << QStringList{"rg:mc_rgGet=3"} << "2" << "2";
        // Time_1 1.5 times quantity 3 gives 4.5.
        QTest::newRow("scientific editing: C") << 45 << 1.5 << 0.0 << QStringList{"text:mc_edtQuantity=3"} << "1,5" << "4,5";
        // The second half of the tree: Time_1 10, Time_2 6.
        QTest::newRow("publication: western, co-authored, half share") << 95 << 10.0 << 6.0 << QStringList{"rg:mc_rgLang=1", "rg:mc_rgHelp=0", "spin:mc_sePercent=50"} << "10" << "17,5";
        QTest::newRow("publication: no choices") << 95 << 10.0 << 6.0 << QStringList{"spin:mc_sePercent=50"} << "10" << "5";
        QTest::newRow("publication: Ukrainian, without students") << 95 << 10.0 << 6.0 << QStringList{"rg:mc_rgLang=0", "rg:mc_rgHelp=1"} << "10" << "10";
        QTest::newRow("contract work: performer, volume and share") << 91 << 10.0 << 6.0 << QStringList{"rg:mc_rgCategory=0", "text:mc_edtVolume=200", "spin:mc_sePercent=50"} << "10" << "10";
        // The leader takes Time_2 at the full share: 6 × 200/100 = 12.
        QTest::newRow("contract work: leader takes the whole share") << 91 << 10.0 << 6.0 << QStringList{"rg:mc_rgCategory=0", "text:mc_edtVolume=200", "spin:mc_sePercent=50", "rg:mc_rgCategory=1"} << "6" << "12";
        // A volume that is not a number counts as 0, so the points are 0 while the norm stays 10.
        QTest::newRow("contract work: volume not a number") << 91 << 10.0 << 6.0 << QStringList{"rg:mc_rgCategory=0", "text:mc_edtVolume=abc"} << "10" << "0";
        // National category halves Time_1 (10 / 2 = 5). City category takes Time_2, which is 6.
        QTest::newRow("sports prizes: national halves T1") << 99 << 10.0 << 6.0 << QStringList{"rg:mc_rgCategory=1"} << "5" << "5";
        QTest::newRow("sports prizes: city takes T2") << 99 << 10.0 << 6.0 << QStringList{"rg:mc_rgCategory=2"} << "6" << "6";
        QTest::newRow("competition: no kind, no norm") << 101 << 10.0 << 6.0 << QStringList{} << "0" << "0";
        QTest::newRow("competition: national halves T1") << 101 << 10.0 << 6.0 << QStringList{"rg:mc_rgKind=1"} << "5" << "5";
        // A prize doubles Time_2: 2 × 6 = 12.
        QTest::newRow("challenge: prize doubles T2") << 116 << 10.0 << 6.0 << QStringList{"rg:mc_rgCategory=2"} << "12" << "12";
        // With no rank chosen the norm is 0, even though the node carries Time_1 10.
        QTest::newRow("academic: no choice overrides the tree") << 84 << 10.0 << 6.0 << QStringList{} << "0" << "0";
        QTest::newRow("academic: corresponding member") << 85 << 10.0 << 6.0 << QStringList{"rg:mc_rgRank=1"} << "6" << "6";
        // Category 1 takes Time_2 6, and a 25 % share gives 1.5.
        QTest::newRow("utility model with share") << 74 << 10.0 << 6.0 << QStringList{"rg:mc_rgCategory=1", "spin:mc_sePercent=25"} << "6" << "1,5";
        QTest::newRow("doctoral defence") << 87 << 10.0 << 6.0 << QStringList{"rg:mc_rgCategory=0"} << "10" << "10";
        // Index 7 times norm 10 gives 70.
        QTest::newRow("Hirsch index times norm") << 102 << 10.0 << 6.0 << QStringList{"type:mc_edtIndex=7"} << "10" << "70";
        QTest::newRow("insertion: tree norm") << 110 << 10.0 << 6.0 << QStringList{} << "10" << "10";
        QTest::newRow("games: T1 at reset") << 108 << 10.0 << 6.0 << QStringList{"rg:mc_rgKind=3"} << "10" << "10";
        // The typed index 15 is cut to Time_2 (6), so the points are 6 × 10 = 60. normAndPoints
        // also checks that the box shows 6.
        QTest::newRow("Scopus index cut to T2") << 113 << 10.0 << 6.0 << QStringList{"text:edtAuthorID=123", "type:mc_edtNid=15"} << "10" << "60";
        // Index 4 is below Time_2 (6), so it stays at 4 and gives 40.
        QTest::newRow("Web of Science index below T2") << 114 << 10.0 << 6.0 << QStringList{"text:edtUrl=http://w", "text:mc_edtNid=4"} << "10" << "40";
    }
    void normAndPoints()
    {
        TDialogRecorder dialogs;
        // The helper reports its failures through QTest. The extra checks below stop once it has
        // failed, because the form may then be missing.
        const std::unique_ptr<TfrmCategoryBase> f = CheckNormAndPoints(TCategory::NauiNov, QStringLiteral("верхній вузол"));
        if (QTest::currentTestFailed())
            return;
        const QString form = f->objectName();
        QFETCH(QStringList, steps);
        if (form == u"TfrmNIScopus")
            QCOMPARE(BoxText(f.get(), QStringLiteral("mc_edtNid")), QStringLiteral("6"));
        // Matches the supervisor row. Choosing category 1 at the end sets the share spin back to
        // 100 and hides the share group.
        if (form == u"TfrmNIResearchExt" && steps.last() == u"rg:mc_rgCategory=1") {
            QCOMPARE(f->findChild<QSpinBox *>(QStringLiteral("mc_sePercent"))->value(), 100);
            QVERIFY(f->findChild<QWidget *>(QStringLiteral("gbShare"))->isHidden());
        }
    }

    void saving_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("t1");
        QTest::addColumn<double>("t2");
        QTest::addColumn<QStringList>("steps");
        // An empty warning means the row must be saved. Otherwise the save must be refused with
        // exactly this message.
        QTest::addColumn<QString>("warning"); // empty: saved
        QTest::addColumn<QStringList>("row"); // heading, second heading, variant, description, subtree, result

        const QString nauk = QStringLiteral("TfrmNIPublicNauk");
        QTest::newRow("publication: description alone is mandatory") << nauk << 38 << 4.0 << 2.0 << QStringList{"rg:mc_rgLang=1"}
            << NamedWarning(QStringLiteral("Бібліографічний опис:")) << QStringList{};
        // A URL of spaces adds no piece. The result is 10 because saving sets the record's Time to
        // 10, and there is no share, language or bonus.
        QTest::newRow("publication: no URL, no DOI") << nauk << 38 << 4.0 << 2.0 << QStringList{"text:mc_memName=Стаття", "text:edtUrl=  "} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "вузол 38", "Бібліографічний опис:Стаття", ".2", "10"};
        QTest::newRow("publication: everything") << nauk << 38 << 4.0 << 2.0
            << QStringList{"text:mc_memName=Стаття", "text:edtUrl=http://a", "text:edtDoi=10.1/x", "rg:mc_rgBD=1", "rg:mc_rgLang=1",
                           "rg:mc_rgHelp=0", "spin:mc_sePercent=50", "text:edtImpact=2"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "вузол 38",
                           "Бібліографічний опис:Стаття; Url - http://a; DOI - https://doi.org/10.1/x; Наукометричні БД:Web of Sciense; "
                           "Мова публікації:західноєвропейська; у співавторстві зі студентами", ".2", "117.5"};
        QTest::newRow("professional journal: co-authorship required") << "TfrmNIPublicFax" << 39 << 4.0 << 2.0 << QStringList{"text:mc_memName=С"}
            << NamedWarning(QStringLiteral("Співавторство зі студентами:")) << QStringList{};
        QTest::newRow("foreign conference: database required") << "TfrmNIConfTask" << 48 << 4.0 << 2.0
            << QStringList{"rg:mc_rgCategory=0", "text:mc_memEvent=E", "text:mc_memTalk=T", "text:mc_memAuthors=A", "text:mc_edtPlace=P"}
            << NamedWarning(QStringLiteral("Наукометричні БД:")) << QStringList{};
        // Switching to domestic after choosing a database drops the database from both the check
        // and the text. The result is Time_2, which is 2.
        QTest::newRow("conference switched to domestic: database dropped") << "TfrmNIConfTask" << 48 << 4.0 << 2.0
            << QStringList{"rg:mc_rgCategory=0", "rg:mc_rgBD=0", "rg:mc_rgCategory=2", "text:mc_memEvent=E", "text:mc_memTalk=T",
                           "text:mc_memAuthors=A", "text:mc_edtPlace=P", "tick:dtpDate"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "всеукраїнських",
                           "Назва заходу E; Назва доповіді - T; Автори - A; Місце проведення - P; Дата проведення: 15.03.2018 ", ".1", "2"};
        // A foreign conference with a database takes Time_1 (4). The URL piece follows " ; " with
        // a space before the semicolon.
        QTest::newRow("foreign conference with database and URL") << "TfrmNIConfTask" << 48 << 4.0 << 2.0
            << QStringList{"rg:mc_rgCategory=0", "rg:mc_rgBD=2", "text:mc_memEvent=E", "text:mc_memTalk=T", "text:mc_memAuthors=A",
                           "text:mc_edtPlace=P", "text:edtUrl=u"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "закордонних",
                           "Наукометричні БД: - Copernik для гуманітарних; Назва заходу E; Назва доповіді - T; Автори - A; Місце проведення - P ; Url - u",
                           ".1", "4"};
        // A reissue writes "Перевидання" as the second heading and subtree ".1б". Its points are
        // row 78 Time_2 times quantity 2.
        QTest::newRow("monograph reissue: Cyrillic mark, letter number") << "TfrmNIReleaseMonograph" << 33 << 4.0 << 2.0
            << QStringList{"rg:mc_rgWork=1", "rg:mc_rgMaterial=1", "rg:mc_rgLang=0", "text:mc_memDescr=Підручник", "text:mc_edtQuantity=2",
                           "text:mc_edtNum=7", "tick:mc_dtGive"} << QString()
            << QStringList{"верхній вузол", "Перевидання", "підручників з грифом МОН України",
                           "Підручник  українською мовою; № листа МОН 7; дата 15.03.2018", ".1б", "R78.2*2"};
        QTest::newRow("textbook: caption follows the kind") << "TfrmNIEditionTextBooks" << 34 << 4.0 << 2.0
            << QStringList{"rg:mc_rgLang=0", "rg:mc_rgKind=0", "text:mc_memDescr=Опис", "text:edtUrl=u", "text:mc_edtNum=3",
                           "tick:mc_dtpDate", "text:mc_edtQuantity=1"} << QString()
            << QStringList{"верхній вузол", "Видання", "монографій з грифом університету",
                           "Опис  українською мовою; Url - u; Ухвалено методичною радою № 3; дата 15.03.2018", ".1а", "R80.1"};
        QTest::newRow("prototype: fixed variant") << "TfrmNINDDKRResult" << 28 << 4.0 << 2.0
            << QStringList{"text:mc_memName=Зразок", "text:mc_memImpl=Завод", "text:mc_edtNum=1", "tick:mc_dtpDate"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "дослідний зразок",
                           "Назва розробки - Зразок; Впроваджено у - Завод; Акт затвердження № 1 від 15.03.2018", ".3", "4"};
        QTest::newRow("technical proposals: category required") << "TfrmNINDDKRResult" << 26 << 4.0 << 2.0
            << QStringList{"text:mc_memName=Зразок", "text:mc_memImpl=Завод", "text:mc_edtNum=1", "tick:mc_dtpDate"}
            << NamedWarning(QStringLiteral("Категорія:")) << QStringList{};
        QTest::newRow("working documentation: РКД") << "TfrmNINDDKRResultRKD" << 27 << 4.0 << 2.0
            << QStringList{"rg:mc_rgCategory=1", "text:mc_memName=Н", "text:mc_memImpl=В", "text:mc_edtNum=2", "tick:mc_dtpDate"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "РКД",
                           "Назва розробки - Н; Впроваджено у - В; Акт затвердження № 2 від 15.03.2018", ".3", "2"};
        // The first heading is empty, and the foreign doctoral student gives 2 × Time_1 = 8.
        QTest::newRow("leadership of a foreign doctoral student") << "TfrmNILeadership" << 9 << 4.0 << 2.0
            << QStringList{"rg:mc_rgCategory=2", "rg:mc_rgLead=1", "text:mc_memName=Іваненко"} << QString()
            << QStringList{"", "батьківський вузол", "керівництво докторантом іноземним", "ПІБ: Іваненко", "", "8"};
        // Volume 219 lies between the thresholds 218 and 220, so row 119 gives the result.
        QTest::newRow("licence sale") << "TfrmNISaleLicense" << 21 << 4.0 << 2.0
            << QStringList{"text:mc_memLicense=Л", "text:mc_memBuyer=П", "text:mc_edtDocKind=Договір", "text:mc_edtNum=5", "tick:mc_dtpDate",
                           "text:mc_edtVolume=219"} << QString()
            << QStringList{"", "вузол 21", "",
                           "Назва ліцензії - Л; Реквізити покупця - П; Документ з продажу. Вид документу - Договір; № 5; Дата 15.03.2018; Обсяг виконання 219 тис. грн.",
                           "", "R119.2"};
        QTest::newRow("tender on request: customer required") << "TfrmNINDDKR" << 13 << 4.0 << 2.0
            << QStringList{"text:mc_memName=М", "rg:mc_rgConduct=1"} << NamedWarning(QStringLiteral("Назва організації замовника теми:")) << QStringList{};
        // The customer and number pieces appear only because those boxes were filled.
        QTest::newRow("tender: optional pieces only when filled") << "TfrmNINDDKR" << 13 << 4.0 << 2.0
            << QStringList{"text:mc_memName=М", "rg:mc_rgConduct=1", "text:mc_memCustomer=Замовник", "text:edtNum=4"} << QString()
            << QStringList{"батьківський вузол", "Тендерна пропозиція на виконання НДДКР", "",
                           "Назва матеріалів: М; Номер - 4; Організація - Замовник", ".1б", "4"};
        QTest::newRow("honorary title without date") << "TfrmNIGiveRankMin" << 6 << 4.0 << 2.0 << QStringList{"text:mc_edtName=Заслужений"} << QString()
            << QStringList{"", "Отримання почесного звання Міністерств, відомств", "", "Заслужений", ".1", "4"};
        // The date piece is added only when the date box is ticked.
        QTest::newRow("honorary title with date") << "TfrmNIGiveRankMin" << 6 << 4.0 << 2.0 << QStringList{"text:mc_edtName=Заслужений", "tick:dtpDate"} << QString()
            << QStringList{"", "Отримання почесного звання Міністерств, відомств", "", "Заслужений; Дата отримання 15.03.2018", ".1", "4"};
        QTest::newRow("opponent with theme") << "TfrmNIOppose" << 43 << 4.0 << 2.0
            << QStringList{"rg:mc_rgCategory=1", "text:mc_memName=Петренко", "text:memTheme=Тема", "tick:mc_dtpDate"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "опонування докторської дисертації",
                           "ПІБ дисертанта - Петренко; тема - Тема; Дата: 15.03.2018", ".3", "2"};
        QTest::newRow("students at a conference: URL without space") << "TfrmNIStudentControlConf" << 60 << 4.0 << 2.0
            << QStringList{"text:mc_edtEvent=Конф", "text:mc_memStudents=С", "text:mc_memTalk=Д", "text:edtUrl=u"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "вузол 60", "Назва заходу - Конф; ПІБ студента(ів) - С; Назва доповіді - Д ;Url - u",
                           ".2", "4"};
        QTest::newRow("olympiad prize: leading space") << "TfrmNIPrepStud" << 61 << 4.0 << 2.0
            << QStringList{"rg:mc_rgCategory=0", "text:mc_edtOlymp=О", "text:mc_edtQuantity=2", "text:mc_memStudents=С", "text:mc_edtPlace=1"}
            << QString()
            << QStringList{"батьківський вузол", "вузол 61", "I етапу Всеукраїнського конкурсу студентських наукових робіт",
                           " Назва олімпіади - О; ПІБ студента(ів) - С; Призове місце - 1", ".3", "2"};
        const QString zag = QStringLiteral("TfrmNIPublicZagran");
        // A 50 % share of norm 10 gives 5.
        QTest::newRow("publication: caption and memo only") << zag << 95 << 10.0 << 6.0 << QStringList{"text:mc_memName=Стаття", "text:edtUrl=  ", "spin:mc_sePercent=50"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "вузол 95", "Бібліографічний опис:Стаття", ".2", "5"};
        // At the full share with western language and co-authorship: 10 × 1.5 + 10 = 25.
        QTest::newRow("publication: every appendix") << zag << 95 << 10.0 << 6.0
            << QStringList{"text:mc_memName=Стаття", "text:edtUrl=http://a", "text:edtDoi=10.1/x", "rg:mc_rgLang=1", "rg:mc_rgHelp=0"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "вузол 95",
                           "Бібліографічний опис:Стаття; Url - http://a; DOI - https://doi.org/10.1/x; Мова публікації:західноєвропейська; у співавторстві зі студентами",
                           ".2", "25"};
        QTest::newRow("publication: description missing") << zag << 95 << 10.0 << 6.0 << QStringList{"rg:mc_rgLang=1"} << NamedWarning(QStringLiteral("Бібліографічний опис:")) << QStringList{};
        // The subtree is saved as "1", without a leading point.
        QTest::newRow("best diploma: subtree without the point") << "TfrmNIStudentControlBestDip" << 70 << 10.0 << 6.0
            << QStringList{"text:mc_edtContest=К", "text:mc_memStudents=С", "text:mc_memWork=Р"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "вузол 70", "Назва конкурсу - К; ПІБ студента(ів) - С; Назва роботи - Р", "1", "10"};
        // Only the contest is filled, and the warning names the first empty field, the students.
        QTest::newRow("best diploma: first empty named") << "TfrmNIStudentControlBestDip" << 70 << 10.0 << 6.0
            << QStringList{"text:mc_edtContest=К"} << NamedWarning(QStringLiteral("ПІБ студента(ів)")) << QStringList{};
        QTest::newRow("magazine: trailing space") << "TfrmNIPublicMagazin" << 100 << 10.0 << 6.0
            << QStringList{"text:mc_memStudents=С", "text:mc_edtJournalNum=3", "text:mc_edtJournalName=Ж", "text:mc_memArticle=А"} << QString()
            << QStringList{"батьківський вузол", "вузол 100", "", "ПІБ студента(ів): С; Журнал № 3; Назва: Ж; Назва статті А ", ".3", "10"};
        QTest::newRow("sports prizes: team relabels the name") << "TfrmNIPrepPriz" << 99 << 10.0 << 6.0
            << QStringList{"rg:mc_rgCategory=0", "rg:mc_rgWinners=1", "text:mc_edtCountry=Польща", "text:mc_edtOlymp=О", "text:mc_edtName=Т", "text:mc_edtPlace=2"} << QString()
            << QStringList{"батьківський вузол", "вузол 99", "міжнародних команда",
                           "Назва країни - Польща; Назва олімпіади - О; Назва команди - Т; Призове місце - 2", ".3", "10"};
        // Category 2 (a prize) requires a prize place. The final (category 1) below does not ask
        // for one and saves Time_2, which is 6.
        QTest::newRow("challenge: prize place asked only for a prize") << "TfrmNIVantorChallenge" << 116 << 10.0 << 6.0
            << QStringList{"rg:mc_rgCategory=2", "text:mc_memWork=Р", "text:mc_memStudents=С"} << NamedWarning(QStringLiteral("Призове місце")) << QStringList{};
        QTest::newRow("challenge: final without a place") << "TfrmNIVantorChallenge" << 116 << 10.0 << 6.0
            << QStringList{"rg:mc_rgCategory=1", "text:mc_memWork=Р", "text:mc_memStudents=С"} << QString()
            << QStringList{"", "батьківський вузол", "вузол 116", "Категорія: вихід у фінал конкусу ; Назва роботи: Р; ПІБ студента(ів): С", "", "6"};
        QTest::newRow("open source: two spaces before the date") << "TfrmCreateOpenSource" << 104 << 10.0 << 6.0
            << QStringList{"text:mc_memUrl=http://g", "text:mc_edtNum=5", "tick:mc_dtDate"} << QString()
            << QStringList{"батьківський вузол", "вузол 104", "", "URL: http://g; № протоколу вченої ради факультету 5;  Дата протоколу: 15.03.2018", ".9", "10"};
        QTest::newRow("academic: kind's suffix on the variant") << "TfrmNIGiveRankAcademic" << 85 << 10.0 << 6.0
            << QStringList{"rg:mc_rgRank=0", "text:mc_memAcademy=А", "tick:mc_dtDate"} << QString()
            << QStringList{"", "Отримання звання академіка (чл. кореспондента)", "звання академіка; Академії наук (недержавної)",
                           "Назва академії: А; Дата отримання 15.03.2018", ".5", "10"};
        QTest::newRow("honorary doctor: date unticked") << "TfrmNIGiveRating" << 82 << 10.0 << 6.0
            << QStringList{"rg:mc_rgRank=0", "text:mc_edtUniversity=У"} << NamedWarning(QStringLiteral("Дата отримання")) << QStringList{};
        QTest::newRow("honorary doctor: heading label as heading 2") << "TfrmNIGiveRating" << 82 << 10.0 << 6.0
            << QStringList{"rg:mc_rgRank=1", "text:mc_edtUniversity=У", "tick:mc_dtDate"} << QString()
            << QStringList{"", "Отримання звання почесного доктора, професора іноземного університету", "почесний професор іноземного університету",
                           "У Дата отримання 15.03.2018", ".4", "10"};
        // Without a ticked date the description stays empty, while the variant still follows the
        // rank.
        QTest::newRow("university title without a date: no description") << "TfrmNIGiveRank" << 77 << 10.0 << 6.0
            << QStringList{"rg:mc_rgRank=1"} << QString()
            << QStringList{"", "Отримання почесного звання університету", "молодий викладач-дослідник", "", ".3", "10"};
        QTest::newRow("defence: node name, label and date") << "TfrmNIPostDoctoralExt" << 88 << 10.0 << 6.0
            << QStringList{"rg:mc_rgCategory=1", "text:mc_memName=Петренко", "tick:dtDate"} << QString()
            << QStringList{"верхній вузол", "", "захист ДФ/кандидатської дисертації",
                           "вузол 88; ПІБ здобувача,аспіранта (доктранта): Петренко; Дата захисту: 15.03.2018", "", "6"};
        // Request conduct (1) writes only that group's pieces, so the registration number 77 from
        // the other group is left out.
        QTest::newRow("search study: only the chosen group's pieces") << "TfrmNISearchStudy" << 93 << 10.0 << 6.0
            << QStringList{"text:mc_memName=Д", "rg:mc_rgConduct=1", "text:edtRegNum=77", "text:memCustomer=Завод", "text:edtOrderNum=4"} << QString()
            << QStringList{"батьківський вузол", "вузол 93", "За заявками", "Назва досліджень - Д; Назва організації - Завод; № реєстрації - 4", ".7", "10"};
        QTest::newRow("candidate exam with date") << "TfrmNICandEks" << 73 << 10.0 << 6.0
            << QStringList{"text:mc_edtExam=Філософія", "tick:dtDate"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "вузол 73", "Дата складання: 15.03.2018; Назва екзамену: Філософія", "", "10"};
        // Index 3 times norm 10 gives 30.
        QTest::newRow("Hirsch index: label and value") << "TfrmNIFirshIndex" << 102 << 10.0 << 6.0
            << QStringList{"text:mc_edtIndex=3"} << QString()
            << QStringList{"", "вузол 102", "", "Бал індекса: 3", "", "30"};
        // A URL alone is enough, and the Author ID piece is written empty. Index 2 times 10 gives
        // 20.
        QTest::newRow("Scopus: URL spares the Author ID") << "TfrmNIScopus" << 113 << 10.0 << 6.0
            << QStringList{"text:edtUrl=http://s", "text:mc_edtNid=2"} << QString()
            << QStringList{"", "батьківський вузол", "вузол 113", "Url: http://s; Author ID: ", "", "20"};
        QTest::newRow("Scopus: neither URL nor Author ID") << "TfrmNIScopus" << 113 << 10.0 << 6.0
            << QStringList{} << NamedWarning(QStringLiteral("Author ID")) << QStringList{};
        QTest::newRow("insertion: always complete") << "TfrmNIInserVelsa" << 110 << 10.0 << 6.0 << QStringList{} << QString()
            << QStringList{"", "вузол 110", "", "", "", "10"};
    }
    void saving()
    {
        QFETCH(QString, form);
        QFETCH(int, kind);
        QFETCH(double, t1);
        QFETCH(double, t2);
        QFETCH(QStringList, steps);
        QFETCH(QString, warning);
        QFETCH(QStringList, row);
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, form, Node(kind, t1, t2)));
        // Gives the publication record a Time of 10 whatever the node says. The publication rows
        // therefore compute from 10, not from Time_1 4.
        if (form == u"TfrmNIPublicNauk")
            f->SetField(TRecordField::Time, 10.0);
        Drive(f.get(), steps);
        CheckSave(f.get(), TCategory::NauiNov, kind, steps, dialogs, warning, row);
        // The next publication starts from the reset coefficients: language 1, no bonus, no impact factor.
        if (form == u"TfrmNIPublicNauk" && warning.isEmpty()) {
            QCOMPARE(BoxText(f.get(), QStringLiteral("edtImpact")), QString());
            QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtResult")), PointsText(10.0 * ShareAfterSave(TCategory::NauiNov, form, steps) / 100));
        }
    }

    // The record lives on between saves: a description written only with a ticked date must not
    // carry the previous entry's date into the next one.
    void dateOnlyDescriptionIsNotCarriedOver()
    {
        TDialogRecorder dialogs;
        // A single form instance saves twice, so the second save reuses the record left by the
        // first.
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, QStringLiteral("TfrmNIGiveRank"), Node(77, 10, 6)));
        Drive(f.get(), {QStringLiteral("rg:mc_rgRank=0"), QStringLiteral("tick:dtDate")});
        QVERIFY(f->SaveData());
        f->findChild<TDatePicker *>(QStringLiteral("dtDate"))->SetChecked(false);
        Drive(f.get(), {QStringLiteral("rg:mc_rgRank=1")});
        QVERIFY(f->SaveData());
        // Newest row first. The first row read is the second save, which had no ticked date and so
        // no description.
        TQuery q(QStringLiteral("SELECT Name_Work_kind, Work_kind FROM NAUINOV ORDER BY Id_NAUINOV DESC"));
        q.Open();
        QVERIFY(q.Field(0).isNull());
        QCOMPARE(q.Field(1).toString(), QStringLiteral("молодий викладач-дослідник"));
        q.Next();
        // The earlier save kept its date-only description, which starts with a space.
        QCOMPARE(q.Field(0).toString(), QStringLiteral(" Дата отримання 15.03.2018"));
    }

    // One current row is shown. No row, or two current rows, leaves the profile box empty.
    void scholarProfile_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one profile") << QStringList{"https://scholar/p1"} << "https://scholar/p1";
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("two current rows") << QStringList{"a", "b"} << "";
    }
    void scholarProfile()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, shown);
        // SetProfile keys the rows on the post id, so the person needs a real one.
        QVERIFY(CurrentPerson().FPosadaId > 0);
        SetProfile(CurrentPerson().FPosadaId, stored);
        TDialogRecorder dialogs;
        // Time_1 is 2 and Time_2 is 5. Time_2 caps the index and Time_1 is the norm per index
        // point.
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, QStringLiteral("TfrmNIScholar"), Node(112, 2, 5)));
        QCOMPARE(f->lblFrmCaption()->text(), QStringLiteral("вузол 112"));
        auto *profile = f->findChild<QLineEdit *>(QStringLiteral("mc_edtScholarID"));
        auto *index = f->findChild<QLineEdit *>(QStringLiteral("mc_edtNid"));
        QCOMPARE(profile->text(), shown);
        // The index box is enabled only while a profile is present.
        QCOMPARE(index->isEnabled(), !shown.isEmpty());
        if (shown.isEmpty()) {
            // Without a profile the save is refused, and the warning names the profile field.
            // Typing a profile enables the index.
            QVERIFY(!f->SaveData());
            QCOMPARE(dialogs.Messages.last().Text, NamedWarning(QStringLiteral("Особистий профіль в Google Scholar")));
            Drive(f.get(), {QStringLiteral("text:mc_edtScholarID=typed")});
            QVERIFY(index->isEnabled());
        }
        // The typed 9 is cut to Time_2 (5), and the points are 2 × 5 = 10.
        Drive(f.get(), {QStringLiteral("type:mc_edtNid=9")});
        QCOMPARE(index->text(), QStringLiteral("5"));
        QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtResult")), QStringLiteral("10"));
        // Emptying the profile empties and disables the index.
        Drive(f.get(), {QStringLiteral("text:mc_edtScholarID= ")});
        QVERIFY(!index->isEnabled());
        QCOMPARE(index->text(), QString());
        QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtResult")), QStringLiteral("0"));
        // Leaves the post without profile rows for the tests that follow.
        SetProfile(CurrentPerson().FPosadaId, {});
    }

    void readableFormula_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("info");
        QTest::newRow("publication with impact factor") << "TfrmNIPublicNauk" << 38
            << "((\"Норматив\"*(\"Частка авторського внеску [%]\"/100))*Коеф. мови публікації)+Коеф. співавторства + (Impact factor (IF) *50)"
            << kPublicationInfo;
        QTest::newRow("conference talk") << "TfrmNIConfTalk" << 49
            << "\"Норматив\" * (\"Частка авторського внеску [%]\" / 100) * Коеф. мови публікації" << kConferenceInfo;
        QTest::newRow("foreign publication") << "TfrmNIPublicZagran" << 95
            << "((\"Норматив\"*(\"Частка авторського внеску [%]\"/100))*Коеф. мови публікації)+Коеф. співавторства" << kPublicationInfo;
    }
    void readableFormula()
    {
        QFETCH(QString, form);
        QFETCH(int, kind);
        QFETCH(QString, formula);
        QFETCH(QString, info);
        TDialogRecorder dialogs;
        // Norm 10 with Time_2 0. FormulaToHRF is offered only by the scientific-innovative base
        // class, hence the cast.
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, form, Node(kind, 10, 0)));
        auto *ni = dynamic_cast<TfrmNICustomBase *>(f.get());
        QVERIFY(ni);
        QCOMPARE(ni->FormulaToHRF(), formula);
        // Opening the form shows only its information text.
        QCOMPARE(dialogs.Texts(), QStringList{info});
    }

    void scientometricReader()
    {
        TQuery ins(QStringLiteral("INSERT INTO cScientometricData (Posada_ID, ORCID, ProfileGoogleScholar, vcActuality) VALUES (:P, :O, :G, :A)"));
        auto add = [&](int post, const QString &orcid, const QString &profile, int actuality) {
            ins.Param(QStringLiteral("P"), post).Param(QStringLiteral("O"), orcid).Param(QStringLiteral("G"), profile).Param(QStringLiteral("A"), actuality);
            ins.ExecSQL();
        };
        add(9001, QStringLiteral("0000-0001"), QStringLiteral("scholar/a"), 0);
        add(9001, QStringLiteral("0000-0000"), QStringLiteral("scholar/old"), 1); // a replaced row does not count
        add(9002, QStringLiteral("x"), QStringLiteral("p1"), 0);
        add(9002, QStringLiteral("y"), QStringLiteral("p2"), 0); // two current rows: none is trusted
        TDBScieceInfo info;
        QCOMPARE(info.GetPrifileGoogleSchByPosadaID(9001), QStringLiteral("scholar/a"));
        QCOMPARE(info.GetORCIDByPosadaID(9001), QStringLiteral("0000-0001"));
        // Two current rows for one post give no answer, and an unknown post gives an empty string.
        QCOMPARE(info.GetPrifileGoogleSchByPosadaID(9002), QString());
        QCOMPARE(info.GetORCIDByPosadaID(9003), QString());
        // IntegerOrZero ignores surrounding spaces.
        QCOMPARE(NauiNovHooks::IntegerOrZero(QStringLiteral(" 3 ")), 3);
    }
    // With KELVARO_SCREENSHOTS naming a folder, a few forms are saved there as pictures.
    void screenshots()
    {
        // Runs only when the environment variable names a folder. Otherwise the test is skipped.
        const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (dir.isEmpty())
            QSKIP("KELVARO_SCREENSHOTS not set");
        TDialogRecorder dialogs;
        const std::pair<const char *, int> forms[] = {{"TfrmNISearchStudy", 93}, {"TfrmNIPrepPriz", 99},
                                                      {"TfrmNIScholar", 112}, {"TfrmNIPublicZagran", 95}, {"TfrmOlimpGames", 108}};
        for (const auto &[id, kind] : forms) {
            std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, QLatin1String(id), Node(kind, 10, 6)));
            // Request conduct shows the group of boxes that only appears for that choice, so it is
            // included in the picture.
            if (kind == 93)
                Drive(f.get(), {QStringLiteral("rg:mc_rgConduct=1")});
            // Each form is saved as <form id>.png in the folder.
            QVERIFY(f->grab().save(dir + QLatin1Char('/') + QLatin1String(id) + QStringLiteral(".png")));
        }
    }

    void linkCaptions()
    {
        using namespace NauiNovPartB;
        // LinkAddressOf returns the text between the first pair of double quotes. A missing
        // closing quote, or nothing between the quotes, gives an empty string.
        QCOMPARE(LinkAddressOf(QStringLiteral("Інструкція: \"https://x/y\" тут")), QStringLiteral("https://x/y"));
        QCOMPARE(LinkAddressOf(QStringLiteral("без адреси \"")), QString());
        QCOMPARE(LinkAddressOf(QStringLiteral("порожня \"\" адреса")), QString());
        TDialogRecorder dialogs;
        // An empty address cannot be opened: the call returns false and shows one message.
        QVERIFY(!OpenCaptionLink(QStringLiteral("порожня \"\" адреса"), nullptr));
        QCOMPARE(dialogs.Texts(), QStringList{QStringLiteral("Неможливо відкрити посилання.")});
        // Every scientometric form offers its instructions with an address.
        for (const char *id : {"TfrmNIScholar", "TfrmNIScopus", "TfrmNIWebScience"}) {
            std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, QLatin1String(id), Node(112, 1, 1)));
            auto *link = f->findChild<QLabel *>(QStringLiteral("lnkInstructions"));
            QVERIFY2(link, id);
            // The instructions label of each scientometric form carries an https address between
            // quotes.
            QVERIFY(LinkAddressOf(link->text()).startsWith(QStringLiteral("https://")));
        }
    }

    // Every branch of every norm expression that reads a parameter row (rows with norms of their own).
    void everyNormRowBranch_data()
    {
        // Each row gives the kind, the steps and the parameter-row expression expected as the
        // norm.
        AddNormRowColumns();
        // Volume 1 is at or below 218, so the first branch (row 118) applies.
        QTest::newRow("licence up to the lower bound") << 21 << QStringList{"text:mc_edtVolume=1"} << "R118.2";
        QTest::newRow("licence between the bounds") << 21 << QStringList{"text:mc_edtVolume=219"} << "R119.2";
        // 100000 is above 220, so the last branch (row 120) applies.
        QTest::newRow("licence above the upper bound") << 21 << QStringList{"text:mc_edtVolume=100000"} << "R120.2";
        QTest::newRow("monograph, Ukrainian, work 1") << 33 << QStringList{"rg:mc_rgLang=0", "rg:mc_rgWork=0"} << "R78.1";
        QTest::newRow("monograph, Ukrainian, work 2") << 33 << QStringList{"rg:mc_rgLang=0", "rg:mc_rgWork=1"} << "R78.2";
        QTest::newRow("monograph, foreign, work 1") << 33 << QStringList{"rg:mc_rgLang=1", "rg:mc_rgWork=0"} << "R79.1";
        QTest::newRow("monograph, foreign, work 2") << 33 << QStringList{"rg:mc_rgLang=1", "rg:mc_rgWork=1"} << "R79.2";
        QTest::newRow("textbook edition, Ukrainian") << 34 << QStringList{"rg:mc_rgLang=0"} << "R80.1";
        QTest::newRow("textbook edition, foreign") << 34 << QStringList{"rg:mc_rgLang=1"} << "R81.1";
    }
    void everyNormRowBranch() { CheckNormRow(TCategory::NauiNov, QStringLiteral("верхній вузол")); }
};

QTEST_MAIN(TestNauiNovForms)
#include "tst_nauinovforms.moc"
