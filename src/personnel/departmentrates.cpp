/*
 * Reads and writes per-department rate totals for a teaching year, and sums the rates of a
 * department's current posts as a suggested total. Each method reuses the one FQuery: it sets the
 * SQL and parameters and runs the query, and the reads close it before returning. Calls on one
 * object therefore must not overlap. SetRate is an update-or-insert inside an immediate
 * transaction.
 */
#include "departmentrates.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"

namespace {
const QString &sqlRate = KELVARO_SQL("Personnel.Stavka.Rate",
    "SELECT Stavka_kaf FROM dbo.STAVKA_KAF WHERE DOSU_1_ID_SP = :id_kafedra_perm AND Teach_years = :data");
// The LEFT JOIN keeps departments that have no row for the year and gives them a null rate. Only
// departments referenced by some POSADA row are listed, sorted by DOSU_1.__SP.
const QString &sqlForYear = KELVARO_SQL("Personnel.Stavka.ForYear",
    "SELECT DOSU_1.ID_SP, DOSU_1.__SP, STAVKA_KAF.Stavka_kaf FROM DOSU_1 LEFT OUTER JOIN STAVKA_KAF"
    " ON STAVKA_KAF.DOSU_1_ID_SP = DOSU_1.ID_SP AND STAVKA_KAF.Teach_years = :Year"
    " WHERE DOSU_1.ID_SP IN (SELECT DOSU_1_ID_SP FROM POSADA WHERE DOSU_1_ID_SP IS NOT NULL)"
    " ORDER BY DOSU_1.__SP");
const QString &sqlUpdate = KELVARO_SQL("Personnel.Stavka.Update",
    "UPDATE STAVKA_KAF SET Stavka_kaf = :Rate WHERE DOSU_1_ID_SP = :Dep AND Teach_years = :Year");
const QString &sqlInsert = KELVARO_SQL("Personnel.Stavka.Insert",
    "INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) VALUES (:Dep, :Year, :Rate)");
// Only posts whose Actuality is 0 are summed.
const QString &sqlStaffSum = KELVARO_SQL("Personnel.Stavka.StaffSum",
    "SELECT SUM(STAVKA.Stavka_name) FROM POSADA INNER JOIN STAVKA ON POSADA.Id_Stavka = STAVKA.Stavka_ID"
    " WHERE POSADA.DOSU_1_ID_SP = :Dep AND POSADA.Actuality = 0");
} // namespace

QVariant TDepartmentRates::Rate(int aDepartmentID, const QString &aYear)
{
    FQuery.SetSQL(sqlRate);
    FQuery.Param(QStringLiteral("id_kafedra_perm"), aDepartmentID);
    FQuery.Param(QStringLiteral("data"), aYear);
    FQuery.Open();
    // No row gives a null QVariant, which marks the total as missing.
    const QVariant v = FQuery.Eof() ? QVariant() : FQuery.Field(0);
    FQuery.Close();
    return v;
}

QList<TDepartmentRate> TDepartmentRates::ForYear(const QString &aYear)
{
    FQuery.SetSQL(sqlForYear);
    FQuery.Param(QStringLiteral("Year"), aYear);
    FQuery.Open();
    QList<TDepartmentRate> rows;
    for (FQuery.First(); !FQuery.Eof(); FQuery.Next())
        rows << TDepartmentRate{FQuery.Field(0).toInt(), FQuery.Field(1).toString(), aYear, FQuery.Field(2)};
    FQuery.Close();
    return rows;
}

void TDepartmentRates::SetRate(int aDepartmentID, const QString &aYear, double aRate)
{
    // The test !(aRate > 0) also rejects NaN. Values above 10000 are refused with the same
    // message.
    if (!(aRate > 0) || aRate > 10000)
        throw EKelvaroError(QStringLiteral("Ставка кафедри має бути додатним числом"));
    // Update first, insert when there was no row: under the write lock nobody inserts in between.
    TTransaction scope(Connector().Database(), TTransaction::TLock::Immediate);
    FQuery.SetSQL(sqlUpdate);
    FQuery.Param(QStringLiteral("Rate"), aRate);
    FQuery.Param(QStringLiteral("Dep"), aDepartmentID);
    FQuery.Param(QStringLiteral("Year"), aYear);
    // A count of zero from ExecSQL means no row matched, and only then is the insert run.
    if (FQuery.ExecSQL() == 0) {
        FQuery.SetSQL(sqlInsert);
        FQuery.Param(QStringLiteral("Dep"), aDepartmentID);
        FQuery.Param(QStringLiteral("Year"), aYear);
        FQuery.Param(QStringLiteral("Rate"), aRate);
        FQuery.ExecSQL();
    }
    scope.Commit();
}

double TDepartmentRates::StaffRateSum(int aDepartmentID)
{
    FQuery.SetSQL(sqlStaffSum);
    FQuery.Param(QStringLiteral("Dep"), aDepartmentID);
    FQuery.Open();
    // SUM over no posts is NULL, and a null QVariant converts to 0.0, so a department without
    // current posts gives 0.
    const double sum = FQuery.Eof() ? 0 : FQuery.Field(0).toDouble();
    FQuery.Close();
    return sum;
}
