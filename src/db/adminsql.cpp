#include "admincommand.h"
#include "connector.h"
#include "errors.h"
#include "query.h"
#include "sqldialect.h"
#include <QFileInfo>

// Runs one canonical statement through the dialect on an embedded database and prints the rows
// tab-separated with a header line (NULL as an empty field). --param NAME=VALUE binds text;
// --rewrite prints what the statement becomes on the embedded engine instead of running it.
namespace {
const char *const kUsage = "Використання: kelvaro-admin sql --db FILE [--param NAME=VALUE]... \"STATEMENT\"\n"
                           "              kelvaro-admin sql --rewrite \"STATEMENT\"\n";

// One field on one line: tabs and line breaks inside a value would break the columns.
QString Cell(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
    QString s = v.toString();
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return s;
}

int PrintRewrite(TAdminContext &ctx, const QString &statement)
{
    const TSqlTranslation t = TSqlDialect::Rewrite(statement, TSqlEngine::seSQLite);
    if (t.Kind == TSqlTranslation::tkProcedure) {
        ctx.Out << "EXEC " << t.Procedure << " " << t.Arguments.join(QStringLiteral(", ")) << "\n";
        return 0;
    }
    for (const QString &s : t.Statements)
        ctx.Out << s << ";\n";
    return 0;
}

int AdminSql(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QStringList unknown = a.Unknown({QStringLiteral("db"), QStringLiteral("param"), QStringLiteral("rewrite")});
    if (!unknown.isEmpty()) {
        ctx.Err << "Невідомий параметр: --" << unknown.first() << "\n" << kUsage;
        return 2;
    }
    QStringList stmt = a.Positional();
    if (a.Flag(QStringLiteral("rewrite"))) {
        // "--rewrite STATEMENT" reads the statement as the option's value.
        if (stmt.isEmpty() && !a.Value(QStringLiteral("rewrite")).isEmpty())
            stmt << a.Value(QStringLiteral("rewrite"));
        if (stmt.size() != 1 || stmt.first().trimmed().isEmpty()) {
            ctx.Err << kUsage;
            return 2;
        }
        return PrintRewrite(ctx, stmt.first());
    }
    const QString db = a.Value(QStringLiteral("db"));
    if (db.isEmpty() || stmt.size() != 1 || stmt.first().trimmed().isEmpty()) {
        ctx.Err << kUsage;
        return 2;
    }
    if (!QFileInfo::exists(db)) {
        ctx.Err << "Файл бази даних не знайдено: " << db << "\n";
        return 1;
    }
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
    int rc = 0;
    try {
        Connector().OpenEmbedded(db);
        q.Open();
        if (q.FieldCount() > 0) {
            ctx.Out << q.FieldNames().join(QLatin1Char('\t')) << "\n";
            for (q.First(); !q.Eof(); q.Next()) {
                QStringList cells;
                for (int i = 0; i < q.FieldCount(); ++i)
                    cells << Cell(q.Field(i));
                ctx.Out << cells.join(QLatin1Char('\t')) << "\n";
            }
        } else {
            ctx.Out << "Змінено рядків: " << q.RowsAffected() << "\n";
        }
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        rc = 1;
    } catch (const std::exception &e) {
        ctx.Err << "Помилка: " << QString::fromUtf8(e.what()) << "\n";
        rc = 1;
    }
    Connector().Close();
    return rc;
}

const bool registered = TAdminCommands::Register(
    {QStringLiteral("sql"), QStringLiteral("sql --db FILE [--param NAME=VALUE]... \"STATEMENT\" | sql --rewrite \"STATEMENT\""),
     AdminSql});
} // namespace
