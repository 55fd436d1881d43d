/*
 * Keeps a tamper-evident audit trail. Each appended row stores the hash of the row before it and a
 * SHA-256 hash of its own fields, so Verify can walk the table in id order and find the first row
 * that no longer fits. Append works only inside an open transaction: it takes an engine-specific
 * exclusive lock, reads the last row's id and hash, and writes the entries with ids and hashes it
 * computes itself. The actor comes from a process-wide provider, with the operating-system user as
 * fallback, and the source from any live TAuditSource. AuditChanges turns before and after row
 * images into the JSON diff stored in each row.
 */
#include "auditlog.h"

#include "db/bulkstatement.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

// The newest row by id gives both the chain's tip hash and the highest id, from which Append
// numbers the rows that follow.
const QString &sqlLastHash = KELVARO_SQL("Audit.LastHash",
    "SELECT TOP 1 Id_Audit, RowHash FROM AuditLog ORDER BY Id_Audit DESC");
const QString &sqlNow = KELVARO_SQL("Audit.Now", "SELECT GETDATE() AS Now");
const QString &sqlChain = KELVARO_SQL("Audit.Chain",
    "SELECT Id_Audit, ChangedAt, Login, Actor_ID, Subject_ID, Source, TableName, RowKey, Operation, Changes, "
    "PrevHash, RowHash FROM AuditLog ORDER BY Id_Audit");
const QString &sqlRowHistory = KELVARO_SQL("Audit.RowHistory",
    "SELECT Id_Audit, ChangedAt, Login, Actor_ID, Subject_ID, Source, TableName, RowKey, Operation, Changes, "
    "PrevHash, RowHash FROM AuditLog WHERE TableName = :TableName AND RowKey = :RowKey ORDER BY Id_Audit");
const QString &sqlPersonHistory = KELVARO_SQL("Audit.PersonHistory",
    "SELECT Id_Audit, ChangedAt, Login, Actor_ID, Subject_ID, Source, TableName, RowKey, Operation, Changes, "
    "PrevHash, RowHash FROM AuditLog WHERE Subject_ID = :PersonID ORDER BY Id_Audit");
// The predecessor of the first row. Not empty: a server driver binds an empty text as NULL.
const QString kGenesis = QString(64, QLatin1Char('0'));
// Plain SQL every engine takes as it is (the bulk writer does not translate).
const QString kInsert = QStringLiteral(
    "INSERT INTO AuditLog (ChangedAt, Login, Actor_ID, Subject_ID, Source, TableName, RowKey, Operation, Changes, "
    "PrevHash, RowHash, Id_Audit) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// An invalid variant and a typed null both count as null, so a missing map value and a NULL column
// are handled alike.
bool IsNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Process-wide state lives in function statics, so each value is initialised on first use whatever
// order the files' static objects start up in.
bool &Suspended()
{
    static bool suspended = false;
    return suspended;
}

std::function<TAuditActor()> &Provider()
{
    static std::function<TAuditActor()> provider;
    return provider;
}

// The source set by the innermost live TAuditSource; while it is empty, the provider's source is
// kept.
QString &ScopedSource()
{
    static QString source;
    return source;
}

// Fallback login: "os:" plus USER, else USERNAME, else "?". For example, USER=admin gives
// "os:admin".
QString OsUser()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return QStringLiteral("os:") + (user.isEmpty() ? QStringLiteral("?") : user);
}

// A timestamp must give the same text when written and when read back, whatever type the driver
// returns. A QDateTime is formatted directly; text is cut to 19 characters and its ISO 'T' turned
// into a space, so "yyyy-MM-ddTHH:mm:ss.zzz" becomes "yyyy-MM-dd HH:mm:ss".
QString TimestampText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString s = v.toString().left(19);
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    return s;
}

// Unchanged values must convert to equal JSON, so every integer type becomes one 64-bit number,
// dates become ISO text, date-times use the timestamp format, and anything else becomes its string
// form.
QJsonValue JsonOf(const QVariant &v)
{
    if (IsNullVariant(v))
        return QJsonValue(QJsonValue::Null);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonValue(v.toDouble());
    case QMetaType::Bool:
        return QJsonValue(v.toBool());
    case QMetaType::QDate:
        return QJsonValue(v.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
        return QJsonValue(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    default:
        return QJsonValue(v.toString());
    }
}

// Runs SQL as it is, outside the catalogue and without parameters; a failure throws with the
// driver's message, its native code and the SQL text.
void ExecRaw(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode(), sql);
}

