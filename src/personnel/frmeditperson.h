#pragma once
// "Користувач.Редагування": the signed-in person's own card in three tabs (passport, education,
// place of work). Each tab is viewed until "Редагувати" and saved by its own "Змінити".
#include "personcard.h"
#include "ui/frmbase.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TFormEditPerson : public TfrmBase {
    Q_OBJECT
public:
    explicit TFormEditPerson(int aPersonID, QWidget *parent = nullptr);

    QTabWidget *pcMain = nullptr;
    // Passport.
    QLineEdit *edtLogin = nullptr, *edtPassword = nullptr, *edtPassword2 = nullptr, *edtPhrase = nullptr;
    QLineEdit *edtSurname = nullptr, *edtName = nullptr, *edtPatronymic = nullptr, *edtPhone = nullptr;
    QRadioButton *rbMale = nullptr, *rbFemale = nullptr;
    QDateEdit *dtBirth = nullptr;
    // Education.
    QComboBox *cbDegree = nullptr, *cbRank = nullptr;
    QLineEdit *edtGroup = nullptr, *edtSpecialty = nullptr, *edtBranch = nullptr, *edtSpecialtyCode = nullptr;
    QPushButton *btnSpecialty = nullptr;
    // Place of work.
    QLineEdit *edtWork = nullptr, *edtWorkCode = nullptr;
    QPushButton *btnSubdivision = nullptr;
    QComboBox *cbRate = nullptr, *cbPostType = nullptr, *cbPostSubType = nullptr, *cbScope = nullptr;
    // Per tab: "Редагувати", "Змінити", "Відміна".
    QPushButton *btnEdit[3] = {}, *btnSave[3] = {}, *btnCancel[3] = {};
    QPushButton *btnPrev = nullptr, *btnNext = nullptr, *btnRefresh = nullptr, *btnClose = nullptr;
    QPushButton *btnHistory = nullptr; // "Історія змін" of the person and everything that is theirs

    // Reloads the person and returns every tab to viewing.
    void Reload();
    // Puts a tab into editing after the question; false on "Ні".
    bool EditTab(int tab);
    // The saves of the three tabs; false when refused, declined or failed (the data stay unchanged).
    bool SavePassport();
    bool SaveEducation();
    bool SavePost();
    // The specialty chosen in the tree (as the tree's OK would set it).
    void SetSpecialty(int aSpecialtyID);
    const TPersonCardData &Card() const { return FCard; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *BuildPassport();
    QWidget *BuildEducation();
    QWidget *BuildWork();
    QWidget *TabButtons(int tab);
    void SetTabEditing(int tab, bool on);
    void FillLists();
    void DegreeChosen();
    void PostSubTypeChosen();
    void ChooseSpecialty();
    bool Fail(const QString &message);
    bool NoPerson();

    int FPersonID;
    TPersonCard FStore;
    TPersonCardData FCard;
    int FSpecialtyID = -1; // chosen in the tree since the card was loaded
};
