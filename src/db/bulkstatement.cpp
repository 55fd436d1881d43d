/*
 * Wraps one prepared statement around either a raw SQLite statement or a forward-only QSqlQuery,
 * chosen in the constructor: a set FStmt means the direct path, otherwise FQuery holds the
 * statement. Each Bind, Exec and column read branches on that choice, and each error becomes an
 * EDatabaseError carrying the statement text. Reading goes Open, then Next until it returns false,
 * then the column getters for the current row.
 */
#include "bulkstatement.h"
#include "errors.h"
#include "query.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <atomic>
#include <sqlite3.h>

// Only a handle whose Qt type name is "sqlite3*" is unwrapped, so other drivers yield nullptr.
sqlite3 *SqliteHandleOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

namespace {
// Atomic, so a switch made on one thread is seen by statements built on another.
std::atomic<bool> sDirectLayer{true};
}

void TBulkStatement::EnableDirectLayer(bool on) { sDirectLayer = on; }

bool TBulkStatement::IsDirect(const QSqlDatabase &db) { return sDirectLayer && SqliteHandleOf(db); }

TBulkStatement::TBulkStatement(const QSqlDatabase &db, const QString &sql, TLayer layer) : FText(sql)
{
    if (!db.isOpen())
        throw EDatabaseError(QStringLiteral("Немає з'єднання з базою даних"), {}, sql);
    FHandle = layer == TLayer::Direct && IsDirect(db) ? SqliteHandleOf(db) : nullptr;
    if (FHandle) {
        const QByteArray utf8 = sql.toUtf8();
        // Persistent preparation tells SQLite the statement will be reused many times.
        Check(sqlite3_prepare_v3(FHandle, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                 &FStmt, nullptr));
        return;
    }
    FQuery = std::make_unique<QSqlQuery>(db);
    FQuery->setForwardOnly(true);
    if (!FQuery->prepare(sql))
        FailQt();
}

TBulkStatement::~TBulkStatement()
{
    if (FStmt)
        sqlite3_finalize(FStmt);
}

void TBulkStatement::Check(int code) const
{
    if (code == SQLITE_OK)
        return;
    const QString message = QString::fromUtf8(sqlite3_errmsg(FHandle));
    // Reset after reading the message: a failed statement must not keep its snapshot or its lock.
    if (FStmt)
        sqlite3_reset(FStmt);
    // When SQLite has no message, the generic text for the code is used instead.
    throw EDatabaseError(message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(code)) : message,
                         QString::number(code), FText);
}

void TBulkStatement::FailQt() const
{
    throw EDatabaseError(FQuery->lastError().text(), FQuery->lastError().nativeErrorCode(), FText);
}

TBulkStatement &TBulkStatement::Bind(int index, double value)
{
    // Indexes here count from 0 and SQLite's count from 1, hence index + 1.
    if (FStmt)
        Check(sqlite3_bind_double(FStmt, index + 1, value));
    else
        FQuery->bindValue(index, value);
    return *this;
}

TBulkStatement &TBulkStatement::Bind(int index, int value)
{
    if (FStmt)
        Check(sqlite3_bind_int(FStmt, index + 1, value));
    else
        FQuery->bindValue(index, value);
    return *this;
}

TBulkStatement &TBulkStatement::Bind(int index, const QString &value)
{
    if (FStmt) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, as utf8 is freed when this block ends.
        Check(sqlite3_bind_text(FStmt, index + 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
    } else {
        FQuery->bindValue(index, value);
    }
    return *this;
}

TBulkStatement &TBulkStatement::BindNull(int index)
{
    if (FStmt)
        Check(sqlite3_bind_null(FStmt, index + 1));
    else
        FQuery->bindValue(index, QVariant());
    return *this;
}

int TBulkStatement::Exec()
{
    TQuery::NoteExecuted();
    if (FStmt) {
        const int rc = sqlite3_step(FStmt);
        // A returned row counts as success, and the reset lets the next Exec run again with the
        // same bindings. The count is that of the most recent insert, update or delete on the
        // connection.
        Check(rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc);
        sqlite3_reset(FStmt);
        return sqlite3_changes(FHandle);
    }
    if (!FQuery->exec())
        FailQt();
    return FQuery->numRowsAffected();
}

void TBulkStatement::Open()
{
    TQuery::NoteExecuted();
    // The direct path runs nothing here; the first sqlite3_step happens in the first Next.
    if (FStmt)
        sqlite3_reset(FStmt);
    else if (!FQuery->exec())
        FailQt();
    FOpen = true;
}

bool TBulkStatement::Next()
{
    if (!FOpen)
        return false;
    if (!FStmt) {
        FOpen = FQuery->next();
        if (!FOpen && FQuery->lastError().isValid())
            FailQt();
        return FOpen;
    }
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    FOpen = false;
    Check(rc == SQLITE_DONE ? SQLITE_OK : rc);
    // Reset at once: a statement left stepping would hold the read snapshot open.
    sqlite3_reset(FStmt);
    return false;
}

bool TBulkStatement::IsNull(int column) const
{
    // Columns count from 0 on both paths and read the row that Next last moved to.
    return FStmt ? sqlite3_column_type(FStmt, column) == SQLITE_NULL : FQuery->value(column).isNull();
}

int TBulkStatement::Int(int column) const
{
    return FStmt ? sqlite3_column_int(FStmt, column) : FQuery->value(column).toInt();
}

double TBulkStatement::Double(int column) const
{
    return FStmt ? sqlite3_column_double(FStmt, column) : FQuery->value(column).toDouble();
}
