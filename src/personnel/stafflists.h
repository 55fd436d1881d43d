#pragma once
// The staff search windows of administrators and heads: access rights, account state, staff of a
// department, staff of the user's own department, and the deletion of a person.
#include "frmstaffsearch.h"
#include "access/persondialog.h"

class QLabel;
class QRadioButton;

// "Користувач.Пошук": opens the two access-rights windows for the current row's person.
class TFormFind : public TFormStaffSearch {
    Q_OBJECT
public:
    explicit TFormFind(QWidget *parent = nullptr);
    QPushButton *btnGrant = nullptr;      // "Надати доступ"
    QPushButton *btnGrantByPost = nullptr; // "Тип доступу"
};

// "Користувач.Пошук зареєстрованих НПП": rating and account state; opens TFormActuality.
class TFormFindActual : public TFormStaffSearch {
    Q_OBJECT
public:
    explicit TFormFindActual(QWidget *parent = nullptr);
    QPushButton *btnActuality = nullptr;    // "Змінити актуальність"
    QPushButton *btnResetPassword = nullptr;
};

// "Користувач.Список зареєстрованих НПП по кафедрах".
class TFormFindEmployees : public TFormStaffSearch {
    Q_OBJECT
public:
    explicit TFormFindEmployees(QWidget *parent = nullptr);
    QPushButton *btnResetPassword = nullptr; // administrators only
};

// "Користувач.Список зареєстрованих на кафедрі НПП": the department is the user's own.
class TFormEmployees : public TFormStaffSearch {
    Q_OBJECT
public:
    explicit TFormEmployees(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

// "Користувач.Видалення".
class TFormDelete : public TFormStaffSearch {
    Q_OBJECT
public:
    explicit TFormDelete(QWidget *parent = nullptr);
    QPushButton *btnDelete = nullptr;
    QPushButton *btnResetPassword = nullptr;
    // Deletes the current row's person after the question; false when nothing was deleted.
    bool DeleteCurrent();
};

// "Зміна актуальності": marks the post and the login a search row shows as current or not.
class TFormActuality : public TPersonDialog {
    Q_OBJECT
public:
    TFormActuality(int aPersonID, int aPosadaID, int aLoginID, QWidget *parent = nullptr);
    QRadioButton *rbActual = nullptr;
    QRadioButton *rbNotActual = nullptr;
    bool Save();

private:
    int FPosadaID;
    int FLoginID;
};

// The password-reset step the account windows share: asks, stores a generated password for the
// current row's login and shows it once.
void ResetPasswordOfRow(TFormStaffSearch *form);

// A question as the personnel windows ask it: a warning box with "Так" and "Ні".
bool AskWarning(const QString &text, QWidget *parent);
