#include "loginprocess.h"
#include "dbaccess.h"
#include "login.h"
#include "loginthrottle.h"
#include "person.h"
#include "db/serverinfo.h"
#include "db/passwordhash.h"

namespace {
TLoginResult Refused(TLoginOutcome outcome, const QString &message)
{
    CurrentPerson().Clear();
    TLoginResult result;
    result.Outcome = outcome;
    result.Message = message;
    return result;
}
} // namespace

TLoginResult RunLogin(const QString &login, const QString &password)
{
    TPerson &person = CurrentPerson();
    person.Clear();
    person.FLogin = login;
    TLoginResult result;

    TLoginThrottle throttle;
    // The try is counted as failed before the password is checked, in one locked step with the
    // check of the wait; a proved password forgets it below.
    if (const int wait = throttle.Attempt(TThrottleScope::Login, login); wait > 0)
        return Refused(TLoginOutcome::loThrottled, LoginTexts::TooManyLogins().arg(wait));

    bool active = false;
    int permission = -1;
    int superUserID = -1;
    if (person.isSuperUserAccessOpen(login, password, active, permission, superUserID)) {
        // The password proved itself, whatever the account's state.
        throttle.Success(TThrottleScope::Login, login);
        if (!active)
            return Refused(TLoginOutcome::loBlocked, LoginTexts::Blocked());
        // A super-user has no person: the identifier stays -1.
        person.AccessType = SuperUserRoles(permission);
        person.LoginAccessType = person.AccessType;
        result.Outcome = TLoginOutcome::loSuperUser;
        return result;
    }

    // One verification serves the three checks (no row / no active row / several active rows).
    const QVector<TLoginMatch> rows = person.FindLogins(login, password);
    int activeCount = 0;
    int personID = -1;
    for (const TLoginMatch &m : rows) {
        if (m.Active && activeCount++ == 0)
            personID = m.PersonID;
    }
    if (rows.isEmpty()) {
        // Unknown login, or only cheap or clear-text hashes checked: spend a real account's time.
        if (person.FStrongHashChecks == 0)
            VerifyDummyPassword(password);
        throttle.Failed(TThrottleScope::Login, login);
        return Refused(TLoginOutcome::loWrong, LoginTexts::Wrong());
    }
    throttle.Success(TThrottleScope::Login, login);
    if (activeCount == 0)
        return Refused(TLoginOutcome::loBlocked, LoginTexts::Blocked());
    if (activeCount > 1)
        return Refused(TLoginOutcome::loDuplicated, LoginTexts::Duplicated());

    // Rights, department and the records a person enters all hang on the current post: without one
    // the login would run as nobody (person -1).
    person.Load(personID);
    if (person.FPersonID < 0)
        return Refused(TLoginOutcome::loNoPost, LoginTexts::NoCurrentPost());
    person.FLogin = login;

    // A new login reads today's date again, so a passed cut-off is seen even in a long-running program.
    RefreshServerDate();
    const TCutOffChecks &cut = CutOffChecks();
    result.DataEntryExpired = cut.DataEntryExpired && cut.DataEntryExpired();

    // FPostSubTypeID came with the current post in Load().
    person.FAccessID = TDBAccess().GetAccessByPersonID(personID);
    person.FAccessSubTypeExtID = TDBAccessExt().GetAccessExtByPersonID(personID);
    if (person.FAccessSubTypeExtID != -1 && person.FAccessSubTypeExtID != -2)
        person.FAccessExtID = TDBAccessSubTypeExt().GetAccessSubTypeExtByPersonID(personID);
    person.AccessType =
        DeriveRoles(person.FPostSubTypeID, person.FAccessID, person.FAccessExtID, person.FAccessSubTypeExtID);
    person.LoginAccessType = person.AccessType;

    result.Outcome = TLoginOutcome::loPerson;
    result.Message = QStringLiteral("Авторизація здійснилась успішно, %1 %2 %3")
                         .arg(person.FLastName, person.FFirstName, person.FMiddleName);
    return result;
}
