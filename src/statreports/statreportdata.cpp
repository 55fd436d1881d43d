/*
 * Builds the data behind the statistical reports. Named SQL statements are composed from macros at
 * initialisation. Run binds parameters and turns an opened query into a TReportDataSet under the
 * name a template binds. Each public ...Data function assembles the sets its template expects,
 * plus the MyMemo texts. The histogram and age reports read raw per-person values once and count
 * or average them into caller-supplied bins in memory, through BinOf's binary search, so bins must
 * be sorted by lower bound. For department ratings, a variant number picks both the statement and
 * the data-set name, so the two orders must stay aligned.
 */
#include "statreportdata.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Full name as one column with the Ukrainian_CI_AS collation, so ORDER BY FIO sorts
// case-insensitively by Ukrainian rules.
#define KELVARO_FIO "(PERSON.Surname + ' ' + PERSON.Name + ' ' + PERSON.Patronymic) COLLATE Ukrainian_CI_AS AS FIO"

// ---- Registered users
#define KELVARO_RATED_PERSONS                                                                                        \
    "FROM REJTING_NPP INNER JOIN PERSON ON PERSON.Person_ID = REJTING_NPP.Id_Person "                              \
    "INNER JOIN POSADA ON POSADA.Person_ID = PERSON.Person_ID "                                                    \
    "INNER JOIN DOSU_1 ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP "

// Counts persons with a positive R for year :Temp1 on current posts (Actuality = 0), grouped per
// post subtype. Only subtypes with a positive id are counted here; persons with a negative subtype
// id are listed by sqlRatedWithoutSubtype.
const QString &sqlUsersByPost = KELVARO_SQL(
    "StatReports.Zvit1.ByPost",
    "SELECT COUNT(REJTING_NPP.Id_Person) AS COUNT1, REJTING_NPP.Teach_years, DPPU_2.PTPPU FROM REJTING_NPP "
    "INNER JOIN POSADA ON POSADA.Person_ID = REJTING_NPP.Id_Person "
    "INNER JOIN DPPU_2 ON DPPU_2.Id_DPPU_2 = POSADA.Id_DPPU_2 "
    "WHERE (REJTING_NPP.Teach_years = :Temp1) AND (REJTING_NPP.R > 0) AND (POSADA.Actuality = 0) "
    "AND (DPPU_2.Id_DPPU_2 > 0) GROUP BY DPPU_2.Id_DPPU_2, DPPU_2.PTPPU, REJTING_NPP.Teach_years ORDER BY DPPU_2.Id_DPPU_2");
// Persons whose own rating R is 0 but whose head-of-department rating is positive.
// RegisteredUsersData binds :Temp1 and :Temp2 to the same year.
const QString &sqlHeadsWithoutOwnRating = KELVARO_SQL(
    "StatReports.Zvit1.HeadsWithoutOwnRating",
    "SELECT " KELVARO_FIO ", DOSU_1.__SP " KELVARO_RATED_PERSONS
    "INNER JOIN REJTING_ZAVKAF ON REJTING_ZAVKAF.Id_Person = PERSON.Person_ID "
    "WHERE (REJTING_NPP.Teach_years = :Temp1) AND (REJTING_NPP.R = 0) AND (REJTING_ZAVKAF.Teach_years = :Temp2) "
    "AND (REJTING_ZAVKAF.R_zavkaf > 0) AND (POSADA.Actuality = 0) ORDER BY FIO");
const QString &sqlRatedWithoutSubtype = KELVARO_SQL(
    "StatReports.Zvit1.RatedWithoutSubtype",
    "SELECT " KELVARO_FIO ", DOSU_1.__SP " KELVARO_RATED_PERSONS
    "WHERE (REJTING_NPP.Teach_years = :Temp1) AND (REJTING_NPP.R > 0) AND (POSADA.Id_DPPU_2 < 0) "
    "AND (POSADA.Actuality = 0) ORDER BY FIO");
// RegisteredUsersData binds :Prefix to 'Кафедра%', so this lists rated persons whose current unit
// name does not start with that word.
const QString &sqlRatedOutsideDepartments = KELVARO_SQL(
    "StatReports.Zvit1.RatedOutsideDepartments",
    "SELECT " KELVARO_FIO ", DOSU_1.__SP " KELVARO_RATED_PERSONS
    "WHERE (REJTING_NPP.Teach_years = :Temp1) AND (DOSU_1.__SP NOT LIKE :Prefix) AND (POSADA.Actuality = 0) "
    "ORDER BY FIO");
