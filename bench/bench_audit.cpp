// What the audit trail costs, beside the same work without it, on both engines:
//   a form's save (the record base's insert) with and without its audit row,
//   the one-pass recalculation with and without one audit row per written rating row,
//   verifying a chain of --rows rows (default 1,000,000) beside a plain scan of the same rows.
#include "activities/sqlgenerator.h"
#include "audit/auditlog.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "rating/rating_helper.h"
#include "rating/ratingrun.h"
#include "serverbench.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {
// Shared output stream for every report line in this file; Print flushes it after each engine's
// block.
QTextStream out(stdout);

// Takes the vector by value, so sorting leaves the caller's samples alone, and returns the upper
// middle: {3,1,2,4} sorts to {1,2,3,4}, and index 4/2 = 2 gives 3. main clamps repeat to at least
// one, so Measure never passes an empty vector.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Filled in two steps: Measure stores the save and pass medians, and TimeChain stores Scan,
// Verify, Rows and Ok. Print then reads all of them.
struct TFigures {
    double SavePlain = 0, SaveAudited = 0;     // ms per save
    double PassPlain = 0, PassAudited = 0;     // ms per run
    double Scan = 0, Verify = 0;               // s for the chain
    qint64 Rows = 0;
    bool Ok = false;
};

// Saves through the record base; plain runs the very statement the base generates, on its own, as
// the save did before it kept the trail.
double TimeSaves(int person, int count, bool audited)
{
    // One timer spans all count saves, including building each router, so both the audited and the
    // plain mode pay that same setup cost.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        // A fresh router each time makes every save a new record; the name carries i, so the rows
        // differ.
        TNavmetRouter router;
        TNavMet *r = router.NavMet();
        r->SetTeachYears(QStringLiteral("2018-2019"));
        r->SetPersonID(person);
        r->SetWorkKind(QStringLiteral("Методичні вказівки"));
        r->SetNameWorkKind(QStringLiteral("bench %1").arg(i));
        r->SetResult(1.5);
        // The audited path is the record base's own save, which keeps the trail. The plain path
        // generates the same insert, binds every data info by its column name and executes it
        // directly.
        if (audited) {
            router.Save();
        } else {
            router.GenerateInsertSQL();
            TQuery q;
            q.SetSQL(router.SQLInsertInfo().SQL);
            const TDataInfos &d = *router.SQLInsertInfo().DataInfos;
            for (int k = 0; k < d.Count(); ++k)
                q.Param(d.GetElement(k)->ColName, d.GetElement(k)->Value);
            q.ExecSQL();
        }
    }
    // Average milliseconds per save: for example, 450,000,000 ns over 300 saves is 450 ms / 300 =
    // 1.5 ms.
    return t.nsecsElapsed() / 1e6 / count;
}

double TimePass(QSqlDatabase db, const QString &year, bool audited)
{
    TAuditLog::SuspendForBenchmark(!audited);
    // Loading the run list happens before the timer starts, so only RunRating is measured.
    const QList<int> persons = LoadRunList(TRunKind::rkAllUsers, db);
    TSilentRatingSink sink;
    QElapsedTimer t;
    t.start();
    // Every person is given the same year by the callback.
    RunRating(TRunMethod::rmFast, persons, [&](int, int) { return year; }, sink, db);
    const double ms = t.nsecsElapsed() / 1e6;
    TAuditLog::SuspendForBenchmark(false);
    return ms;
}

void FillChain(QSqlDatabase db, qint64 rows)
{
    // Rows are appended in batches of 20,000, each in its own committed transaction. For 50,000
    // rows the batches are [0,20000), [20000,40000) and [40000,50000).
    const int batch = 20000;
    for (qint64 done = 0; done < rows; done += batch) {
        QList<TAuditEntry> entries;
        for (qint64 i = done; i < std::min(rows, done + batch); ++i) {
            TAuditEntry e;
            e.Table = QStringLiteral("NAVMET");
            // Keys run from 1 to rows, subjects cycle through 1..3000, and the new Result runs
            // through 0, 0.5 … 19.5 against an old value of 1.5.
            e.Key = QString::number(i + 1);
            e.Op = TAuditOp::Update;
            e.SubjectId = int(i % 3000) + 1;
            e.Changes = TAuditLog::AuditChanges({{QStringLiteral("Result"), 1.5}}, {{QStringLiteral("Result"), double(i % 40) / 2}});
            entries << e;
        }
        TTransaction tx(db);
        TAuditLog::Append(db, entries);
        tx.Commit();
    }
}

