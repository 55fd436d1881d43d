/*
 * Holds the SQL and the read and write routines behind the two administrative corrections. The
 * search and site-row routines fill a query the caller owns and leave it open for a window to
 * show. The save, load and remove routines build their own TQuery and run it at once. Box text is
 * turned into values by CoefficientFromText and PointsFromText before the save routines bind it.
 */
#include "corrections.h"
#include "db/connector.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include "ui/formats.h"

namespace {

// The post text and the department of every post of a person; PERSON stays the outer side so a
// person without a post still shows. Logins are not joined: a second login would list a post twice.
#define PERSON_COLUMNS \
    " SELECT PERSON.Person_ID, (PERSON.Surname + ' ' + PERSON.Name + ' ' + PERSON.Patronymic) COLLATE Ukrainian_CI_AS AS FIO," \
    " ISNULL(DPPU_1.__STPP, '') + ISNULL(DPPU_2.__SPPP, '') + ISNULL(DPPU_3.__SSDP, '') AS T_PPU, DOSU_1.__SP"
// Every join is LEFT OUTER, so a missing POSADA, DOSU_1 or DPPU row leaves NULL columns. The
// ISNULL wrapping in PERSON_COLUMNS keeps T_PPU from becoming NULL when a part is missing, since +
// with a NULL operand yields NULL.
#define PERSON_JOINS \
    " FROM PERSON LEFT OUTER JOIN POSADA ON POSADA.Person_ID = PERSON.Person_ID" \
    " LEFT OUTER JOIN DOSU_1 ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP" \
    " LEFT OUTER JOIN DPPU_1 ON DPPU_1.Id_DPPU_1 = POSADA.Id_DPPU_1" \
    " LEFT OUTER JOIN DPPU_2 ON DPPU_2.Id_DPPU_2 = POSADA.Id_DPPU_2" \
    " LEFT OUTER JOIN DPPU_3 ON DPPU_3.Id_DPPU_3 = POSADA.Id_DPPU_3"

// The Teach_years test in WHERE drops persons without a REJTING_NPP row of that year despite the
// outer join. A person with several posts appears once per post.
const QString &sqlSearchRated = KELVARO_SQL("Corrections.SearchRated",
    PERSON_COLUMNS ", REJTING_NPP.R_n_m, REJTING_NPP.R_n_i, REJTING_NPP.R_o_v, REJTING_NPP.R,"
    " REJTING_NPP.Teach_years, REJTING_NPP.Kpk_nm, REJTING_NPP.Kpk_ni, REJTING_NPP.Kpk_ov"
    PERSON_JOINS " LEFT OUTER JOIN REJTING_NPP ON REJTING_NPP.Id_Person = PERSON.Person_ID"
    " WHERE (PERSON.Surname LIKE :Filter1) And (REJTING_NPP.Teach_years = :TeachYears) ORDER BY FIO");

// Only POSADA rows with Actuality = 0 pass, so a person with no post at all drops out here even
// though the join is outer.
const QString &sqlSearchCurrent = KELVARO_SQL("Corrections.SearchCurrent",
    PERSON_COLUMNS PERSON_JOINS " WHERE (POSADA.Actuality = 0) And (PERSON.Surname LIKE :Filter1) ORDER BY FIO");

#undef PERSON_COLUMNS
#undef PERSON_JOINS

// Ordering by TeachYears, then Id groups the rows by year.
const QString &sqlSiteRows = KELVARO_SQL("Corrections.SiteRows",
    " SELECT Id, PersonId, InstSitePoint, CafSitePoint, ThemSitePoint, TeachYears FROM SupportSite"
    " WHERE PersonId = :PersonId ORDER BY TeachYears, Id");

const QString &sqlSaveCoefficients = KELVARO_SQL("Corrections.SaveCoefficients",
    " UPDATE REJTING_NPP SET Kpk_nm = :Knm, Kpk_ni = :Kni, Kpk_ov = :Kov"
    " WHERE Id_Person = :PersonId And Teach_years = :TeachYear");

const QString &sqlLoadSitePoints = KELVARO_SQL("Corrections.LoadSitePoints",
    " SELECT InstSitePoint as SIPoint, CafSitePoint as SCPoint, ThemSitePoint as SPPoint FROM SupportSite"
    " WHERE PersonId = :PersonId And TeachYears = :TeachYear");

const QString &sqlUpdateSitePoints = KELVARO_SQL("Corrections.UpdateSitePoints",
    " UPDATE SupportSite SET [InstSitePoint] = :InstSitePoint, [CafSitePoint] = :CafSitePoint,"
    " [ThemSitePoint] = :ThemSitePoint WHERE [PersonId] = :PersonId And [TeachYears] = :TeachYears");

const QString &sqlInsertSitePoints = KELVARO_SQL("Corrections.InsertSitePoints",
    " INSERT INTO SupportSite ([PersonId], [TeachYears], [InstSitePoint], [CafSitePoint], [ThemSitePoint])"
    " VALUES (:PersonId, :TeachYears, :InstSitePoint, :CafSitePoint, :ThemSitePoint)");

const QString &sqlRemoveSiteRow = KELVARO_SQL("Corrections.RemoveSiteRow", " DELETE FROM SupportSite WHERE Id = :Id");

// Wraps the text for LIKE. An empty text gives "%%", which matches every surname, and any % or _
// the user types also act as wildcards.
QString Contains(const QString &text) { return QLatin1Char('%') + text + QLatin1Char('%'); }

} // namespace

