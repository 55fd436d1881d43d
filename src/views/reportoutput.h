#pragma once
// Printing and exporting a report of a list or rating sheet: the template of a definition filled
// with data, then the preview or a file the user names, ending with the program's export message.
#include "reports/reportdefinition.h"

class QWidget;

enum class TReportOutput { roPreview, roRtf, roPdf };

// Throws EKelvaroError (ETemplateMissing for a missing template) before anything is shown.
void OutputReport(QWidget *parent, const TReportDefinition &definition, TReportData data, TReportOutput output);
