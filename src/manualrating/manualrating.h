#pragma once
// The manual rating windows' data: the person's own rating read and saved by hand (TFormRejting_NPP),
// the department average over distinct persons shown by TFormRejting_SA, and the department and head
// ratings that TFormRejting_SA and TFormRejting_ZAV_KAF save. Those two have one definition, the
// rating engine's, and only the head of the department writes them. Every value is bound; each save
// is one transaction.
#include "views/ratinglist.h"
#include <QString>
#include <functional>
#include <optional>

class TQuery;

// The stored rating a window writes: the person's R, the department R_kaf, the head R_zavkaf.
enum class TManualTable { mtPerson, mtDepartment, mtHead };

// A field's number: empty or unreadable text counts 0.
double ManualFieldValue(const QString &text);
// Fixed notation with two decimals and the decimal comma ("47,20").
QString FormatFixed2(double value);
// 0.3 x the department rating + the person's own rating.
double HeadRatingOf(double r, double rKaf);
// sum / persons, 0 when there are no persons.
double AverageOf(double sum, int persons);

// Name, department and rate of the person's first post row (empty texts when there is none).
struct TManualHeader {
    QString FIO, Department, Stavka;
    int DepartmentID = -1;
};
TManualHeader ReadManualHeader(int personId);

// R and R_kaf of the person and year, present only when both rows exist.
struct THeadInputs {
    std::optional<double> R, RKaf;
};
THeadInputs ReadHeadInputs(int personId, const QString &year);

// R_n_m, R_n_i, R_o_v of the person and year (absent values: nullopt).
struct TCategoryRatings {
    std::optional<double> NM, NI, OV;
};
TCategoryRatings ReadCategoryRatings(int personId, const QString &year);

// True when the rating engine names the person as the head of their own department: the one person
// who writes the department's and the head's rating rows.
bool IsDepartmentHead(int personId);

// The sum of R of the year over persons with a post in the department, and the number of distinct
// persons with a post there (namesakes stay apart).
struct TDepartmentSum {
    double Sum = 0;
    int Persons = 0;
    double Average() const { return AverageOf(Sum, Persons); }
};
TDepartmentSum DepartmentSum(int departmentId, const QString &year);

// TFormRejting_SA: the user's department (the first post row with a rating of the year), the members
// ranked by rating (one statement), the sum over that department and the average over the distinct
// persons of all the user's departments.
struct TDepartmentAverage {
    int DepartmentID = -1;
    QString Department;
    double Sum = 0;
    int Persons = 0;
    double Average() const { return AverageOf(Sum, Persons); }
};
TDepartmentAverage ReadDepartmentAverage(int personId, const QString &year);
// Sets the member list's statement and binds it; the caller opens the query.
void PrepareMembersQuery(TQuery &query, int departmentId, const QString &year);
// The member grid's columns with their captions (the window and the headless report).
const QList<TListColumn> &MembersColumns();

// The stored value of the person and year: nullopt when there is no row or it is NULL.
std::optional<double> StoredManualValue(TManualTable table, int personId, const QString &year);

enum class TManualSave { msSaved, msDeclined };
// Writes the value into the person's own REJTING_NPP row of the year (the other tables are refused), or inserts the row (its key from the database).
// When a value is stored already, confirmReplace is asked first, outside the transaction; false leaves
// everything as it was.
TManualSave SaveManualValue(TManualTable table, int personId, const QString &year, double value,
                            const std::function<bool()> &confirmReplace);

// The department rating of the year as stored in the row of the head the engine names for the
// person's department; nullopt when there is no head or no row.
std::optional<double> StoredDepartmentRating(int personId, const QString &year);

// The text shown when someone other than the head tries to write the department or head rating.
QString OnlyHeadWritesText();

// "Зберегти" of TFormRejting_SA and TFormRejting_ZAV_KAF: the engine computes and stores the
// department rating (sum / rates) and the head rating (0.3 x that + R) of the year in the head's rows,
// one row each per head and year. Refused with OnlyHeadWritesText() for anyone but the head; when
// either value is stored already, confirmReplace is asked first.
TManualSave SaveDepartmentRatings(int personId, const QString &year, const std::function<bool()> &confirmReplace);
