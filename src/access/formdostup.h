#pragma once
// Granting or withdrawing the rating responsibility of a person (department, faculty, institute).
#include "accessrights.h"
#include "persondialog.h"

class QRadioButton;

class TFormDostup : public TPersonDialog {
    Q_OBJECT
public:
    TFormDostup(int aPersonID, QWidget *parent = nullptr);

    QRadioButton *rbDepartment = nullptr;
    QRadioButton *rbFaculty = nullptr;
    QRadioButton *rbInstitute = nullptr;
    QRadioButton *rbDeny = nullptr;

public slots:
    void SaveClick();

private:
    int FPersonID;
    TAccessRights FRights;
};
