/*
 * Builds one SQL statement for each staff list and search mode, registers it in the statement
 * catalogue under a key made from both, and runs it with a single bound value. Each statement is
 * assembled from shared fragments: the ranked full name, the post text, and the joins from person
 * to login and post. List-specific columns and joins are added to these, then a WHERE on the
 * surname pattern or the department, and an ORDER BY on the full name. All allowed variants are
 * registered during static initialisation, and Statement goes through the same Register path.
 * FoundCountText builds the notice shown after a search, with the noun agreeing with the count.
 */
#include "staffsearch.h"
#include "db/statementcatalogue.h"
#include <QHash>

namespace {

// The fragment ends with ", ", so every list must append at least one more column straight after
// it. rank() orders by the same collated full name as the final ORDER BY, so the numbering rises
// down the grid. Equal names share a rank.
const QString kRankFio = QStringLiteral(
    "SELECT PERSON.Person_ID, rank() over(ORDER BY (PERSON.Surname + ' ' + PERSON.Name + ' ' + PERSON.Patronymic) COLLATE Ukrainian_CI_AS ASC)"
    " as rank, (PERSON.Surname + ' ' + PERSON.Name + ' ' + PERSON.Patronymic) COLLATE Ukrainian_CI_AS AS FIO, ");
// Each of the three post parts is wrapped in ISNULL. A missing part then adds an empty piece
// instead of turning the whole concatenation NULL.
const QString kPostText = QStringLiteral(
    "ISNULL(DPPU_1.__STPP, '') + ISNULL(DPPU_2.__SPPP, '') + ISNULL(DPPU_3.__SSDP, '') AS T_PPU");
// Only a stored 0 reads as "актуальний". A person with no login row has a NULL Actuality, which
// fails the test and shows as "неактуальний".
const QString kActualityText = QStringLiteral(
    "case when AUTORIZACIA.Actuality = 0 then 'актуальний' else 'неактуальний' end AS Actuality");
// Posts and logins are joined on the person: a person with two posts is listed twice.
const QString kPersonJoins = QStringLiteral(
    " FROM PERSON LEFT OUTER JOIN AUTORIZACIA ON PERSON.Person_ID = AUTORIZACIA.Person_ID"
    " LEFT OUTER JOIN POSADA ON PERSON.Person_ID = POSADA.Person_ID"
    " LEFT OUTER JOIN DOSU_1 ON POSADA.DOSU_1_ID_SP = DOSU_1.ID_SP"
    " LEFT OUTER JOIN DPPU_1 ON POSADA.Id_DPPU_1 = DPPU_1.Id_DPPU_1"
    " LEFT OUTER JOIN DPPU_2 ON POSADA.Id_DPPU_2 = DPPU_2.Id_DPPU_2"
    " LEFT OUTER JOIN DPPU_3 ON POSADA.Id_DPPU_3 = DPPU_3.Id_DPPU_3");

// Every branch starts with kRankFio and includes kPersonJoins. The post text needs the DPPU joins,
// and both WHERE forms need PERSON and DOSU_1.
QString Select(TStaffList list)
{
    switch (list) {
    // REJTING_NPP is joined on the person alone, so a person with ratings for several years gets
    // one row per year.
    case TStaffList::slDelete:
        // The department and head ratings are those of the year of the staff rating row beside them.
        return kRankFio
            + QStringLiteral("PERSON.Birth_date, SEX.Sex_name, PERSON.Telephon, DOSU_1.__SP, ") + kPostText
            + QStringLiteral(", AUTORIZACIA.Login, REJTING_NPP.R_n_m, REJTING_NPP.R_n_i, REJTING_NPP.R_o_v,"
                             " REJTING_NPP.R, REJTING_KAF.R_kaf, REJTING_ZAVKAF.R_zavkaf, REJTING_NPP.Teach_years")
            + kPersonJoins
            + QStringLiteral(" LEFT OUTER JOIN REJTING_NPP ON PERSON.Person_ID = REJTING_NPP.Id_Person"
                             " LEFT OUTER JOIN REJTING_KAF ON PERSON.Person_ID = REJTING_KAF.Id_Person"
                             " AND REJTING_KAF.Teach_years = REJTING_NPP.Teach_years"
                             " LEFT OUTER JOIN REJTING_ZAVKAF ON PERSON.Person_ID = REJTING_ZAVKAF.Id_Person"
                             " AND REJTING_ZAVKAF.Teach_years = REJTING_NPP.Teach_years"
                             " LEFT OUTER JOIN SEX ON PERSON.Sex_ID = SEX.Sex_ID");
    // DPPU4_2 is joined before DPPU4_1 because DPPU4_1 is reached through DPPU4_2.id_DPPU4_1.
    case TStaffList::slAccess:
        return kRankFio + QStringLiteral("PERSON.Birth_date, DOSU_1.__SP, ") + kPostText
            + QStringLiteral(", AUTORIZACIA.Login, DOSTUP.Tip_Dostup,"
                             " DPPU4_1.T_PPU + ' ' + DPPU4_2.PTPPU + ' ' + ISNULL(DPPU4_3.__SDPU, '') AS Dostup_posada")
            + kPersonJoins
            + QStringLiteral(" LEFT OUTER JOIN DOSTUP ON POSADA.Id_Dostup = DOSTUP.Id_Dostup"
                             " LEFT OUTER JOIN DPPU4_2 ON POSADA.Id_DPPU4_2 = DPPU4_2.id_DPPU4_2"
                             " LEFT OUTER JOIN DPPU4_1 ON DPPU4_2.id_DPPU4_1 = DPPU4_1.id_DPPU4_1"
                             " LEFT OUTER JOIN DPPU4_3 ON POSADA.Id_DPPU4_3 = DPPU4_3.id_DPPU4_3");
    // The list returns both the text state and the raw AUTORIZACIA.Actuality as Actuality2, so a
    // window can read the number behind the text.
    case TStaffList::slActuality:
        // The post and login keys let the state change reach exactly the rows the grid shows.
        return kRankFio
            + QStringLiteral("POSADA.Posada_ID, AUTORIZACIA.Id_aut, PERSON.Birth_date, DOSU_1.__SP, ") + kPostText
            + QStringLiteral(", STAVKA.Stavka_name, AUTORIZACIA.Login, REJTING_NPP.R, REJTING_NPP.Teach_years, ")
            + kActualityText + QStringLiteral(", AUTORIZACIA.Actuality AS Actuality2") + kPersonJoins
            + QStringLiteral(" LEFT OUTER JOIN STAVKA ON POSADA.Id_Stavka = STAVKA.Stavka_ID"
                             " LEFT OUTER JOIN REJTING_NPP ON PERSON.Person_ID = REJTING_NPP.Id_Person");
    case TStaffList::slDepartment:
        return kRankFio + QStringLiteral("AUTORIZACIA.Id_aut, ") + kPostText
            + QStringLiteral(", STAVKA.Stavka_name, AUTORIZACIA.Login, AUTORIZACIA.Actuality") + kPersonJoins
            + QStringLiteral(" LEFT OUTER JOIN STAVKA ON POSADA.Id_Stavka = STAVKA.Stavka_ID");
    // This list has no login or key columns; the account state appears only as text.
    case TStaffList::slOwnDepartment:
        return kRankFio + kPostText + QStringLiteral(", STAVKA.Stavka_name, ") + kActualityText + kPersonJoins
            + QStringLiteral(" LEFT OUTER JOIN STAVKA ON POSADA.Id_Stavka = STAVKA.Stavka_ID");
    }
    // Reached only for a value outside the enumerators; an empty statement results.
    return {};
}

// These names form the middle part of the catalogue key, so two lists given the same name would
// share a key.
const char *ListName(TStaffList list)
{
    switch (list) {
    case TStaffList::slDelete: return "Delete";
    case TStaffList::slAccess: return "Access";
    case TStaffList::slActuality: return "Actuality";
    case TStaffList::slDepartment: return "Department";
    case TStaffList::slOwnDepartment: return "OwnDepartment";
    }
    return "";
}

// For example, slAccess with smSurname gives "Personnel.Search.Access.Surname".
QString Key(TStaffList list, TStaffSearchMode mode)
{
    return QStringLiteral("Personnel.Search.%1.%2")
        .arg(QLatin1String(ListName(list)),
             mode == TStaffSearchMode::smSurname ? QStringLiteral("Surname") : QStringLiteral("Department"));
}

// For example, slDepartment with smDepartment gives its SELECT followed by " WHERE (DOSU_1.ID_SP =
// :Temp1) order by FIO".
const QString &Register(TStaffList list, TStaffSearchMode mode)
{
    const QString where = mode == TStaffSearchMode::smSurname ? QStringLiteral(" WHERE (PERSON.Surname LIKE :Temp1)")
                                                              : QStringLiteral(" WHERE (DOSU_1.ID_SP = :Temp1)");
    return TStatementCatalogue::Register(Key(list, mode), Select(list) + where + QStringLiteral(" order by FIO"));
}

// Every variant is in the catalogue from the start, so the statement test prepares them all.
const bool registered = [] {
    for (TStaffList l : {TStaffList::slDelete, TStaffList::slAccess, TStaffList::slActuality,
                         TStaffList::slDepartment, TStaffList::slOwnDepartment})
        for (TStaffSearchMode m : {TStaffSearchMode::smSurname, TStaffSearchMode::smDepartment})
            if (TStaffSearch::HasMode(l, m))
                Register(l, m);
    return true;
}();

} // namespace