// Field positions follow the column order of the chain and history SELECTs; a NULL actor or
// subject becomes -1, which RowHash turns back into empty text.
TAuditRow RowFrom(const TQuery &q)
{
    TAuditRow r;
    r.Id = q.Field(0).toLongLong();
    r.ChangedAt = TimestampText(q.Field(1));
    r.Login = q.Field(2).toString();
    r.ActorId = IsNullVariant(q.Field(3)) ? -1 : q.Field(3).toInt();
    r.SubjectId = IsNullVariant(q.Field(4)) ? -1 : q.Field(4).toInt();
    r.Source = q.Field(5).toString();
    r.Table = q.Field(6).toString();
    r.Key = q.Field(7).toString();
    r.Operation = q.Field(8).toString();
    r.Changes = q.Field(9).toString();
    r.PrevHash = q.Field(10).toString();
    r.RowHash = q.Field(11).toString();
    return r;
}

QList<TAuditRow> ReadRows(TQuery &q)
{
    QList<TAuditRow> rows;
    q.Open();
    for (; !q.Eof(); q.Next())
        rows << RowFrom(q);
    return rows;
}

} // namespace

void SetAuditActorProvider(std::function<TAuditActor()> provider)
{
    Provider() = std::move(provider);
}

// The provider's login wins. With no provider, or an empty login, the actor becomes the OS user
// with no person id, and a scoped source replaces whichever source was there.
TAuditActor CurrentAuditActor()
{
    TAuditActor a;
    if (Provider())
        a = Provider()();
    if (a.Login.isEmpty()) {
        a.Login = OsUser();
        a.PersonId = -1;
    }
    if (!ScopedSource().isEmpty())
        a.Source = ScopedSource();
    return a;
}

// The previous source is kept and restored by the destructor, so nested scopes unwind in reverse
// order.
TAuditSource::TAuditSource(const QString &source) : FPrevious(ScopedSource())
{
    ScopedSource() = source;
}

TAuditSource::~TAuditSource()
{
    ScopedSource() = FPrevious;
}

// The time comes from the database server, so rows do not depend on client clocks; the query
// returning no row throws.
QString TAuditLog::ServerNow(const QSqlDatabase &db)
{
    TQuery q(db);
    q.SetSQL(sqlNow);
    q.Open();
    if (q.Eof())
        throw EDatabaseError(QStringLiteral("Неможливо завантажити поточний час із сервера"));
    return TimestampText(q.Field(0));
}

QString TAuditLog::OperationCode(TAuditOp op)
{
    switch (op) {
    case TAuditOp::Insert: return QStringLiteral("I");
    case TAuditOp::Update: return QStringLiteral("U");
    case TAuditOp::Delete: return QStringLiteral("D");
    }
    return {};
}

// Matches by substring of the lower-cased name, so "Password", "PassHash" and "Salt_Value" are all
// secret, as is any column whose name merely contains one of these words.
bool TAuditLog::IsSecretColumn(const QString &column)
{
    const QString c = column.toLower();
    for (const char *word : {"pass", "restorat", "hash", "secret", "salt", "token"})
        if (c.contains(QLatin1String(word)))
            return true;
    return false;
}

// The columns are the union of both images, before's keys first. An insert gives only "new", a
// delete only "old", and an update only the columns whose JSON differs. For example, before {mark:
// 3} and after {mark: 5} give {"mark":{"old":3,"new":5}}; a secret column gives {"changed":true}
// and no values.
QJsonObject TAuditLog::AuditChanges(const QVariantMap &before, const QVariantMap &after)
{
    QJsonObject out;
    QStringList columns = before.keys();
    for (const QString &c : after.keys())
        if (!before.contains(c))
            columns << c;
    for (const QString &c : columns) {
        const bool hadOld = before.contains(c);
        const bool hasNew = after.contains(c);
        const QJsonValue o = hadOld ? JsonOf(before.value(c)) : QJsonValue(QJsonValue::Null);
        const QJsonValue n = hasNew ? JsonOf(after.value(c)) : QJsonValue(QJsonValue::Null);
        if (hadOld && hasNew && o == n)
            continue;
        if (!hadOld && n.isNull())
            continue; // an insert's empty column says nothing
        // Likewise, a deleted row's empty column is left out.
        if (!hasNew && o.isNull())
            continue;
        QJsonObject change;
        if (IsSecretColumn(c)) {
            change.insert(QStringLiteral("changed"), true);
        } else {
            if (hadOld)
                change.insert(QStringLiteral("old"), o);
            if (hasNew)
                change.insert(QStringLiteral("new"), n);
        }
        // Column names in lower case: the engines disagree on their case, the trail must not.
        out.insert(c.toLower(), change);
    }
    return out;
}

