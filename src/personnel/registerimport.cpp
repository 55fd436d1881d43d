/*
 * Validates a CSV export of the external staff register, then replaces the register's two tables
 * with its rows. Parse decodes the bytes as UTF-8 one line at a time and checks the header. It
 * then splits each record with SplitLine and checks every field, collecting one message per bad
 * line. Any message empties the row list, so a caller gets all rows or none. Import takes rows
 * that passed Parse and works inside one transaction. It rejects rows whose department is unknown,
 * deletes both tables, inserts each subdivision once and then every employee, and clears person
 * ties left pointing at employees that are gone.
 */
#include "registerimport.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace {
const QString &sqlClearEmployees = KELVARO_SQL("Personnel.Register.ClearEmployees", "DELETE FROM SenvitEmployees");
const QString &sqlClearSubdivisions =
    KELVARO_SQL("Personnel.Register.ClearSubdivisions", "DELETE FROM SenvitSubdivisions");
const QString &sqlInsertSubdivision = KELVARO_SQL("Personnel.Register.InsertSubdivision",
    "INSERT INTO SenvitSubdivisions (ID_Subdivision, Name, DOSU1Id) VALUES (:ID_Subdivision, :Name, :DOSU1Id)");
const QString &sqlInsertEmployee = KELVARO_SQL("Personnel.Register.InsertEmployee",
    "INSERT INTO SenvitEmployees (ID, FIO, Position, ID_Subdivision, ChangeStatus, ChangeDate)"
    " VALUES (:ID, :FIO, :Position, :ID_Subdivision, :ChangeStatus, :ChangeDate)");
// Runs after the new employees are inserted, so only persons whose employee ID is absent from the
// fresh register lose their tie; Import reports its affected row count as TiesCleared.
const QString &sqlClearTies = KELVARO_SQL("Personnel.Register.ClearTies",
    "UPDATE PERSON SET eEmployees1Id = NULL WHERE eEmployees1Id IS NOT NULL"
    " AND eEmployees1Id NOT IN (SELECT ID FROM SenvitEmployees)");

// UnknownDepartments reads the whole result into a set of ints, one per department key.
const QString &sqlDepartments = KELVARO_SQL("Personnel.Register.Departments", "SELECT ID_SP FROM DOSU_1");

// Must equal the number of names in Header(): a record with any other field count is rejected.
const int kColumns = 8;

// One CSV record: comma-separated, fields optionally in double quotes ("" inside for a quote).
// Returns false for an unterminated quote or text after a closing quote.
bool SplitLine(const QString &line, QStringList &fields)
{
    // quoted is true between a field's opening and closing quote; wasQuoted stays true from the
    // opening quote to the next comma, so that field is kept untrimmed. Example: a,"x""y",b gives
    // a, x"y and b.
    fields.clear();
    QString field;
    bool quoted = false, wasQuoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char(',')) {
            fields << (wasQuoted ? field : field.trimmed());
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            field.clear();
        } else if (wasQuoted && !c.isSpace()) {
            return false;
        } else {
            field += c;
        }
    }
    // The line ended inside quotes. Records cannot span lines, because Parse splits the text on
    // newlines before calling this.
    if (quoted)
        return false;
    // The last field has no comma after it, so it is pushed here; a line with no comma yields
    // exactly one field.
    fields << (wasQuoted ? field : field.trimmed());
    return true;
}

// value is assigned even when the result is false, so callers must check the return; "0" and "-3"
// both fail.
bool PositiveInt(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value > 0;
}
// Exactly YYYY-MM-DD of a real day: the column is compared and sorted as text.
bool IsoDate(const QString &text)
{
    // The pattern fixes the form and the width of each part; QDate then rejects a form-valid day
    // that does not exist, such as a 30th of February.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return form.match(text).hasMatch() && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// Rows whose DOSU1Id names no department: such employees could never be linked.
QStringList UnknownDepartments(QSqlDatabase db, const QList<TRegisterRow> &rows)
{
    // Runs on Import's connection inside its transaction. Rows with a null DOSU1Id pass without a
    // lookup.
    TQuery q(db);
    q.SetSQL(sqlDepartments);
    q.Open();
    QSet<int> known;
    for (; !q.Eof(); q.Next())
        known.insert(q.Field(0).toInt());
    QStringList errors;
    for (const TRegisterRow &r : rows)
        if (!r.DOSU1Id.isNull() && !known.contains(r.DOSU1Id.toInt()))
            errors << QStringLiteral("Рядок %1: DOSU1Id %2 не є кафедрою").arg(r.Line).arg(r.DOSU1Id.toInt());
    return errors;
}
} // namespace

