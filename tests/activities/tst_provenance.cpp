/*
 * Checks that a record saved through a kind form gets a provenance row that replays to its stored
 * points, that points changed outside the program show up as mismatches, and that old records are
 * still explained by the norm version they were saved under. Every test works on one database that
 * initTestCase prepares in a temporary directory. SaveThroughForm drives a form and finds the new
 * key by comparing the table's largest key before and after saving. The replay and explanation
 * checks then read the Provenance rows that the save wrote. The tests share state, so each test
 * undoes the changes that would otherwise disturb a later full-year Run: the raised Result and the
 * broken provenance row.
 */
#include "kinds_helper.h"
#include "common/testdb.h"
#include "activities/kindcatalogue.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "provenance/explain.h"
#include "provenance/normversions.h"
#include "provenance/replay.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

// Why a record has its points: a record saved through a kind form gets provenance that replays to
// its points; points changed behind the program's back are found; replaced norms leave old records
// explained by the norms they were computed with.
namespace {

// Binds the named parameters in the given order, then returns the first column of the first row.
// With no rows it returns an invalid QVariant, which callers turn into 0 through toInt or
// toLongLong.
QVariant One(const QString &sql, const QList<std::pair<QString, QVariant>> &params = {})
{
    TQuery q(sql);
    for (const auto &[n, v] : params)
        q.Param(n, v);
    q.Open();
    return q.Eof() ? QVariant() : q.Field(0);
}

// Binds parameters the same way as One but runs a statement that returns no rows.
void Exec(const QString &sql, const QList<std::pair<QString, QVariant>> &params = {})
{
    TQuery q(sql);
    for (const auto &[n, v] : params)
        q.Param(n, v);
    q.ExecSQL();
}

// The node the tree passes: the kind's own norms from its kind table.
TKindNode NodeFromTable(TCategory category, int kind)
{
    const QString t = CategoryTable(category);
    TQuery q(QStringLiteral("SELECT Time_1, Time_2 FROM %1_1 WHERE Id_%1_1 = :K").arg(t));
    q.Param(QStringLiteral("K"), kind);
    q.Open();
    // When the kind has no row in its table, both norms become 0 rather than failing.
    return MakeNode(kind, q.Eof() ? 0 : q.Field(0).toDouble(), q.Eof() ? 0 : q.Field(1).toDouble());
}

// Saves one record of the kind through its form; returns its key (0 when nothing was saved).
qint64 SaveThroughForm(TCategory category, int kind, const QStringList &steps, QStringList *dialogs = nullptr)
{
    TDialogRecorder recorder;
    const QString form = TKindCatalogue::Get(category).FormForKind(kind);
    std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(category, form, NodeFromTable(category, kind)));
    Drive(f.get(), steps);
    const QString t = CategoryTable(category);
    // COALESCE makes an empty table read as 0, so the first record ever saved is still seen as an
    // increase. For example, 0 before and 1 after returns key 1.
    const qint64 before = One(QStringLiteral("SELECT COALESCE(MAX(Id_%1), 0) FROM %1").arg(t)).toLongLong();
    f->SaveData();
    // The recorder lives for the whole function, so these texts include dialogs raised while Drive
    // fills the form as well as those raised by SaveData.
    if (dialogs)
        *dialogs = recorder.Texts();
    const qint64 after = One(QStringLiteral("SELECT COALESCE(MAX(Id_%1), 0) FROM %1").arg(t)).toLongLong();
    // Returns 0 when the save added no row, for example when a dialog refused the input. Callers
    // then print the recorded dialogs to show why.
    return after > before ? after : 0;
}

// The teaching period that every Run and explanation in these tests is limited to.
QString Year() { return GetPeriodGenerator().GetTrainingPeriod(); }

} // namespace

