/*
 * Searches the staff lists by surname or by a department chosen in the subdivision tree, and shows
 * the rows found. TStaffSearch::Run fills FQuery; TStaffGridModel reads those rows through a
 * TQueryRowSource, formatting birth dates and colouring the actuality column. The navigation
 * buttons move the grid's current row, and Refresh repeats the last successful search with the
 * inputs it stored. Callers add their own buttons with AddAction and read the current row with
 * CurrentValue. Each showing closes the query and resets the inputs.
 */
#include "frmstaffsearch.h"
#include "access/modalrunner.h"
#include "db/errors.h"
#include "dictionaries/subdivisioninfo.h"
#include "dictionaries/subdivisiontree.h"
#include "ui/messagedialog.h"
#include <QCheckBox>
#include <QColor>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

QVariant TStaffGridModel::data(const QModelIndex &index, int role) const
{
    // Dates are stored as dates (ISO text in the embedded file) and shown as people write them.
    if (role == Qt::DisplayRole && index.isValid() && index.column() < Columns().size()
        && Columns().at(index.column()).Field.compare(QLatin1String("Birth_date"), Qt::CaseInsensitive) == 0) {
        const QVariant v = TGridModel::data(index, Qt::DisplayRole);
        // Only the first ten characters are parsed as an ISO date. For example,
        // "1985-03-07T00:00:00" is shown as "07.03.1985", and text that does not parse is shown
        // unchanged.
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d.toString(QStringLiteral("dd.MM.yyyy"))) : v;
    }
    if (role == Qt::BackgroundRole && index.isValid() && index.column() < Columns().size()
        && Columns().at(index.column()).Field.compare(QLatin1String("Actuality"), Qt::CaseInsensitive) == 0) {
        // One actuality text gets a light green background and the other a light red one. Any
        // other text falls through to the base model's background.
        const QString text = TGridModel::data(index, Qt::DisplayRole).toString();
        if (text == QStringLiteral("актуальний"))
            return QColor(204, 255, 204);
        if (text == QStringLiteral("неактуальний"))
            return QColor(255, 204, 204);
    }
    return TGridModel::data(index, role);
}

namespace {
QPushButton *Button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}
} // namespace

