#pragma once
// Report 4 without a window: the persons of a scope with a rating row for a year, their four ratings,
// names, department and faculty, best first.
#include "reports/reportdata.h"
#include <QString>

class TQuery;

enum class TZvit4Scope { zsAll = 0, zsFaculty = 1, zsDepartment = 2 };
// "Всі": every person; "Мінімальні": the persons whose R is below the average R of the persons listed
// for the same scope and groups; "Середнє": those at or above that average.
enum class TZvit4Range { zrAll = 0, zrBelowAverage = 1, zrAverageAndAbove = 2 };

struct TZvit4Options {
    QString Year;
    TZvit4Scope Scope = TZvit4Scope::zsAll;
    int FacultyId = -1;
    int DepartmentId = -1;
    // The kinds of work whose ratings are listed: teaching-methodological, scientific-innovative,
    // organisational-educational (R is always listed).
    bool Kinds[3] = {true, true, true};
    // The staff groups by post type: internal part-timers (3), full-time staff (1), external
    // part-timers (2), in the order of the window.
    bool Groups[3] = {true, true, true};
    TZvit4Range Range = TZvit4Range::zrAll;
};

// The captions of the window's choices, in order.
QStringList Zvit4ScopeNames();
QStringList Zvit4KindNames();
QStringList Zvit4GroupNames();
QStringList Zvit4RangeNames();

// The first missing input as the window reports it; empty when the options can run.
QString Zvit4Problem(const TZvit4Options &options);

// Opens the statement on the query (closed first); a person is listed once, by their first current
// post that lies in the scope and belongs to a chosen group. Throws EKelvaroError.
void OpenZvit4(TQuery &query, const TZvit4Options &options);

// The grid's fields and captions, in order; the kinds not chosen are left out.
QStringList Zvit4Fields(const TZvit4Options &options);
QString Zvit4Caption(const QString &field);

// The data set "frxDBDataset_Zvit4" with the fields of Zvit4Fields, and "MyMemo" := the year.
TReportData LoadZvit4Report(const TZvit4Options &options);
