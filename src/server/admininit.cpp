#include "db/admincommand.h"
#include "db/adminscope.h"
#include "db/connector.h"
#include "db/errors.h"
#include "embeddeddatabase.h"
#include "schema.h"
#include <QCoreApplication>

// kelvaro-admin init: creates an embedded database (or brings an existing one up to date), or the
// schema in an empty server database, with the reference data.
namespace {
int AdminInit(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QString path = a.Value(QStringLiteral("db"));
    const QStringList unknown = a.Unknown({QStringLiteral("db")});
    if (path.isEmpty() || !unknown.isEmpty() || !a.Positional().isEmpty()) {
        ctx.Err << "Використання: kelvaro-admin init --db FILE|URI\n";
        return 2;
    }
    TAdminScope scope(path, TAdminScope::TAccess::Create, QStringLiteral("kelvaro.admin.init"));
    try {
        QSqlDatabase db = scope.Open();
        TEmbeddedDatabase::Prepare(db);
        const QStringList problems = TSchema::Check(db);
        db = QSqlDatabase();
        scope.Close();
        if (!problems.isEmpty()) {
            ctx.Err << "Помилка: база даних не пройшла перевірку:\n";
            for (const QString &p : problems)
                ctx.Err << "  " << p << "\n";
            return 1;
        }
        ctx.Out << "Базу даних підготовлено: " << path << " (версія схеми " << TSchema::CodeVersion() << ")\n";
        return 0;
    } catch (const EKelvaroError &e) {
        scope.Close();
        ctx.Err << "Помилка: " << e.Message() << "\n";
        return 1;
    }
}

// kelvaro-admin default-db: prints the file the client opens by default, so scripts can prepare it.
int AdminDefaultDb(TAdminContext &ctx)
{
    if (!ctx.Args.isEmpty()) {
        ctx.Err << "Використання: kelvaro-admin default-db\n";
        return 2;
    }
    // The client's application name decides its data folder; take the same one here.
    const QString previous = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Кельваро"));
    ctx.Out << TConnector::DefaultEmbeddedPath() << "\n";
    QCoreApplication::setApplicationName(previous);
    return 0;
}

const bool registered = TAdminCommands::Register({QStringLiteral("init"), QStringLiteral("init --db FILE|URI"), AdminInit});
const bool registeredDefault =
    TAdminCommands::Register({QStringLiteral("default-db"), QStringLiteral("default-db"), AdminDefaultDb});
} // namespace
