#pragma once
// Adds a specialty of the fixed branch of science and, when needed, a new group of specialties.
#include "dictionaries.h"
#include "ui/mandatory.h"
#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;

// Raised when the chosen group cannot be mapped to the group list.
class EArgumentError : public EKelvaroError {
public:
    using EKelvaroError::EKelvaroError;
};

class TfrmSpecialtyAdd : public QDialog {
    Q_OBJECT
public:
    // Every specialty and group added here belongs to this branch of science.
    static constexpr int BranchScienceID = 26;

    explicit TfrmSpecialtyAdd(QWidget *parent = nullptr);

    // Mandatory controls in the order of the check.
    static const TMandatoryFields &MandatoryFields();

    // Asks for one line of text; false when the user cancelled. Tests replace it.
    using TInputQuery = std::function<bool(QWidget *parent, const QString &caption, const QString &prompt,
                                           QString &value)>;
    static void SetInputQuery(TInputQuery query);

    bool IsChanged() const { return FChanged; }

    QLineEdit *edtBranchScience = nullptr;
    QComboBox *cboxGroupSpecialties = nullptr;
    QLineEdit *edtSpecialties = nullptr;
    QComboBox *cboxAcademicsRanks = nullptr;
    QLineEdit *edtAcademicsRanksAbbr = nullptr;
    QAction *acAddGroupSpecialties = nullptr;
    QPushButton *btnAddGroupSpecialties = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;

public slots:
    // Asks for a group name and adds the group unless the branch already has it.
    void AddGroupSpecialties();
    // Checks the mandatory fields and stores the specialty; closes with OK once it is stored.
    // Returns true when the window was closed with OK.
    bool SaveSpecialty();
    // Closing with unsaved changes offers to save them first; the window closes either way.
    void reject() override;

private:
    void LoadDictionaries();
    void FillGroups();

    TDBBranchScience FBranchScience;
    TDBGroupSpecialties FGroupSpecialties;
    TDBAcademicsRanks FAcademicsRanks;
    TDBSpecialties FSpecialties;
    bool FChanged = false;
};
