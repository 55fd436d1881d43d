/*
 * Runs SQL for TQuery. The text is translated for the connection's engine. A call to a registered
 * procedure runs in the program, and other statements are prepared, bound by name and executed,
 * with the last SELECT's rows copied into memory. On PostgreSQL, TStatementCache keeps prepared
 * statements per thread, connection name and session, and lends each to one user at a time through
 * Acquire and Release. Queries on the shared connection go through the connector's reachability
 * check and failure handling; queries on their own connection do not.
 */
#include "query.h"
#include "connector.h"
#include "errors.h"
#include "serverobjects.h"
#include "sqldialect.h"
#include "statementcache.h"
#include "transaction.h"
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <memory>
#include <optional>

namespace {
// Process-wide totals, counted with relaxed ordering because only the totals are read.
std::atomic<quint64> executedStatements{0};
std::atomic<quint64> preparedStatements{0};

struct TCachedStatement {
    explicit TCachedStatement(const QSqlDatabase &db) : Query(db) {}
    QSqlQuery Query;
    // Set while a caller holds the statement, so a nested run of the same text gets nullptr from
    // Acquire and prepares its own.
    bool Busy = false;
};
struct TConnectionStatements {
    const void *Driver = nullptr;
    const void *Handle = nullptr; // the session: a reopened connection gets a new one
    QHash<QString, std::shared_ptr<TCachedStatement>> ByText;
};
// Statements built at run time come in a bounded number of shapes; the bound keeps a session that
// somehow meets endless shapes from holding endless plans on the server.
constexpr qsizetype MaxStatementsPerConnection = 1000;

QHash<QString, TConnectionStatements> &Cache()
{
    // thread_local: each thread keeps its own statements, so no lock is taken and no statement is
    // shared between threads.
    thread_local QHash<QString, TConnectionStatements> cache;
    return cache;
}

const void *SessionHandle(const QSqlDatabase &db)
{
    // The driver's handle variant holds a pointer to the native session; that pointer value
    // identifies the session, and it is nullptr when there is none.
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    return h.isValid() && h.constData() ? *static_cast<const void *const *>(h.constData()) : nullptr;
}

// The statements of db's session; those of an earlier session under the same name are dropped.
TConnectionStatements &StatementsOf(const QSqlDatabase &db)
{
    TConnectionStatements &c = Cache()[db.connectionName()];
    const void *driver = db.driver();
    const void *handle = SessionHandle(db);
    // A connection reopened under the same name has a new handle, so the statements prepared on
    // its previous session are dropped.
    if (c.Driver != driver || c.Handle != handle) {
        c.ByText.clear();
        c.Driver = driver;
        c.Handle = handle;
    }
    return c;
}
} // namespace

bool TStatementCache::Applies(const QSqlDatabase &db) { return EngineOf(db) == TSqlEngine::sePostgres; }

QSqlQuery *TStatementCache::Acquire(const QSqlDatabase &db, const QString &text)
{
    TConnectionStatements &c = StatementsOf(db);
    auto it = c.ByText.find(text);
    if (it == c.ByText.end()) {
        // At the bound the whole set is dropped at once and rebuilt as texts come again, instead
        // of evicting statements one by one.
        if (c.ByText.size() >= MaxStatementsPerConnection)
            c.ByText.clear();
        auto entry = std::make_shared<TCachedStatement>(db);
        entry->Query.setForwardOnly(true);
        preparedStatements.fetch_add(1, std::memory_order_relaxed);
        // Counted before prepare, so failed prepares count too; a failure throws with the text and
        // stores nothing.
        if (!entry->Query.prepare(text))
            throw EDatabaseError(entry->Query.lastError().text(), entry->Query.lastError().nativeErrorCode(), text);
        it = c.ByText.insert(text, std::move(entry));
    }
    if (it.value()->Busy)
        return nullptr;
    it.value()->Busy = true;
    return &it.value()->Query;
}

void TStatementCache::Release(const QSqlDatabase &db, const QString &text, bool forget)
{
    // Looked up by name without StatementsOf, so Release never resets a session; unknown names or
    // texts are ignored.
    auto c = Cache().find(db.connectionName());
    if (c == Cache().end())
        return;
    auto it = c->ByText.find(text);
    if (it == c->ByText.end())
        return;
    // forget drops the statement so the next Acquire prepares it anew; otherwise it is only marked
    // free.
    if (forget)
        c->ByText.erase(it);
    else
        it.value()->Busy = false;
}