// Filling the chain happens before the timer starts, so Scan and Verify measure reading only.
void TimeChain(QSqlDatabase db, qint64 rows, TFigures &f)
{
    FillChain(db, rows);
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The scan reads the same twelve columns in chain order, forward only. Column 9 is Changes,
    // and a row is counted when that column's text is non-empty.
    q.exec(QStringLiteral("SELECT Id_Audit, ChangedAt, Login, Actor_ID, Subject_ID, Source, TableName, RowKey, Operation, "
                          "Changes, PrevHash, RowHash FROM AuditLog ORDER BY Id_Audit"));
    qint64 n = 0;
    while (q.next())
        n += q.value(9).toString().size() > 0;
    f.Scan = t.nsecsElapsed() / 1e9;
    t.restart();
    const TAuditVerifyResult r = TAuditLog::Verify(db);
    f.Verify = t.nsecsElapsed() / 1e9;
    f.Rows = r.Rows;
    // Ok needs both the verifier's verdict and a scan count equal to the number of rows requested.
    f.Ok = r.Ok && n == rows;
}

void Print(const char *engine, const TFigures &f)
{
    // pct gives the relative increase: 1.15 ms against 1.00 ms is (1.15/1.00 − 1) × 100 = "15.0
    // %". The limits are printed text only and nothing compares against them.
    auto pct = [](double with, double without) { return QString::number((with / without - 1) * 100, 'f', 1) + QStringLiteral(" %"); };
    out << engine << ":\n"
        << "  form save:        " << QString::number(f.SaveAudited, 'f', 3) << " ms audited, " << QString::number(f.SavePlain, 'f', 3)
        << " ms plain, ratio " << QString::number(f.SaveAudited / f.SavePlain, 'f', 2) << " (+" << pct(f.SaveAudited, f.SavePlain) << ", limit 15 %)\n"
        << "  one-pass run:     " << QString::number(f.PassAudited, 'f', 1) << " ms audited, " << QString::number(f.PassPlain, 'f', 1)
        << " ms plain, ratio " << QString::number(f.PassAudited / f.PassPlain, 'f', 2) << " (+" << pct(f.PassAudited, f.PassPlain) << ", limit 25 %)\n"
        << "  chain of " << f.Rows << " rows: verify " << QString::number(f.Verify, 'f', 2) << " s (limit 10 s), plain scan "
        << QString::number(f.Scan, 'f', 2) << " s, ratio " << QString::number(f.Verify / f.Scan, 'f', 2) << (f.Ok ? "" : "  CHAIN NOT INTACT") << "\n";
    out.flush();
}

