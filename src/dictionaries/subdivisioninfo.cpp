/*
 * Answers three single lookups on the DOSU_1 subdivisions and their DOSU_2 parent links. Each
 * lookup runs through the shared FQuery in the same order: set SQL, clear and bind parameters,
 * open, read the first row, close. The lookups by identifier and the sibling count turn database
 * errors into a report and an empty answer. The lookup by person lets errors reach the caller.
 */
#include "subdivisioninfo.h"
#include "dictionaries.h"
#include "db/statementcatalogue.h"

namespace {
const QString &sqlById = KELVARO_SQL("Dictionaries.SubdivisionInfo.ById",
    " SELECT ID_SP, __SP, Code__SP FROM DOSU_1 WHERE ID_SP =:ID");
const QString &sqlByPerson = KELVARO_SQL("Dictionaries.SubdivisionInfo.ByPerson",
    " SELECT DOSU_1.ID_SP, DOSU_1.__SP, DOSU_2.ID_SPP, DOSU_1.Code__SP FROM DOSU_1 LEFT OUTER JOIN  DOSU_2 ON "
    "DOSU_1.ID_SP = DOSU_2.ID_SP RIGHT OUTER JOIN  POSADA ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP RIGHT OUTER JOIN  "
    "PERSON ON POSADA.Person_ID = PERSON.Person_ID WHERE PERSON.Person_ID = :PersonID");
const QString &sqlCount = KELVARO_SQL("Dictionaries.SubdivisionInfo.SiblingCount",
    " SELECT count(*) as cnt FROM DOSU_2 d2  where d2.ID_SPP = (SELECT pd2.ID_SPP  FROM DOSU_2 pd2 WHERE pd2.ID_SP = :CafID)");
} // namespace

std::unique_ptr<TSubdivision> TSubdivisionInfo::GetSubdivInfoByID(int aID)
{
    try {
        FQuery.SetSQL(sqlById);
        FQuery.ClearParams();
        FQuery.Param(QStringLiteral("ID"), aID);
        FQuery.Open();
        std::unique_ptr<TSubdivision> result;
        // Only the first row is read, and no parent is looked up, so -1 is passed.
        if (!FQuery.Eof())
            result = std::make_unique<TSubdivision>(FieldAsInteger(FQuery, QStringLiteral("ID_SP")),
                                                    FieldAsText(FQuery, QStringLiteral("__SP")), -1,
                                                    FieldAsText(FQuery, QStringLiteral("Code__SP")));
        FQuery.Close();
        return result;
    } catch (const EKelvaroError &e) {
        ReportDictionaryError(e, false);
        return nullptr;
    }
}

std::unique_ptr<TSubdivision> TSubdivisionInfo::GetSubdivInfoByPersonID(int aPersonID)
{
    FQuery.SetSQL(sqlByPerson);
    FQuery.ClearParams();
    FQuery.Param(QStringLiteral("PersonID"), aPersonID);
    // With no try block here, an error from Open or from a field read escapes before Close runs.
    FQuery.Open();
    std::unique_ptr<TSubdivision> result;
    if (!FQuery.Eof())
        result = std::make_unique<TSubdivision>(
            FieldAsInteger(FQuery, QStringLiteral("ID_SP")), FieldAsText(FQuery, QStringLiteral("__SP")),
            FieldAsInteger(FQuery, QStringLiteral("ID_SPP")), FieldAsText(FQuery, QStringLiteral("Code__SP")));
    FQuery.Close();
    return result;
}

int TSubdivisionInfo::GetSubdivCount(int CafID)
{
    try {
        FQuery.SetSQL(sqlCount);
        FQuery.ClearParams();
        FQuery.Param(QStringLiteral("CafID"), CafID);
        FQuery.Open();
        // count(*) returns one row even when nothing matches. If CafID has no DOSU_2 row, the
        // subquery gives null and nothing equals it, so the count is 0. Example: if CafID 5 links
        // to parent 2, and 6 and 7 also do, the result is 3.
        const int count = FQuery.Eof() ? 0 : FieldAsInteger(FQuery, QStringLiteral("cnt"));
        FQuery.Close();
        return count;
    } catch (const EKelvaroError &e) {
        ReportDictionaryError(e, false);
        return 0;
    }
}
