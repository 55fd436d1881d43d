/*
 * Turns tables of QVariant cells into CSV or XLSX files and drives the grid export action.
 * TableFromView reads a QTableView's visible columns, in on-screen order, into a TExportTable.
 * AskExportFileName proposes a name from SuggestedExportPath and settles its suffix, and
 * ExportGrid picks the writer from that suffix. CSV goes out through CsvText and WriteWholeFile,
 * which replaces the target only after a full write; XLSX is built by libxlsxwriter under a
 * ".part" name and then renamed into place. IsNumericValue and CellText are shared by both
 * writers, so a value is a number or a text the same way in each format.
 */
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
#include <cstdio>

QString ExportDoneMessage()
{
    return QStringLiteral("Експорт даних було успішно завершено");
}

// Only the listed integer and floating types count. Bool, digit strings, dates and null numbers
// give false, which is why TableFromView turns check states into int 1 or 0.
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
        // A typed but null number, such as a null QVariant of int, is no number here and ends up
        // as an empty cell.
        return !value.isNull();
    default:
        return false;
    }
}

namespace {

QString NumberText(const QVariant &value)
{
    // Floating values get 15 significant digits, and QString::number always writes a decimal point
    // whatever the locale: 0.1 comes out as 0.1 and 1e20 as 1e+20.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString CsvField(const QString &text)
{
    // Quoting is needed only for a comma, a quote or a line break; any other text passes through
    // unchanged.
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString q = text;
    // Inner quotes are doubled before the text is wrapped, so a"b becomes "a""b".
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString CellText(const QVariant &value)
{
    // The null test comes first, so a null date or number yields an empty field rather than a
    // formatted default.
    if (value.isNull())
        return {};
    if (IsNumericValue(value))
        return NumberText(value);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    return value.toString();
}

// A text a spreadsheet would read as a formula: it begins with one of = + - @, a tab or a
// carriage return.
bool LooksLikeFormula(const QString &text)
{
    // An empty text cannot start a formula, so null cells stay empty fields with no apostrophe.
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

} // namespace

// A text "-5" becomes "'-5", while a number -5 never reaches this function in CsvText and stays
// -5.
QString CsvSafeText(const QString &text)
{
    // A leading apostrophe keeps the value text in every spreadsheet that opens the file.
    return LooksLikeFormula(text) ? u'\'' + text : text;
}

QByteArray CsvText(const TExportTable &table, bool byteOrderMark)
{
    QString out;
    // Every line, the header included, passes through this lambda, so each field is quoted as
    // needed and each line ends with CR LF.
    auto line = [&out](const QStringList &fields) {
        QStringList quoted;
        for (const QString &f : fields)
            quoted << CsvField(f);
        out += quoted.join(u',') + QStringLiteral("\r\n");
    };
    QStringList captions;
    // Captions get the same neutralising as cell texts, since a header caption may begin with any
    // character.
    for (const QString &c : table.Captions)
        captions << CsvSafeText(c);
    line(captions);
    for (const QVector<QVariant> &row : table.Rows) {
        QStringList fields;
        // Numbers are written by us and stay numbers; every text is neutralised.
        for (const QVariant &v : row)
            fields << (IsNumericValue(v) ? CellText(v) : CsvSafeText(CellText(v)));
        line(fields);
    }
    // The whole text is converted to UTF-8 once; the byte order mark is prepended afterwards as
    // raw bytes.
    QByteArray bytes = out.toUtf8();
    if (byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error, TWriteHook hook)
{
    QSaveFile f(path);
    QString why;
    // When open fails there is nothing to cancel: the message comes from the device and the target
    // is untouched.
    if (!f.open(QIODevice::WriteOnly)) {
        why = f.errorString();
    } else {
        // A short write, a failed flush or a failed close leaves the old file (or none) in place.
        const qint64 written = hook ? hook(f, bytes) : f.write(bytes);
        // The hook gets the QSaveFile as a QIODevice and returns a byte count; any count other
        // than the full size, -1 included, is a failure.
        if (written != bytes.size()) {
            // A write that wrote too little but reports no device error still needs a reason,
            // hence the fixed text.
            why = f.error() != QFileDevice::NoError ? f.errorString() : QStringLiteral("записано не всі дані");
            f.cancelWriting();
        } else if (!f.flush()) {
            why = f.errorString();
            f.cancelWriting();
        }
        // commit runs only when no earlier step failed, so the first reason found is the one
        // reported.
        if (why.isEmpty() && !f.commit())
            why = f.errorString().isEmpty() ? QStringLiteral("файл не закрито") : f.errorString();
    }
    if (why.isEmpty())
        return true;
    // error may be null; the returned bool alone then tells the outcome.
    if (error)
        *error = QStringLiteral("Не вдалося записати файл \"%1\": %2").arg(path, why);
    return false;
}

bool WriteCsv(const TExportTable &table, const QString &path, QString *error, bool byteOrderMark)
{
    return WriteWholeFile(path, CsvText(table, byteOrderMark), error);
}

namespace {

// Sheet names: at most 31 characters, none of []:*?/\ and unique within the book.
QString SheetName(const QString &name, int index, QStringList &used)
{
    // Forbidden characters become underscores before the cut to 31, so "Q1/Q2" becomes "Q1_Q2".
    QString s = name;
    for (QChar c : QStringLiteral("[]:*?/\\"))
        s.replace(c, u'_');
    s = s.left(31);
    // A name that is empty after cleaning gets a default numbered by index plus one, so the third
    // sheet gets 3.
    if (s.isEmpty())
        s = QStringLiteral("Аркуш%1").arg(index + 1);
    QString unique = s;
    // The lookup ignores case. A second "Data" becomes "Data_2", and the base is cut so the suffix
    // still fits: a 31-character name keeps 29 characters plus "_2".
    for (int n = 2; used.contains(unique, Qt::CaseInsensitive); ++n)
        unique = s.left(31 - QString::number(n).size() - 1) + u'_' + QString::number(n);
    used << unique;
    return unique;
}

} // namespace

bool WriteXlsx(const QList<TExportTable> &tables, const QString &path, QString *error, const QList<TExportImage> &images)
{
    // The library and std::rename take narrow C strings, so the path is encoded in the file
    // system's encoding once.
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
    // Formats belong to the book; they are created once here and shared by every sheet.
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format *dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "dd.mm.yyyy hh:mm:ss");
    // used collects every sheet name, from tables and images alike, so SheetName keeps all of them
    // distinct.
    QStringList used;
    for (int t = 0; t < tables.size(); ++t) {
        const TExportTable &table = tables[t];
        const QByteArray sheetName = SheetName(table.Name, t, used).toUtf8();
        lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.constData());
        // Each captioned column starts at width 6 and grows to its longest text.
        QVector<int> widths(table.Captions.size(), 6);
        for (int c = 0; c < table.Captions.size(); ++c) {
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), table.Captions[c].toUtf8().constData(), bold);
            widths[c] = std::max(widths[c], static_cast<int>(table.Captions[c].size()));
        }
        for (int r = 0; r < table.Rows.size(); ++r) {
            const QVector<QVariant> &row = table.Rows[r];
            for (int c = 0; c < row.size(); ++c) {
                const QVariant &v = row[c];
                // Data rows start at sheet row 1 because row 0 holds the captions.
                const auto rr = static_cast<lxw_row_t>(r + 1);
                const auto cc = static_cast<lxw_col_t>(c);
                // Null cells stay blank and do not widen the column.
                if (v.isNull())
                    continue;
                // Texts always go as strings (a leading = stays text, never a formula); dates as dates.
                if (IsNumericValue(v)) {
                    worksheet_write_number(sheet, rr, cc, v.toDouble(), nullptr);
                } else if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) {
                    const QDate d = v.toDate();
                    // A date is written as midnight with the date format, so the spreadsheet holds
                    // a real date value.
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(sheet, rr, cc, &dt, dateFormat);
                } else if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid()) {
                    const QDateTime t = v.toDateTime();
                    // Only whole seconds are kept; milliseconds are dropped.
                    lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                    t.time().minute(), double(t.time().second())};
                    worksheet_write_datetime(sheet, rr, cc, &dt, dateTimeFormat);
                } else {
                    // Invalid dates and date-times fall through to this branch with every other
                    // non-numeric type and go out as CellText.
                    worksheet_write_string(sheet, rr, cc, CellText(v).toUtf8().constData(), nullptr);
                }
                // Cells beyond the caption count are written but leave the widths alone.
                if (c < widths.size())
                    widths[c] = std::max(widths[c], static_cast<int>(CellText(v).size()));
            }
        }
        // Widths are capped at 60 and padded by 2: a column whose longest text has 10 characters
        // gets width 12.
        for (int c = 0; c < widths.size(); ++c)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 std::min(widths[c], 60) + 2, nullptr);
    }
    for (int i = 0; i < images.size(); ++i) {
        // Image sheets are indexed after the table sheets, so a default image sheet name continues
        // the table numbering.
        const QByteArray sheetName = SheetName(images[i].Name, tables.size() + i, used).toUtf8();
        lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.constData());
        lxw_image_options options{};
        // The same scale on both axes keeps the picture's proportions.
        options.x_scale = images[i].Scale;
        options.y_scale = images[i].Scale;
        // The library keeps the buffer until the book is closed below, while images is alive.
        worksheet_insert_image_buffer_opt(sheet, 0, 0, reinterpret_cast<const unsigned char *>(images[i].Png.constData()),
                                          size_t(images[i].Png.size()), &options);
    }
    // Closing writes the book to the temporary name and frees it; book must not be touched after
    // this call.
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR) {
        // The partial temporary file is removed so no .part file is left next to the target.
        QFile::remove(QFile::decodeName(temp));
        if (error)
            *error = QStringLiteral("Не вдалося записати файл \"%1\": %2")
                         .arg(path, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    // rename() replaces the target in one step: the old file stays until the new one is whole.
    if (std::rename(temp.constData(), file.constData()) != 0) {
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
    // Without a model, an empty table carrying only the name is returned.
    const QAbstractItemModel *model = view->model();
    if (!model)
        return table;
    QList<int> columns;
    const QHeaderView *header = view->horizontalHeader();
    // Walking visual positions and mapping each to its logical column keeps the order the user
    // sees after moving header sections.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!view->isColumnHidden(c)) {
            columns << c;
            table.Captions << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
    }
    // There is one exported row per model row up to rowCount, each with one cell per exported
    // column.
    for (int r = 0; r < model->rowCount(); ++r) {
        QVector<QVariant> row;
        for (int c : columns) {
            const QModelIndex i = model->index(r, c);
            // A column with a check state exports 1 for Checked and 0 for both Unchecked and
            // PartiallyChecked.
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
    // window() climbs to the top-level window, so a grid embedded in a dialog takes the dialog's
    // title.
    QString caption = window ? window->window()->windowTitle() : QString();
    if (caption.trimmed().isEmpty())
        caption = fallback;
    // What file systems refuse in a name goes; the caption's words stay as the user reads them.
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]+"));
    // Each run of refused characters becomes one space, and simplified trims and collapses the
    // spaces, so "A/B:C" becomes "A B C".
    caption.replace(refused, QStringLiteral(" "));
    caption = caption.simplified();
    // A caption made only of refused characters ends up empty and gets a fixed name.
    if (caption.isEmpty())
        caption = QStringLiteral("Експорт");
    const QString name = caption + u' ' + KelvaroFormats::FormatDate(date);
    // A dialog given a folder that does not exist would open in the current one.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder is used whenever the documents location is unknown or missing.
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    return QDir(dir).filePath(name);
}

QString AskExportFileName(QWidget *parent, const QString &suggestedName, const QStringList &filters)
{
    // With no filters, selected is empty and no suffix is ever added.
    QString selected = filters.value(0);
    // The name carries the default suffix: the dialog would take the date's last part for one.
    QString suggested = SuggestedExportPath(parent, suggestedName, QDate::currentDate());
    // For "Excel (*.xlsx)", star is 7 and ')' is at 13, so mid(8, 5) appends ".xlsx".
    if (const int star = selected.indexOf(QStringLiteral("*.")); star >= 0)
        suggested += selected.mid(star + 1, selected.indexOf(u')', star) - star - 1);
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Експорт"), suggested,
                                                filters.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty())
        return {};
    // The suffix of the chosen filter when the name has none of the offered ones (the date's dots
    // are no suffix).
    const int star = selected.indexOf(QStringLiteral("*."));
    // The dialog stores the filter the user chose in selected, and its suffix is added only when
    // the name ends in none of the offered suffixes.
    if (star >= 0) {
        const QString suffix = selected.mid(star + 1, selected.indexOf(u')', star) - star - 1);
        bool known = false;
        for (const QString &f : filters) {
            const int at = f.indexOf(QStringLiteral("*."));
            // The match ignores case: "data.CSV" chosen with the Excel filter counts as known and
            // stays as it is.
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
    // The writer follows the path's suffix, not the chosen filter, so any path not ending in .csv
    // is written as XLSX.
    const bool ok = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? WriteCsv(table, path, &error)
                                                                              : WriteXlsx({table}, path, &error);
    if (ok)
        ShowInformation(ExportDoneMessage(), parent);
    else
        ShowError(QStringLiteral("Помилка: ") + error, parent);
}
