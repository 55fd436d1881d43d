#pragma once
// "Забули пароль?": the person proves the secret phrase with names and birth date and sets a new
// password. No stored password or phrase is ever shown.
#include "passwordreset.h"
#include "ui/mandatory.h"
#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmRecoverPass : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRecoverPass(QWidget *parent = nullptr);

    static const TMandatoryFields &MandatoryFields();

    QLineEdit *edtLastName = nullptr;
    QLineEdit *edtFirstName = nullptr;
    QLineEdit *edtMiddleName = nullptr;
    QDateEdit *dtBirthDate = nullptr;
    QLineEdit *edtRestoreStr = nullptr;
    QTableWidget *grdLogins = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnClose = nullptr;
    QGroupBox *gbNewPass = nullptr;
    QLineEdit *edtNewPassOne = nullptr;
    QLineEdit *edtNewPassTwo = nullptr;
    QPushButton *btnSetPass = nullptr;

public slots:
    void SearchClick();
    void SetPassClick();

private:
    // Any change of what was proved forgets the found logins.
    void ForgetFound();

    QVector<TResetCandidate> FFound;
    TPasswordReset FReset;
};
