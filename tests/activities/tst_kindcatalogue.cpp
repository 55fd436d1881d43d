// The catalogue of kind forms against the dispatch tables and the kind trees, and every dispatched
// kind of the three categories built into its form.
#include "activities/kindcatalogue.h"
#include "activities/kindengine.h"
#include "kinds_helper.h"
#include "server/referencedata.h"
#include "db/admincommand.h"
#include "db/errors.h"
#include "db/query.h"
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The window title each category's forms must carry, whatever kind opened them.
const QHash<TCategory, QString> kTitles{{TCategory::NavMet, "\"Навчально - методичні роботи\""},
                                       {TCategory::OrgVyx, "\"Організаційно - виховні роботи\""},
                                       {TCategory::NauiNov, "\"Науково - інноваційні роботи\""}};

// The scientific-innovative forms, in the two halves of the tree.
const QStringList kNauiNovFirstHalf{
    "TfrmNIRank", "TfrmNIReceivingRank", "TfrmNIGiveRankMin", "TfrmNIGiveGrant", "TfrmNILeadership", "TfrmNIDesertation",
    "TfrmNINDDKR", "TfrmNIResearch", "TfrmNIInnovProj", "TfrmNISaleLicense", "TfrmNIResultNDDKR", "TfrmNINDDKRPremia",
    "TfrmNINDDKRResult", "TfrmNINDDKRResultRKD", "TfrmNICheckingNDDKR", "TfrmNIReleaseMonograph", "TfrmNIEditionTextBooks",
    "TfrmNIEditionOther", "TfrmNIElectronPublication", "TfrmNIPublicNauk", "TfrmNIPublicFax", "TfrmNIExpertise", "TfrmNIOppose",
    "TfrmNIRecensMono", "TfrmNIPubNaukEdition", "TfrmNIConfTask", "TfrmNIConfTalk", "TfrmNIConfTalkSimp", "TfrmNIExibion",
    "TfrmNIExibitionUA", "TfrmNIGiveStud", "TfrmNIControlNDDKR", "TfrmNIStudentContol", "TfrmNIStudentControlConf", "TfrmNIPrepStud"};
// Together with the first half these give 70 ids, the number of scientific-innovative forms the
// catalogue must hold.
const QStringList kNauiNovSecondHalf{
    "TfrmControlStudMag", "TfrmNIPubJur", "TfrmNIStudentControlBestDip", "TfrmNIImplementation", "TfrmNICandEks",
    "TfrmNIResultNDDKRInvention", "TfrmNIResultNDDKRProtectDoc", "TfrmNIGiveRank", "TfrmNIGiveRating",
    "TfrmNIGiveRankAcademic", "TfrmNIPostDoctoral", "TfrmNIPostDoctoralExt", "TfrmNIResearchExt", "TfrmNIEquipLab",
    "TfrmNISearchStudy", "TfrmNIReportNDDKR", "TfrmNIPublicZagran", "TfrmNIPublicOther", "TfrmNIVidpovidnistOrnat",
    "TfrmNIVidatniKonstr", "TfrmNIPrepPriz", "TfrmNIPublicMagazin", "TfrmPrepareCompetition", "TfrmNIFirshIndex",
    "TfrmNIPostSud", "TfrmCreateOpenSource", "TfrmInternationalProject", "TfrmNIInternalExpert", "TfrmOlimpGames",
    "TfrmNIInserVelsa", "TfrmNIScholar", "TfrmNIScopus", "TfrmNIWebScience", "TfrmNIVantorChallenge", "TfrmNIXacaton"};

// The formula texts of the scientific-innovative forms; the second half of the tree uses the first five.
const QStringList kNauiNovFormulas{
    "TimeNI", "TimeNI * (QuantityPercentNI / 100)", "TimeNI * QuantityNI", "((TimeNI * QuantityNI)/100)*(QuantityPercentNI/100)",
    "((TimeNI*(QuantityPercentNI/100))*Multiplayer)+Help", "TimeNI*QuantityNI*(QuantityPercentNI/100)",
    "TimeNI * QuantityNI * (QuantityPercentNI / 100)", "TimeNI * (QuantityPercentNI / 100) * Multiplayer",
    "((TimeNI*(QuantityPercentNI/100))*Multiplayer)+Help + (ImpactFactor*50)"};

} // namespace

