/*
 * Loads the current person, checks logins, inserts registrations and derives role sets, with every
 * database method reusing the one query object FQuery in turn. The login checks select rows by
 * login only, verify each stored password in the client through StoredPasswordMatches, and after
 * the read is closed rewrite any clear-text row that matched as a hash. Each verification of an
 * interactive-cost hash raises FStrongHashChecks, which only Clear resets. DeriveRoles and
 * SuperUserRoles turn the rights read at login into a TRoleSet, and RequireRoles later tests the
 * login-time set against what a window allows. CurrentPerson and GetSession return the single
 * process-wide person and session.
 */
#include "person.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/passwordhash.h"
#include "db/statementcatalogue.h"

namespace {
// The first row of the current post (its sub-type too, so every right read at login comes from the
// current post); several current posts are ordered by key so the choice is stable.
const QString &sqlLoad = KELVARO_SQL("Person.Load",
    " SELECT PERSON.Surname AS LastName, PERSON.Name AS FirstName,  PERSON.Patronymic AS MiddleName, "
    "DOSU_1.__SP AS Cafedra,  DOSU_1.ID_SP AS CafedraID,   isnull(DPPU_1.T_PPU,'')+' '+isNull(DPPU_2.PTPPU,'')+' '"
    "+isnull(DPPU_3.__SDPU,'') as PostName   , POSADA.Posada_ID   , DPPU_1.Id_DPPU_1, POSADA.Id_DPPU_2 AS PostSubTypeID FROM PERSON LEFT OUTER JOIN  "
    "DOSU_1 RIGHT OUTER JOIN  POSADA ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP ON PERSON.Person_ID = POSADA.Person_ID "
    "LEFT OUTER JOIN  DPPU_2 ON POSADA.Id_DPPU_2 = DPPU_2.Id_DPPU_2 LEFT OUTER JOIN  DPPU_3 ON POSADA.Id_DPPU_3 = "
    "DPPU_3.Id_DPPU_3 LEFT OUTER JOIN  DPPU_1 ON POSADA.Id_DPPU_1 = DPPU_1.Id_DPPU_1 RIGHT OUTER JOIN  AUTORIZACIA "
    "ON PERSON.Person_ID = AUTORIZACIA.Person_ID WHERE (PERSON.Person_ID = :PersonID AND POSADA.Actuality = :Act) "
    "ORDER BY POSADA.Posada_ID");

// Candidates are selected by login only; the password is verified in the client against the hash.
const QString &sqlLoginRows = KELVARO_SQL("Person.LoginRows",
    "SELECT Id_aut, Person_ID, Password, Actuality FROM AUTORIZACIA "
    "WHERE Login = (:Login COLLATE Cyrillic_General_CS_AS) ORDER BY Id_aut");
const QString &sqlRehashLogin = KELVARO_SQL("Person.RehashLogin",
    "UPDATE AUTORIZACIA SET Password = :Password WHERE Id_aut = :ID");
const QString &sqlSuperUserRows = KELVARO_SQL("Person.SuperUserRows",
    "SELECT ID, Actuality, permissionID, Pass FROM tbl_user "
    "WHERE Login = (:Login COLLATE Cyrillic_General_CS_AS) ORDER BY ID");
const QString &sqlRehashSuperUser = KELVARO_SQL("Person.RehashSuperUser",
    "UPDATE tbl_user SET Pass = :Pass WHERE ID = :ID");
const QString &sqlLoginExist = KELVARO_SQL("Person.LoginExist",
    "SELECT Id_aut FROM AUTORIZACIA WHERE Login = (:Login COLLATE Cyrillic_General_CS_AS)");
const QString &sqlPersonExist = KELVARO_SQL("Person.PersonExist",
    " SELECT Person_ID FROM PERSON WHERE Name = :FirstName AND Surname = :LastName AND  Patronymic =:MiddleName ");
const QString &sqlInsertPerson = KELVARO_SQL("Person.Insert",
    "INSERT INTO PERSON(Surname,Name,Patronymic,Birth_date,Address,Telephon,Email,Sex_ID,id_DVZ) VALUES "
    "(:LastName,:FirstName,:MiddleName,:BirthDate,:Address,:Telephon,:Email,:Sex,:AcademicRank)");
const QString &sqlInsertLogin = KELVARO_SQL("Person.InsertLogin",
    "INSERT INTO AUTORIZACIA(Login,Password,Person_ID,Restorat,Actuality) VALUES "
    "(:Login,:Password,:PersonID,:Restorat,:Actuality)");

// Actuality "0" is active; NULL, "1" or any other text is inactive. Trimming lets a value padded
// with blanks, such as "0 ", still count.
bool IsActiveValue(const QVariant &v)
{
    return !v.isNull() && v.toString().trimmed() == QLatin1String("0");
}

// A stored password matches when it is a hash that verifies, or (a row written by an old client)
// a clear text equal to the typed one. NULL or empty never matches.
// strongChecks counts verifications that took a real account's time (see TPerson::FStrongHashChecks).
bool StoredPasswordMatches(const QString &stored, const QString &typed, bool &isClear, int &strongChecks)
{
    // Reset first so that a NULL or empty row reports neither a match nor clear text.
    isClear = false;
    if (stored.isEmpty())
        return false;
    if (IsPasswordHash(stored)) {
        if (IsInteractiveCostHash(stored))
            ++strongChecks;
        return VerifyPassword(stored, typed);
    }
    // Any non-empty text that IsPasswordHash rejects is taken as a clear-text password and
    // compared as UTF-8 bytes.
    isClear = true;
    return ConstantTimeEquals(stored.toUtf8(), typed.toUtf8());
}
} // namespace

bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // The loop always runs over the longer input and pads the shorter one with zero bytes, so the
    // time depends only on the lengths.
    const qsizetype n = qMax(a.size(), b.size());
    // A length difference alone forces a mismatch: "ab" against "abc" starts with diff 1 and stays
    // false even though the first two bytes agree.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b.at(i)) : 0;
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

QString NormaliseSecretPhrase(const QString &phrase)
{
    // Example: "  КИЇВ " becomes "київ"; NFC first makes composed and decomposed forms of the same
    // letter compare equal.
    return phrase.trimmed().normalized(QString::NormalizationForm_C).toCaseFolded();
}

TPerson::TPerson()
{
    Clear();
}

void TPerson::Clear()
{
    FPersonID = -1;
    FLoginID = -1;
    FLogin.clear();
    FPassword.clear();
    FFirstName.clear();
    FLastName.clear();
    FMiddleName.clear();
    FRestoreStr.clear();
    FBirthDate = QDate(1999, 1, 1);
    FSex = 255;
    FTelephon.clear();
    FEmail.clear();
    FAddress.clear();
    FCafedra.clear();
    FDescription.clear();
    FCafedraID = -1;
    FActive = acDisable;
    FBranchScienceID = -1;
    FGroupSpecialtiesID = -1;
    FSpecialtiesID = -1;
    FAcademicRankID = -1;
    FScientificDegreesID = -1;
    FSubdivisionID = -1;
    FPostSubTypeID = -1;
    FAccessID = -1;
    FAccessExtID = -1;
    FAccessSubTypeExtID = -1;
    FPosadaId = -1;
    FPostTypeId = -1;
    FPostName.clear();
    // Both role sets return to {rlNone}, so RequireRoles refuses every window until the next login
    // sets LoginAccessType.
    AccessType = rlNone;
    LoginAccessType = rlNone;
    // The only place the strong-check counter is reset; the login checks only ever add to it.
    FStrongHashChecks = 0;
}

