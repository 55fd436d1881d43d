// Full recalculation of one teaching year on a generated university, three ways side by side:
// the per-person method with every statement committed on its own, the same method inside one
// transaction, and the one-pass method. Also the statements one person's refresh costs.
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "rating/rating_helper.h"
#include "rating/ratingrun.h"
#include "rating/ratingserver.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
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
    if (oneTransaction)
        db.transaction();
    RunRating(method, persons, [&](int, int) { return year; }, sink, db);
    if (oneTransaction)
        db.commit();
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

    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.db")), b = dir.filePath(QStringLiteral("b.db")),
                  c = dir.filePath(QStringLiteral("c.db"));
    try {
        QElapsedTimer t;
        t.start();
        {
            QSqlDatabase db = CreateRatingDatabase(a, QStringLiteral("gen"));
            GenerateUniversity(db, spec);
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        TConnector::CloseNamed(QStringLiteral("gen"));
        QFile::copy(a, b);
        QFile::copy(a, c);
        if (args.contains(QStringLiteral("--keep"))) {
            QFile::remove(QStringLiteral("/tmp/kelvaro-bench-rating.db"));
            QFile::copy(a, QStringLiteral("/tmp/kelvaro-bench-rating.db"));
        }
        out << "University: " << spec.Staff << " staff, " << spec.Departments << " departments, "
            << spec.RecordsPerYear << " records per person and year over " << spec.Years.size()
            << " teaching years (" << spec.Staff * spec.RecordsPerYear * spec.Years.size() << " records); generated in "
            << QString::number(t.elapsed() / 1000.0, 'f', 1) << " s\n";
        out << "Recalculation of " << year << " for all active users:\n";
        out.flush();

        const TTiming fast = Run(TRunMethod::rmFast, false, c, QStringLiteral("c"), year);
        const TTiming perPerson = Run(TRunMethod::rmPerPerson, false, a, QStringLiteral("a"), year);
        const TTiming oneTx = Run(TRunMethod::rmPerPerson, true, b, QStringLiteral("b"), year);
        auto line = [&](const char *what, const TTiming &x) {
            out << "  " << what << QString::number(x.Seconds * 1000, 'f', 1).rightJustified(9) << " ms wall"
                << QString::number(x.Cpu * 1000, 'f', 1).rightJustified(9) << " ms CPU"
                << QString::number(x.Statements).rightJustified(8) << " statements\n";
        };
        line("per person, each statement committed on its own:", perPerson);
        line("per person, one transaction:                     ", oneTx);
        line("one pass in memory, one transaction:             ", fast);
        out << "  ratios (wall): " << QString::number(perPerson.Seconds / fast.Seconds, 'f', 1) << "x and "
            << QString::number(oneTx.Seconds / fast.Seconds, 'f', 1) << "x\n";
        out << "  ratios (CPU):  " << QString::number(perPerson.Cpu / fast.Cpu, 'f', 1) << "x and "
            << QString::number(oneTx.Cpu / fast.Cpu, 'f', 1) << "x\n";

        QSqlDatabase da = QSqlDatabase::database(QStringLiteral("a")), db2 = QSqlDatabase::database(QStringLiteral("b")),
                     dc = QSqlDatabase::database(QStringLiteral("c"));
        const QStringList ta = DumpRatingTables(da), tb = DumpRatingTables(db2), tc = DumpRatingTables(dc);
        out << "  tables equal: " << (ta == tc && tb == tc ? "yes" : "NO") << " (" << tc.size() << " rating rows)\n";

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
        const bool ok = ta == tc && tb == tc;
        return ok ? 0 : 1;
    } catch (const EKelvaroError &e) {
        out << "Помилка: " << e.Message() << "\n";
        return 1;
    }
}
