#include "admincommand.h"
#include "errors.h"
#include "sqldialect.h"
#include "statementcatalogue.h"

// Prints every catalogued statement as one engine receives it, for a database administrator who
// reviews what the program runs or prepares the rights of its login. Each entry is a comment line
// with its name, the text, and a line holding only GO; a batch that becomes several statements on
// the engine shows them separated by ";". A procedure that the program runs itself (not on the
// server) is shown as a comment naming the procedure and its arguments.
namespace {
const char *const kUsage = "Використання: kelvaro-admin statements [--engine sqlite|postgresql|sqlserver]\n";

bool EngineFromName(const QString &name, TSqlEngine &engine)
{
    const QString n = name.toLower();
    if (n == QLatin1String("sqlite"))
        engine = TSqlEngine::seSQLite;
    else if (n == QLatin1String("postgresql") || n == QLatin1String("postgres"))
        engine = TSqlEngine::sePostgres;
    else if (n == QLatin1String("sqlserver") || n == QLatin1String("mssql"))
        engine = TSqlEngine::seSqlServer;
    else
        return false;
    return true;
}

int AdminStatements(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QStringList unknown = a.Unknown({QStringLiteral("engine")});
    if (!unknown.isEmpty() || !a.Positional().isEmpty()) {
        ctx.Err << kUsage;
        return 2;
    }
    TSqlEngine engine = TSqlEngine::seSqlServer;
    if (a.Flag(QStringLiteral("engine")) && !EngineFromName(a.Value(QStringLiteral("engine")), engine)) {
        ctx.Err << "Невідомий рушій бази даних: " << a.Value(QStringLiteral("engine")) << "\n" << kUsage;
        return 2;
    }
    int failures = 0;
    for (const TStatementEntry &e : TStatementCatalogue::All()) {
        ctx.Out << "-- " << e.Name << "\n";
        try {
            const TSqlTranslation t = TSqlDialect::Rewrite(e.Text, engine);
            if (t.Kind == TSqlTranslation::tkProcedure)
                ctx.Out << "-- " << "процедура програми: " << t.Procedure << "(" << t.Arguments.join(QStringLiteral(", "))
                        << ")\n";
            else
                ctx.Out << t.Statements.join(QStringLiteral(";\n")).trimmed() << "\n";
        } catch (const EKelvaroError &ex) {
            ++failures;
            ctx.Out << "-- не перетворено: " << ex.Message() << "\n";
            ctx.Err << e.Name << ": " << ex.Message() << "\n";
        }
        ctx.Out << "GO\n";
    }
    return failures == 0 ? 0 : 1;
}

const bool registered = TAdminCommands::Register(
    {QStringLiteral("statements"), QStringLiteral("statements [--engine sqlite|postgresql|sqlserver]"), AdminStatements});
} // namespace
