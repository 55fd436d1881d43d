#pragma once
// Building a report from its definition and writing it out: the steps the report windows and
// "kelvaro-admin report" share.
#include "reportdefinition.h"
#include "reportdocument.h"
#include "ui/gridexport.h"
#include <memory>

// The template of a definition, read and parsed. Throws ETemplateMissing with the program's message
// when the file is missing, EKelvaroError when it cannot be read or its page settings are wrong.
TReportTemplate LoadReportTemplate(const TReportDefinition &definition, QString *path = nullptr);

// Fills the template; throws EKelvaroError naming the template when its tags do not parse.
std::unique_ptr<TReportDocument> PrepareReport(const TReportDefinition &definition, const TReportTemplate &tmpl,
                                               const TReportData &data);

enum class TExportFormat { efPdf, efRtf, efOdt, efXlsx, efCsv };
// By the file's extension; false for one we do not write.
bool ExportFormatOf(const QString &path, TExportFormat *format);

// Writes the report; throws EKelvaroError on failure. PDF, RTF and ODT carry the laid-out document,
// XLSX every data set (one sheet each), CSV the first data set.
void ExportReport(const TReportDocument &document, const TReportData &data, TExportFormat format, const QString &path);

// A data set as a table export writes it: the captions the report's table gives the fields (else the
// data set's own), and columns of ISO date texts as dates.
TExportTable ExportTableOf(const TReportDataSet &set, const QMap<QString, QString> &templateCaptions);
