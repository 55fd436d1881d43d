#pragma once
// One writer for every grid and report data set that leaves the program as a table: CSV (UTF-8,
// decimal point, a header row of captions) and XLSX (one sheet per table, numbers as numbers,
// bold header row, sized columns).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;
class QDate;
class QTableView;
class QWidget;

struct TExportTable {
    QString Name;          // sheet name
    QStringList Captions;  // header row
    QList<QVector<QVariant>> Rows;
};

// True for values that go out as numbers (not texts that merely look like numbers).
bool IsNumericValue(const QVariant &value);

// The CSV text of a table: fields separated by commas, quoted when they hold a comma, quote or
// line break, numbers with a decimal point, Null as an empty field.
QByteArray CsvText(const TExportTable &table);

// Write the file; on failure false and a Ukrainian message in error.
bool WriteCsv(const TExportTable &table, const QString &path, QString *error);
bool WriteXlsx(const QList<TExportTable> &tables, const QString &path, QString *error);

// The visible columns of a grid with their header captions and the model's stored values
// (Qt::EditRole; check boxes as 1 or 0).
TExportTable TableFromView(const QTableView *view, const QString &name);

// The file an export suggests: the caption of the window it is made from and the date ("Рейтинг-лист
// НПП 13.12.2026"), in the user's documents folder (the home folder when there is none); fallback
// when the window has no caption.
QString SuggestedExportPath(const QWidget *window, const QString &fallback, const QDate &date);

// Asks for a file name (the dialog asks before replacing a file), suggesting SuggestedExportPath;
// empty when the user cancelled. filters: "Excel (*.xlsx)" and the like; the first is the default.
QString AskExportFileName(QWidget *parent, const QString &suggestedName, const QStringList &filters);

// The grid export action: asks for a CSV or XLSX file, writes the view's visible columns, and ends
// with the program's export message; an error is shown, nothing is swallowed.
void ExportGrid(QTableView *view, const QString &name, QWidget *parent);

// The message every finished export ends with.
QString ExportDoneMessage();