// Fields are joined with the 0x1F unit separator, so text moved from one field into its neighbour
// changes the hash. Ids of -1 hash as empty text, matching the NULL that is written and read back
// as -1.
QString TAuditLog::RowHash(const TAuditRow &row)
{
    const QChar sep(0x1f);
    const QString canonical = QStringList{row.ChangedAt,
                                          row.Login,
                                          row.ActorId < 0 ? QString() : QString::number(row.ActorId),
                                          row.SubjectId < 0 ? QString() : QString::number(row.SubjectId),
                                          row.Source,
                                          row.Table,
                                          row.Key,
                                          row.Operation,
                                          row.Changes,
                                          row.PrevHash}
                                  .join(sep);
    return QString::fromLatin1(QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// While suspended, Append writes nothing, so changes made meanwhile leave no audit rows.
void TAuditLog::SuspendForBenchmark(bool suspended)
{
    Suspended() = suspended;
}

void TAuditLog::Append(const QSqlDatabase &db, const QList<TAuditEntry> &entries)
{
    // An empty batch, or a suspended log, returns before the transaction check.
    if (entries.isEmpty() || Suspended())
        return;
    // The audit row must share the caller's transaction, so it is committed or rolled back
    // together with the change it records.
    if (!TTransaction::OpenOn(db.connectionName()))
        throw EDatabaseError(QStringLiteral("Журнал змін пишеться лише разом із записом, в одній транзакції"));
    // One appender at a time until the transaction ends, so no two rows name the same predecessor.
    // On the embedded engine the caller's write already holds the one write lock.
    switch (EngineOf(db)) {
    case TSqlEngine::sePostgres:
        ExecRaw(db, QStringLiteral("SELECT pg_advisory_xact_lock(7412)"));
        break;
    case TSqlEngine::seSqlServer:
        ExecRaw(db, QStringLiteral("EXEC sp_getapplock @Resource = 'KelvaroAuditLog', @LockMode = 'Exclusive', "
                                   "@LockOwner = 'Transaction'"));
        break;
    default:
        break;
    }
    // The keys are given, not generated: under the lock they follow the chain's order, and the
    // connection's last identity stays the audited row's for a caller that asks for it.
    QString prev = kGenesis;
    // With an empty log the chain starts at kGenesis and ids start at 1.
    qint64 id = 0;
    {
        TQuery last(db);
        last.SetSQL(sqlLastHash);
        last.Open();
        if (!last.Eof()) {
            id = last.Field(0).toLongLong();
            prev = last.Field(1).toString();
        }
    }
    // One server time and one actor are taken for the whole batch, so every entry in a call shares
    // the same time, login and source.
    const QString now = ServerNow(db);
    const TAuditActor actor = CurrentAuditActor();
    TBulkStatement insert(db, kInsert);
    for (const TAuditEntry &e : entries) {
        TAuditRow row;
        row.ChangedAt = now;
        row.Login = actor.Login;
        row.ActorId = actor.PersonId;
        row.SubjectId = e.SubjectId;
        row.Source = actor.Source;
        row.Table = e.Table;
        row.Key = e.Key;
        row.Operation = OperationCode(e.Op);
        // The compact JSON text is both stored and hashed, so Verify hashes the stored text rather
        // than a fresh serialisation.
        row.Changes = QString::fromUtf8(QJsonDocument(e.Changes).toJson(QJsonDocument::Compact));
        row.PrevHash = prev;
        row.RowHash = RowHash(row);
        insert.Bind(0, row.ChangedAt).Bind(1, row.Login);
        // Negative ids are written as NULL; reading maps NULL back to -1, so the hash recomputes
        // to the same value.
        if (row.ActorId < 0)
            insert.BindNull(2);
        else
            insert.Bind(2, row.ActorId);
        if (row.SubjectId < 0)
            insert.BindNull(3);
        else
            insert.Bind(3, row.SubjectId);
        insert.Bind(4, row.Source).Bind(5, row.Table).Bind(6, row.Key).Bind(7, row.Operation).Bind(8, row.Changes);
        // Ids continue one by one after the last existing row, in the same order as the chain.
        insert.Bind(9, row.PrevHash).Bind(10, row.RowHash).Bind(11, double(++id));
        if (insert.Exec() != 1)
            throw EDatabaseError(QStringLiteral("Не вдалося записати рядок журналу змін"));
        // The next entry links to the hash just computed, without reading the table again.
        prev = row.RowHash;
    }
}

// Reads the whole table in id order and stops at the first bad row; Rows counts the rows checked,
// including that bad one.
TAuditVerifyResult TAuditLog::Verify(const QSqlDatabase &db)
{
    TAuditVerifyResult result;
    QString expected = kGenesis;
    auto check = [&](const TAuditRow &row) {
        ++result.Rows;
        // The link is checked before the content. A removed row shows up as the next row's wrong
        // PrevHash, and since the first row must point at kGenesis, removing the oldest rows is
        // caught on row 1.
        if (row.PrevHash != expected) {
            result.Ok = false;
            result.BadId = row.Id;
            result.Problem = result.Rows == 1
                                 ? QStringLiteral("перший рядок не є початком ланцюга: рядки перед ним видалено")
                                 : QStringLiteral("не посилається на попередній рядок: рядок між ними видалено, "
                                                  "вставлено або змінено разом із гешем");
            return false;
        }
        // Catches an edit to any hashed field made without recomputing the hash.
        if (RowHash(row) != row.RowHash) {
            result.Ok = false;
            result.BadId = row.Id;
            result.Problem = QStringLiteral("вміст рядка не відповідає його гешу: рядок змінено в обхід програми");
            return false;
        }
        expected = row.RowHash;
        return true;
    };
    if (sqlite3 *h = SqliteHandleOf(db)) {
        // A million rows: straight from SQLite, without a variant per value.
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = sqlChain.toUtf8();
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(h)), QString(), sqlChain);
        // A NULL column gives a null pointer and zero bytes, hence empty text, which matches what
        // QSqlQuery's toString gives.
        auto text = [&](int c) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                     sqlite3_column_bytes(stmt, c));
        };
        // NULL maps to -1, as in RowFrom, so the recomputed hash agrees.
        auto number = [&](int c) { return sqlite3_column_type(stmt, c) == SQLITE_NULL ? -1 : sqlite3_column_int(stmt, c); };
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            TAuditRow row;
            row.Id = sqlite3_column_int64(stmt, 0);
            row.ChangedAt = text(1);
            row.Login = text(2);
            row.ActorId = number(3);
            row.SubjectId = number(4);
            row.Source = text(5);
            row.Table = text(6);
            row.Key = text(7);
            row.Operation = text(8);
            row.Changes = text(9);
            row.PrevHash = text(10);
            row.RowHash = text(11);
            if (!check(row))
                break;
        }
        // The message is taken before finalize. Stopping at a bad row leaves rc at SQLITE_ROW, so
        // only a step that ended in an error throws.
        const QString error = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw EDatabaseError(error, QString(), sqlChain);
        return result;
    }
    QSqlQuery q(db);
    // Forward-only, so the driver need not keep the rows already checked.
    q.setForwardOnly(true);
    if (!q.exec(sqlChain))
        throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode(), sqlChain);
    while (q.next()) {
        TAuditRow row;
        row.Id = q.value(0).toLongLong();
        row.ChangedAt = TimestampText(q.value(1));
        row.Login = q.value(2).toString();
        row.ActorId = q.value(3).isNull() ? -1 : q.value(3).toInt();
        row.SubjectId = q.value(4).isNull() ? -1 : q.value(4).toInt();
        row.Source = q.value(5).toString();
        row.Table = q.value(6).toString();
        row.Key = q.value(7).toString();
        row.Operation = q.value(8).toString();
        row.Changes = q.value(9).toString();
        row.PrevHash = q.value(10).toString();
        row.RowHash = q.value(11).toString();
        if (!check(row))
            break;
    }
    return result;
}

// The key is compared as text, so "42" matches a row keyed 42 but "042" does not.
QList<TAuditRow> TAuditLog::HistoryOfRow(const QSqlDatabase &db, const QString &table, const QString &key)
{
    TQuery q(db);
    q.SetSQL(sqlRowHistory);
    q.Param(QStringLiteral("TableName"), table);
    q.Param(QStringLiteral("RowKey"), key);
    return ReadRows(q);
}

// Selects rows whose subject is the person, that is, changes to their data, not the changes they
// made.
QList<TAuditRow> TAuditLog::HistoryOfPerson(const QSqlDatabase &db, int personId)
{
    TQuery q(db);
    q.SetSQL(sqlPersonHistory);
    q.Param(QStringLiteral("PersonID"), personId);
    return ReadRows(q);
}
