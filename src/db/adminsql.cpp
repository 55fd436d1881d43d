#include "admincommand.h"
#include "connector.h"
#include "errors.h"
#include "query.h"
#include <QFileInfo>

// Runs one canonical statement through the dialect on an embedded database and prints the rows
// tab-separated (NULL as an empty field).
namespace {
int AdminSql(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QString db = a.Value(QStringLiteral("db"));
    const QStringList stmt = a.Positional();
    if (db.isEmpty() || stmt.size() != 1) {
        ctx.Err << "Використання: kelvaro-admin sql --db FILE [--param NAME=VALUE]... \"STATEMENT\"\n";
        return 2;
    }
    if (!QFileInfo::exists(db)) {
        ctx.Err << "Файл бази даних не знайдено: " << db << "\n";
        return 1;
    }
    try {
        Connector().OpenEmbedded(db);
        TQuery q;
        q.SetSQL(stmt.first());
        for (const QString &p : a.Values(QStringLiteral("param"))) {
            const int eq = p.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                ctx.Err << "Неправильний параметр (потрібно NAME=VALUE): " << p << "\n";
                return 2;
            }
            q.Param(p.left(eq), p.mid(eq + 1));
        }
        q.Open();
        if (q.FieldCount() > 0) {
            ctx.Out << q.FieldNames().join(QLatin1Char('\t')) << "\n";
            for (q.First(); !q.Eof(); q.Next()) {
                QStringList cells;
                for (int i = 0; i < q.FieldCount(); ++i) {
                    const QVariant v = q.Field(i);
                    cells << (v.isNull() ? QString() : v.toString());
                }
                ctx.Out << cells.join(QLatin1Char('\t')) << "\n";
            }
        }
        Connector().Close();
        return 0;
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        Connector().Close();
        return 1;
    }
}

const bool registered = TAdminCommands::Register(
    {QStringLiteral("sql"), QStringLiteral("sql --db FILE [--param NAME=VALUE]... \"STATEMENT\""), AdminSql});
} // namespace
