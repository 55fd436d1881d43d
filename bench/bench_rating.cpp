// Full recalculation of one teaching year on a generated university, three ways side by side:
// the per-person method with every statement committed on its own, the same method inside one
// transaction, and the one-pass method. Also the statements one person's refresh costs. Then the
// three methods again on a database server (a private cluster; skipped with the reason when none
// can be started), beside the embedded figures.
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include <optional>
#include "rating/rating_helper.h"
#include "rating/ratingrun.h"
#include "rating/ratingserver.h"
#include "serverbench.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <ctime>
#include <functional>

namespace {
// Every report writes through this one stream and flushes it explicitly, so each result appears
// before the next long measurement starts.
QTextStream out(stdout);

// The connection name lets a copy be closed and reopened later under the same name.
QSqlDatabase Open(const QString &path, const QString &name)
{
    TConnectionInfo info;
    info.FServer = path;
    return TConnector::OpenNamed(info, name);
}

// CPU time of the process: on a machine shared with other work the wall clock also counts waiting.
double CpuSeconds()
{
    timespec ts{};
    // Counts CPU time of all the process's threads, unlike the wall clock.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // For example, 2 s and 500000000 ns give 2.5.
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct TTiming {
    double Cpu = 0;
    double Seconds = 0;
    // Difference of the process-wide TQuery counter across one run.
    quint64 Statements = 0;
};

TTiming Run(TRunMethod method, bool oneTransaction, QSqlDatabase db, const QString &year)
{
    // The person list is loaded before the timer and the counter start, so its cost is not
    // measured.
    const QList<int> persons = LoadRunList(TRunKind::rkAllUsers, db);
    TSilentRatingSink sink;
    const quint64 before = TQuery::ExecutedStatements();
    QElapsedTimer t;
    t.start();
    const double cpu = CpuSeconds();
    // Without a transaction object, each statement of the run commits on its own.
    std::optional<TTransaction> tx;
    if (oneTransaction)
        tx.emplace(db);
    // Every person gets the same year; the lambda ignores both of its arguments.
    RunRating(method, persons, [&](int, int) { return year; }, sink, db);
    if (tx)
        tx->Commit();
    TTiming r;
    r.Seconds = t.nsecsElapsed() / 1e9;
    r.Cpu = CpuSeconds() - cpu;
    r.Statements = TQuery::ExecutedStatements() - before;
    return r;
}
// Each repetition runs the three methods on their own fresh copies, one after the other, so that a
// busy moment of the machine does not fall on one method only. Method 0: per person, each statement
// committed on its own; 1: per person in one transaction; 2: one pass.
struct TMeasured {
    // Indexed by method 0..2. Tables is filled only from the last repetition's database.
    std::vector<TTiming> Runs[3];
    QStringList Tables[3];
    double Median(int m, double TTiming::*field) const
    {
        // Sorts a copy by the field chosen through the member pointer and takes the element at
        // size/2. For 5 runs that is index 2, the true middle; for 4 runs it is the upper of the
        // two middle values.
        std::vector<TTiming> v = Runs[m];
        std::sort(v.begin(), v.end(), [&](const TTiming &x, const TTiming &y) { return x.*field < y.*field; });
        return v[v.size() / 2].*field;
    }
    double Best(int m, double TTiming::*field) const
    {
        // Both Median and Best need at least one run, which a positive repeat count guarantees.
        double b = Runs[m].front().*field;
        for (const TTiming &x : Runs[m])
            b = std::min(b, x.*field);
        return b;
    }
    // Both per-person dumps must match the one-pass dump, which makes all three equal.
    bool TablesEqual() const { return Tables[0] == Tables[2] && Tables[1] == Tables[2]; }
};

TMeasured Measure(int repeat, const QString &year, const std::function<QSqlDatabase(const QString &name)> &freshCopy)
{
    TMeasured r;
    const TRunMethod methods[3] = {TRunMethod::rmPerPerson, TRunMethod::rmPerPerson, TRunMethod::rmFast};
    const bool oneTransaction[3] = {false, true, false};
    for (int i = 0; i < repeat; ++i)
        for (int m : {2, 0, 1}) {
            // Each method always reuses its own connection name, so every run replaces that
            // method's previous copy.
            QSqlDatabase db = freshCopy(QStringLiteral("m%1").arg(m));
            r.Runs[m].push_back(Run(methods[m], oneTransaction[m], db, year));
            if (i == repeat - 1)
                r.Tables[m] = DumpRatingTables(db);
        }
    return r;
}

QString Ms(double seconds) { return QString::number(seconds * 1000, 'f', 1); }
QString Ratio(double a, double b) { return QString::number(a / b, 'f', 1) + QLatin1Char('x'); }

// Both engines side by side: the medians, the per-person methods against the one pass on each
// engine, and the server against the embedded engine for each method.
void ReportSideBySide(const TMeasured &e, int repeat, const TMeasured &s, int serverRepeat)
{
    // Padded to one width so the numeric columns line up.
    const char *names[3] = {"per person, each statement committed", "per person, one transaction         ",
                            "one pass in memory, one transaction "};
    out << "Side by side (wall-clock medians; embedded " << repeat << " runs, server " << serverRepeat << " runs):\n";
    out << "                                          embedded ms     server ms   server/embedded   statements (embedded / server)\n";
    for (int m = 0; m < 3; ++m)
        out << "  " << names[m] << Ms(e.Median(m, &TTiming::Seconds)).rightJustified(14)
            << Ms(s.Median(m, &TTiming::Seconds)).rightJustified(14)
            << Ratio(s.Median(m, &TTiming::Seconds), e.Median(m, &TTiming::Seconds)).rightJustified(18) << "   "
            << e.Runs[m].front().Statements << " / " << s.Runs[m].front().Statements << "\n";
    // Each row gives the ratio on the embedded engine first, then on the server.
    for (const auto &[what, m] : {std::pair{"  per person (each committed) / one pass:", 0}, {"  per person (one transaction) / one pass:", 1}})
        out << what << Ratio(e.Median(m, &TTiming::Seconds), e.Median(2, &TTiming::Seconds)).rightJustified(14)
            << Ratio(s.Median(m, &TTiming::Seconds), s.Median(2, &TTiming::Seconds)).rightJustified(14) << "\n";
    out.flush();
}

void Report(const TMeasured &r)
{
    auto line = [&](const char *what, int m) {
        // One line per method: median wall time, best wall time, median CPU time and the first
        // run's statement count.
        out << "  " << what << QString::number(r.Median(m, &TTiming::Seconds) * 1000, 'f', 1).rightJustified(9)
            << " ms wall (best " << QString::number(r.Best(m, &TTiming::Seconds) * 1000, 'f', 1) << ")"
            << QString::number(r.Median(m, &TTiming::Cpu) * 1000, 'f', 1).rightJustified(9) << " ms CPU"
            << QString::number(r.Runs[m].front().Statements).rightJustified(8) << " statements\n";
    };
    line("per person, each statement committed on its own:", 0);
    line("per person, one transaction:                     ", 1);
    line("one pass in memory, one transaction:             ", 2);
    const double fastWall = r.Median(2, &TTiming::Seconds), fastCpu = r.Median(2, &TTiming::Cpu);
    // Methods 0 and 1 against the one pass. For example, medians of 1200 ms and 100 ms give 12.0x.
    out << "  ratios of the medians (wall): " << QString::number(r.Median(0, &TTiming::Seconds) / fastWall, 'f', 1)
        << "x and " << QString::number(r.Median(1, &TTiming::Seconds) / fastWall, 'f', 1) << "x\n";
    out << "  ratios of the medians (CPU):  " << QString::number(r.Median(0, &TTiming::Cpu) / fastCpu, 'f', 1)
        << "x and " << QString::number(r.Median(1, &TTiming::Cpu) / fastCpu, 'f', 1) << "x\n";
    out.flush();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TBenchArguments args(QStringLiteral(
        "Times the recalculation of a generated university's ratings: per person, per person in one transaction "
        "and in one pass, on the embedded file and on a private server cluster."));
    args.AddNumber(QStringLiteral("staff"), QStringLiteral("members of the staff"), 3000);
    args.AddNumber(QStringLiteral("departments"), QStringLiteral("departments"), 100);
    args.AddNumber(QStringLiteral("records"), QStringLiteral("activity records per person and year"), 40);
    args.AddNumber(QStringLiteral("repeat"), QStringLiteral("runs of each method on the embedded file"), 5);
    args.AddNumber(QStringLiteral("server-repeat"), QStringLiteral("runs of each method on the server"), 3);
    args.AddSwitch(QStringLiteral("keep"), QStringLiteral("keep the generated file as /tmp/kelvaro-bench-rating.db"));
    // Exits with status 2 on a bad number, before anything is generated.
    args.Process(app);
    TUniversitySpec spec;
    spec.Staff = args.Number(QStringLiteral("staff"));
    spec.Departments = args.Number(QStringLiteral("departments"));
    spec.RecordsPerYear = args.Number(QStringLiteral("records"));
    spec.Years = {QStringLiteral("2014-2015"), QStringLiteral("2015-2016"), QStringLiteral("2016-2017"),
                  QStringLiteral("2017-2018"), QStringLiteral("2018-2019")};
    spec.SecondPostShare = 0.4;
    // Only the last of the five generated years is recalculated.
    const QString year = spec.Years.last();

    const int repeat = args.Number(QStringLiteral("repeat"));
    // On the server the per-person method costs a round trip per statement: fewer repetitions.
    const int serverRepeat = args.Number(QStringLiteral("server-repeat"));

    // The folder and every copy in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString generated = dir.filePath(QStringLiteral("generated.db"));
    int duplicates = 0;
    try {
        QElapsedTimer t;
        t.start();
        {
            QSqlDatabase db = CreateRatingDatabase(generated, QStringLiteral("gen"));
            GenerateUniversity(db, spec);
            // Done on the generated file itself, so the embedded copies and the server copy start
            // from the same rows.
            duplicates = DropDuplicateRatingRows(db);
            QSqlQuery q(db);
            // Folds the write-ahead log into the main file and empties it. Without this, copying
            // only generated.db would miss rows still held in the log.
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        TConnector::CloseNamed(QStringLiteral("gen"));
        if (args.Switch(QStringLiteral("keep"))) {
            QFile::remove(QStringLiteral("/tmp/kelvaro-bench-rating.db"));
            QFile::copy(generated, QStringLiteral("/tmp/kelvaro-bench-rating.db"));
        }
        // With the defaults, 3000 × 40 × 5 = 600000 records.
        out << "University: " << spec.Staff << " staff, " << spec.Departments << " departments, "
            << spec.RecordsPerYear << " records per person and year over " << spec.Years.size()
            << " teaching years (" << spec.Staff * spec.RecordsPerYear * spec.Years.size() << " records); generated in "
            << QString::number(t.elapsed() / 1000.0, 'f', 1) << " s; its " << duplicates
            << " duplicate rating rows dropped, which the server's unique keys would refuse\n";
        out << "Recalculation of " << year << " for all active users, each method " << repeat
            << " times on fresh copies, interleaved (median, and the best run):\n";
        out.flush();

        const TMeasured embedded = Measure(repeat, year, [&](const QString &name) {
            // QFile::copy does not overwrite, so the previous copy is removed first. Its -wal and
            // -shm files go with it, so they are never paired with the new file.
            const QString path = dir.filePath(name + QStringLiteral(".db"));
            TConnector::CloseNamed(name);
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
            QFile::copy(generated, path);
            return Open(path, name);
        });
        Report(embedded);
        bool ok = embedded.TablesEqual();
        out << "  tables equal: " << (ok ? "yes" : "NO") << " (" << embedded.Tables[2].size() << " rating rows)\n";
        // All three embedded connections are closed before the shared connector opens a file.
        for (int m = 0; m < 3; ++m)
            TConnector::CloseNamed(QStringLiteral("m%1").arg(m));

        // The one-pass copy of the last repetition, which already holds the recalculated ratings.
        const QString c = dir.filePath(QStringLiteral("m2.db"));

        // One person's refresh after a form closes: the procedure and the read-back, on the shared connection.
        Connector().OpenEmbedded(c);
        // Returns the first match by Posada_ID, or -1 when no row matches.
        auto firstPerson = [](int kind) {
            TQuery q;
            // A head, or a member who holds no head post anywhere.
            q.SetSQL(QStringLiteral("SELECT Person_ID FROM POSADA WHERE Id_DPPU_2 = :Kind AND DOSU_1_ID_SP IS NOT NULL "
                                    "AND (:Kind IN (5, 6) OR Person_ID NOT IN (SELECT Person_ID FROM POSADA "
                                    "WHERE Id_DPPU_2 IN (5, 6) AND Person_ID IS NOT NULL)) ORDER BY Posada_ID"));
            q.Param(QStringLiteral("Kind"), kind);
            q.Open();
            return q.IsEmpty() ? -1 : q.FieldByName(QStringLiteral("Person_ID")).toInt();
        };
        const int head = firstPerson(HeadDepartment);
        const int member = firstPerson(1);
        // One member's and one head's refresh on the shared connection, with its statements.
        auto timeRefreshes = [&] {
            for (int p : {member, head}) {
                // The figures cover both the procedure and the read-back of one person.
                const quint64 before = TQuery::ExecutedStatements();
                QElapsedTimer r;
                r.start();
                CalcRating(p, year);
                GetRating(p, year);
                out << "  refresh of one " << (p == head ? "head:  " : "member:") << " "
                    << TQuery::ExecutedStatements() - before << " statements, "
                    << QString::number(r.nsecsElapsed() / 1e6, 'f', 2) << " ms\n";
            }
        };
        timeRefreshes();
        // Closed so that the server part can reuse the shared connector.
        Connector().Close();

        // The same on the server, where every statement is a round trip to another process.
        QString why;
        // On failure the reason is printed, and ok keeps only the embedded result.
        if (std::optional<TBenchServer> server = TBenchServer::Start(dir.path(), &why); !server) {
            out << "PostgreSQL: skipped, no server available (" << why << ")\n";
        } else {
            QElapsedTimer copyTime;
            copyTime.start();
            const int rows = server->CopyUniversity(generated, QStringLiteral("bench_university"));
            out << "PostgreSQL: the university copied to the server (" << rows << " rows) in "
                << QString::number(copyTime.elapsed() / 1000.0, 'f', 1) << " s (and vacuumed); each method " << serverRepeat
                << " times on fresh copies:\n";
            out.flush();
            // The server copies use the same method names with a "pg_" prefix, recreated from the
            // template database.
            const TMeasured onServer = Measure(serverRepeat, year, [&](const QString &name) {
                return server->FreshCopy(QStringLiteral("bench_university"), QStringLiteral("pg_") + name);
            });
            Report(onServer);
            const bool serverOk = onServer.TablesEqual();
            out << "  tables equal: " << (serverOk ? "yes" : "NO") << " (" << onServer.Tables[2].size() << " rating rows)\n";
            // One person's refresh on the server: every statement of it is a round trip.
            TConnector::CloseNamed(QStringLiteral("pg_m2"));
            server->OpenShared(QStringLiteral("pg_m2"));
            timeRefreshes();
            Connector().Close();
            for (int m = 0; m < 3; ++m)
                TConnector::CloseNamed(QStringLiteral("pg_m%1").arg(m));
            ReportSideBySide(embedded, repeat, onServer, serverRepeat);
            // The engines must agree value for value: the same keys, persons, years and ratings.
            const bool enginesEqual = onServer.Tables[2] == embedded.Tables[2];
            out << "  rating tables equal across the engines: " << (enginesEqual ? "yes" : "NO") << " ("
                << embedded.Tables[2].size() << " and " << onServer.Tables[2].size() << " rows)\n";
            if (!enginesEqual)
                for (int i = 0, shown = 0; i < std::max(embedded.Tables[2].size(), onServer.Tables[2].size()) && shown < 5; ++i)
                    if (embedded.Tables[2].value(i) != onServer.Tables[2].value(i)) {
                        out << "    embedded: " << embedded.Tables[2].value(i) << "\n    server:   " << onServer.Tables[2].value(i) << "\n";
                        ++shown;
                    }
            // Requires both per-person medians on the server to exceed the one-pass median.
            const bool advantage = onServer.Median(0, &TTiming::Seconds) > onServer.Median(2, &TTiming::Seconds) &&
                                   onServer.Median(1, &TTiming::Seconds) > onServer.Median(2, &TTiming::Seconds);
            out << "  one pass ahead of the per-person method on the server: " << (advantage ? "yes" : "NO") << "\n";
            // The exit status is 1 if any check fails: equal tables on either engine, equal tables
            // across engines, or the one-pass advantage.
            ok = ok && serverOk && enginesEqual && advantage;
        }
        out.flush();

        return ok ? 0 : 1;
    } catch (const EKelvaroError &e) {
        out << "Помилка: " << e.Message() << "\n";
        return 1;
    }
}
