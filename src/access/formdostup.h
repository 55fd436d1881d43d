#pragma once
// Granting or withdrawing the rating responsibility of a person (department, faculty, institute).
#include "accessrights.h"
#include <QDialog>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

class TFormDostup : public QDialog {
    Q_OBJECT
public:
    TFormDostup(int aPersonID, QWidget *parent = nullptr);

    QLabel *lblFIO = nullptr;
    QRadioButton *rbDepartment = nullptr;
    QRadioButton *rbFaculty = nullptr;
    QRadioButton *rbInstitute = nullptr;
    QRadioButton *rbDeny = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;

public slots:
    void SaveClick();

protected:
    void done(int r) override;

private:
    QButtonGroup *FChoices = nullptr;
    int FPersonID;
    TAccessRights FRights;
};
