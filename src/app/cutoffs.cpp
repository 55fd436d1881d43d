/*
 * Reads and writes the settings row of tbl_MainParam. TStatusMessage handles the status message.
 * TBaseTime4 and its subclasses handle the cut-off dates and differ only in the column FieldName()
 * returns. A column picks its read/write statements from a fixed map, and an unknown column raises
 * an error instead of forming SQL. Most methods catch database errors, show them as a warning and
 * report failure through -1 or false. GetDate4 and IsExpired let errors pass to the caller.
 */
#include "cutoffs.h"
#include "audit/auditedwrite.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/statementcatalogue.h"
#include "ui/formats.h"
#include "ui/frmbase.h"
#include <QHash>

namespace {
// Every message statement orders by id, so the "first row" is the lowest id; with several rows
// only that one is read or changed.
const QString &sqlMsgRead = KELVARO_SQL("MainParam.StatusMsg", " SELECT id, status_msg FROM tbl_MainParam ORDER BY id");
const QString &sqlMsgRecordID = KELVARO_SQL("MainParam.RecordID", " SELECT id FROM tbl_MainParam ORDER BY id");
const QString &sqlMsgInsert = KELVARO_SQL("MainParam.InsertStatusMsg", "INSERT INTO tbl_MainParam (status_msg) VALUES (:str)");
const QString &sqlMsgUpdate =
    KELVARO_SQL("MainParam.UpdateStatusMsg", " UPDATE tbl_MainParam SET status_msg = :str WHERE id = :id");
// Makes a row holding only its change date; TBaseTime4::GetRecordID uses it when the table is
// empty.
const QString &sqlInsertRow =
    KELVARO_SQL("MainParam.InsertRow", "INSERT INTO tbl_MainParam (change_date) VALUES (CURRENT_TIMESTAMP)");

// The cut-off columns are the only identifiers these statements take, each from this fixed list.
struct TCutOffStatements {
    const QString *Read;
    const QString *Write;
};
// The function-local statics are built once, on the first call, and later calls return the same
// map.
const QHash<QString, TCutOffStatements> &CutOffStatements()
{
    static const QString &readTime4 = KELVARO_SQL("MainParam.ReadTime4", "SELECT time4 AS Date4 FROM tbl_MainParam ORDER BY id");
    static const QString &readPoll = KELVARO_SQL("MainParam.ReadPoll", "SELECT poll AS Date4 FROM tbl_MainParam ORDER BY id");
    static const QString &readReg = KELVARO_SQL("MainParam.ReadRegTime4", "SELECT RegTime4 AS Date4 FROM tbl_MainParam ORDER BY id");
    static const QString &writeTime4 =
        KELVARO_SQL("MainParam.WriteTime4", "UPDATE tbl_MainParam SET time4 = :date4 WHERE id = :RecordID");
    static const QString &writePoll =
        KELVARO_SQL("MainParam.WritePoll", "UPDATE tbl_MainParam SET poll = :date4 WHERE id = :RecordID");
    static const QString &writeReg =
        KELVARO_SQL("MainParam.WriteRegTime4", "UPDATE tbl_MainParam SET RegTime4 = :date4 WHERE id = :RecordID");
    static const QHash<QString, TCutOffStatements> map = {
        {QStringLiteral("time4"), {&readTime4, &writeTime4}},
        {QStringLiteral("poll"), {&readPoll, &writePoll}},
        {QStringLiteral("RegTime4"), {&readReg, &writeReg}},
    };
    return map;
}
// Registered with the program, not on first use, so the statement test sees them.
[[maybe_unused]] const bool cutOffStatementsRegistered = (CutOffStatements(), true);

// For example, "poll" gives ReadPoll and WritePoll, while the base class's "fName" is not in the
// map and throws.
TCutOffStatements StatementsFor(const QString &column)
{
    const auto it = CutOffStatements().constFind(column);
    if (it == CutOffStatements().constEnd())
        throw EKelvaroError(QStringLiteral("Невідомий стовпець дати \"Ч\": %1").arg(column));
    return *it;
}

// Every catch in this file goes through here, so database errors look the same everywhere.
void ShowDbWarning(const EKelvaroError &e, QWidget *parent)
{
    ShowWarning(QStringLiteral("Помилка:") + e.Message(), parent);
}
} // namespace

QString TStatusMessage::StatusMsg()
{
    try {
        FQuery.SetSQL(sqlMsgRead);
        FQuery.Open();
        // No row yields an empty message, not an error.
        const QString msg = FQuery.Eof() ? QString() : FQuery.FieldByName(QStringLiteral("status_msg")).toString();
        FQuery.Close();
        return msg;
    } catch (const EKelvaroError &e) {
        ShowDbWarning(e, FParent);
        return {};
    }
}