QString TRegisterImport::Header()
{
    // Compared with the first line only after the BOM is removed and the line trimmed, so field
    // names, case and order must match exactly.
    return QStringLiteral("ID,FIO,Position,SubdivisionID,Subdivision,DOSU1Id,ChangeStatus,ChangeDate");
}

bool TRegisterImport::Parse(const QByteArray &content, QList<TRegisterRow> &rows, QStringList &errors)
{
    // Both outputs are reset first, so nothing from an earlier call survives into this result.
    rows.clear();
    errors.clear();
    // Decoded line by line, so a file saved in another code page is named by its first such line.
    const QList<QByteArray> rawLines = content.split('\n');
    QStringList decoded;
    for (int n = 0; n < rawLines.size(); ++n) {
        // A new stateless decoder for each line makes hasError refer to that line alone, so the
        // 1-based number n + 1 names the first line that is not UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        decoded << QString(utf8.decode(rawLines.at(n)));
        if (utf8.hasError()) {
            errors << QStringLiteral("Рядок %1: текст не в кодуванні UTF-8 (збережіть файл у UTF-8)").arg(n + 1);
            return false;
        }
    }
    // Rejoined so the BOM can be stripped once from the very start before the text is split again
    // into the same lines.
    QString text = decoded.join(QLatin1Char('\n'));
    // A UTF-8 byte-order mark decodes to U+FEFF and would otherwise make the header comparison
    // fail.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // An empty file splits into one empty line, so it fails here with the header message.
    if (lines.isEmpty() || lines.first().trimmed() != Header()) {
        errors << QStringLiteral("Рядок 1: очікується заголовок \"%1\"").arg(Header());
        return false;
    }
    // employeeLine maps each accepted ID to its line for the duplicate message; subdivisions keeps
    // the first accepted row of each SubdivisionID, which later rows must agree with.
    QHash<int, int> employeeLine;
    QHash<int, TRegisterRow> subdivisions;
    // Every line is checked even after an error, so all faults are reported at once. A rejected
    // row enters neither hash, so it causes no follow-on duplicate or mismatch messages.
    for (int n = 1; n < lines.size(); ++n) {
        // Carriage returns are removed wherever they occur, which makes CRLF files read like LF
        // files.
        const QString line = QString(lines.at(n)).remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty())
            continue;
        const int lineNo = n + 1;
        auto bad = [&](const QString &why) { errors << QStringLiteral("Рядок %1: %2").arg(lineNo).arg(why); };
        QStringList f;
        if (!SplitLine(line, f)) {
            bad(QStringLiteral("незакриті або зайві лапки"));
            continue;
        }
        if (f.size() != kColumns) {
            bad(QStringLiteral("очікується %1 полів, знайдено %2").arg(kColumns).arg(f.size()));
            continue;
        }
        TRegisterRow r;
        r.Line = lineNo;
        if (!PositiveInt(f[0], r.ID)) {
            bad(QStringLiteral("ID має бути додатним цілим числом: \"%1\"").arg(f[0]));
            continue;
        }
        if (employeeLine.contains(r.ID)) {
            bad(QStringLiteral("ID %1 уже був у рядку %2").arg(r.ID).arg(employeeLine.value(r.ID)));
            continue;
        }
        r.FIO = f[1];
        r.Position = f[2];
        if (r.FIO.isEmpty()) {
            bad(QStringLiteral("порожнє ПІП"));
            continue;
        }
        if (!PositiveInt(f[3], r.SubdivisionID)) {
            bad(QStringLiteral("SubdivisionID має бути додатним цілим числом: \"%1\"").arg(f[3]));
            continue;
        }
        r.Subdivision = f[4];
        // An empty DOSU1Id leaves the QVariant null, meaning no department; any other text must be
        // a positive integer.
        if (!f[5].isEmpty()) {
            int dep = 0;
            if (!PositiveInt(f[5], dep)) {
                bad(QStringLiteral("DOSU1Id має бути додатним цілим числом або порожнім: \"%1\"").arg(f[5]));
                continue;
            }
            r.DOSU1Id = dep;
        }
        r.ChangeStatus = f[6];
        r.ChangeDate = f[7];
        if (!r.ChangeDate.isEmpty() && !IsoDate(r.ChangeDate)) {
            bad(QStringLiteral("дата має вигляд РРРР-ММ-ДД: \"%1\"").arg(r.ChangeDate));
            continue;
        }
        const auto known = subdivisions.constFind(r.SubdivisionID);
        // QVariant comparison treats null and a set value as different, so one unit cannot have a
        // department in one row and none in another.
        if (known != subdivisions.constEnd()
            && (known->Subdivision != r.Subdivision || known->DOSU1Id != r.DOSU1Id)) {
            bad(QStringLiteral("підрозділ %1 у рядку %2 має іншу назву або кафедру")
                    .arg(r.SubdivisionID).arg(known->Line));
            continue;
        }
        subdivisions.insert(r.SubdivisionID, r);
        employeeLine.insert(r.ID, lineNo);
        rows << r;
    }
    // A header followed only by blank lines is an error too.
    if (errors.isEmpty() && rows.isEmpty())
        errors << QStringLiteral("У файлі немає жодного співробітника");
    // All-or-nothing: one error drops every parsed row.
    if (!errors.isEmpty())
        rows.clear();
    return errors.isEmpty();
}

