/*
 * Reads and writes which specialties and training directions each department teaches, using
 * statements registered by name through KELVARO_SQL. The dictionary lists are read whole into
 * TNamedId lists. The per-department lists are opened into a query that the caller owns, so a grid
 * can keep it open. Add refuses the placeholder identifiers and inserts one link row, leaving the
 * key to the database.
 */
#include "proftraining.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"

namespace {

// The filters drop rows without a name and those with a negative identifier, which is how the
// placeholder is kept out of the drop-downs; the specialty and direction lists below do the same.
const QString &sqlDepartments = KELVARO_SQL("ProfTraining.Departments",
    " SELECT ID_SP, __SP FROM DOSU_1 WHERE __SP IS NOT NULL AND ID_SP >= 0 ORDER BY __SP");
const QString &sqlSpecialties = KELVARO_SQL("ProfTraining.Specialties",
    " SELECT Id_DSROK, __SROK FROM DSROK WHERE __SROK IS NOT NULL AND Id_DSROK >= 0 ORDER BY __SROK");
const QString &sqlDirections = KELVARO_SQL("ProfTraining.Directions",
    " SELECT Id_DNROK, __NPRO FROM DNROK WHERE __NPRO IS NOT NULL AND Id_DNROK >= 0 ORDER BY __NPRO");

// By the department's key, not its name: two departments may share a name.
const QString &sqlDepartmentSpecialties = KELVARO_SQL("ProfTraining.DepartmentSpecialties",
    " SELECT DSROK.__SROK, DSROK.__SShRO, DSROK.__MShRO FROM DSROK"
    " INNER JOIN _RT_ProfessionalTraining ON DSROK.Id_DSROK = _RT_ProfessionalTraining.Id_DSROK"
    " WHERE _RT_ProfessionalTraining.ID_SP = :ID_SP ORDER BY _RT_ProfessionalTraining.Id_RT_PT");
// Rows come in the link table's key order, not by name.
const QString &sqlDepartmentDirections = KELVARO_SQL("ProfTraining.DepartmentDirections",
    " SELECT DNROK.__NPRO, DNROK.__KNPR FROM DNROK"
    " INNER JOIN _RT_ProfessionalTraining ON DNROK.Id_DNROK = _RT_ProfessionalTraining.Id_DNROK"
    " WHERE _RT_ProfessionalTraining.ID_SP = :ID_SP ORDER BY _RT_ProfessionalTraining.Id_RT_PT");

// The key column is left to the database, so two workstations saving at once cannot collide.
const QString &sqlAddSpecialty = KELVARO_SQL("ProfTraining.AddSpecialty",
    " INSERT INTO _RT_ProfessionalTraining (ID_SP, Id_DSROK) VALUES (:ID_SP, :Id_DSROK)");
// The same link table takes both kinds of row; a direction row fills Id_DNROK where a specialty
// row fills Id_DSROK.
const QString &sqlAddDirection = KELVARO_SQL("ProfTraining.AddDirection",
    " INSERT INTO _RT_ProfessionalTraining (ID_SP, Id_DNROK) VALUES (:ID_SP, :Id_DNROK)");

// Each statement selects its identifier first and its name second; these become Id and Name of
// each entry.
QList<TNamedId> Read(const QString &sql)
{
    TQuery q(sql);
    q.Open();
    QList<TNamedId> list;
    for (q.First(); !q.Eof(); q.Next())
        list.append({q.Field(0).toInt(), q.Field(1).toString()});
    return list;
}

// The department identifier is bound as :ID_SP, which both per-department statements use.
void OpenFor(TQuery &query, const QString &sql, int departmentId)
{
    query.SetSQL(sql);
    query.Param(QStringLiteral("ID_SP"), departmentId);
    query.Open();
}

} // namespace

QList<TNamedId> TProfTrainingStore::Departments() { return Read(sqlDepartments); }
QList<TNamedId> TProfTrainingStore::Specialties() { return Read(sqlSpecialties); }
QList<TNamedId> TProfTrainingStore::Directions() { return Read(sqlDirections); }

void TProfTrainingStore::DepartmentSpecialties(TQuery &query, int departmentId)
{
    OpenFor(query, sqlDepartmentSpecialties, departmentId);
}

void TProfTrainingStore::DepartmentDirections(TQuery &query, int departmentId)
{
    OpenFor(query, sqlDepartmentDirections, departmentId);
}

int TProfTrainingStore::Add(int departmentId, TTrainingLevel level, int entryId)
{
    // Any level other than tlSpecialistMaster, that is tlBachelor, adds a training direction.
    const bool specialty = level == TTrainingLevel::tlSpecialistMaster;
    // The dictionaries' placeholder "-= Не визначено =-" (identifier -1) is no subdivision, specialty
    // or direction: a row with it would list a department as teaching nothing.
    if (departmentId < 0)
        throw EKelvaroError(QStringLiteral("Оберіть підрозділ: \"-= Не визначено =-\" не є підрозділом."));
    if (entryId < 0)
        throw EKelvaroError(specialty
                                ? QStringLiteral("Оберіть спеціальність: \"-= Не визначено =-\" не є спеціальністю.")
                                : QStringLiteral("Оберіть напрям підготовки: \"-= Не визначено =-\" не є напрямом підготовки."));
    // The statement and its parameter name are chosen together from the same flag, so a specialty
    // always goes into Id_DSROK and a direction into Id_DNROK.
    TQuery q(specialty ? sqlAddSpecialty : sqlAddDirection);
    q.Param(QStringLiteral("ID_SP"), departmentId)
        .Param(specialty ? QStringLiteral("Id_DSROK") : QStringLiteral("Id_DNROK"), entryId);
    // The result is ExecSQL's return value, passed on unchanged.
    return q.ExecSQL();
}