// fresh opens a private copy under a name; share redirects the shared connector that the router
// and TQuery in TimeSaves use.
TFigures Measure(const std::function<QSqlDatabase(const QString &)> &fresh, const std::function<void(const QString &)> &share,
                 const QString &year, int saves, int repeat, qint64 chainRows)
{
    TFigures f;
    std::vector<double> plain, audited, passPlain, passAudited;
    // All save timings share one copy, with plain and audited runs alternating per repeat. Each
    // recalculation and the chain get their own fresh copy, so no run sees another's rows.
    share(QStringLiteral("saves"));
    const int person = 1;
    for (int i = 0; i < repeat; ++i) {
        plain.push_back(TimeSaves(person, saves, false));
        audited.push_back(TimeSaves(person, saves, true));
    }
    for (int i = 0; i < repeat; ++i) {
        passPlain.push_back(TimePass(fresh(QStringLiteral("p%1").arg(i)), year, false));
        passAudited.push_back(TimePass(fresh(QStringLiteral("a%1").arg(i)), year, true));
    }
    f.SavePlain = Median(plain);
    f.SaveAudited = Median(audited);
    f.PassPlain = Median(passPlain);
    f.PassAudited = Median(passAudited);
    TimeChain(fresh(QStringLiteral("chain")), chainRows, f);
    return f;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--help"))) {
        out << "kelvaro_bench_audit [--staff N] [--rows N] [--saves N] [--repeat N] [--no-server]\n"
               "  What the audit trail adds to a form's save and to the one-pass recalculation (ratios against\n"
               "  the same work without it), and how long verifying a chain of --rows rows takes beside a plain\n"
               "  scan; on the embedded engine and on a private PostgreSQL cluster side by side.\n"
               "  Defaults: --staff 1000 --rows 1000000 --saves 300 --repeat 3.\n";
        return 0;
    }
    // Index 0 is the program itself, so i > 0 excludes it. A flag with no following value falls
    // back to the default, and a non-numeric value converts to 0.
    auto option = [&](const QString &name, qint64 fallback) {
        const int i = args.indexOf(name);
        return i > 0 && i + 1 < args.size() ? args[i + 1].toLongLong() : fallback;
    };
    TUniversitySpec spec;
    spec.Staff = int(option(QStringLiteral("--staff"), 1000));
    // For example, 1,000 staff gives max(2, 33) = 33 departments.
    spec.Departments = std::max(2, spec.Staff / 30);
    spec.RecordsPerYear = 20;
    spec.Years = {QStringLiteral("2017-2018"), QStringLiteral("2018-2019")};
    const QString year = spec.Years.last();
    const qint64 rows = option(QStringLiteral("--rows"), 1000000);
    const int saves = int(option(QStringLiteral("--saves"), 300));
    const int repeat = int(std::max<qint64>(1, option(QStringLiteral("--repeat"), 3)));

    QTemporaryDir dir;
    const QString generated = dir.filePath(QStringLiteral("generated.db"));
    try {
        {
            QSqlDatabase db = CreateRatingDatabase(generated, QStringLiteral("gen"));
            GenerateUniversity(db, spec);
            DropDuplicateRatingRows(db);
            QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        TConnector::CloseNamed(QStringLiteral("gen"));
        out << "University: " << spec.Staff << " staff, " << spec.RecordsPerYear << " records per person and year\n";
        // The named connection is closed before its file is removed and replaced, then reopened on
        // the new copy.
        auto freshFile = [&](const QString &name) {
            const QString path = dir.filePath(name + QStringLiteral(".db"));
            TConnector::CloseNamed(name);
            QFile::remove(path);
            QFile::copy(generated, path);
            TConnectionInfo info;
            info.FServer = path;
            return TConnector::OpenNamed(info, name);
        };
        auto shareFile = [&](const QString &name) {
            const QString path = dir.filePath(name + QStringLiteral(".db"));
            QFile::remove(path);
            QFile::copy(generated, path);
            TConnectionInfo info;
            info.FServer = path;
            Connector().ConnectionInfo() = info;
            Connector().SetConnectionStr(QString());
            Connector().ReopenShared(false);
        };
        const TFigures embedded = Measure(freshFile, shareFile, year, saves, repeat, rows);
        Print("embedded (SQLite)", embedded);

        if (!args.contains(QStringLiteral("--no-server"))) {
            QString why;
            std::optional<TBenchServer> server = TBenchServer::Start(dir.filePath(QStringLiteral("pg")), &why);
            // Without a server, the embedded figures are already printed and the run still ends
            // with 0.
            if (!server) {
                out << "server: skipped (" << why << ")\n";
                return 0;
            }
            server->CopyUniversity(generated, QStringLiteral("bench_audit"));
            auto freshServer = [&](const QString &name) { return server->FreshCopy(QStringLiteral("bench_audit"), name); };
            // Makes a fresh server copy, drops the named connection FreshCopy may have opened, and
            // points the shared connection at that copy.
            auto shareServer = [&](const QString &name) {
                server->FreshCopy(QStringLiteral("bench_audit"), name);
                TConnector::CloseNamed(name);
                server->OpenShared(name);
            };
            const TFigures pg = Measure(freshServer, shareServer, year, saves, repeat, rows);
            Print("server (PostgreSQL)", pg);
            // Ratios above 1 mean the server is slower than the embedded engine on audited saves,
            // the audited pass and verification.
            out << "server/embedded: form save " << QString::number(pg.SaveAudited / embedded.SaveAudited, 'f', 1)
                << "x, one-pass " << QString::number(pg.PassAudited / embedded.PassAudited, 'f', 1) << "x, verify "
                << QString::number(pg.Verify / embedded.Verify, 'f', 1) << "x\n";
        }
    } catch (const EKelvaroError &e) {
        // A database error from any phase ends the run with exit code 1.
        out << "error: " << e.Message() << "\n";
        return 1;
    }
    return 0;
}
