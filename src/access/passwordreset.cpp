/*
 * Finds a person's login rows by names and birth date, checks the secret phrase against each row
 * in the client, and stores new passwords. Find reads every candidate row through FQuery and
 * closes it before any write, because the rehash updates reuse the same query object. Each row is
 * either a hash checked with VerifyPassword or a clear-text phrase compared in constant time and
 * then replaced by a hash. SetPassword takes a LoginID from Find's result and writes a fresh hash
 * of the new password.
 */
#include "passwordreset.h"
#include "person.h"
#include "db/errors.h"
#include "db/passwordhash.h"
#include "db/statementcatalogue.h"

namespace {
// The birth date is compared as dd.MM.yyyy text on the server side only, so the comparison does not
// depend on how the workstation or the session formats dates.
const QString &sqlFind = KELVARO_SQL("PasswordReset.Find",
    " SELECT a.Id_aut, a.Login as Login , a.Restorat, a.Actuality active FROM PERSON p INNER JOIN AUTORIZACIA a "
    "ON p.Person_ID = a.Person_ID WHERE   (p.Surname=:LastName)  AND (CONVERT(nvarchar(10), p.Birth_date, 104) = "
    ":BirthDate)  AND (p.Name=:FirstName)  AND (p.Patronymic=:MiddleName) ORDER BY a.Id_aut");
const QString &sqlRehashPhrase = KELVARO_SQL("PasswordReset.RehashPhrase",
    "UPDATE AUTORIZACIA SET Restorat = :Restorat WHERE Id_aut = :ID");
const QString &sqlSetPassword = KELVARO_SQL("PasswordReset.SetPassword",
    "UPDATE AUTORIZACIA SET Password = :Password WHERE Id_aut = :ID");
} // namespace

QVector<TResetCandidate> TPasswordReset::Find(const QString &lastName, const QString &firstName,
                                              const QString &middleName, const QDate &birthDate,
                                              const QString &secretPhrase)
{
    QVector<TResetCandidate> result;
    // A phrase that is empty after normalising (for example only blanks) returns an empty result
    // without running the query.
    const QString phrase = NormaliseSecretPhrase(secretPhrase);
    if (phrase.isEmpty())
        return result;
    int strongChecks = 0;
    QVector<int> clearRows;
    FQuery.SetSQL(sqlFind);
    FQuery.Param(QStringLiteral("LastName"), lastName);
    FQuery.Param(QStringLiteral("FirstName"), firstName);
    FQuery.Param(QStringLiteral("MiddleName"), middleName);
    // The date is sent as text in the same dd.MM.yyyy form that CONVERT style 104 gives on the
    // server, so both sides compare equal strings.
    FQuery.Param(QStringLiteral("BirthDate"), birthDate.toString(QStringLiteral("dd.MM.yyyy")));
    FQuery.Open();
    for (; !FQuery.Eof(); FQuery.Next()) {
        const QString stored = FQuery.FieldByName(QStringLiteral("Restorat")).toString();
        bool ok = false;
        // Only interactive-cost hashes count toward strongChecks; a cheaper hash is verified but
        // does not stop the dummy check below.
        if (IsPasswordHash(stored)) {
            if (IsInteractiveCostHash(stored))
                ++strongChecks;
            ok = VerifyPassword(stored, phrase);
        } else if (!stored.isEmpty()) {
            // The stored clear phrase is normalised too, so a row saved as "Київ " matches a typed
            // "київ".
            ok = ConstantTimeEquals(NormaliseSecretPhrase(stored).toUtf8(), phrase.toUtf8());
            if (ok)
                clearRows.append(FQuery.FieldByName(QStringLiteral("Id_aut")).toInt());
        }
        if (!ok)
            continue;
        TResetCandidate c;
        c.LoginID = FQuery.FieldByName(QStringLiteral("Id_aut")).toInt();
        c.Login = FQuery.FieldByName(QStringLiteral("Login")).toString();
        const QVariant act = FQuery.FieldByName(QStringLiteral("active"));
        // Actuality "0" means active; NULL or any other text gives false.
        c.Active = !act.isNull() && act.toString().trimmed() == QLatin1String("0");
        result.append(c);
    }
    FQuery.Close();
    // Runs when no row was found or none carried an interactive-cost hash, so both cases spend
    // about the time of one real check.
    if (strongChecks == 0)
        VerifyDummyPassword(phrase);
    // One hash serves every such row: hashing is deliberately slow.
    const QString hash = clearRows.isEmpty() ? QString() : HashPassword(phrase);
    for (int id : clearRows) {
        FQuery.SetSQL(sqlRehashPhrase);
        FQuery.Param(QStringLiteral("Restorat"), hash);
        FQuery.Param(QStringLiteral("ID"), id);
        FQuery.ExecSQL();
    }
    return result;
}

void TPasswordReset::SetPassword(int loginID, const QString &newPassword)
{
    if (newPassword.isEmpty())
        throw EKelvaroError(QStringLiteral("Введіть новий пароль"));
    FQuery.SetSQL(sqlSetPassword);
    FQuery.Param(QStringLiteral("Password"), HashPassword(newPassword));
    FQuery.Param(QStringLiteral("ID"), loginID);
    // Zero affected rows means the LoginID matched no account; a count other than one is reported
    // as an error instead of passing silently.
    if (FQuery.ExecSQL() != 1)
        throw EDatabaseError(QStringLiteral("Пароль не змінено: обліковий запис не знайдено"));
}
