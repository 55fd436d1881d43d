/*
 * Registers two admin subcommands during static initialisation. Each parses its named options with
 * TAdminArgs and rejects unknown options, positional arguments and malformed values with exit code
 * 2 and a usage line. It then opens the database through TAdminScope, read-only for audit and
 * writable for reopening, and turns an EKelvaroError into a message on the error stream with exit
 * code 1. audit either verifies the whole hash chain or prints one person's or one record's
 * history, as text or as JSON.
 */
#include "auditedwrite.h"
#include "auditlog.h"
#include "entrycutoff.h"
#include "db/admincommand.h"
#include "db/adminscope.h"
#include "db/errors.h"
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>

// kelvaro-admin audit --db DB --verify: walks the audit chain; exit 1 naming the first row that was
// edited, removed or inserted behind the program's back.
// kelvaro-admin audit --db DB --person ID | --record CATEGORY:ID [--json]: the history, oldest first.
// kelvaro-admin reopen-entry --db DB (--person ID | --department ID) --reason TEXT --until dd.MM.yyyy:
// opens entry after the data-entry cut-off again, audited.
namespace {

const QString kAuditUsage = QStringLiteral(
    "audit --db FILE|URI (--verify | --person ID | --record NAVMET|ORGVYX|NAUINOV:ID) [--json]");
const QString kReopenUsage = QStringLiteral(
    "reopen-entry --db FILE|URI (--person ID | --department ID) --reason TEXT --until dd.MM.yyyy");

// Negative actor or subject ids, which stand for NULL, become JSON null. The stored change text is
// parsed back into an object, so changes appear nested rather than as a string; text that is not a
// JSON object gives an empty object.
QJsonObject JsonOf(const TAuditRow &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), double(r.Id));
    o.insert(QStringLiteral("time"), r.ChangedAt);
    o.insert(QStringLiteral("login"), r.Login);
    o.insert(QStringLiteral("person"), r.ActorId < 0 ? QJsonValue() : QJsonValue(r.ActorId));
    o.insert(QStringLiteral("subject"), r.SubjectId < 0 ? QJsonValue() : QJsonValue(r.SubjectId));
    o.insert(QStringLiteral("source"), r.Source);
    o.insert(QStringLiteral("table"), r.Table);
    o.insert(QStringLiteral("key"), r.Key);
    o.insert(QStringLiteral("operation"), r.Operation);
    o.insert(QStringLiteral("changes"), QJsonDocument::fromJson(r.Changes.toUtf8()).object());
    return o;
}

// "D" and any other code print as a deletion.
QString OperationWord(const QString &op)
{
    if (op == QLatin1String("I"))
        return QStringLiteral("додано");
    if (op == QLatin1String("U"))
        return QStringLiteral("змінено");
    return QStringLiteral("видалено");
}

int AdminAudit(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QString path = a.Value(QStringLiteral("db"));
    const QString person = a.Value(QStringLiteral("person"));
    const QString record = a.Value(QStringLiteral("record"));
    const bool verify = a.Flag(QStringLiteral("verify"));
    const bool json = a.Flag(QStringLiteral("json"));
    // Exactly one mode must be chosen; modes counts them, so none, or --verify together with
    // --person (2), is a usage error.
    const int modes = int(verify) + int(!person.isEmpty()) + int(!record.isEmpty());
    const QStringList unknown = a.Unknown({QStringLiteral("db"), QStringLiteral("verify"), QStringLiteral("person"),
                                           QStringLiteral("record"), QStringLiteral("json")});
    // Exit code 2 marks a bad command line and 1 a failure while running, so a script can tell the
    // two apart.
    if (path.isEmpty() || modes != 1 || !unknown.isEmpty() || !a.Positional().isEmpty()) {
        ctx.Err << "Використання: kelvaro-admin " << kAuditUsage << "\n";
        return 2;
    }
    TAdminScope scope(path, TAdminScope::TAccess::Read, QStringLiteral("kelvaro.admin.audit"));
    // Exists is given the error stream; when it returns false the command ends with code 1 and
    // prints nothing more here.
    if (!scope.Exists(ctx.Err))
        return 1;
    int rc = 0;
    try {
        QSqlDatabase db = scope.Open();
        if (verify) {
            const TAuditVerifyResult r = TAuditLog::Verify(db);
            if (r.Ok) {
                ctx.Out << "Журнал змін цілий: перевірено рядків " << r.Rows << "\n";
            } else {
                ctx.Err << "Журнал змін порушено: рядок № " << r.BadId << " — " << r.Problem << "\n";
                rc = 1;
            }
        } else {
            QList<TAuditRow> rows;
            if (!person.isEmpty()) {
                bool ok = false;
                const int id = person.toInt(&ok);
                // Zero and negative ids are rejected along with text that is not a number.
                if (!ok || id <= 0) {
                    ctx.Err << "Неправильний код працівника: " << person << "\n";
                    return 2;
                }
                rows = TAuditLog::HistoryOfPerson(db, id);
            } else {
                // The part before the first colon, upper-cased, names the table, and everything
                // after it is the key: "navmet:42" gives table NAVMET and key "42". "NAVMET" with
                // no colon gives an empty key, which fails the number check below.
                const QString table = record.section(QLatin1Char(':'), 0, 0).toUpper();
                const QString key = record.section(QLatin1Char(':'), 1);
                bool ok = false;
                key.toLongLong(&ok);
                // The table must be one of the audited tables and the key must parse as a whole
                // number; the key is then passed on as typed.
                if (!IsAuditedTable(table) || !ok) {
                    ctx.Err << "Неправильний запис: " << record << " (очікується NAVMET|ORGVYX|NAUINOV:ID)\n";
                    return 2;
                }
                // AuditedTable supplies the table's canonical spelling, so the upper-cased
                // argument still matches the TableName stored in the log.
                rows = TAuditLog::HistoryOfRow(db, AuditedTable(table).Table, key);
            }
            if (json) {
                QJsonArray out;
                for (const TAuditRow &r : rows)
                    out.append(JsonOf(r));
                ctx.Out << QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented));
            } else {
                for (const TAuditRow &r : rows) {
                    // One heading line per row (time, login, the actor's id when known, source,
                    // table:key and the operation word), then one indented line per changed
                    // column.
                    ctx.Out << r.ChangedAt << "  " << r.Login;
                    if (r.ActorId > 0)
                        ctx.Out << " (працівник " << r.ActorId << ")";
                    ctx.Out << "  " << r.Source << "  " << r.Table << ":" << r.Key << " " << OperationWord(r.Operation)
                            << "\n";
                    const QJsonObject changes = QJsonDocument::fromJson(r.Changes.toUtf8()).object();
                    for (auto it = changes.begin(); it != changes.end(); ++it) {
                        const QJsonObject c = it.value().toObject();
                        ctx.Out << "    " << it.key() << ": ";
                        // Three shapes of change: a secret column carries only "changed", a use of
                        // a reopening carries "used" with its number, and any other column prints
                        // as a compact [old, new] array. For example, a column that went from 3 to
                        // 5 prints [3,5].
                        if (c.contains(QStringLiteral("changed")))
                            ctx.Out << "(змінено)";
                        else if (c.contains(QStringLiteral("used")))
                            ctx.Out << "внесення відкрито повторно (№ " << c.value(QStringLiteral("used")).toInt() << ")";
                        else
                            ctx.Out << QJsonDocument(QJsonArray{c.value(QStringLiteral("old")), c.value(QStringLiteral("new"))})
                                           .toJson(QJsonDocument::Compact);
                        ctx.Out << "\n";
                    }
                }
                // An empty history is reported on the normal output and still ends with code 0.
                if (rows.isEmpty())
                    ctx.Out << "Змін не знайдено\n";
            }
        }
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        rc = 1;
    }
    return rc;
}

