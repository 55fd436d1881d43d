// Scientific-innovative kind forms of the second half of the tree (students' prizes, protection
// documents, ranks, reports, scientometric profiles ...): every entry built offscreen, norms and
// points, completeness warnings, saved texts, the Google Scholar profile and the formula window.
#include "access/person.h"
#include "activities/kindcatalogue.h"
#include "activities/kindforms.h"
#include "activities/nauinov/partb.h"
#include "db/query.h"
#include "kinds_helper.h"
#include "ui/controls.h"
#include "ui/frmbase.h"
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a tree node for a kind with Time_1 and Time_2 norms and a fixed grandparent caption; the
// saving rows expect exactly this caption in their first column whenever a form stores the
// grandparent heading.
TKindNode Node(int kind, double t1, double t2) { return MakeNode(kind, t1, t2, QStringLiteral("прабатьківський вузол")); }

// The forms of this half of the category.
QStringList OwnIds()
{
    // everyEntryBuilds compares the size of this list with the set of distinct ids it met in the
    // dispatch table, so each id here must be reached by at least one kind, and a duplicate id
    // would make that size check fail.
    return {"TfrmControlStudMag", "TfrmNIPubJur", "TfrmNIStudentControlBestDip", "TfrmNIImplementation", "TfrmNICandEks",
            "TfrmNIResultNDDKRInvention", "TfrmNIResultNDDKRProtectDoc", "TfrmNIGiveRank", "TfrmNIGiveRating",
            "TfrmNIGiveRankAcademic", "TfrmNIPostDoctoral", "TfrmNIPostDoctoralExt", "TfrmNIResearchExt", "TfrmNIEquipLab",
            "TfrmNISearchStudy", "TfrmNIReportNDDKR", "TfrmNIPublicZagran", "TfrmNIPublicOther", "TfrmNIVidpovidnistOrnat",
            "TfrmNIVidatniKonstr", "TfrmNIPrepPriz", "TfrmNIPublicMagazin", "TfrmPrepareCompetition", "TfrmNIFirshIndex",
            "TfrmNIPostSud", "TfrmCreateOpenSource", "TfrmInternationalProject", "TfrmNIInternalExpert", "TfrmOlimpGames",
            "TfrmNIInserVelsa", "TfrmNIScholar", "TfrmNIScopus", "TfrmNIWebScience", "TfrmNIVantorChallenge", "TfrmNIXacaton"};
}

const TKindCatalogue &Catalogue()
{
    // Every test that asks for the NauiNov category gets the catalogue through this reference, so
    // dispatch, presets and form lookups all come from one source.
    return TKindCatalogue::Get(TCategory::NauiNov);
}



// Reads a named line edit of the form as shown text, so norms and points are compared as displayed
// strings with a decimal comma, e.g. "17,5" or "1,5".
QString Box(TfrmCategoryBase *f, const char *name) { return f->findChild<QLineEdit *>(QLatin1String(name))->text(); }

// Compared verbatim with every dialog text recorded while forms open; any other text, even one
// differing by a character, fails everyEntryBuilds and readableFormula.
const QString kPublicationInfo = QStringLiteral("Враховується лише наукові публікації із зазначенням місця робот автора - Орнат ім. Ярвеня Ванторого (можливо поряд з іншими установами)");
const QString kShort = QStringLiteral("Збереження є неможливим, існують пусті обов’язкові поля");
// The full incomplete-fields warning is the short text, a colon, two newlines and the label of the
// first empty required field; e.g. Named("Author ID") is what the Scopus row with neither URL nor
// Author ID expects.
QString Named(const QString &label) { return kShort + QStringLiteral(": \n\n") + label; }

// Replaces the whole set of scientometric rows for a position: the delete runs first so the
// inserted list is all that remains, then one row per profile is added with vcActuality 0. An
// empty list leaves no rows, which scholarProfile uses to clean up.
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

