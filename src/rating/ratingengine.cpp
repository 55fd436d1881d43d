/*
 * Computes a person's rating for one teaching year and writes it together with the department and
 * head-of-department ratings that depend on it. CalculatePersonRating sums the three category
 * tables and gets the own rating from PersonRatingStep. It stores that rating in REJTING_NPP
 * before reading the department sum, which includes that row, then stores REJTING_KAF and
 * REJTING_ZAVKAF through StoreHeadRows. RefreshHeadsOfMember repeats the head part for the other
 * heads who depend on the member. Every query goes to the shared connection or to the database
 * given to the constructor, and run-time SQL splices in only names that pass CheckIdentifier.
 */
#include "ratingengine.h"
#include "db/connector.h"
#include "db/errors.h"
#include "ratingsteps.h"
#include "db/statementcatalogue.h"
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {
// Orders the server would leave open ("first row", ties between heads) are fixed by key, so two
// runs over the same data write the same tables.
const QString &sqlHeadOfDepartment = KELVARO_SQL("Rating.GetHeadOfDepartment",
    " SELECT COALESCE(pos.Person_ID,-1) as Result  FROM POSADA  pos  WHERE pos.Id_DPPU_2 IN (:HeadDepartment, "
    ":VOHeadDepartment)   AND pos.DOSU_1_ID_SP IN    (SELECT pos_in.DOSU_1_ID_SP     FROM POSADA pos_in     "
    "WHERE pos_in.Person_ID = :PersonID)  ORDER BY pos.Id_DPPU_2 DESC, pos.Posada_ID");
// Takes the person's first post by key; a post with no department gives -1, and
// GetPersonDepartment also returns -1 when there is no post at all.
const QString &sqlPersonDepartment = KELVARO_SQL("Rating.GetPersonDepartment",
    " SELECT COALESCE(DOSU_1_ID_SP,-1) as Result FROM POSADA  WHERE Person_ID =:PersonID ORDER BY Posada_ID");
const QString &sqlDepartmentRatingId = KELVARO_SQL("Rating.GetDepartmentRatingId",
    " SELECT Id_kaf as Result FROM REJTING_KAF  WHERE Id_Person = :PersonID  AND Teach_years = :TeachYear "
    "ORDER BY Id_kaf");
// Adds R of every member of the department for the year, counting joined post rows whose Actuality
// equals IsAative, which GetDepartmentRatingSum binds to 0; when no row matches, the sum is 0.
const QString &sqlDepartmentRatingSum = KELVARO_SQL("Rating.GetDepartmentRatingSum",
    " SELECT COALESCE(sum(REJTING_NPP.R), 0) AS RESULT  FROM POSADA   INNER JOIN PERSON\tON POSADA.Person_ID = "
    "PERSON.Person_ID   INNER JOIN REJTING_NPP ON PERSON.Person_ID = REJTING_NPP.Id_Person  WHERE\t"
    "(REJTING_NPP.Id_Person IN (SELECT Person_ID   FROM POSADA AS POSADA_1   WHERE (DOSU_1_ID_SP = :CafID)))   "
    "AND (REJTING_NPP.Teach_years = :TeachYear)   AND (POSADA.Actuality = :IsAative) ");
// The heads whose rows depend on the member's own rating: every department's head (a head before an
// acting head, then the latest post, as above) whose first post is in a department where the member
// has a post, and the member when the member heads a department.
const QString &sqlHeadsOfMember = KELVARO_SQL("Rating.GetHeadsOfMember",
    " SELECT h.Person_ID as Result FROM POSADA h WHERE h.Id_DPPU_2 IN (:HeadDepartment, :VOHeadDepartment)   "
    "AND h.Person_ID IS NOT NULL AND h.DOSU_1_ID_SP IS NOT NULL   AND NOT EXISTS (SELECT 1 FROM POSADA b     "
    "WHERE b.DOSU_1_ID_SP = h.DOSU_1_ID_SP AND b.Id_DPPU_2 IN (:HeadDepartment2, :VOHeadDepartment2)     "
    "AND (b.Id_DPPU_2 < h.Id_DPPU_2 OR (b.Id_DPPU_2 = h.Id_DPPU_2 AND b.Posada_ID > h.Posada_ID)))   "
    "AND (h.Person_ID = :PersonID OR EXISTS (SELECT 1 FROM POSADA f     WHERE f.Posada_ID = (SELECT MIN(f2.Posada_ID) "
    "FROM POSADA f2 WHERE f2.Person_ID = h.Person_ID)     AND f.DOSU_1_ID_SP IN (SELECT m.DOSU_1_ID_SP FROM POSADA m "
    "WHERE m.Person_ID = :MemberID)))  ORDER BY h.Person_ID");
// Gives the rate total of the department for the year; GetStavkaKaf refuses more than one row and
// reads no row as 0.
const QString &sqlStavkaKaf = KELVARO_SQL("Rating.GetStavkaKaf",
    " SELECT COALESCE(Stavka_kaf,0) as Result  FROM STAVKA_KAF WHERE (DOSU_1_ID_SP = :idKafPosada)   AND "
    "(Teach_years = :Teach_years)");

// SumText("NAVMET", "Result") gives SELECT COALESCE(SUM(Result),0) as Result FROM NAVMET WHERE
// Person_ID = :PersonID AND Teach_years = :TeachYear, so a person with no rows sums to 0.
// CountText filters on ID_Person instead of Person_ID.
QString SumText(const QString &table, const QString &column)
{
    return QStringLiteral("SELECT COALESCE(SUM(") + column + QStringLiteral("),0) as Result ") + QStringLiteral("FROM ")
           + table + QStringLiteral(" WHERE Person_ID = :PersonID ") + QStringLiteral("  AND Teach_years = :TeachYear ");
}
QString CountText(const QString &table)
{
    return QStringLiteral("SELECT count(1) as Result FROM ") + table + QStringLiteral(" WHERE ID_Person = :PersonID ")
           + QStringLiteral("  AND Teach_years = :TeachYear ");
}

// The shapes the engine builds at run time, for the catalogue test.
const bool catalogued = [] {
    // Registers each statement with Result as the column, the same column CalculatePersonRating
    // passes for the three category tables.
    for (const char *t : {"NAVMET", "NAUINOV", "ORGVYX"})
        TStatementCatalogue::Register(QStringLiteral("Rating.SumForPerson.") + QLatin1String(t),
                                      SumText(QLatin1String(t), QStringLiteral("Result")));
    for (const char *t : {"REJTING_NPP", "REJTING_ZAVKAF"})
        TStatementCatalogue::Register(QStringLiteral("Rating.CountForPerson.") + QLatin1String(t),
                                      CountText(QLatin1String(t)));
    return true;
}();

// A sum the server refuses as out of range is the infinity the embedded engine gives for it, so the
// steps refuse it with the same message on every engine.
long double OpenSum(TQuery &q, const QString &field)
{
    try {
        q.Open();
    } catch (const EDatabaseError &e) {
        if (!IsNumericOverflow(e))
            throw;
        return std::numeric_limits<long double>::infinity();
    }
    return static_cast<long double>(q.FieldByName(field).toDouble());
}

// For example, R_n_m passes, while a name with a space, a quote or a leading digit throws before
// any SQL is built.
void CheckIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw EKelvaroError(QStringLiteral("Недопустиме ім'я таблиці або поля: \"%1\"").arg(name));
}

} // namespace

