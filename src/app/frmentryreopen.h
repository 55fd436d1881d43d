#pragma once
// The administrator's window that opens data entry again after the cut-off for one person or one
// department, with a reason and an end date. The opening and every record written through it are
// in the audit trail.
#include "ui/frmbase.h"

class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QRadioButton;

class TfrmEntryReopen : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmEntryReopen(QWidget *parent = nullptr);

    QRadioButton *rbPerson() const { return FrbPerson; }
    QRadioButton *rbDepartment() const { return FrbDepartment; }
    QComboBox *cbPerson() const { return FcbPerson; }
    QComboBox *cbDepartment() const { return FcbDepartment; }
    QPlainTextEdit *mmoReason() const { return FmmoReason; }
    QDateEdit *dtUntil() const { return FdtUntil; }
    // Writes the opening; false (after a message, the window keeps what was typed) when refused.
    bool Save();

    static void Execute(QWidget *parent);

private:
    QRadioButton *FrbPerson;
    QRadioButton *FrbDepartment;
    QComboBox *FcbPerson;
    QComboBox *FcbDepartment;
    QPlainTextEdit *FmmoReason;
    QDateEdit *FdtUntil;
};
