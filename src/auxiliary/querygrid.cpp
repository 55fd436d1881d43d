/*
 * A read-only table view that shows its own query's buffered rows through a grid model and a sort
 * proxy. Reload and Clear wrap each change of the query in a model reset. After a reset the first
 * row becomes current and CurrentRowChanged is emitted, so windows can update their actions.
 * CurrentRow maps the view's row through the proxy, so it gives the query row whatever the sort.
 */
#include "querygrid.h"
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>

TQueryGrid::TQueryGrid(const QString &objectName, const QString &accessibleName, const QList<TGridColumn> &columns,
                       QWidget *parent)
    : QTableView(parent), FModel(new TGridModel(this)), FProxy(new QSortFilterProxyModel(this))
{
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(true);
    // No sort indicator at first, so rows appear in the query's own order until the user clicks a
    // header.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    FModel->SetSource(&FSource);
    for (const TGridColumn &c : columns)
        FModel->AddColumn(c);
    // Sorting uses the edit role rather than the displayed text.
    FProxy->setSortRole(Qt::EditRole);
    FProxy->setSortLocaleAware(true);
    FProxy->setSourceModel(FModel);
    setModel(FProxy);
    // The header keeps these across reloads: the column count never changes.
    for (int i = 0; i < columns.size(); ++i) {
        setColumnHidden(i, !columns[i].Visible);
        setColumnWidth(i, columns[i].Width);
    }
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { emit CurrentRowChanged(); });
    // After every reset the first row, if any, becomes current, and the signal is emitted even on
    // an empty grid, so listeners can disable their actions.
    connect(FProxy, &QAbstractItemModel::modelReset, this, [this] {
        if (FProxy->rowCount() > 0)
            setCurrentIndex(FProxy->index(0, 0));
        emit CurrentRowChanged();
    });
}

// The reset begins before the query closes, so the view never reads from a closed query. When open
// throws, the reset is still ended on a closed query before the exception is rethrown.
void TQueryGrid::Reload(const std::function<void(TQuery &)> &open)
{
    FModel->BeginReset();
    FQuery.Close();
    try {
        open(FQuery);
    } catch (...) {
        FQuery.Close();
        FModel->EndReset();
        throw;
    }
    FModel->EndReset();
}

void TQueryGrid::Clear()
{
    FModel->BeginReset();
    FQuery.Close();
    FModel->EndReset();
}

int TQueryGrid::RowCount() const
{
    return FSource.RowCount();
}

int TQueryGrid::CurrentRow() const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return -1;
    // The view's row index is in sorted order; mapping through the proxy gives the row in the
    // query.
    return FProxy->mapToSource(index).row();
}

QVariant TQueryGrid::CurrentValue(const QString &field) const
{
    const int row = CurrentRow();
    return row < 0 ? QVariant() : FSource.Value(row, field);
}
