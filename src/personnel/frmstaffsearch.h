#pragma once
// The staff search windows: search by surname or by department, a read-only result grid with
// navigation, and the found-count notice. Each window names its list, its columns and the
// buttons that act on the current row.
#include "staffsearch.h"
#include "activities/recordviews/gridmodel.h"
#include "ui/frmbase.h"
#include <memory>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableView;

// Paints the account-state cells: light green for a current account, light red otherwise.
class TStaffGridModel : public TGridModel {
    Q_OBJECT
public:
    using TGridModel::TGridModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class TFormStaffSearch : public TfrmBase {
    Q_OBJECT
public:
    TFormStaffSearch(TStaffList list, const QString &caption, const QList<TGridColumn> &columns,
                     QWidget *parent = nullptr);
    ~TFormStaffSearch() override;

    QCheckBox *cbBySurname = nullptr;
    QLineEdit *edtSurname = nullptr;
    QPushButton *btnSearchSurname = nullptr;
    QCheckBox *cbByDepartment = nullptr;
    QLineEdit *edtDepartment = nullptr;
    QPushButton *btnPickDepartment = nullptr;
    QPushButton *btnSearchDepartment = nullptr;
    QTableView *Grid = nullptr;
    QPushButton *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr;
    QPushButton *btnRefresh = nullptr, *btnClose = nullptr;

    // Sets the department a department search uses (the picker does the same).
    void SetDepartment(int aID, const QString &aName);
    int DepartmentID() const { return FDepartmentID; }
    // Runs a search and shows the found-count notice; false when it was refused or failed.
    bool Search(TStaffSearchMode mode);
    // Re-runs the last search ("обновити"); nothing when there was none.
    bool Refresh();
    int RowCount() const;
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // A field of the current row (null when there is none).
    QVariant CurrentValue(const QString &field) const;
    QVariant Value(int row, const QString &field) const;

protected:
    // A button in the row of the window's own actions.
    QPushButton *AddAction(const QString &text, const QString &name);
    void showEvent(QShowEvent *event) override;
    void SetModeChoice(bool bySurname);

private:
    void PickDepartment();

    TStaffList FList;
    TQuery FQuery;
    std::unique_ptr<TQueryRowSource> FSource;
    TStaffGridModel *FModel = nullptr;
    QHBoxLayout *FActions = nullptr;
    int FDepartmentID = -1;
    bool FHasSearch = false;
    TStaffSearchMode FLastMode = TStaffSearchMode::smSurname;
    QString FLastSurname;
    int FLastDepartment = -1;
};