// A negative rate id marks a current post that has no rate assigned.
const QString &sqlRatedWithoutRate = KELVARO_SQL(
    "StatReports.Zvit1.RatedWithoutRate",
    "SELECT " KELVARO_FIO ", DOSU_1.__SP " KELVARO_RATED_PERSONS
    "WHERE (REJTING_NPP.Teach_years = :Temp1) AND (POSADA.Id_Stavka < 0) AND (POSADA.Actuality = 0) ORDER BY FIO");

// ---- Department ratings. A department whose rates sum to 0 has no value and is left out, so no
// engine divides by zero.
#define KELVARO_DEPT_VALUE(X) "SUM(REJTING_NPP." X ")/NULLIF(SUM(STAVKA.Stavka_name), 0)"
// Only persons with a positive value in column X count, on current posts, in units whose
// DOSU_2.ID_SPP is above 3 and not 10. ID_SPP is grouped so it can be selected. HAVING drops
// departments whose rates sum to 0, matching the NULLIF guard in the value expression.
#define KELVARO_DEPT_FROM(X)                                                                                         \
    " FROM REJTING_NPP INNER JOIN PERSON ON PERSON.Person_ID = REJTING_NPP.Id_Person "                             \
    "INNER JOIN POSADA ON POSADA.Person_ID = PERSON.Person_ID "                                                    \
    "INNER JOIN DOSU_1 ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP "                                                     \
    "INNER JOIN DOSU_2 ON DOSU_2.ID_SP = DOSU_1.ID_SP "                                                            \
    "INNER JOIN STAVKA ON STAVKA.Stavka_ID = POSADA.Id_Stavka "                                                    \
    "WHERE (REJTING_NPP.Teach_years = :Temp1) AND (REJTING_NPP." X " > 0) AND (DOSU_2.ID_SPP > 3) "                \
    "AND (DOSU_2.ID_SPP <> 10) AND (POSADA.Actuality = 0) "                                                        \
    "GROUP BY DOSU_1.__SP, DOSU_1.__SPA, DOSU_1.Code__SP, DOSU_2.ID_SPP HAVING SUM(STAVKA.Stavka_name) <> 0"
// rank() gives tied departments the same rank and skips the ranks that follow. For example, values
// 5, 5 and 4 rank 1, 1 and 3.
#define KELVARO_DEPT_SELECT(X, A)                                                                                    \
    "SELECT " KELVARO_DEPT_VALUE(X) " AS " A ", DOSU_1.__SP, DOSU_1.__SPA, DOSU_1.Code__SP, "                     \
    "rank() over(ORDER BY " KELVARO_DEPT_VALUE(X) " DESC) as rank, DOSU_2.ID_SPP"
// Every department that passes the filter, best first, ordered by the tie-aware rank.
#define KELVARO_DEPT_ALL(X, A) KELVARO_DEPT_SELECT(X, A) KELVARO_DEPT_FROM(X) " ORDER BY rank"
// ROW_NUMBER numbers the rows in direction DIR, and the filter keeps num ≤ :Temp2, so at most
// Temp2 rows come back even when values tie. OUTER then orders the output. For example, Temp2 = 3
// with ASC and ' DESC' returns the third-worst, the second-worst, then the worst.
#define KELVARO_DEPT_LIMITED(X, A, DIR, OUTER)                                                                       \
    "SELECT * FROM (" KELVARO_DEPT_SELECT(X, A) ", ROW_NUMBER() OVER (ORDER BY " KELVARO_DEPT_VALUE(X) " " DIR       \
    ") AS num" KELVARO_DEPT_FROM(X) ") t WHERE num <= :Temp2 ORDER BY num" OUTER

