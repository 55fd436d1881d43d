#include "auditedwrite.h"

#include "db/bulkstatement.h"
#include "db/errors.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include "entrycutoff.h"

#include <QSqlRecord>
#include <sqlite3.h>

namespace {

const QString &sqlLastIdentity = KELVARO_SQL("Audit.LastIdentity", "SELECT @@IDENTITY as ID");

const QList<TAuditedTable> &Tables()
{
    static const QList<TAuditedTable> tables = {
        {QStringLiteral("NAVMET"), QStringLiteral("Id_NAVMET"), QStringLiteral("Person_ID"), true},
        {QStringLiteral("ORGVYX"), QStringLiteral("Id_ORGVYX"), QStringLiteral("Person_ID"), true},
        {QStringLiteral("NAUINOV"), QStringLiteral("Id_NAUINOV"), QStringLiteral("Person_ID"), true},
        {QStringLiteral("EntryReopening"), QStringLiteral("Id_Reopening"), QStringLiteral("Person_ID"), false},
        {QStringLiteral("PERSON"), QStringLiteral("Person_ID"), QStringLiteral("Person_ID"), false},
        {QStringLiteral("AUTORIZACIA"), QStringLiteral("Id_aut"), QStringLiteral("Person_ID"), false},
        {QStringLiteral("POSADA"), QStringLiteral("Posada_ID"), QStringLiteral("Person_ID"), false},
        {QStringLiteral("SN"), QStringLiteral("ID_SN"), QStringLiteral("Person_ID"), false},
        {QStringLiteral("tbl_MainParam"), QStringLiteral("id"), QString(), false},
    };
    return tables;
}

QString RowStatementName(const TAuditedTable &t)
{
    return QStringLiteral("Audit.Row.") + t.Table;
}

// The row readers are in the catalogue from the start, so the statement test prepares them.
const bool registered = [] {
    for (const TAuditedTable &t : Tables())
        TStatementCatalogue::Register(RowStatementName(t),
                                      QStringLiteral("SELECT * FROM %1 WHERE %2 = :Key").arg(t.Table, t.KeyColumn));
    return true;
}();

int PersonOf(const QVariant &v)
{
    bool ok = false;
    const int id = v.toInt(&ok);
    return ok && !v.isNull() ? id : -1;
}

} // namespace

const TAuditedTable &AuditedTable(const QString &table)
{
    for (const TAuditedTable &t : Tables())
        if (t.Table.compare(table, Qt::CaseInsensitive) == 0)
            return t;
    throw EKelvaroError(QStringLiteral("Таблиця %1 не веде журналу змін.(AuditedTable)").arg(table));
}

bool IsAuditedTable(const QString &table)
{
    for (const TAuditedTable &t : Tables())
        if (t.Table.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariantMap ReadAuditedRow(const QSqlDatabase &db, const TAuditedTable &table, const QVariant &key)
{
    TQuery q(db);
    q.SetSQL(TStatementCatalogue::Register(RowStatementName(table),
                                           QStringLiteral("SELECT * FROM %1 WHERE %2 = :Key").arg(table.Table, table.KeyColumn)));
    q.Param(QStringLiteral("Key"), key);
    q.Open();
    QVariantMap row;
    if (q.Eof())
        return row;
    for (int i = 0; i < q.FieldCount(); ++i)
        row.insert(q.FieldNames().at(i).toLower(), q.Field(i)); // a server folds names to lower case
    return row;
}

TAuditedWriteResult AuditedWrite(TQuery &stmt, const QString &tableName, TAuditOp op, const QVariant &key,
                                 bool markOnly)
{
    const TAuditedTable &table = AuditedTable(tableName);
    QSqlDatabase db = stmt.Database();
    // On the embedded engine the row is read before it is written: take the write lock first, so no
    // other writer changes it in between (a server serializes the audit append itself).
    TTransaction tx(db, stmt.Engine() == TSqlEngine::seSQLite ? TTransaction::TLock::Immediate
                                                               : TTransaction::TLock::Deferred);
    TAuditedWriteResult result;
    result.Key = key;
    QVariantMap before;
    if (op != TAuditOp::Insert) {
        before = ReadAuditedRow(db, table, key);
        if (before.isEmpty()) {
            tx.Commit();
            return result;
        }
    }
    // Whose row it is: the stored row's person; a new record's from the values it is written with
    // (the cut-off is checked before the write), any other new row's once it is written.
    int subject = -1;
    if (!table.PersonColumn.isEmpty()) {
        if (op != TAuditOp::Insert)
            subject = PersonOf(before.value(table.PersonColumn.toLower()));
        else if (table.EntryCutOff)
            subject = PersonOf(stmt.BoundValue(table.PersonColumn));
    }
    int reopening = 0;
    if (table.EntryCutOff && !markOnly)
        reopening = TEntryCutOff::Require(db, subject);
    result.Rows = stmt.ExecSQL();
    if (result.Rows == 0) {
        tx.Commit();
        return result;
    }
    if (op == TAuditOp::Insert) {
        TQuery id(db);
        id.SetSQL(sqlLastIdentity);
        id.Open();
        if (id.Eof() || id.Field(0).isNull())
            throw EDatabaseError(QStringLiteral("Неможливо визначити ID останнього запису"));
        result.Key = id.Field(0);
    }
    QVariantMap after;
    if (op != TAuditOp::Delete)
        after = ReadAuditedRow(db, table, result.Key);
    if (!after.isEmpty() && !table.PersonColumn.isEmpty())
        subject = PersonOf(after.value(table.PersonColumn.toLower()));
    TAuditEntry entry;
    entry.Table = table.Table;
    entry.Key = result.Key.toString();
    entry.Op = op;
    entry.SubjectId = subject;
    entry.Changes = TAuditLog::AuditChanges(before, after);
    if (reopening > 0)
        entry.Changes.insert(QStringLiteral("entryreopening"), QJsonObject{{QStringLiteral("used"), reopening}});
    if (!entry.Changes.isEmpty())
        TAuditLog::Append(db, entry);
    // The identity the caller may still ask for is the row's, not its audit row's.
    if (sqlite3 *h = SqliteHandleOf(db); h && op == TAuditOp::Insert)
        sqlite3_set_last_insert_rowid(h, result.Key.toLongLong());
    tx.Commit();
    return result;
}
