/*
 * Implements the rating formulas with a finite-value check around each. PersonRatingStep checks
 * the three category sums, builds R and the coefficients, then checks the values as they will be
 * stored as doubles. DepartmentRatingStep and HeadRatingStep check their single result the same
 * way. Any failure throws ENonFiniteRating with a message naming the person and year. For a bad
 * category sum, RefuseSum first looks up the offending record in the matching table so the message
 * can point at it.
 */
#include "ratingsteps.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "ratingengine.h"
#include <cmath>

namespace {
// Only an infinity can be stored (a NaN is stored as NULL), so the search looks for the values
// beyond the largest finite double.
const QString &sqlBadNavmet = KELVARO_SQL("Rating.NonFinite.NAVMET",
    "SELECT Id_NAVMET as Id FROM NAVMET WHERE Person_ID = :PersonID AND Teach_years = :TeachYear "
    "AND (Result > 1.7976931348623157e308 OR Result < -1.7976931348623157e308) ORDER BY Id_NAVMET");
const QString &sqlBadNauinov = KELVARO_SQL("Rating.NonFinite.NAUINOV",
    "SELECT Id_NAUINOV as Id FROM NAUINOV WHERE Person_ID = :PersonID AND Teach_years = :TeachYear "
    "AND (Result > 1.7976931348623157e308 OR Result < -1.7976931348623157e308) ORDER BY Id_NAUINOV");
const QString &sqlBadOrgvyx = KELVARO_SQL("Rating.NonFinite.ORGVYX",
    "SELECT Id_ORGVYX as Id FROM ORGVYX WHERE Person_ID = :PersonID AND Teach_years = :TeachYear "
    "AND (Result > 1.7976931348623157e308 OR Result < -1.7976931348623157e308) ORDER BY Id_ORGVYX");

QString CategoryName(TRatingCategory c)
{
    switch (c) {
    case TRatingCategory::rcNavMet:
        return QStringLiteral("навчально-методична робота");
    case TRatingCategory::rcNauiNov:
        return QStringLiteral("науково-інноваційна робота");
    case TRatingCategory::rcOrgVyx:
        break;
    }
    return QStringLiteral("організаційно-виховна робота");
}

// The message for a non-finite category sum: the record when one is found, else the sum itself
// (finite points whose sum overflows).
[[noreturn]] void RefuseSum(const QSqlDatabase &db, int personId, const QString &year, TRatingCategory c)
{
    // Indexed by the category's numeric value, so this order must match TRatingCategory (0, 1, 2).
    const QString *sql[] = {&sqlBadNavmet, &sqlBadNauinov, &sqlBadOrgvyx};
    QString record;
    try {
        TQuery q(db);
        q.SetSQL(*sql[static_cast<int>(c)]);
        q.Param(QStringLiteral("PersonID"), personId).Param(QStringLiteral("TeachYear"), year);
        q.Open();
        if (!q.IsEmpty())
            record = q.FieldByName(QStringLiteral("Id")).toString();
    } catch (const EKelvaroError &) {
        // The refusal below is what matters; the record number is only a help.
    }
    // With no record found the sum itself is blamed, e.g. two finite point values near the double
    // maximum whose sum overflows to infinity.
    const QString where = record.isEmpty()
        ? QStringLiteral("Сума балів (%1)").arg(CategoryName(c))
        : QStringLiteral("Бали запису №%1 (%2)").arg(record, CategoryName(c));
    throw ENonFiniteRating(QStringLiteral("%1 особи %2 за %3 навчальний рік не є скінченним числом. "
                                          "Рейтинг не перераховано, виправте запис.")
                               .arg(where)
                               .arg(personId)
                               .arg(year));
}

[[noreturn]] void RefuseValue(const QString &what, int personId, const QString &year)
{
    throw ENonFiniteRating(QStringLiteral("%1 (особа %2, %3 навчальний рік) не є скінченним числом. "
                                          "Рейтинг не перераховано, перевірте рейтингові записи.")
                               .arg(what)
                               .arg(personId)
                               .arg(year));
}

// Narrows to double before testing, so a long double that is finite but beyond the double range
// also counts as non-finite.
bool Finite(long double x) { return std::isfinite(static_cast<double>(x)); }
} // namespace

void TPersonRating::StoredValues(double (&out)[7]) const
{
    out[0] = double(NM);
    out[1] = double(NI);
    out[2] = double(OV);
    out[3] = double(R);
    out[4] = double(KNM);
    out[5] = double(KNI);
    out[6] = double(KOV);
}

TPersonRating PersonRatingStep(const QSqlDatabase &db, int personId, const QString &year, const TRatingSums &sums)
{
    const long double s[] = {sums.NM, sums.NI, sums.OV};
    // The sums are checked in category order and the first non-finite one throws, so only one
    // category is ever reported.
    for (int c = 0; c < 3; ++c)
        if (!Finite(s[c]))
            RefuseSum(db, personId, year, static_cast<TRatingCategory>(c));
    TPersonRating r;
    r.NM = sums.NM;
    r.NI = sums.NI;
    r.OV = sums.OV;
    // Example: NM 10, NI 20, OV 5 give R 35; KOV is OV itself, and only the other two are scaled
    // by RatingFactor29.
    r.R = r.NM + r.NI + r.OV;
    r.KNM = r.NM * RatingFactor29();
    r.KNI = r.NI * RatingFactor29();
    r.KOV = r.OV;
    // Finite sums whose total or coefficients leave the range of a stored double.
    double stored[7];
    r.StoredValues(stored);
    // Whichever of the seven values turns infinite after narrowing, the refusal names it as R.
    for (double v : stored)
        if (!std::isfinite(v))
            RefuseValue(QStringLiteral("Рейтинг R"), personId, year);
    return r;
}

long double DepartmentRatingStep(int personId, const QString &year, long double sum, long double stavka)
{
    // A missing, zero or negative rate total yields 0 instead of a division; e.g. sum 12 with
    // stavka 1.5 gives 8.
    const long double rkaf = stavka > 0 ? sum / stavka : 0.0L;
    // sum is checked as well, because with stavka 0 a non-finite sum would otherwise pass as a
    // rating of 0.
    if (!Finite(rkaf) || !Finite(sum))
        RefuseValue(QStringLiteral("Рейтинг кафедри"), personId, year);
    return rkaf;
}

long double HeadRatingStep(int headId, const QString &year, long double rkaf, long double headR)
{
    // Example: rkaf 8 and headR 35 give 0.3·8 + 35 = 37.4; the department rating enters unrounded.
    const long double rzk = 0.3L * rkaf + headR;
    if (!Finite(rzk))
        RefuseValue(QStringLiteral("Рейтинг завідувача кафедри"), headId, year);
    return rzk;
}
