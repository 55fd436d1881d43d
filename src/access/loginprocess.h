#pragma once
// The login check itself, apart from its window: verifies the pair, fills CurrentPerson() and
// derives the role set. Messages are the ones the login window shows.
#include <QString>

enum class TLoginOutcome { loSuperUser, loPerson, loWrong, loBlocked, loDuplicated };

struct TLoginResult {
    TLoginOutcome Outcome = TLoginOutcome::loWrong;
    bool Success() const { return Outcome == TLoginOutcome::loSuperUser || Outcome == TLoginOutcome::loPerson; }
    // Error text for a failure; the greeting for a person.
    QString Message;
    // The data-entry cut-off had passed at login (the window warns; the session locks entry).
    bool DataEntryExpired = false;
};

namespace LoginTexts {
inline QString Wrong() { return QStringLiteral("Введений невірний логін чи пароль."); }
inline QString Blocked()
{
    return QStringLiteral("Даний обліковий запис заблокований.\r\nЗверніться до техпідтримки для вирішеня проблеми.");
}
inline QString Duplicated()
{
    return QStringLiteral(
        "Даний обліковий запис зареєстрований декілька разів.\r\nЗверніться до техпідтримки для вирішеня проблеми.");
}
inline QString Time4()
{
    return QStringLiteral("УВАГА! Встипив у дію час \"Ч\"!!!\n\rВи не можете вносити чи редагувати інформацію");
}
inline QString RegistrationClosed()
{
    return QStringLiteral("УВАГА! Встипив у дію час \"Ч\"!!!\n\rЧас реєстрації завершився");
}
} // namespace LoginTexts

// Resets CurrentPerson(), then checks super-users first and staff logins second. On success
// CurrentPerson() is filled (AccessType and LoginAccessType set) and the typed password is forgotten;
// the session flag is left to the caller. Database errors pass on.
TLoginResult RunLogin(const QString &login, const QString &password);
