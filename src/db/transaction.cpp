#include "transaction.h"

#include "bulkstatement.h"
#include "errors.h"
#include "query.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

// Scopes open per connection: the connection is shared by one thread, so a plain counter serves.
QHash<QString, int> &Depths()
{
    static QHash<QString, int> depths;
    return depths;
}

bool InsideForeignTransaction(const QSqlDatabase &db)
{
    if (sqlite3 *h = SqliteHandleOf(db))
        return sqlite3_get_autocommit(h) == 0;
    return false;
}

} // namespace

TTransaction::TTransaction(QSqlDatabase db, TLock lock) : FDb(std::move(db))
{
    if (!FDb.isValid() || !FDb.isOpen())
        throw EDatabaseError(QStringLiteral("Немає з'єднання з базою даних"));
    int &depth = Depths()[FDb.connectionName()];
    const TSqlEngine engine = EngineOf(FDb);
    if (depth > 0 || InsideForeignTransaction(FDb)) {
        FSavepoint = QStringLiteral("kv_sp_%1").arg(depth + 1);
        Exec(engine == TSqlEngine::seSqlServer ? QStringLiteral("SAVE TRANSACTION ") + FSavepoint
                                               : QStringLiteral("SAVEPOINT ") + FSavepoint);
    } else if (engine == TSqlEngine::seSQLite) {
        // Raw statements: Qt's driver knows only the deferred form.
        Exec(lock == TLock::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    } else if (!FDb.transaction()) {
        throw EDatabaseError(FDb.lastError().text(), FDb.lastError().nativeErrorCode());
    } else if (engine == TSqlEngine::sePostgres && lock == TLock::Immediate) {
        // The embedded engine's one-writer lock: the scopes that read before they write queue up
        // behind each other across all clients; the lock ends with the transaction.
        try {
            Exec(QStringLiteral("SELECT pg_advisory_xact_lock(7411)"));
        } catch (...) {
            FDb.rollback();
            throw;
        }
    }
    ++depth;
    FOpen = true;
}

bool TTransaction::OpenOn(const QString &connectionName)
{
    return Depths().value(connectionName) > 0;
}

TTransaction::~TTransaction()
{
    if (!FOpen)
        return;
    try {
        Rollback();
    } catch (...) {
        // A destructor must not throw; the failure that left the scope is already on its way.
    }
}

void TTransaction::Exec(const QString &sql)
{
    QSqlQuery q(FDb);
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode(), sql);
}

void TTransaction::Commit()
{
    if (!FOpen)
        throw EDatabaseError(QStringLiteral("Транзакцію вже завершено"));
    try {
        if (!FSavepoint.isEmpty()) {
            if (EngineOf(FDb) != TSqlEngine::seSqlServer)
                Exec(QStringLiteral("RELEASE SAVEPOINT ") + FSavepoint);
        } else if (EngineOf(FDb) == TSqlEngine::seSQLite) {
            Exec(QStringLiteral("COMMIT"));
        } else if (!FDb.commit()) {
            throw EDatabaseError(FDb.lastError().text(), FDb.lastError().nativeErrorCode());
        }
    } catch (...) {
        Rollback();
        throw;
    }
    FOpen = false;
    --Depths()[FDb.connectionName()];
}

void TTransaction::Rollback()
{
    if (!FOpen)
        return;
    FOpen = false;
    --Depths()[FDb.connectionName()];
    // A connection the server cut (the driver then reports it closed) took its transaction with it:
    // there is nothing left to undo, and a statement sent there would only fail.
    if (!FDb.isOpen())
        return;
    QSqlQuery q(FDb);
    if (!FSavepoint.isEmpty()) {
        if (EngineOf(FDb) == TSqlEngine::seSqlServer) {
            q.exec(QStringLiteral("ROLLBACK TRANSACTION ") + FSavepoint);
        } else {
            q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + FSavepoint);
            q.exec(QStringLiteral("RELEASE SAVEPOINT ") + FSavepoint);
        }
    } else if (EngineOf(FDb) == TSqlEngine::seSQLite) {
        // A failed COMMIT or a busy error may already have ended the transaction.
        if (sqlite3 *h = SqliteHandleOf(FDb); h && sqlite3_get_autocommit(h) == 0)
            q.exec(QStringLiteral("ROLLBACK"));
    } else {
        FDb.rollback();
    }
}
