#pragma once
// The login check itself, apart from its window: verifies the pair, fills CurrentPerson() and
// derives the role set. Messages are the ones the login window shows.
#include <QString>

// loThrottled: too many failures of this login, the pair was not checked; loNoPost: the pair is
// right but the person has no current post, so there is nobody to log in as.
enum class TLoginOutcome { loSuperUser, loPerson, loWrong, loBlocked, loDuplicated, loThrottled, loNoPost };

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
inline QString NoCurrentPost()
{
    return QStringLiteral(
        "Для цього облікового запису не знайдено поточної посади.\r\nЗверніться до техпідтримки для вирішеня проблеми.");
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

// Resets CurrentPerson(); refuses a login that must still wait (TLoginThrottle), then checks
// super-users first and staff logins second, spending one interactive-cost hash check whether or not
// the login exists. A wrong pair counts a failure of the login; a right one clears its count. On success
// CurrentPerson() is filled (AccessType and LoginAccessType set) and the typed password is forgotten;
// the session flag is left to the caller. Database errors pass on.
TLoginResult RunLogin(const QString &login, const QString &password);
