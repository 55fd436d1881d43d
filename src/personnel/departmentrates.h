#pragma once
// Department rate totals (STAVKA_KAF): one row per department and teaching year, which the
// department rating divides by.
#include "db/coredb.h"
#include <QList>
#include <QString>
#include <QVariant>

struct TDepartmentRate {
    int DepartmentID = -1;
    QString DepartmentName;
    QString Year;
    QVariant Rate; // null: no row yet
};

class TDepartmentRates : public TCoreDB {
public:
    // The total of one department and year; null when there is no row.
    QVariant Rate(int aDepartmentID, const QString &aYear);
    // Every department that has staff posts, with its total for the year (null when missing).
    QList<TDepartmentRate> ForYear(const QString &aYear);
    // Inserts or replaces the total (a positive number); the unique key of department and year
    // keeps one row. Throws EKelvaroError for a value that is not positive.
    void SetRate(int aDepartmentID, const QString &aYear, double aRate);
    // Sum of the rates of the department's current posts: a suggestion for a missing total.
    double StaffRateSum(int aDepartmentID);
};