TFormStaffSearch::TFormStaffSearch(TStaffList list, const QString &caption, const QList<TGridColumn> &columns,
                                   QWidget *parent)
    : TfrmBase(parent), FList(list)
{
    setWindowTitle(caption);
    // Says whether this list supports surname search. When it does not, the whole surname row and
    // the department checkbox are hidden, leaving department search as the only way in.
    const bool surnameMode = TStaffSearch::HasMode(list, TStaffSearchMode::smSurname);

    cbBySurname = new QCheckBox(QStringLiteral("Пошук по ПІП:"), this);
    cbBySurname->setObjectName(QStringLiteral("cbBySurname"));
    edtSurname = new QLineEdit(this);
    edtSurname->setObjectName(QStringLiteral("edtSurname"));
    edtSurname->setPlaceholderText(QStringLiteral("Введіть прізвище"));
    edtSurname->setAccessibleName(QStringLiteral("Введіть прізвище"));
    btnSearchSurname = Button(QStringLiteral("Пошук"), QStringLiteral("btnSearchSurname"), this);
    btnSearchSurname->setAccessibleName(QStringLiteral("Пошук по ПІП"));
    cbByDepartment = new QCheckBox(QStringLiteral("Пошук по місці роботи:"), this);
    cbByDepartment->setObjectName(QStringLiteral("cbByDepartment"));
    auto *lblDepartment = new QLabel(QStringLiteral("Кафедра"), this);
    edtDepartment = new QLineEdit(this);
    edtDepartment->setObjectName(QStringLiteral("edtDepartment"));
    edtDepartment->setReadOnly(true);
    edtDepartment->setAccessibleName(QStringLiteral("Кафедра"));
    lblDepartment->setBuddy(edtDepartment);
    btnPickDepartment = Button(QStringLiteral("…"), QStringLiteral("btnPickDepartment"), this);
    btnPickDepartment->setAccessibleName(QStringLiteral("Обрати кафедру"));
    btnSearchDepartment = Button(QStringLiteral("Пошук"), QStringLiteral("btnSearchDepartment"), this);
    btnSearchDepartment->setAccessibleName(QStringLiteral("Пошук по місці роботи"));

    auto *search = new QGridLayout;
    search->addWidget(cbBySurname, 0, 0);
    search->addWidget(edtSurname, 0, 1, 1, 2);
    search->addWidget(btnSearchSurname, 0, 3);
    search->addWidget(cbByDepartment, 1, 0);
    auto *dep = new QHBoxLayout;
    dep->addWidget(lblDepartment);
    dep->addWidget(edtDepartment, 1);
    search->addLayout(dep, 1, 1);
    search->addWidget(btnPickDepartment, 1, 2);
    search->addWidget(btnSearchDepartment, 1, 3);
    search->setColumnStretch(1, 1);
    if (!surnameMode) {
        cbBySurname->hide();
        edtSurname->hide();
        btnSearchSurname->hide();
        cbByDepartment->hide();
    }

    FModel = new TStaffGridModel(this);
    for (const TGridColumn &c : columns)
        FModel->AddColumn(c);
    // The row source holds a pointer to the FQuery member, which is why the destructor removes the
    // grid and model first.
    FSource = std::make_unique<TQueryRowSource>(&FQuery);
    FModel->SetSource(FSource.get());
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("Результат пошуку"));
    Grid->setModel(FModel);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    // Columns were added to the model in this same order, so index i is the same column in both. A
    // width of 0 or below keeps the default width.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).Width > 0)
            Grid->setColumnWidth(i, columns.at(i).Width);
        Grid->setColumnHidden(i, !columns.at(i).Visible);
    }
    Grid->horizontalHeader()->setStretchLastSection(true);

    btnFirst = Button(QStringLiteral("Початок"), QStringLiteral("btnFirst"), this);
    btnPrior = Button(QStringLiteral("Назад"), QStringLiteral("btnPrior"), this);
    btnNext = Button(QStringLiteral("Вперед"), QStringLiteral("btnNext"), this);
    btnLast = Button(QStringLiteral("Кінець"), QStringLiteral("btnLast"), this);
    btnRefresh = Button(QStringLiteral("обновити"), QStringLiteral("btnRefresh"), this);
    btnClose = Button(QStringLiteral("Закрити"), QStringLiteral("btnClose"), this);
    auto *nav = new QHBoxLayout;
    for (QPushButton *b : {btnFirst, btnPrior, btnNext, btnLast, btnRefresh})
        nav->addWidget(b);
    nav->addStretch();
    // This starts empty and sits between the stretch and Close; AddAction fills it.
    FActions = new QHBoxLayout;
    nav->addLayout(FActions);
    nav->addWidget(btnClose);

    auto *main = new QVBoxLayout(this);
    main->addLayout(search);
    main->addWidget(Grid, 1);
    main->addLayout(nav);
    resize(1000, 560);

    // The two checkboxes act as one choice. Clicking either one sets both through SetModeChoice,
    // so unchecking the surname box switches to department mode.
    connect(cbBySurname, &QCheckBox::clicked, this, [this](bool on) { SetModeChoice(on); });
    connect(cbByDepartment, &QCheckBox::clicked, this, [this](bool on) { SetModeChoice(!on); });
    connect(btnSearchSurname, &QPushButton::clicked, this, [this] { Search(TStaffSearchMode::smSurname); });
    connect(edtSurname, &QLineEdit::returnPressed, this, [this] { Search(TStaffSearchMode::smSurname); });
    connect(btnSearchDepartment, &QPushButton::clicked, this, [this] { Search(TStaffSearchMode::smDepartment); });
    connect(btnPickDepartment, &QPushButton::clicked, this, &TFormStaffSearch::PickDepartment);
    connect(btnFirst, &QPushButton::clicked, this, [this] { SetCurrentRow(0); });
    // Prior clamps at 0. Next and Last may ask for rows outside the result, which SetCurrentRow
    // ignores; with an empty result, Last asks for -1 and nothing moves.
    connect(btnPrior, &QPushButton::clicked, this, [this] { SetCurrentRow(qMax(0, CurrentRow() - 1)); });
    connect(btnNext, &QPushButton::clicked, this, [this] { SetCurrentRow(CurrentRow() + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { SetCurrentRow(RowCount() - 1); });
    connect(btnRefresh, &QPushButton::clicked, this, &TFormStaffSearch::Refresh);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    SetModeChoice(surnameMode);
}

TFormStaffSearch::~TFormStaffSearch()
{
    // The grid and its model read the query's rows: they go before the query does.
    delete Grid;
    delete FModel;
}

QPushButton *TFormStaffSearch::AddAction(const QString &text, const QString &name)
{
    // The button goes into the action strip to the left of Close. The caller connects its click
    // and keeps the returned pointer.
    QPushButton *b = Button(text, name, this);
    FActions->addWidget(b);
    return b;
}

void TFormStaffSearch::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // Each showing starts from empty fields, the surname mode and no result.
    edtSurname->clear();
    SetDepartment(-1, QString());
    SetModeChoice(TStaffSearch::HasMode(FList, TStaffSearchMode::smSurname));
    // The query is closed inside a model reset, so the view drops to zero rows. FHasSearch false
    // then makes Refresh do nothing until a new search succeeds.
    FModel->BeginReset();
    FQuery.Close();
    FModel->EndReset();
    FHasSearch = false;
}