void TCorrectionStore::SearchRated(TQuery &query, const QString &surnamePart, const QString &year)
{
    query.SetSQL(sqlSearchRated);
    query.Param(QStringLiteral("Filter1"), Contains(surnamePart)).Param(QStringLiteral("TeachYears"), year);
    query.Open();
}

void TCorrectionStore::SearchCurrent(TQuery &query, const QString &surnamePart)
{
    query.SetSQL(sqlSearchCurrent);
    query.Param(QStringLiteral("Filter1"), Contains(surnamePart));
    query.Open();
}

void TCorrectionStore::SiteRows(TQuery &query, int personId)
{
    query.SetSQL(sqlSiteRows);
    query.Param(QStringLiteral("PersonId"), personId);
    query.Open();
}

// ExecSQL's row count is returned so the caller can tell 0 (no rating row for that person and
// year, and nothing inserted) from a real write. A Null QVariant clears its column.
int TCorrectionStore::SaveCoefficients(int personId, const QString &year, const TTriple &coefficients)
{
    TQuery q(sqlSaveCoefficients);
    q.Param(QStringLiteral("Knm"), coefficients[0])
        .Param(QStringLiteral("Kni"), coefficients[1])
        .Param(QStringLiteral("Kov"), coefficients[2])
        .Param(QStringLiteral("PersonId"), personId)
        .Param(QStringLiteral("TeachYear"), year);
    return q.ExecSQL();
}

TSitePoints TCorrectionStore::LoadSitePoints(int personId, const QString &year)
{
    TQuery q(sqlLoadSitePoints);
    q.Param(QStringLiteral("PersonId"), personId).Param(QStringLiteral("TeachYear"), year);
    q.Open();
    TSitePoints result;
    // Points are read only when exactly one row matches. With 0 or several rows they stay 0, and
    // Rows tells the caller which case it was.
    result.Rows = q.RecordCount();
    if (result.Rows == 1)
        for (int i = 0; i < 3; ++i)
            result.Points[i] = q.Field(i).toDouble();
    return result;
}

void TCorrectionStore::SaveSitePoints(int personId, const QString &year, const std::array<double, 3> &points)
{
    // The unique index on (PersonId, TeachYears) makes a racing second insert fail instead of
    // leaving two rows; the immediate lock keeps the update-or-insert whole on the embedded file.
    TTransaction tx(Connector().Database(), TTransaction::TLock::Immediate);
    auto bind = [&](TQuery &q) {
        q.Param(QStringLiteral("PersonId"), personId)
            .Param(QStringLiteral("TeachYears"), year)
            .Param(QStringLiteral("InstSitePoint"), points[0])
            .Param(QStringLiteral("CafSitePoint"), points[1])
            .Param(QStringLiteral("ThemSitePoint"), points[2]);
    };
    TQuery update(sqlUpdateSitePoints);
    bind(update);
    // The update runs first, and the insert only when no row was touched, so an existing
    // (PersonId, TeachYears) row is never duplicated.
    if (update.ExecSQL() == 0) {
        TQuery insert(sqlInsertSitePoints);
        bind(insert);
        insert.ExecSQL();
    }
    // The commit comes after both steps, so an exception thrown by either query leaves the
    // transaction uncommitted.
    tx.Commit();
}

void TCorrectionStore::RemoveSiteRow(int id)
{
    // Deletes by the row's own Id, outside any transaction; other rows of the person are
    // untouched.
    TQuery q(sqlRemoveSiteRow);
    q.Param(QStringLiteral("Id"), id);
    q.ExecSQL();
}

// There are three outcomes. A blank or whitespace-only box gives a Null QVariant, which
// SaveCoefficients stores as a cleared value; a number gives a double QVariant; anything else
// gives nullopt, so the caller can refuse the text instead of clearing the column.
std::optional<QVariant> TCorrectionStore::CoefficientFromText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QVariant();
    bool ok = false;
    const double value = KelvaroFormats::ParseFloat(text, &ok);
    if (!ok)
        return std::nullopt;
    return QVariant(value);
}

// Unlike a coefficient, blank or non-numeric text quietly becomes 0.0, so a typo saves as zero
// points.
double TCorrectionStore::PointsFromText(const QString &text)
{
    bool ok = false;
    const double value = KelvaroFormats::ParseFloat(text, &ok);
    return ok ? value : 0.0;
}
