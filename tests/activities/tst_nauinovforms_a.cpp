// Scientific-innovative kind forms (ranks, research, editions, publications, conferences, work with
// students): every entry built from the catalogue, points after each value, completeness warnings,
// the texts and points of the saved row, the readable formula, and the scientometric reader.
#include "activities/kindcatalogue.h"
#include "activities/kindengine.h"
#include "activities/nauinov/common.h"
#include "db/query.h"
#include "kinds_helper.h"
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Builds the tree node that opens a form for the given kind, with norms t1 and t2 and the heading
// "верхній вузол"; saved rows expect that heading in their first column, or in none when the form
// leaves it out.
TKindNode Node(int kind, double t1, double t2) { return MakeNode(kind, t1, t2, QStringLiteral("верхній вузол")); }

// Identifiers of the forms in this half; catalogueWalk requires each one to be known to the
// catalogue and reached by at least one kind through the dispatch table.
const QStringList kForms{
    "TfrmNIRank", "TfrmNIReceivingRank", "TfrmNIGiveRankMin", "TfrmNIGiveGrant", "TfrmNILeadership", "TfrmNIDesertation",
    "TfrmNINDDKR", "TfrmNIResearch", "TfrmNIInnovProj", "TfrmNISaleLicense", "TfrmNIResultNDDKR", "TfrmNINDDKRPremia",
    "TfrmNINDDKRResult", "TfrmNINDDKRResultRKD", "TfrmNICheckingNDDKR", "TfrmNIReleaseMonograph", "TfrmNIEditionTextBooks",
    "TfrmNIEditionOther", "TfrmNIElectronPublication", "TfrmNIPublicNauk", "TfrmNIPublicFax", "TfrmNIExpertise", "TfrmNIOppose",
    "TfrmNIRecensMono", "TfrmNIPubNaukEdition", "TfrmNIConfTask", "TfrmNIConfTalk", "TfrmNIConfTalkSimp", "TfrmNIExibion",
    "TfrmNIExibitionUA", "TfrmNIGiveStud", "TfrmNIControlNDDKR", "TfrmNIStudentContol", "TfrmNIStudentControlConf", "TfrmNIPrepStud"};

// Every formula text a kind of these forms may report; the match is exact string equality, so the
// spacing inside each text matters as much as the operators.
const QStringList kFormulaTexts{
    "TimeNI", "TimeNI * (QuantityPercentNI / 100)", "TimeNI*QuantityNI*(QuantityPercentNI/100)",
    "TimeNI * QuantityNI * (QuantityPercentNI / 100)", "TimeNI * QuantityNI", "((TimeNI * QuantityNI)/100)*(QuantityPercentNI/100)",
    "TimeNI * (QuantityPercentNI / 100) * Multiplayer", "((TimeNI*(QuantityPercentNI/100))*Multiplayer)+Help",
    "((TimeNI*(QuantityPercentNI/100))*Multiplayer)+Help + (ImpactFactor*50)"};

// Information text that all six publication forms must carry under onShow.info; it is also the
// only dialog expected when one of them opens.
const QString kPublicationInfo = QStringLiteral(
    "Враховується лише наукові публікації із зазначенням місця робот автора - Орнат ім. Ярвеня Ванторого (можливо поряд з іншими установами)");
// Same rule for the three conference and exhibition forms, with their own wording.
const QString kConferenceInfo = QStringLiteral(
    "Враховується участь у наукових конференціях і висновках із зазначенням місця роботи автора - Орнат ім. Ярвеня Ванторого(можливо поряд з іншими установами)");



// Looks up a line edit by object name and reads its text; the result is used unchecked, so the
// named widget must exist on the form.
QString ShownText(TfrmCategoryBase *f, const char *name) { return f->findChild<QLineEdit *>(QLatin1String(name))->text(); }

const QString kShort = QStringLiteral("Збереження є неможливим, існують пусті обов’язкові поля");
// Expected warning for an empty mandatory field: the short refusal, a colon, two line breaks, then
// the field's label exactly as the form shows it.
QString Named(const QString &label) { return kShort + QStringLiteral(": \n\n") + label; }

} // namespace

