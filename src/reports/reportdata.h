#pragma once
// What a report is built from: named data sets (a window's queries, fields by column name), the
// variables the engine offers ("GPersonID", "LTeachYear", ...) and the named text objects a window
// fills before building ("MyMemo", ...).
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class TQuery;

struct TReportDataSet {
    QString Name;            // "fr" + the query's name
    QStringList Fields;      // column names
    QStringList Captions;    // header captions for table exports, one per field
    QList<QVector<QVariant>> Rows;
    // Fields a row also offers as a nested list under the group's name, for a number of columns known
    // only when the report is built: {{#Counts}}<td>{{Value}}</td>{{/Counts}} inside the row's section.
    QMap<QString, QStringList> Repeats;

    int FieldIndex(const QString &field) const;
    QVariant Value(int row, const QString &field) const;
    // Adds a computed column (filled by the caller).
    void AddField(const QString &field, const QString &caption = {});
    // Captions of the given fields; a field without one keeps its name.
    void SetCaptions(const QMap<QString, QString> &captions);
    // The buffered rows of an open query.
    static TReportDataSet FromQuery(const QString &name, const TQuery &query);
};

struct TReportVariable {
    QString Category; // "Глобальні змінні користувача", "Локальні змінні користувача"
    QString Name;
    QVariant Value;
};

struct TReportData {
    QList<TReportDataSet> DataSets;
    QList<TReportVariable> Variables;
    QMap<QString, QString> Texts; // named text objects

    const TReportDataSet *DataSet(const QString &name) const;
    void SetVariable(const QString &category, const QString &name, const QVariant &value);
    QVariant Variable(const QString &name) const;
};

// The text a report prints for a stored value: numbers with the program's decimal comma, dates as
// dd.MM.yyyy, Null as nothing.
QString ReportValueText(const QVariant &value);
