#pragma once
// The printed histogram: one page of bars (30) as the report engine's horizontal chart, with its
// title, year and page. The chart windows print through it, and kelvaro-admin report builds it.
#include "histogramdata.h"
#include "reports/reportdefinition.h"

inline const QString SubdivisionKey = QStringLiteral("Subdivision");
inline const QString PageKey = QStringLiteral("Page");

// The report data of the given bars (one page) with its title and page label.
TReportData HistogramReportData(const QString &title, const QString &year, const QString &pageLabel,
                                const QList<THistogramBar> &bars);
// The definition registered under a chart window's class name.
TReportDefinitionPtr HistogramDefinition(const QString &windowName);
