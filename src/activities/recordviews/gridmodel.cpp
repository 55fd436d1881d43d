/*
 * Gives a grid one interface over two kinds of row source: a query's buffered rows, which are
 * read-only, and an in-memory table whose cells can be set. Each source numbers its field layout.
 * The model maps its columns to source columns once and reuses that map for every cell until the
 * source, the column list or that number changes. Display text comes from DisplayText, and number
 * columns are right-aligned. A check-box column shows checked when its stored value matches the
 * column's checked value. Toggling it writes the checked or unchecked value back, then emits
 * dataChanged and CheckChanged.
 */
#include "gridmodel.h"
#include <QRegularExpression>
#include "db/query.h"
#include "ui/formats.h"

int TQueryRowSource::RowCount() const
{
    // An inactive query counts as empty, so a grid over a closed query shows no rows.
    return FQuery->Active() ? FQuery->RecordCount() : 0;
}

quint64 TQueryRowSource::Layout() const
{
    // An unchanged list compares by its shared data, so this costs next to nothing per cell.
    if (FIndexedFields != FQuery->FieldNames()) {
        FIndexedFields = FQuery->FieldNames();
        // A new number makes any model that cached columns for the old one resolve them again. A
        // query that first shows fields moves it from 0 to 1, while one with no fields stays at 0.
        ++FLayout;
    }
    return FLayout;
}

int TQueryRowSource::FieldColumn(const QString &field) const { return FQuery->FieldIndex(field); }

QVariant TQueryRowSource::ValueAt(int row, int column) const
{
    // A -1 column from an absent field, or a row outside the buffer, gives Null without reaching
    // the query.
    if (column < 0 || row < 0 || row >= RowCount())
        return {};
    return FQuery->Value(row, column);
}

QVariant TQueryRowSource::Value(int row, const QString &field) const
{
    return ValueAt(row, FieldColumn(field));
}

