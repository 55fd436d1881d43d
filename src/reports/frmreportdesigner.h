#pragma once
// The template designer: the template's text in an editor, a live preview filled with the loaded
// data, and the list of data sets, fields, variables and text objects to insert. Saving writes the
// template where it was found when that folder is writable, else a copy in the user's data folder,
// which the program then finds first.
#include "reportdefinition.h"
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTextBrowser;
class QTimer;
class QTreeWidget;

class TfrmReportDesigner : public QDialog {
    Q_OBJECT
public:
    TfrmReportDesigner(TReportDefinitionPtr definition, const QString &templatePath, const TReportData &data,
                       QWidget *parent = nullptr);

    // Where Save writes for this template path (the user's copy when the folder is read-only).
    static QString SaveTarget(const TReportDefinition &definition, const QString &loadedPath);
    // Writes the editor's text; false with a message shown on failure.
    bool Save();
    void UpdatePreview();

    QPlainTextEdit *memTemplate;
    QTextBrowser *txtPreview;
    QTreeWidget *tvFields;
    QLabel *lblStatus;

private:
    void InsertSelected();

    TReportDefinitionPtr FDefinition;
    QString FPath;
    TReportData FData;
    QTimer *FTimer;
};
