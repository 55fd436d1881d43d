#pragma once
// Self-registration of a new staff member on three pages: passport data, education, workplace.
#include "ui/mandatory.h"
#include "dictionaries/dictionaries.h"
#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class TfrmRegistration : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRegistration(QWidget *parent = nullptr);

    static const TMandatoryFields &MandatoryFields();

    // Pickers of the specialty and the workplace; tests replace them. They return the chosen
    // identifier, or nothing when the picker was cancelled.
    using TPicker = std::function<std::optional<int>(QWidget *parent)>;
    static void SetPickers(TPicker specialty, TPicker subdivision);

    // Page 1
    QLineEdit *edtLogin = nullptr;
    QLineEdit *edtPassOne = nullptr;
    QLineEdit *edtPassTwo = nullptr;
    QRadioButton *rbMale = nullptr;
    QRadioButton *rbFemale = nullptr;
    QLineEdit *edtLastName = nullptr;
    QLineEdit *edtFirstName = nullptr;
    QLineEdit *edtMiddleName = nullptr;
    QLineEdit *edtRestoreStr = nullptr;
    QDateEdit *dtBirthDate = nullptr;
    QLineEdit *edtEmail = nullptr;
    QLineEdit *edtPhone = nullptr;
    QLineEdit *edtAddress = nullptr;
    // Page 2
    QComboBox *cboxScientificDegrees = nullptr;
    QPushButton *btnSpecialty = nullptr;
    QLineEdit *edtSpecialty = nullptr;
    QLineEdit *edtSpecialtyAbbr = nullptr;
    QLineEdit *edtGroupSpecialties = nullptr;
    QLineEdit *edtBranchScience = nullptr;
    QComboBox *cboxAcademicRank = nullptr;
    // Page 3
    QComboBox *cBoxPostType = nullptr;
    QComboBox *cBoxPostSubType = nullptr;
    QComboBox *cBoxScopeActivity = nullptr;
    QPushButton *btnPost = nullptr;
    QLineEdit *edtPost = nullptr;
    QLineEdit *edtPostCode = nullptr;
    QComboBox *cBoxRate = nullptr;
    // Navigation
    QStackedWidget *Pages = nullptr;
    QPushButton *btnPage[3] = {};
    QPushButton *btnNext = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;

    int FSpecialtiesID = -1;
    int FSubdivisionID = -1;
    bool IsSaved() const { return FSaved; }

public slots:
    void NextClick();
    void BackClick();
    void SaveClick();
    void SpecialtyClick();
    void PostClick();

protected:
    // Closing unsaved asks first (the window's close button comes here too).
    void reject() override;

private:
    void LoadDictionaries();
    // The first-page checks in their order; shows the message of the first failure.
    bool CheckFirstPage();
    void ShowPage(int index);
    void DegreeChanged(int index);
    void PostTypeChanged(int index);
    void PostSubTypeChanged(int index);
    void ShowSpecialty(int specialtyID);
    bool ConfirmClose();
    int SelectedID(const QComboBox *box) const;

    TDBScientificDegrees FDegrees;
    TDBAcademicsRanks FRanks;
    TDBRate FRates;
    TDBPostType FPostTypes;
    TDBPostSubType FPostSubTypes;
    TDBScopeActivity FScopes;
    bool FSaved = false;
};