// Indexed by DepartmentRatingVariant, i.e. range * 3 + kind: blocks of three for all, max and min,
// each in the order nm, ni, ov. For example, rgMin with wkNI is 2 * 3 + 1 = 7, the MinNI
// statement. Reordering either enum or this table breaks the match with the templates
// Zvit3_<variant>.fr3.
const QString *const kDepartmentStatements[9] = {
    &KELVARO_SQL("StatReports.Zvit3.AllNM", KELVARO_DEPT_ALL("R_n_m", "R_nm")),
    &KELVARO_SQL("StatReports.Zvit3.AllNI", KELVARO_DEPT_ALL("R_n_i", "R_ni")),
    &KELVARO_SQL("StatReports.Zvit3.AllOV", KELVARO_DEPT_ALL("R_o_v", "R_ov")),
    &KELVARO_SQL("StatReports.Zvit3.MaxNM", KELVARO_DEPT_LIMITED("R_n_m", "R_nm", "DESC", "")),
    &KELVARO_SQL("StatReports.Zvit3.MaxNI", KELVARO_DEPT_LIMITED("R_n_i", "R_ni", "DESC", "")),
    &KELVARO_SQL("StatReports.Zvit3.MaxOV", KELVARO_DEPT_LIMITED("R_o_v", "R_ov", "DESC", "")),
    // The N worst, from the Nth worst down to the worst.
    &KELVARO_SQL("StatReports.Zvit3.MinNM", KELVARO_DEPT_LIMITED("R_n_m", "R_nm", "ASC", " DESC")),
    &KELVARO_SQL("StatReports.Zvit3.MinNI", KELVARO_DEPT_LIMITED("R_n_i", "R_ni", "ASC", " DESC")),
    &KELVARO_SQL("StatReports.Zvit3.MinOV", KELVARO_DEPT_LIMITED("R_o_v", "R_ov", "ASC", " DESC")),
};

// ---- Participation: the records of [from, to + 1 day), so every record of the last day counts.
#define KELVARO_PARTICIPATION(T)                                                                                     \
    "SELECT C1, COUNT(COUNT1) AS COUNT2 FROM (SELECT DOSU_1.__SP AS C1, " T ".Person_ID AS COUNT1 FROM " T " "     \
    "INNER JOIN POSADA ON POSADA.Person_ID = " T ".Person_ID INNER JOIN DOSU_1 ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP " \
    "WHERE (" T ".Date_system >= :Temp1) AND (" T ".Date_system < :Temp2) AND (POSADA.Actuality = 0) "             \
    "GROUP BY " T ".Person_ID, DOSU_1.__SP) t GROUP BY C1 ORDER BY C1"
// Each statement first groups by person and unit, so a person with many records in the period
// counts once per unit, then counts those persons per unit name. The order matches the names
// Zvit5, Zvit5_1 and Zvit5_2 in ParticipationData.
const QString *const kParticipationStatements[3] = {
    &KELVARO_SQL("StatReports.Zvit5.NAVMET", KELVARO_PARTICIPATION("NAVMET")),
    &KELVARO_SQL("StatReports.Zvit5.NAUINOV", KELVARO_PARTICIPATION("NAUINOV")),
    &KELVARO_SQL("StatReports.Zvit5.ORGVYX", KELVARO_PARTICIPATION("ORGVYX")),
};

// ---- Heads of departments
const QString &sqlHeads = KELVARO_SQL(
    "StatReports.Zvit6.Heads",
    "SELECT " KELVARO_FIO ", DOSU_1.__SP, REJTING_ZAVKAF.R_zavkaf, REJTING_ZAVKAF.Teach_years, DOSU_2.ID_SPP, "
    "rank() over(ORDER BY REJTING_ZAVKAF.R_zavkaf DESC) as rank FROM REJTING_ZAVKAF "
    "INNER JOIN PERSON ON PERSON.Person_ID = REJTING_ZAVKAF.Id_Person "
    "INNER JOIN POSADA ON POSADA.Person_ID = PERSON.Person_ID "
    "INNER JOIN DOSU_1 ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP INNER JOIN DOSU_2 ON DOSU_2.ID_SP = DOSU_1.ID_SP "
    "WHERE (REJTING_ZAVKAF.Teach_years = :Temp1) AND (REJTING_ZAVKAF.R_zavkaf > 0) AND (POSADA.Actuality = 0) "
    "ORDER BY rank");

// ---- Histograms: the four values of every rated person's current post in the scope; the bins are
// counted here rather than in a table the users would share.
const QString &sqlHighest = KELVARO_SQL(
    "StatReports.Histogram.Highest",
    "SELECT MAX(REJTING_NPP.R) AS MaxR FROM REJTING_NPP INNER JOIN POSADA ON POSADA.Person_ID = REJTING_NPP.Id_Person "
    "WHERE (REJTING_NPP.Teach_years = :Temp1) AND (REJTING_NPP.R > 0) AND (POSADA.Actuality = 0)");
