/*
 * Writes a person's rights onto a single POSADA row, the one TargetPostID picks, using the one
 * FQuery the class inherits. Each method therefore sets its SQL, binds, runs and closes before the
 * next query starts. Both setters resolve the post first and throw EKelvaroError before any update
 * when there is none. The two Show functions open their dialogs only after the administrator role
 * check passes.
 */
#include "accessrights.h"
#include "dostupposada.h"
#include "formdostup.h"
#include "modalrunner.h"
#include "person.h"
#include "db/errors.h"
#include "db/statementcatalogue.h"

namespace {
// Current posts (Actuality 0) sort first, by ascending key, and the rest follow by descending key.
// Example: current posts 5 and 3 and old post 9 give the order 3, 5, 9, so post 3 is taken. With
// only old posts 4 and 9, post 9 is taken.
const QString &sqlTargetPost = KELVARO_SQL("AccessRights.TargetPost",
    "SELECT Posada_ID FROM POSADA WHERE Person_ID = :PersonID ORDER BY CASE WHEN Actuality = 0 THEN 0 ELSE 1 END, "
    "CASE WHEN Actuality = 0 THEN Posada_ID ELSE -Posada_ID END");
const QString &sqlPersonName = KELVARO_SQL("AccessRights.PersonName",
    " SELECT PERSON.Surname, PERSON.Name, PERSON.Patronymic FROM  PERSON WHERE PERSON.Person_ID = :Temp1");
const QString &sqlSetDostup = KELVARO_SQL("AccessRights.SetDostup",
    "UPDATE POSADA SET Id_Dostup = :Id_Dostup WHERE Posada_ID = :Posada_ID");
const QString &sqlSetExtended = KELVARO_SQL("AccessRights.SetExtended",
    "UPDATE POSADA SET Id_DPPU4_2 = :Id_DPPU4_2, Id_DPPU4_3 = :Id_DPPU4_3 WHERE Posada_ID = :Posada_ID");

QVariant PositiveOrNull(int id)
{
    // Any id of 0 or below becomes a null typed as Int rather than an untyped null. For example, 0
    // and -1 both end up stored as null.
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int));
}
} // namespace

int TAccessRights::TargetPostID(int aPersonID)
{
    FQuery.SetSQL(sqlTargetPost);
    FQuery.Param(QStringLiteral("PersonID"), aPersonID);
    FQuery.Open();
    // Only the first row of the ordered result counts; an empty result gives -1.
    const int id = FQuery.Eof() ? -1 : FQuery.Field(0).toInt();
    FQuery.Close();
    return id;
}

QString TAccessRights::PersonFullName(int aPersonID)
{
    FQuery.SetSQL(sqlPersonName);
    FQuery.Param(QStringLiteral("Temp1"), aPersonID);
    FQuery.Open();
    QString name;
    // A null name part converts to an empty string but keeps its spaces. For example, a missing
    // Name yields "Surname  Patronymic".
    if (!FQuery.Eof())
        name = FQuery.Field(0).toString() + QLatin1Char(' ') + FQuery.Field(1).toString() + QLatin1Char(' ')
               + FQuery.Field(2).toString();
    FQuery.Close();
    return name;
}

void TAccessRights::SetRatingAccess(int aPersonID, const QVariant &aAccessID)
{
    const int post = TargetPostID(aPersonID);
    if (post < 0)
        throw EKelvaroError(QStringLiteral("У особи немає жодної посади, доступ не змінено"));
    FQuery.SetSQL(sqlSetDostup);
    // A null value withdraws the right. Any other value is stored as its toInt, so a non-numeric
    // value would be written as 0.
    FQuery.Param(QStringLiteral("Id_Dostup"),
                 aAccessID.isNull() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(aAccessID.toInt()));
    FQuery.Param(QStringLiteral("Posada_ID"), post);
    FQuery.ExecSQL();
}

void TAccessRights::SetExtendedAccess(int aPersonID, int aPositionID, int aThirdLevelID)
{
    const int post = TargetPostID(aPersonID);
    if (post < 0)
        throw EKelvaroError(QStringLiteral("У особи немає жодної посади, доступ не змінено"));
    FQuery.SetSQL(sqlSetExtended);
    FQuery.Param(QStringLiteral("Id_DPPU4_2"), PositiveOrNull(aPositionID));
    FQuery.Param(QStringLiteral("Id_DPPU4_3"), PositiveOrNull(aThirdLevelID));
    FQuery.Param(QStringLiteral("Posada_ID"), post);
    FQuery.ExecSQL();
}

void ShowFormDostup(QWidget *parent, int aPersonID)
{
    if (!RequireRoles(rlAdmin, parent))
        return;
    TFormDostup frm(aPersonID, parent);
    RunModal(&frm);
}

void ShowDostupPosada(QWidget *parent, int aPersonID)
{
    if (!RequireRoles(rlAdmin, parent))
        return;
    TDostup_posada frm(aPersonID, parent);
    RunModal(&frm);
}