void TFormStaffSearch::SetModeChoice(bool bySurname)
{
    cbBySurname->setChecked(bySurname);
    cbByDepartment->setChecked(!bySurname);
    edtSurname->setEnabled(bySurname);
    btnSearchSurname->setEnabled(bySurname);
    edtDepartment->setEnabled(!bySurname);
    btnPickDepartment->setEnabled(!bySurname);
    btnSearchDepartment->setEnabled(!bySurname);
}

void TFormStaffSearch::SetDepartment(int aID, const QString &aName)
{
    FDepartmentID = aID;
    edtDepartment->setText(aName);
}

void TFormStaffSearch::PickDepartment()
{
    TfrmSubdivision tree(this);
    // A cancelled picker, or an ID the lookup does not know, leaves the previous department in
    // place.
    if (RunModal(&tree) != QDialog::Accepted)
        return;
    TSubdivisionInfo info;
    if (auto s = info.GetSubdivInfoByID(tree.SubdivisionID()))
        SetDepartment(s->Id(), s->Name());
}

bool TFormStaffSearch::Search(TStaffSearchMode mode)
{
    // A department search needs a department picked since the last showing. FDepartmentID is -1
    // until then.
    if (mode == TStaffSearchMode::smDepartment && FDepartmentID < 0) {
        ShowMessageDialog(QStringLiteral("Не введена кафедра"), mtInformation, {QStringLiteral("OK")}, this);
        return false;
    }
    // The reset brackets Run so the view never reads a half-replaced query. The surname and the
    // department are passed in either mode, and Run decides what it uses.
    FModel->BeginReset();
    try {
        TStaffSearch::Run(FQuery, FList, mode, edtSurname->text(), FDepartmentID);
    } catch (const EKelvaroError &e) {
        // After a failure the grid is empty, but the stored last-search values stay. Refresh then
        // repeats the earlier successful search.
        FQuery.Close();
        FModel->EndReset();
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        return false;
    }
    FModel->EndReset();
    FHasSearch = true;
    FLastMode = mode;
    // These stored inputs let Refresh rerun the same search even after the fields have been
    // edited.
    FLastSurname = edtSurname->text();
    FLastDepartment = FDepartmentID;
    if (RowCount() > 0)
        SetCurrentRow(0);
    // The count message appears on every success, including zero rows, and again on each Refresh.
    ShowMessageDialog(FoundCountText(RowCount()), mtInformation, {QStringLiteral("OK")}, this);
    return true;
}

bool TFormStaffSearch::Refresh()
{
    if (!FHasSearch)
        return false;
    const int row = CurrentRow();
    // Only the surname text and the department ID are restored; the department field's text is
    // not.
    edtSurname->setText(FLastSurname);
    FDepartmentID = FLastDepartment;
    const bool ok = Search(FLastMode);
    // The cursor returns to the same row index if it still exists. For example, on row 7 before a
    // refresh that now finds 5 rows, the cursor stays on row 0, where Search put it.
    if (ok && row >= 0 && row < RowCount())
        SetCurrentRow(row);
    return ok;
}

int TFormStaffSearch::RowCount() const
{
    // Returns 0 while the query is closed: before any search, after each showing, and after a
    // failed search.
    return FQuery.Active() ? FQuery.RecordCount() : 0;
}

int TFormStaffSearch::CurrentRow() const
{
    const QModelIndex i = Grid->currentIndex();
    // With no current index this falls back to row 0 when rows exist, else -1. With 3 rows and
    // nothing selected, Next goes to row 1.
    return i.isValid() ? i.row() : (RowCount() > 0 ? 0 : -1);
}

void TFormStaffSearch::SetCurrentRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // Keeps the current column, or 0 if there is none, so moving between rows does not jump
    // sideways. Out-of-range rows were already ignored above.
    Grid->setCurrentIndex(FModel->index(row, qMax(0, Grid->currentIndex().column())));
    Grid->selectRow(row);
}

QVariant TFormStaffSearch::Value(int row, const QString &field) const
{
    // An out-of-range row gives an invalid QVariant. So CurrentValue returns the first row's field
    // when nothing is selected, and an invalid value when there are no rows.
    if (row < 0 || row >= RowCount())
        return {};
    return FModel->FieldValue(row, field);
}

QVariant TFormStaffSearch::CurrentValue(const QString &field) const
{
    return Value(CurrentRow(), field);
}
