/*
 * Ties persons of the rating list to employees of the staff register. The window shows two
 * filtered grids side by side and, below them, a tree of the ties that already exist. The
 * constructor lays out the widgets for the given TLinkMode and does the first loads.
 * SetDepartment, the name searches, Link and RemoveCurrent then refill the grids and the tree,
 * always through the Load* methods, which call FStore, and the Fill* methods, which rebuild the
 * grids. The shared FUpdating flag keeps the register grid's one-choice rule from reacting to
 * programmatic check changes. Every user-facing entry point catches EKelvaroError and shows its
 * message instead of letting it escape.
 */
#include "frmlinkperson.h"
#include "stafflists.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "db/errors.h"
#include "dictionaries/subdivisioninfo.h"
#include "dictionaries/subdivisiontree.h"
#include "ui/busyscope.h"
#include "ui/messagedialog.h"
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// These are the busy texts that TBusyScope shows while each of the three loads runs.
const QString kRatingBusy = QStringLiteral("Завантаження списка співробітників підсистеми \"Кельваро\"");
const QString kRegisterBusy = QStringLiteral("Завантаження списка співробітників підсистеми \"Сенвіта\"");
const QString kResultBusy = QStringLiteral("Завантаження списка результатів");

// These are column indexes into the two grids. They must follow the header order passed to Grid in
// the constructor, because setItem and setColumnHidden address columns only by these values.
enum TRatingColumn { rcTick, rcID, rcFIO, rcPosition, rcStaff, rcActive, rcLogin };
enum TRegisterColumn { kcChoice, kcID, kcFIO, kcPosition, kcDate, kcCaf, kcStatus };

// Builds an empty read-only table, with zero rows and one column per header, whose selection
// covers whole rows. Callers fill it with setRowCount and setItem.
QTableWidget *Grid(const QString &name, const QString &accessible, const QStringList &headers, QWidget *parent)
{
    auto *g = new QTableWidget(0, headers.size(), parent);
    g->setObjectName(name);
    g->setAccessibleName(accessible);
    g->setHorizontalHeaderLabels(headers);
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    // Ctrl+C copies the focused cell.
    auto *copy = new QShortcut(QKeySequence::Copy, g, nullptr, nullptr, Qt::WidgetShortcut);
    // A WidgetShortcut fires only while this grid has focus. With no current item, nothing is
    // copied and the clipboard stays as it was.
    QObject::connect(copy, &QShortcut::activated, g, [g] {
        if (QTableWidgetItem *i = g->currentItem())
            QApplication::clipboard()->setText(i->text());
    });
    return g;
}

// The flags leave out ItemIsEditable, so a text cell keeps its loaded value.
QTableWidgetItem *Text(const QString &text)
{
    auto *i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return i;
}

// With editable false the box shows its state but the user cannot toggle it. The Active column
// uses that form; the tick and choice columns pass true.
QTableWidgetItem *Check(bool checked, bool editable)
{
    auto *i = new QTableWidgetItem;
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    i->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return i;
}

QLineEdit *Edit(const QString &name, const QString &accessible, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    return e;
}
} // namespace