int TMemTable::FieldIndex(const QString &name) const
{
    // Linear scan, and the first case-insensitive match wins.
    for (int i = 0; i < FFields.size(); ++i)
        if (FFields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TMemTable::Append()
{
    // The new row gets one Null per current field. Rows added before a later SetFields keep their
    // old width, and ValueAt gives Null past a row's width.
    FRows.emplace_back(FFields.size());
    return RowCount() - 1;
}

QVariant TMemTable::Value(int row, const QString &field) const { return ValueAt(row, FieldIndex(field)); }

QVariant TMemTable::ValueAt(int row, int column) const
{
    if (column < 0 || row < 0 || row >= RowCount() || column >= FRows[row].size())
        return {};
    return FRows[row][column];
}

bool TMemTable::SetValue(int row, const QString &field, const QVariant &value)
{
    const int column = FieldIndex(field);
    // An unknown field or a row outside the table gives false, and no row is ever added here.
    if (column < 0 || row < 0 || row >= RowCount())
        return false;
    FRows[row][column] = value;
    return true;
}

QString DisplayText(const QVariant &value, TColumnKind kind)
{
    // Text and check kinds take this branch. Only the two number kinds reach the numeric
    // formatting below.
    if (kind != TColumnKind::ckNumber && kind != TColumnKind::ckOptionalNumber) {
        if (value.isNull())
            return QString();
        // Dates and fractions shown as the program writes them everywhere ("13.12.2026", "0,75"),
        // whether the engine hands them over typed or as ISO text.
        switch (value.typeId()) {
        case QMetaType::QDate: return KelvaroFormats::FormatDate(value.toDate());
        case QMetaType::QDateTime: return KelvaroFormats::FormatDate(value.toDateTime().date());
        case QMetaType::Double:
        case QMetaType::Float: return KelvaroFormats::FormatFloat(value.toDouble());
        default: break;
        }
        const QString text = value.toString();
        // "2026-12-13" and "2026-12-13 00:00:00.000" match and are shown as dates.
        // "2026-12-13T10:30" does not, since only a midnight time is accepted, so it stays as
        // text.
        static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([T ]00:00(:00(\\.0+)?)?)?$"));
        if (isoDate.match(text).hasMatch()) {
            const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
            // A string of the right shape but an impossible date, such as "2026-13-45", fails
            // parsing and is shown as it stands.
            if (d.isValid())
                return KelvaroFormats::FormatDate(d);
        }
        return text;
    }
    if (value.isNull())
        return kind == TColumnKind::ckNumber ? QStringLiteral("0") : QString();
    // Integer columns come from the driver as integers: no detour through a double.
    const int type = value.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::Int)
        return QString::number(value.toLongLong());
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value that does not convert, such as the text "n/a", is shown as its own text rather than
    // as 0.
    return ok ? KelvaroFormats::FormatFloat(number) : value.toString();
}

int TGridModel::ColumnOf(const QString &field) const
{
    // Same case-insensitive first match, over the grid's columns. The result is -1 when no column
    // shows the field.
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TGridModel::FieldValue(int row, const QString &field) const
{
    return FSource ? FSource->Value(row, field) : QVariant();
}

int TGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children, and without a source there are no rows.
    return parent.isValid() || !FSource ? 0 : FSource->RowCount();
}

int TGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

int TGridModel::SourceColumn(int column) const
{
    const quint64 layout = FSource->Layout();
    // The map is rebuilt when the column count differs from the cache, the source object changed,
    // or its layout number moved. A TMemTable after SetFields, for example, gets a new number, so
    // the next painted cell recomputes every column. The caller must have a source and an in-range
    // column.
    if (FSourceColumns.size() != FColumns.size() || FResolvedFor != FSource || FResolvedLayout != layout) {
        FSourceColumns.resize(FColumns.size());
        for (int i = 0; i < FColumns.size(); ++i)
            FSourceColumns[i] = FSource->FieldColumn(FColumns[i].Field);
        FResolvedFor = FSource;
        FResolvedLayout = layout;
    }
    return FSourceColumns[column];
}

QVariant TGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !FSource)
        return {};
    const TGridColumn &c = FColumns.at(index.column());
    // A field the source lacks resolves to column -1, which reads as Null.
    const QVariant value = FSource->ValueAt(index.row(), SourceColumn(index.column()));
    // Check columns answer only the check-state role, so no text is drawn beside the box. The
    // comparison is by string, so a stored 0 matches a checked value of "0".
    if (c.Kind == TColumnKind::ckCheck) {
        if (role == Qt::CheckStateRole)
            return value.toString() == c.CheckedValue.toString() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return DisplayText(value, c.Kind);
    if (role == Qt::EditRole)
        return value;
    if (role == Qt::TextAlignmentRole && (c.Kind == TColumnKind::ckNumber || c.Kind == TColumnKind::ckOptionalNumber))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool TGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the check-state role of a check-box column is writable, and every other edit is
    // refused.
    if (!index.isValid() || !FSource || role != Qt::CheckStateRole)
        return false;
    const TGridColumn &c = FColumns.at(index.column());
    if (c.Kind != TColumnKind::ckCheck)
        return false;
    // With the column's default values, checking stores 0 and unchecking stores 1.
    const bool checked = value.toInt() == Qt::Checked;
    // A query source refuses every write, so a toggle over a query changes nothing and emits no
    // signal.
    if (!FSource->SetValue(index.row(), c.Field, checked ? c.CheckedValue : c.UncheckedValue))
        return false;
    // Views repaint the box first; then CheckChanged tells listeners which row and field changed.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit CheckChanged(index.row(), c.Field);
    return true;
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Nothing is ItemIsEditable: the only user change a cell allows is a check box.
    if (FColumns.at(index.column()).Kind == TColumnKind::ckCheck)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Captions are given only for horizontal display headers in range. Everything else, such as
    // the row numbers, is left to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FColumns.size())
        return FColumns.at(section).Caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}
