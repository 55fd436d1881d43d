#pragma once
// The person list both correction windows share: a surname box that searches a second after the
// last key (any part of the surname), a read-only grid of persons and a row count under it.
#include "ui/frmbase.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;
class QVBoxLayout;
class TQuery;
class TQueryGrid;
struct TGridColumn;

class TfrmPersonSearch : public TfrmBase {
    Q_OBJECT
public:
    QLineEdit *mc_edtFIO = nullptr;
    TQueryGrid *grdPersons = nullptr;
    QLabel *lblCount = nullptr;

    // Runs the pending search at once (the timer's work).
    void Search();

protected:
    TfrmPersonSearch(const QList<TGridColumn> &columns, QWidget *parent);
    // Opens the person query for a non-empty surname part.
    virtual void OpenPersons(TQuery &query, const QString &surnamePart) = 0;
    // Called after the person list changed (new search or reload).
    virtual void PersonsChanged() {}
    QVBoxLayout *MainLayout() const { return FMain; }
    // The person under the cursor, -1 when none (or the row has no key).
    int CurrentPersonId() const;

private:
    void ShowCount();

    QTimer *FTimer;
    QVBoxLayout *FMain;
};
