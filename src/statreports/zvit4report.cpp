/*
 * Builds and runs the statement behind report 4 and turns its result into report data. Zvit4Sql
 * generates nine statement variants, one for each scope and range, and they are registered in the
 * statement catalogue under names from StatementName. OpenZvit4 checks the options with
 * Zvit4Problem, picks the matching variant and binds the year, the group post types and the
 * faculty or department. LoadZvit4Report copies the rows into a data set whose columns follow
 * Zvit4Fields, adds a second set that captions the chosen rating columns, and passes the year as a
 * text.
 */
#include "zvit4report.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "db/statementcatalogue.h"
#include <QMap>

namespace {

// The post type bound for each entry of TZvit4Options::Groups, matched by index: Groups[0] binds
// 3, Groups[1] binds 1 and Groups[2] binds 2, in the order of Zvit4GroupNames.
const int kGroupPostTypes[3] = {3, 1, 2};

// The scope and the range are chosen from fixed texts of ours; every value is bound.
QString Zvit4Sql(TZvit4Scope scope, TZvit4Range range)
{
    // The scope filter sits inside the subquery that picks the person's post, so it narrows which
    // post counts. A person with no post in scope gets no POSADA row and is dropped by the inner
    // join.
    const QString scopeCondition = scope == TZvit4Scope::zsFaculty ? QStringLiteral(" AND (l2.ID_SPP = :Faculty)")
        : scope == TZvit4Scope::zsDepartment                       ? QStringLiteral(" AND (p2.DOSU_1_ID_SP = :Department)")
                                                                   : QString();
    // AvgR comes from AVG(r.R) OVER () in the inner query, so it covers every row left after the
    // scope and group filters and before this one. For example, ratings 10, 20 and 60 give AvgR
    // 30: below average lists 10 and 20, and average and above lists 60.
    const QString rangeCondition = range == TZvit4Range::zrBelowAverage ? QStringLiteral(" WHERE t.R < t.AvgR")
        : range == TZvit4Range::zrAverageAndAbove                       ? QStringLiteral(" WHERE t.R >= t.AvgR")
                                                                        : QString();
    return QStringLiteral(
               "SELECT t.R_n_m, t.R_n_i, t.R_o_v, t.R, t.Surname, t.Name, t.Patronymic, t.__SP, t.__SPA, t.Code__SP, "
               "t.F__SP, t.F__SPA, t.FCode__SP FROM ("
               "SELECT r.R_n_m, r.R_n_i, r.R_o_v, r.R, pe.Surname, pe.Name, pe.Patronymic, d.__SP, d.__SPA, d.Code__SP, "
               "f.__SP AS F__SP, f.__SPA AS F__SPA, f.Code__SP AS FCode__SP, AVG(r.R) OVER () AS AvgR "
               "FROM REJTING_NPP r INNER JOIN PERSON pe ON pe.Person_ID = r.Id_Person "
               "INNER JOIN POSADA p ON p.Posada_ID = (SELECT MIN(p2.Posada_ID) FROM POSADA p2 "
               "LEFT OUTER JOIN DOSU_2 l2 ON l2.ID_SP = p2.DOSU_1_ID_SP "
               "WHERE (p2.Person_ID = r.Id_Person) AND (p2.Actuality = 0) AND (p2.Id_DPPU_1 IN (:Group1, :Group2, :Group3))%1) "
               "LEFT OUTER JOIN DOSU_1 d ON d.ID_SP = p.DOSU_1_ID_SP "
               "LEFT OUTER JOIN DOSU_2 l ON l.ID_SP = p.DOSU_1_ID_SP "
               "LEFT OUTER JOIN DOSU_1 f ON f.ID_SP = l.ID_SPP "
               "WHERE (r.Teach_years = :TeachYear)) t%2 ORDER BY t.R DESC, t.Surname, t.Name, t.Patronymic")
        .arg(scopeCondition, rangeCondition);
}

// Scope zsFaculty with range zrBelowAverage gives "Zvit4.Persons.1.1". Registration and OpenZvit4
// both build names here, so they always agree.
QString StatementName(TZvit4Scope scope, TZvit4Range range)
{
    return QStringLiteral("Zvit4.Persons.%1.%2").arg(int(scope)).arg(int(range));
}

// Registers all nine scope and range combinations once, when this unit's statics are initialised;
// each loop bound matches the three values of its enum.
const bool registered = [] {
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 3; ++r)
            TStatementCatalogue::Register(StatementName(TZvit4Scope(s), TZvit4Range(r)), Zvit4Sql(TZvit4Scope(s), TZvit4Range(r)));
    return true;
}();

// Built on the first call. Zvit4Caption falls back to the field name itself for any key not listed
// here.
const QMap<QString, QString> &Captions()
{
    static const QMap<QString, QString> c = {
        {QStringLiteral("R_n_m"), QStringLiteral("Н-м робота")},     {QStringLiteral("R_n_i"), QStringLiteral("Н-і робота")},
        {QStringLiteral("R_o_v"), QStringLiteral("О-в робота")},     {QStringLiteral("R"), QStringLiteral("Рейтинг")},
        {QStringLiteral("Surname"), QStringLiteral("Прізвище")},     {QStringLiteral("Name"), QStringLiteral("Ім'я")},
        {QStringLiteral("Patronymic"), QStringLiteral("По батькові")}, {QStringLiteral("__SP"), QStringLiteral("Кафедра")},
        {QStringLiteral("__SPA"), QStringLiteral("Кафедра (скор.)")}, {QStringLiteral("Code__SP"), QStringLiteral("Код кафедри")},
        {QStringLiteral("F__SP"), QStringLiteral("Факультет")},       {QStringLiteral("F__SPA"), QStringLiteral("Факультет (скор.)")},
        {QStringLiteral("FCode__SP"), QStringLiteral("Код факультету")}};
    return c;
}

} // namespace

