#pragma once
// Logins remembered on this workstation for the login window's list (section "Login": "Users" joined
// by "|", "User" the last one). Kept in the user's own settings, not the machine-wide store, and
// written only after a successful login, so mistyped logins (or a password typed into the login box)
// are never kept.
#include <QString>
#include <QStringList>

class TRememberedLogins {
public:
    QStringList Users() const;
    QString LastUser() const;
    // After a successful login: "User" := login; appended to "Users" when new and not blank.
    void Remember(const QString &login);

    // Settings file in use; tests point it at a temporary file. Empty = the user's default store.
    static void SetStoreFile(const QString &path);
};