void TStatementCache::Forget(const QString &connectionName) { Cache().remove(connectionName); }

quint64 TStatementCache::Prepared() { return preparedStatements.load(std::memory_order_relaxed); }

quint64 TQuery::ExecutedStatements() { return executedStatements.load(std::memory_order_relaxed); }

void TQuery::NoteExecuted(quint64 count) { executedStatements.fetch_add(count, std::memory_order_relaxed); }

TSqlEngine EngineOf(const QSqlDatabase &db)
{
    const QString d = db.driverName();
    if (d == QLatin1String("QSQLITE"))
        return TSqlEngine::seSQLite;
    if (d == QLatin1String("QPSQL"))
        return TSqlEngine::sePostgres;
    // Any driver other than QSQLITE and QPSQL is treated as SQL Server.
    return TSqlEngine::seSqlServer;
}

QVariant SqlBindValue(const QVariant &value, TSqlEngine engine)
{
    // NULL passes unchanged, whatever its type.
    if (value.isNull())
        return value;
    if (engine == TSqlEngine::seSQLite) {
        // One text form for every date on the embedded database, so comparisons and ordering hold.
        switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime:
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::Bool:
            // SQLite gets booleans as 1 and 0.
            return value.toBool() ? 1 : 0;
        default:
            break;
        }
    }
    return value;
}

TQuery::TQuery() = default;

// A query on its own connection: FUseShared is false, so Run skips the connector's checks and
// Database returns this copy.
TQuery::TQuery(const QSqlDatabase &db) : FUseShared(false), FDb(db) {}

TQuery::TQuery(const QString &sql) : FSQL(sql) {}

QSqlDatabase TQuery::Database() const
{
    // The shared connection is looked up on every call, so an existing query uses the connection
    // after a reconnect.
    return FUseShared ? Connector().Database() : FDb;
}

TSqlEngine TQuery::Engine() const { return EngineOf(Database()); }

void TQuery::SetSQL(const QString &sql)
{
    // New text drops any fetched rows; parameters stay until ClearParams.
    Close();
    FSQL = sql;
}

TQuery &TQuery::Param(const QString &name, const QVariant &value)
{
    // Names are stored lower-cased and without a leading colon, so ":PersonID" and "personid" are
    // one parameter, and a later value replaces the earlier one.
    QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    FParams.insert(key.toLower(), value);
    return *this;
}

void TQuery::ClearParams() { FParams.clear(); }

void TQuery::Close()
{
    // Clears only the fetched result; the text, the parameters and FRowsAffected remain.
    FActive = false;
    FFields.clear();
    FRows.clear();
    FRow = 0;
}

