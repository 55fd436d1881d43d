// Provenance of points: replay of a teaching year (staff x records, every record with provenance),
// the explanation of one person, and what provenance adds to a form's save (the record's insert and
// commit with and without the provenance row), on the embedded engine and on a database server side
// by side. The straightforward replay (one query and a fresh evaluator per record) is timed on a
// sample for the ratio.
#include "activities/kindtrace.h"
#include "activities/sqlgenerator.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/provenancesink.h"
#include "db/query.h"
#include "db/transaction.h"
#include "provenance/explain.h"
#include "provenance/replay.h"
#include "server/embeddeddatabase.h"
#include "serverbench.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <optional>

namespace {
// Shared output stream for this file; Report flushes it after each engine.
QTextStream out(stdout);
// Every generated record, the replay and the explanation all use this one teaching year.
const QString kYear = QStringLiteral("2025-2026");

// Generate, Replay and Naive are in seconds; Explain, SavePlain and SaveTraced are in
// milliseconds. Mismatches adds the replay's mismatches and its problems together.
struct TFigures {
    double Generate = 0, Replay = 0, Naive = 0, Explain = 0, SavePlain = 0, SaveTraced = 0;
    int Records = 0, Checked = 0, Mismatches = 0, Sample = 0;
};

// One record of the didactic-support form as it saves: the radio choice picks T1 or T1 + T2.
TKindTrace TraceOf(int choice, double hours, double t1, double t2)
{
    // Kind 2 matches the norm row Run reads (Id_NAVMET_1 = 2). Choice 0 takes T1 and choice 1
    // takes T1 + T2; Result is Time × hours / 10. With T1 = 4, T2 = 2, choice 1 and 30 hours, Time
    // is 6 and Result is 18.
    TKindTrace t;
    t.Form = QStringLiteral("TfrmNMDidacticSupport");
    t.Kind = 2;
    t.Inputs = QJsonObject{{QStringLiteral("mc_rgLang"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("radio")},
                                                                    {QStringLiteral("index"), choice},
                                                                    {QStringLiteral("text"), QStringLiteral("українською мовою")}}},
                           {QStringLiteral("mc_edtQuantity"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("edit")},
                                                                         {QStringLiteral("text"), QString::number(hours)}}}};
    // The variable set mirrors what the form's evaluator sees, including Time, which is computed
    // with the same rule as t.Time below.
    t.Vars = {{"T1", t1}, {"T2", t2}, {"Kind", 2}, {"Quantity", hours}, {"Share", 0}, {"Result", 0},
              {"mc_rgLang", choice}, {"filled_mc_rgLang", 1}, {"num_mc_rgLang", 0}, {"filled_mc_edtQuantity", 1},
              {"num_mc_edtQuantity", hours}, {"Time", choice == 0 ? t1 : t1 + t2}};
    t.Time = choice == 0 ? t1 : t1 + t2;
    t.Quantity = hours;
    t.TimeExpr = QStringLiteral("mc_rgLang == 0 ? T1 : (mc_rgLang == 1 ? T1 + T2 : 0)");
    t.ResultExpr = QStringLiteral("Time * Quantity / 10");
    t.Result = *t.Time * hours / 10;
    t.NormSources = {{"T1", {2, 1}}, {"T2", {2, 2}}};
    return t;
}