TRegisterImportResult TRegisterImport::Import(QSqlDatabase db, const QList<TRegisterRow> &rows)
{
    TRegisterImportResult result;
    // Everything up to Commit, including the department check, is one transaction. A throw before
    // Commit leaves nothing committed.
    TTransaction scope(db, TTransaction::TLock::Immediate);
    // Checked before any delete, so an unknown department leaves the old register as it was; all
    // offending rows go into one message.
    if (const QStringList bad = UnknownDepartments(db, rows); !bad.isEmpty())
        throw EKelvaroError(bad.join(QLatin1Char('\n')));
    TQuery q(db);
    q.SetSQL(sqlClearEmployees);
    q.ExecSQL();
    q.SetSQL(sqlClearSubdivisions);
    q.ExecSQL();
    // Rows repeat their subdivision once per employee. The set inserts each subdivision once,
    // using its first row's name and department, which Parse made equal across all its rows.
    QSet<int> subdivisions;
    for (const TRegisterRow &r : rows) {
        if (subdivisions.contains(r.SubdivisionID))
            continue;
        subdivisions.insert(r.SubdivisionID);
        q.SetSQL(sqlInsertSubdivision);
        q.Param(QStringLiteral("ID_Subdivision"), r.SubdivisionID);
        q.Param(QStringLiteral("Name"), r.Subdivision);
        // A typed null int is bound when the unit has no department, so the column gets NULL.
        q.Param(QStringLiteral("DOSU1Id"), r.DOSU1Id.isNull() ? QVariant(QMetaType(QMetaType::Int)) : r.DOSU1Id);
        q.ExecSQL();
    }
    for (const TRegisterRow &r : rows) {
        q.SetSQL(sqlInsertEmployee);
        q.Param(QStringLiteral("ID"), r.ID);
        q.Param(QStringLiteral("FIO"), r.FIO);
        q.Param(QStringLiteral("Position"), r.Position);
        q.Param(QStringLiteral("ID_Subdivision"), r.SubdivisionID);
        q.Param(QStringLiteral("ChangeStatus"), r.ChangeStatus);
        // An empty date is bound as a null string, so the column gets NULL rather than empty text.
        q.Param(QStringLiteral("ChangeDate"), r.ChangeDate.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(r.ChangeDate));
        q.ExecSQL();
    }
    q.SetSQL(sqlClearTies);
    result.TiesCleared = q.ExecSQL();
    scope.Commit();
    // Both counts come from the input rows: every employee row, and the number of distinct
    // subdivision IDs.
    result.Employees = rows.size();
    result.Subdivisions = subdivisions.size();
    return result;
}
