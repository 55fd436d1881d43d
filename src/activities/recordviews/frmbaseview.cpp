/*
 * Builds the record list window: a bold label with the current person's name, a read-only,
 * single-selection grid over a model fed from qryInfo, and buttons for refresh, export, an
 * optional points explanation and close. The query is prepared and opened once, in InitView,
 * called either by CreateView or by the first programmatic show. Reopening is wrapped in the
 * model's reset calls so the grid never reads a half-open source. The delegate sends every cell
 * through DrawCell, which picks the background from the row's Color and rank fields. Action errors
 * pass through Guarded into a message dialog.
 */
#include "frmbaseview.h"
#include "access/actionhandlers.h"
#include "access/person.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "ui/busyscope.h"
#include "ui/gridexport.h"
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

TViewCellDelegate::TViewCellDelegate(TfrmBaseView *form) : QStyledItemDelegate(form), FForm(form) {}

void TViewCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // initStyleOption fills the option from the model first. DrawCell then overrides the
    // background, state and text colours before the style draws the item.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    FForm->DrawCell(opt, index);
    const QWidget *widget = opt.widget;
    // Without a widget in the option, the application's style draws the cell.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

TfrmBaseView::TfrmBaseView(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmBaseView"));
    setModal(true);
    resize(900, 560);

    FMainLayout = new QVBoxLayout(this);
    lblAuthName = new QLabel(this);
    lblAuthName->setObjectName(QStringLiteral("lblAuthName"));
    QFont f = lblAuthName->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    lblAuthName->setFont(f);
    lblAuthName->setText(CurrentPerson().GetFullName());
    FMainLayout->addWidget(lblAuthName);

    grdNIView = new QTableView(this);
    grdNIView->setObjectName(QStringLiteral("grdNIView"));
    grdNIView->setAccessibleName(QStringLiteral("Записи обліку"));
    grdNIView->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdNIView->setSelectionMode(QAbstractItemView::SingleSelection);
    grdNIView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdNIView->verticalHeader()->hide();
    // The delegate is parented to the window, so it lives as long as the window does.
    grdNIView->setItemDelegate(new TViewCellDelegate(this));
    grdNIView->setContextMenuPolicy(Qt::CustomContextMenu);
    FMainLayout->addWidget(grdNIView, 1);

    FModel = new TGridModel(this);
    FModel->SetSource(&FQuerySource);
    // A width of 0 makes ApplyColumns stretch the column to fill the remaining space; any other
    // width sets an interactive column of that size.
    FModel->AddColumn({QStringLiteral("№"), QStringLiteral("rank"), TColumnKind::ckText, true, {}, {}, 50});
    FModel->AddColumn({QStringLiteral("Вид роботи"), QStringLiteral("Work_kind"), TColumnKind::ckText, true, {}, {}, 0});
    // The Color column is hidden, but DrawCell still reads it from the model for each row.
    FModel->AddColumn({QStringLiteral("Color"), QStringLiteral("Color"), TColumnKind::ckText, false, {}, {}, 40});
    grdNIView->setModel(FModel);
    // Each move of the grid cursor reaches the CurrentRowChanged hook of subclasses.
    connect(grdNIView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { CurrentRowChanged(); });
    ApplyColumns();

    acRefresh = new QAction(QStringLiteral("&Оновити"), this);
    acRefresh->setObjectName(QStringLiteral("acRefresh"));
    acRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    // Refresh errors are caught by Guarded and shown as a message, not passed on out of the
    // action.
    connect(acRefresh, &QAction::triggered, this, [this] { Guarded([this] { Refresh(); }); });
    acClose = new QAction(QStringLiteral("&Закрити"), this);
    acClose->setObjectName(QStringLiteral("acClose"));
    connect(acClose, &QAction::triggered, this, &QWidget::close);
    acExport = new QAction(QStringLiteral("&Експорт"), this);
    acExport->setObjectName(QStringLiteral("acExport"));
    connect(acExport, &QAction::triggered, this, [this] { ExportGrid(grdNIView, windowTitle(), this); });
    addActions({acRefresh, acExport, acClose});

    FButtonLayout = new QHBoxLayout;
    FButtonLayout->addStretch(1);
    btnRefresh = MakeButton(acRefresh, this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnClose = MakeButton(acClose, this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    FButtonLayout->addWidget(btnRefresh);
    btnExport = MakeButton(acExport, this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    FButtonLayout->addWidget(btnExport);
    // Why the records have their points: the explanation window, registered above this library.
    if (TActionHandlers::Has(QStringLiteral("acExplainPoints"))) {
        auto *explain = new QAction(QStringLiteral("Чому стільки балів?"), this);
        explain->setObjectName(QStringLiteral("acExplain"));
        connect(explain, &QAction::triggered, this, [this] { TActionHandlers::Find(QStringLiteral("acExplainPoints"))(this); });
        auto *btnExplain = MakeButton(explain, this);
        btnExplain->setObjectName(QStringLiteral("btnExplain"));
        FButtonLayout->addWidget(btnExplain);
    }
    // Close goes last, so it sits rightmost after the stretch.
    FButtonLayout->addWidget(btnClose);
    FMainLayout->addLayout(FButtonLayout);
}

QToolButton *TfrmBaseView::MakeButton(QAction *action, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Fixed vertical size keeps the buttons one row high. The minimum width keeps short captions
    // from producing narrow buttons.
    b->setMinimumWidth(100);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return b;
}

void TfrmBaseView::ApplyColumns()
{
    const QList<TGridColumn> &columns = FModel->Columns();
    QHeaderView *header = grdNIView->horizontalHeader();
    for (int i = 0; i < columns.size(); ++i) {
        // Called after every model reset, since a reset can restore the view's column sizing.
        grdNIView->setColumnHidden(i, !columns[i].Visible);
        if (columns[i].Width == 0) {
            header->setSectionResizeMode(i, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(i, QHeaderView::Interactive);
            grdNIView->setColumnWidth(i, columns[i].Width);
        }
    }
}

void TfrmBaseView::InitView()
{
    if (FViewInitialised)
        return;
    // The flag is set before any work, so an exception from PrepareQuery or opening the query is
    // not retried on the next show.
    FViewInitialised = true;
    TBusyScope busy(QStringLiteral("Завантаження даних"));
    PrepareQuery();
    // A query with no SQL text is never opened. CurrentRowChanged still runs, so subclasses see
    // the empty state.
    if (!qryInfo.SQL().trimmed().isEmpty()) {
        ReopenQuery();
        // The cursor goes to the first row, or is cleared when the query returned nothing.
        SetCurrentRow(FModel->rowCount() > 0 ? 0 : -1);
    }
    CurrentRowChanged();
}

void TfrmBaseView::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // Only a programmatic show initialises the view.
    if (!event->spontaneous() && !FViewInitialised)
        Guarded([this] { InitView(); });
    TfrmBase::showEvent(event);
}

void TfrmBaseView::ReopenQuery()
{
    // BeginReset and EndReset stay paired even when Close or Open throws. The error is rethrown
    // after the columns are reapplied.
    FModel->BeginReset();
    try {
        qryInfo.Close();
        qryInfo.Open();
    } catch (...) {
        FModel->EndReset();
        ApplyColumns();
        throw;
    }
    FModel->EndReset();
    ApplyColumns();
}

void TfrmBaseView::Refresh()
{
    // The action stays disabled during the reload. TRestore's destructor re-enables it and calls
    // CurrentRowChanged whether ReopenQuery returns or throws.
    acRefresh->setEnabled(false);
    struct TRestore {
        TfrmBaseView *Form;
        ~TRestore()
        {
            Form->acRefresh->setEnabled(true);
            Form->CurrentRowChanged();
        }
    } restore{this};
    // The rank is read before reopening because the model's rows change afterwards. An inactive
    // query has no current row to read.
    const QString rank = qryInfo.Active() ? CurrentValue(QStringLiteral("rank")).toString() : QString();
    ReopenQuery();
    // For example, with the cursor on rank "7", the cursor returns to rank 7 if it still exists
    // after the reload. Otherwise it goes to the first row, or nowhere when there are no rows. If
    // ReopenQuery throws, these steps are skipped.
    if (rank.isEmpty() || !Locate(QStringLiteral("rank"), rank))
        SetCurrentRow(FModel->rowCount() > 0 ? 0 : -1);
    grdNIView->setFocus();
}

int TfrmBaseView::CurrentRow() const
{
    const QModelIndex i = grdNIView->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TfrmBaseView::SetCurrentRow(int row)
{
    // An out-of-range row, including -1, clears the cursor rather than failing.
    if (row < 0 || row >= FModel->rowCount()) {
        grdNIView->setCurrentIndex({});
        return;
    }
    // The cursor is put on the first visible column so the current index never sits in a hidden
    // column.
    int column = 0;
    while (column < FModel->columnCount() && grdNIView->isColumnHidden(column))
        ++column;
    grdNIView->setCurrentIndex(FModel->index(row, column));
}

QVariant TfrmBaseView::CurrentValue(const QString &field) const
{
    const int row = CurrentRow();
    return row < 0 ? QVariant() : FModel->FieldValue(row, field);
}

bool TfrmBaseView::Locate(const QString &field, const QString &value)
{
    for (int row = 0; row < FModel->rowCount(); ++row) {
        // Values are compared as text, ignoring case, and the first match wins.
        if (FModel->FieldValue(row, field).toString().compare(value, Qt::CaseInsensitive) == 0) {
            SetCurrentRow(row);
            return true;
        }
    }
    return false;
}

QColor TfrmBaseView::CellColor(int color, int number, bool selected)
{
    // The selected colour overrides both the record's age and the row parity.
    if (selected)
        return QColor(162, 205, 90);
    // A negative odd number gives a remainder of -1, so it still takes the odd shade. For example,
    // Color 1 with rank 4 gives (224,238,224); Color 0 with rank 3 gives (238,232,170).
    const bool even = number % 2 == 0;
    if (color == 1)
        return even ? QColor(224, 238, 224) : QColor(193, 205, 193);
    return even ? QColor(250, 250, 210) : QColor(238, 232, 170);
}

void TfrmBaseView::DrawCell(QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QString colorText = FModel->FieldValue(index.row(), QStringLiteral("Color")).toString();
    // An empty Color counts as 0 (not a past record), and an empty rank counts as 1 (an odd row).
    if (colorText.isEmpty())
        colorText = QStringLiteral("0");
    QString numberText = FModel->FieldValue(index.row(), QStringLiteral("rank")).toString();
    if (numberText.isEmpty())
        numberText = QStringLiteral("1");
    // A value that is no whole number (the server's business) draws as a current record / odd row
    // rather than breaking the painting of the grid.
    const int color = colorText.trimmed().toInt();
    const int number = numberText.trimmed().toInt();
    // The cursor row is drawn as selected even when the selection model does not mark it, for
    // example right after SetCurrentRow.
    const bool selected = (option.state & QStyle::State_Selected) || index.row() == CurrentRow();
    option.backgroundBrush = CellColor(color, number, selected);
    // The style's own selection and focus fills would cover the row's colour.
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    option.palette.setColor(QPalette::Text, Qt::black);
    option.palette.setColor(QPalette::HighlightedText, Qt::black);
}

void TfrmBaseView::Guarded(const std::function<void()> &work)
{
    // Only EKelvaroError and std::exception are caught. Any other exception still leaves the
    // action.
    try {
        work();
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
    } catch (const std::exception &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + QString::fromUtf8(e.what()), mtError, {QStringLiteral("OK")},
                          this);
    }
}