void TPerson::Load(int aID)
{
    FQuery.SetSQL(sqlLoad);
    FQuery.Param(QStringLiteral("PersonID"), aID);
    // Act "0" selects current posts, the same value IsActiveValue treats as active.
    FQuery.Param(QStringLiteral("Act"), QStringLiteral("0"));
    FQuery.Open();
    // When the person has no current post, every field keeps its previous value, FPersonID
    // included.
    if (FQuery.Eof()) {
        FQuery.Close();
        return;
    }
    FPersonID = aID;
    FLastName = FQuery.FieldByName(QStringLiteral("LastName")).toString();
    FFirstName = FQuery.FieldByName(QStringLiteral("FirstName")).toString();
    FMiddleName = FQuery.FieldByName(QStringLiteral("MiddleName")).toString();
    FCafedra = FQuery.FieldByName(QStringLiteral("Cafedra")).toString();
    const QVariant caf = FQuery.FieldByName(QStringLiteral("CafedraID"));
    // A NULL department or post key becomes -1, the same "none" value Clear uses.
    FCafedraID = caf.isNull() ? -1 : caf.toInt();
    FPostName = FQuery.FieldByName(QStringLiteral("PostName")).toString();
    FPosadaId = FQuery.FieldByName(QStringLiteral("Posada_ID")).toInt();
    const QVariant pt = FQuery.FieldByName(QStringLiteral("Id_DPPU_1"));
    FPostTypeId = pt.isNull() ? -1 : pt.toInt();
    const QVariant st = FQuery.FieldByName(QStringLiteral("PostSubTypeID"));
    FPostSubTypeID = st.isNull() ? -1 : st.toInt();
    FQuery.Close();
}

QString TPerson::GetFullName() const
{
    // Fields are joined with single blanks even when empty, so a person without a middle name gets
    // a trailing blank.
    return FLastName + QLatin1Char(' ') + FFirstName + QLatin1Char(' ') + FMiddleName;
}

QVector<TLoginMatch> TPerson::FindLogins(const QString &ALogin, const QString &aPass)
{
    QVector<TLoginMatch> result;
    QVector<int> clearRows;
    FQuery.SetSQL(sqlLoginRows);
    // The login is compared case-sensitively through the collation in the SQL, so "Ivan" and
    // "ivan" select different rows.
    FQuery.Param(QStringLiteral("Login"), ALogin);
    FQuery.Open();
    for (; !FQuery.Eof(); FQuery.Next()) {
        bool isClear = false;
        // FStrongHashChecks is passed by reference, so every row checked here adds to the member's
        // running count.
        if (!StoredPasswordMatches(FQuery.FieldByName(QStringLiteral("Password")).toString(), aPass, isClear,
                                   FStrongHashChecks))
            continue;
        TLoginMatch m;
        m.LoginID = FQuery.FieldByName(QStringLiteral("Id_aut")).toInt();
        const QVariant pid = FQuery.FieldByName(QStringLiteral("Person_ID"));
        // A login row without a person becomes PersonID -1 instead of 0.
        m.PersonID = pid.isNull() ? -1 : pid.toInt();
        m.Active = IsActiveValue(FQuery.FieldByName(QStringLiteral("Actuality")));
        result.append(m);
        // Only rows that matched are queued for rehashing; a clear-text row that failed is left as
        // it was.
        if (isClear)
            clearRows.append(m.LoginID);
    }
    FQuery.Close();
    // A clear-text row that just proved itself is replaced by its hash at once.
    // One hash serves every such row: hashing is deliberately slow.
    const QString hash = clearRows.isEmpty() ? QString() : HashPassword(aPass);
    for (int id : clearRows) {
        FQuery.SetSQL(sqlRehashLogin);
        FQuery.Param(QStringLiteral("Password"), hash);
        FQuery.Param(QStringLiteral("ID"), id);
        FQuery.ExecSQL();
    }
    return result;
}

bool TPerson::isUserExist(const QString &ALogin, const QString &aPass, int &UserCount, bool &aisActive, int &aUserID)
{
    const QVector<TLoginMatch> rows = FindLogins(ALogin, aPass);
    UserCount = rows.size();
    // Takes the first match by key whether it is active or not, and UserCount counts inactive
    // matches too.
    aUserID = rows.isEmpty() ? -1 : rows.first().PersonID;
    aisActive = !rows.isEmpty() && rows.first().Active;
    return !rows.isEmpty();
}