// The department mode is allowed for every list. The surname mode is allowed for every list except
// slDepartment and slOwnDepartment.
bool TStaffSearch::HasMode(TStaffList list, TStaffSearchMode mode)
{
    return mode == TStaffSearchMode::smDepartment
        || (list != TStaffList::slDepartment && list != TStaffList::slOwnDepartment);
}

// HasMode is not consulted here, so any list and mode pair yields a statement.
const QString &TStaffSearch::Statement(TStaffList list, TStaffSearchMode mode)
{
    return Register(list, mode);
}

// A surname search is a prefix match. "Шев" becomes "Шев%", and an empty surname becomes "%",
// which matches every non-NULL surname. The unused argument of the other mode is ignored.
QVariant TStaffSearch::SearchValue(TStaffSearchMode mode, const QString &surname, int departmentID)
{
    if (mode == TStaffSearchMode::smSurname)
        return surname + QLatin1Char('%');
    return departmentID;
}

// The query is closed before its text is replaced, and Temp1 is bound only after SetSQL has put
// the statement with that parameter in place.
void TStaffSearch::Run(TQuery &query, TStaffList list, TStaffSearchMode mode, const QString &surname,
                       int departmentID)
{
    query.Close();
    query.SetSQL(Statement(list, mode));
    query.Param(QStringLiteral("Temp1"), SearchValue(mode, surname, departmentID));
    query.Open();
}

// The word depends on the whole number, not its last digit. 1 gives "запис", 3 gives "записа", 21
// gives "записів". For 0 or a negative count the word stays empty, so the text ends "- 0 ".
QString FoundCountText(int count)
{
    QString word;
    if (count == 1)
        word = QStringLiteral("запис");
    else if (count >= 2 && count <= 4)
        word = QStringLiteral("записа");
    else if (count > 4)
        word = QStringLiteral("записів");
    return QStringLiteral("Пошук успішно завершено. Всього знайдено - %1 %2").arg(count).arg(word);
}
