/*
 * Each key has one LoginFailures row holding a failure count and the time of the last failure.
 * Attempt reads the wait and counts the try in one locked transaction. Failed then restarts the
 * timer from the end of the check, and Success deletes the row.
 */
#include "loginthrottle.h"
#include "db/connector.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include <QCryptographicHash>

namespace {
// Elapsed seconds come from the database clock. The collation makes the login match
// case-sensitively, so "Ivan" and "ivan" are counted apart.
const QString &sqlState = KELVARO_SQL("LoginThrottle.State",
    "SELECT Failures, DATEDIFF(second, LastFailure, GETDATE()) AS Elapsed FROM LoginFailures "
    "WHERE Scope = :Scope AND Login = (:Login COLLATE Cyrillic_General_CS_AS)");
const QString &sqlCount = KELVARO_SQL("LoginThrottle.Count",
    "UPDATE LoginFailures SET Failures = Failures + 1, LastFailure = GETDATE() "
    "WHERE Scope = :Scope AND Login = (:Login COLLATE Cyrillic_General_CS_AS)");
// This only moves the timestamp: Attempt has already counted the try.
const QString &sqlRestart = KELVARO_SQL("LoginThrottle.Restart",
    "UPDATE LoginFailures SET LastFailure = GETDATE() "
    "WHERE Scope = :Scope AND Login = (:Login COLLATE Cyrillic_General_CS_AS)");
const QString &sqlFirst = KELVARO_SQL("LoginThrottle.First",
    "INSERT INTO LoginFailures (Scope, Login, Failures, LastFailure) VALUES (:Scope, :Login, 1, GETDATE())");
// Rows of keys that never succeed would stay for ever: once the last failure is older than
// kForgetAfterDays, the wait it imposed has long passed (at most ten minutes), so the row is dropped.
const QString &sqlPrune = KELVARO_SQL("LoginThrottle.Prune",
    "DELETE FROM LoginFailures WHERE DATEDIFF(day, LastFailure, GETDATE()) > :Days");
const QString &sqlForget = KELVARO_SQL("LoginThrottle.Forget",
    "DELETE FROM LoginFailures WHERE Scope = :Scope AND Login = (:Login COLLATE Cyrillic_General_CS_AS)");

constexpr int kFirstDelay = 5;
constexpr int kForgetAfterDays = 30;
constexpr int kMaxDelay = 10 * 60;
// The key column holds what a login column can; a longer text cannot be a login anyway.
constexpr int kMaxKey = 255;

// Texts longer than 255 characters share the row of their first 255.
QString Key(const QString &key) { return key.left(kMaxKey); }
} // namespace

// Traced: 3 failures gives 5 s, 4 gives 10, 9 gives 320. At 10 the loop reaches 640, stops because
// 640 is not below 600, and qMin returns 600. Stopping at the cap also keeps large counts from
// overflowing.
int TLoginThrottle::DelayAfter(int failures)
{
    if (failures < FreeFailures)
        return 0;
    int delay = kFirstDelay;
    for (int i = FreeFailures; i < failures && delay < kMaxDelay; ++i)
        delay *= 2;
    return qMin(delay, kMaxDelay);
}

int TLoginThrottle::WaitLeft(TThrottleScope scope, const QString &key)
{
    FQuery.SetSQL(sqlState);
    FQuery.Param(QStringLiteral("Scope"), static_cast<int>(scope));
    FQuery.Param(QStringLiteral("Login"), Key(key));
    FQuery.Open();
    if (FQuery.Eof()) {
        FQuery.Close();
        return 0;
    }
    const int delay = DelayAfter(FQuery.FieldByName(QStringLiteral("Failures")).toInt());
    const qint64 elapsed = FQuery.FieldByName(QStringLiteral("Elapsed")).toLongLong();
    FQuery.Close();
    // A clock set back makes elapsed negative: still never more than one full delay.
    return static_cast<int>(qBound(qint64(0), qint64(delay) - elapsed, qint64(delay)));
}

int TLoginThrottle::Attempt(TThrottleScope scope, const QString &key)
{
    // The lock is taken before the read, so two tries of one key cannot both see no wait.
    TTransaction tx(Connector().Database(), TTransaction::TLock::Immediate);
    if (const int wait = WaitLeft(scope, key); wait > 0) {
        tx.Rollback();
        return wait;
    }
    FQuery.SetSQL(sqlCount);
    FQuery.Param(QStringLiteral("Scope"), static_cast<int>(scope));
    FQuery.Param(QStringLiteral("Login"), Key(key));
    // Zero updated rows means the key has no row yet, so the first failure inserts one with a
    // count of 1.
    if (FQuery.ExecSQL() == 0) {
        FQuery.SetSQL(sqlFirst);
        FQuery.Param(QStringLiteral("Scope"), static_cast<int>(scope));
        FQuery.Param(QStringLiteral("Login"), Key(key));
        FQuery.ExecSQL();
    }
    FQuery.SetSQL(sqlPrune);
    FQuery.Param(QStringLiteral("Days"), kForgetAfterDays);
    FQuery.ExecSQL();
    tx.Commit();
    return 0;
}

void TLoginThrottle::Failed(TThrottleScope scope, const QString &key)
{
    FQuery.SetSQL(sqlRestart);
    FQuery.Param(QStringLiteral("Scope"), static_cast<int>(scope));
    FQuery.Param(QStringLiteral("Login"), Key(key));
    FQuery.ExecSQL();
}

void TLoginThrottle::Success(TThrottleScope scope, const QString &key)
{
    FQuery.SetSQL(sqlForget);
    FQuery.Param(QStringLiteral("Scope"), static_cast<int>(scope));
    FQuery.Param(QStringLiteral("Login"), Key(key));
    FQuery.ExecSQL();
}

QString TLoginThrottle::ResetKey(const QString &lastName, const QString &firstName, const QString &middleName,
                                 const QDate &birthDate)
{
    // Fields are trimmed and case-folded, and the date has a fixed format; the SHA-256 hex is
    // always 64 characters, well within kMaxKey.
    const QString text = QStringList{lastName.trimmed().toCaseFolded(), firstName.trimmed().toCaseFolded(),
                                     middleName.trimmed().toCaseFolded(),
                                     birthDate.toString(QStringLiteral("dd.MM.yyyy"))}
                             .join(QChar(0x1F));
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}
