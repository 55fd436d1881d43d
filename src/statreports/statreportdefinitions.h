#pragma once
// The statistical reports as named definitions ("kelvaro-admin report --name TFormZvit6 ..."), so the
// windows and the headless tool print the same thing from the same parameters.
#include "reports/reportdefinition.h"
#include "statreportdata.h"

inline const QString KindKey = QStringLiteral("kind");     // nm, ni, ov
inline const QString RangeKey = QStringLiteral("range");   // all, max, min
inline const QString CountKey = QStringLiteral("count");   // N of the limited ranges
inline const QString FromKey = QStringLiteral("from");     // dd.MM.yyyy or yyyy-MM-dd
inline const QString ToKey = QStringLiteral("to");
inline const QString StepKey = QStringLiteral("step");
inline const QString ChoiceKey = QStringLiteral("choice"); // faculty (ID_SP) or post subtype (Id_DPPU_2)

QString WorkKindKey(TWorkKind kind);
QString RangeKeyOf(TRange range);
// A date parameter as the tool takes it; an invalid date for a text that is none.
QDate ParseReportDate(const QString &text);

// The definition serving these parameters (a variant of the named report where it has several);
// wordExport picks the Word template of a report that has its own. Throws EKelvaroError.
TReportDefinitionPtr StatReportDefinition(const QString &name, const TReportParams &params, bool wordExport = false);
