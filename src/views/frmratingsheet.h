#pragma once
// The four rating-sheet windows: the logged-in person's own sheet, a person of the user's
// department, of the user's faculty, or of any subdivision; each prints the sheet through its template.
#include "ratingsheet.h"
#include "ui/frmbase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormRatingSheet : public TfrmBase {
    Q_OBJECT
public:
    TFormRatingSheet(TSheetWindow window, QWidget *parent);

    QComboBox *cbYear = nullptr;
    QComboBox *cbDepartment = nullptr; // department and faculty windows
    QLineEdit *edtSubdivision = nullptr; // university window
    QPushButton *btnSubdivision = nullptr;
    QComboBox *cbPerson = nullptr;     // all but the person window
    QLabel *lblHeader = nullptr;
    QPushButton *btnPrint = nullptr, *btnDoc = nullptr, *btnPdf = nullptr, *btnClose = nullptr;

    // The person the sheet is for, -1 when none is chosen.
    int PersonID() const;
    void Output(int output);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadDepartments();
    void LoadPersons();
    void ChooseSubdivision();
    void ShowHeader();

    TSheetWindow FWindow;
    int FSubdivisionID = -1;
    bool FLoaded = false;
};

class TFormRejting_View_Person : public TFormRatingSheet {
    Q_OBJECT
public:
    explicit TFormRejting_View_Person(QWidget *parent = nullptr) : TFormRatingSheet(TSheetWindow::swPerson, parent) {}
};
class TFormRejting_View_Cafedra : public TFormRatingSheet {
    Q_OBJECT
public:
    explicit TFormRejting_View_Cafedra(QWidget *parent = nullptr) : TFormRatingSheet(TSheetWindow::swCafedra, parent) {}
};
class TFormRejting_View_Facultet : public TFormRatingSheet {
    Q_OBJECT
public:
    explicit TFormRejting_View_Facultet(QWidget *parent = nullptr) : TFormRatingSheet(TSheetWindow::swFacultet, parent) {}
};
class TFormViewRejting : public TFormRatingSheet {
    Q_OBJECT
public:
    explicit TFormViewRejting(QWidget *parent = nullptr) : TFormRatingSheet(TSheetWindow::swUniversity, parent) {}
};
