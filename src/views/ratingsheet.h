#pragma once
// The rating sheet of one person for one teaching year: the header (current post), the records of
// the three categories, the category ratings with their coefficients, the overall rating and the
// department and head ratings, as nine data sets named the way each sheet window's template reads them.
#include "reports/reportdefinition.h"

enum class TSheetWindow { swPerson, swCafedra, swFacultet, swUniversity };

struct TSheetNames {
    QString Header, NavMet, NavMetR, NauiNov, NauiNovR, OrgVyx, OrgVyxR, Rejtings, Rkaf;
};
TSheetNames SheetNames(TSheetWindow window);
QString SheetWindowName(TSheetWindow window); // the window's class name
QString SheetCaption(TSheetWindow window);
QString SheetTemplate(TSheetWindow window);   // below "Reports-FR"
// The text object every sheet template shows the year in.
inline const QString SheetYearObject = QStringLiteral("frxDBDataset_NAVMET_Per1Teach_years");

TReportData LoadRatingSheet(TSheetWindow window, int personId, const QString &year);

// The definition a sheet window prints through and "kelvaro-admin report" runs (--param person=ID).
TReportDefinitionPtr SheetDefinition(TSheetWindow window);
