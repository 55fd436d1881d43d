#pragma once
// "Рейтинговий список НППів за видами роботи": the report builder. The user picks leaf kinds of the
// three category trees and up to four filters, and gets per person the number of records of each kind.
#include "reportbuilder.h"
#include "reports/reportdefinition.h"
#include "ui/frmbase.h"
#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TForm43 : public TfrmBase {
    Q_OBJECT
public:
    explicit TForm43(QWidget *parent = nullptr);

    QComboBox *CategoryBox() const { return FCategory; }
    QTreeWidget *Tree() const { return FTree; }
    QListWidget *FieldBox() const { return FFieldBox; }
    const TReportFieldList &Fields() const { return FFields; }
    QCheckBox *FilterCheck(int i) const { return FChecks[i]; }   // department, rank, degree, post
    QComboBox *FilterBox(int i) const { return FBoxes[i]; }      // the same order
    QComboBox *FacultyBox() const { return FFaculty; }

    // "Додати" on a node: only a node without children becomes a field; false when nothing was added.
    bool AddNode(QTreeWidgetItem *item);
    void ClearFields();
    // The filters that are on with their chosen names (a filter whose list has no choice stays off).
    TReportFilters Filters() const;
    // "Сформувати Звіт": the checks, the data, the preview. Returns the data it previewed (tests).
    std::optional<TReportData> BuildReport();

    // The preview step (tests replace it so no window opens).
    using TPreview = std::function<void(QWidget *, const TReportData &)>;
    static void SetPreview(TPreview preview);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadTree();
    void LoadFilterLists();
    void FacultyChosen();

    QComboBox *FCategory;
    QTreeWidget *FTree;
    QListWidget *FFieldBox;
    QComboBox *FFaculty;
    QCheckBox *FChecks[4];
    QComboBox *FBoxes[4];
    QPushButton *FbtnAdd;
    QList<TBuilderKind> FKinds;
    QList<TSubdivisionName> FFaculties;
    TReportFieldList FFields;
};

// The report definition behind the window, also built by "kelvaro-admin report --name TForm43".
const TReportDefinition &Zvit7Definition();
