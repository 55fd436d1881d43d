/*
 * Implements the helpers shared by the personnel tests. Scalar, Exec, Insert and Count bind each
 * hash entry as a named parameter on a TQuery and run it; Insert reads the new key right after its
 * statement. TMessageLog installs a message runner when it is built and removes it when it is
 * destroyed, so its lifetime spans the dialogs it records. The other helpers set up a logged-in
 * session, save a registration as the registration window does, and check a login against the
 * login table.
 */
#include "personnel_helper.h"
#include "access/person.h"
#include "access/registration.h"
#include "db/connector.h"
#include "db/coredb.h"
#include "db/errors.h"
#include "db/query.h"

QVariant Scalar(const QString &sql, const QVariantHash &params)
{
    TQuery q(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.Param(it.key(), it.value());
    q.Open();
    // A query with no row gives a null QVariant, which toInt() turns into 0.
    return q.Eof() ? QVariant() : q.Field(0);
}

void Exec(const QString &sql, const QVariantHash &params)
{
    TQuery q(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.Param(it.key(), it.value());
    q.ExecSQL();
}

int Insert(const QString &sql, const QVariantHash &params)
{
    Exec(sql, params);
    // The key is read through TCoreDB right after Exec, so no other insert may run in between.
    return TCoreDB().GetLastIdentity();
}

int Count(const QString &table, const QString &where, int key)
{
    // The table and column are formatted into the SQL text; only the key is bound as a parameter.
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :Key").arg(table, where), {{"Key", key}}).toInt();
}

TMessageLog::TMessageLog(int answer)
{
    // Captures this, so the destructor must remove the runner before the log goes away.
    SetMessageRunner([this, answer](const TShownMessage &m) {
        Shown << m;
        return answer;
    });
}

TMessageLog::~TMessageLog()
{
    // An empty runner uninstalls the log, so later dialogs are no longer recorded here.
    SetMessageRunner({});
}

QStringList TMessageLog::Texts() const
{
    QStringList t;
    for (const TShownMessage &m : Shown)
        t << m.Text;
    return t;
}

void LogInAs(TRoleSet roles, int personID)
{
    TPerson &p = CurrentPerson();
    // Clear comes first, so that nothing from an earlier login stays in the shared person.
    p.Clear();
    p.FPersonID = personID;
    // The current role set and the role set at login are set the same, as if the person had just
    // logged in.
    p.AccessType = roles;
    p.LoginAccessType = roles;
    GetSession().SetActiveSeanse(true);
}

// A self-registration as the registration window saves it: the login and the post stay inactive.
int Register(const QString &login, const QString &password, const QString &surname)
{
    TPerson p;
    p.FLogin = login;
    p.FPassword = password;
    p.FRestoreStr = QStringLiteral("Мельник");
    p.FLastName = surname;
    p.FFirstName = QStringLiteral("Ольга");
    p.FMiddleName = QStringLiteral("Іванівна");
    p.FBirthDate = QDate(1980, 3, 5);
    p.FSex = 2;
    TRegistrationData d;
    d.PostTypeID = 1;
    d.PostSubTypeID = 1;
    d.ScopeActivityID = 1;
    // Takes the lowest subdivision that has a post, so POSADA must have at least one row.
    d.SubdivisionID = Scalar(QStringLiteral("SELECT MIN(DOSU_1_ID_SP) FROM POSADA")).toInt();
    SaveRegistration(p, d);
    // Returns the key that SaveRegistration left in p.
    return p.FPersonID;
}

bool CanLogIn(const QString &login, const QString &password)
{
    int count = 0, person = -1;
    bool active = false;
    TPerson p;
    // Fails when no login row or several rows verify, or when the only match is inactive.
    return p.isUserExist(login, password, count, active, person) && count == 1 && active;
}

