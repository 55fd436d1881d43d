#pragma once
// "Зв’язок людей рейтинга та сенвіта": ties persons of the rating system to employees of the
// external staff register. Three windows differ only in how the two lists are filtered.
#include "registerlinks.h"
#include "access/roles.h"
#include "ui/frmbase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;

enum class TLinkMode {
    lmDepartment,   // both lists by the chosen department
    lmStaffByName,  // rating list by department, register list by a typed name
    lmAllByName     // both lists by typed names; the result shows every tie
};

class TfrmLinkPersonBase : public TfrmBase {
    Q_OBJECT
public:
    TfrmLinkPersonBase(TLinkMode mode, TRoleSet roles, QWidget *parent = nullptr);

    QLineEdit *edtDepartment = nullptr;
    QPushButton *btnPickDepartment = nullptr;
    QLineEdit *edtRatingName = nullptr;
    QPushButton *btnRatingSearch = nullptr;
    QLineEdit *edtRegisterName = nullptr;
    QPushButton *btnRegisterSearch = nullptr;
    QTableWidget *gridRating = nullptr;
    QTableWidget *gridRegister = nullptr;
    QTreeWidget *treeResult = nullptr;
    QLabel *lblRatingCount = nullptr, *lblRegisterCount = nullptr;
    QPushButton *btnLink = nullptr, *btnRemove = nullptr, *btnClose = nullptr;

    // The department of the lists (-1 or 0: none; the lists keep their rows).
    void SetDepartment(int aID);
    int DepartmentID() const { return FSubdivID; }
    void SearchRating();
    void SearchRegister();
    // Ticks a rating row / chooses a register row as the user's click does.
    void TickPerson(int row, bool on);
    void ChooseEmployee(int row, bool on);
    // "&Встановити звязок" and the removal of the current result row's tie (after the question).
    void Link();
    bool RemoveCurrent();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadRating();
    void LoadRegister();
    void LoadResult();
    void ReloadAll();
    void FillRating(const QList<TRatingEmployee> &rows);
    void FillRegister(const QList<TRegisterEmployee> &rows);
    void PickDepartment();
    void RegisterItemChanged(int row, int column);
    bool Allowed();

    TLinkMode FMode;
    TRoleSet FRoles;
    bool FIsAdmin = false;
    int FSubdivID = -1;
    bool FRatingBySearch = false;   // the rating list came from a name search
    bool FRegisterBySearch = false; // the register list came from a name search
    bool FUpdating = false;
    TRegisterLinks FStore;
};

class TfrmLinkPerson : public TfrmLinkPersonBase {
    Q_OBJECT
public:
    explicit TfrmLinkPerson(QWidget *parent = nullptr);
};

class TfrmLinkPersonNPP : public TfrmLinkPersonBase {
    Q_OBJECT
public:
    explicit TfrmLinkPersonNPP(QWidget *parent = nullptr);
};

class TfrmLinkPersonSenvitRating : public TfrmLinkPersonBase {
    Q_OBJECT
public:
    explicit TfrmLinkPersonSenvitRating(QWidget *parent = nullptr);
};
