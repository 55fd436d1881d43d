/*
 * Reads and writes the ties between rating-system persons and register employees, all through the
 * one inherited FQuery. Each of the four list methods binds either a department key or a LIKE
 * pattern, then reads its rows with ReadRating or ReadRegister. Ties reads person-employee pairs
 * sorted by employee key and folds consecutive rows of one employee into one TRegisterTie. Link
 * writes the tie for each given person inside one transaction. Unlink clears every tie to one
 * employee with a single statement.
 */
#include "registerlinks.h"
#include "db/connector.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"

namespace {
// A person counts as untied when eEmployees1Id is NULL; names sort with a Ukrainian
// case-insensitive collation.
const QString &sqlRatingDep = KELVARO_SQL("Personnel.Links.RatingByDepartment",
    " SELECT * FROM  VW_RatingEmployees WHERE eEmployees1Id IS NULL AND (DOSU1Id = :CafID) ORDER BY FIO COLLATE Ukrainian_CI_AS");
const QString &sqlRatingName = KELVARO_SQL("Personnel.Links.RatingByName",
    " SELECT * FROM  VW_RatingEmployees WHERE eEmployees1Id IS NULL AND (FIO LIKE :FIO) ORDER BY FIO COLLATE Ukrainian_CI_AS");
// An employee counts as untied when no PERSON row holds its ID.
const QString &sqlRegisterDep = KELVARO_SQL("Personnel.Links.RegisterByDepartment",
    " SELECT * FROM VW_SenvitEmployees KE  WHERE KE.ID NOT IN (SELECT eEmployees1Id FROM PERSON WHERE eEmployees1Id"
    " IS NOT NULL) AND (DOSU1Id = :CafID) ORDER BY FIO COLLATE Ukrainian_CI_AS");
// Only this variant joins the department table to return its name as Caf; the inner join leaves
// out employees whose DOSU1Id matches no department.
const QString &sqlRegisterName = KELVARO_SQL("Personnel.Links.RegisterByName",
    " SELECT KE.*, S.__SP as Caf FROM VW_SenvitEmployees KE INNER JOIN DOSU_1 S on KE.DOSU1Id = S.ID_SP WHERE KE.ID"
    " NOT IN (SELECT eEmployees1Id FROM PERSON WHERE eEmployees1Id IS NOT NULL) AND (FIO LIKE :FIO) ORDER BY FIO COLLATE Ukrainian_CI_AS");
// Ordered by KE_ID first so each employee's persons arrive together, which the grouping in Ties
// depends on.
const QString &sqlTiesDep = KELVARO_SQL("Personnel.Links.TiesByDepartment",
    " SELECT RE.ID as RE_ID, RE.FIO as RE_FIO, RE.Position as RE_POSITION,   RE.Staff as RE_STAFF, RE.Active AS"
    " RE_ACTIVE, RE.Login AS RE_LOGIN, KE.ID AS KE_ID, KE.FIO as KE_FIO, KE.Position as KE_POSITION FROM"
    " VW_RatingEmployees RE INNER JOIN VW_SenvitEmployees KE  ON RE.eEmployees1Id = KE.ID WHERE eEmployees1Id IS"
    " NOT NULL AND (RE.DOSU1Id = :CafID) ORDER BY KE_ID, RE_FIO");
const QString &sqlTiesAll = KELVARO_SQL("Personnel.Links.TiesAll",
    " SELECT RE.ID as RE_ID, RE.FIO as RE_FIO, RE.Position as RE_POSITION,   RE.Staff as RE_STAFF, RE.Active AS"
    " RE_ACTIVE, RE.Login AS RE_LOGIN, KE.ID AS KE_ID, KE.FIO as KE_FIO, KE.Position as KE_POSITION FROM"
    " VW_RatingEmployees RE INNER JOIN VW_SenvitEmployees KE  ON RE.eEmployees1Id = KE.ID WHERE eEmployees1Id IS"
    " NOT NULL ORDER BY KE_ID, RE_FIO");
// One statement per person with a bound key, not a pasted list.
const QString &sqlLink = KELVARO_SQL("Personnel.Links.Link",
    "UPDATE PERSON SET eEmployees1Id = :eEmployees1Id WHERE Person_ID = :Person_ID");
// Matches on the employee key, so every person tied to that employee is untied at once.
const QString &sqlUnlink = KELVARO_SQL("Personnel.Links.Unlink",
    "UPDATE PERSON SET eEmployees1Id = NULL WHERE (eEmployees1Id = :eEmployees1Id) ");

QString Pattern(const QString &text)
{
    // Makes a substring match for LIKE: the text ко becomes %ко%.
    return QLatin1Char('%') + text + QLatin1Char('%');
}
} // namespace

