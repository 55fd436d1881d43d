#include "admincommand.h"
#include "adminscope.h"
#include "connector.h"
#include "errors.h"
#include "query.h"
#include "sqldialect.h"
#include "bulkstatement.h"
#include <sqlite3.h>
#include <QFileInfo>

// Runs one canonical statement through the dialect on an embedded database and prints the rows
// tab-separated with a header line (NULL as an empty field). --param NAME=VALUE binds text;
// --rewrite prints what the statement becomes on the embedded engine instead of running it.
namespace {
const char *const kUsage = "Використання: kelvaro-admin sql --db FILE|URI [--param NAME=VALUE]... \"STATEMENT\"\n"
                           "              kelvaro-admin sql --rewrite \"STATEMENT\"\n";

// One field on one line, and nothing a terminal would act on: a stored value could otherwise move
// the cursor, rewrite earlier lines or change the terminal's title. Control characters (C0, DEL,
// C1) show as escapes; tabs and line breaks as \t, \n, \r.
QString Cell(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
    const QString s = v.toString();
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Only a plain SELECT opens the file read-only (it then works in a folder the user cannot write);
// anything else may write. Read-only is enforced by SQLite, so a wrong guess fails, never writes.
bool IsPlainSelect(const QString &statement)
{
    return statement.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

// Rows changed on the connection so far: a procedure (EXEC) writes through statements of its own,
// which the query's count never sees.
qint64 TotalChanges()
{
    sqlite3 *handle = SqliteHandleOf(Connector().Database());
    return handle ? sqlite3_total_changes64(handle) : 0;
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
    // A plain SELECT opens an embedded file read-only.
    TAdminScope scope(db, IsPlainSelect(stmt.first()) ? TAdminScope::TAccess::Read : TAdminScope::TAccess::Write);
    if (!scope.Exists(ctx.Err))
        return 1;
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
        scope.Open();
        const qint64 before = TotalChanges();
        q.Open();
        if (q.FieldCount() > 0) {
            QStringList names;
            for (const QString &n : q.FieldNames())
                names << Cell(n);
            ctx.Out << names.join(QLatin1Char('\t')) << "\n";
            for (q.First(); !q.Eof(); q.Next()) {
                QStringList cells;
                for (int i = 0; i < q.FieldCount(); ++i)
                    cells << Cell(q.Field(i));
                ctx.Out << cells.join(QLatin1Char('\t')) << "\n";
            }
        } else {
            ctx.Out << "Змінено рядків: " << std::max<qint64>(q.RowsAffected(), TotalChanges() - before) << "\n";
        }
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        rc = 1;
    } catch (const std::exception &e) {
        ctx.Err << "Помилка: " << QString::fromUtf8(e.what()) << "\n";
        rc = 1;
    }
    return rc;
}

const bool registered = TAdminCommands::Register(
    {QStringLiteral("sql"), QStringLiteral("sql --db FILE|URI [--param NAME=VALUE]... \"STATEMENT\" | sql --rewrite \"STATEMENT\""),
     AdminSql, false, {QStringLiteral("param")}});
} // namespace
