#pragma once
// "Визначення рейтингу кафедри" (TFormStavka) and the administrators' editor of department rate
// totals (TfrmStavkaKaf).
#include "departmentrates.h"
#include "ui/frmbase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TFormStavka : public TfrmBase {
    Q_OBJECT
public:
    explicit TFormStavka(QWidget *parent = nullptr);
    QLineEdit *edtYear = nullptr, *edtDepartment = nullptr, *edtRate = nullptr;
    QLineEdit *edtRatingKaf = nullptr, *edtRatingHead = nullptr;
    QPushButton *btnCalculate = nullptr, *btnClose = nullptr;
    void Calculate();

protected:
    void showEvent(QShowEvent *event) override;
};

class TfrmStavkaKaf : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmStavkaKaf(QWidget *parent = nullptr);
    QComboBox *cbYear = nullptr;
    QTableWidget *Grid = nullptr;
    QPushButton *btnSuggest = nullptr, *btnSave = nullptr, *btnClose = nullptr;

    void LoadYear();
    // Saves every filled rate of the grid in one transaction; a bad value names its department
    // and nothing is saved.
    bool Save();
    // Fills empty totals with the sum of the department's current staff rates.
    void Suggest();

private:
    QList<TDepartmentRate> FRows;
    TDepartmentRates FStore;
};

// Reads a rate typed with a decimal comma or point; false when it is not a number.
bool ParseRate(const QString &text, double &value);