// Columns 0–3 are R, R_n_m, R_n_i and R_o_v. HistogramData reads them by position into counts[v],
// so this order must match kValueCaptions and the suffix table.
#define KELVARO_HIST_VALUES                                                                                          \
    "SELECT REJTING_NPP.R, REJTING_NPP.R_n_m, REJTING_NPP.R_n_i, REJTING_NPP.R_o_v FROM PERSON "                   \
    "INNER JOIN POSADA ON POSADA.Person_ID = PERSON.Person_ID "                                                    \
    "INNER JOIN REJTING_NPP ON REJTING_NPP.Id_Person = PERSON.Person_ID "
#define KELVARO_HIST_WHERE "WHERE (REJTING_NPP.Teach_years = :Temp1) AND (REJTING_NPP.R > 0) AND (POSADA.Actuality = 0)"
const QString &sqlHistUniversity = KELVARO_SQL("StatReports.Histogram.University", KELVARO_HIST_VALUES KELVARO_HIST_WHERE);
// Restricts to posts whose unit's DOSU_2 row has ID_SPP equal to the picked id :Temp2, on top of
// the common year, R > 0 and current-post filters.
const QString &sqlHistFaculty = KELVARO_SQL(
    "StatReports.Histogram.Faculty",
    KELVARO_HIST_VALUES "INNER JOIN DOSU_2 ON DOSU_2.ID_SP = POSADA.DOSU_1_ID_SP " KELVARO_HIST_WHERE
                        " AND (DOSU_2.ID_SPP = :Temp2)");
// The picked post subtype :Temp2 with Id_DPPU_3 other than 1. sqlHistSenior below takes the rows
// with Id_DPPU_3 = 1 instead.
const QString &sqlHistPost = KELVARO_SQL(
    "StatReports.Histogram.Post",
    KELVARO_HIST_VALUES "INNER JOIN DPPU_2 ON DPPU_2.Id_DPPU_2 = POSADA.Id_DPPU_2 " KELVARO_HIST_WHERE
                        " AND (DPPU_2.Id_DPPU_2 = :Temp2) AND (POSADA.Id_DPPU_3 <> 1)");
const QString &sqlHistSenior = KELVARO_SQL(
    "StatReports.Histogram.SeniorLecturer",
    KELVARO_HIST_VALUES "INNER JOIN DPPU_2 ON DPPU_2.Id_DPPU_2 = POSADA.Id_DPPU_2 " KELVARO_HIST_WHERE
                        " AND (DPPU_2.Id_DPPU_2 = :Temp2) AND (POSADA.Id_DPPU_3 = 1)");
// Bound as :Temp2 for the senior-lecturer histogram, which has no pick list of its own.
constexpr int kSeniorLecturerSubtype = 2;
// Faculty pick list: current units (Topicality = 0) with ID_SP above 2 whose name does not match
// :Pattern, which HistogramChoices binds to '%Каф%'.
const QString &sqlFaculties = KELVARO_SQL(
    "StatReports.Histogram.Faculties",
    "SELECT ID_SP, __SP FROM DOSU_1 WHERE (Topicality = 0) AND (ID_SP > 2) AND (__SP NOT LIKE :Pattern) ORDER BY __SP");
const QString &sqlPostSubtypes =
    KELVARO_SQL("StatReports.Histogram.PostSubtypes", "SELECT Id_DPPU_2, PTPPU FROM DPPU_2 WHERE Id_DPPU_2 > 0 ORDER BY Id_DPPU_2");

// ---- Age groups
const QString &sqlAgeValues = KELVARO_SQL(
    "StatReports.Zvit12.Values",
    "SELECT PERSON.Birth_date, REJTING_NPP.R, REJTING_NPP.R_n_m, REJTING_NPP.R_n_i, REJTING_NPP.R_o_v FROM PERSON "
    "INNER JOIN POSADA ON POSADA.Person_ID = PERSON.Person_ID "
    "INNER JOIN REJTING_NPP ON REJTING_NPP.Id_Person = PERSON.Person_ID " KELVARO_HIST_WHERE);

// The name becomes the data set's name, which is what the template binds. Every pair in params is
// bound by name before the query is opened.
TReportDataSet Run(const QString &name, const QString &sql, const QList<std::pair<QString, QVariant>> &params)
{
    TQuery q(sql);
    for (const auto &p : params)
        q.Param(p.first, p.second);
    q.Open();
    return TReportDataSet::FromQuery(name, q);
}

