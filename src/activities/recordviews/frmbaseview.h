#pragma once
// The list window of the record views: a numbered, read-only grid of the rows a server table
// function returns, coloured by the record's age and the parity of its number.
#include "db/query.h"
#include "gridmodel.h"
#include "ui/frmbase.h"
#include <QColor>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

class QAction;
class QHBoxLayout;
class QLabel;
class QTableView;
class QToolButton;
class QVBoxLayout;
class TfrmBaseView;

// Draws each grid cell through the window's DrawCell.
class TViewCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TViewCellDelegate(TfrmBaseView *form);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TfrmBaseView *FForm;
};

class TfrmBaseView : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseView(QWidget *parent = nullptr);

    // Creation step: busy window "Завантаження даних", PrepareQuery, and the query opened when it
    // has SQL text. Runs once (CreateView runs it; showing the window runs it when nobody did).
    virtual void InitView();
    bool IsViewInitialised() const { return FViewInitialised; }

    // Colours one grid cell (background by Color and "№", black text).
    virtual void DrawCell(QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Puts the SQL text and parameters into qryInfo; nothing in the base.
    virtual void PrepareQuery() {}

    // Background of a row: Color = 1 marks a past record; the number's parity alternates the shade;
    // the selected row is drawn on its own colour.
    static QColor CellColor(int color, int number, bool selected);

    // Reopens the query and puts the cursor back on the row of the same number (else the first).
    // Throws the query's error after restoring the window.
    virtual void Refresh();

    // Grid cursor: the current row, -1 when there is none.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // A field of the current row; Null when there is no row.
    QVariant CurrentValue(const QString &field) const;
    // Moves to the first row whose field's text equals value (case-insensitive); false when none.
    bool Locate(const QString &field, const QString &value);

    TGridModel *Model() const { return FModel; }

    TQuery qryInfo;
    QLabel *lblAuthName;
    QTableView *grdNIView;
    QAction *acRefresh;
    QAction *acClose;
    QAction *acExport; // the grid to CSV or XLSX
    QToolButton *btnRefresh;
    QToolButton *btnExport;
    QToolButton *btnClose;

protected:
    void showEvent(QShowEvent *event) override;
    // Data-bound controls keep what the current row holds; showing the window does not clear them.
    void ResetContent() override {}
    // The current row changed (also after the rows were reloaded).
    virtual void CurrentRowChanged() {}
    // Runs an action's work; an error is shown as "Помилка: " and the message.
    void Guarded(const std::function<void()> &work);
    // Opens qryInfo again with the model told about it.
    void ReopenQuery();
    // Hides the hidden columns and sizes the others (after every reset of the model).
    void ApplyColumns();
    static QToolButton *MakeButton(QAction *action, QWidget *parent);

    TQueryRowSource FQuerySource{&qryInfo};
    TGridModel *FModel;
    QVBoxLayout *FMainLayout;
    QHBoxLayout *FButtonLayout;
    bool FViewInitialised = false;
};

// Creates a view window and runs its creation step.
template <class T, class... Args>
T *CreateView(Args &&...args)
{
    std::unique_ptr<T> form(CreateForm<T>(std::forward<Args>(args)...));
    form->InitView();
    return form.release();
}
