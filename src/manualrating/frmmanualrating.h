#pragma once
// The manual rating windows of the menu "Облік": the person's own rating with the department average
// (TFormRejting_NPP), the department's members with their average (TFormRejting_SA) and the head
// rating (TFormRejting_ZAV_KAF). Each shows the logged-in person's values of the current teaching year
// and saves them after asking before a stored value is replaced.
#include "ui/frmbase.h"
#include <memory>

class QFormLayout;
class QHBoxLayout;

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TGridModel;
class TQuery;
class TQueryRowSource;

// What the three windows share: the year, the person's name and department, "Зберегти" and "Закрити".
class TFormManualRating : public TfrmBase {
    Q_OBJECT
public:
    TFormManualRating(const QString &objectName, const QString &caption, const QString &header, QWidget *parent);
    ~TFormManualRating() override;

    // Reads the person's values of the year into the window (also done when it is shown, for the
    // logged-in person and the current teaching year). Database errors are shown, not thrown.
    void Load(int personId, const QString &year);
    // "Зберегти"; true when a value was written.
    bool Save();

    int PersonID() const { return FPersonID; }
    QLineEdit *edtYear = nullptr;
    QLineEdit *edtFIO = nullptr;
    QLineEdit *edtDepartment = nullptr;
    QPushButton *btnSave = nullptr, *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    virtual void LoadValues() = 0;
    // Writes the window's value; false when the user declined to replace the stored one.
    virtual bool SaveValues() = 0;

    // A read-only value field in the window's form.
    QLineEdit *AddField(const char *name, const QString &label, bool readOnly = true);
    // A button in the row above "Зберегти".
    QPushButton *AddButton(const char *name, const QString &caption);
    // The replace question; true on "Так".
    bool ConfirmReplace();
    // The main window's rating panel shows what is stored now.
    void RefreshPanel();
    // The engine writes the department and head ratings of the head's year; the question first.
    bool SaveHeadRatings();
    // "Зберегти" enabled for the head of the department only.
    void ShowHeadOnlySave();
    QWidget *Body() const { return FBody; }

    int FPersonID = -1;
    QString FYear;

private:
    QWidget *FBody = nullptr;
    QFormLayout *FForm = nullptr;
    QHBoxLayout *FTools = nullptr;
    bool FShown = false;
};

// "Визначення рейтингу зав.каф.": 0.3 x the department rating + the head's own rating; saved by the
// engine for the head only.
class TFormRejting_ZAV_KAF : public TFormManualRating {
    Q_OBJECT
public:
    explicit TFormRejting_ZAV_KAF(QWidget *parent = nullptr);
    QLineEdit *edtR = nullptr, *edtRkaf = nullptr, *edtRzk = nullptr;
    QPushButton *btnReadR = nullptr, *btnReadRkaf = nullptr, *btnCalc = nullptr;
    void Recalc();

protected:
    void LoadValues() override;
    bool SaveValues() override;
};

// "Визначення рейтингу": the sum of the three category ratings, saved as the person's own R.
class TFormRejting_NPP : public TFormManualRating {
    Q_OBJECT
public:
    explicit TFormRejting_NPP(QWidget *parent = nullptr);
    QLineEdit *edtStavka = nullptr;
    QLineEdit *edtRnm = nullptr, *edtRni = nullptr, *edtRov = nullptr, *edtR = nullptr;
    QPushButton *btnSum = nullptr, *btnReport = nullptr;
    void Recalc();

protected:
    void LoadValues() override;
    bool SaveValues() override;
};

// "Визначення середнього значення рейтингів": the department's members ranked by rating, their average,
// and the department rating as stored; "Зберегти" has the engine store it (the head only).
class TFormRejting_SA : public TFormManualRating {
    Q_OBJECT
public:
    explicit TFormRejting_SA(QWidget *parent = nullptr);
    ~TFormRejting_SA() override;
    QTableView *Grid = nullptr;
    QLineEdit *edtSum = nullptr, *edtAverage = nullptr, *edtRkaf = nullptr;
    QPushButton *btnExport = nullptr;
    TGridModel *Model = nullptr;

protected:
    void LoadValues() override;
    bool SaveValues() override;

private:
    QSortFilterProxyModel *FProxy = nullptr;
    std::unique_ptr<TQuery> FQuery;
    std::unique_ptr<TQueryRowSource> FSource;
};
