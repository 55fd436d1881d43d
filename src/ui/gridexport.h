#pragma once
// One writer for every grid and report data set that leaves the program as a table: CSV (UTF-8,
// decimal point, a header row of captions) and XLSX (one sheet per table, numbers as numbers,
// bold header row, sized columns).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class QAbstractItemModel;
class QDate;
class QIODevice;
class QTableView;
class QWidget;

struct TExportTable {
    QString Name;          // sheet name
    QStringList Captions;  // header row
    QList<QVector<QVariant>> Rows;
};

// A picture (a report's chart) that goes into a book on a sheet of its own.
struct TExportImage {
    QString Name;     // sheet name
    QByteArray Png;
    double Scale = 1; // shown at this fraction of its pixel size
};

// True for values that go out as numbers (not texts that merely look like numbers).
bool IsNumericValue(const QVariant &value);

// A text as a CSV cell holds it: one a spreadsheet would take for a formula (beginning with = + - @,
// a tab or a carriage return) gets a leading apostrophe.
QString CsvSafeText(const QString &text);

// The CSV text of a table: fields separated by commas, quoted when they hold a comma, quote or
// line break, numbers with a decimal point, Null as an empty field, texts made safe as above; with
// the byte order mark that tells spreadsheets the file is UTF-8.
QByteArray CsvText(const TExportTable &table, bool byteOrderMark = true);

// Writes bytes to path through a temporary file that replaces the target only when every write,
// the flush and the close succeeded; on failure false, a Ukrainian message in error, and the old
// file (or none) left in place. hook, for tests, stands in for the write itself.
using TWriteHook = std::function<qint64(QIODevice &, const QByteArray &)>;
bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error, TWriteHook hook = {});

// Write the file; on failure false and a Ukrainian message in error.
bool WriteCsv(const TExportTable &table, const QString &path, QString *error, bool byteOrderMark = true);
bool WriteXlsx(const QList<TExportTable> &tables, const QString &path, QString *error,
               const QList<TExportImage> &images = {});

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
