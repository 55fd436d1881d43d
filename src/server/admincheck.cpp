#include "db/admincommand.h"
#include "db/adminscope.h"
#include "db/connector.h"
#include "db/errors.h"
#include "referencedata.h"
#include "schema.h"
#include <QFileInfo>

// kelvaro-admin check --db FILE: reports the schema version and every problem TSchema::Check finds;
// exit code 0 only when the database is sound (schema, unique keys, reference data). Never creates or
// changes the file.
namespace {
int AdminCheck(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QString path = a.Value(QStringLiteral("db"));
    const QStringList unknown = a.Unknown({QStringLiteral("db")});
    if (path.isEmpty() || !unknown.isEmpty() || !a.Positional().isEmpty()) {
        ctx.Err << "Використання: kelvaro-admin check --db FILE|URI\n";
        return 2;
    }
    // Read-only: a check changes nothing, so it works in a folder the user cannot write, and it
    // reports a newer schema instead of refusing to look.
    TAdminScope scope(path, TAdminScope::TAccess::Read, QStringLiteral("kelvaro.admin.check"));
    scope.AllowNewerSchema();
    if (!scope.Exists(ctx.Err))
        return 1;
    int rc = 0;
    try {
        QSqlDatabase db = scope.Open();
        const int version = TSchema::DatabaseVersion(db);
        ctx.Out << "Версія схеми: " << version << " (програма: " << TSchema::CodeVersion() << ")\n";
        QStringList problems = TSchema::Check(db);
        // Reference data only where the schema has the tables: otherwise the schema problems say it all.
        if (version > 0)
            problems += TReferenceData::Check(db);
        for (const QString &p : problems)
            ctx.Err << "Проблема: " << p << "\n";
        if (problems.isEmpty())
            ctx.Out << "Базу даних перевірено: проблем не знайдено\n";
        else
            ctx.Err << "Знайдено проблем: " << problems.size() << "\n";
        rc = problems.isEmpty() ? 0 : 1;
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        rc = 1;
    }
    return rc;
}

const bool registered =
    TAdminCommands::Register({QStringLiteral("check"), QStringLiteral("check --db FILE|URI"), AdminCheck});
} // namespace