// Compact JSON text, the form in which Inputs and Norms are stored in the Provenance columns.
QString Json(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// Works on whatever database the shared Connector has open, so main must open the embedded or
// server database before calling Run.
TFigures Run(int staff, int records, int saves)
{
    TFigures f;
    // The norm times and the newest NAVMET norm version are read once, before timing, and reused
    // for every record.
    TQuery norms(QStringLiteral("SELECT Time_1, Time_2 FROM NAVMET_1 WHERE Id_NAVMET_1 = 2"));
    norms.Open();
    const double t1 = norms.Field(0).toDouble(), t2 = norms.Field(1).toDouble();
    TQuery version(QStringLiteral("SELECT MAX(Id_NormVersion) FROM NormVersion WHERE Category = 'NAVMET'"));
    version.Open();
    const int versionId = version.Field(0).toInt();

    QElapsedTimer t;
    // Generate covers both inserts of every record inside a single transaction, including its
    // commit.
    t.start();
    {
        TTransaction tx(Connector().Database());
        TQuery rec(QStringLiteral("INSERT INTO NAVMET (Id_NAVMET, Teach_years, Person_ID, Id_NAVMET_1, Time, Quantity, Result) "
                                  "VALUES (:Key, :Y, :P, 2, :T, :Q, :R)"));
        TQuery prov(QStringLiteral("INSERT INTO Provenance (Category, Id_Record, Person_ID, Teach_years, Id_Kind, FormName, "
                                   "Inputs, Norms, Id_NormVersion, NormExpr, ResultExpr, Result, ProgramVersion, Login, Made) "
                                   "VALUES ('NAVMET', :Key, :P, :Y, 2, :Form, :Inputs, :Norms, :V, :NE, :RE, :R, 'bench', 'bench', GETDATE())"));
        // Keys start at 1,000,000, so the straightforward sample can address the i-th record as
        // 1,000,000 + i.
        int key = 1000000;
        for (int p = 1; p <= staff; ++p)
            for (int r = 0; r < records; ++r, ++key) {
                // Choice alternates between 0 and 1 by record. Hours are even values from 20 to
                // 158: person 1, record 0 gives 2 × (10 + 7 % 70) = 34.
                const TKindTrace tr = TraceOf(r % 2, 2 * (10 + (p * 7 + r) % 70), t1, t2);
                // The same two query objects are rebound for every record instead of being rebuilt
                // each time.
                rec.Param(QStringLiteral("Key"), key).Param(QStringLiteral("Y"), kYear).Param(QStringLiteral("P"), p)
                    .Param(QStringLiteral("T"), *tr.Time).Param(QStringLiteral("Q"), *tr.Quantity).Param(QStringLiteral("R"), *tr.Result);
                rec.ExecSQL();
                prov.Param(QStringLiteral("Key"), key).Param(QStringLiteral("P"), p).Param(QStringLiteral("Y"), kYear)
                    .Param(QStringLiteral("Form"), tr.Form).Param(QStringLiteral("Inputs"), Json(tr.InputsJson()))
                    .Param(QStringLiteral("Norms"), Json(tr.NormsJson())).Param(QStringLiteral("V"), versionId)
                    .Param(QStringLiteral("NE"), tr.TimeExpr).Param(QStringLiteral("RE"), tr.ResultExpr)
                    .Param(QStringLiteral("R"), *tr.Result);
                prov.ExecSQL();
                ++f.Records;
            }
        tx.Commit();
    }
    f.Generate = t.nsecsElapsed() / 1e9;

    t.restart();
    // Replaying the whole year is timed; Checked and the failure count come from its report.
    const TReplayReport report = TProvenanceReplay().Run(kYear);
    f.Replay = t.nsecsElapsed() / 1e9;
    f.Checked = report.Checked;
    f.Mismatches = int(report.Mismatches.size() + report.Problems.size());

    // Straightforward: each record read by its own query and replayed with a fresh evaluator.
    f.Sample = std::min(2000, f.Records);
    t.restart();
    TQuery one(QStringLiteral("SELECT Inputs, Norms, Id_NormVersion, NormExpr, ResultExpr FROM Provenance "
                              "WHERE Category = 'NAVMET' AND Id_Record = :Key"));
    for (int i = 0; i < f.Sample; ++i) {
        one.Param(QStringLiteral("Key"), 1000000 + i);
        one.Open();
        TStoredProvenance row;
        row.Category = QStringLiteral("NAVMET");
        row.Key = 1000000 + i;
        row.Kind = 2;
        row.Form = QStringLiteral("TfrmNMDidacticSupport");
        row.Inputs = QJsonDocument::fromJson(one.Field(0).toString().toUtf8()).object();
        row.Norms = QJsonDocument::fromJson(one.Field(1).toString().toUtf8()).object();
        row.NormVersion = one.Field(2).toInt();
        row.NormExpr = one.Field(3).toString();
        row.ResultExpr = one.Field(4).toString();
        // A new replay object per record is what makes this path the straightforward one being
        // compared.
        TProvenanceReplay fresh;
        fresh.Replay(row);
    }
    // The sample time is scaled up to the whole year: 0.5 s for 2,000 of 120,000 records gives 0.5
    // × 120,000 / 2,000 = 30 s.
    f.Naive = t.nsecsElapsed() / 1e9 * f.Records / f.Sample;

    // One person's explanation (40 records).
    TQuery person(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic) VALUES (1, 'Тест', 'Т', 'Т')"));
    // The person row for ID 1 is inserted outside the timed region, before the explanation is
    // timed.
    person.ExecSQL();
    t.restart();
    const TExplanation x = TExplain::Person(1, kYear);
    f.Explain = t.nsecsElapsed() / 1e6;
    // Person 1 was given exactly records rows during generation, so any other count stops the run
    // with an error.
    if (x.Records.size() != records)
        throw EKelvaroError(QStringLiteral("explain saw %1 records").arg(x.Records.size()));

    // A form's save: the record's insert and commit, then the same with its provenance row.
    TNavmetRouter router;
    // The record's fields are set once, and the same router saves them again on every pass.
    TRecordObject *rec = router.SQLStruct();
    rec->Set(TRecordField::TeachYears, kYear);
    rec->Set(TRecordField::PersonID, 1);
    rec->Set(TRecordField::KindId, 2);
    rec->Set(TRecordField::Time, t1);
    rec->Set(TRecordField::Quantity, 20);
    rec->Set(TRecordField::Result, t1 * 2);
    const TKindTrace tr = TraceOf(0, 20, t1, t2);
    // The plain pass runs first, then the traced pass; each runs saves iterations with its own
    // commit, so commit cost is counted in both.
    for (int traced = 0; traced < 2; ++traced) {
        t.restart();
        for (int i = 0; i < saves; ++i) {
            TTransaction tx(Connector().Database());
            router.Save();
            if (traced) {
                TProvenanceEntry e;
                e.Category = QStringLiteral("NAVMET");
                // The provenance row is tied to the key of the record this save just inserted.
                e.RecordKey = router.GetLastIdentity();
                e.PersonId = 1;
                e.TeachYears = kYear;
                e.Kind = 2;
                e.Form = tr.Form;
                e.Inputs = tr.InputsJson();
                e.Norms = tr.NormsJson();
                e.NormExpr = tr.TimeExpr;
                e.ResultExpr = tr.ResultExpr;
                e.Result = *tr.Result;
                TProvenanceSink::Write(e);
            }
            tx.Commit();
        }
        (traced ? f.SaveTraced : f.SavePlain) = t.nsecsElapsed() / 1e6 / saves;
    }
    return f;
}

// The replay limit comes from the caller: 3 s embedded, 6 s on the server. Only the replay and
// explanation limits are checked; the 10 % save limit is printed text.
void Report(const QString &engine, const TFigures &f, double replayLimit)
{
    out << engine << ": " << f.Records << " records generated in " << QString::number(f.Generate, 'f', 1) << " s\n"
        << "  replay of the year: " << QString::number(f.Replay, 'f', 2) << " s (limit " << replayLimit << " s: "
        << (f.Replay <= replayLimit ? "met" : "MISSED") << "), checked " << f.Checked << ", mismatches " << f.Mismatches << "\n"
        << "  straightforward replay (query and fresh evaluator per record, from " << f.Sample << "): "
        << QString::number(f.Naive, 'f', 2) << " s, ratio " << QString::number(f.Naive / f.Replay, 'f', 1) << "x\n"
        << "  explain of one person: " << QString::number(f.Explain, 'f', 1) << " ms (limit 100 ms: "
        << (f.Explain <= 100 ? "met" : "MISSED") << ")\n"
        << "  save: " << QString::number(f.SavePlain, 'f', 3) << " ms without provenance, " << QString::number(f.SaveTraced, 'f', 3)
        << " ms with it: +" << QString::number((f.SaveTraced / f.SavePlain - 1) * 100, 'f', 1) << " % (limit 10 %)\n";
    out.flush();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int staff = 3000, records = 40, saves = 200;
    const QStringList args = app.arguments().mid(1);
    // Options come in pairs of a flag and a positive whole number; --help or -h prints usage as
    // soon as it is reached.
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        if (a == u"--help" || a == u"-h") {
            out << "kelvaro_bench_provenance [--staff 3000] [--records 40] [--saves 200]\n"
                   "Replay of one teaching year (staff x records, each with provenance), explain of one person and\n"
                   "the cost of provenance on a save, on the embedded engine and on a private PostgreSQL server.\n";
            return 0;
        }
        // This check comes before the name check, so an unknown option at the end is reported as
        // missing its value.
        if (i + 1 >= args.size()) {
            out << "Missing value for " << a << "\n";
            return 2;
        }
        // A non-numeric value converts to 0 and is rejected by the check below.
        const int v = args.at(++i).toInt();
        if (v <= 0) {
            out << "Not a positive number: " << args.at(i) << "\n";
            return 2;
        }
        if (a == u"--staff") staff = v;
        else if (a == u"--records") records = v;
        else if (a == u"--saves") saves = v;
        else {
            out << "Unknown option " << a << "\n";
            return 2;
        }
    }
    try {
        QTemporaryDir dir;
        // The embedded database lives in the temporary directory and disappears with it when main
        // returns.
        TEmbeddedDatabase::Create(dir.filePath(QStringLiteral("bench.db")));
        const TFigures embedded = Run(staff, records, saves);
        Connector().Close();
        Report(QStringLiteral("Embedded"), embedded, 3);
        QString why;
        if (std::optional<TBenchServer> server = TBenchServer::Start(dir.path(), &why); !server) {
            out << "PostgreSQL: skipped, no server available (" << why << ")\n";
        } else {
            // The server copy is opened by name, then moved onto the shared connection, because
            // Run queries only through Connector().
            server->FreshCopy(QString(), QStringLiteral("bench_provenance"));
            TConnector::CloseNamed(QStringLiteral("bench_provenance"));
            server->OpenShared(QStringLiteral("bench_provenance"));
            const TFigures pg = Run(staff, records, saves);
            Connector().Close();
            Report(QStringLiteral("PostgreSQL"), pg, 6);
            // Percentages use the same formula as Report: (traced / plain − 1) × 100 for each
            // engine.
            out << "Side by side (embedded / PostgreSQL): replay " << QString::number(embedded.Replay, 'f', 2) << " / "
                << QString::number(pg.Replay, 'f', 2) << " s; explain " << QString::number(embedded.Explain, 'f', 1) << " / "
                << QString::number(pg.Explain, 'f', 1) << " ms; save with provenance +"
                << QString::number((embedded.SaveTraced / embedded.SavePlain - 1) * 100, 'f', 1) << " / +"
                << QString::number((pg.SaveTraced / pg.SavePlain - 1) * 100, 'f', 1) << " %\n";
        }
    } catch (const EKelvaroError &e) {
        // Any database error ends the run with exit code 1, apart from the code 2 used for bad
        // arguments.
        out << "Error: " << e.Message() << "\n";
        return 1;
    }
    return 0;
}
