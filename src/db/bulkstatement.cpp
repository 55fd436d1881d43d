#include "bulkstatement.h"
#include "errors.h"
#include "query.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <atomic>
#include <sqlite3.h>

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
        const int rc = sqlite3_prepare_v3(FHandle, utf8.constData(), static_cast<int>(utf8.size()),
                                          SQLITE_PREPARE_PERSISTENT, &FStmt, nullptr);
        if (rc != SQLITE_OK)
            Fail(rc);
        return;
    }
    FQuery = std::make_unique<QSqlQuery>(db);
    FQuery->setForwardOnly(true);
    if (!FQuery->prepare(sql))
        throw EDatabaseError(FQuery->lastError().text(), FQuery->lastError().nativeErrorCode(), sql);
}

TBulkStatement::~TBulkStatement()
{
    if (FStmt)
        sqlite3_finalize(FStmt);
}

void TBulkStatement::Fail(int code) const
{
    const QString message = FHandle ? QString::fromUtf8(sqlite3_errmsg(FHandle)) : QString();
    throw EDatabaseError(message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(code)) : message,
                         QString::number(code), FText);
}

TBulkStatement &TBulkStatement::Bind(int index, double value)
{
    if (FStmt) {
        if (const int rc = sqlite3_bind_double(FStmt, index + 1, value); rc != SQLITE_OK)
            Fail(rc);
    } else {
        FQuery->bindValue(index, value);
    }
    return *this;
}

TBulkStatement &TBulkStatement::Bind(int index, int value)
{
    if (FStmt) {
        if (const int rc = sqlite3_bind_int(FStmt, index + 1, value); rc != SQLITE_OK)
            Fail(rc);
    } else {
        FQuery->bindValue(index, value);
    }
    return *this;
}

TBulkStatement &TBulkStatement::Bind(int index, const QString &value)
{
    if (FStmt) {
        const QByteArray utf8 = value.toUtf8();
        if (const int rc = sqlite3_bind_text(FStmt, index + 1, utf8.constData(), static_cast<int>(utf8.size()),
                                             SQLITE_TRANSIENT);
            rc != SQLITE_OK)
            Fail(rc);
    } else {
        FQuery->bindValue(index, value);
    }
    return *this;
}

TBulkStatement &TBulkStatement::BindNull(int index)
{
    if (FStmt) {
        if (const int rc = sqlite3_bind_null(FStmt, index + 1); rc != SQLITE_OK)
            Fail(rc);
    } else {
        FQuery->bindValue(index, QVariant());
    }
    return *this;
}

int TBulkStatement::Exec()
{
    TQuery::NoteExecuted();
    if (FStmt) {
        const int rc = sqlite3_step(FStmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(FHandle));
            sqlite3_reset(FStmt);
            throw EDatabaseError(message, QString::number(rc), FText);
        }
        sqlite3_reset(FStmt);
        return sqlite3_changes(FHandle);
    }
    if (!FQuery->exec())
        throw EDatabaseError(FQuery->lastError().text(), FQuery->lastError().nativeErrorCode(), FText);
    return FQuery->numRowsAffected();
}

void TBulkStatement::Open()
{
    TQuery::NoteExecuted();
    if (FStmt) {
        sqlite3_reset(FStmt);
        FOpen = true;
        return;
    }
    if (!FQuery->exec())
        throw EDatabaseError(FQuery->lastError().text(), FQuery->lastError().nativeErrorCode(), FText);
    FOpen = true;
}

bool TBulkStatement::Next()
{
    if (!FOpen)
        return false;
    if (!FStmt) {
        FOpen = FQuery->next();
        if (!FOpen && FQuery->lastError().isValid())
            throw EDatabaseError(FQuery->lastError().text(), FQuery->lastError().nativeErrorCode(), FText);
        return FOpen;
    }
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    FOpen = false;
    // Reset at once: a statement left stepping would hold the read snapshot open.
    if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(FHandle));
        sqlite3_reset(FStmt);
        throw EDatabaseError(message, QString::number(rc), FText);
    }
    sqlite3_reset(FStmt);
    return false;
}

bool TBulkStatement::IsNull(int column) const
{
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
