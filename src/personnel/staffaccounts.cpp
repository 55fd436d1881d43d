/*
 * Carries out the administrators' writes on staff accounts through the inherited FQuery.
 * SetActuality updates a post row, a login row or both in one transaction. ResetPassword stores
 * the hash of a newly generated password and returns the plain text. DeletePerson runs a fixed
 * list of deletes for one person in one immediate-lock transaction. The list puts rows found
 * through the person's posts before the posts themselves, and PERSON last.
 */
#include "staffaccounts.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/passwordhash.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"

namespace {
const QString &sqlPostActuality = KELVARO_SQL("Personnel.Accounts.PostActuality",
    "UPDATE POSADA SET Actuality = :Actuality WHERE Posada_ID = :Posada_ID");
const QString &sqlLoginActuality = KELVARO_SQL("Personnel.Accounts.LoginActuality",
    "UPDATE AUTORIZACIA SET Actuality = :Actuality WHERE Id_aut = :Id_aut");
const QString &sqlResetPassword = KELVARO_SQL("Personnel.Accounts.ResetPassword",
    "UPDATE AUTORIZACIA SET Password = :Password WHERE Id_aut = :Id_aut");

// Rows keyed by the person's posts go first, while the posts still say whose they are; then the
// person's own rows in the established order, PERSON last.
const QString &sqlDelCitation = KELVARO_SQL("Personnel.Delete.cCitation",
    "delete from cCitation where Posada_ID IN (SELECT Posada_ID FROM POSADA WHERE Person_ID = :Temp1)");
const QString &sqlDelScientometric = KELVARO_SQL("Personnel.Delete.cScientometricData",
    "delete from cScientometricData where Posada_ID IN (SELECT Posada_ID FROM POSADA WHERE Person_ID = :Temp1)");
const QString &sqlDelSupportSite =
    KELVARO_SQL("Personnel.Delete.SupportSite", "delete from SupportSite where PersonId = :Temp1");
const QString &sqlDelPosada = KELVARO_SQL("Personnel.Delete.POSADA", "delete from POSADA where Person_ID = :Temp1");
const QString &sqlDelAutorizacia =
    KELVARO_SQL("Personnel.Delete.AUTORIZACIA", "delete from AUTORIZACIA where Person_ID = :Temp1");
const QString &sqlDelSn = KELVARO_SQL("Personnel.Delete.SN", "delete from SN where Person_ID = :Temp1");
const QString &sqlDelNavmet = KELVARO_SQL("Personnel.Delete.NAVMET", "delete from NAVMET where Person_ID = :Temp1");
const QString &sqlDelNauinov = KELVARO_SQL("Personnel.Delete.NAUINOV", "delete from NAUINOV where Person_ID = :Temp1");
const QString &sqlDelOrgvyx = KELVARO_SQL("Personnel.Delete.ORGVYX", "delete from ORGVYX where Person_ID = :Temp1");
const QString &sqlDelRNpp =
    KELVARO_SQL("Personnel.Delete.REJTING_NPP", "delete from REJTING_NPP where Id_Person = :Temp1");
const QString &sqlDelRKaf =
    KELVARO_SQL("Personnel.Delete.REJTING_KAF", "delete from REJTING_KAF where Id_Person = :Temp1");
const QString &sqlDelRZavKaf =
    KELVARO_SQL("Personnel.Delete.REJTING_ZAVKAF", "delete from REJTING_ZAVKAF where Id_Person = :Temp1");
const QString &sqlDelOpNavmet =
    KELVARO_SQL("Personnel.Delete.OPNAVMET", "delete from OPNAVMET where Person_ID = :Temp1");
const QString &sqlDelOpNauinov =
    KELVARO_SQL("Personnel.Delete.OPNAUINOV", "delete from OPNAUINOV where Person_ID = :Temp1");
const QString &sqlDelOpOrgvyx =
    KELVARO_SQL("Personnel.Delete.OPORGVYX", "delete from OPORGVYX where Person_ID = :Temp1");
const QString &sqlDelPerson =
    KELVARO_SQL("Personnel.Delete.PERSON", "delete from PERSON where PERSON.Person_ID = :Temp1");
} // namespace

void TStaffAccounts::SetActuality(int aPosadaID, int aLoginID, bool aActual)
{
    // The error is raised before any transaction is opened.
    if (aPosadaID < 0 && aLoginID < 0)
        throw EKelvaroError(QStringLiteral("У особи немає ні посади, ні облікового запису"));
    // Values are inverted: current is stored as 0, not current as 1.
    const int value = aActual ? 0 : 1;
    TTransaction scope(Connector().Database());
    if (aPosadaID >= 0) {
        FQuery.SetSQL(sqlPostActuality);
        FQuery.Param(QStringLiteral("Actuality"), value);
        FQuery.Param(QStringLiteral("Posada_ID"), aPosadaID);
        FQuery.ExecSQL();
    }
    if (aLoginID >= 0) {
        FQuery.SetSQL(sqlLoginActuality);
        FQuery.Param(QStringLiteral("Actuality"), value);
        FQuery.Param(QStringLiteral("Id_aut"), aLoginID);
        FQuery.ExecSQL();
    }
    scope.Commit();
}

QString TStaffAccounts::ResetPassword(int aLoginID)
{
    if (aLoginID < 0)
        throw EKelvaroError(QStringLiteral("В особи немає облікового запису"));
    // The plain password exists only in the return value; the row receives HashPassword's output.
    const QString password = GeneratePassword();
    FQuery.SetSQL(sqlResetPassword);
    FQuery.Param(QStringLiteral("Password"), HashPassword(password));
    FQuery.Param(QStringLiteral("Id_aut"), aLoginID);
    // Exactly one row must change. Otherwise it throws, so the caller never shows a password that
    // was not stored.
    if (FQuery.ExecSQL() != 1)
        throw EKelvaroError(QStringLiteral("Обліковий запис не знайдено, пароль не змінено"));
    return password;
}

void TStaffAccounts::DeletePerson(int aPersonID)
{
    // Sixteen statements in this order. cCitation and cScientometricData find their rows through
    // POSADA, so they must run before the POSADA delete removes those rows; PERSON comes last.
    static const QString *const statements[] = {
        &sqlDelCitation, &sqlDelScientometric, &sqlDelSupportSite, &sqlDelPosada, &sqlDelAutorizacia,
        &sqlDelSn, &sqlDelNavmet, &sqlDelNauinov, &sqlDelOrgvyx, &sqlDelRNpp, &sqlDelRKaf, &sqlDelRZavKaf,
        &sqlDelOpNavmet, &sqlDelOpNauinov, &sqlDelOpOrgvyx, &sqlDelPerson,
    };
    TTransaction scope(Connector().Database(), TTransaction::TLock::Immediate);
    for (const QString *sql : statements) {
        FQuery.SetSQL(*sql);
        // Every statement takes the person key under the same name, Temp1. Affected row counts are
        // not checked, so a table with no rows for the person does not stop the loop.
        FQuery.Param(QStringLiteral("Temp1"), aPersonID);
        FQuery.ExecSQL();
    }
    scope.Commit();
}
