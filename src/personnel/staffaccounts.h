#pragma once
// The writes administrators make on staff accounts: the account state of a post and its login,
// a password reset, and the deletion of a person with every row that depends on them.
#include "db/coredb.h"
#include <QString>

class TStaffAccounts : public TCoreDB {
public:
    // Marks the post row and the login row as current (0) or not current (1), both or neither:
    // one transaction. A key of -1 leaves that row out; with both -1 nothing is written and it throws.
    void SetActuality(int aPosadaID, int aLoginID, bool aActual);
    // Gives the login a generated password, stored as a hash, and returns it to be shown once.
    QString ResetPassword(int aLoginID);
    // Deletes the person and their posts, logins, degrees, records of the three categories,
    // ratings, proposals, scientometric and citation rows and site-support rows in one transaction;
    // any failure rolls it all back and is thrown.
    void DeletePerson(int aPersonID);
};