// Two decimals for the printed values of a computed column.
void RoundColumn(TReportDataSet &set, const QString &field)
{
    // Leaves the set untouched when the field is absent, so a caller can try R_nm, R_ni and R_ov
    // on a set that holds only one of them.
    const int c = set.FieldIndex(field);
    if (c < 0)
        return;
    // Null cells stay null; the others are rounded to two decimals, e.g. 3.14159 → 314.159 → 314 →
    // 3.14.
    for (auto &row : set.Rows)
        if (!row[c].isNull())
            row[c] = std::round(row[c].toDouble() * 100.0) / 100.0;
}

QString DataSetName(const QString &number, int k)
{
    // k = 0 gives the bare name, e.g. frxDBDataset_Zvit3; k = 7 gives frxDBDataset_Zvit3_7.
    return k == 0 ? QStringLiteral("frxDBDataset_Zvit%1").arg(number) : QStringLiteral("frxDBDataset_Zvit%1_%2").arg(number).arg(k);
}

// A data set per bin: "n", "nk", the interval's label and the value column.
TReportDataSet BinSet(const QString &name, const QString &valueField, const QString &valueCaption)
{
    // The set starts empty. Callers append rows in the order of Fields: value, lower bound, upper
    // bound, label.
    TReportDataSet s;
    s.Name = name;
    s.Fields = {valueField, QStringLiteral("n"), QStringLiteral("nk"), QStringLiteral("Bin")};
    s.Captions = {valueCaption, QStringLiteral("Від"), QStringLiteral("До"), QStringLiteral("Інтервал")};
    return s;
}

// Index of the bin holding v; -1 when none does.
int BinOf(const QList<THistogramBin> &bins, double v)
{
    // upper_bound finds the first bin whose lower bound N exceeds v, so the bin before it has the
    // greatest N ≤ v. This requires bins sorted by N. For example, with [0;10) and [10;20), v = 10
    // stops at the end, i = 1, and 10 < 20 returns 1.
    const auto it = std::upper_bound(bins.cbegin(), bins.cend(), v, [](double x, const THistogramBin &b) { return x < b.N; });
    if (it == bins.cbegin())
        return -1;
    const int i = static_cast<int>(it - bins.cbegin()) - 1;
    // A v at or above that bin's upper bound (past the last bin, or in a gap between bins) gives
    // -1. So does a v below the first lower bound, through the check above.
    return v < bins[i].Nk ? i : -1;
}

// Captions in the column order of the value queries: R, R_n_m, R_n_i, R_o_v.
const QStringList kValueCaptions = {QStringLiteral("Загальний рейтинг"), QStringLiteral("Навчально-методична"),
                                    QStringLiteral("Науково-інноваційна"), QStringLiteral("Організаційно-виховна")};

} // namespace

// ---------------------------------------------------------------------------------------------------

TReportData RegisteredUsersData(const QString &year)
{
    // Five sets are built: frxDBDataset_Zvit1, then _3 to _6. Each runs its own query for the same
    // year.
    TReportData data;
    data.DataSets << Run(QStringLiteral("frxDBDataset_Zvit1"), sqlUsersByPost, {{QStringLiteral("Temp1"), year}})
                  << Run(QStringLiteral("frxDBDataset_Zvit1_3"), sqlHeadsWithoutOwnRating,
                         {{QStringLiteral("Temp1"), year}, {QStringLiteral("Temp2"), year}})
                  << Run(QStringLiteral("frxDBDataset_Zvit1_4"), sqlRatedWithoutSubtype, {{QStringLiteral("Temp1"), year}})
                  << Run(QStringLiteral("frxDBDataset_Zvit1_5"), sqlRatedOutsideDepartments,
                         {{QStringLiteral("Temp1"), year}, {QStringLiteral("Prefix"), QStringLiteral("Кафедра%")}})
                  << Run(QStringLiteral("frxDBDataset_Zvit1_6"), sqlRatedWithoutRate, {{QStringLiteral("Temp1"), year}});
    data.Texts.insert(QStringLiteral("MyMemo"), year);
    return data;
}

int DepartmentRatingVariant(TWorkKind kind, TRange range)
{
    // The kind picks the position within a block of three and the range picks the block. For
    // example, rgMax with wkOV gives 1 * 3 + 2 = 5.
    return static_cast<int>(range) * 3 + static_cast<int>(kind);
}