int AdminReopenEntry(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QString path = a.Value(QStringLiteral("db"));
    const QString person = a.Value(QStringLiteral("person"));
    const QString department = a.Value(QStringLiteral("department"));
    const QString reason = a.Value(QStringLiteral("reason"));
    const QString until = a.Value(QStringLiteral("until"));
    const QStringList unknown = a.Unknown({QStringLiteral("db"), QStringLiteral("person"), QStringLiteral("department"),
                                           QStringLiteral("reason"), QStringLiteral("until")});
    // Comparing the two isEmpty results requires exactly one of --person and --department: giving
    // both, or neither, is a usage error.
    if (path.isEmpty() || person.isEmpty() == department.isEmpty() || reason.isEmpty() || until.isEmpty()
        || !unknown.isEmpty() || !a.Positional().isEmpty()) {
        ctx.Err << "Використання: kelvaro-admin " << kReopenUsage << "\n";
        return 2;
    }
    // ok starts true, so an absent option skips its parse and passes its check. The same flag
    // carries the person parse into the first check and the department parse into the second.
    bool ok = true;
    const int personId = person.isEmpty() ? -1 : person.toInt(&ok);
    if (!ok || (!person.isEmpty() && personId <= 0)) {
        ctx.Err << "Неправильний код працівника: " << person << "\n";
        return 2;
    }
    // Whichever of person or department was not given reaches Reopen as -1.
    const int departmentId = department.isEmpty() ? -1 : department.toInt(&ok);
    if (!ok || (!department.isEmpty() && departmentId <= 0)) {
        ctx.Err << "Неправильний код кафедри: " << department << "\n";
        return 2;
    }
    // Only the dd.MM.yyyy form is accepted; an impossible day such as 31.02 also gives an invalid
    // date and is rejected.
    const QDate end = QDate::fromString(until, QStringLiteral("dd.MM.yyyy"));
    if (!end.isValid()) {
        ctx.Err << "Неправильна дата (очікується дд.ММ.рррр): " << until << "\n";
        return 2;
    }
    TAdminScope scope(path, TAdminScope::TAccess::Write, QStringLiteral("kelvaro.admin.reopen"));
    if (!scope.Exists(ctx.Err))
        return 1;
    int rc = 0;
    try {
        QSqlDatabase db = scope.Open();
        // The number Reopen returns is printed with the same № label that the audit history uses
        // when a reopening has been used.
        const int id = TEntryCutOff::Reopen(db, personId, departmentId, reason, end);
        ctx.Out << "Внесення відкрито повторно до " << until << " (№ " << id << ")\n";
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        rc = 1;
    }
    return rc;
}

// Runs during static initialisation of this file; because of the &&, the second command is
// registered only when the first registration returns true.
const bool registered = TAdminCommands::Register({QStringLiteral("audit"), kAuditUsage, AdminAudit})
                        && TAdminCommands::Register({QStringLiteral("reopen-entry"), kReopenUsage, AdminReopenEntry});
} // namespace