bool TPerson::isAccessOpen(const QString &ALogin, const QString &aPass, int &UserCount, int &aUserID)
{
    const QVector<TLoginMatch> rows = FindLogins(ALogin, aPass);
    UserCount = 0;
    aUserID = -1;
    // Unlike isUserExist, inactive matches are skipped: UserCount counts only active rows and
    // aUserID is the first active row's person.
    for (const TLoginMatch &m : rows) {
        if (!m.Active)
            continue;
        if (UserCount == 0)
            aUserID = m.PersonID;
        ++UserCount;
    }
    return UserCount > 0;
}

bool TPerson::isSuperUserAccessOpen(const QString &ALogin, const QString &aPass, bool &aisActive,
                                    int &aPermissionID, int &aUserID)
{
    // Outputs are reset so that a miss returns false with -1 identifiers and an inactive flag.
    aisActive = false;
    aPermissionID = -1;
    aUserID = -1;
    bool found = false;
    int rehashID = -1;
    FQuery.SetSQL(sqlSuperUserRows);
    FQuery.Param(QStringLiteral("Login"), ALogin);
    FQuery.Open();
    for (; !FQuery.Eof(); FQuery.Next()) {
        bool isClear = false;
        if (!StoredPasswordMatches(FQuery.FieldByName(QStringLiteral("Pass")).toString(), aPass, isClear,
                                   FStrongHashChecks))
            continue;
        // rehashID is overwritten on each clear-text match, so only the last one seen is rehashed.
        if (isClear)
            rehashID = FQuery.FieldByName(QStringLiteral("ID")).toInt();
        // The outputs always come from the first matching row in ID order.
        if (!found) {
            found = true;
            aUserID = FQuery.FieldByName(QStringLiteral("ID")).toInt();
            aisActive = IsActiveValue(FQuery.FieldByName(QStringLiteral("Actuality")));
            const QVariant perm = FQuery.FieldByName(QStringLiteral("permissionID"));
            aPermissionID = perm.isNull() ? -1 : perm.toInt();
        }
        // A hashed first match ends the scan at once; once a clear-text match has been seen, the
        // loop reads the remaining rows to the end.
        if (found && rehashID < 0)
            break;
    }
    FQuery.Close();
    // The write waits until the read has been closed, because it reuses FQuery.
    if (rehashID >= 0) {
        FQuery.SetSQL(sqlRehashSuperUser);
        FQuery.Param(QStringLiteral("Pass"), HashPassword(aPass));
        FQuery.Param(QStringLiteral("ID"), rehashID);
        FQuery.ExecSQL();
    }
    return found;
}

bool TPerson::isLoginExist(const QString &aLogin)
{
    FQuery.SetSQL(sqlLoginExist);
    FQuery.Param(QStringLiteral("Login"), aLogin);
    FQuery.Open();
    // Only whether any row came back matters; the key itself is not read.
    const bool exists = !FQuery.IsEmpty();
    FQuery.Close();
    return exists;
}

bool TPerson::isPersonExist(const QString &aFirstName, const QString &aLastName, const QString &aMiddleName)
{
    FQuery.SetSQL(sqlPersonExist);
    FQuery.Param(QStringLiteral("FirstName"), aFirstName);
    FQuery.Param(QStringLiteral("LastName"), aLastName);
    FQuery.Param(QStringLiteral("MiddleName"), aMiddleName);
    FQuery.Open();
    const bool exists = !FQuery.IsEmpty();
    FQuery.Close();
    return exists;
}

