#include "loginprocess.h"
#include "dbaccess.h"
#include "login.h"
#include "person.h"
#include "db/serverinfo.h"
#include "dictionaries/dictionaries.h"

TLoginResult RunLogin(const QString &login, const QString &password)
{
    TPerson &person = CurrentPerson();
    person.Clear();
    person.FLogin = login;
    TLoginResult result;

    bool active = false;
    int permission = -1;
    int superUserID = -1;
    if (person.isSuperUserAccessOpen(login, password, active, permission, superUserID)) {
        if (!active) {
            person.Clear();
            result.Outcome = TLoginOutcome::loBlocked;
            result.Message = LoginTexts::Blocked();
            return result;
        }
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
    if (rows.isEmpty() || activeCount != 1) {
        person.Clear();
        result.Outcome = rows.isEmpty() ? TLoginOutcome::loWrong
                         : activeCount == 0 ? TLoginOutcome::loBlocked
                                            : TLoginOutcome::loDuplicated;
        result.Message = rows.isEmpty() ? LoginTexts::Wrong()
                         : activeCount == 0 ? LoginTexts::Blocked()
                                            : LoginTexts::Duplicated();
        return result;
    }

    person.Load(personID);
    person.FLogin = login;

    // A new login reads today's date again, so a passed cut-off is seen even in a long-running program.
    RefreshServerDate();
    const TCutOffChecks &cut = CutOffChecks();
    result.DataEntryExpired = cut.DataEntryExpired && cut.DataEntryExpired();

    person.FPostSubTypeID = TDBPostSubType().GetPostSubTypeByPersonID(personID);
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