QStringList Zvit4ScopeNames()
{
    return {QStringLiteral("Всім факультетам"), QStringLiteral("Факультету"), QStringLiteral("Кафедрі")};
}

QStringList Zvit4KindNames()
{
    return {QStringLiteral("Навчально-методична"), QStringLiteral("Науково-інноваційна"), QStringLiteral("Організаційно-виховна")};
}

QStringList Zvit4GroupNames()
{
    return {QStringLiteral("Внутрішні сумісники"), QStringLiteral("Штатні працівники"), QStringLiteral("Зовнішні сумісники")};
}

QStringList Zvit4RangeNames()
{
    return {QStringLiteral("Всі"), QStringLiteral("Мінімальні"), QStringLiteral("Середнє")};
}

QString Zvit4Problem(const TZvit4Options &o)
{
    // The checks run in this order and only the first failure is returned, so an invalid year is
    // reported before a missing faculty.
    if (!TPeriodGenerator::IsTeachYear(o.Year))
        return QStringLiteral("Оберіть будь-ласка навчальний рік");
    // -1, the default, means nothing is chosen. Each id is checked only for the scope that binds
    // it.
    if (o.Scope == TZvit4Scope::zsFaculty && o.FacultyId < 0)
        return QStringLiteral("Оберіть будь-ласка факультет");
    if (o.Scope == TZvit4Scope::zsDepartment && o.DepartmentId < 0)
        return QStringLiteral("Оберіть будь-ласка кафедру");
    if (!o.Kinds[0] && !o.Kinds[1] && !o.Kinds[2])
        return QStringLiteral("Оберіть будь-ласка хоча б один вид роботи");
    // With no group chosen, every Group parameter would be NULL and no post could match.
    if (!o.Groups[0] && !o.Groups[1] && !o.Groups[2])
        return QStringLiteral("Оберіть будь-ласка хоча б одну групу працівників");
    return {};
}

void OpenZvit4(TQuery &q, const TZvit4Options &o)
{
    const QString problem = Zvit4Problem(o);
    if (!problem.isEmpty())
        throw EKelvaroError(problem);
    // Closing and clearing first stops a parameter of a previously opened statement, such as
    // Faculty, from being carried into a variant that has none.
    q.Close();
    q.ClearParams();
    q.SetSQL(TStatementCatalogue::Find(StatementName(o.Scope, o.Range)));
    q.Param(QStringLiteral("TeachYear"), o.Year);
    for (int g = 0; g < 3; ++g)
        q.Param(QStringLiteral("Group%1").arg(g + 1), o.Groups[g] ? QVariant(kGroupPostTypes[g]) : QVariant());
    // Faculty and Department appear only in the variants whose scope uses them, so each is bound
    // just there.
    if (o.Scope == TZvit4Scope::zsFaculty)
        q.Param(QStringLiteral("Faculty"), o.FacultyId);
    if (o.Scope == TZvit4Scope::zsDepartment)
        q.Param(QStringLiteral("Department"), o.DepartmentId);
    q.Open();
}

QStringList Zvit4Fields(const TZvit4Options &o)
{
    QStringList fields;
    // Chosen kinds come first, in this fixed order. For example, Kinds {true,false,true} gives
    // R_n_m, R_o_v, then R and the name and unit columns.
    const char *const kinds[3] = {"R_n_m", "R_n_i", "R_o_v"};
    for (int k = 0; k < 3; ++k)
        if (o.Kinds[k])
            fields << QString::fromLatin1(kinds[k]);
    fields << QStringLiteral("R") << QStringLiteral("Surname") << QStringLiteral("Name") << QStringLiteral("Patronymic")
           << QStringLiteral("__SP") << QStringLiteral("__SPA") << QStringLiteral("Code__SP") << QStringLiteral("F__SP")
           << QStringLiteral("F__SPA") << QStringLiteral("FCode__SP");
    return fields;
}

QString Zvit4Caption(const QString &field)
{
    return Captions().value(field, field);
}

TReportData LoadZvit4Report(const TZvit4Options &o)
{
    TQuery q;
    OpenZvit4(q, o);
    TReportDataSet set;
    set.Name = QStringLiteral("frxDBDataset_Zvit4");
    set.Fields = Zvit4Fields(o);
    for (const QString &f : set.Fields)
        set.Captions << Zvit4Caption(f);
    QList<int> columns;
    // Column indices are looked up once by name, so each row is copied in field order whatever the
    // statement's column order.
    for (const QString &f : set.Fields)
        columns << q.FieldIndex(f);
    for (int r = 0; r < q.RecordCount(); ++r) {
        QVector<QVariant> row;
        for (int c : columns)
            row << q.Value(r, c);
        set.Rows << row;
    }
    QStringList ratings;
    TReportDataSet columnsSet;
    columnsSet.Name = QStringLiteral("frxZvit4Columns");
    columnsSet.Fields = columnsSet.Captions = QStringList{QStringLiteral("Caption")};
    // Only the chosen kind columns start with "R_", while R itself does not. Ratings and the
    // captions set therefore list just the chosen kinds, with one caption row each.
    for (const QString &f : set.Fields)
        if (f.startsWith(QStringLiteral("R_"))) {
            ratings << f;
            columnsSet.Rows << QVector<QVariant>{Zvit4Caption(f)};
        }
    set.Repeats.insert(QStringLiteral("Ratings"), ratings);
    TReportData data;
    data.DataSets << set << columnsSet;
    data.Texts.insert(QStringLiteral("MyMemo"), o.Year);
    return data;
}