int TStatusMessage::GetRecordID()
{
    try {
        FQuery.SetSQL(sqlMsgRecordID);
        FQuery.Open();
        // 0 means no row; SetStatusMsg uses it to choose INSERT over UPDATE.
        const int id = FQuery.Eof() ? 0 : FQuery.FieldByName(QStringLiteral("id")).toInt();
        FQuery.Close();
        return id;
    } catch (const EKelvaroError &e) {
        ShowDbWarning(e, FParent);
        return -1;
    }
}

bool TStatusMessage::SetStatusMsg(const QString &value)
{
    const int id = GetRecordID();
    // The lookup already showed its warning, so only failure is reported here.
    if (id < 0)
        return false;
    try {
        if (id == 0) {
            FQuery.SetSQL(sqlMsgInsert);
            FQuery.Param(QStringLiteral("str"), value);
        } else {
            FQuery.SetSQL(sqlMsgUpdate);
            FQuery.Param(QStringLiteral("str"), value).Param(QStringLiteral("id"), id);
        }
        FQuery.ExecSQL();
    } catch (const EKelvaroError &e) {
        ShowDbWarning(e, FParent);
        return false;
    }
    // Raised only after a successful write; the callback may be unset.
    if (onStatusChange)
        onStatusChange();
    return true;
}

QDate TBaseTime4::GetDate4()
{
    // The subclass's column picks the statement; StatementsFor throws here for an unmapped name,
    // and nothing catches it.
    FQuery.SetSQL(*StatementsFor(FieldName()).Read);
    FQuery.Open();
    QDate date;
    if (!FQuery.Eof()) {
        const QVariant v = FQuery.FieldByName(QStringLiteral("Date4"));
        date = KelvaroFormats::DateFromVariant(v);
        // A bad value counts as an error only when something was there. NULL or a blank string
        // mean no cut-off and return an invalid date. A non-blank value DateFromVariant cannot
        // turn into a date throws.
        if (!date.isValid() && !v.isNull() && !v.toString().trimmed().isEmpty())
            throw EKelvaroError(QStringLiteral("Неможливо завантажити дату \"Ч\" із сервера"));
    }
    FQuery.Close();
    return date;
}

int TBaseTime4::GetRecordID()
{
    try {
        FQuery.SetSQL(sqlMsgRecordID);
        FQuery.Open();
        // Unlike TStatusMessage::GetRecordID, an empty table gets a row here, so SetDate4 always
        // has a row to update.
        if (FQuery.Eof()) {
            // A separate query runs the insert, because FQuery is still open on the empty result.
            TQuery ins;
            ins.SetSQL(sqlInsertRow);
            ins.ExecSQL();
            // The table holds one row; reading it back avoids an identity that a trigger or another
            // workstation's insert could have produced.
            FQuery.SetSQL(sqlMsgRecordID);
            FQuery.Open();
            if (FQuery.Eof())
                throw EKelvaroError(QStringLiteral("Неможливо визначити ID параметрів"));
        }
        const int id = FQuery.FieldByName(QStringLiteral("id")).toInt();
        FQuery.Close();
        return id;
    } catch (const EKelvaroError &e) {
        ShowDbWarning(e, FParent);
        return -1;
    }
}

bool TBaseTime4::SetDate4(const QDate &value)
{
    try {
        // The column is resolved before GetRecordID, so an unknown column fails before any row is
        // inserted.
        const TCutOffStatements st = StatementsFor(FieldName());
        const int id = GetRecordID();
        if (id < 0)
            return false;
        FQuery.SetSQL(*st.Write);
        // No date clears the cut-off.
        FQuery.Param(QStringLiteral("date4"), value.isValid() ? QVariant(value) : QVariant())
            .Param(QStringLiteral("RecordID"), id);
        AuditedWrite(FQuery, QStringLiteral("tbl_MainParam"), TAuditOp::Update, id);
    } catch (const EKelvaroError &e) {
        ShowDbWarning(e, FParent);
        return false;
    }
    // The success message comes only after the write; on error the warning replaces it.
    ShowInformation(QStringLiteral("Дані збережені"), FParent);
    return true;
}

bool TBaseTime4::IsExpired()
{
    const QDate date4 = GetDate4();
    if (!date4.isValid())
        return false;
    // Compared with the server's date, not the workstation clock; on the cut-off day itself
    // IsExpired is already true.
    return TFormBase::ServerDate() >= date4;
}
