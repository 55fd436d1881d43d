#pragma once
// The window every template report derives from: its caption, the year selector of the derived
// windows, print (preview), export to Word (RTF), PDF, Excel and ODT, and the template designer
// behind the access code. What it builds comes from the report's definition, the same one that
// "kelvaro-admin report" uses.
#include "reportdefinition.h"
#include "reportexport.h"
#include "ui/frmbase.h"
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class QPushButton;

class TfrmReportBase : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmReportBase(TReportDefinitionPtr definition, QWidget *parent = nullptr);
    ~TfrmReportBase() override;

    // The steps of a build: true when the report is ready (or, without prepare, the template and
    // data are loaded for the designer).
    bool BuildReport(bool prepare, bool askBeforeLoading);

    virtual bool HasEmptyMandatoryFields();
    QString GetTemplateName() const { return FDefinition->TemplateName(); }
    virtual void InitFRVariables();
    virtual void onBeforeLoadData() {}
    virtual void onLoadDataSetData();
    // The parameters the window's controls give.
    virtual TReportParams CurrentParams() const;

    void Print();
    void Export(TExportFormat format);
    void DesignReport();

    // The access code of the designer ("Reports"/"DesignerCode" in the settings).
    static QString DesignerCode();

    const TReportData &Data() const { return FData; }
    const TReportDocument *Document() const { return FDocument.get(); }

    QLabel *lblFrmCaption;
    QComboBox *mc_cboxTeachYear;
    QLabel *mc_lblTeachYear;
    QAction *acClose, *actPrint, *actExpDoc, *actExpPDF, *actExpXLS, *actExpODT, *actDesignReport;

protected:
    QVBoxLayout *FParamsLayout; // derived windows add their inputs here

    TReportDefinitionPtr FDefinition;
    TReportData FData;
    QString FTemplatePath;
    std::unique_ptr<TReportTemplate> FTemplate;
    std::unique_ptr<TReportDocument> FDocument;

private:
    // Runs an action; errors are shown as "Помилка: " and the message.
    void Guarded(const std::function<void()> &work);
};
