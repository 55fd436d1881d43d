/*
 * Reads and writes the manual rating values behind the rating windows and their reports. Every
 * statement is registered with the statement catalogue under a fixed name, and the three rating
 * tables share one Read/Update/Insert template with the table and column filled in. Each reader
 * opens one bound query and turns NULL or a missing row into nullopt or a default value;
 * ReadDepartmentAverage chains a department lookup, DepartmentSum and a person count. Saving goes
 * through SaveManualValue for the person's own R, or through SaveDepartmentRatings, which leaves
 * the arithmetic to the rating engine. Both ask confirmReplace before any transaction is opened.
 */
#include "manualrating.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include "rating/ratingengine.h"
#include "ui/formats.h"
#include <cmath>

namespace {

// Outer joins keep a row for a person with no post, whose department, department id and rate are
// then NULL. Ordering by Posada_ID puts the earliest post first, and ReadManualHeader reads only
// that row.
const QString &sqlHeader = KELVARO_SQL(
    "Views.ManualRating.Header",
    "SELECT (PERSON.Surname + ' ' + PERSON.Name + ' ' + PERSON.Patronymic) COLLATE Ukrainian_CI_AS AS FIO, DOSU_1.ID_SP, DOSU_1.__SP,"
    " STAVKA.Stavka_name FROM PERSON LEFT OUTER JOIN POSADA ON PERSON.Person_ID = POSADA.Person_ID"
    " LEFT OUTER JOIN DOSU_1 ON POSADA.DOSU_1_ID_SP = DOSU_1.ID_SP LEFT OUTER JOIN STAVKA ON POSADA.Id_Stavka ="
    " STAVKA.Stavka_ID WHERE PERSON.Person_ID = :Temp1 ORDER BY POSADA.Posada_ID");
// The comma join yields a row only when both the REJTING_NPP row and the REJTING_KAF row exist for
// this person and year; :Year appears twice but is bound once by name.
const QString &sqlHeadInputs = KELVARO_SQL(
    "Views.ManualRating.HeadInputs",
    "SELECT     REJTING_NPP.R, REJTING_KAF.R_kaf FROM   REJTING_NPP, REJTING_KAF where REJTING_NPP.Id_Person ="
    " REJTING_KAF.Id_Person   and REJTING_NPP.Teach_years = :Year   and REJTING_KAF.Teach_years = :Year"
    "   and REJTING_NPP.Id_Person = :Temp1 ");
// No join here, so a person with a REJTING_NPP row but NULL categories still gets a row, with each
// NULL read later as nullopt.
const QString &sqlCategories = KELVARO_SQL(
    "Views.ManualRating.Categories",
    "SELECT REJTING_NPP.R_n_m, REJTING_NPP.R_n_i, REJTING_NPP.R_o_v FROM REJTING_NPP"
    " WHERE REJTING_NPP.Id_Person = :Temp1 and REJTING_NPP.Teach_years = :Year");
// Distinct persons by identifier: namesakes are two people, and no person gives 0, not a division by zero.
const QString &sqlDepartmentSum = KELVARO_SQL(
    "Views.ManualRating.DepartmentSum",
    "SELECT (SELECT SUM(REJTING_NPP.R) FROM REJTING_NPP WHERE REJTING_NPP.Teach_years = :Year AND"
    " REJTING_NPP.Id_Person IN (SELECT POSADA.Person_ID FROM POSADA WHERE POSADA.DOSU_1_ID_SP = :Dep)) AS Sum,"
    " (SELECT COUNT(DISTINCT POSADA.Person_ID) FROM POSADA WHERE POSADA.DOSU_1_ID_SP = :Dep) AS Persons");
// The inner join with REJTING_NPP keeps only posts of a person rated in the year; ordering by
// Posada_ID makes the first row the earliest such post.
const QString &sqlRatedDepartment = KELVARO_SQL(
    "Views.ManualRating.RatedDepartment",
    "SELECT POSADA.DOSU_1_ID_SP, DOSU_1.__SP FROM POSADA INNER JOIN DOSU_1 ON POSADA.DOSU_1_ID_SP = DOSU_1.ID_SP"
    " INNER JOIN REJTING_NPP ON POSADA.Person_ID = REJTING_NPP.Id_Person WHERE POSADA.Person_ID = :Temp1 AND"
    " REJTING_NPP.Teach_years = :Year ORDER BY POSADA.Posada_ID");
// Counts distinct persons over every department in which the person holds any post; no year or
// actuality condition applies.
const QString &sqlUserDepartmentsPersons = KELVARO_SQL(
    "Views.ManualRating.UserDepartmentsPersons",
    "SELECT COUNT(DISTINCT p.Person_ID) AS Persons FROM POSADA p WHERE p.DOSU_1_ID_SP IN"
    " (SELECT POSADA.DOSU_1_ID_SP FROM POSADA WHERE POSADA.Person_ID = :Temp1)");
// Current members only, once each: a person with several current posts in the department shows the first.
const QString &sqlMembers = KELVARO_SQL(
    "Views.ManualRating.Members",
    "SELECT rank() over(ORDER BY REJTING_NPP.R DESC) as rank, PERSON.Person_ID,"
    " (PERSON.Surname + ' ' + PERSON.Name + ' ' + PERSON.Patronymic) COLLATE Ukrainian_CI_AS AS FIO,"
    " YEAR(GETDATE()) - YEAR(PERSON.Birth_date) AS DATA,"
    " (case when (DPPU_1.__STPP is null) then '' else DPPU_1.__STPP end)+ (case when (DPPU_2.__SPPP is null) then ''"
    " else DPPU_2.__SPPP end)+ (case when (DPPU_3.__SSDP is null) then '' else DPPU_3.__SSDP end) as POSADA,"
    " STAVKA.Stavka_name, REJTING_NPP.R"
    " FROM PERSON INNER JOIN REJTING_NPP ON PERSON.Person_ID = REJTING_NPP.Id_Person"
    " INNER JOIN POSADA ON PERSON.Person_ID = POSADA.Person_ID"
    " LEFT OUTER JOIN STAVKA ON POSADA.Id_Stavka = STAVKA.Stavka_ID"
    " LEFT OUTER JOIN DPPU_1 ON POSADA.Id_DPPU_1 = DPPU_1.Id_DPPU_1"
    " LEFT OUTER JOIN DPPU_2 ON POSADA.Id_DPPU_2 = DPPU_2.Id_DPPU_2"
    " LEFT OUTER JOIN DPPU_3 ON POSADA.Id_DPPU_3 = DPPU_3.Id_DPPU_3"
    " WHERE REJTING_NPP.Teach_years = :Year AND POSADA.Posada_ID = (SELECT MIN(P2.Posada_ID) FROM POSADA P2"
    " WHERE P2.Person_ID = PERSON.Person_ID AND P2.DOSU_1_ID_SP = :Dep AND P2.Actuality = 0) ORDER BY rank, FIO");

// The three tables the windows write, by their fixed names.
struct TTableSql {
    const QString &Read, &Update, &Insert;
};
TTableSql TableSql(TManualTable table)
{
    // Rows are indexed by int(TManualTable): mtPerson 0, mtDepartment 1, mtHead 2, so this order
    // must follow the enum's order.
    static const QString names[3][2] = {{QStringLiteral("REJTING_NPP"), QStringLiteral("R")},
                                        {QStringLiteral("REJTING_KAF"), QStringLiteral("R_kaf")},
                                        {QStringLiteral("REJTING_ZAVKAF"), QStringLiteral("R_zavkaf")}};
    // text is taken by value so the replacements work on a copy; for mtDepartment, "@T.@V" becomes
    // "REJTING_KAF.R_kaf" and the name becomes "Views.ManualRating.REJTING_KAF.Read".
    auto reg = [](TManualTable t, const char *what, QString text) -> const QString & {
        const QString &table = names[int(t)][0], &column = names[int(t)][1];
        text.replace(QStringLiteral("@T"), table).replace(QStringLiteral("@V"), column);
        return TStatementCatalogue::Register(QStringLiteral("Views.ManualRating.%1.%2").arg(table, QLatin1String(what)), text);
    };
    auto make = [&](TManualTable t) {
        return TTableSql{
            reg(t, "Read", QStringLiteral("SELECT @T.@V FROM @T WHERE @T.Id_Person = :Person AND @T.Teach_years = :Year")),
            reg(t, "Update", QStringLiteral("UPDATE @T SET @V = :Value WHERE Id_Person = :Person AND Teach_years = :Year")),
            reg(t, "Insert", QStringLiteral("INSERT INTO @T (Id_Person, Teach_years, @V) VALUES (:Person, :Year, :Value)"))};
    };
    // A function-local static is initialised once, on the first call, so that one call registers
    // all nine statements, whichever table it asks for.
    static const TTableSql all[3] = {make(TManualTable::mtPerson), make(TManualTable::mtDepartment), make(TManualTable::mtHead)};
    return all[int(table)];
}
// Registered at start-up, so the statement catalogue test prepares them too.
const bool registered = [] {
    // Asking for mtPerson is enough, because the static array in TableSql builds the entries of
    // all three tables.
    TableSql(TManualTable::mtPerson);
    return true;
}();

std::optional<double> Number(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// Writes the value, the row inserted when there is none; the unique key on (person, year) turns a
// concurrent insert into an error instead of a second row.
void WriteValue(TManualTable table, int personId, const QString &year, double value)
{
    // TableSql rejects no table, so WriteValue itself writes any of the three; only
    // SaveManualValue limits it to mtPerson.
    const TTableSql sql = TableSql(table);
    // The update and the insert that may follow share one transaction, and Commit is reached only
    // when neither ExecSQL throws.
    TTransaction tx(Connector().Database(), TTransaction::TLock::Immediate);
    TQuery update(sql.Update);
    update.Param(QStringLiteral("Value"), value).Param(QStringLiteral("Person"), personId).Param(QStringLiteral("Year"), year);
    // A zero result from the update is taken to mean no row for the person and year, and only then
    // is the insert run.
    if (update.ExecSQL() == 0) {
        TQuery insert(sql.Insert);
        insert.Param(QStringLiteral("Value"), value).Param(QStringLiteral("Person"), personId).Param(QStringLiteral("Year"), year);
        insert.ExecSQL();
    }
    tx.Commit();
}

} // namespace

double ManualFieldValue(const QString &text)
{
    bool ok = false;
    const double v = KelvaroFormats::ParseFloat(text, &ok);
    // For example "47,2" with the program's separator gives 47.2; empty text, "abc" or a parsed
    // infinity or NaN gives 0.
    return ok && std::isfinite(v) ? v : 0;
}

QString FormatFixed2(double value)
{
    // For example -0.004 formats as "-0.00" and is shown as "0,00"; 47.2 becomes "47.20" and then
    // "47,20" when the separator is a comma.
    QString s = QString::number(value, 'f', 2);
    if (s == QLatin1String("-0.00"))
        s = QStringLiteral("0.00");
    return s.replace(u'.', KelvaroFormats::DecimalSeparator);
}

double HeadRatingOf(double r, double rKaf)
{
    // For example r 40 and rKaf 50 give 0.3 × 50 + 40 = 55.
    return 0.3 * rKaf + r;
}

double AverageOf(double sum, int persons)
{
    // For example sum 150 over 4 persons gives 37.5; zero or negative persons give 0 instead of a
    // division.
    return persons > 0 ? sum / persons : 0;
}

TManualHeader ReadManualHeader(int personId)
{
    TQuery q(sqlHeader);
    q.Param(QStringLiteral("Temp1"), personId);
    q.Open();
    TManualHeader h;
    // With no PERSON row the header keeps its defaults: empty texts and DepartmentID -1.
    if (q.Eof())
        return h;
    h.FIO = q.FieldByName(QStringLiteral("FIO")).toString();
    h.Department = q.FieldByName(QStringLiteral("__SP")).toString();
    // The rate is a number; shown with the program's decimal comma like every other number.
    const QVariant stavka = q.FieldByName(QStringLiteral("Stavka_name"));
    // A rate that converts to a number, such as 0.5, goes through FormatFloat; text that does not
    // convert is shown as it is.
    bool number = false;
    const double rate = stavka.toDouble(&number);
    h.Stavka = number ? KelvaroFormats::FormatFloat(rate) : stavka.toString();
    const QVariant id = q.FieldByName(QStringLiteral("ID_SP"));
    // A NULL ID_SP from the outer join, meaning no post, maps to -1, the same value as the
    // default.
    h.DepartmentID = id.isNull() ? -1 : id.toInt();
    return h;
}

THeadInputs ReadHeadInputs(int personId, const QString &year)
{
    TQuery q(sqlHeadInputs);
    q.Param(QStringLiteral("Year"), year).Param(QStringLiteral("Temp1"), personId);
    q.Open();
    THeadInputs in;
    // With no row both values stay nullopt; within a row each NULL column becomes nullopt on its
    // own.
    if (!q.Eof()) {
        in.R = Number(q.FieldByName(QStringLiteral("R")));
        in.RKaf = Number(q.FieldByName(QStringLiteral("R_kaf")));
    }
    return in;
}

TCategoryRatings ReadCategoryRatings(int personId, const QString &year)
{
    TQuery q(sqlCategories);
    q.Param(QStringLiteral("Temp1"), personId).Param(QStringLiteral("Year"), year);
    q.Open();
    TCategoryRatings c;
    if (!q.Eof()) {
        c.NM = Number(q.FieldByName(QStringLiteral("R_n_m")));
        c.NI = Number(q.FieldByName(QStringLiteral("R_n_i")));
        c.OV = Number(q.FieldByName(QStringLiteral("R_o_v")));
    }
    return c;
}

bool IsDepartmentHead(int personId)
{
    // Ids of zero or below are refused without asking the engine; otherwise the person is head
    // only when the engine returns that same id.
    return personId > 0 && TRatingEngine().GetHeadOfDepartment(personId) == personId;
}

TDepartmentSum DepartmentSum(int departmentId, const QString &year)
{
    TQuery q(sqlDepartmentSum);
    q.Param(QStringLiteral("Year"), year).Param(QStringLiteral("Dep"), departmentId);
    q.Open();
    TDepartmentSum s;
    // The statement always returns one row of two scalar subqueries, so there is no Eof check; a
    // NULL sum, when nobody is rated, reads as 0.
    s.Sum = q.FieldByName(QStringLiteral("Sum")).toDouble();
    s.Persons = q.FieldByName(QStringLiteral("Persons")).toInt();
    return s;
}

TDepartmentAverage ReadDepartmentAverage(int personId, const QString &year)
{
    TDepartmentAverage a;
    TQuery q(sqlRatedDepartment);
    q.Param(QStringLiteral("Temp1"), personId).Param(QStringLiteral("Year"), year);
    q.Open();
    // With no rated post the result keeps DepartmentID -1, Sum 0 and Persons 0, so Average() is 0.
    if (q.Eof())
        return a;
    a.DepartmentID = q.FieldByName(QStringLiteral("DOSU_1_ID_SP")).toInt();
    a.Department = q.FieldByName(QStringLiteral("__SP")).toString();
    // Sum covers only the first rated department, while Persons comes from
    // sqlUserDepartmentsPersons over all of the person's departments; the Persons value of
    // DepartmentSum is not used here.
    a.Sum = DepartmentSum(a.DepartmentID, year).Sum;
    TQuery persons(sqlUserDepartmentsPersons);
    persons.Param(QStringLiteral("Temp1"), personId);
    persons.Open();
    a.Persons = persons.FieldByName(QStringLiteral("Persons")).toInt();
    return a;
}

void PrepareMembersQuery(TQuery &query, int departmentId, const QString &year)
{
    // The statement is set before the parameters are bound; with DepartmentID -1 no post matches
    // :Dep, so the query returns no rows.
    query.SetSQL(sqlMembers);
    query.Param(QStringLiteral("Dep"), departmentId).Param(QStringLiteral("Year"), year);
}

const QList<TListColumn> &MembersColumns()
{
    // The field names must match the column aliases of sqlMembers, because the report finds each
    // column with FieldIndex by this name.
    static const QList<TListColumn> columns = {
        {QStringLiteral("rank"), QStringLiteral("№"), true},          {QStringLiteral("FIO"), QStringLiteral("ПІБ"), false},
        {QStringLiteral("DATA"), QStringLiteral("Вік"), true},        {QStringLiteral("POSADA"), QStringLiteral("Посада"), false},
        {QStringLiteral("Stavka_name"), QStringLiteral("Ставка"), true}, {QStringLiteral("R"), QStringLiteral("R-рейтинг"), true},
    };
    return columns;
}

std::optional<double> StoredManualValue(TManualTable table, int personId, const QString &year)
{
    // Column 0 is the single value column of the Read template; a row holding NULL gives nullopt,
    // just as a missing row does.
    TQuery q(TableSql(table).Read);
    q.Param(QStringLiteral("Person"), personId).Param(QStringLiteral("Year"), year);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return Number(q.Field(0));
}

TManualSave SaveManualValue(TManualTable table, int personId, const QString &year, double value,
                            const std::function<bool()> &confirmReplace)
{
    // The checks run in order: missing person or year, then a non-finite value, then the table,
    // all before anything is read.
    if (personId < 0 || year.isEmpty())
        throw EKelvaroError(QStringLiteral("Не визначено працівника або навчальний рік"));
    if (!std::isfinite(value))
        throw EKelvaroError(QStringLiteral("Значення рейтингу не є числом"));
    // The department and head rows have one writer, SaveDepartmentRatings.
    if (table != TManualTable::mtPerson)
        throw EKelvaroError(OnlyHeadWritesText());
    // The question is asked before the write lock is taken: nobody waits on a dialog.
    if (StoredManualValue(table, personId, year) && !confirmReplace())
        return TManualSave::msDeclined;
    // Reached only for mtPerson, and only when nothing was stored or the user agreed to replace
    // it.
    WriteValue(table, personId, year, value);
    return TManualSave::msSaved;
}

std::optional<double> StoredDepartmentRating(int personId, const QString &year)
{
    // The head's row is read, not the person's: a member of the department sees the value the head
    // stored.
    const int head = personId > 0 ? TRatingEngine().GetHeadOfDepartment(personId) : -1;
    return head > 0 ? StoredManualValue(TManualTable::mtDepartment, head, year) : std::nullopt;
}

QString OnlyHeadWritesText()
{
    // The same text is used by SaveManualValue and SaveDepartmentRatings, and by the windows
    // through the header.
    return QStringLiteral("Рейтинг кафедри і рейтинг завідувача кафедри записує лише завідувач кафедри.");
}

TManualSave SaveDepartmentRatings(int personId, const QString &year, const std::function<bool()> &confirmReplace)
{
    if (personId < 0 || year.isEmpty())
        throw EKelvaroError(QStringLiteral("Не визначено працівника або навчальний рік"));
    // A deputy or a member would otherwise add a second row for the same department under their own
    // name, and appear in the head lists.
    if (!IsDepartmentHead(personId))
        throw EKelvaroError(OnlyHeadWritesText());
    // Both stored values are read before the transaction starts; one question covers either of
    // them being present.
    if ((StoredManualValue(TManualTable::mtDepartment, personId, year)
         || StoredManualValue(TManualTable::mtHead, personId, year))
        && !confirmReplace())
        return TManualSave::msDeclined;
    // The engine's run for the head takes place inside this transaction, so its writes are
    // committed together.
    TTransaction tx(Connector().Database(), TTransaction::TLock::Immediate);
    // The engine's own run for the head: R from the head's records, then the department rating
    // (sum / rates) and the head rating written to the head's rows, as every recalculation does.
    TSilentRatingSink sink;
    TRatingEngine().CalculatePersonRating(personId, year, sink);
    // Commit is reached only when CalculatePersonRating returns without throwing.
    tx.Commit();
    return TManualSave::msSaved;
}
