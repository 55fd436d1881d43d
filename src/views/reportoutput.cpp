/*
 * Loads the definition's template, adds the global variables to the data and prepares one document
 * from both. A preview paints that document on request inside a modal print-preview dialog. RTF or
 * PDF output asks for a file name, exports the same document with the data, then shows the export
 * message.
 */
#include "reportoutput.h"
#include "access/modalrunner.h"
#include "reports/reportexport.h"
#include "ui/gridexport.h"
#include "ui/messagedialog.h"
#include <QPrintPreviewDialog>
#include <QPrinter>

void OutputReport(QWidget *parent, const TReportDefinition &definition, TReportData data, TReportOutput output)
{
    const TReportTemplate tmpl = LoadReportTemplate(definition);
    AddGlobalVariables(data);
    const auto document = PrepareReport(definition, tmpl, data);
    if (output == TReportOutput::roPreview) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(definition.Caption());
        document->ApplyPageLayout(&printer);
        QPrintPreviewDialog preview(&printer, parent);
        preview.setObjectName(QStringLiteral("frmReportPreview"));
        preview.setWindowTitle(definition.Caption());
        preview.resize(1200, 700);
        const TReportDocument *doc = document.get();
        // The lambda holds a raw pointer, which stays valid because document lives in this scope
        // until RunModal returns.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [doc](QPrinter *p) { doc->Paint(p); });
        RunModal(&preview);
        return;
    }
    const bool rtf = output == TReportOutput::roRtf;
    const QString path = AskExportFileName(parent, definition.Name(), {rtf ? QStringLiteral("Word (*.rtf)") : QStringLiteral("PDF (*.pdf)")});
    if (path.isEmpty())
        return;
    ExportReport(*document, data, rtf ? TExportFormat::efRtf : TExportFormat::efPdf, path);
    ShowInformation(ExportDoneMessage(), parent);
}