class TestProvenance : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // The test database in the temporary directory backs every test in this class and stays
        // for the whole run.
        PrepareKindsDatabase(FDir.path());
        // Parameter rows with norms of their own, so a form reading the wrong row is caught.
        QVERIFY(GiveParamRowsOwnNorms(TCategory::NauiNov) > 0);
        QVERIFY(GiveParamRowsOwnNorms(TCategory::OrgVyx) > 10);
        // Every category starts with a norm set taken from its kind table.
        for (TCategory c : {TCategory::NavMet, TCategory::OrgVyx, TCategory::NauiNov})
            QVERIFY(TNormVersions::Current(c) > 0);
    }

    void savedRecordReplaysToItsPoints_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("choice"); // the radio group whose choice picks the norm, empty when none
        // Each step names a widget kind (rg, text, tick, spin) and an object name, with a value
        // where the kind needs one; Drive applies the steps in order.
        QTest::newRow("didactic support, Ukrainian: T1") << int(TCategory::NavMet) << 2
            << QStringList{"rg:mc_rgLang=0", "text:mc_edtQuantity=12"} << "mc_rgLang";
        QTest::newRow("didactic support, western European: T1 + T2") << int(TCategory::NavMet) << 2
            << QStringList{"rg:mc_rgLang=1", "text:mc_edtNumberDirect=7", "tick:mc_dtDateDirect", "text:mc_edtQuantity=12"}
            << "mc_rgLang";
        QTest::newRow("editorial board member, foreign edition") << int(TCategory::OrgVyx) << 1
            << QStringList{"rg:mc_rgOrganName=4", "rg:mc_rgDuties=3", "rg:rgNauk=1", "text:mc_edtWorkKind=Вісник"} << "mc_rgDuties";
        QTest::newRow("monograph in English: parameter row") << int(TCategory::NauiNov) << 33
            << QStringList{"rg:mc_rgWork=0", "rg:mc_rgMaterial=0", "rg:mc_rgLang=1", "text:mc_memDescr=Монографія",
                           "text:mc_edtQuantity=2", "spin:mc_sePercent=50", "text:mc_edtNum=3", "tick:mc_dtGive"}
            << "mc_rgLang";
        QTest::newRow("doctoral student, foreign: 2 x T1") << int(TCategory::NauiNov) << 9
            << QStringList{"rg:mc_rgCategory=2", "rg:mc_rgLead=1", "text:mc_memName=Петренко П. П."} << "mc_rgLead";
    }
    void savedRecordReplaysToItsPoints()
    {
        QFETCH(int, category);
        QFETCH(int, kind);
        QFETCH(QStringList, steps);
        QFETCH(QString, choice);
        const TCategory c = TCategory(category);
        QStringList dialogs;
        const qint64 key = SaveThroughForm(c, kind, steps, &dialogs);
        // On failure, the message joins the recorded dialog texts with '|'.
        QVERIFY2(key > 0, qPrintable(dialogs.join(QLatin1Char('|'))));
        const QString table = CategoryTable(c);

        // One provenance row for the record, holding the choice that picked the norm.
        TQuery p(QStringLiteral("SELECT Inputs, Norms, Id_NormVersion, Result, Login, ProgramVersion, FormName FROM Provenance "
                                "WHERE Category = :C AND Id_Record = :K"));
        p.Param(QStringLiteral("C"), table).Param(QStringLiteral("K"), key);
        p.Open();
        // Saving once must leave exactly one provenance row, matched by table name and record key.
        QCOMPARE(p.RecordCount(), 1);
        const QJsonObject inputs = QJsonDocument::fromJson(p.FieldByName(QStringLiteral("Inputs")).toString().toUtf8()).object();
        // The stored inputs are nested under "inputs" and keyed by widget object name; a radio
        // group keeps its kind, chosen index and item text.
        const QJsonObject held = inputs.value(QStringLiteral("inputs")).toObject().value(choice).toObject();
        QCOMPARE(held.value(QStringLiteral("kind")).toString(), QStringLiteral("radio"));
        QVERIFY(held.value(QStringLiteral("index")).toInt() >= 0);
        QVERIFY(!held.value(QStringLiteral("text")).toString().isEmpty());
        // A new record is tied to the category's current norm set.
        QCOMPARE(p.FieldByName(QStringLiteral("Id_NormVersion")).toInt(), TNormVersions::Current(c));
        QVERIFY(!p.FieldByName(QStringLiteral("Login")).toString().isEmpty());
        QVERIFY(!p.FieldByName(QStringLiteral("ProgramVersion")).toString().isEmpty());
        QCOMPARE(p.FieldByName(QStringLiteral("FormName")).toString(), TKindCatalogue::Get(c).FormForKind(kind));

        // Replayed through the evaluator: the record's own points.
        const QVariant stored = One(QStringLiteral("SELECT Result FROM %1 WHERE Id_%1 = :K").arg(table), {{"K", key}});
        TStoredProvenance row;
        row.Category = table;
        row.Key = key;
        row.Kind = kind;
        row.Form = p.FieldByName(QStringLiteral("FormName")).toString();
        row.Inputs = inputs;
        row.Norms = QJsonDocument::fromJson(p.FieldByName(QStringLiteral("Norms")).toString().toUtf8()).object();
        row.NormVersion = p.FieldByName(QStringLiteral("Id_NormVersion")).toInt();
        // NormExpr and ResultExpr are read with separate queries because p selected other columns.
        row.NormExpr = One(QStringLiteral("SELECT NormExpr FROM Provenance WHERE Category = :C AND Id_Record = :K"),
                           {{"C", table}, {"K", key}}).toString();
        row.ResultExpr = One(QStringLiteral("SELECT ResultExpr FROM Provenance WHERE Category = :C AND Id_Record = :K"),
                             {{"C", table}, {"K", key}}).toString();
        TProvenanceReplay replay;
        const auto r = replay.Replay(row);
        QVERIFY(!stored.isNull());
        // SamePoints compares the stored double with the replay's optional result. The message
        // prints -1 when the replay produced no result.
        QVERIFY2(SamePoints(stored.toDouble(), r.Outcome.Result),
                 qPrintable(QStringLiteral("stored %1, replayed %2").arg(stored.toDouble()).arg(r.Outcome.Result.value_or(-1))));
        QVERIFY(!r.Outcome.Norms.empty());
        // A full replay of the category for the year must stay clean as well, which covers the
        // records saved by the earlier data rows.
        const TReplayReport all = replay.Run(Year(), c);
        QVERIFY2(all.Mismatches.isEmpty() && all.Problems.isEmpty(),
                 qPrintable(all.Problems.isEmpty() ? QStringLiteral("mismatch") : all.Problems.first().Message));
    }

    // The replay finds exactly the record whose points were changed without the program, and
    // counts records without provenance as untraced.
    void replayFindsPointsChangedBehindTheProgram()
    {
        // Two records of the same kind and language that differ only in quantity; only b is later
        // tampered with.
        const qint64 a = SaveThroughForm(TCategory::NavMet, 2, {"rg:mc_rgLang=0", "text:mc_edtQuantity=10"});
        const qint64 b = SaveThroughForm(TCategory::NavMet, 2, {"rg:mc_rgLang=0", "text:mc_edtQuantity=20"});
        QVERIFY(a > 0 && b > 0);
        TProvenanceReplay replay;
        // Baseline counts are taken before the table is changed, so the checks below compare
        // differences rather than absolute numbers.
        const TReplayReport before = replay.Run(Year());
        QVERIFY(before.Mismatches.isEmpty());
        // A row inserted directly has no provenance, so it adds one to Untraced and nothing to
        // Checked.
        Exec(QStringLiteral("INSERT INTO NAVMET (Teach_years, Person_ID, Id_NAVMET_1, Result) VALUES (:Y, :P, 2, 3)"),
             {{"Y", Year()}, {"P", One(QStringLiteral("SELECT MIN(Person_ID) FROM PERSON"))}});
        // Raising b's Result by 1 outside the program makes replay recompute the old value. Stored
        // must then equal Recomputed + 1, for example 6 stored against 5 recomputed.
        Exec(QStringLiteral("UPDATE NAVMET SET Result = Result + 1 WHERE Id_NAVMET = :K"), {{"K", b}});
        const TReplayReport after = TProvenanceReplay().Run(Year());
        QCOMPARE(after.Mismatches.size(), 1);
        QCOMPARE(after.Mismatches.first().Key, b);
        QCOMPARE(after.Mismatches.first().Recomputed.value_or(-1) + 1, after.Mismatches.first().Stored.value_or(-1));
        QCOMPARE(after.Untraced, before.Untraced + 1);
        QCOMPARE(after.Checked, before.Checked);
        // Restores b so that later full-year runs in other tests see no mismatch; the untraced row
        // stays in the table.
        Exec(QStringLiteral("UPDATE NAVMET SET Result = Result - 1 WHERE Id_NAVMET = :K"), {{"K", b}});
    }

    // New norms make a new norm set; the records saved before are replayed and explained with theirs.
    void replacedNormsLeaveOldRecordsExplainable()
    {
        const int oldVersion = TNormVersions::Current(TCategory::NavMet);
        const qint64 old = SaveThroughForm(TCategory::NavMet, 2, {"rg:mc_rgLang=0", "text:mc_edtQuantity=10"});
        QVERIFY(old > 0);
        const double oldPoints = One(QStringLiteral("SELECT Result FROM NAVMET WHERE Id_NAVMET = :K"), {{"K", old}}).toDouble();
        // Changing the kind's norm with Time_1 * 3 + 1 raises any non-negative value (2 becomes
        // 7), so a record saved afterwards with the same quantity must score higher.
        Exec(QStringLiteral("UPDATE NAVMET_1 SET Time_1 = Time_1 * 3 + 1 WHERE Id_NAVMET_1 = 2"));
        // Records the changed kind table as a new norm set under the given label; later saves take
        // this version.
        const int newVersion = TNormVersions::Create(TCategory::NavMet, QStringLiteral("тест"));
        QVERIFY(newVersion > oldVersion);
        const qint64 fresh = SaveThroughForm(TCategory::NavMet, 2, {"rg:mc_rgLang=0", "text:mc_edtQuantity=10"});
        QVERIFY(fresh > 0);
        QVERIFY(One(QStringLiteral("SELECT Result FROM NAVMET WHERE Id_NAVMET = :K"), {{"K", fresh}}).toDouble() > oldPoints);
        QCOMPARE(One(QStringLiteral("SELECT Id_NormVersion FROM Provenance WHERE Category = 'NAVMET' AND Id_Record = :K"),
                     {{"K", fresh}}).toInt(), newVersion);
        // Both the old and the new record must replay cleanly, each with the norms of its own
        // version.
        QVERIFY(TProvenanceReplay().Run(Year(), TCategory::NavMet).Mismatches.isEmpty());

        // The explanation is taken for the lowest Person_ID; QVERIFY(o) below fails unless the
        // form saved the old record under that person.
        const int person = One(QStringLiteral("SELECT MIN(Person_ID) FROM PERSON")).toInt();
        const TExplanation x = TExplain::Person(person, Year());
        const TExplainedRecord *o = nullptr;
        for (const TExplainedRecord &r : x.Records)
            if (r.Category == u"NAVMET" && r.Key == old)
                o = &r;
        QVERIFY(o);
        QCOMPARE(o->Version.Id, oldVersion);
        QVERIFY(o->Problem.isEmpty());
        QVERIFY(SamePoints(o->Recomputed, oldPoints));
        // The result formula is shown with numbers filled in, so the entered quantity 10 must
        // appear in it.
        QVERIFY2(o->ResultWithNumbers.contains(QStringLiteral("10")), qPrintable(o->ResultWithNumbers));
        // The text names the version by its Number, while Version.Id is the key compared above.
        QVERIFY(x.ToText().contains(QStringLiteral("версія %1").arg(o->Version.Number)));
        // The JSON form has one entry in "records" for each explained record.
        QCOMPARE(x.ToJson().value(QStringLiteral("records")).toArray().size(), x.Records.size());
    }

    // A provenance row that no longer fits its form is named, not guessed.
    void rowsThatNoLongerFitAreNamed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // Each change breaks the row in one way after saving; :K is bound to the new key by Exec.
        QTest::newRow("kind gone from the catalogue") << "UPDATE Provenance SET FormName = 'TfrmNMGone' WHERE Id_Record = :K AND Category = 'NAVMET'"
                                                       << "більше не описаний у каталозі";
        // Rewrites the stored radio index 0 to 7 in the JSON text, beyond the group's items.
        QTest::newRow("choice beyond the items") << "UPDATE Provenance SET Inputs = REPLACE(Inputs, '\"index\":0', '\"index\":7') WHERE Id_Record = :K AND Category = 'NAVMET'"
                                                  << "більше не існує у формі";
        // Renames the radio group's key in the stored inputs, so it no longer matches any widget
        // of the form.
        QTest::newRow("input the form no longer has") << "UPDATE Provenance SET Inputs = REPLACE(Inputs, 'mc_rgLang', 'mc_rgGone') WHERE Id_Record = :K AND Category = 'NAVMET'"
                                                       << "більше не належить формі";
    }
    void rowsThatNoLongerFitAreNamed()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        const qint64 key = SaveThroughForm(TCategory::NavMet, 2, {"rg:mc_rgLang=0", "text:mc_edtQuantity=4"});
        QVERIFY(key > 0);
        Exec(change, {{"K", key}});
        const TReplayReport r = TProvenanceReplay().Run(Year(), TCategory::NavMet);
        // Exactly one problem, on the key just broken; the rows of earlier data rows were deleted
        // and do not count.
        QCOMPARE(r.Problems.size(), 1);
        QCOMPARE(r.Problems.first().Key, key);
        // Each problem message starts with the table and the record number, followed by the
        // reason.
        QVERIFY2(r.Problems.first().Message.startsWith(QStringLiteral("NAVMET №%1").arg(key)), qPrintable(r.Problems.first().Message));
        QVERIFY2(r.Problems.first().Message.contains(message), qPrintable(r.Problems.first().Message));
        // Deleting the broken provenance row leaves the record untraced instead of a problem, so
        // the next data row and later tests start clean.
        Exec(QStringLiteral("DELETE FROM Provenance WHERE Category = 'NAVMET' AND Id_Record = :K"), {{"K", key}});
    }
};

QTEST_MAIN(TestProvenance)
#include "tst_provenance.moc"