QString DepartmentRatingTemplate(int variant)
{
    // Variant 0 has no suffix; variant 5 gives Zvit3_5.fr3.
    return variant == 0 ? QStringLiteral("Zvit3.fr3") : QStringLiteral("Zvit3_%1.fr3").arg(variant);
}

TReportData DepartmentRatingData(const QString &year, TWorkKind kind, TRange range, int count)
{
    const int variant = DepartmentRatingVariant(kind, range);
    QList<std::pair<QString, QVariant>> params{{QStringLiteral("Temp1"), year}};
    // Only the limited statements contain :Temp2, so count is bound just for them. For rgAll it is
    // ignored.
    if (range != TRange::rgAll)
        params.append({QStringLiteral("Temp2"), count});
    // The variant picks both the statement and the set name, e.g. 4 runs MaxNI into
    // frxDBDataset_Zvit3_4.
    TReportDataSet set = Run(DataSetName(QStringLiteral("3"), variant), *kDepartmentStatements[variant], params);
    // A set holds only one of these aliases; RoundColumn skips the other two.
    for (const QString &f : {QStringLiteral("R_nm"), QStringLiteral("R_ni"), QStringLiteral("R_ov")})
        RoundColumn(set, f);
    TReportData data;
    data.DataSets << set;
    data.Texts.insert(QStringLiteral("MyMemo"), year);
    return data;
}

TReportData ParticipationData(const QDate &from, const QDate &to)
{
    TReportData data;
    const QString names[3] = {QStringLiteral("frxDBDataset_Zvit5"), QStringLiteral("frxDBDataset_Zvit5_1"),
                              QStringLiteral("frxDBDataset_Zvit5_2")};
    // Every table runs with the half-open period [from, to + 1 day), so records stamped at any
    // time on the last day still fall below :Temp2.
    for (int i = 0; i < 3; ++i)
        data.DataSets << Run(names[i], *kParticipationStatements[i],
                             {{QStringLiteral("Temp1"), from}, {QStringLiteral("Temp2"), to.addDays(1)}});
    // The shown dates use dd.MM.yyyy, the first form ParseReportDate accepts.
    data.Texts.insert(QStringLiteral("MyMemo"), from.toString(QStringLiteral("dd.MM.yyyy")));
    data.Texts.insert(QStringLiteral("MyMemo1"), to.toString(QStringLiteral("dd.MM.yyyy")));
    return data;
}

TReportData HeadsData(const QString &year)
{
    TReportData data;
    data.DataSets << Run(QStringLiteral("frxDBDataset_Zvit6"), sqlHeads, {{QStringLiteral("Temp1"), year}});
    data.Texts.insert(QStringLiteral("MyMemo"), year);
    return data;
}

std::optional<int> ParseWholeNumber(const QString &text)
{
    // At most nine digits, so the text always fits in an int. Signs, decimals and inner blanks are
    // rejected. ' 25 ' passes after trimming; '0' matches the pattern but fails the check below.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const int step = t.toInt();
    if (step < 1)
        return std::nullopt;
    return step;
}

QList<THistogramBin> HistogramBins(std::optional<double> highest, int step)
{
    QList<THistogramBin> bins;
    if (!highest || step < 1)
        return bins;
    // Bins start at 0 and continue while the lower bound is at most highest + step, so the highest
    // value always lands in a bin, even on a boundary. For example, highest 23 with step 10 gives
    // lower bounds 0, 10, 20 and 30: [0;10) up to [30;40). s is qint64 so s + step cannot
    // overflow, and the loop stops before an upper bound above the int range.
    for (qint64 s = 0; s <= *highest + step; s += step) {
        if (s + step > std::numeric_limits<int>::max())
            break;
        bins << THistogramBin{static_cast<int>(s), static_cast<int>(s + step)};
    }
    return bins;
}

std::optional<double> HighestRating(const QString &year)
{
    TQuery q(sqlHighest);
    q.Param(QStringLiteral("Temp1"), year).Open();
    // No rated person gives either no row or a NULL MAX; both become nullopt, which makes
    // HistogramBins return no bins.
    if (q.IsEmpty() || q.Field(0).isNull())
        return std::nullopt;
    return q.Field(0).toDouble();
}

QString BinLabel(const THistogramBin &bin)
{
    // For example, N 10 and Nk 20 give '[10; 20)'.
    return QStringLiteral("[%1; %2)").arg(bin.N).arg(bin.Nk);
}

