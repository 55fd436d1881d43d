#pragma once
// A read-only, sortable grid over the buffered rows of its own query, with the current row read back
// in the query's terms whatever the sort order.
#include "activities/recordviews/gridmodel.h"
#include "db/query.h"
#include <QTableView>
#include <functional>

class QSortFilterProxyModel;

class TQueryGrid : public QTableView {
    Q_OBJECT
public:
    // Columns with Visible false carry a field the window reads but the user does not see.
    TQueryGrid(const QString &objectName, const QString &accessibleName, const QList<TGridColumn> &columns,
               QWidget *parent = nullptr);

    // Closes the query, lets open() fill it again and shows the rows; the old rows go even when
    // open() throws.
    void Reload(const std::function<void(TQuery &)> &open);
    void Clear();

    bool IsOpen() const { return FQuery.Active(); }
    int RowCount() const;
    // The query row under the cursor, -1 when there is none.
    int CurrentRow() const;
    QVariant CurrentValue(const QString &field) const;

signals:
    void CurrentRowChanged();

private:
    TQuery FQuery;
    TQueryRowSource FSource{&FQuery};
    TGridModel *FModel;
    QSortFilterProxyModel *FProxy;
};
