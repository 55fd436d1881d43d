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
    // A phrase row still in clear text is compared in constant time and rehashed. When no row's
    // interactive-cost hash was checked, a dummy one is, so the time does not tell whether the
    // person exists. The caller throttles failures (TLoginThrottle).
    QVector<TResetCandidate> Find(const QString &lastName, const QString &firstName, const QString &middleName,
                                  const QDate &birthDate, const QString &secretPhrase);
    // Stores the new password (hashed) for a login that Find returned; activation is left unchanged.
    void SetPassword(int loginID, const QString &newPassword);
};