const QList<THistogramSpec> &HistogramSpecs()
{
    // A function-local static, built on first call. FindHistogramSpec returns pointers into it
    // that stay valid for the rest of the program. Each entry follows THistogramSpec's field
    // order: window, caption, number, template, Word template, scope, choice label, choice
    // message, fixed choice.
    static const QList<THistogramSpec> specs = {
        {QStringLiteral("TFormZvit10"), QStringLiteral("Діаграма"), QStringLiteral("10"), QStringLiteral("Zvit10.fr3"), {},
         THistogramScope::hsUniversity, {}, {}, {}},
        {QStringLiteral("TFormZvit9"), QStringLiteral("Діаграма факультету"), QStringLiteral("9"), QStringLiteral("Zvit9.fr3"), {},
         THistogramScope::hsFaculty, QStringLiteral("Факультет"), QStringLiteral("Оберіть будь-ласка факультет"), {}},
        {QStringLiteral("TFormZvit11"), QStringLiteral("Діаграма за посадою"), QStringLiteral("11"), QStringLiteral("Zvit11.fr3"), {},
         THistogramScope::hsPost, QStringLiteral("Посада"), QStringLiteral("Оберіть будь-ласка посаду"), {}},
        // Prints with the post window's template; only the Word export has its own.
        {QStringLiteral("TFormZvit11_1"), QStringLiteral("Діаграма за посадою старший викладач"), QStringLiteral("11"),
         QStringLiteral("Zvit11.fr3"), QStringLiteral("Zvit11_1.fr3"), THistogramScope::hsSeniorLecturer, {}, {},
         QStringLiteral("старший викладач")},
    };
    return specs;
}

const THistogramSpec *FindHistogramSpec(const QString &windowName)
{
    // A linear search by window name, returning nullptr when no spec has that name.
    for (const THistogramSpec &s : HistogramSpecs())
        if (s.WindowName == windowName)
            return &s;
    return nullptr;
}

QList<TNamedId> HistogramChoices(THistogramScope scope)
{
    QList<TNamedId> list;
    // Only the faculty and post scopes have a pick list. The university and senior-lecturer scopes
    // get an empty list without running a query.
    if (scope != THistogramScope::hsFaculty && scope != THistogramScope::hsPost)
        return list;
    TQuery q(scope == THistogramScope::hsFaculty ? sqlFaculties : sqlPostSubtypes);
    if (scope == THistogramScope::hsFaculty)
        q.Param(QStringLiteral("Pattern"), QStringLiteral("%Каф%"));
    q.Open();
    // In both statements column 0 is the id and column 1 the name the list shows.
    for (; !q.Eof(); q.Next())
        list << TNamedId{q.Field(0).toInt(), q.Field(1).toString()};
    return list;
}

