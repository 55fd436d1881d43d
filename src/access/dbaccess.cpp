/*
 * Loads the three rights dictionaries into owned lists and answers the per-person lookups, all
 * through the inherited FQuery. Load clears the list, reads every row in key order and marks the
 * dictionary as loaded. Each lookup instead clears that mark, so the next GetIndexByID reloads the
 * list before it searches. Every lookup reads only the first row of its result, through FirstInt.
 */
#include "dbaccess.h"
#include "db/statementcatalogue.h"

namespace {
const QString &sqlAccessLoad = KELVARO_SQL("DBAccess.Load", " SELECT Id_Dostup, Tip_Dostup FROM DOSTUP ORDER BY 1");
// PERSON sits on the outer side of both joins, but the filter on POSADA.Actuality keeps only
// persons who have a current post. A current post without a DOSTUP value yields -1 through isnull.
// Ordered by post key, the lowest current post decides.
const QString &sqlAccessByPerson = KELVARO_SQL("DBAccess.ByPerson",
    " SELECT isnull(DOSTUP.Id_Dostup,-1) as AccessID FROM DOSTUP RIGHT OUTER JOIN  POSADA ON DOSTUP.Id_Dostup = "
    "POSADA.Id_Dostup RIGHT OUTER JOIN  PERSON ON POSADA.Person_ID = PERSON.Person_ID WHERE PERSON.Person_ID =  "
    ":PersonID  AND POSADA.Actuality = :Act ORDER BY POSADA.Posada_ID");
const QString &sqlAccessExtLoad = KELVARO_SQL("DBAccessExt.Load",
    " SELECT id_DPPU4_1, T_PPU, CodeT_PPU, __STPP FROM DPPU4_1 ORDER BY 1");
const QString &sqlAccessExtByPerson = KELVARO_SQL("DBAccessExt.ByPerson",
    "select AccessExtID from fnc_GetAccessExtID(:PersonID)");
const QString &sqlAccessSubTypeExtLoad = KELVARO_SQL("DBAccessSubTypeExt.Load",
    " SELECT id_DPPU4_2, PTPPU, CodePTPPU, __SPPP,id_DPPU4_1 FROM DPPU4_2 ORDER BY 1");
// Current post first, then the newest; the same row the rights windows write.
const QString &sqlAccessSubTypeExtByPerson = KELVARO_SQL("DBAccessSubTypeExt.ByPerson",
    " SELECT  astExt.id_DPPU4_2 as AccessSubTypeExtID, astExt.PTPPU, astExt.CodePTPPU, astExt.__SPPP, "
    "astExt.id_DPPU4_1 FROM POSADA p INNER JOIN DPPU4_2 astExt ON p.Id_DPPU4_2 = astExt.id_DPPU4_2 WHERE "
    "(p.Person_ID = :PersonID) ORDER BY CASE WHEN p.Actuality = 0 THEN 0 ELSE 1 END, "
    "CASE WHEN p.Actuality = 0 THEN p.Posada_ID ELSE -p.Posada_ID END");

QString Text(const TQuery &q, int column)
{
    return q.Field(column).toString();
}

// Runs whatever SQL and parameters the caller has already set on the query. The result is -1 both
// when there are no rows (for example, a person without a post) and when the first row's field is
// null.
int FirstInt(TQuery &q, const QString &field)
{
    q.Open();
    int result = -1;
    if (!q.Eof()) {
        const QVariant v = q.FieldByName(field);
        result = v.isNull() ? -1 : v.toInt();
    }
    q.Close();
    return result;
}
} // namespace

bool TDBAccess::Load()
{
    FList.clear();
    FQuery.SetSQL(sqlAccessLoad);
    FQuery.Open();
    for (; !FQuery.Eof(); FQuery.Next())
        FList.push_back(std::make_unique<TAccess>(FQuery.Field(0).toInt(), Text(FQuery, 1)));
    FQuery.Close();
    FIsDataLoaded = true;
    return true;
}

int TDBAccess::GetAccessByPersonID(int aPersonID)
{
    FIsDataLoaded = false;
    FQuery.SetSQL(sqlAccessByPerson);
    FQuery.Param(QStringLiteral("PersonID"), aPersonID);
    // Only current posts, those with Actuality 0, are read.
    FQuery.Param(QStringLiteral("Act"), QStringLiteral("0"));
    return FirstInt(FQuery, QStringLiteral("AccessID"));
}

bool TDBAccessExt::Load()
{
    FList.clear();
    FQuery.SetSQL(sqlAccessExtLoad);
    FQuery.Open();
    for (; !FQuery.Eof(); FQuery.Next())
        FList.push_back(std::make_unique<TAccessExt>(FQuery.Field(0).toInt(), Text(FQuery, 1), Text(FQuery, 2),
                                                     Text(FQuery, 3)));
    FQuery.Close();
    FIsDataLoaded = true;
    return true;
}

int TDBAccessExt::GetAccessExtByPersonID(int aPersonID)
{
    FIsDataLoaded = false;
    FQuery.SetSQL(sqlAccessExtByPerson);
    FQuery.Param(QStringLiteral("PersonID"), aPersonID);
    // Whatever value the server function returns first is passed through unchanged; only an empty
    // result or a null becomes -1.
    return FirstInt(FQuery, QStringLiteral("AccessExtID"));
}

bool TDBAccessSubTypeExt::Load()
{
    FList.clear();
    FQuery.SetSQL(sqlAccessSubTypeExtLoad);
    FQuery.Open();
    for (; !FQuery.Eof(); FQuery.Next()) {
        auto e = std::make_unique<TAccessSubTypeExt>(FQuery.Field(0).toInt(), Text(FQuery, 1), Text(FQuery, 2),
                                                     Text(FQuery, 3));
        // The group column may be null; such an entry gets -1 and so belongs to no group.
        const QVariant group = FQuery.Field(4);
        e->FAccessExtID = group.isNull() ? -1 : group.toInt();
        FList.push_back(std::move(e));
    }
    FQuery.Close();
    FIsDataLoaded = true;
    return true;
}

int TDBAccessSubTypeExt::GetAccessSubTypeExtByPersonID(int PersonID)
{
    FIsDataLoaded = false;
    FQuery.SetSQL(sqlAccessSubTypeExtByPerson);
    FQuery.Param(QStringLiteral("PersonID"), PersonID);
    // The inner join skips posts that have no leading position, so a current post without one
    // falls through to the newest post that has one.
    return FirstInt(FQuery, QStringLiteral("AccessSubTypeExtID"));
}
