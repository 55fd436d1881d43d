#pragma once
// The data of the report windows on the report base: one statement per data set, values bound.
#include "reportdefinition.h"
#include <QDate>

// Completed years on a day (the birthday not yet reached this year does not count); -1 for no date.
int CompletedYears(const QDate &birth, const QDate &on);

// The where-condition the material check boxes add: " AND ( NAUINOV.Work_kind = :Param_chkBook OR
// NAUINOV.Work_kind = :Param_chkMetod)" for the boxes given in order; empty for none.
QString MaterialCondition(const QStringList &checkedBoxes);

struct TMaterialBox {
    const char *Name;
    QString Caption;
};
// The check boxes of "Вибір матеріалу:" in the window's order; the caption is also the value
// compared with NAUINOV.Work_kind.
const QList<TMaterialBox> &MaterialBoxes();

TReportData LoadStaffRatingUni(const TReportParams &params);
TReportData LoadRatingKaf(const TReportParams &params);
TReportData LoadQuantRollMater(const TReportParams &params);
