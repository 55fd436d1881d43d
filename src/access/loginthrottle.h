#pragma once
// Failed login and password-reset attempts, counted per key in the database (LoginFailures), so a
// restarted client or another workstation sees the same count. After a few free failures every
// further try of that key must wait, the wait doubling with each failure up to a cap. Times come
// from the database's clock, not the workstation's.
#include "db/coredb.h"
#include <QDate>
#include <QString>

enum class TThrottleScope {
    Login = 0, // key: the login as typed
    Reset = 1  // key: ResetKey() of the person the reset names
};

class TLoginThrottle : public TCoreDB {
public:
    // Seconds before the next try of this key may be checked; 0 when it may be checked now.
    int WaitLeft(TThrottleScope scope, const QString &key);
    // Called before a try is checked. Reads the wait and, when there is none, counts the try as a
    // failure, both in one transaction under the write lock: parallel tries of one key queue here, so
    // no more of them are checked than serial ones would be. Returns the seconds still to wait
    // (nothing counted, the try must not be checked) or 0 (counted; Success() forgets it). Rows whose
    // last failure is more than 30 days old (keys that never succeed) are dropped in the same step.
    int Attempt(TThrottleScope scope, const QString &key);
    // A try that failed its check: its wait runs from now, the end of the check, as a user sees it.
    void Failed(TThrottleScope scope, const QString &key);
    // A proved try forgets the failures of the key.
    void Success(TThrottleScope scope, const QString &key);

    // Failures before the first wait.
    static constexpr int FreeFailures = 3;
    // Wait in seconds after that many failures in a row: 0 for the free ones, then 5 s, doubling,
    // at most 10 minutes.
    static int DelayAfter(int failures);
    // The key of a reset: names and birth date as the search compares them (case and outer blanks
    // ignored), hashed so the table keeps no personal data.
    static QString ResetKey(const QString &lastName, const QString &firstName, const QString &middleName,
                            const QDate &birthDate);
};

namespace LoginTexts {
// %1: seconds to wait.
inline QString TooManyLogins()
{
    return QStringLiteral("Забагато невдалих спроб входу з цим логіном. Повторіть спробу через %1 с.");
}
inline QString TooManyResets()
{
    return QStringLiteral("Забагато невдалих спроб. Повторіть пошук через %1 с.");
}
} // namespace LoginTexts
