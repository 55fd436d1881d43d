#pragma once
// Password reset instead of password lookup: the person proves the secret phrase given at
// registration together with names and birth date, and sets a new password. Nothing stored is shown.
#include "db/coredb.h"
#include <QDate>
#include <QString>
#include <QVector>

struct TResetCandidate {
    int LoginID = -1;
    QString Login;
    bool Active = false;
};

class TPasswordReset : public TCoreDB {
public:
    // Login rows of the person with these names and birth date whose secret phrase verifies.
    // A phrase row still in clear text is compared in constant time and rehashed.
    QVector<TResetCandidate> Find(const QString &lastName, const QString &firstName, const QString &middleName,
                                  const QDate &birthDate, const QString &secretPhrase);
    // Stores the new password (hashed) for a login that Find returned; activation is left unchanged.
    void SetPassword(int loginID, const QString &newPassword);
};

// Slows repeated failures down: after 3 failures in a row the next try waits 5 s, each further
// failure doubles the wait (capped at 10 minutes). A success starts over. Times are in milliseconds
// of a monotonic clock supplied by the caller.
class TAttemptThrottle {
public:
    // 0 when a try is allowed now, else the milliseconds left to wait.
    qint64 WaitLeft(qint64 now) const { return now >= FNextAllowed ? 0 : FNextAllowed - now; }
    void Failure(qint64 now);
    void Success() { FFailures = 0; FNextAllowed = 0; }
    int Failures() const { return FFailures; }
    static qint64 DelayAfter(int failures);

private:
    int FFailures = 0;
    qint64 FNextAllowed = 0;
};

// The throttle of this program run (shared by every reset window).
TAttemptThrottle &ResetThrottle();