// Rounds half away from zero to two places: 1.237 gives trunc(123.7 + 0.5) = 124, i.e. 1.24, and
// -1.237 gives trunc(-123.7 - 0.5) = -124, i.e. -1.24.
long double RoundTo2(long double x)
{
    const long double f = 0.01L;
    if (x >= 0)
        return std::trunc(x / f + 0.5L) * f;
    return std::trunc(x / f - 0.5L) * f;
}

// Rounds first, then prints up to 15 significant digits with a decimal comma, so 3.456 becomes
// "3,46" and the binary noise of the multiplication by 0.01 does not show.
QString RatingText(long double x)
{
    double v = static_cast<double>(RoundTo2(x));
    if (v == 0.0)
        v = 0.0; // -0 shows as "0"
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// Gives the column order of a full REJTING_NPP insert: the person, the year, then the seven
// values, which CalculatePersonRating binds by position.
QStringList RatingNppInsertFields()
{
    return {QStringLiteral("Id_Person"), QStringLiteral("Teach_years"), QStringLiteral("R_n_m"),
            QStringLiteral("R_n_i"), QStringLiteral("R_o_v"), QStringLiteral("R"),
            QStringLiteral("K_n_m"), QStringLiteral("K_n_i"), QStringLiteral("K_o_v")};
}

// The seven value columns without Id_Person and Teach_years, which an update uses as its filter
// instead.
QStringList RatingNppValueFields() { return RatingNppInsertFields().mid(2); }

TRatingEngine::TRatingEngine() = default;

TRatingEngine::TRatingEngine(const QSqlDatabase &db) : FShared(false), FDb(db) {}

// Queries use the shared connection when the engine came from the default constructor, and the
// given database otherwise.
TQuery TRatingEngine::MakeQuery() const
{
    return FShared ? TQuery() : TQuery(FDb);
}

// Table and column are spliced into the SQL, so both are checked first.
long double TRatingEngine::SumForPerson(int personId, const QString &year, const QString &table, const QString &column)
{
    CheckIdentifier(table);
    CheckIdentifier(column);
    TQuery q = MakeQuery();
    q.SetSQL(SumText(table, column));
    q.Param(QStringLiteral("PersonID"), personId).Param(QStringLiteral("TeachYear"), year);
    return OpenSum(q, QStringLiteral("Result"));
}

int TRatingEngine::CountForPerson(int personId, const QString &year, const QString &table)
{
    CheckIdentifier(table);
    TQuery q = MakeQuery();
    q.SetSQL(CountText(table));
    q.Param(QStringLiteral("PersonID"), personId).Param(QStringLiteral("TeachYear"), year);
    q.Open();
    return q.FieldByName(QStringLiteral("Result")).toInt();
}

// Finds a head or acting head in any department where the person holds a post. Returns -1 when
// there is none, and COALESCE also turns a head post without a person into -1.
int TRatingEngine::GetHeadOfDepartment(int personId)
{
    TQuery q = MakeQuery();
    q.SetSQL(sqlHeadOfDepartment);
    q.Param(QStringLiteral("HeadDepartment"), HeadDepartment)
        .Param(QStringLiteral("VOHeadDepartment"), VOHeadDepartment)
        .Param(QStringLiteral("PersonID"), personId);
    q.Open();
    if (q.IsEmpty())
        return -1;
    q.SetRecNo(q.RecordCount() - 1); // the last row: a head (5) wins over an acting head (6)
    return q.FieldByName(QStringLiteral("Result")).toInt();
}

int TRatingEngine::GetPersonDepartment(int personId)
{
    TQuery q = MakeQuery();
    q.SetSQL(sqlPersonDepartment);
    q.Param(QStringLiteral("PersonID"), personId);
    q.Open();
    return q.IsEmpty() ? -1 : q.FieldByName(QStringLiteral("Result")).toInt();
}

// Returns the head's first REJTING_KAF key for the year, or -1 when none exists.
int TRatingEngine::GetDepartmentRatingId(int personId, const QString &year)
{
    TQuery q = MakeQuery();
    q.SetSQL(sqlDepartmentRatingId);
    q.Param(QStringLiteral("PersonID"), personId).Param(QStringLiteral("TeachYear"), year);
    q.Open();
    return q.IsEmpty() ? -1 : q.FieldByName(QStringLiteral("Result")).toInt();
}

long double TRatingEngine::GetDepartmentRatingSum(int departmentId, const QString &year)
{
    TQuery q = MakeQuery();
    q.SetSQL(sqlDepartmentRatingSum);
    q.Param(QStringLiteral("CafID"), departmentId)
        .Param(QStringLiteral("TeachYear"), year)
        .Param(QStringLiteral("IsAative"), 0);
    return OpenSum(q, QStringLiteral("RESULT"));
}

long double TRatingEngine::GetStavkaKaf(int departmentId, const QString &year)
{
    TQuery q = MakeQuery();
    q.SetSQL(sqlStavkaKaf);
    q.Param(QStringLiteral("idKafPosada"), departmentId).Param(QStringLiteral("Teach_years"), year);
    q.Open();
    // Two rate rows for one department and year are refused rather than one being chosen.
    if (q.RecordCount() > 1)
        throw EKelvaroError(RatingTexts::StavkaDuplicate());
    return q.IsEmpty() ? 0.0L : static_cast<long double>(q.FieldByName(QStringLiteral("Result")).toDouble());
}

// Builds, for example, UPDATE REJTING_KAF SET Id_Person=:v_Id_Person,R_kaf=:v_R_kaf WHERE
// Id_kaf=:f_Id_kaf AND Teach_years=:f_Teach_years. The v_ and f_ prefixes give a column that is
// both set and filtered, like Id_Person in REJTING_ZAVKAF, two separate parameters. An empty
// filter list updates every row of the table.
void TRatingEngine::UpdateRecordExt(const QString &table, const QStringList &fields, const QVariantList &values,
                                    const QStringList &filterFields, const QVariantList &filterValues)
{
    if (fields.size() != values.size())
        throw EKelvaroError(QStringLiteral("К-ть полів, не відповідає кількості значень!!!.(UpdateRecordExt)"));
    if (filterFields.size() != filterValues.size())
        throw EKelvaroError(
            QStringLiteral("У фільтрі к-ть полів, не відповідає кількості значень!!!.(UpdateRecordExt)"));
    CheckIdentifier(table);
    QStringList sets;
    for (const QString &f : fields) {
        CheckIdentifier(f);
        sets << f + QStringLiteral("=:") + QStringLiteral("v_") + f;
    }
    QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QLatin1Char(','));
    if (!filterFields.isEmpty()) {
        QStringList where;
        for (const QString &g : filterFields) {
            CheckIdentifier(g);
            where << g + QStringLiteral("=:") + QStringLiteral("f_") + g;
        }
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    TQuery q = MakeQuery();
    q.SetSQL(sql);
    for (int i = 0; i < fields.size(); ++i)
        q.Param(QStringLiteral("v_") + fields[i], values[i]);
    for (int i = 0; i < filterFields.size(); ++i)
        q.Param(QStringLiteral("f_") + filterFields[i], filterValues[i]);
    q.ExecSQL();
}

// Parameters carry the field names, e.g. INSERT INTO REJTING_KAF(Id_Person,Teach_years,R_kaf)
// Values(:Id_Person,:Teach_years,:R_kaf).
void TRatingEngine::InsertRecordExt(const QString &table, const QStringList &fields, const QVariantList &values)
{
    if (fields.size() != values.size())
        throw EKelvaroError(QStringLiteral("К-ть полів, не відповідає кількості значень!!!.(InsertRecordExt)"));
    CheckIdentifier(table);
    QStringList params;
    for (const QString &f : fields) {
        CheckIdentifier(f);
        params << QStringLiteral(":") + f;
    }
    TQuery q = MakeQuery();
    q.SetSQL(QStringLiteral("INSERT INTO ") + table + QStringLiteral("(") + fields.join(QLatin1Char(','))
             + QStringLiteral(") Values(") + params.join(QLatin1Char(',')) + QStringLiteral(")"));
    for (int i = 0; i < fields.size(); ++i)
        q.Param(fields[i], values[i]);
    q.ExecSQL();
}

// Reads one column of at most one row: no row gives 0, a NULL gives 0 through COALESCE, and two or
// more rows throw. Filter parameters are named like their columns.
QVariant TRatingEngine::GetDoubleValueFormTable(const QString &table, const QString &fieldName,
                                                const QStringList &filterFields, const QVariantList &filterValues)
{
    QVariant value = 0;
    if (filterFields.size() != filterValues.size())
        throw EKelvaroError(
            QStringLiteral("У фільтрі к-ть полів, не відповідає кількості значень!!!.(GetDoubleValueFormTable)"));
    CheckIdentifier(table);
    CheckIdentifier(fieldName);
    QString sql = QStringLiteral(" SELECT COALESCE(") + fieldName + QStringLiteral(",0) as ") + fieldName
                  + QStringLiteral(" FROM ") + table;
    if (!filterFields.isEmpty()) {
        QStringList where;
        for (const QString &g : filterFields) {
            CheckIdentifier(g);
            where << g + QStringLiteral("=:") + g;
        }
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    TQuery q = MakeQuery();
    q.SetSQL(sql);
    for (int i = 0; i < filterFields.size(); ++i)
        q.Param(filterFields[i], filterValues[i]);
    q.Open();
    if (q.RecordCount() > 1)
        throw EKelvaroError(RatingTexts::DoubleValueDuplicate());
    if (q.RecordCount() == 1)
        value = q.FieldByName(fieldName);
    return value;
}

// Returns the head's id after storing the head rows, or -1 when no head was found; the person's
// own row is written in both cases.
int TRatingEngine::CalculatePersonRating(int p, const QString &year, IRatingSink &sink)
{
    // 1-2. Sums and coefficients; a non-finite sum is refused before anything is written.
    TRatingSums sums;
    // Nothing more is read after a non-finite sum: a server that refused it as out of range has ended
    // the transaction, and the step below refuses the first such sum anyway.
    const auto finite = [](long double x) { return std::isfinite(static_cast<double>(x)); };
    sums.NM = SumForPerson(p, year, QStringLiteral("NAVMET"), QStringLiteral("Result"));
    if (finite(sums.NM))
        sums.NI = SumForPerson(p, year, QStringLiteral("NAUINOV"), QStringLiteral("Result"));
    if (finite(sums.NM) && finite(sums.NI))
        sums.OV = SumForPerson(p, year, QStringLiteral("ORGVYX"), QStringLiteral("Result"));
    // The step gets the same database as this engine's queries.
    const TPersonRating own = PersonRatingStep(FShared ? Connector().Database() : FDb, p, year, sums);

    // 3. Panel.
    sink.ShowCategories(own.NM, own.NI, own.OV, own.R);

    // 4. The person's own row, unrounded.
    double stored[7];
    own.StoredValues(stored);
    QVariantList values;
    for (double v : stored)
        values << v;
    // Updates every existing row for the person and year; when there is none, inserts one.
    if (CountForPerson(p, year, QStringLiteral("REJTING_NPP")) != 0) {
        UpdateRecordExt(QStringLiteral("REJTING_NPP"), RatingNppValueFields(), values,
                        {QStringLiteral("Id_Person"), QStringLiteral("Teach_years")}, {p, year});
    } else {
        InsertRecordExt(QStringLiteral("REJTING_NPP"), RatingNppInsertFields(), QVariantList{p, year} + values);
    }

    // 5-6. Head, department and the head's department-rating row.
    const int h = GetHeadOfDepartment(p);
    // With a head, the department is the head's first post's department and the KAF row is the
    // head's. Without one, the person's own first department is used and kafRow stays 0, though
    // the run stops at step 10 before storing anything for a head.
    int kafRow = 0;
    int d;
    if (h > 0) {
        d = GetPersonDepartment(h);
        kafRow = GetDepartmentRatingId(h, year);
    } else {
        d = GetPersonDepartment(p);
    }

    // 7.
    if (d < 0)
        sink.Message(mtInformation, RatingTexts::NoDepartment());

    // 8-9.
    const long double s = GetDepartmentRatingSum(d, year);
    const long double t = finite(s) ? GetStavkaKaf(d, year) : 0.0L; // a non-finite sum is refused below
    const long double rkaf = DepartmentRatingStep(p, year, s, t);
    sink.ShowDepartment(rkaf);

    // 10.
    if (h <= 0) {
        // The department rating has been shown, but nothing is stored for it when no head exists.
        sink.Message(mtWarning, RatingTexts::NoHead());
        return -1;
    }

    StoreHeadRows(h, kafRow, year, rkaf, &sink);
    return h;
}

QList<int> TRatingEngine::GetHeadsOfMember(int personId)
{
    TQuery q = MakeQuery();
    q.SetSQL(sqlHeadsOfMember);
    // Binds each value under two names because the statement uses the head pair twice and the
    // person twice.
    q.Param(QStringLiteral("HeadDepartment"), HeadDepartment)
        .Param(QStringLiteral("VOHeadDepartment"), VOHeadDepartment)
        .Param(QStringLiteral("HeadDepartment2"), HeadDepartment)
        .Param(QStringLiteral("VOHeadDepartment2"), VOHeadDepartment)
        .Param(QStringLiteral("PersonID"), personId)
        .Param(QStringLiteral("MemberID"), personId);
    q.Open();
    QList<int> heads;
    // Relies on ORDER BY h.Person_ID: duplicates are adjacent, so comparing with the last kept id
    // is enough.
    for (; !q.Eof(); q.Next()) {
        const int h = q.FieldByName(QStringLiteral("Result")).toInt();
        if (heads.isEmpty() || heads.last() != h) // a head of two departments comes once
            heads << h;
    }
    return heads;
}

// written is the head CalculatePersonRating already stored, or -1, so that head is not recomputed.
// The other heads are stored without a sink, so nothing is shown for them.
void TRatingEngine::RefreshHeadsOfMember(int p, const QString &year, int written)
{
    for (int h : GetHeadsOfMember(p)) {
        if (h == written)
            continue;
        // The steps of the member's own head, for this head: its first department's sum over its rate total.
        const int d = GetPersonDepartment(h);
        const int kafRow = GetDepartmentRatingId(h, year);
        const long double s = GetDepartmentRatingSum(d, year);
        const long double t = std::isfinite(static_cast<double>(s)) ? GetStavkaKaf(d, year) : 0.0L;
        StoreHeadRows(h, kafRow, year, DepartmentRatingStep(p, year, s, t), nullptr);
    }
}

// Stores the department rating rounded, e.g. 4.567 as 4.57, while the head rating is computed from
// 4.567. A positive kafRow updates that REJTING_KAF row by key and also sets its person to h;
// otherwise a new row is inserted. The head's own R comes from REJTING_NPP and is 0 when missing.
void TRatingEngine::StoreHeadRows(int h, int kafRow, const QString &year, long double rkaf, IRatingSink *sink)
{
    // 11.
    const double rkafStored = double(RoundTo2(rkaf));
    if (kafRow > 0)
        UpdateRecordExt(QStringLiteral("REJTING_KAF"), {QStringLiteral("Id_Person"), QStringLiteral("R_kaf")},
                        {h, rkafStored}, {QStringLiteral("Id_kaf"), QStringLiteral("Teach_years")}, {kafRow, year});
    else
        InsertRecordExt(QStringLiteral("REJTING_KAF"),
                        {QStringLiteral("Id_Person"), QStringLiteral("Teach_years"), QStringLiteral("R_kaf")},
                        {h, year, rkafStored});

    // 12-13. The head rating uses the unrounded department rating.
    const long double rh = static_cast<long double>(
        GetDoubleValueFormTable(QStringLiteral("REJTING_NPP"), QStringLiteral("R"),
                                {QStringLiteral("Id_Person"), QStringLiteral("Teach_years")}, {h, year})
            .toDouble());
    const long double rzk = HeadRatingStep(h, year, rkaf, rh);
    if (sink)
        sink->ShowHead(rzk);

    // 14-15.
    const double rzkStored = double(RoundTo2(rzk));
    const QStringList zkFields = {QStringLiteral("Id_Person"), QStringLiteral("Teach_years"), QStringLiteral("R_zavkaf")};
    if (CountForPerson(h, year, QStringLiteral("REJTING_ZAVKAF")) != 0) {
        UpdateRecordExt(QStringLiteral("REJTING_ZAVKAF"), zkFields, {h, year, rzkStored},
                        {QStringLiteral("Id_Person"), QStringLiteral("Teach_years")}, {h, year});
    } else {
        InsertRecordExt(QStringLiteral("REJTING_ZAVKAF"), zkFields, {h, year, rzkStored});
        // Only a newly inserted REJTING_ZAVKAF row adds a zeroed REJTING_NPP row, and only when
        // the head has none for the year.
        if (CountForPerson(h, year, QStringLiteral("REJTING_NPP")) == 0)
            InsertRecordExt(QStringLiteral("REJTING_NPP"), RatingNppInsertFields(),
                            {h, year, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    }
}
