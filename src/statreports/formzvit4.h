#pragma once
// "Звіт №4": the persons of the whole university, a faculty or a department with their ratings for a
// year, in a sortable grid that prints through the "Zvit4.fr3" template and exports to CSV or XLSX.
#include "zvit4report.h"
#include "reports/reportdefinition.h"
#include "ui/frmbase.h"
#include "views/histogramdata.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TQueryGrid;

class TFormZvit4 : public TfrmBase {
    Q_OBJECT
public:
    explicit TFormZvit4(QWidget *parent = nullptr);

    QComboBox *YearBox() const { return FYear; }
    QComboBox *ScopeBox() const { return FScope; }
    QComboBox *FacultyBox() const { return FFaculty; }
    QComboBox *DepartmentBox() const { return FDepartment; }
    QCheckBox *KindCheck(int i) const { return FKinds[i]; }
    QCheckBox *GroupCheck(int i) const { return FGroups[i]; }
    QButtonGroup *RangeGroup() const { return FRange; }
    TQueryGrid *Grid() const { return FGrid; }
    QLabel *CountLabel() const { return FCount; }

    TZvit4Options Options() const;
    // "go": checks the inputs (the first missing one is shown) and fills the grid; false when nothing
    // was loaded.
    bool Go();
    // "Друкувати": the grid's rows through the template, in the preview.
    void Print();
    // "Експорт": the grid's visible columns to a CSV or XLSX file.
    void Export();

protected:
    // The base empties the inputs when the window is shown; every kind and group starts chosen.
    void ResetContent() override;

private:
    void ScopeChanged();
    void FacultyChosen();
    void ShowKindColumns();

    QComboBox *FYear;
    QComboBox *FScope;
    QComboBox *FFaculty;
    QComboBox *FDepartment;
    QCheckBox *FKinds[3];
    QCheckBox *FGroups[3];
    QButtonGroup *FRange;
    TQueryGrid *FGrid;
    QLabel *FCount;
    QPushButton *FbtnPrint;
    QPushButton *FbtnExport;
    TZvit4Options FShown; // the options of the rows in the grid
};

const TReportDefinition &Zvit4Definition();