TReportData HistogramData(const THistogramSpec &spec, const QString &year, const QList<THistogramBin> &bins,
                          std::optional<double> highest, int choiceId, const QString &choiceText)
{
    TQuery q;
    // Each of the four scopes sets its own statement before any parameter is bound.
    switch (spec.Scope) {
    case THistogramScope::hsUniversity: q.SetSQL(sqlHistUniversity); break;
    case THistogramScope::hsFaculty: q.SetSQL(sqlHistFaculty); break;
    case THistogramScope::hsPost: q.SetSQL(sqlHistPost); break;
    case THistogramScope::hsSeniorLecturer: q.SetSQL(sqlHistSenior); break;
    }
    q.Param(QStringLiteral("Temp1"), year);
    // The senior-lecturer scope binds the fixed subtype; the faculty and post scopes bind the
    // picked id. The university statement has no :Temp2.
    if (spec.Scope == THistogramScope::hsSeniorLecturer)
        q.Param(QStringLiteral("Temp2"), kSeniorLecturerSubtype);
    else if (spec.Scope != THistogramScope::hsUniversity)
        q.Param(QStringLiteral("Temp2"), choiceId);
    // With no bins nothing could be counted, so the query is left unopened and the value sets come
    // back without rows.
    if (!bins.isEmpty())
        q.Open();

    // counts[value][bin]: R, R_n_m, R_n_i, R_o_v.
    QVector<QVector<int>> counts(4, QVector<int>(bins.size(), 0));
    // Each row adds at most one count per value column; nulls and values outside every bin are
    // skipped. For example, with step 10, an R of 47.5 is counted in [40;50).
    for (int r = 0; r < q.RecordCount(); ++r)
        for (int v = 0; v < 4; ++v) {
            const QVariant value = q.Value(r, v);
            if (value.isNull())
                continue;
            const int b = BinOf(bins, value.toDouble());
            if (b >= 0)
                ++counts[v][b];
        }

    TReportData data;
    // Value v goes to the set with suffix[v]: R to Zvit<N>, R_n_m to _2, R_n_i to _3 and R_o_v to
    // _4. Suffix _1 is left for the highest-rating set.
    const int suffix[4] = {0, 2, 3, 4};
    for (int v = 0; v < 4; ++v) {
        TReportDataSet set = BinSet(DataSetName(spec.Number, suffix[v]), QStringLiteral("count1"), kValueCaptions[v]);
        for (int b = 0; b < bins.size(); ++b)
            if (counts[v][b] > 0)
                set.Rows << QVector<QVariant>{counts[v][b], bins[b].N, bins[b].Nk, BinLabel(bins[b])};
        data.DataSets << set;
    }
    TReportDataSet max;
    max.Name = DataSetName(spec.Number, 1);
    max.Fields = {QStringLiteral("MaxR")};
    max.Captions = {QStringLiteral("Найвищий рейтинг")};
    if (highest)
        max.Rows << QVector<QVariant>{*highest};
    // Inserting at index 1 puts MaxR between the R set and the R_n_m set, so the sets run in
    // suffix order 0 to 4. Without a highest value the set has no row.
    data.DataSets.insert(1, max);
    data.Texts.insert(QStringLiteral("MyMemo"), year);
    // A window with a fixed choice always shows that text. The others show the picked name, which
    // is empty when the id matched no pick-list entry.
    data.Texts.insert(QStringLiteral("MyMemo1"), spec.FixedChoice.isEmpty() ? choiceText : spec.FixedChoice);
    return data;
}

QList<THistogramBin> AgeBins()
{
    QList<THistogramBin> bins;
    // Eight ten-year bins, from [20;30) to [90;100).
    for (int a = 20; a < 100; a += 10)
        bins << THistogramBin{a, a + 10};
    return bins;
}

TReportData AgeAveragesData(const QString &year, const QList<THistogramBin> &bins, int thisYear)
{
    TQuery q(sqlAgeValues);
    q.Param(QStringLiteral("Temp1"), year);
    // As in HistogramData, with no bins the query stays unopened and every set comes back empty.
    if (!bins.isEmpty())
        q.Open();
    QVector<QVector<double>> sums(4, QVector<double>(bins.size(), 0.0));
    QVector<QVector<int>> counts(4, QVector<int>(bins.size(), 0));
    for (int r = 0; r < q.RecordCount(); ++r) {
        const QVariant birth = q.Value(r, 0);
        // Birth_date may arrive as a date or as text. Text is read from its first ten characters
        // as dd.MM.yyyy, and a row whose date neither way yields is skipped.
        QDate born = birth.toDate();
        if (!born.isValid())
            born = QDate::fromString(birth.toString().left(10), QStringLiteral("dd.MM.yyyy"));
        if (!born.isValid())
            continue;
        // Age is just the difference of calendar years, so a person not yet past their birthday
        // this year counts one year older. Ages below 20 or from 100 up fall outside every bin.
        const int b = BinOf(bins, thisYear - born.year());
        if (b < 0)
            continue;
        // Each value column averages over its own non-null rows, so the counts may differ between
        // columns in the same bin.
        for (int v = 0; v < 4; ++v) {
            const QVariant value = q.Value(r, v + 1);
            if (value.isNull())
                continue;
            sums[v][b] += value.toDouble();
            ++counts[v][b];
        }
    }
    TReportData data;
    const int suffix[4] = {0, 2, 3, 4};
    for (int v = 0; v < 4; ++v) {
        // The sets use the Zvit10 names with the same suffixes as the histograms, and no _1 set is
        // made.
        TReportDataSet set = BinSet(DataSetName(QStringLiteral("10"), suffix[v]), QStringLiteral("avg1"), kValueCaptions[v]);
        for (int b = 0; b < bins.size(); ++b)
            if (counts[v][b] > 0)
                set.Rows << QVector<QVariant>{std::round(sums[v][b] / counts[v][b] * 100.0) / 100.0, bins[b].N, bins[b].Nk,
                                              BinLabel(bins[b])};
        data.DataSets << set;
    }
    data.Texts.insert(QStringLiteral("MyMemo"), year);
    return data;
}
