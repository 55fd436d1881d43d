/*
 * Enforces the data-entry cut-off by reading the cut-off date from tbl_MainParam, comparing it
 * with the server's date, and looking up an EntryReopening row that still lets the person write.
 * Require is the gate a writer calls before saving: it returns 0 when entry is open, the
 * reopening's key when only a reopening allows the write, and throws with ClosedMessage otherwise.
 * Reopen checks its input against PERSON and DOSU_1, then inserts the reopening through
 * AuditedWrite, so the grant itself gets an audit row.
 */
#include "entrycutoff.h"

#include "auditedwrite.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"

namespace {

// TOP 1 with ORDER BY id takes the row with the lowest id; an empty table yields no row and so no
// cut-off.
const QString &sqlCutOff = KELVARO_SQL("EntryCutOff.Time4", "SELECT TOP 1 time4 FROM tbl_MainParam ORDER BY id");
// A reopening matches the person directly or through any DOSU_1_ID_SP of the person's POSADA rows.
// EndDate >= :Today keeps it in force on its last day, and EndDate DESC returns the
// longest-lasting one when several match. The person id is bound twice, as PersonID and PersonID2.
const QString &sqlReopening = KELVARO_SQL("EntryCutOff.Reopening",
    "SELECT TOP 1 r.Id_Reopening FROM EntryReopening r WHERE r.EndDate >= :Today AND (r.Person_ID = :PersonID "
    "OR r.DOSU_1_ID_SP IN (SELECT p.DOSU_1_ID_SP FROM POSADA p WHERE p.Person_ID = :PersonID2)) "
    "ORDER BY r.EndDate DESC");
// OpenedAt comes from the server's GETDATE(), not from the client clock.
const QString &sqlReopen = KELVARO_SQL("EntryCutOff.Reopen",
    "INSERT INTO EntryReopening (Person_ID, DOSU_1_ID_SP, Reason, EndDate, OpenedBy, OpenedAt) "
    "VALUES (:PersonID, :DepartmentID, :Reason, :EndDate, :OpenedBy, GETDATE())");
const QString &sqlPersonKnown = KELVARO_SQL("EntryCutOff.PersonKnown",
    "SELECT COUNT(*) AS Cnt FROM PERSON WHERE Person_ID = :PersonID");
const QString &sqlDepartmentKnown = KELVARO_SQL("EntryCutOff.DepartmentKnown",
    "SELECT COUNT(*) AS Cnt FROM DOSU_1 WHERE ID_SP = :DepartmentID");

// A Null or invalid value gives an invalid QDate, which CutOff's callers read as no cut-off. A
// QDateTime or QDate is used directly; any other value has the first ten characters of its text
// parsed as ISO, so "yyyy-MM-dd HH:mm:ss" text yields its yyyy-MM-dd part.
QDate DateOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

int Count(const QSqlDatabase &db, const QString &sql, const QString &param, int value)
{
    TQuery q(db);
    q.SetSQL(sql);
    q.Param(param, value);
    q.Open();
    // An empty result counts as 0, the same as a count of zero.
    return q.Eof() ? 0 : q.Field(0).toInt();
}

} // namespace

QDate TEntryCutOff::CutOff(const QSqlDatabase &db)
{
    TQuery q(db);
    q.SetSQL(sqlCutOff);
    q.Open();
    return q.Eof() ? QDate() : DateOf(q.Field(0));
}

QDate TEntryCutOff::Today(const QSqlDatabase &db)
{
    // Uses the server's clock text rather than the local date, so every client compares against
    // the same day.
    return DateOf(TAuditLog::ServerNow(db));
}

int TEntryCutOff::ReopeningFor(const QSqlDatabase &db, int personId, const QDate &date)
{
    TQuery q(db);
    q.SetSQL(sqlReopening);
    q.Param(QStringLiteral("Today"), date);
    q.Param(QStringLiteral("PersonID"), personId);
    q.Param(QStringLiteral("PersonID2"), personId);
    q.Open();
    return q.Eof() ? 0 : q.Field(0).toInt();
}

QString TEntryCutOff::ClosedMessage(const QDate &cutOff)
{
    return QStringLiteral("Внесення та зміну записів закрито з %1 (настав час \"Ч\"). Запис не збережено; "
                          "введені дані залишаються у вікні. Щоб внести зміни, зверніться до адміністратора: "
                          "він може відкрити внесення для працівника або кафедри.")
        .arg(cutOff.toString(QStringLiteral("dd.MM.yyyy")));
}

int TEntryCutOff::Require(const QSqlDatabase &db, int personId)
{
    // The order matters. With no cut-off set, or while today is before it, entry is open and
    // EntryReopening is never queried. On the cut-off day itself entry is already closed, because
    // today < cut is false when the two are equal.
    const QDate cut = CutOff(db);
    if (!cut.isValid())
        return 0;
    const QDate today = Today(db);
    if (today < cut)
        return 0;
    const int reopening = ReopeningFor(db, personId, today);
    // Throwing here refuses the caller's write before it runs, and the exception carries the
    // readable message.
    if (reopening <= 0)
        throw EKelvaroError(ClosedMessage(cut));
    return reopening;
}

int TEntryCutOff::Reopen(const QSqlDatabase &db, int personId, int departmentId, const QString &reason,
                         const QDate &endDate)
{
    // Exactly one of the two keys must be positive: (12, 0) and (0, 5) pass, while (12, 5) and (0,
    // 0) throw.
    if ((personId > 0) == (departmentId > 0))
        throw EKelvaroError(QStringLiteral("Вкажіть або працівника, або кафедру (одне з двох)."));
    if (reason.trimmed().isEmpty())
        throw EKelvaroError(QStringLiteral("Вкажіть причину повторного відкриття внесення."));
    if (!endDate.isValid())
        throw EKelvaroError(QStringLiteral("Вкажіть дату, до якої відкрито внесення."));
    // An endDate equal to the server's today is accepted.
    if (endDate < Today(db))
        throw EKelvaroError(QStringLiteral("Дата завершення не може бути раніше сьогоднішньої."));
    if (personId > 0 && Count(db, sqlPersonKnown, QStringLiteral("PersonID"), personId) == 0)
        throw EKelvaroError(QStringLiteral("Працівника з кодом %1 не знайдено.").arg(personId));
    if (departmentId > 0 && Count(db, sqlDepartmentKnown, QStringLiteral("DepartmentID"), departmentId) == 0)
        throw EKelvaroError(QStringLiteral("Підрозділу з кодом %1 не знайдено.").arg(departmentId));
    TQuery q(db);
    q.SetSQL(sqlReopen);
    // The side not given is bound as a typed null int, so the row stores NULL there rather than 0
    // or -1.
    q.Param(QStringLiteral("PersonID"), personId > 0 ? QVariant(personId) : QVariant(QMetaType::fromType<int>()));
    q.Param(QStringLiteral("DepartmentID"),
            departmentId > 0 ? QVariant(departmentId) : QVariant(QMetaType::fromType<int>()));
    q.Param(QStringLiteral("Reason"), reason.trimmed());
    q.Param(QStringLiteral("EndDate"), endDate);
    // OpenedBy takes the audit actor's login, which falls back to the operating-system user when
    // no session supplies one.
    q.Param(QStringLiteral("OpenedBy"), CurrentAuditActor().Login);
    // AuditedWrite runs the insert and records it; the Key of its result, read as an int, is
    // returned as the new reopening's key.
    return AuditedWrite(q, QStringLiteral("EntryReopening"), TAuditOp::Insert).Key.toInt();
}