namespace {
QList<TRatingEmployee> ReadRating(TQuery &q)
{
    // Starts from First and closes the query after the last row. ID is read as an int; every other
    // field is read as a string.
    QList<TRatingEmployee> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        auto s = [&q](const char *f) { return q.FieldByName(QString::fromLatin1(f)).toString(); };
        rows << TRatingEmployee{q.FieldByName(QStringLiteral("ID")).toInt(), s("FIO"), s("Position"), s("Staff"),
                                s("Active"), s("Login")};
    }
    q.Close();
    return rows;
}

QList<TRegisterEmployee> ReadRegister(TQuery &q)
{
    QList<TRegisterEmployee> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        auto s = [&q](const char *f) {
            // Caf exists only in the by-name result, so a missing field gives an empty string
            // instead of a failed lookup.
            return q.HasField(QString::fromLatin1(f)) ? q.FieldByName(QString::fromLatin1(f)).toString() : QString();
        };
        rows << TRegisterEmployee{q.FieldByName(QStringLiteral("ID")).toInt(), s("FIO"), s("Position"), s("Caf"),
                                  s("ChangeStatus"), s("ChangeDate")};
    }
    q.Close();
    return rows;
}
} // namespace

QList<TRatingEmployee> TRegisterLinks::RatingByDepartment(int aDepartmentID)
{
    FQuery.SetSQL(sqlRatingDep);
    FQuery.Param(QStringLiteral("CafID"), aDepartmentID);
    FQuery.Open();
    return ReadRating(FQuery);
}

QList<TRatingEmployee> TRegisterLinks::RatingByName(const QString &aText)
{
    FQuery.SetSQL(sqlRatingName);
    FQuery.Param(QStringLiteral("FIO"), Pattern(aText));
    FQuery.Open();
    return ReadRating(FQuery);
}

QList<TRegisterEmployee> TRegisterLinks::RegisterByDepartment(int aDepartmentID)
{
    FQuery.SetSQL(sqlRegisterDep);
    FQuery.Param(QStringLiteral("CafID"), aDepartmentID);
    FQuery.Open();
    return ReadRegister(FQuery);
}

QList<TRegisterEmployee> TRegisterLinks::RegisterByName(const QString &aText)
{
    FQuery.SetSQL(sqlRegisterName);
    FQuery.Param(QStringLiteral("FIO"), Pattern(aText));
    FQuery.Open();
    return ReadRegister(FQuery);
}

QList<TRegisterTie> TRegisterLinks::Ties(int aDepartmentID)
{
    // A negative department selects the statement over all ties and binds no parameter.
    FQuery.SetSQL(aDepartmentID >= 0 ? sqlTiesDep : sqlTiesAll);
    if (aDepartmentID >= 0)
        FQuery.Param(QStringLiteral("CafID"), aDepartmentID);
    FQuery.Open();
    QList<TRegisterTie> ties;
    for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
        auto s = [this](const char *f) { return FQuery.FieldByName(QString::fromLatin1(f)).toString(); };
        const int employee = FQuery.FieldByName(QStringLiteral("KE_ID")).toInt();
        // A new tie starts whenever KE_ID differs from the previous row's. Example: rows with
        // KE_ID 5, 5, 7 give two ties, the first holding two persons.
        if (ties.isEmpty() || ties.last().Employee.ID != employee) {
            TRegisterTie t;
            t.Employee.ID = employee;
            t.Employee.FIO = s("KE_FIO");
            t.Employee.Position = s("KE_POSITION");
            ties << t;
        }
        ties.last().Persons << TRatingEmployee{FQuery.FieldByName(QStringLiteral("RE_ID")).toInt(), s("RE_FIO"),
                                               s("RE_POSITION"), s("RE_STAFF"), s("RE_ACTIVE"), s("RE_LOGIN")};
    }
    FQuery.Close();
    return ties;
}

void TRegisterLinks::Link(int aEmployeeID, const QList<int> &aPersonIDs)
{
    // Returns before any transaction is opened when the employee key is negative or no person is
    // given.
    if (aEmployeeID < 0 || aPersonIDs.isEmpty())
        return;
    // Each person gets its own statement with bound keys, and all the updates commit together.
    TTransaction scope(Connector().Database());
    for (int person : aPersonIDs) {
        FQuery.SetSQL(sqlLink);
        FQuery.Param(QStringLiteral("eEmployees1Id"), aEmployeeID);
        FQuery.Param(QStringLiteral("Person_ID"), person);
        FQuery.ExecSQL();
    }
    scope.Commit();
}

void TRegisterLinks::Unlink(int aEmployeeID)
{
    // A single statement, so there is no explicit transaction here.
    FQuery.SetSQL(sqlUnlink);
    FQuery.Param(QStringLiteral("eEmployees1Id"), aEmployeeID);
    FQuery.ExecSQL();
}
