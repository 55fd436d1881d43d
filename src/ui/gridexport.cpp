#include "gridexport.h"
#include "ui/formats.h"
#include "ui/messagedialog.h"
#include <QAbstractItemModel>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>
#include <xlsxwriter.h>
#include <algorithm>

QString ExportDoneMessage()
{
    return QStringLiteral("Експорт даних було успішно завершено");
}

bool IsNumericValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return !value.isNull();
    default:
        return false;
    }
}

namespace {

QString NumberText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString CsvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString q = text;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString CellText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (IsNumericValue(value))
        return NumberText(value);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString();
}

} // namespace

QByteArray CsvText(const TExportTable &table)
{
    QString out;
    auto line = [&out](const QStringList &fields) {
        QStringList quoted;
        for (const QString &f : fields)
            quoted << CsvField(f);
        out += quoted.join(u',') + QStringLiteral("\r\n");
    };
    line(table.Captions);
    for (const QVector<QVariant> &row : table.Rows) {
        QStringList fields;
        for (const QVariant &v : row)
            fields << CellText(v);
        line(fields);
    }
    return out.toUtf8();
}

bool WriteCsv(const TExportTable &table, const QString &path, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(CsvText(table)) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("Не вдалося записати файл \"%1\": %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

namespace {

// Sheet names: at most 31 characters, none of []:*?/\ and unique within the book.
QString SheetName(const QString &name, int index, QStringList &used)
{
    QString s = name;
    for (QChar c : QStringLiteral("[]:*?/\\"))
        s.replace(c, u'_');
    s = s.left(31);
    if (s.isEmpty())
        s = QStringLiteral("Аркуш%1").arg(index + 1);
    QString unique = s;
    for (int n = 2; used.contains(unique, Qt::CaseInsensitive); ++n)
        unique = s.left(31 - QString::number(n).size() - 1) + u'_' + QString::number(n);
    used << unique;
    return unique;
}

} // namespace

bool WriteXlsx(const QList<TExportTable> &tables, const QString &path, QString *error)
{
    const QByteArray file = QFile::encodeName(path);
    // The library writes the whole book on close; a temporary name keeps a failed write from
    // leaving half a file where the old one was.
    const QByteArray temp = file + ".part";
    lxw_workbook *book = workbook_new(temp.constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("Не вдалося створити файл \"%1\"").arg(path);
        return false;
    }
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    QStringList used;
    for (int t = 0; t < tables.size(); ++t) {
        const TExportTable &table = tables[t];
        const QByteArray sheetName = SheetName(table.Name, t, used).toUtf8();
        lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.constData());
        QVector<int> widths(table.Captions.size(), 6);
        for (int c = 0; c < table.Captions.size(); ++c) {
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), table.Captions[c].toUtf8().constData(), bold);
            widths[c] = std::max(widths[c], static_cast<int>(table.Captions[c].size()));
        }
        for (int r = 0; r < table.Rows.size(); ++r) {
            const QVector<QVariant> &row = table.Rows[r];
            for (int c = 0; c < row.size(); ++c) {
                const QVariant &v = row[c];
                const auto rr = static_cast<lxw_row_t>(r + 1);
                const auto cc = static_cast<lxw_col_t>(c);
                if (v.isNull())
                    continue;
                if (IsNumericValue(v))
                    worksheet_write_number(sheet, rr, cc, v.toDouble(), nullptr);
                else
                    worksheet_write_string(sheet, rr, cc, CellText(v).toUtf8().constData(), nullptr);
                if (c < widths.size())
                    widths[c] = std::max(widths[c], static_cast<int>(CellText(v).size()));
            }
        }
        for (int c = 0; c < widths.size(); ++c)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 std::min(widths[c], 60) + 2, nullptr);
    }
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR) {
        QFile::remove(QFile::decodeName(temp));
        if (error)
            *error = QStringLiteral("Не вдалося записати файл \"%1\": %2")
                         .arg(path, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(QFile::decodeName(temp), path)) {
        QFile::remove(QFile::decodeName(temp));
        if (error)
            *error = QStringLiteral("Не вдалося записати файл \"%1\"").arg(path);
        return false;
    }
    return true;
}

TExportTable TableFromView(const QTableView *view, const QString &name)
{
    TExportTable table;
    table.Name = name;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return table;
    QList<int> columns;
    const QHeaderView *header = view->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!view->isColumnHidden(c)) {
            columns << c;
            table.Captions << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        QVector<QVariant> row;
        for (int c : columns) {
            const QModelIndex i = model->index(r, c);
            const QVariant check = model->data(i, Qt::CheckStateRole);
            if (check.isValid())
                row << QVariant(check.toInt() == Qt::Checked ? 1 : 0);
            else
                row << model->data(i, Qt::EditRole);
        }
        table.Rows << row;
    }
    return table;
}

QString SuggestedExportPath(const QWidget *window, const QString &fallback, const QDate &date)
{
    QString caption = window ? window->window()->windowTitle() : QString();
    if (caption.trimmed().isEmpty())
        caption = fallback;
    // What file systems refuse in a name goes; the caption's words stay as the user reads them.
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]+"));
    caption.replace(refused, QStringLiteral(" "));
    caption = caption.simplified();
    if (caption.isEmpty())
        caption = QStringLiteral("Експорт");
    const QString name = caption + u' ' + KelvaroFormats::FormatDate(date);
    // A dialog given a folder that does not exist would open in the current one.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    return QDir(dir).filePath(name);
}

QString AskExportFileName(QWidget *parent, const QString &suggestedName, const QStringList &filters)
{
    QString selected = filters.value(0);
    // The name carries the default suffix: the dialog would take the date's last part for one.
    QString suggested = SuggestedExportPath(parent, suggestedName, QDate::currentDate());
    if (const int star = selected.indexOf(QStringLiteral("*.")); star >= 0)
        suggested += selected.mid(star + 1, selected.indexOf(u')', star) - star - 1);
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Експорт"), suggested,
                                                filters.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty())
        return {};
    // The suffix of the chosen filter when the name has none of the offered ones (the date's dots
    // are no suffix).
    const int star = selected.indexOf(QStringLiteral("*."));
    if (star >= 0) {
        const QString suffix = selected.mid(star + 1, selected.indexOf(u')', star) - star - 1);
        bool known = false;
        for (const QString &f : filters) {
            const int at = f.indexOf(QStringLiteral("*."));
            if (at >= 0 && path.endsWith(f.mid(at + 1, f.indexOf(u')', at) - at - 1), Qt::CaseInsensitive))
                known = true;
        }
        if (!known)
            path += suffix;
    }
    return path;
}

void ExportGrid(QTableView *view, const QString &name, QWidget *parent)
{
    const QString path = AskExportFileName(parent, name, {QStringLiteral("Excel (*.xlsx)"), QStringLiteral("CSV (*.csv)")});
    if (path.isEmpty())
        return;
    const TExportTable table = TableFromView(view, name);
    QString error;
    const bool ok = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? WriteCsv(table, path, &error)
                                                                              : WriteXlsx({table}, path, &error);
    if (ok)
        ShowInformation(ExportDoneMessage(), parent);
    else
        ShowError(QStringLiteral("Помилка: ") + error, parent);
}