class TestKindCatalogue : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString FDatabase; // the file or the server URI the admin tool is given

private slots:
    // The returned file or server URI is kept because the admin command below must be pointed at
    // the same database.
    void initTestCase() { FDatabase = PrepareKindsDatabase(FDir.path()); }

    void dispatchAgainstCatalogueAndTrees_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("kinds");
        QTest::addColumn<int>("forms");
        // The first count is the dispatched kinds and the second the distinct forms. Several kinds
        // share a form, so for example 41 teaching-methodological kinds map to 36 forms.
        QTest::newRow("NAVMET") << int(TCategory::NavMet) << 41 << 36;
        QTest::newRow("ORGVYX") << int(TCategory::OrgVyx) << 46 << 39;
        QTest::newRow("NAUINOV") << int(TCategory::NauiNov) << 83 << 70;
    }
    void dispatchAgainstCatalogueAndTrees()
    {
        QFETCH(int, category);
        QFETCH(int, kinds);
        QFETCH(int, forms);
        const auto c = TCategory(category);
        const TKindCatalogue &cat = TKindCatalogue::Get(c);
        QCOMPARE(cat.Dispatch().size(), kinds);
        QCOMPARE(cat.FormIds().size(), forms);
        if (c == TCategory::NauiNov) {
            QStringList ids = cat.FormIds();
            QStringList halves = kNauiNovFirstHalf + kNauiNovSecondHalf;
            // Sorting both lists compares the scientific-innovative ids as sets, ignoring
            // catalogue order.
            ids.sort();
            halves.sort();
            QCOMPARE(ids, halves);
        }

        // Only rows of this category's table marked as in the tree count. A dispatched kind
        // outside them fails the check below.
        QSet<int> treeKinds;
        for (const TKindRow &r : TReferenceData::Kinds())
            if (r.Category == CategoryTable(c) && r.InTree)
                treeKinds.insert(r.Id);
        for (auto it = cat.Dispatch().cbegin(); it != cat.Dispatch().cend(); ++it) {
            QVERIFY2(treeKinds.contains(it.key()), qPrintable(QStringLiteral("kind %1 not in the tree").arg(it.key())));
            QVERIFY2(cat.HasForm(it.value()), qPrintable(it.value()));
        }
        // Every entry is dispatched, and its presets name only its own kinds.
        const QList<QString> dispatched = cat.Dispatch().values();
        for (const QString &id : cat.FormIds()) {
            QVERIFY2(dispatched.contains(id), qPrintable(id));
            // Each kind named in a form's presets must dispatch back to that very form.
            for (const QJsonValue &p : cat.Form(id).value(QStringLiteral("presets")).toArray())
                for (const QJsonValue &k : p.toObject().value(QStringLiteral("kinds")).toArray())
                    QCOMPARE(cat.FormForKind(k.toInt()), id);
        }
    }

    // Every dispatched kind of the three categories opens its form as the tree does.
    void everyKindBuilds_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("form");
        // One data row per dispatched kind, named by table, kind and form, so a failing kind is
        // found at once.
        for (TCategory c : {TCategory::NavMet, TCategory::OrgVyx, TCategory::NauiNov}) {
            const TKindCatalogue &cat = TKindCatalogue::Get(c);
            for (auto it = cat.Dispatch().cbegin(); it != cat.Dispatch().cend(); ++it)
                QTest::addRow("%s %d %s", qPrintable(CategoryTable(c)), it.key(), qPrintable(it.value()))
                    << int(c) << it.key() << it.value();
        }
    }
    void everyKindBuilds()
    {
        QFETCH(int, category);
        QFETCH(int, kind);
        QFETCH(QString, form);
        const auto c = TCategory(category);
        const TKindCatalogue &cat = TKindCatalogue::Get(c);
        TDialogRecorder dialogs;
        // The node carries norms 3 and 2 and a grandparent title, so the form opens as the tree
        // would open it under such a node.
        std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(c, form, MakeNode(kind, 3, 2, QStringLiteral("верхній вузол"))));
        QCOMPARE(f->objectName(), form);
        QCOMPARE(f->windowTitle(), kTitles.value(c));
        QVERIFY(!f->lblFrmCaption()->text().isEmpty());
        // Teaching-methodological forms must have a time box, the other two categories a points
        // box.
        QVERIFY(f->findChild<QLineEdit *>(c == TCategory::NavMet ? QStringLiteral("fc_edtTime") : QStringLiteral("fc_edtPoints")));
        TKindEngine *e = KindEngineOf(f.get());
        const QStringList badExpr = e->CheckExpressions();
        QVERIFY2(badExpr.isEmpty(), qPrintable(badExpr.join(QStringLiteral("; "))));
        const QStringList badFmt = e->CheckTemplates();
        QVERIFY2(badFmt.isEmpty(), qPrintable(badFmt.join(QStringLiteral("; "))));
        // Every mandatory input exists, and the texts compose on an empty form.
        for (const QJsonValue &m : e->Spec().value(QStringLiteral("mandatory")).toArray())
            QVERIFY2(e->Widget(m.toObject().value(QStringLiteral("input")).toString()), qPrintable(m.toObject().value(QStringLiteral("input")).toString()));
        // A form just opened is incomplete wherever something is mandatory, unless it chose its only item itself.
        const bool preselected = e->Spec().value(QStringLiteral("hook")).toString() == u"ovSelectFirstItem";
        // The callback discards the incomplete-field messages; only the verdict is checked. A form
        // with mandatory inputs starts incomplete, except one whose ovSelectFirstItem hook already
        // chose its item.
        QCOMPARE(e->IsAllNotComplete([](const QString &) {}), !e->Spec().value(QStringLiteral("mandatory")).toArray().isEmpty() && !preselected);
        e->BeforeSave();
        // After BeforeSave the record's kind must be the kind the node named.
        QCOMPARE(f->Field(TRecordField::KindId).toInt(), kind);
        // The kind has its preset; teaching-methodological kinds without one take the node's norms and note.
        bool preset = false;
        for (const QJsonValue &p : cat.Form(form).value(QStringLiteral("presets")).toArray())
            preset = preset || p.toObject().value(QStringLiteral("kinds")).toArray().contains(kind);
        // The other categories need a preset naming every kind; teaching-methodological kinds may
        // go without one.
        QVERIFY(preset || c == TCategory::NavMet);
        if (c == TCategory::OrgVyx) {
            // The note box holds the tree's note only for the kinds the tree passes it for.
            const bool note = QList<int>{1, 2, 3, 4, 5, 6, 8, 9, 16, 19, 20, 22, 23, 33, 35, 36, 47, 48, 49, 69, 70, 71, 72, 73, 80}.contains(kind);
            QCOMPARE(f->findChild<QPlainTextEdit *>(QStringLiteral("fc_memNote"))->toPlainText(), note ? QStringLiteral("примітка") : QString());
        }
        if (c == TCategory::NauiNov) {
            QVERIFY(f->findChild<QPushButton *>(QStringLiteral("btnShowFormula")));
            // The formula must be one of the known texts, and forms of the second half may only
            // use the first five of them (indices 0 to 4).
            const qsizetype family = kNauiNovFormulas.indexOf(f->GetFormulaText());
            QVERIFY2(family >= 0, qPrintable(f->GetFormulaText()));
            QVERIFY2(!kNauiNovSecondHalf.contains(form) || family < 5, qPrintable(f->GetFormulaText()));
        }
        // Only the forms that greet with an information text show a dialog on opening.
        QStringList expected;
        const QString info = e->Spec().value(QStringLiteral("onShow")).toObject().value(QStringLiteral("info")).toString();
        if (!info.isEmpty())
            expected << info;
        // Comparing the whole list also catches unexpected dialogs on forms that have no info
        // text.
        QCOMPARE(dialogs.Texts(), expected);
        // When this variable names a directory, a picture of each opened form is saved there as
        // form_kind.png; unset, nothing is written.
        const QString shots = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (!shots.isEmpty())
            QVERIFY(f->grab().save(QDir(shots).filePath(QStringLiteral("%1_%2.png").arg(form).arg(kind))));
    }

    void adminKindsListsTreesAndOrphans()
    {
        TAdminCommandFn run = nullptr;
        // The command is looked up by name. If none is named "kinds", run stays null and the test
        // stops at the check below.
        for (const TAdminCommand &c : TAdminCommands::All())
            if (c.Name == u"kinds")
                run = c.Run;
        QVERIFY(run);
        auto exec = [&](QString &out) {
            QString err;
            QTextStream o(&out), e(&err);
            // Errors go to a separate stream; only the standard output is checked.
            TAdminContext ctx{{QStringLiteral("--db"), FDatabase}, o, e};
            const int rc = run(ctx);
            o.flush();
            return rc;
        };
        QString out;
        QCOMPARE(exec(out), 0);
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Each line is the table, the kind and its form, separated by tabs; a group kind shows "-"
        // in place of a form.
        QVERIFY(lines.contains(QStringLiteral("NAVMET\t2\tTfrmNMDidacticSupport")));
        QVERIFY(lines.contains(QStringLiteral("NAVMET\t201\t-")));       // a group kind
        QVERIFY(lines.contains(QStringLiteral("ORGVYX\t1\tTfrmOVDuties")));
        int dispatched = 0;
        for (const QString &l : lines)
            dispatched += l.endsWith(QStringLiteral("\t-")) ? 0 : 1;
        // The lines with a form must number exactly 41 + 46 + 83 = 170, the dispatched kinds of
        // the three catalogues checked above.
        QCOMPARE(dispatched, 41 + 46 + 83);

        // A form whose kind left the tree is reported and fails the run.
        TQuery del(QStringLiteral("DELETE FROM NAVMET_2 WHERE Id_NAVMET_1 = 85"));
        del.ExecSQL();
        out.clear();
        QCOMPARE(exec(out), 1);
        QVERIFY(out.contains(QStringLiteral("NAVMET\tTfrmUpgrade\tвідсутні в дереві види: 85\n")));
        QVERIFY(!out.contains(QStringLiteral("NAVMET\t85\t")));
    }

    void brokenCatalogueIsReported_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("fragment");
        // Each malformed catalogue must throw, and its message must contain the fragment for that
        // fault: a repeated id, a form extending itself directly or through another, an unknown
        // parent, or a key named "append".
        QTest::newRow("repeated name") << QByteArray(R"({"forms": [{"id": "A"}, {"id": "A"}]})") << "повторена";
        QTest::newRow("extends itself") << QByteArray(R"({"forms": [{"id": "A", "extends": "A"}]})") << "A → A";
        QTest::newRow("A extends B extends A")
            << QByteArray(R"({"forms": [{"id": "A", "extends": "B"}, {"id": "B", "extends": "A"}]})") << "розширює сама себе";
        QTest::newRow("unknown parent") << QByteArray(R"({"forms": [{"id": "A", "extends": "Z"}]})") << "невідому форму Z";
        QTest::newRow("key named append")
            << QByteArray(R"({"forms": [{"id": "B"}, {"id": "A", "extends": "B", "append": [1]}]})") << "\"append\"";
    }
    void brokenCatalogueIsReported()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, fragment);
        try {
            TKindCatalogue::FromJson(TCategory::NavMet, json);
            // Reaching this line means FromJson accepted the text, which fails the row.
            QFAIL("a broken catalogue was accepted");
        } catch (const EKelvaroError &e) {
            QVERIFY2(e.Message().contains(fragment), qPrintable(e.Message()));
        }
    }
};

QTEST_MAIN(TestKindCatalogue)
#include "tst_kindcatalogue.moc"
