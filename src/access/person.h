#pragma once
// The one current person of the program (whoever is logged in) and the session flag.
#include "access/roles.h"
#include "db/coredb.h"
#include <QDate>
#include <QString>
#include <QVector>

class QWidget;

enum TActiveType { atActive, acDisable };

// A login row that matched a typed login and password (verified in the client; see TPerson::FindLogins).
struct TLoginMatch {
    int LoginID = -1;   // AUTORIZACIA.Id_aut
    int PersonID = -1;
    bool Active = false; // Actuality = 0
};

class TPerson : public TCoreDB {
public:
    TPerson();

    // Identity and login.
    int FPersonID = -1;
    int FLoginID = -1;
    QString FLogin;
    QString FPassword; // only while a login or registration is being processed; cleared afterwards
    QString FFirstName;
    QString FLastName;
    QString FMiddleName;
    QString FRestoreStr; // secret phrase as typed (stored hashed, never read back)
    QDate FBirthDate;
    quint8 FSex = 255;
    QString FTelephon;
    QString FEmail;
    QString FAddress;
    QString FCafedra;
    int FCafedraID = -1;
    QString FDescription;
    TActiveType FActive = acDisable;
    int FBranchScienceID = -1;
    int FGroupSpecialtiesID = -1;
    int FSpecialtiesID = -1;
    int FAcademicRankID = -1;
    int FScientificDegreesID = -1;
    int FSubdivisionID = -1;
    int FPostSubTypeID = -1;
    int FAccessID = -1;            // DOSTUP of the current post
    int FAccessExtID = -1;         // leading position (DPPU4_2)
    int FAccessSubTypeExtID = -1;  // group of the leading position (DPPU4_1), -1/-2 = none
    int FPosadaId = -1;
    int FPostTypeId = -1;
    QString FPostName;             // post type, sub-type and scope of the current post joined by blanks

    // The role set. Later checks may narrow it (after the poll cut-off it becomes {rlNone});
    // LoginAccessType keeps what the login granted, for the checks privileged windows make when they open.
    TRoleSet AccessType = rlNone;
    TRoleSet LoginAccessType = rlNone;

    // Password checks made since Clear() against a hash at the interactive cost. A login that made
    // none (unknown login, cheap or clear-text hash) verifies a dummy hash, so its time tells nothing.
    int FStrongHashChecks = 0;

    // Loads names, department and current post of the person (first row of the current post),
    // FPostSubTypeID included. FPersonID stays -1 when the person has no current post.
    void Load(int aID);
    QString GetFullName() const;

    // Login checks. Passwords are stored as hashes: rows are selected by login (case-sensitive) and
    // verified here; a row still in clear text is compared in constant time and rehashed at once.
    bool isUserExist(const QString &ALogin, const QString &aPass, int &UserCount, bool &aisActive, int &aUserID);
    bool isAccessOpen(const QString &ALogin, const QString &aPass, int &UserCount, int &aUserID);
    bool isSuperUserAccessOpen(const QString &ALogin, const QString &aPass, bool &aisActive, int &aPermissionID,
                               int &aUserID);
    bool isLoginExist(const QString &aLogin);
    bool isPersonExist(const QString &aFirstName, const QString &aLastName, const QString &aMiddleName);
    // All login rows whose login equals ALogin exactly and whose password verifies, in key order.
    QVector<TLoginMatch> FindLogins(const QString &ALogin, const QString &aPass);

    // Inserts the person row, then the login row (inactive). Runs inside the caller's transaction.
    void SaveToDB();
    void SaveLogin(int aPersonID);

    // Back to "nobody logged in": identifiers -1, texts empty, birth date 01.01.1999, sex 255, roles {rlNone}.
    void Clear();
};

// The current person, created with the program and freed at its end.
TPerson &CurrentPerson();

class TSession {
public:
    bool ActiveSeanse() const { return FActiveSeanse; }
    void SetActiveSeanse(bool value) { FActiveSeanse = value; }

    // Set at login when the data-entry cut-off had passed; the main window locks the entry actions
    // for the whole session.
    bool Time4Active() const { return FTime4Active; }
    void SetTime4Active(bool value) { FTime4Active = value; }

private:
    bool FActiveSeanse = false;
    bool FTime4Active = false;
};

TSession &GetSession();

// Role set from the rights read at login (post sub-type, rating responsibility, leading position and
// its group); see the rules in roles.cpp.
TRoleSet DeriveRoles(int aPostSubTypeID, int aAccessID, int aAccessExtID, int aAccessSubTypeExtID);
// Role set of a super-user by permission (1 user, 2 administrator, 3 methodology administrator, 4).
TRoleSet SuperUserRoles(int aPermissionID);

// Guard for windows only some roles may open: true when the role set captured at login meets `allowed`;
// otherwise shows a warning and returns false.
bool RequireRoles(TRoleSet allowed, QWidget *parent = nullptr);

// The secret phrase as it is hashed and verified: trimmed, Unicode NFC, case-folded, so that a
// phrase retyped from memory with other capitals still matches.
QString NormaliseSecretPhrase(const QString &phrase);
// Byte comparison whose time does not depend on where the texts differ.
bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b);
