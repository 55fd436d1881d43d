#pragma once
// The administrators' window that sets one of the three cut-off dates.
#include "cutoffs.h"
#include <QDialog>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;

enum TTypeTime4 { ttTime4, ttPollTime4P, ttTime4Reg };

class TfrmTime4 : public QDialog {
    Q_OBJECT
public:
    TfrmTime4(QWidget *AOwner, TTypeTime4 aTypeTime4);

    TTypeTime4 TypeTime4() const { return FTypeTime4; }
    TBaseTime4 &Time4() { return *FTime4; }
    QDateEdit *DateEdit() const { return dtTime4; }
    // Ticked when a cut-off date is set; unticked, saving clears the cut-off.
    QCheckBox *SetBox() const { return chkTime4; }
    // The date Save() writes; invalid for no cut-off.
    QDate PickedDate() const;
    QString LabelText() const;
    // Writes the picked date, or clears the cut-off; false when refused or failed.
    bool Save();

    // The action behind each mode.
    static QString ActionName(TTypeTime4 type);
    // Opens the window modally after the rights check; a date that cannot be read is reported.
    static void Execute(QWidget *parent, TTypeTime4 type);

private:
    static QDate NoDate();
    void ShowDate(const QDate &date);

    TTypeTime4 FTypeTime4;
    std::unique_ptr<TBaseTime4> FTime4;
    QDateEdit *dtTime4;
    QLabel *lblTime4;
    QCheckBox *chkTime4;
};
