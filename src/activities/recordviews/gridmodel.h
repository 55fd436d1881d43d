#pragma once
// The grid model of the record views: columns bound to fields of a row source (the buffered rows of
// a query, or an in-memory table), numbers shown with the program's decimal comma, and check-box
// columns with their own checked and unchecked values.
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <vector>

class TQuery;

class IRowSource {
public:
    virtual ~IRowSource() = default;
    virtual int RowCount() const = 0;
    // Null for a field the source does not have.
    virtual QVariant Value(int row, const QString &field) const = 0;
    virtual bool SetValue(int row, const QString &field, const QVariant &value) = 0;
    // The fast path of a grid, which asks for every cell it paints: a field's column (-1 when
    // absent) and the value by column. Columns hold while Layout() returns the same number.
    virtual int FieldColumn(const QString &field) const = 0;
    virtual QVariant ValueAt(int row, int column) const = 0;
    virtual quint64 Layout() const { return 0; }
};

// Read-only view of a query's buffered rows.
class TQueryRowSource : public IRowSource {
public:
    explicit TQueryRowSource(const TQuery *query) : FQuery(query) {}
    int RowCount() const override;
    QVariant Value(int row, const QString &field) const override;
    bool SetValue(int, const QString &, const QVariant &) override { return false; }
    int FieldColumn(const QString &field) const override;
    QVariant ValueAt(int row, int column) const override;
    quint64 Layout() const override;

private:
    const TQuery *FQuery;
    // A reopened query may bring other columns: the layout number changes with its field list.
    mutable QStringList FIndexedFields;
    mutable quint64 FLayout = 0;
};

// A small in-memory table: named fields (compared case-insensitively) and rows of values.
class TMemTable : public IRowSource {
public:
    void SetFields(const QStringList &fields) { FFields = fields; ++FLayout; }
    const QStringList &Fields() const { return FFields; }
    int FieldIndex(const QString &name) const;
    // Opened empty; Close forgets the rows.
    void Open() { FRows.clear(); FActive = true; }
    void Close() { FRows.clear(); FActive = false; }
    bool Active() const { return FActive; }
    // Appends an all-Null row and returns its index.
    int Append();

    int RowCount() const override { return static_cast<int>(FRows.size()); }
    QVariant Value(int row, const QString &field) const override;
    bool SetValue(int row, const QString &field, const QVariant &value) override;
    int FieldColumn(const QString &field) const override { return FieldIndex(field); }
    QVariant ValueAt(int row, int column) const override;
    // SetFields may change the columns at any time.
    quint64 Layout() const override { return FLayout; }

private:
    QStringList FFields;
    std::vector<QVector<QVariant>> FRows;
    bool FActive = false;
    quint64 FLayout = 0;
};

// ckOptionalNumber: a number where Null means "not set" and shows blank, not 0.
enum class TColumnKind { ckText, ckNumber, ckCheck, ckOptionalNumber };

struct TGridColumn {
    QString Caption;
    QString Field;
    TColumnKind Kind = TColumnKind::ckText;
    bool Visible = true;
    // Check-box columns: the field values of the two states.
    QVariant CheckedValue = 0;
    QVariant UncheckedValue = 1;
    int Width = 80; // 0: takes the free width
};

class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TGridModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void SetSource(IRowSource *source) { FSource = source; FSourceColumns.clear(); }
    void AddColumn(const TGridColumn &column) { FColumns << column; FSourceColumns.clear(); }
    void ClearColumns() { FColumns.clear(); FSourceColumns.clear(); }
    const QList<TGridColumn> &Columns() const { return FColumns; }
    int ColumnOf(const QString &field) const;
    // The value of a field of a row, whether or not a column shows it.
    QVariant FieldValue(int row, const QString &field) const;

    // Around changes of the source's rows.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A check box of the grid was toggled by the user.
    void CheckChanged(int row, const QString &field);

private:
    // The source column of each grid column, found once per source layout rather than per cell.
    int SourceColumn(int column) const;

    IRowSource *FSource = nullptr;
    QList<TGridColumn> FColumns;
    mutable QVector<int> FSourceColumns;
    mutable const IRowSource *FResolvedFor = nullptr;
    mutable quint64 FResolvedLayout = 0;
};

// Shows a stored value as the grid does: numbers with the decimal comma, Null numbers as "0".
QString DisplayText(const QVariant &value, TColumnKind kind);