// FDir lives as long as the test object, so the kinds database prepared in it at start stays in
// place for every slot, and rows saved by one slot are still there for later ones.
class TestNauiNovFormsA : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    // Runs once before any slot; all forms below read their catalogue and reference data from this
    // database.
    void initTestCase() { PrepareKindsDatabase(FDir.path()); }

    // Every form of this half is dispatched, builds for each of its kinds, and its expressions,
    // formats and formula text are sound.
    void catalogueWalk()
    {
        const TKindCatalogue &cat = TKindCatalogue::Get(TCategory::NauiNov);
        // When this variable names a directory, every built form is also grabbed to a PNG there,
        // named form_kind; an unset or empty variable skips the grab.
        const QString shots = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        for (const QString &id : kForms) {
            QVERIFY2(cat.HasForm(id), qPrintable(id));
            // The dispatch table maps kind ids to form ids, so keys(id) collects every kind that
            // opens this form; the inner loop then builds the form once per kind.
            const QList<int> kinds = cat.Dispatch().keys(id);
            QVERIFY2(!kinds.isEmpty(), qPrintable(id));
            for (int kind : kinds) {
                // Created before the form so that any dialog shown while the form opens is
                // recorded too.
                TDialogRecorder dialogs;
                std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, id, Node(kind, 4, 2)));
                const QString where = QStringLiteral("%1 (%2)").arg(id).arg(kind);
                QCOMPARE(f->objectName(), id);
                QVERIFY2(!f->lblFrmCaption()->text().isEmpty(), qPrintable(where));
                QVERIFY(f->findChild<QLineEdit *>(QStringLiteral("fc_edtPoints")));
                QVERIFY(f->findChild<QPushButton *>(QStringLiteral("btnShowFormula")));
                // The engine is checked per kind because expressions, text templates and formula
                // text come from the kind's spec, not from the form alone.
                TKindEngine *e = KindEngineOf(f.get());
                const QStringList badExpr = e->CheckExpressions();
                QVERIFY2(badExpr.isEmpty(), qPrintable(where + QStringLiteral(": ") + badExpr.join(QStringLiteral("; "))));
                const QStringList badFmt = e->CheckTemplates();
                QVERIFY2(badFmt.isEmpty(), qPrintable(where + QStringLiteral(": ") + badFmt.join(QStringLiteral("; "))));
                // FormulaText must be one of the known texts above, so a kind cannot quietly
                // switch to an unlisted formula.
                QVERIFY2(kFormulaTexts.contains(e->FormulaText()), qPrintable(where));
                // Mandatory inputs exist and the texts compose on an empty form.
                QVERIFY(e->IsAllNotComplete([](const QString &) {}));
                // BeforeSave runs even on an empty form and must copy the node's kind into the
                // record's KindId field.
                e->BeforeSave();
                QCOMPARE(f->Field(TRecordField::KindId).toInt(), kind);
                // Only the information dialogs of the publication and conference forms.
                QStringList expected;
                // The expected dialogs come from the form's own spec: its onShow.info text if it
                // has one, otherwise nothing, so forms without it must show no dialog at all.
                const QString info = e->Spec().value(QStringLiteral("onShow")).toObject().value(QStringLiteral("info")).toString();
                if (!info.isEmpty())
                    expected << info;
                QCOMPARE(dialogs.Texts(), expected);
                // Screenshots are taken only after all checks on this kind have passed, and a
                // failed save fails the test.
                if (!shots.isEmpty())
                    QVERIFY(f->grab().save(QDir(shots).filePath(QStringLiteral("%1_%2.png").arg(id).arg(kind))));
            }
        }
        // Pins the catalogue wording for the publication forms directly, so a changed info text is
        // caught even though the dialog comparison above would follow the change.
        for (const char *id : {"TfrmNIPublicNauk", "TfrmNIPublicFax", "TfrmNIReleaseMonograph", "TfrmNIEditionTextBooks",
                                  "TfrmNIEditionOther", "TfrmNIElectronPublication"})
            QCOMPARE(cat.Form(id).value(QStringLiteral("onShow")).toObject().value(QStringLiteral("info")).toString(), kPublicationInfo);
        // The same pin for the conference and exhibition forms.
        for (const char *id : {"TfrmNIConfTalk", "TfrmNIExibion", "TfrmNIExibitionUA"})
            QCOMPARE(cat.Form(id).value(QStringLiteral("onShow")).toObject().value(QStringLiteral("info")).toString(), kConferenceInfo);
    }

    // Each row opens one form for one kind with norms t1 and t2, applies the steps in order, and
    // gives the expected norm and points as shown on screen, with a decimal comma.
    void normAndPoints_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("t1");
        QTest::addColumn<double>("t2");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("norm");
        QTest::addColumn<QString>("points");

        const QString nauk = QStringLiteral("TfrmNIPublicNauk");
        // The formula adds ImpactFactor*50, so impact 2 gives 100 of the 117,5; language choice 1,
        // co-author choice 0 and share 50 give the other 17,5.
        QTest::newRow("publication: western, co-authors, impact 2") << nauk << 38 << 10.0 << 0.0
            << QStringList{"spin:mc_sePercent=50", "rg:mc_rgLang=1", "rg:mc_rgHelp=0", "text:edtImpact=2"} << "10" << "117,5";
        // Only the share is set: 10 * 50 / 100 = 5, so the untouched language and co-author
        // choices leave the result unchanged.
        QTest::newRow("publication: no choices") << nauk << 38 << 10.0 << 0.0 << QStringList{"spin:mc_sePercent=50"} << "10" << "5";
        // "2,5" is not an integer, so the impact factor counts 0 and the result stays at the norm,
        // 10.
        QTest::newRow("publication: impact not an integer counts 0") << nauk << 38 << 10.0 << 0.0
            << QStringList{"rg:mc_rgHelp=1", "text:edtImpact=2,5"} << "10" << "10";
        // A "type" step enters the text key by key; the result 60 equals 10 + 1 * 50, so only the
        // digit reaches the impact factor.
        QTest::newRow("publication: impact typed with letters") << nauk << 38 << 10.0 << 0.0 << QStringList{"type:edtImpact=1x"} << "10" << "60";
        QTest::newRow("professional journal: P") << "TfrmNIPublicFax" << 39 << 10.0 << 0.0
            << QStringList{"rg:mc_rgLang=1", "rg:mc_rgHelp=0"} << "10" << "25";
        // The talk formula is norm * share * language coefficient: 10 * 0,5 * coefficient = 7,5,
        // so foreign language choice 1 counts 1,5.
        QTest::newRow("foreign talk: L") << "TfrmNIConfTalk" << 49 << 10.0 << 0.0 << QStringList{"rg:mc_rgLang=1", "spin:mc_sePercent=50"} << "10" << "7,5";
        // For this form the norm depends on both choices: doctoral student plus foreign gives 2 *
        // T1 = 20, the other pairs give T2 = 5, and no leadership choice gives 0.
        QTest::newRow("doctoral student, foreign: 2 x T1") << "TfrmNILeadership" << 9 << 10.0 << 5.0
            << QStringList{"rg:mc_rgCategory=2", "rg:mc_rgLead=1"} << "20" << "20";
        QTest::newRow("doctoral student, Ukrainian: T2") << "TfrmNILeadership" << 9 << 10.0 << 5.0
            << QStringList{"rg:mc_rgCategory=2", "rg:mc_rgLead=0"} << "5" << "5";
        QTest::newRow("postgraduate, foreign: T2") << "TfrmNILeadership" << 9 << 10.0 << 5.0
            << QStringList{"rg:mc_rgCategory=0", "rg:mc_rgLead=1"} << "5" << "5";
        QTest::newRow("leadership not chosen: 0") << "TfrmNILeadership" << 9 << 10.0 << 5.0 << QStringList{"rg:mc_rgCategory=2"} << "0" << "0";
        // Parameter rows 118..120 of the reference data: thresholds 50 and 200, norms 5, 10, 20.
        QTest::newRow("licence: volume at the first threshold") << "TfrmNISaleLicense" << 21 << 0.0 << 0.0 << QStringList{"text:mc_edtVolume=50"} << "5" << "5";
        QTest::newRow("licence: just above it") << "TfrmNISaleLicense" << 21 << 0.0 << 0.0 << QStringList{"text:mc_edtVolume=50,01"} << "10" << "10";
        // 201 passes the last threshold, giving norm 20, and share 50 halves it to 10.
        QTest::newRow("licence: above the last threshold") << "TfrmNISaleLicense" << 21 << 0.0 << 0.0
            << QStringList{"text:mc_edtVolume=201", "spin:mc_sePercent=50"} << "20" << "10";
        // A volume that is not a number is treated like the lowest band and gives norm 5.
        QTest::newRow("licence: volume not a number") << "TfrmNISaleLicense" << 21 << 0.0 << 0.0 << QStringList{"text:mc_edtVolume=abc"} << "5" << "5";
        QTest::newRow("research executor: share counts") << "TfrmNIResearch" << 14 << 10.0 << 5.0
            << QStringList{"rg:mc_rgCategory=0", "text:mc_edtVolume=200", "spin:mc_sePercent=50"} << "10" << "10";
        // The order of steps matters here: category 1 is chosen after the share and volume, and
        // the row's name says that choice sets the share back to 100.
        QTest::newRow("research supervisor: share back at 100") << "TfrmNIResearch" << 89 << 10.0 << 5.0
            << QStringList{"rg:mc_rgCategory=0", "spin:mc_sePercent=50", "text:mc_edtVolume=200", "rg:mc_rgCategory=1"} << "5" << "10";
        // With no category chosen the prototype kind takes T1, 4.
        QTest::newRow("prototype: no category, T1") << "TfrmNINDDKRResult" << 28 << 4.0 << 2.0 << QStringList{} << "4" << "4";
        QTest::newRow("sketch design: T2") << "TfrmNINDDKRResult" << 26 << 4.0 << 2.0 << QStringList{"rg:mc_rgCategory=1"} << "2" << "2";
        QTest::newRow("working documentation: T2") << "TfrmNINDDKRResultRKD" << 27 << 4.0 << 2.0 << QStringList{"rg:mc_rgCategory=1"} << "2" << "2";
        // Rows 78 (3; 1.5) and 79 (5; 2.5).
        QTest::newRow("monograph reissue in English: row 79 Time_2") << "TfrmNIReleaseMonograph" << 33 << 9.0 << 0.0
            << QStringList{"rg:mc_rgWork=1", "rg:mc_rgLang=1", "text:mc_edtQuantity=2"} << "2,5" << "5";
        // The original in Ukrainian takes 3; quantity 2 with share 50 gives 3 * 2 * 0,5 = 3.
        QTest::newRow("monograph in Ukrainian: row 78 Time_1") << "TfrmNIReleaseMonograph" << 33 << 9.0 << 0.0
            << QStringList{"rg:mc_rgLang=0", "rg:mc_rgWork=0", "text:mc_edtQuantity=2", "spin:mc_sePercent=50"} << "3" << "3";
        // Without a chosen work there is no reference row, so norm and points are both 0.
        QTest::newRow("monograph without a work: 0") << "TfrmNIReleaseMonograph" << 33 << 9.0 << 0.0 << QStringList{"rg:mc_rgLang=0"} << "0" << "0";
        // The western-language textbook takes 3 from its row, times quantity 2 gives 6.
        QTest::newRow("textbook in a western language: row 81") << "TfrmNIEditionTextBooks" << 34 << 9.0 << 0.0
            << QStringList{"rg:mc_rgLang=1", "text:mc_edtQuantity=2"} << "3" << "6";
        QTest::newRow("reviewing dictionaries: T1") << "TfrmNIRecensMono" << 44 << 4.0 << 2.0 << QStringList{"rg:mc_rgRecens=3"} << "4" << "4";
        QTest::newRow("reviewing articles: T2") << "TfrmNIRecensMono" << 44 << 4.0 << 2.0 << QStringList{"rg:mc_rgRecens=2"} << "2" << "2";
        // The second-stage prize doubles T2: 2 * 3 = 6, and share 50 gives 3.
        QTest::newRow("second stage prize: 2 x T2 x share") << "TfrmNIPrepStud" << 61 << 4.0 << 3.0
            << QStringList{"rg:mc_rgCategory=1", "spin:mc_sePercent=50"} << "6" << "3";
        QTest::newRow("domestic conference: T2") << "TfrmNIConfTask" << 48 << 4.0 << 2.0 << QStringList{"rg:mc_rgCategory=2"} << "2" << "2";
        QTest::newRow("grant abroad: T2") << "TfrmNIGiveGrant" << 7 << 4.0 << 2.0 << QStringList{"rg:mc_rgGet=3"} << "2" << "2";
        // Scientific editing multiplies the norm by the quantity: 1,5 * 3 = 4,5.
        QTest::newRow("scientific editing: C") << "TfrmNIPubNaukEdition" << 45 << 1.5 << 0.0 << QStringList{"text:mc_edtQuantity=3"} << "1,5" << "4,5";
    }
    void normAndPoints()
    {
        QFETCH(QString, form);
        QFETCH(int, kind);
        QFETCH(double, t1);
        QFETCH(double, t2);
        QFETCH(QStringList, steps);
        QFETCH(QString, norm);
        QFETCH(QString, points);
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, form, Node(kind, t1, t2)));
        Drive(f.get(), steps);
        // The norm is read from fc_edtPoints and the points from fc_edtResult, both as displayed
        // text, so number formatting is part of what is checked.
        QCOMPARE(ShownText(f.get(), "fc_edtPoints"), norm);
        QCOMPARE(ShownText(f.get(), "fc_edtResult"), points);
    }

    // A row either expects a refusal, with no row to check, or a success with the six column
    // values of the saved record; points are written with a decimal point here because they are
    // compared as numbers.
    void saving_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("warning"); // empty: saved
        QTest::addColumn<QStringList>("row"); // heading, second heading, variant, description, subtree, result

        const QString nauk = QStringLiteral("TfrmNIPublicNauk");
        // Only the bibliographic description is mandatory; choosing a language without one is
        // refused with that label.
        QTest::newRow("publication: description alone is mandatory") << nauk << 38 << QStringList{"rg:mc_rgLang=1"}
            << Named(QStringLiteral("Бібліографічний опис:")) << QStringList{};
        // A URL of spaces counts as empty, so neither URL nor DOI enters the description; the
        // points are 10 because saving() sets the publication's Time to 10.
        QTest::newRow("publication: no URL, no DOI") << nauk << 38 << QStringList{"text:mc_memName=Стаття", "text:edtUrl=  "} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "вузол 38", "Бібліографічний опис:Стаття", ".2", "10"};
        QTest::newRow("publication: everything") << nauk << 38
            << QStringList{"text:mc_memName=Стаття", "text:edtUrl=http://a", "text:edtDoi=10.1/x", "rg:mc_rgBD=1", "rg:mc_rgLang=1",
                           "rg:mc_rgHelp=0", "spin:mc_sePercent=50", "text:edtImpact=2"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "вузол 38",
                           "Бібліографічний опис:Стаття; Url - http://a; DOI - https://doi.org/10.1/x; Наукометричні БД:Web of Sciense; "
                           "Мова публікації:західноєвропейська; у співавторстві зі студентами", ".2", "117.5"};
        QTest::newRow("professional journal: co-authorship required") << "TfrmNIPublicFax" << 39 << QStringList{"text:mc_memName=С"}
            << Named(QStringLiteral("Співавторство зі студентами:")) << QStringList{};
        // A foreign conference needs a database choice; the other filled fields do not make up for
        // it.
        QTest::newRow("foreign conference: database required") << "TfrmNIConfTask" << 48
            << QStringList{"rg:mc_rgCategory=0", "text:mc_memEvent=E", "text:mc_memTalk=T", "text:mc_memAuthors=A", "text:mc_edtPlace=P"}
            << Named(QStringLiteral("Наукометричні БД:")) << QStringList{};
        // Switching back to the domestic category after choosing a database drops both the
        // requirement and the database piece, and the ticked date ends the description with a
        // trailing space.
        QTest::newRow("conference switched to domestic: database dropped") << "TfrmNIConfTask" << 48
            << QStringList{"rg:mc_rgCategory=0", "rg:mc_rgBD=0", "rg:mc_rgCategory=2", "text:mc_memEvent=E", "text:mc_memTalk=T",
                           "text:mc_memAuthors=A", "text:mc_edtPlace=P", "tick:dtpDate"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "всеукраїнських",
                           "Назва заходу E; Назва доповіді - T; Автори - A; Місце проведення - P; Дата проведення: 15.03.2018 ", ".1", "2"};
        // A foreign conference takes T1 = 4, and the URL is joined after " ; " rather than "; ".
        QTest::newRow("foreign conference with database and URL") << "TfrmNIConfTask" << 48
            << QStringList{"rg:mc_rgCategory=0", "rg:mc_rgBD=2", "text:mc_memEvent=E", "text:mc_memTalk=T", "text:mc_memAuthors=A",
                           "text:mc_edtPlace=P", "text:edtUrl=u"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "закордонних",
                           "Наукометричні БД: - Copernik для гуманітарних; Назва заходу E; Назва доповіді - T; Автори - A; Місце проведення - P ; Url - u",
                           ".1", "4"};
        // For the reissue the second heading becomes "Перевидання", the variant follows the
        // material choice, and the description has two spaces before the language.
        QTest::newRow("monograph reissue: Cyrillic mark, letter number") << "TfrmNIReleaseMonograph" << 33
            << QStringList{"rg:mc_rgWork=1", "rg:mc_rgMaterial=1", "rg:mc_rgLang=0", "text:mc_memDescr=Підручник", "text:mc_edtQuantity=2",
                           "text:mc_edtNum=7", "tick:mc_dtGive"} << QString()
            << QStringList{"верхній вузол", "Перевидання", "підручників з грифом МОН України",
                           "Підручник  українською мовою; № листа МОН 7; дата 15.03.2018", ".1б", "3"};
        // The textbook form's variant and heading follow the kind choice rather than the node.
        QTest::newRow("textbook: caption follows the kind") << "TfrmNIEditionTextBooks" << 34
            << QStringList{"rg:mc_rgLang=0", "rg:mc_rgKind=0", "text:mc_memDescr=Опис", "text:edtUrl=u", "text:mc_edtNum=3",
                           "tick:mc_dtpDate", "text:mc_edtQuantity=1"} << QString()
            << QStringList{"верхній вузол", "Видання", "монографій з грифом університету",
                           "Опис  українською мовою; Url - u; Ухвалено методичною радою № 3; дата 15.03.2018", ".1а", "2"};
        QTest::newRow("prototype: fixed variant") << "TfrmNINDDKRResult" << 28
            << QStringList{"text:mc_memName=Зразок", "text:mc_memImpl=Завод", "text:mc_edtNum=1", "tick:mc_dtpDate"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "дослідний зразок",
                           "Назва розробки - Зразок; Впроваджено у - Завод; Акт затвердження № 1 від 15.03.2018", ".3", "4"};
        // Technical proposals need a category; the same filled fields that save a prototype are
        // refused without it.
        QTest::newRow("technical proposals: category required") << "TfrmNINDDKRResult" << 26
            << QStringList{"text:mc_memName=Зразок", "text:mc_memImpl=Завод", "text:mc_edtNum=1", "tick:mc_dtpDate"}
            << Named(QStringLiteral("Категорія:")) << QStringList{};
        QTest::newRow("working documentation: РКД") << "TfrmNINDDKRResultRKD" << 27
            << QStringList{"rg:mc_rgCategory=1", "text:mc_memName=Н", "text:mc_memImpl=В", "text:mc_edtNum=2", "tick:mc_dtpDate"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "РКД",
                           "Назва розробки - Н; Впроваджено у - В; Акт затвердження № 2 від 15.03.2018", ".3", "2"};
        // The first column reads NULL and is compared as empty; the points 8 are 2 * T1 with t1 =
        // 4.
        QTest::newRow("leadership of a foreign doctoral student") << "TfrmNILeadership" << 9
            << QStringList{"rg:mc_rgCategory=2", "rg:mc_rgLead=1", "text:mc_memName=Іваненко"} << QString()
            << QStringList{"", "батьківський вузол", "керівництво докторантом іноземним", "ПІБ: Іваненко", "", "8"};
        // Volume 120 lies between the thresholds 50 and 200, so the points are the middle norm,
        // 10.
        QTest::newRow("licence sale") << "TfrmNISaleLicense" << 21
            << QStringList{"text:mc_memLicense=Л", "text:mc_memBuyer=П", "text:mc_edtDocKind=Договір", "text:mc_edtNum=5", "tick:mc_dtpDate",
                           "text:mc_edtVolume=120"} << QString()
            << QStringList{"", "вузол 21", "",
                           "Назва ліцензії - Л; Реквізити покупця - П; Документ з продажу. Вид документу - Договір; № 5; Дата 15.03.2018; Обсяг виконання 120 тис. грн.",
                           "", "10"};
        QTest::newRow("tender on request: customer required") << "TfrmNINDDKR" << 13
            << QStringList{"text:mc_memName=М", "rg:mc_rgConduct=1"} << Named(QStringLiteral("Назва організації замовника теми:")) << QStringList{};
        // Number and customer appear in the description only when filled; the row above shows
        // that, once this conduct choice is made, the customer is mandatory.
        QTest::newRow("tender: optional pieces only when filled") << "TfrmNINDDKR" << 13
            << QStringList{"text:mc_memName=М", "rg:mc_rgConduct=1", "text:mc_memCustomer=Замовник", "text:edtNum=4"} << QString()
            << QStringList{"батьківський вузол", "Тендерна пропозиція на виконання НДДКР", "",
                           "Назва матеріалів: М; Номер - 4; Організація - Замовник", ".1б", "4"};
        // Without a ticked date the description is the title alone; the next row adds the date
        // piece once it is ticked.
        QTest::newRow("honorary title without date") << "TfrmNIGiveRankMin" << 6 << QStringList{"text:mc_edtName=Заслужений"} << QString()
            << QStringList{"", "Отримання почесного звання Міністерств, відомств", "", "Заслужений", ".1", "4"};
        QTest::newRow("honorary title with date") << "TfrmNIGiveRankMin" << 6 << QStringList{"text:mc_edtName=Заслужений", "tick:dtpDate"} << QString()
            << QStringList{"", "Отримання почесного звання Міністерств, відомств", "", "Заслужений; Дата отримання 15.03.2018", ".1", "4"};
        QTest::newRow("opponent with theme") << "TfrmNIOppose" << 43
            << QStringList{"rg:mc_rgCategory=1", "text:mc_memName=Петренко", "text:memTheme=Тема", "tick:mc_dtpDate"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "опонування докторської дисертації",
                           "ПІБ дисертанта - Петренко; тема - Тема; Дата: 15.03.2018", ".3", "2"};
        // This form joins the URL with " ;Url" and no space after the semicolon.
        QTest::newRow("students at a conference: URL without space") << "TfrmNIStudentControlConf" << 60
            << QStringList{"text:mc_edtEvent=Конф", "text:mc_memStudents=С", "text:mc_memTalk=Д", "text:edtUrl=u"} << QString()
            << QStringList{"верхній вузол", "батьківський вузол", "вузол 60", "Назва заходу - Конф; ПІБ студента(ів) - С; Назва доповіді - Д ;Url - u",
                           ".2", "4"};
        // The olympiad description starts with a space, and the expected text keeps it.
        QTest::newRow("olympiad prize: leading space") << "TfrmNIPrepStud" << 61
            << QStringList{"rg:mc_rgCategory=0", "text:mc_edtOlymp=О", "text:mc_edtQuantity=2", "text:mc_memStudents=С", "text:mc_edtPlace=1"}
            << QString()
            << QStringList{"батьківський вузол", "вузол 61", "I етапу Всеукраїнського конкурсу студентських наукових робіт",
                           " Назва олімпіади - О; ПІБ студента(ів) - С; Призове місце - 1", ".3", "2"};
    }
    // Each save goes through SaveCounting, which reports whether it was saved and how many rows
    // were added.
    void saving()
    {
        QFETCH(QString, form);
        QFETCH(int, kind);
        QFETCH(QStringList, steps);
        QFETCH(QString, warning);
        QFETCH(QStringList, row);
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, form, Node(kind, 4, 2)));
        // The publication's points depend on Time, so it is set to 10 to make the expected 10 and
        // 117.5 hold.
        if (form == u"TfrmNIPublicNauk")
            f->SetField(TRecordField::Time, 10.0);
        Drive(f.get(), steps);
        const TSaveOutcome outcome = SaveCounting(f.get(), TCategory::NauiNov);
        const bool saved = outcome.Saved;
        // A save must succeed exactly when the row expects no warning.
        QCOMPARE(saved, warning.isEmpty());
        if (!saved) {
            QVERIFY(!dialogs.Messages.isEmpty());
            // On refusal the last dialog must be exactly the expected warning, and the table must
            // not grow.
            QCOMPARE(dialogs.Messages.last().Text, warning);
            QCOMPARE(outcome.RowsAdded, 0);
            return;
        }
        QCOMPARE(dialogs.Messages.last().Text, QStringLiteral("Дані були успішно збережені"));
        QCOMPARE(outcome.RowsAdded, 1);
        // The newest row is read by ordering the id descending; it is the one this save added,
        // since one row was just counted.
        TQuery q(QStringLiteral("SELECT Work_kind_NAUINOV, Work_kind_NAUINOV_2, Work_kind, Name_Work_kind, Id_SubTree, Result, "
                                "typeof(Result), Id_NAUINOV_1 FROM NAUINOV ORDER BY Id_NAUINOV DESC"));
        q.Open();
        // The first five columns are compared as text, with NULL read as an empty string, so an
        // absent heading and an empty heading look the same.
        for (int col = 0; col < 5; ++col) {
            const QString got = q.Field(col).isNull() ? QString() : q.Field(col).toString();
            QCOMPARE(got, row.at(col));
        }
        // The points reach the table as a number, never as text with a decimal comma.
        QCOMPARE(q.Field(5).toDouble(), row.at(5).toDouble());
        // SQLite's typeof must report real, so points stored as text are caught even when their
        // value would read back correctly.
        QCOMPARE(q.Field(6).toString(), QStringLiteral("real"));
        // Id_NAUINOV_1 keeps the kind the node opened.
        QCOMPARE(q.Field(7).toInt(), kind);
        // The typed share stays for the next entry, and the record holds it.
        const int share = ShareAfterSave(TCategory::NauiNov, form, steps);
        if (auto *s = f->findChild<QSpinBox *>(QStringLiteral("mc_sePercent"))) {
            QCOMPARE(s->value(), share);
            QCOMPARE(f->Field(TRecordField::QuantityPercent).toDouble(), double(share));
        }
        // The next entry starts from the reset coefficients: language 1, no bonus, no impact factor.
        if (form == u"TfrmNIPublicNauk") {
            QCOMPARE(ShownText(f.get(), "edtImpact"), QString());
            // PointsText formats the expected value the same way the form does, so 10 * share /
            // 100 is compared as displayed text.
            QCOMPARE(ShownText(f.get(), "fc_edtResult"), PointsText(10.0 * share / 100));
        }
    }

    // FormulaToHRF is only on TfrmNICustomBase, so the cast must succeed before the readable text
    // is checked.
    void readableFormula()
    {
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, QStringLiteral("TfrmNIPublicNauk"), Node(38, 10, 0)));
        auto *ni = dynamic_cast<TfrmNICustomBase *>(f.get());
        QVERIFY(ni);
        // Each variable is replaced by its label, quoted ones keeping their quotes, and the
        // formula's own spacing and brackets are kept.
        QCOMPARE(ni->FormulaToHRF(),
                 QStringLiteral("((\"Норматив\"*(\"Частка авторського внеску [%]\"/100))*Коеф. мови публікації)+Коеф. співавторства + (Impact factor (IF) *50)"));
        // The talk formula's spaced operators come through unchanged; this cast's result is used
        // without a null check.
        std::unique_ptr<TfrmCategoryBase> talk(OpenKindForm(TCategory::NauiNov, QStringLiteral("TfrmNIConfTalk"), Node(49, 10, 0)));
        QCOMPARE(dynamic_cast<TfrmNICustomBase *>(talk.get())->FormulaToHRF(),
                 QStringLiteral("\"Норматив\" * (\"Частка авторського внеску [%]\" / 100) * Коеф. мови публікації"));
    }

    void scientometricReader()
    {
        // One prepared insert is reused for every row, with new values bound each time.
        TQuery ins(QStringLiteral("INSERT INTO cScientometricData (Posada_ID, ORCID, ProfileGoogleScholar, vcActuality) VALUES (:P, :O, :G, :A)"));
        auto add = [&](int post, const QString &orcid, const QString &profile, int actuality) {
            ins.Param(QStringLiteral("P"), post).Param(QStringLiteral("O"), orcid).Param(QStringLiteral("G"), profile).Param(QStringLiteral("A"), actuality);
            ins.ExecSQL();
        };
        add(9001, QStringLiteral("0000-0001"), QStringLiteral("scholar/a"), 0);
        // vcActuality 1 marks a replaced row; the reader ignores it, so post 9001 still yields the
        // values of its current row.
        add(9001, QStringLiteral("0000-0000"), QStringLiteral("scholar/old"), 1); // a replaced row does not count
        add(9002, QStringLiteral("x"), QStringLiteral("p1"), 0);
        // Post 9002 has two current rows, so the reader returns an empty string rather than
        // picking one.
        add(9002, QStringLiteral("y"), QStringLiteral("p2"), 0); // two current rows: none is trusted
        TDBScieceInfo info;
        QCOMPARE(info.GetPrifileGoogleSchByPosadaID(9001), QStringLiteral("scholar/a"));
        QCOMPARE(info.GetORCIDByPosadaID(9001), QStringLiteral("0000-0001"));
        QCOMPARE(info.GetPrifileGoogleSchByPosadaID(9002), QString());
        // A post with no rows also yields an empty string.
        QCOMPARE(info.GetORCIDByPosadaID(9003), QString());
        // IntegerOrZero accepts surrounding spaces, turning " 3 " into 3.
        QCOMPARE(NauiNovHooks::IntegerOrZero(QStringLiteral(" 3 ")), 3);
    }
};

// QTEST_MAIN creates the application and runs the slots in declaration order; the moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestNauiNovFormsA)
#include "tst_nauinovforms_a.moc"