TfrmLinkPersonBase::TfrmLinkPersonBase(TLinkMode mode, TRoleSet roles, QWidget *parent)
    : TfrmBase(parent), FMode(mode), FRoles(roles)
{
    setWindowTitle(QStringLiteral("Зв’язок людей рейтинга та сенвіта"));
    const TRoleSet login = CurrentPerson().LoginAccessType;
    // Whether the signed-in person holds either admin role. This decides which search and pick
    // buttons are visible, and whether the department filter starts empty or at the person's own
    // department.
    FIsAdmin = login.testFlag(rlAdmin) || login.testFlag(rlAdminNMV);
    // This is true for lmStaffByName and lmAllByName. Only those modes get the register
    // name-search row and the department and status columns.
    const bool byName = mode != TLinkMode::lmDepartment;

    // Left: the rating system's persons.
    auto *left = new QGroupBox(QStringLiteral("Рейтинг"), this);
    auto *ll = new QVBoxLayout(left);
    auto *filter = new QHBoxLayout;
    // Only lmAllByName filters the rating list by a typed name. The other modes use a read-only
    // department field, which changes only through the picker or through the non-admin default set
    // at the end of the constructor.
    if (mode == TLinkMode::lmAllByName) {
        edtRatingName = Edit(QStringLiteral("edtRatingName"), QStringLiteral("ПІП (рейтинг)"), left);
        btnRatingSearch = new QPushButton(QStringLiteral("Пошук"), left);
        btnRatingSearch->setAccessibleName(QStringLiteral("Пошук у рейтингу"));
        btnRatingSearch->setVisible(FIsAdmin);
        filter->addWidget(new QLabel(QStringLiteral("ПІП"), left));
        filter->addWidget(edtRatingName, 1);
        filter->addWidget(btnRatingSearch);
        connect(btnRatingSearch, &QPushButton::clicked, this, &TfrmLinkPersonBase::SearchRating);
    } else {
        edtDepartment = Edit(QStringLiteral("edtDepartment"), QStringLiteral("Підрозділ"), left);
        edtDepartment->setReadOnly(true);
        btnPickDepartment = new QPushButton(QStringLiteral("…"), left);
        btnPickDepartment->setAccessibleName(QStringLiteral("Обрати підрозділ"));
        btnPickDepartment->setVisible(FIsAdmin);
        filter->addWidget(new QLabel(QStringLiteral("Підрозділ"), left));
        filter->addWidget(edtDepartment, 1);
        filter->addWidget(btnPickDepartment);
        connect(btnPickDepartment, &QPushButton::clicked, this, &TfrmLinkPersonBase::PickDepartment);
    }
    ll->addLayout(filter);
    gridRating = Grid(QStringLiteral("gridRating"), QStringLiteral("Співробітники рейтингу"),
                      {QString(), QStringLiteral("№"), QStringLiteral("ПІП"), QStringLiteral("Посада"),
                       QStringLiteral("Ставка"), QStringLiteral("Актуальність"), QStringLiteral("Логін")},
                      left);
    gridRating->setColumnWidth(rcTick, 28);
    gridRating->setColumnWidth(rcID, 70);
    gridRating->setColumnWidth(rcFIO, 200);
    ll->addWidget(gridRating, 1);
    lblRatingCount = new QLabel(left);
    ll->addWidget(lblRatingCount);

    // Right: the register's employees.
    auto *right = new QGroupBox(QStringLiteral("Сенвіт"), this);
    auto *rl = new QVBoxLayout(right);
    if (byName) {
        auto *search = new QHBoxLayout;
        edtRegisterName = Edit(QStringLiteral("edtRegisterName"), QStringLiteral("ПІП (Сенвіт)"), right);
        btnRegisterSearch = new QPushButton(QStringLiteral("Пошук"), right);
        btnRegisterSearch->setAccessibleName(QStringLiteral("Пошук у Сенвіті"));
        // In lmStaffByName the register search is open to every user; in lmAllByName only admins
        // see it.
        btnRegisterSearch->setVisible(mode == TLinkMode::lmStaffByName || FIsAdmin);
        search->addWidget(new QLabel(QStringLiteral("ПІП"), right));
        search->addWidget(edtRegisterName, 1);
        search->addWidget(btnRegisterSearch);
        rl->addLayout(search);
        connect(btnRegisterSearch, &QPushButton::clicked, this, &TfrmLinkPersonBase::SearchRegister);
    }
    gridRegister = Grid(QStringLiteral("gridRegister"), QStringLiteral("Співробітники Сенвіта"),
                        {QString(), QStringLiteral("№"), QStringLiteral("ПІП"), QStringLiteral("Посада"),
                         QStringLiteral("Дата актуальності"), QStringLiteral("Кафедра"), QStringLiteral("Статус")},
                        right);
    gridRegister->setColumnWidth(kcChoice, 28);
    gridRegister->setColumnWidth(kcID, 70);
    gridRegister->setColumnWidth(kcFIO, 200);
    // In lmDepartment the rows already come from one department, so the department and status
    // columns are hidden.
    gridRegister->setColumnHidden(kcCaf, !byName);
    gridRegister->setColumnHidden(kcStatus, !byName);
    rl->addWidget(gridRegister, 1);
    lblRegisterCount = new QLabel(right);
    rl->addWidget(lblRegisterCount);

    auto *lists = new QSplitter(this);
    lists->addWidget(left);
    lists->addWidget(right);

    treeResult = new QTreeWidget(this);
    treeResult->setObjectName(QStringLiteral("treeResult"));
    treeResult->setAccessibleName(QStringLiteral("Результат"));
    treeResult->setHeaderLabels({QStringLiteral("№"), QStringLiteral("ПІП"), QStringLiteral("Посада"),
                                 QStringLiteral("Ставка"), QStringLiteral("Актуальність"), QStringLiteral("Логін")});
    treeResult->setColumnWidth(0, 90);
    treeResult->setColumnWidth(1, 260);

    btnLink = new QPushButton(QStringLiteral("&Встановити звязок"), this);
    btnLink->setObjectName(QStringLiteral("btnLink"));
    btnRemove = new QPushButton(QStringLiteral("Видалити зв’язок"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    auto *strip = new QHBoxLayout;
    strip->addWidget(new QLabel(QStringLiteral("Результат:"), this));
    strip->addStretch();
    strip->addWidget(btnRemove);
    strip->addWidget(btnLink);
    strip->addWidget(btnClose);

    auto *main = new QVBoxLayout(this);
    main->addWidget(lists, 3);
    main->addLayout(strip);
    main->addWidget(treeResult, 2);
    resize(1280, 700);

    connect(btnLink, &QPushButton::clicked, this, &TfrmLinkPersonBase::Link);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmLinkPersonBase::RemoveCurrent);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(gridRegister, &QTableWidget::cellChanged, this, &TfrmLinkPersonBase::RegisterItemChanged);

    // FSubdivID is still -1 here, so only lmAllByName actually reaches the store, reading all ties
    // through Ties(-1). The department modes end these loads with empty grids and an empty result
    // tree.
    try {
        if (mode != TLinkMode::lmAllByName)
            LoadRating();
        if (mode == TLinkMode::lmDepartment)
            LoadRegister();
        LoadResult();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // Sets the count labels to 0 in every mode, including modes where no load above touched a grid
    // or where a load threw.
    FillRating({});
    if (mode != TLinkMode::lmDepartment)
        FillRegister({});
    // In the two department modes, admins start with no department and choose one with the picker.
    // Non-admins have the picker hidden; they get the activity and date columns hidden and their
    // own department set, which loads the result, the rating list and, in lmDepartment, the
    // register list.
    if (mode != TLinkMode::lmAllByName) {
        if (FIsAdmin) {
            SetDepartment(-1);
        } else {
            gridRating->setColumnHidden(rcActive, true);
            gridRegister->setColumnHidden(kcDate, true);
            SetDepartment(CurrentPerson().FCafedraID);
        }
    }
}

void TfrmLinkPersonBase::showEvent(QShowEvent *event)
{
    // The window base empties the inputs when it is shown; the department stays named.
    TfrmBase::showEvent(event);
    // Only the department modes create edtDepartment. The name is looked up again from FSubdivID,
    // and an ID the lookup does not find leaves the field empty.
    if (edtDepartment && FSubdivID > 0) {
        TSubdivisionInfo info;
        auto s = info.GetSubdivInfoByID(FSubdivID);
        edtDepartment->setText(s ? s->Name() : QString());
    }
}

bool TfrmLinkPersonBase::Allowed()
{
    // Checks the signed-in user against the roles given at construction; all three windows pass
    // rlAdmin. On false, Link and RemoveCurrent stop before touching the store.
    return RequireRoles(FRoles, this);
}

void TfrmLinkPersonBase::SetDepartment(int aID)
{
    FSubdivID = aID;
    // An ID of 0 or below only clears the field. The grids and the result tree keep their current
    // rows, and no load runs.
    if (aID <= 0) {
        edtDepartment->clear();
        return;
    }
    TSubdivisionInfo info;
    auto s = info.GetSubdivInfoByID(aID);
    edtDepartment->setText(s ? s->Name() : QString());
    // The loads run in order: result, rating, then register in lmDepartment. An error stops the
    // remaining loads, while those already done keep their new rows. For example,
    // SetDepartment(12) in lmStaffByName reloads the ties and rating list of 12 but leaves the
    // register list from the last name search.
    try {
        LoadResult();
        LoadRating();
        if (FMode == TLinkMode::lmDepartment)
            LoadRegister();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TfrmLinkPersonBase::PickDepartment()
{
    TfrmSubdivision tree(this);
    // A cancelled picker passes -1. That clears the department field but leaves the lists as they
    // were.
    SetDepartment(RunModal(&tree) == QDialog::Accepted ? tree.SubdivisionID() : -1);
}

void TfrmLinkPersonBase::LoadRating()
{
    TBusyScope busy(kRatingBusy);
    // Once a name search has run, every reload repeats it with the field's current text. Otherwise
    // the department modes reload by department, or empty without one, and lmAllByName leaves the
    // grid untouched until its first search.
    if (FRatingBySearch)
        FillRating(FStore.RatingByName(edtRatingName->text()));
    else if (FMode != TLinkMode::lmAllByName)
        FillRating(FSubdivID > 0 ? FStore.RatingByDepartment(FSubdivID) : QList<TRatingEmployee>());
}

void TfrmLinkPersonBase::LoadRegister()
{
    TBusyScope busy(kRegisterBusy);
    // lmDepartment always reloads by department. The name modes reload only after a search and
    // only with a non-empty name; otherwise the grid keeps its rows.
    if (FMode == TLinkMode::lmDepartment)
        FillRegister(FSubdivID > 0 ? FStore.RegisterByDepartment(FSubdivID) : QList<TRegisterEmployee>());
    else if (FRegisterBySearch && !edtRegisterName->text().isEmpty())
        FillRegister(FStore.RegisterByName(edtRegisterName->text()));
}

void TfrmLinkPersonBase::LoadResult()
{
    TBusyScope busy(kResultBusy);
    // The department windows show no tie until a department is set.
    QList<TRegisterTie> ties;
    // lmAllByName shows every tie. The department modes show the ties of the set department, and
    // none while no department is set.
    if (FMode == TLinkMode::lmAllByName)
        ties = FStore.Ties(-1);
    else if (FSubdivID > 0)
        ties = FStore.Ties(FSubdivID);
    treeResult->clear();
    for (const TRegisterTie &t : ties) {
        // Each tie becomes a top-level row for the register employee, with that employee's ID
        // stored in UserRole of column 0 for RemoveCurrent. Each tied rating person becomes a
        // child row.
        auto *top = new QTreeWidgetItem(treeResult, {QString::number(t.Employee.ID), t.Employee.FIO, t.Employee.Position});
        top->setData(0, Qt::UserRole, t.Employee.ID);
        for (const TRatingEmployee &p : t.Persons)
            new QTreeWidgetItem(top, {QString::number(p.ID), p.FIO, p.Position, p.Staff,
                                      p.Active == QLatin1String("0") ? QStringLiteral("так") : QStringLiteral("ні"),
                                      p.Login});
    }
    treeResult->expandAll();
}

void TfrmLinkPersonBase::ReloadAll()
{
    // Used after Link and Unlink. Errors propagate to the caller's catch, and a failing result
    // load skips both list reloads.
    LoadResult();
    LoadRating();
    LoadRegister();
}

void TfrmLinkPersonBase::FillRating(const QList<TRatingEmployee> &rows)
{
    // Replaces all rows. Every tick starts unchecked, so any reload drops the user's ticks.
    gridRating->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const TRatingEmployee &e = rows.at(r);
        gridRating->setItem(r, rcTick, Check(false, true));
        gridRating->setItem(r, rcID, Text(QString::number(e.ID)));
        gridRating->setItem(r, rcFIO, Text(e.FIO));
        gridRating->setItem(r, rcPosition, Text(e.Position));
        gridRating->setItem(r, rcStaff, Text(e.Staff));
        gridRating->setItem(r, rcActive, Check(e.Active == QLatin1String("0"), false));
        gridRating->setItem(r, rcLogin, Text(e.Login));
    }
    lblRatingCount->setText(QStringLiteral("Кількість: %1").arg(rows.size()));
}

void TfrmLinkPersonBase::FillRegister(const QList<TRegisterEmployee> &rows)
{
    // FUpdating stays set while cells are replaced, so the cellChanged signals that setItem emits
    // do not run the one-choice rule in RegisterItemChanged.
    FUpdating = true;
    gridRegister->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const TRegisterEmployee &e = rows.at(r);
        gridRegister->setItem(r, kcChoice, Check(false, true));
        gridRegister->setItem(r, kcID, Text(QString::number(e.ID)));
        gridRegister->setItem(r, kcFIO, Text(e.FIO));
        gridRegister->setItem(r, kcPosition, Text(e.Position));
        gridRegister->setItem(r, kcDate, Text(e.ChangeDate));
        gridRegister->setItem(r, kcCaf, Text(e.Caf));
        gridRegister->setItem(r, kcStatus, Text(e.ChangeStatus));
    }
    FUpdating = false;
    lblRegisterCount->setText(QStringLiteral("Кількість: %1").arg(rows.size()));
}

void TfrmLinkPersonBase::SearchRating()
{
    // The flag is set before the load so the load takes the name path. It stays set, including
    // after an error, so later reloads after linking or unlinking repeat the name search.
    FRatingBySearch = true;
    try {
        LoadRating();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TfrmLinkPersonBase::SearchRegister()
{
    // An empty name loads nothing and leaves the list as it is.
    if (edtRegisterName->text().isEmpty())
        return;
    // Like the rating flag, this stays set, and later reloads repeat the register search with the
    // field's current text.
    FRegisterBySearch = true;
    try {
        LoadRegister();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TfrmLinkPersonBase::TickPerson(int row, bool on)
{
    // The row must exist in the grid. The state change behaves as a click does.
    gridRating->item(row, rcTick)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TfrmLinkPersonBase::ChooseEmployee(int row, bool on)
{
    // setCheckState emits cellChanged, so RegisterItemChanged applies the one-choice rule exactly
    // as it does for a user's click.
    gridRegister->item(row, kcChoice)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TfrmLinkPersonBase::RegisterItemChanged(int row, int column)
{
    // Only a newly checked choice cell matters, and only in the department and staff modes.
    // Unchecks and other columns are ignored, so lmAllByName can hold several checked employees.
    if (FUpdating || column != kcChoice || FMode == TLinkMode::lmAllByName)
        return;
    if (gridRegister->item(row, kcChoice)->checkState() != Qt::Checked)
        return;
    // One employee at a time in these windows.
    FUpdating = true;
    for (int r = 0; r < gridRegister->rowCount(); ++r)
        if (r != row)
            gridRegister->item(r, kcChoice)->setCheckState(Qt::Unchecked);
    FUpdating = false;
}

void TfrmLinkPersonBase::Link()
{
    if (!Allowed())
        return;
    int employee = -1;
    // The employee is the first checked register row, or -1 when none is checked. In lmAllByName,
    // with rows 2 and 5 checked, only row 2's ID is used.
    for (int r = 0; r < gridRegister->rowCount() && employee < 0; ++r)
        if (gridRegister->item(r, kcChoice)->checkState() == Qt::Checked)
            employee = gridRegister->item(r, kcID)->text().toInt();
    // Every ticked rating row is collected in grid order, possibly none. Both values go to
    // FStore.Link as they are.
    QList<int> persons;
    for (int r = 0; r < gridRating->rowCount(); ++r)
        if (gridRating->item(r, rcTick)->checkState() == Qt::Checked)
            persons << gridRating->item(r, rcID)->text().toInt();
    try {
        {
            TBusyScope busy(QStringLiteral("Встановлення зв’язку"));
            FStore.Link(employee, persons);
        }
        ReloadAll();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

bool TfrmLinkPersonBase::RemoveCurrent()
{
    QTreeWidgetItem *item = treeResult->currentItem();
    // Climbs from the current row to its top-level row. Choosing a person row therefore acts on
    // the employee's tie, whose ID is stored in UserRole.
    while (item && item->parent())
        item = item->parent();
    if (!item)
        return false;
    // The question comes before the role check. The method returns false with no current row, on
    // the answer no, when roles are missing, or on a store error.
    if (!AskYesNo(QStringLiteral("Видалити обраний зв’язок?"), this) || !Allowed())
        return false;
    try {
        FStore.Unlink(item->data(0, Qt::UserRole).toInt());
        ReloadAll();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        return false;
    }
    return true;
}

// The three windows differ only in mode and object name, and each requires rlAdmin for linking and
// unlinking.
TfrmLinkPerson::TfrmLinkPerson(QWidget *parent) : TfrmLinkPersonBase(TLinkMode::lmDepartment, rlAdmin, parent)
{
    setObjectName(QStringLiteral("frmLinkPerson"));
}

TfrmLinkPersonNPP::TfrmLinkPersonNPP(QWidget *parent) : TfrmLinkPersonBase(TLinkMode::lmStaffByName, rlAdmin, parent)
{
    setObjectName(QStringLiteral("frmLinkPersonNPP"));
}

TfrmLinkPersonSenvitRating::TfrmLinkPersonSenvitRating(QWidget *parent)
    : TfrmLinkPersonBase(TLinkMode::lmAllByName, rlAdmin, parent)
{
    setObjectName(QStringLiteral("frmLinkPersonSenvitRating"));
}