// Holds one temporary folder for the whole run; initTestCase prepares the kinds database in it
// once, and every slot then works against that same database. Rows saved by one test therefore
// stay for the next, which is why saving and dateOnlyDescriptionIsNotCarriedOver read the newest
// row by Id_NAUINOV descending instead of counting rows.
class TestNauiNovFormsB : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        // QTemporaryDir removes its folder when the test object is destroyed, so the database
        // lives exactly as long as this test run.
        PrepareKindsDatabase(FDir.path());
    }

    void everyEntryBuilds()
    {
        // The five formula texts a form of this half may report; a form whose GetFormulaText
        // matches none of them fails, even if it computes correctly.
        const QStringList families{QStringLiteral("TimeNI"), QStringLiteral("TimeNI * (QuantityPercentNI / 100)"),
                                   QStringLiteral("TimeNI * QuantityNI"),
                                   QStringLiteral("((TimeNI * QuantityNI)/100)*(QuantityPercentNI/100)"),
                                   QStringLiteral("((TimeNI*(QuantityPercentNI/100))*Multiplayer)+Help")};
        const TKindCatalogue &cat = Catalogue();
        QSet<QString> seen;
        // The dispatch table maps kind numbers to form ids, and several kinds can share one form,
        // so a form is opened once per kind while seen counts each form once.
        for (auto it = cat.Dispatch().cbegin(); it != cat.Dispatch().cend(); ++it) {
            const QString id = it.value();
            if (!OwnIds().contains(id))
                continue;
            seen.insert(id);
            // Declared inside the loop so each iteration records only the dialogs of the form it
            // opens.
            TDialogRecorder dialogs;
            QVERIFY2(cat.HasForm(id), qPrintable(id));
            // Opened with tree norms 3 and 2; this test checks structure, engine and presets, not
            // computed values.
            std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, id, Node(it.key(), 3, 2)));
            QCOMPARE(f->objectName(), id);
            QVERIFY2(!f->lblFrmCaption()->text().isEmpty(), qPrintable(id));
            QVERIFY2(families.contains(f->GetFormulaText()), qPrintable(id));
            QVERIFY2(f->findChild<QLineEdit *>(QStringLiteral("fc_edtPoints")), qPrintable(id));
            TKindEngine *e = KindEngineOf(f.get());
            // CheckExpressions and CheckTemplates return lists of problems; an empty list means
            // every expression and text template of the form's engine is accepted, and the joined
            // problems appear in the failure message.
            const QStringList badExpr = e->CheckExpressions();
            QVERIFY2(badExpr.isEmpty(), qPrintable(id + QStringLiteral(": ") + badExpr.join(QStringLiteral("; "))));
            const QStringList badFmt = e->CheckTemplates();
            QVERIFY2(badFmt.isEmpty(), qPrintable(id + QStringLiteral(": ") + badFmt.join(QStringLiteral("; "))));
            // Runs the completeness check with a callback that ignores every message, then
            // BeforeSave, on an untouched form, so both are exercised on empty input; after that
            // the record's KindId field must hold the kind the form was opened for.
            e->IsAllNotComplete([](const QString &) {});
            e->BeforeSave();
            QCOMPARE(f->Field(TRecordField::KindId).toInt(), it.key());
            // Every preset names kinds of this form, and this kind has its preset.
            bool preset = false;
            // Walks every preset of the form's catalogue entry: each kind listed there must
            // dispatch back to this form, and the flag turns true once any preset lists the kind
            // being opened.
            for (const QJsonValue &p : cat.Form(id).value(QStringLiteral("presets")).toArray())
                for (const QJsonValue &k : p.toObject().value(QStringLiteral("kinds")).toArray()) {
                    QCOMPARE(cat.FormForKind(k.toInt()), id);
                    preset = preset || k.toInt() == it.key();
                }
            QVERIFY2(preset, qPrintable(QStringLiteral("%1: no preset for kind %2").arg(id).arg(it.key())));
            // Only the publication forms greet with their information text.
            for (const QString &t : dialogs.Texts())
                QVERIFY2(t == kPublicationInfo, qPrintable(id + QStringLiteral(": ") + t));
        }
        // A listed id that no kind dispatches to is never inserted into seen, so the set comes out
        // smaller and this check fails.
        QCOMPARE(seen.size(), OwnIds().size());
    }

    // Each step is "prefix:name=value" and is applied by Drive in order; norm and points are the
    // texts of fc_edtPoints and fc_edtResult. Example for the publication rows: with share 50 and
    // no radio choice, 10*(50/100) gives 5, so the unchosen coefficients add nothing; the 17,5 of
    // the first row comes from the chosen language and co-authorship terms.
    void normAndPoints_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("norm");
        QTest::addColumn<QString>("points");

        // Tree values: Time_1 10, Time_2 6.
        const QString zag = QStringLiteral("TfrmNIPublicZagran");
        QTest::newRow("publication: western, co-authored, half share") << zag << 95 << QStringList{"rg:mc_rgLang=1", "rg:mc_rgHelp=0", "spin:mc_sePercent=50"} << "10" << "17,5";
        QTest::newRow("publication: no choices") << zag << 95 << QStringList{"spin:mc_sePercent=50"} << "10" << "5";
        QTest::newRow("publication: Ukrainian, without students") << zag << 95 << QStringList{"rg:mc_rgLang=0", "rg:mc_rgHelp=1"} << "10" << "10";
        const QString ext = QStringLiteral("TfrmNIResearchExt");
        // Contract work uses ((TimeNI*QuantityNI)/100)*(QuantityPercentNI/100): a performer with
        // volume 200 and share 50 gives ((10*200)/100)*0.5 = 10. Choosing leader switches the norm
        // to T2 and forces share 100, so ((6*200)/100)*1 = 12. A non-numeric volume yields 0.
        QTest::newRow("contract work: performer, volume and share") << ext << 91 << QStringList{"rg:mc_rgCategory=0", "text:mc_edtVolume=200", "spin:mc_sePercent=50"} << "10" << "10";
        QTest::newRow("contract work: leader takes the whole share") << ext << 91 << QStringList{"rg:mc_rgCategory=0", "text:mc_edtVolume=200", "spin:mc_sePercent=50", "rg:mc_rgCategory=1"} << "6" << "12";
        QTest::newRow("contract work: volume not a number") << ext << 91 << QStringList{"rg:mc_rgCategory=0", "text:mc_edtVolume=abc"} << "10" << "0";
        // Traced values with Time_1 10 and Time_2 6: national halves T1 to 5, city takes T2 6, the
        // challenge prize doubles T2 to 12, a utility model at 25 percent gives 6*0.25 = 1,5,
        // Hirsch index 7 gives 10*7 = 70, a Scopus index of 15 is cut to T2 6 so 10*6 = 60, and
        // Web of Science 4 stays below 6 for 40.
        QTest::newRow("sports prizes: national halves T1") << "TfrmNIPrepPriz" << 99 << QStringList{"rg:mc_rgCategory=1"} << "5" << "5";
        QTest::newRow("sports prizes: city takes T2") << "TfrmNIPrepPriz" << 99 << QStringList{"rg:mc_rgCategory=2"} << "6" << "6";
        QTest::newRow("competition: no kind, no norm") << "TfrmPrepareCompetition" << 101 << QStringList{} << "0" << "0";
        QTest::newRow("competition: national halves T1") << "TfrmPrepareCompetition" << 101 << QStringList{"rg:mc_rgKind=1"} << "5" << "5";
        QTest::newRow("challenge: prize doubles T2") << "TfrmNIVantorChallenge" << 116 << QStringList{"rg:mc_rgCategory=2"} << "12" << "12";
        QTest::newRow("academic: no choice overrides the tree") << "TfrmNIGiveRankAcademic" << 84 << QStringList{} << "0" << "0";
        QTest::newRow("academic: corresponding member") << "TfrmNIGiveRankAcademic" << 85 << QStringList{"rg:mc_rgRank=1"} << "6" << "6";
        QTest::newRow("utility model with share") << "TfrmNIResultNDDKRInvention" << 74 << QStringList{"rg:mc_rgCategory=1", "spin:mc_sePercent=25"} << "6" << "1,5";
        QTest::newRow("doctoral defence") << "TfrmNIPostDoctoralExt" << 87 << QStringList{"rg:mc_rgCategory=0"} << "10" << "10";
        QTest::newRow("Hirsch index times norm") << "TfrmNIFirshIndex" << 102 << QStringList{"type:mc_edtIndex=7"} << "10" << "70";
        QTest::newRow("insertion: tree norm") << "TfrmNIInserVelsa" << 110 << QStringList{} << "10" << "10";
        QTest::newRow("games: T1 at reset") << "TfrmOlimpGames" << 108 << QStringList{"rg:mc_rgKind=3"} << "10" << "10";
        QTest::newRow("Scopus index cut to T2") << "TfrmNIScopus" << 113 << QStringList{"text:edtAuthorID=123", "type:mc_edtNid=15"} << "10" << "60";
        QTest::newRow("Web of Science index below T2") << "TfrmNIWebScience" << 114 << QStringList{"text:edtUrl=http://w", "text:mc_edtNid=4"} << "10" << "40";
    }
    void normAndPoints()
    {
        QFETCH(QString, form);
        QFETCH(int, kind);
        QFETCH(QStringList, steps);
        QFETCH(QString, norm);
        QFETCH(QString, points);
        TDialogRecorder dialogs;
        // The node norms 10 and 6 match the tree values noted in the data table, so every expected
        // norm is T1, T2 or a multiple of them.
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, form, Node(kind, 10, 6)));
        Drive(f.get(), steps);
        QCOMPARE(Box(f.get(), "fc_edtPoints"), norm);
        QCOMPARE(Box(f.get(), "fc_edtResult"), points);
        // Only the Scopus row checks the typed index after driving; 15 must have been lowered to
        // T2 6 in the box itself.
        if (form == u"TfrmNIScopus")
            QCOMPARE(Box(f.get(), "mc_edtNid"), QStringLiteral("6"));
        // Only for the contract-work row whose last step picks leader: the share spin must read
        // 100 and its group box must be hidden.
        if (form == u"TfrmNIResearchExt" && steps.last() == u"rg:mc_rgCategory=1") {
            QCOMPARE(f->findChild<QSpinBox *>(QStringLiteral("mc_sePercent"))->value(), 100);
            QVERIFY(f->findChild<QWidget *>(QStringLiteral("gbShare"))->isHidden());
        }
    }

    void saving_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("warning");   // empty: saved
        // A row that expects a warning carries an empty column list; otherwise the six columns are
        // compared with the newest NAUINOV row. Descriptions are kept byte for byte, including the
        // trailing space of the magazine row and the double space before the open-source date.
        QTest::addColumn<QStringList>("row");   // heading, heading 2, variant, description, subtree, result

        const QString zag = QStringLiteral("TfrmNIPublicZagran");
        QTest::newRow("publication: caption and memo only") << zag << 95 << QStringList{"text:mc_memName=Стаття", "text:edtUrl=  ", "spin:mc_sePercent=50"} << QString()
            << QStringList{"прабатьківський вузол", "батьківський вузол", "вузол 95", "Бібліографічний опис:Стаття", ".2", "5"};
        QTest::newRow("publication: every appendix") << zag << 95
            << QStringList{"text:mc_memName=Стаття", "text:edtUrl=http://a", "text:edtDoi=10.1/x", "rg:mc_rgLang=1", "rg:mc_rgHelp=0"} << QString()
            << QStringList{"прабатьківський вузол", "батьківський вузол", "вузол 95",
                           "Бібліографічний опис:Стаття; Url - http://a; DOI - https://doi.org/10.1/x; Мова публікації:західноєвропейська; у співавторстві зі студентами",
                           ".2", "25"};
        QTest::newRow("publication: description missing") << zag << 95 << QStringList{"rg:mc_rgLang=1"} << Named(QStringLiteral("Бібліографічний опис:")) << QStringList{};
        QTest::newRow("best diploma: subtree without the point") << "TfrmNIStudentControlBestDip" << 70
            << QStringList{"text:mc_edtContest=К", "text:mc_memStudents=С", "text:mc_memWork=Р"} << QString()
            << QStringList{"прабатьківський вузол", "батьківський вузол", "вузол 70", "Назва конкурсу - К; ПІБ студента(ів) - С; Назва роботи - Р", "1", "10"};
        QTest::newRow("best diploma: first empty named") << "TfrmNIStudentControlBestDip" << 70
            << QStringList{"text:mc_edtContest=К"} << Named(QStringLiteral("ПІБ студента(ів)")) << QStringList{};
        QTest::newRow("magazine: trailing space") << "TfrmNIPublicMagazin" << 100
            << QStringList{"text:mc_memStudents=С", "text:mc_edtJournalNum=3", "text:mc_edtJournalName=Ж", "text:mc_memArticle=А"} << QString()
            << QStringList{"батьківський вузол", "вузол 100", "", "ПІБ студента(ів): С; Журнал № 3; Назва: Ж; Назва статті А ", ".3", "10"};
        QTest::newRow("sports prizes: team relabels the name") << "TfrmNIPrepPriz" << 99
            << QStringList{"rg:mc_rgCategory=0", "rg:mc_rgWinners=1", "text:mc_edtCountry=Польща", "text:mc_edtOlymp=О", "text:mc_edtName=Т", "text:mc_edtPlace=2"} << QString()
            << QStringList{"батьківський вузол", "вузол 99", "міжнародних команда",
                           "Назва країни - Польща; Назва олімпіади - О; Назва команди - Т; Призове місце - 2", ".3", "10"};
        QTest::newRow("challenge: prize place asked only for a prize") << "TfrmNIVantorChallenge" << 116
            << QStringList{"rg:mc_rgCategory=2", "text:mc_memWork=Р", "text:mc_memStudents=С"} << Named(QStringLiteral("Призове місце")) << QStringList{};
        QTest::newRow("challenge: final without a place") << "TfrmNIVantorChallenge" << 116
            << QStringList{"rg:mc_rgCategory=1", "text:mc_memWork=Р", "text:mc_memStudents=С"} << QString()
            << QStringList{"", "батьківський вузол", "вузол 116", "Категорія: вихід у фінал конкусу ; Назва роботи: Р; ПІБ студента(ів): С", "", "6"};
        QTest::newRow("open source: two spaces before the date") << "TfrmCreateOpenSource" << 104
            << QStringList{"text:mc_memUrl=http://g", "text:mc_edtNum=5", "tick:mc_dtDate"} << QString()
            << QStringList{"батьківський вузол", "вузол 104", "", "URL: http://g; № протоколу вченої ради факультету 5;  Дата протоколу: 15.03.2018", ".9", "10"};
        QTest::newRow("academic: kind's suffix on the variant") << "TfrmNIGiveRankAcademic" << 85
            << QStringList{"rg:mc_rgRank=0", "text:mc_memAcademy=А", "tick:mc_dtDate"} << QString()
            << QStringList{"", "Отримання звання академіка (чл. кореспондента)", "звання академіка; Академії наук (недержавної)",
                           "Назва академії: А; Дата отримання 15.03.2018", ".5", "10"};
        QTest::newRow("honorary doctor: date unticked") << "TfrmNIGiveRating" << 82
            << QStringList{"rg:mc_rgRank=0", "text:mc_edtUniversity=У"} << Named(QStringLiteral("Дата отримання")) << QStringList{};
        QTest::newRow("honorary doctor: heading label as heading 2") << "TfrmNIGiveRating" << 82
            << QStringList{"rg:mc_rgRank=1", "text:mc_edtUniversity=У", "tick:mc_dtDate"} << QString()
            << QStringList{"", "Отримання звання почесного доктора, професора іноземного університету", "почесний професор іноземного університету",
                           "У Дата отримання 15.03.2018", ".4", "10"};
        QTest::newRow("university title without a date: no description") << "TfrmNIGiveRank" << 77
            << QStringList{"rg:mc_rgRank=1"} << QString()
            << QStringList{"", "Отримання почесного звання університету", "молодий викладач-дослідник", "", ".3", "10"};
        QTest::newRow("defence: node name, label and date") << "TfrmNIPostDoctoralExt" << 88
            << QStringList{"rg:mc_rgCategory=1", "text:mc_memName=Петренко", "tick:dtDate"} << QString()
            << QStringList{"прабатьківський вузол", "", "захист ДФ/кандидатської дисертації",
                           "вузол 88; ПІБ здобувача,аспіранта (доктранта): Петренко; Дата захисту: 15.03.2018", "", "6"};
        QTest::newRow("search study: only the chosen group's pieces") << "TfrmNISearchStudy" << 93
            << QStringList{"text:mc_memName=Д", "rg:mc_rgConduct=1", "text:edtRegNum=77", "text:memCustomer=Завод", "text:edtOrderNum=4"} << QString()
            << QStringList{"батьківський вузол", "вузол 93", "За заявками", "Назва досліджень - Д; Назва організації - Завод; № реєстрації - 4", ".7", "10"};
        QTest::newRow("candidate exam with date") << "TfrmNICandEks" << 73
            << QStringList{"text:mc_edtExam=Філософія", "tick:dtDate"} << QString()
            << QStringList{"прабатьківський вузол", "батьківський вузол", "вузол 73", "Дата складання: 15.03.2018; Назва екзамену: Філософія", "", "10"};
        QTest::newRow("Hirsch index: label and value") << "TfrmNIFirshIndex" << 102
            << QStringList{"text:mc_edtIndex=3"} << QString()
            << QStringList{"", "вузол 102", "", "Бал індекса: 3", "", "30"};
        QTest::newRow("Scopus: URL spares the Author ID") << "TfrmNIScopus" << 113
            << QStringList{"text:edtUrl=http://s", "text:mc_edtNid=2"} << QString()
            << QStringList{"", "батьківський вузол", "вузол 113", "Url: http://s; Author ID: ", "", "20"};
        QTest::newRow("Scopus: neither URL nor Author ID") << "TfrmNIScopus" << 113
            << QStringList{} << Named(QStringLiteral("Author ID")) << QStringList{};
        QTest::newRow("insertion: always complete") << "TfrmNIInserVelsa" << 110 << QStringList{} << QString()
            << QStringList{"", "вузол 110", "", "", "", "10"};
    }
    void saving()
    {
        QFETCH(QString, form);
        QFETCH(int, kind);
        QFETCH(QStringList, steps);
        QFETCH(QString, warning);
        QFETCH(QStringList, row);
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, form, Node(kind, 10, 6)));
        Drive(f.get(), steps);
        // SaveCounting reports whether the save succeeded and how many NAUINOV rows it added.
        const TSaveOutcome outcome = SaveCounting(f.get(), TCategory::NauiNov);
        const bool saved = outcome.Saved;
        // A row saves exactly when it expects no warning; a refused save must show that warning
        // last and add no row.
        QCOMPARE(saved, warning.isEmpty());
        if (!saved) {
            QCOMPARE(dialogs.Messages.last().Text, warning);
            QCOMPARE(outcome.RowsAdded, 0);
            return;
        }
        QCOMPARE(dialogs.Messages.last().Text, QStringLiteral("Дані були успішно збережені"));
        QCOMPARE(outcome.RowsAdded, 1);
        // typeof is the SQLite function, so the Result column's stored type is read along with the
        // values.
        TQuery q(QStringLiteral("SELECT Work_kind_NAUINOV, Work_kind_NAUINOV_2, Work_kind, Name_Work_kind, Id_SubTree, Result, "
                                "Id_NAUINOV_1, typeof(Result) FROM NAUINOV ORDER BY Id_NAUINOV DESC"));
        q.Open();
        // NULL columns map to an empty string, so an empty expected cell accepts either NULL or an
        // empty text.
        auto text = [&](int col) { return q.Field(col).isNull() ? QString() : q.Field(col).toString(); };
        for (int col = 0; col < 5; ++col)
            QCOMPARE(text(col), row.at(col));
        // Result is compared as a number, and typeof must say real, so an integral result such as
        // 10 still has to be stored as a floating value.
        QCOMPARE(q.Field(5).toDouble(), row.at(5).toDouble());
        QCOMPARE(q.Field(7).toString(), QStringLiteral("real"));
        QCOMPARE(q.Field(6).toInt(), kind);
        // Only forms that have a share spin check it; its value after saving must match what
        // ShareAfterSave computes for the same form and steps.
        if (auto *s = f->findChild<QSpinBox *>(QStringLiteral("mc_sePercent")))
            QCOMPARE(s->value(), ShareAfterSave(TCategory::NauiNov, form, steps));
    }

    // The record lives on between saves: a description written only with a ticked date must not
    // carry the previous entry's date into the next one.
    void dateOnlyDescriptionIsNotCarriedOver()
    {
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, QStringLiteral("TfrmNIGiveRank"), Node(77, 10, 6)));
        // The first save picks rank 0 with a ticked date, giving a description of a leading space
        // plus the date label and date; the second unticks the date and picks rank 1.
        Drive(f.get(), {QStringLiteral("rg:mc_rgRank=0"), QStringLiteral("tick:dtDate")});
        QVERIFY(f->SaveData());
        f->findChild<TDatePicker *>(QStringLiteral("dtDate"))->SetChecked(false);
        Drive(f.get(), {QStringLiteral("rg:mc_rgRank=1")});
        QVERIFY(f->SaveData());
        TQuery q(QStringLiteral("SELECT Name_Work_kind, Work_kind FROM NAUINOV ORDER BY Id_NAUINOV DESC"));
        q.Open();
        // The newest row must have a NULL description and the second rank's variant; Next then
        // reaches the first save, whose description keeps its leading space.
        QVERIFY(q.Field(0).isNull());
        QCOMPARE(q.Field(1).toString(), QStringLiteral("молодий викладач-дослідник"));
        q.Next();
        QCOMPARE(q.Field(0).toString(), QStringLiteral(" Дата отримання 15.03.2018"));
    }

    void scholarProfile_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one profile") << QStringList{"https://scholar/p1"} << "https://scholar/p1";
        QTest::newRow("none") << QStringList{} << "";
        // Two stored rows both with vcActuality 0 must show no profile at all, the same as having
        // none.
        QTest::newRow("two current rows") << QStringList{"a", "b"} << "";
    }
    void scholarProfile()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, shown);
        // SetProfile keys rows on the current person's position id, so a positive id is required
        // before any row is written.
        QVERIFY(CurrentPerson().FPosadaId > 0);
        SetProfile(CurrentPerson().FPosadaId, stored);
        TDialogRecorder dialogs;
        // Tree norms here are T1 2 and T2 5, used in the traced result below.
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, QStringLiteral("TfrmNIScholar"), Node(112, 2, 5)));
        QCOMPARE(f->lblFrmCaption()->text(), QStringLiteral("вузол 112"));
        auto *profile = f->findChild<QLineEdit *>(QStringLiteral("mc_edtScholarID"));
        auto *index = f->findChild<QLineEdit *>(QStringLiteral("mc_edtNid"));
        QCOMPARE(profile->text(), shown);
        // The index box is enabled only when a profile is shown; with none, saving is refused
        // naming the profile field, and typing a profile enables the index.
        QCOMPARE(index->isEnabled(), !shown.isEmpty());
        if (shown.isEmpty()) {
            QVERIFY(!f->SaveData());
            QCOMPARE(dialogs.Messages.last().Text, Named(QStringLiteral("Особистий профіль в Google Scholar")));
            Drive(f.get(), {QStringLiteral("text:mc_edtScholarID=typed")});
            QVERIFY(index->isEnabled());
        }
        Drive(f.get(), {QStringLiteral("type:mc_edtNid=9")});
        // A typed index of 9 is cut to T2 5, and the result is T1 times index, 2*5 = 10.
        QCOMPARE(index->text(), QStringLiteral("5"));
        QCOMPARE(Box(f.get(), "fc_edtResult"), QStringLiteral("10"));
        // Emptying the profile empties and disables the index.
        Drive(f.get(), {QStringLiteral("text:mc_edtScholarID= ")});
        QVERIFY(!index->isEnabled());
        QCOMPARE(index->text(), QString());
        QCOMPARE(Box(f.get(), "fc_edtResult"), QStringLiteral("0"));
        // Removes this position's profiles so later rows and tests start with none.
        SetProfile(CurrentPerson().FPosadaId, {});
    }

    void readableFormula()
    {
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, QStringLiteral("TfrmNIPublicZagran"), Node(95, 10, 0)));
        // FormulaToHRF is reachable only through TfrmNICustomBase, hence the cast, which must not
        // come back null.
        auto *ni = dynamic_cast<TfrmNICustomBase *>(f.get());
        QVERIFY(ni);
        // Each variable of the publication formula is replaced by its quoted field label or its
        // coefficient caption, while brackets and operators stay as in the stored formula.
        QCOMPARE(ni->FormulaToHRF(),
                 QStringLiteral("((\"Норматив\"*(\"Частка авторського внеску [%]\"/100))*Коеф. мови публікації)+Коеф. співавторства"));
        // Opening the publication form must show exactly one dialog, the publication information
        // text.
        QCOMPARE(dialogs.Texts(), QStringList{kPublicationInfo});
    }

    // With KELVARO_SCREENSHOTS naming a folder, a few forms are saved there as pictures.
    void screenshots()
    {
        // An empty or unset variable skips the test, so ordinary runs write no files.
        const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (dir.isEmpty())
            QSKIP("KELVARO_SCREENSHOTS not set");
        TDialogRecorder dialogs;
        const std::pair<const char *, int> forms[] = {{"TfrmNISearchStudy", 93}, {"TfrmNIPrepPriz", 99},
                                                      {"TfrmNIScholar", 112}, {"TfrmNIPublicZagran", 95}, {"TfrmOlimpGames", 108}};
        for (const auto &[id, kind] : forms) {
            std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, QLatin1String(id), Node(kind, 10, 6)));
            // The search-study form, kind 93, is switched to its second conduct group before it is
            // grabbed, so the picture shows that group's fields.
            if (kind == 93)
                Drive(f.get(), {QStringLiteral("rg:mc_rgConduct=1")});
            // grab renders the form into a pixmap, and the .png suffix chooses the image format; a
            // failed write fails the test.
            QVERIFY(f->grab().save(dir + QLatin1Char('/') + QLatin1String(id) + QStringLiteral(".png")));
        }
    }

    void linkCaptions()
    {
        using namespace NauiNovPartB;
        // The cases fix the expected behaviour: the text between a pair of double quotes is the
        // address, while a lone quote or an empty pair gives an empty string.
        QCOMPARE(LinkAddressOf(QStringLiteral("Інструкція: \"https://x/y\" тут")), QStringLiteral("https://x/y"));
        QCOMPARE(LinkAddressOf(QStringLiteral("без адреси \"")), QString());
        QCOMPARE(LinkAddressOf(QStringLiteral("порожня \"\" адреса")), QString());
        TDialogRecorder dialogs;
        // With an empty address OpenCaptionLink returns false and shows one message saying the
        // link cannot be opened; it is given no parent widget.
        QVERIFY(!OpenCaptionLink(QStringLiteral("порожня \"\" адреса"), nullptr));
        QCOMPARE(dialogs.Texts(), QStringList{QStringLiteral("Неможливо відкрити посилання.")});
        // Every scientometric form offers its instructions with an address.
        for (const char *id : {"TfrmNIScholar", "TfrmNIScopus", "TfrmNIWebScience"}) {
            // All three forms are opened with the same node, kind 112, with norms 1 and 1.
            std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(TCategory::NauiNov, QLatin1String(id), Node(112, 1, 1)));
            auto *link = f->findChild<QLabel *>(QStringLiteral("lnkInstructions"));
            QVERIFY2(link, id);
            QVERIFY(LinkAddressOf(link->text()).startsWith(QStringLiteral("https://")));
        }
    }
};

// QtTest runs initTestCase first and then the private slots in declaration order, each data-driven
// slot once per row.
QTEST_MAIN(TestNauiNovFormsB)
#include "tst_nauinovforms_b.moc"
