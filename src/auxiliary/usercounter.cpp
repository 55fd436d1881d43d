/*
 * Counts persons with a single scalar query each. Count binds :Temp1 for every statement except
 * the one for all persons, told apart by comparing the statement text.
 */
#include "usercounter.h"
#include "db/query.h"
#include "db/statementcatalogue.h"

namespace {
const QString &sqlAll = KELVARO_SQL("UserCounter.All", "SELECT COUNT(*) FROM PERSON");
// The department's post is joined to DOSU_2, whose ID_SPP is matched against the faculty or
// institute given.
const QString &sqlUnder = KELVARO_SQL(
    "UserCounter.Under",
    "SELECT COUNT(DISTINCT PERSON.Person_ID) FROM PERSON INNER JOIN POSADA ON POSADA.Person_ID = PERSON.Person_ID "
    "INNER JOIN DOSU_2 ON DOSU_2.ID_SP = POSADA.DOSU_1_ID_SP WHERE DOSU_2.ID_SPP = :Temp1");
const QString &sqlIn = KELVARO_SQL(
    "UserCounter.In",
    "SELECT COUNT(DISTINCT PERSON.Person_ID) FROM PERSON INNER JOIN POSADA ON POSADA.Person_ID = PERSON.Person_ID "
    "WHERE POSADA.DOSU_1_ID_SP = :Temp1");

int Count(const QString &sql, int id = 0)
{
    TQuery q(sql);
    if (sql != sqlAll)
        q.Param(QStringLiteral("Temp1"), id);
    q.Open();
    // The count is the first field of the result.
    return q.Field(0).toInt();
}
} // namespace

int TUserCounter::CountAll() { return Count(sqlAll); }
int TUserCounter::CountUnder(int facultyId) { return Count(sqlUnder, facultyId); }
int TUserCounter::CountIn(int departmentId) { return Count(sqlIn, departmentId); }