int TQuery::FieldIndex(const QString &name) const
{
    // The first column of that name wins, as in the original data layer.
    for (int i = 0; i < FFields.size(); ++i)
        if (FFields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TQuery::FieldByName(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw EDatabaseError(QStringLiteral("Поле \"%1\" не знайдено").arg(name), {}, FSQL);
    return Field(i);
}

QVariant TQuery::Field(int column) const
{
    if (Eof())
        throw EDatabaseError(QStringLiteral("Немає поточного запису"), {}, FSQL);
    // Eof guards the row; the column index comes from the caller, and FieldByName passes only
    // indexes that FieldIndex found.
    return FRows[FRow].at(column);
}

QVariant TQuery::BoundValue(const QString &name) const
{
    // Looked up lower-cased, matching how Param stores names.
    auto it = FParams.constFind(name.toLower());
    if (it == FParams.constEnd())
        throw EDatabaseError(QStringLiteral("Параметр :%1 не задано").arg(name), {}, FSQL);
    return it.value();
}

void TQuery::Open() { Run(true); }

int TQuery::ExecSQL()
{
    Run(false);
    // The sum over every non-SELECT statement of the batch.
    return FRowsAffected;
}

void TQuery::Run(bool wantRows)
{
    if (!FUseShared)
        return Execute(wantRows);
    try {
        // A database error from either the check or the statement is passed to
        // Connector().RaiseAfterFailure rather than thrown straight to the caller.
        Connector().CheckSharedReachable();
        Execute(wantRows);
    } catch (const EDatabaseError &e) {
        Connector().RaiseAfterFailure(e);
    }
}

void TQuery::Execute(bool wantRows)
{
    // The previous result is cleared first, so a failed run leaves the query closed with no rows.
    Close();
    QSqlDatabase db = Database();
    if (!db.isValid() || !db.isOpen())
        throw EDatabaseError(QStringLiteral("Немає з'єднання з базою даних"), {}, FSQL);
    const TSqlEngine engine = EngineOf(db);
    const auto tr = TSqlDialect::Translate(FSQL, engine);
    FRowsAffected = 0;

    // A procedure call runs the function registered in TServerObjects against the connection
    // instead of sending SQL.
    if (tr->Kind == TSqlTranslation::tkProcedure) {
        auto proc = TServerObjects::FindProcedure(tr->Procedure);
        if (!proc)
            throw EDatabaseError(QStringLiteral("Процедуру %1 не знайдено").arg(tr->Procedure), {}, FSQL);
        QVariantList args;
        for (const QString &a : tr->Arguments) {
            if (a.startsWith(QLatin1Char(':')))
                args << BoundValue(a.mid(1));
            else if (a.startsWith(QLatin1Char('\'')))
                args << QString(a.mid(1, a.size() - 2)).replace(QStringLiteral("''"), QStringLiteral("'"));
            else if (a.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                args << QVariant();
            else
                args << QVariant(a).toDouble();
        }
        NoteExecuted();
        proc(db, args);
        // A procedure call yields no rows and an affected count of 0.
        FActive = true;
        return;
    }

    // A batch runs in one transaction unless the caller already holds one.
    const bool batch = tr->Statements.size() > 1;
    std::optional<TTransaction> scope;
    if (batch)
        scope.emplace(db); // a savepoint when the caller already holds a transaction
    {
        for (int s = 0; s < tr->Statements.size(); ++s) {
            const QString &text = tr->Statements[s];
            // A kept statement on a server connection; otherwise (or while it is in use further up
            // the stack) one prepared for this run.
            QSqlQuery *kept = TStatementCache::Applies(db) ? TStatementCache::Acquire(db, text) : nullptr;
            // TGive hands a kept statement back on every exit from the iteration, throws included,
            // and carries whether the cache should forget it.
            struct TGive {
                const QSqlDatabase &Db;
                const QString &Text;
                QSqlQuery *Kept;
                bool Forget = false;
                ~TGive()
                {
                    if (Kept)
                        TStatementCache::Release(Db, Text, Forget);
                }
            } give{db, text, kept};
            std::optional<QSqlQuery> own;
            if (!kept) {
                // Prepared for this run only, forward-only like the kept ones, and destroyed at
                // the end of the iteration.
                own.emplace(db);
                own->setForwardOnly(true);
                if (!own->prepare(text))
                    throw EDatabaseError(own->lastError().text(), own->lastError().nativeErrorCode(), text);
            }
            QSqlQuery &q = kept ? *kept : *own;
            // Only the parameters named in this statement are bound; each must have been set with
            // Param, or BoundValue throws.
            for (const QString &name : TSqlDialect::ParameterNames(text))
                q.bindValue(QLatin1Char(':') + name, SqlBindValue(BoundValue(name), engine));
            NoteExecuted();
            if (!q.exec()) {
                const QString code = q.lastError().nativeErrorCode();
                // A statement whose plan no longer fits its tables, or one the server no longer has,
                // is prepared anew next time; after any other failure it stays good.
                give.Forget = code == QLatin1String("0A000") || code == QLatin1String("26000");
                throw EDatabaseError(q.lastError().text(), code, text);
            }
            const bool last = s == tr->Statements.size() - 1;
            if (q.isSelect()) {
                // Only the last statement's rows are kept, and only for Open. For a batch of an
                // INSERT and then a SELECT, Open gives the SELECT's rows while FRowsAffected holds
                // the INSERT's count.
                if (last && wantRows) {
                    const QSqlRecord rec = q.record();
                    for (int i = 0; i < rec.count(); ++i)
                        FFields << rec.fieldName(i);
                    while (q.next()) {
                        QVector<QVariant> row(rec.count());
                        for (int i = 0; i < rec.count(); ++i)
                            row[i] = q.value(i);
                        FRows.push_back(std::move(row));
                    }
                } else if (kept) {
                    while (q.next()) {
                    } // a kept statement leaves no rows pending on the connection
                }
            } else {
                // A negative count, which the driver gives when it does not know, adds nothing.
                FRowsAffected += q.numRowsAffected() > 0 ? q.numRowsAffected() : 0;
            }
            if (kept)
                q.finish();
        }
        // Commit comes only after every statement has succeeded; an earlier throw leaves scope
        // uncommitted when it is destroyed.
        if (scope)
            scope->Commit();
    }
    // The cursor starts at the first copied row.
    FRow = 0;
    FActive = true;
}
