/*
 * Reads and writes staff proposals of norm values for three categories, each kept in its own table
 * with the same column layout. The KELVARO_SURVEY_STATEMENTS macro builds one set of statements
 * per table, and Of picks the set for the TSurvey's FCategory, so every method runs the same SQL
 * against a different table. Summary, Values and KindsWithProposals only read. Add and
 * AddSecondary check the person's existing proposal and then write, both inside one immediate
 * transaction. Edit updates in a single statement. Every write first passes RequirePerson, which
 * throws for a person ID of zero or below.
 */
#include "survey.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"

namespace {
// Holds references to one category's catalogued SQL texts, not copies of them; the macro fills
// them in this field order.
struct TSurveyStatements {
    const QString &Votes;
    const QString &Distribution1;
    const QString &Distribution2;
    const QString &Own;
    const QString &Values;
    const QString &Kinds;
    const QString &Insert;
    const QString &SetSecondary;
    const QString &Edit;
};

// Stringises C into the table name, the kind column and the catalogue name, so NAVMET gives table
// OPNAVMET, column Id_NAVMET_1 and names like Survey.NAVMET.Votes. The braced list is positional,
// so its entries must keep the field order of TSurveyStatements.
#define KELVARO_SURVEY_STATEMENTS(C)                                                                            \
    TSurveyStatements                                                                                           \
    {                                                                                                           \
        KELVARO_SQL("Survey." #C ".Votes",                                                                      \
                    "SELECT COUNT(*) AS Votes, COALESCE(SUM(CASE WHEN Date_system >= :Today AND Date_system < "  \
                    ":Tomorrow THEN 1 ELSE 0 END), 0) AS Today FROM OP" #C " WHERE Id_" #C "_1 = :Kind"),       \
        KELVARO_SQL("Survey." #C ".Distribution1",                                                              \
                    "SELECT Variant_1 AS Value, COUNT(Person_ID) AS Num FROM OP" #C " WHERE Id_" #C "_1 = :Kind " \
                    "AND Variant_1 IS NOT NULL GROUP BY Variant_1 ORDER BY Variant_1"),                          \
        KELVARO_SQL("Survey." #C ".Distribution2",                                                              \
                    "SELECT Variant_2 AS Value, COUNT(Person_ID) AS Num FROM OP" #C " WHERE Id_" #C "_1 = :Kind " \
                    "AND Variant_2 IS NOT NULL GROUP BY Variant_2 ORDER BY Variant_2"),                          \
        KELVARO_SQL("Survey." #C ".Own",                                                                        \
                    "SELECT Variant_1, Variant_2 FROM OP" #C " WHERE Person_ID = :Person AND Id_" #C "_1 = :Kind"), \
        KELVARO_SQL("Survey." #C ".Values",                                                                     \
                    "SELECT Variant_1, Variant_2 FROM OP" #C " WHERE Id_" #C "_1 = :Kind ORDER BY Id_OP" #C),   \
        KELVARO_SQL("Survey." #C ".Kinds", "SELECT DISTINCT Id_" #C "_1 FROM OP" #C),                           \
        KELVARO_SQL("Survey." #C ".Insert",                                                                     \
                    "INSERT INTO OP" #C " (Variant_1, Variant_2, Person_ID, Id_" #C "_1, Date_system) "       \
                    "VALUES (:Main, :Secondary, :Person, :Kind, :Today)"),                                   \
        KELVARO_SQL("Survey." #C ".SetSecondary",                                                               \
                    "UPDATE OP" #C " SET Variant_2 = :Temp1 WHERE Person_ID = :Temp2 AND Id_" #C "_1 = :Temp3"), \
        KELVARO_SQL("Survey." #C ".Edit",                                                                       \
                    "UPDATE OP" #C " SET Variant_1 = COALESCE(:Main, Variant_1), Variant_2 = COALESCE(:Secondary, " \
                    "Variant_2) WHERE Person_ID = :Person AND Id_" #C "_1 = :Kind"),                            \
    }

const TSurveyStatements kNavMet = KELVARO_SURVEY_STATEMENTS(NAVMET);
const TSurveyStatements kOrgVyx = KELVARO_SURVEY_STATEMENTS(ORGVYX);
const TSurveyStatements kNauiNov = KELVARO_SURVEY_STATEMENTS(NAUINOV);
const QString &sqlPersons = KELVARO_SQL("Survey.Persons", "SELECT COUNT(*) FROM PERSON");

const TSurveyStatements &Of(TCategory c)
{
    // Any category other than NavMet and OrgVyx maps to the NAUINOV statements.
    return c == TCategory::NavMet ? kNavMet : c == TCategory::OrgVyx ? kOrgVyx : kNauiNov;
}

// Turns a grouped query into (value, number of proposers) pairs in ascending value order, with
// nulls already excluded by the SQL. For main values 5, 5 and 7 the list is (5, 2), (7, 1).
QList<QPair<double, int>> Distribution(const QString &sql, int kind)
{
    TQuery q(sql);
    q.Param(QStringLiteral("Kind"), kind).Open();
    QList<QPair<double, int>> d;
    for (; !q.Eof(); q.Next())
        d << qMakePair(q.Field(0).toDouble(), q.Field(1).toInt());
    return d;
}

// The proposal of a person for a kind: (exists, main, secondary).
struct TOwn {
    bool Exists = false;
    QVariant Main, Secondary;
};
// Reads only the first matching row. With no row, Exists stays false and both values stay null
// QVariants.
TOwn Own(const TSurveyStatements &sql, int kind, int personId)
{
    TQuery q(sql.Own);
    q.Param(QStringLiteral("Person"), personId).Param(QStringLiteral("Kind"), kind).Open();
    TOwn own;
    if (!q.IsEmpty()) {
        own.Exists = true;
        own.Main = q.Field(0);
        own.Secondary = q.Field(1);
    }
    return own;
}
} // namespace

TSurveySummary TSurvey::Summary(int kind, int personId, const QDate &today) const
{
    const TSurveyStatements &sql = Of(FCategory);
    TSurveySummary s;
    // COUNT(*) always yields exactly one row, so Field(0) is read without an Eof check. The
    // aggregate Votes query below relies on the same rule.
    TQuery persons(sqlPersons);
    persons.Open();
    s.Persons = persons.Field(0).toInt();
    TQuery votes(sql.Votes);
    // The day window is half-open, from today up to but not including tomorrow, so a row stamped
    // on the following day is not counted in VotesToday. COALESCE in the SQL turns the SUM over no
    // rows into 0.
    votes.Param(QStringLiteral("Kind"), kind)
        .Param(QStringLiteral("Today"), today)
        .Param(QStringLiteral("Tomorrow"), today.addDays(1))
        .Open();
    s.Votes = votes.Field(0).toInt();
    s.VotesToday = votes.Field(1).toInt();
    s.Main = Distribution(sql.Distribution1, kind);
    s.Secondary = Distribution(sql.Distribution2, kind);
    const TOwn own = Own(sql, kind, personId);
    s.HasOwn = own.Exists;
    s.OwnMain = own.Main;
    s.OwnSecondary = own.Secondary;
    return s;
}

QPair<std::vector<double>, std::vector<double>> TSurvey::Values(int kind) const
{
    // Nulls are skipped per column, so the two vectors need not have the same length or pair up by
    // index. For example, rows (3, null) and (4, 2) give {3, 4} and {2}. Rows arrive in Id order.
    TQuery q(Of(FCategory).Values);
    q.Param(QStringLiteral("Kind"), kind).Open();
    QPair<std::vector<double>, std::vector<double>> v;
    for (; !q.Eof(); q.Next()) {
        if (!q.Field(0).isNull())
            v.first.push_back(q.Field(0).toDouble());
        if (!q.Field(1).isNull())
            v.second.push_back(q.Field(1).toDouble());
    }
    return v;
}

QList<int> TSurvey::KindsWithProposals() const
{
    // The query uses DISTINCT with no ORDER BY, so the kinds come back in whatever order the
    // database returns them.
    TQuery q(Of(FCategory).Kinds);
    q.Open();
    QList<int> kinds;
    for (; !q.Eof(); q.Next())
        kinds << q.Field(0).toInt();
    return kinds;
}

QString TSurvey::NoPersonText()
{
    return QStringLiteral("Пропонувати норми може лише працівник: обліковий запис без особи не голосує.");
}

// Any ID of zero or below throws before a statement or transaction is started.
void TSurvey::RequirePerson(int personId)
{
    // A super-user's login has no person: a vote under -1 would be counted by the norm computation.
    if (personId <= 0)
        throw EKelvaroError(NoPersonText());
}

TSurvey::TAddResult TSurvey::Add(int kind, int personId, const QVariant &main, const QVariant &secondary,
                                 const QDate &today)
{
    RequirePerson(personId);
    const TSurveyStatements &sql = Of(FCategory);
    // Check and insert under one write lock: a second workstation of the same person waits.
    TTransaction tx(Connector().Database(), TTransaction::TLock::Immediate);
    // An existing proposal is reported before a missing main value, so a person who already voted
    // gets AlreadyVoted even with a null main. Both early returns leave without calling Commit.
    if (Own(sql, kind, personId).Exists)
        return TAddResult::AlreadyVoted;
    if (main.isNull())
        return TAddResult::NoMainValue;
    // A null secondary is bound as is, and Date_system receives today.
    TQuery insert(sql.Insert);
    insert.Param(QStringLiteral("Main"), main)
        .Param(QStringLiteral("Secondary"), secondary)
        .Param(QStringLiteral("Person"), personId)
        .Param(QStringLiteral("Kind"), kind)
        .Param(QStringLiteral("Today"), today);
    insert.ExecSQL();
    tx.Commit();
    return TAddResult::Added;
}

TSurvey::TSecondaryResult TSurvey::AddSecondary(int kind, int personId, double secondary)
{
    RequirePerson(personId);
    const TSurveyStatements &sql = Of(FCategory);
    // Takes the same immediate lock as Add, so the read of the proposal and the update see one
    // state.
    TTransaction tx(Connector().Database(), TTransaction::TLock::Immediate);
    const TOwn own = Own(sql, kind, personId);
    // A row whose main value is null counts as no proposal.
    if (!own.Exists || own.Main.isNull())
        return TSecondaryResult::NoProposal;
    if (!own.Secondary.isNull())
        return TSecondaryResult::AlreadyComplete;
    TQuery q(sql.SetSecondary);
    // The parameters are bound in this order: Temp1 is the new secondary value, Temp2 the person
    // and Temp3 the kind, matching the SetSecondary statement.
    q.Param(QStringLiteral("Temp1"), secondary).Param(QStringLiteral("Temp2"), personId).Param(QStringLiteral("Temp3"), kind);
    q.ExecSQL();
    tx.Commit();
    return TSecondaryResult::Added;
}

// Runs without an explicit transaction: the single UPDATE finds the row and writes it. COALESCE
// keeps any column whose parameter is null. The result is whether ExecSQL reported an affected
// row, so it is false when the person has no proposal for the kind.
bool TSurvey::Edit(int kind, int personId, const QVariant &main, const QVariant &secondary)
{
    RequirePerson(personId);
    TQuery q(Of(FCategory).Edit);
    q.Param(QStringLiteral("Main"), main)
        .Param(QStringLiteral("Secondary"), secondary)
        .Param(QStringLiteral("Person"), personId)
        .Param(QStringLiteral("Kind"), kind);
    return q.ExecSQL() > 0;
}