void TPerson::SaveToDB()
{
    FQuery.SetSQL(sqlInsertPerson);
    FQuery.Param(QStringLiteral("LastName"), FLastName);
    FQuery.Param(QStringLiteral("FirstName"), FFirstName);
    FQuery.Param(QStringLiteral("MiddleName"), FMiddleName);
    FQuery.Param(QStringLiteral("BirthDate"), FBirthDate);
    FQuery.Param(QStringLiteral("Address"), FAddress);
    FQuery.Param(QStringLiteral("Telephon"), FTelephon);
    FQuery.Param(QStringLiteral("Email"), FEmail);
    FQuery.Param(QStringLiteral("Sex"), static_cast<int>(FSex));
    FQuery.Param(QStringLiteral("AcademicRank"), FAcademicRankID);
    FQuery.ExecSQL();
    // The new key must be read before SaveLogin, which links the login row to it.
    FPersonID = GetLastIdentity();
    SaveLogin(FPersonID);
}

void TPerson::SaveLogin(int aPersonID)
{
    FQuery.SetSQL(sqlInsertLogin);
    FQuery.Param(QStringLiteral("Login"), FLogin);
    // Both values are stored only as hashes; the phrase is normalised before hashing so that Find,
    // which normalises the typed phrase, verifies it.
    FQuery.Param(QStringLiteral("Password"), HashPassword(FPassword));
    FQuery.Param(QStringLiteral("PersonID"), aPersonID);
    FQuery.Param(QStringLiteral("Restorat"), HashPassword(NormaliseSecretPhrase(FRestoreStr)));
    // Actuality "1" is inactive by IsActiveValue, so the new login cannot pass isAccessOpen until
    // the value is changed to "0".
    FQuery.Param(QStringLiteral("Actuality"), QStringLiteral("1"));
    FQuery.ExecSQL();
    FLoginID = GetLastIdentity();
}

TPerson &CurrentPerson()
{
    // Built on the first call and kept until the program ends; every caller shares this one
    // object.
    static TPerson person;
    return person;
}

TSession &GetSession()
{
    static TSession session;
    return session;
}

TRoleSet DeriveRoles(int aPostSubTypeID, int aAccessID, int aAccessExtID, int aAccessSubTypeExtID)
{
    // Every set starts as rlUser; each leading-role rule below adds its role and removes rlUser.
    TRoleSet r = rlUser;
    switch (aAccessID) {
    case 1: r |= rlRespDepartment; break;
    case 2: r |= rlRespFaculty; break;
    case 3: r |= rlRespInstitute; break;
    default: break;
    }
    // Head of department: the post itself, or a deputy head (sub-type 3 with position 2).
    if (aPostSubTypeID == 5 || aPostSubTypeID == 6 || (aPostSubTypeID == 3 && aAccessExtID == 2)) {
        r |= rlHeadDepartment;
        r &= ~TRoleSet(rlUser);
    }
    // Dean: group dean or institute director, or a deputy dean / deputy chief.
    if (aAccessSubTypeExtID == 2 || aAccessSubTypeExtID == 6
        || (aPostSubTypeID == 3 && (aAccessExtID == 1 || aAccessExtID == 3))) {
        r |= rlDean;
        r &= ~TRoleSet(rlUser);
    }
    // Rector's office: rector, vice-rectors, first vice-rector.
    if (aAccessSubTypeExtID == 1 || aAccessSubTypeExtID == 4 || aAccessSubTypeExtID == 5) {
        r |= rlRector;
        r &= ~TRoleSet(rlUser);
    }
    return r;
}

TRoleSet SuperUserRoles(int aPermissionID)
{
    // Each known permission maps to exactly one role; an unknown or -1 permission gives {rlNone}.
    switch (aPermissionID) {
    case 1: return rlUser;
    case 2: return rlAdmin;
    case 3: return rlAdminNMV;
    case 4: return rlSuperUser4;
    default: return rlNone;
    }
}

bool RequireRoles(TRoleSet allowed, QWidget *parent)
{
    // LoginAccessType is tested instead of AccessType, so a set narrowed later in the session
    // still opens the windows the login allowed; without an active session the window is always
    // refused.
    if (GetSession().ActiveSeanse() && (CurrentPerson().LoginAccessType & allowed))
        return true;
    ShowWarning(QStringLiteral("Недостатньо прав для відкриття цього вікна."), parent);
    return false;
}
