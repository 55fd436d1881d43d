/*
 * Holds and looks up the data a report is built from. Each row is a vector whose positions follow
 * Fields, so FieldIndex turns a column name into a cell position, and AddField and SetCaptions
 * keep Captions parallel to Fields. TReportData finds data sets by case-insensitive name and
 * variables by exact name. ReportValueText turns a stored value into the text a report prints.
 */
#include "reportdata.h"
#include "db/query.h"
#include "ui/formats.h"
#include <QDate>
#include <QDateTime>
#include <QHash>

// Scans in order and ignores case, so with duplicate names the first column wins; returns -1 when
// the name is absent.
int TReportDataSet::FieldIndex(const QString &field) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TReportDataSet::Value(int row, const QString &field) const
{
    const int i = FieldIndex(field);
    // An unknown field or a row out of range gives an invalid QVariant, which ReportValueText
    // prints as nothing.
    if (i < 0 || row < 0 || row >= Rows.size())
        return {};
    return Rows[row].value(i);
}

void TReportDataSet::AddField(const QString &field, const QString &caption)
{
    Fields << field;
    Captions << (caption.isEmpty() ? field : caption);
    // Each existing row gets a null cell, so every row stays as long as Fields; the caller fills
    // these cells afterwards.
    for (QVector<QVariant> &row : Rows)
        row << QVariant();
}

void TReportDataSet::SetCaptions(const QMap<QString, QString> &captions)
{
    // Keyed case-insensitively, as the fields are: a server returns unquoted names in lower case.
    QHash<QString, QString> byName;
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        byName.insert(it.key().toLower(), it.value());
    // Starts again from the field names, so a caption missing from the map falls back to its
    // field's name. For example, Fields {"Name","Total"} with map {"TOTAL":"Сума"} gives Captions
    // {"Name","Сума"}.
    Captions = Fields;
    for (int i = 0; i < Fields.size(); ++i)
        Captions[i] = byName.value(Fields[i].toLower(), Fields[i]);
}

TReportDataSet TReportDataSet::FromQuery(const QString &name, const TQuery &query)
{
    TReportDataSet s;
    s.Name = name;
    s.Fields = query.FieldNames();
    s.Captions = s.Fields;
    // Copies every buffered record into memory, with cells in the order of FieldNames().
    for (int r = 0; r < query.RecordCount(); ++r) {
        QVector<QVariant> row;
        row.reserve(query.FieldCount());
        for (int c = 0; c < query.FieldCount(); ++c)
            row << query.Value(r, c);
        s.Rows << row;
    }
    return s;
}

const TReportDataSet *TReportData::DataSet(const QString &name) const
{
    for (const TReportDataSet &s : DataSets)
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

void TReportData::SetVariable(const QString &category, const QString &name, const QVariant &value)
{
    // The name match is exact and case-sensitive; an existing variable is overwritten, category
    // included, so each name is stored once.
    for (TReportVariable &v : Variables)
        if (v.Name == name) {
            v.Category = category;
            v.Value = value;
            return;
        }
    Variables << TReportVariable{category, name, value};
}

QVariant TReportData::Variable(const QString &name) const
{
    for (const TReportVariable &v : Variables)
        if (v.Name == name)
            return v.Value;
    return {};
}

QString ReportValueText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return KelvaroFormats::FormatFloat(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        // Date-times print their date only and drop the time.
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return value.toString();
    }
}
