#pragma once
// The rating formulas, once. The per-person engine (and with it the server procedure) and the
// one-pass recalculation call these, so a formula changes here and nowhere else. Each step refuses
// a value that is not a finite number before anything of it is written: an infinite or undefined
// rating must never reach the tables.
#include "db/errors.h"
#include <QSqlDatabase>
#include <QString>

enum class TRatingCategory { rcNavMet = 0, rcNauiNov = 1, rcOrgVyx = 2 };

// The three category sums of a person and year (step 1).
struct TRatingSums {
    long double NM = 0, NI = 0, OV = 0;
};

// The person's own row (step 2): the sums, R and the three coefficients, stored unrounded.
struct TPersonRating {
    long double NM = 0, NI = 0, OV = 0, R = 0, KNM = 0, KNI = 0, KOV = 0;
    // In the order of the REJTING_NPP value columns (R_n_m, R_n_i, R_o_v, R, K_n_m, K_n_i, K_o_v).
    void StoredValues(double (&out)[7]) const;
};

// A step met a value that is not a finite number.
class ENonFiniteRating : public EKelvaroError {
public:
    using EKelvaroError::EKelvaroError;
};

// Step 2. A non-finite sum names the first such record of the person, year and category in db.
TPersonRating PersonRatingStep(const QSqlDatabase &db, int personId, const QString &year, const TRatingSums &sums);
// Step 8: the department rating, 0 when the rate total is missing, zero or negative.
long double DepartmentRatingStep(int personId, const QString &year, long double sum, long double stavka);
// Step 13: the head's rating from the unrounded department rating and the head's own R.
long double HeadRatingStep(int headId, const QString &year, long double rkaf, long double headR);
