// kelvaro-admin norms: the new norms of one category from the survey, as the computation window
// gives them, for an administrator's scheduled job.
#include "db/admincommand.h"
#include "db/adminscope.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "db/transaction.h"
#include "normcomputation.h"
#include <QFileInfo>

namespace {
// Runs the norms admin command. It checks the arguments, opens the database for writing, and
// computes the category's new norms inside one immediate transaction. When asked, it rounds them
// and replaces the current norms in that same transaction, then prints one tab-separated line per
// kind. Exit codes are 2 for bad arguments, 1 when the database is missing or an EKelvaroError is
// thrown, and 0 otherwise.
const char *const kUsage =
    "Використання: kelvaro-admin norms --db FILE|URI --category NAVMET|ORGVYX|NAUINOV [--round 0|-1] [--replace]\n";

// Prints a value with two decimals, so 7.5 becomes "7.50". A Null value gives an empty field, so
// every line keeps the same number of tab-separated columns.
QString Number(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

int AdminNorms(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QStringList unknown =
        a.Unknown({QStringLiteral("db"), QStringLiteral("category"), QStringLiteral("round"), QStringLiteral("replace")});
    if (!unknown.isEmpty()) {
        ctx.Err << "Невідомий параметр: --" << unknown.first() << "\n" << kUsage;
        return 2;
    }
    const QString path = a.Value(QStringLiteral("db"));
    TCategory category;
    // Any positional argument is refused. --category must be a name that CategoryFromTable
    // accepts.
    if (path.isEmpty() || !a.Positional().isEmpty() || !CategoryFromTable(a.Value(QStringLiteral("category")), category)) {
        ctx.Err << kUsage;
        return 2;
    }
    const bool rounding = a.Flag(QStringLiteral("round"));
    const QString roundText = a.Value(QStringLiteral("round"));
    // When --round is given, only the texts "0" and "-1" pass. They reach Round through toInt as 0
    // (whole points) or -1 (tens).
    if (rounding && roundText != QLatin1String("0") && roundText != QLatin1String("-1")) {
        ctx.Err << "Округлення: 0 (до цілих) або -1 (до десятків): " << roundText << "\n" << kUsage;
        return 2;
    }
    const bool replace = a.Flag(QStringLiteral("replace"));
    // --replace is a bare switch, so any value attached to it is refused with exit 2.
    if (replace && !a.Value(QStringLiteral("replace")).isEmpty()) {
        ctx.Err << "Параметр --replace не має значення, зайвий аргумент: " << a.Value(QStringLiteral("replace")) << "\n"
                << kUsage;
        return 2;
    }
    // Writes even without --replace: the computation is stored as the window stores it.
    TAdminScope scope(path, TAdminScope::TAccess::Write);
    // Exists is handed ctx.Err for its own message, so this line only sets the exit code.
    if (!scope.Exists(ctx.Err))
        return 1;
    try {
        scope.Open();
        TNormComputation norms(category);
        QList<TNormRow> rows;
        {
            // Computing, rounding and replacing stand or fall together: a stop half-way leaves
            // neither unrounded results nor norms half replaced.
            TTransaction tx(Connector().Database(), TTransaction::TLock::Immediate);
            // The computation uses the server's date, as the window does.
            rows = norms.Compute(GetServerInfo().GetServerDate());
            if (rounding)
                rows = norms.Round(rows, roundText.toInt());
            if (replace)
                norms.Replace(rows, rounding);
            tx.Commit();
        }
        // Printing happens after Commit, so nothing is printed for a run that threw. The columns
        // are kind, Time1, Xsr1, Time2, Xsr2, Round1 and Round2.
        for (const TNormRow &r : rows)
            ctx.Out << r.Kind << '\t' << Number(r.Time1) << '\t' << Number(r.Xsr1) << '\t' << Number(r.Time2) << '\t'
                    << Number(r.Xsr2) << '\t' << Number(r.Round1) << '\t' << Number(r.Round2) << '\n';
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        return 1;
    }
    return 0;
}

// Registration runs at namespace-scope initialisation, before main. The returned bool is not read
// here.
const bool registered = TAdminCommands::Register(
    {QStringLiteral("norms"), QStringLiteral("norms --db FILE|URI --category NAVMET|ORGVYX|NAUINOV [--round 0|-1] [--replace]"),
     AdminNorms, false});
} // namespace
