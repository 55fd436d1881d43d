// Full recalculation of one teaching year on a generated university, three ways side by side:
// the per-person method with every statement committed on its own, the same method inside one
// transaction, and the one-pass method. Also the statements one person's refresh costs.
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include <optional>
#include "rating/rating_helper.h"
#include "rating/ratingrun.h"
#include "rating/ratingserver.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <ctime>

namespace {
QTextStream out(stdout);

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
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct TTiming {
    double Cpu = 0;
    double Seconds = 0;
    quint64 Statements = 0;
};

TTiming Run(TRunMethod method, bool oneTransaction, const QString &path, const QString &name, const QString &year)
{
    QSqlDatabase db = Open(path, name);
    const QList<int> persons = LoadRunList(TRunKind::rkAllUsers, db);
    TSilentRatingSink sink;
    const quint64 before = TQuery::ExecutedStatements();
    QElapsedTimer t;
    t.start();
    const double cpu = CpuSeconds();
    std::optional<TTransaction> tx;
    if (oneTransaction)
        tx.emplace(db);
    RunRating(method, persons, [&](int, int) { return year; }, sink, db);
    if (tx)
        tx->Commit();
    TTiming r;
    r.Seconds = t.nsecsElapsed() / 1e9;
    r.Cpu = CpuSeconds() - cpu;
    r.Statements = TQuery::ExecutedStatements() - before;
    return r;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, int fallback) {
        const int i = args.indexOf(name);
        return i > 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
    };
    TUniversitySpec spec;
    spec.Staff = option(QStringLiteral("--staff"), 3000);
    spec.Departments = option(QStringLiteral("--departments"), 100);
    spec.RecordsPerYear = option(QStringLiteral("--records"), 40);
    spec.Years = {QStringLiteral("2014-2015"), QStringLiteral("2015-2016"), QStringLiteral("2016-2017"),
                  QStringLiteral("2017-2018"), QStringLiteral("2018-2019")};
    spec.SecondPostShare = 0.4;
    const QString year = spec.Years.last();

    const int repeat = std::max(1, option(QStringLiteral("--repeat"), 5));

    QTemporaryDir dir;
    const QString generated = dir.filePath(QStringLiteral("generated.db"));
    try {
        QElapsedTimer t;
        t.start();
        {
            QSqlDatabase db = CreateRatingDatabase(generated, QStringLiteral("gen"));
            GenerateUniversity(db, spec);
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        TConnector::CloseNamed(QStringLiteral("gen"));
        if (args.contains(QStringLiteral("--keep"))) {
            QFile::remove(QStringLiteral("/tmp/kelvaro-bench-rating.db"));
            QFile::copy(generated, QStringLiteral("/tmp/kelvaro-bench-rating.db"));
        }
        out << "University: " << spec.Staff << " staff, " << spec.Departments << " departments, "
            << spec.RecordsPerYear << " records per person and year over " << spec.Years.size()
            << " teaching years (" << spec.Staff * spec.RecordsPerYear * spec.Years.size() << " records); generated in "
            << QString::number(t.elapsed() / 1000.0, 'f', 1) << " s\n";
        out << "Recalculation of " << year << " for all active users, each method " << repeat
            << " times on fresh copies, interleaved (median, and the best run):\n";
        out.flush();

        // Each repetition runs the three methods on their own fresh copies, one after the other, so
        // that a busy moment of the machine does not fall on one method only.
        std::vector<TTiming> runs[3];
        QStringList tables[3];
        const TRunMethod methods[3] = {TRunMethod::rmPerPerson, TRunMethod::rmPerPerson, TRunMethod::rmFast};
        const bool oneTransaction[3] = {false, true, false};
        for (int r = 0; r < repeat; ++r)
            for (int m : {2, 0, 1}) {
                const QString name = QStringLiteral("m%1").arg(m);
                const QString path = dir.filePath(name + QStringLiteral(".db"));
                TConnector::CloseNamed(name);
                QFile::remove(path);
                QFile::remove(path + QStringLiteral("-wal"));
                QFile::remove(path + QStringLiteral("-shm"));
                QFile::copy(generated, path);
                runs[m].push_back(Run(methods[m], oneTransaction[m], path, name, year));
                if (r == repeat - 1) {
                    QSqlDatabase db = QSqlDatabase::database(name);
                    tables[m] = DumpRatingTables(db);
                }
            }
        auto median = [](std::vector<TTiming> v, double TTiming::*field) {
            std::sort(v.begin(), v.end(), [&](const TTiming &x, const TTiming &y) { return x.*field < y.*field; });
            return v[v.size() / 2].*field;
        };
        auto best = [](const std::vector<TTiming> &v, double TTiming::*field) {
            double b = v.front().*field;
            for (const TTiming &x : v)
                b = std::min(b, x.*field);
            return b;
        };
        auto line = [&](const char *what, int m) {
            out << "  " << what << QString::number(median(runs[m], &TTiming::Seconds) * 1000, 'f', 1).rightJustified(9)
                << " ms wall (best " << QString::number(best(runs[m], &TTiming::Seconds) * 1000, 'f', 1) << ")"
                << QString::number(median(runs[m], &TTiming::Cpu) * 1000, 'f', 1).rightJustified(9) << " ms CPU"
                << QString::number(runs[m].front().Statements).rightJustified(8) << " statements\n";
        };
        line("per person, each statement committed on its own:", 0);
        line("per person, one transaction:                     ", 1);
        line("one pass in memory, one transaction:             ", 2);
        const double fastWall = median(runs[2], &TTiming::Seconds), fastCpu = median(runs[2], &TTiming::Cpu);
        out << "  ratios of the medians (wall): " << QString::number(median(runs[0], &TTiming::Seconds) / fastWall, 'f', 1)
            << "x and " << QString::number(median(runs[1], &TTiming::Seconds) / fastWall, 'f', 1) << "x\n";
        out << "  ratios of the medians (CPU):  " << QString::number(median(runs[0], &TTiming::Cpu) / fastCpu, 'f', 1)
            << "x and " << QString::number(median(runs[1], &TTiming::Cpu) / fastCpu, 'f', 1) << "x\n";
        const bool ok = tables[0] == tables[2] && tables[1] == tables[2];
        out << "  tables equal: " << (ok ? "yes" : "NO") << " (" << tables[2].size() << " rating rows)\n";
        const QString c = dir.filePath(QStringLiteral("m2.db"));
        for (int m = 0; m < 3; ++m)
            TConnector::CloseNamed(QStringLiteral("m%1").arg(m));

        // One person's refresh after a form closes: the procedure and the read-back, on the shared connection.
        Connector().OpenEmbedded(c);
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
        for (int p : {member, head}) {
            const quint64 before = TQuery::ExecutedStatements();
            QElapsedTimer r;
            r.start();
            CalcRating(p, year);
            GetRating(p, year);
            out << "  refresh of one " << (p == head ? "head:  " : "member:") << " "
                << TQuery::ExecutedStatements() - before << " statements, "
                << QString::number(r.nsecsElapsed() / 1e6, 'f', 2) << " ms\n";
        }
        Connector().Close();
        return ok ? 0 : 1;
    } catch (const EKelvaroError &e) {
        out << "Помилка: " << e.Message() << "\n";
        return 1;
    }
}
