#pragma once
// Shared pieces of the personnel tests: direct statements on the test database, a message log
// that answers every dialog, and a logged-in session with a chosen role set.
#include "access/roles.h"
#include "ui/messagedialog.h"
#include <QStringList>
#include <QVariant>

QVariant Scalar(const QString &sql, const QVariantHash &params = {});
void Exec(const QString &sql, const QVariantHash &params = {});
// Inserts a row and returns its key.
int Insert(const QString &sql, const QVariantHash &params = {});
int Count(const QString &table, const QString &where, int key);

struct TMessageLog {
    QList<TShownMessage> Shown;
    explicit TMessageLog(int answer = mrYes);
    ~TMessageLog();
    QStringList Texts() const;
};

// The session of a person with these roles (captured at login and current).
void LogInAs(TRoleSet roles, int personID = -1);

// A self-registration as the registration window saves it (login and post inactive); the person's key.
int Register(const QString &login, const QString &password, const QString &surname);
// True when exactly one active login row verifies the password.
bool CanLogIn(const QString &login, const QString &password);
