#pragma once
// The staff rating list TFormRejtingList (three selections by three scopes) and the head list
// TFormR_ZK (three selections by two scopes): one panel per list with its subdivision, ordering,
// run button, grid and report buttons; pages, scopes and presets follow the role set.
#include "access/roles.h"
#include "ratinglist.h"
#include "ui/frmbase.h"
#include <QMap>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class TGridModel;
class TQuery;
class TQueryRowSource;

// The controls of one list.
struct TListPanel {
    TListPage Page;
    TListScope Scope;
    QWidget *Tab = nullptr;
    QLabel *lblSubdivision = nullptr;
    QLineEdit *edtName = nullptr;   // read-only name of the chosen subdivision
    QLineEdit *edtId = nullptr;     // hidden id (Edit2, Edit6, ...)
    QPushButton *btnChoose = nullptr; // "…"
    QComboBox *cbName = nullptr;    // name drop-down
    QRadioButton *rbSurname = nullptr, *rbRating = nullptr;
    QPushButton *btnRun = nullptr, *btnPrint = nullptr, *btnDoc = nullptr, *btnPdf = nullptr, *btnExport = nullptr;
    QTableView *Grid = nullptr;
    TGridModel *Model = nullptr;
    QSortFilterProxyModel *Proxy = nullptr;
    std::unique_ptr<TQuery> Query;
    std::unique_ptr<TQueryRowSource> Source;
    TListRequest LastRun; // what the open query holds
};

class TFormRatingLists : public TfrmBase {
    Q_OBJECT
public:
    TFormRatingLists(TListKind kind, QWidget *parent);
    ~TFormRatingLists() override;

    TListKind Kind() const { return FKind; }
    // The role scoping of the window (also run when it is shown); loggedIn false: nobody is logged in.
    void ApplyRoles(TRoleSet roles, bool loggedIn, int personId, int departmentId, const QString &departmentName);

    TListPanel *Panel(TListPage page, TListScope scope);
    QTabWidget *PageTabs() const { return pcMain; }
    QTabWidget *ScopeTabs(TListPage page) const { return FScopeTabs.value(page); }
    QComboBox *YearBox(TListPage page) const { return FYear.value(page); }
    QComboBox *cbPost = nullptr;   // ComboBox5
    QLineEdit *edtKOD = nullptr;   // DBEdit5
    QComboBox *cbAge = nullptr;    // ComboBox4
    QLabel *lblHeader = nullptr;

    // Runs a list as "Виконати" does; false when a check stopped it or the database failed.
    bool RunList(TListPanel *panel);
    void Report(TListPanel *panel, int output);

    // The institute shown on the university pages (empty: the whole university).
    QString InstituteId() const { return FInstituteId; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *BuildPanel(TListPage page, TListScope scope);
    void ChooseSubdivision(TListPanel *panel);
    void NameChosen(TListPanel *panel);
    void PostChosen();
    void SetSubdivision(TListScope scope, const QString &id, const QString &name);
    void FillNames(TListScope scope, const QString &sql, const QString &value);

    TListKind FKind;
    QTabWidget *pcMain = nullptr;
    QMap<TListPage, QTabWidget *> FScopeTabs;
    QMap<TListPage, QComboBox *> FYear;
    QList<TListPanel *> FPanels;
    TPostCodes FPost;
    QString FInstituteId;
    bool FRolesApplied = false;
};

class TFormRejtingList : public TFormRatingLists {
    Q_OBJECT
public:
    explicit TFormRejtingList(QWidget *parent = nullptr) : TFormRatingLists(TListKind::lkStaff, parent) {}
};

class TFormR_ZK : public TFormRatingLists {
    Q_OBJECT
public:
    explicit TFormR_ZK(QWidget *parent = nullptr) : TFormRatingLists(TListKind::lkHeads, parent) {}
};
