/*
 * Computes new norms for one category from the staff proposals and stores them in that category's
 * result table. It can later round the stored norms or copy them into the kind table. Compute
 * reads all kinds and all proposals inside one immediate transaction and groups the non-null
 * values per kind. It runs outlier rejection on each kind's main values, and on its secondary
 * values when those average to non-zero. It inserts one result row per kind that has main
 * proposals. Results reads the stored rows back joined to the kinds, and Round and Replace write
 * such rows back by kind, each in its own transaction.
 */
#include "normcomputation.h"
#include "normstatistics.h"
#include "db/connector.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include "db/errors.h"
#include "provenance/normversions.h"
#include <cmath>
#include <QMap>
#include <vector>

// Stringizes the category into every table and column name. For NAVMET, kinds come from NAVMET_1,
// proposals from OPNAVMET, and results go to RESULT_OPNAVMET. The entries bind to TNormStatements
// fields by position, so their order must follow the struct's field order. Kinds leaves out the
// row with id -1.
#define KELVARO_NORM_STATEMENTS(C)                                                                             \
    TNormStatements                                                                                            \
    {                                                                                                          \
        KELVARO_SQL("Norms." #C ".Kinds", "SELECT Id_" #C "_1 AS Kind, Time_1, Time_2 FROM " #C "_1 WHERE Id_" #C "_1 <> -1 " \
                    "ORDER BY Id_" #C "_1"),                                                                   \
        KELVARO_SQL("Norms." #C ".Proposals",                                                                  \
                    "SELECT Id_" #C "_1 AS Kind, Variant_1, Variant_2 FROM OP" #C " ORDER BY Id_" #C "_1, Id_OP" #C), \
        KELVARO_SQL("Norms." #C ".ClearResults", "DELETE FROM RESULT_OP" #C),                                  \
        KELVARO_SQL("Norms." #C ".InsertResult",                                                               \
                    "INSERT INTO RESULT_OP" #C " (Xsr_1, Xsr_2, Id_" #C "_1, Date_system) "                    \
                    "VALUES (:Xsr1, :Xsr2, :Kind, :Date)"),                                                    \
        KELVARO_SQL("Norms." #C ".Results",                                                                    \
                    "SELECT r.Id_" #C "_1 AS Kind, k.Work_kind, k.Time_1, k.Time_2, r.Xsr_1, r.Xsr_2, "       \
                    "r.RoundXsr_1, r.RoundXsr_2 FROM RESULT_OP" #C " r INNER JOIN " #C "_1 k "               \
                    "ON k.Id_" #C "_1 = r.Id_" #C "_1 ORDER BY r.Id_RESULT"),                                  \
        KELVARO_SQL("Norms." #C ".SetRounded",                                                                 \
                    "UPDATE RESULT_OP" #C " SET RoundXsr_1 = :Round1, RoundXsr_2 = :Round2 WHERE Id_" #C "_1 = :Kind"), \
        KELVARO_SQL("Norms." #C ".Replace",                                                                    \
                    "UPDATE " #C "_1 SET Time_1 = COALESCE(:Time1, Time_1), Time_2 = COALESCE(:Time2, Time_2) " \
                    "WHERE Id_" #C "_1 = :Kind AND Id_" #C "_1 <> -1"),                                         \
    }

namespace {
const TNormStatements kNavMet = KELVARO_NORM_STATEMENTS(NAVMET);
const TNormStatements kOrgVyx = KELVARO_NORM_STATEMENTS(ORGVYX);
const TNormStatements kNauiNov = KELVARO_NORM_STATEMENTS(NAUINOV);

QVariant NumberOrNull(bool has, double value)
{
    return has ? QVariant(value) : QVariant();
}

QVariant Rounded(const QVariant &value, int decimals)
{
    if (value.isNull())
        return {};
    return NormStatistics::RoundTo(value.toDouble(), decimals);
}
} // namespace

// Any value the switch does not match, NauiNov included, gets the NAUINOV statements.
const TNormStatements &NormStatementsOf(TCategory c)
{
    switch (c) {
    case TCategory::NavMet: return kNavMet;
    case TCategory::OrgVyx: return kOrgVyx;
    case TCategory::NauiNov: break;
    }
    return kNauiNov;
}

QList<TNormRow> TNormComputation::Compute(const QDate &today, const std::function<void(int, int)> &progress)
{
    const TNormStatements &sql = NormStatementsOf(FCategory);
    struct TVotes {
        std::vector<double> Main, Secondary;
    };
    // The write lock first: the proposals read are the ones the results are computed from.
    TTransaction tx(Connector().Database(), TTransaction::TLock::Immediate);
    TQuery kinds(sql.Kinds);
    kinds.Open();
    TQuery proposals(sql.Proposals);
    proposals.Open();
    QMap<int, TVotes> votes;
    for (; !proposals.Eof(); proposals.Next()) {
        // operator[] creates an empty entry for a kind on its first proposal. A Null variant is a
        // missing value and is skipped, so a proposal may count towards one norm only.
        TVotes &v = votes[proposals.FieldByName(QStringLiteral("Kind")).toInt()];
        const QVariant v1 = proposals.FieldByName(QStringLiteral("Variant_1"));
        const QVariant v2 = proposals.FieldByName(QStringLiteral("Variant_2"));
        if (!v1.isNull())
            v.Main.push_back(v1.toDouble());
        if (!v2.isNull())
            v.Secondary.push_back(v2.toDouble());
    }
    // All old results are deleted before the new ones are inserted, so the table afterwards holds
    // only this run's kinds.
    TQuery(sql.ClearResults).ExecSQL();
    TQuery insert(sql.InsertResult);
    // The date is stored as text in day.month.year form, with day and month zero-padded.
    const QString date = today.toString(QStringLiteral("dd.MM.yyyy"));
    for (; !kinds.Eof(); kinds.Next()) {
        // Called before each kind row is processed, skipped kinds included, with the record
        // position and the total.
        if (progress)
            progress(kinds.RecNo(), kinds.RecordCount());
        const int kind = kinds.FieldByName(QStringLiteral("Kind")).toInt();
        const auto it = votes.constFind(kind);
        // Kinds without main proposals get no result row at all, even if they have secondary ones.
        if (it == votes.constEnd() || it->Main.empty())
            continue;
        const TRejectionResult main = NormStatistics::RejectOutliers(it->Main);
        // Secondary norms only where the secondary proposals average to something other than 0.
        TRejectionResult secondary;
        if (!it->Secondary.empty() && NormStatistics::Describe(it->Secondary).Mean != 0)
            secondary = NormStatistics::RejectOutliers(it->Secondary);
        // A default TRejectionResult has HasNorm false, so Xsr2 is written as Null when the
        // secondary values were not used.
        insert.Param(QStringLiteral("Xsr1"), NumberOrNull(main.HasNorm, main.Norm))
            .Param(QStringLiteral("Xsr2"), NumberOrNull(secondary.HasNorm, secondary.Norm))
            .Param(QStringLiteral("Kind"), kind)
            .Param(QStringLiteral("Date"), date);
        insert.ExecSQL();
    }
    tx.Commit();
    // Read back after the commit so that the rows carry the kinds' names and current norms.
    return Results();
}

QList<TNormRow> TNormComputation::Results() const
{
    TQuery q(NormStatementsOf(FCategory).Results);
    q.Open();
    QList<TNormRow> rows;
    for (; !q.Eof(); q.Next()) {
        TNormRow r;
        r.Kind = q.FieldByName(QStringLiteral("Kind")).toInt();
        r.WorkKind = q.FieldByName(QStringLiteral("Work_kind")).toString();
        r.Time1 = q.FieldByName(QStringLiteral("Time_1"));
        r.Time2 = q.FieldByName(QStringLiteral("Time_2"));
        r.Xsr1 = q.FieldByName(QStringLiteral("Xsr_1"));
        r.Xsr2 = q.FieldByName(QStringLiteral("Xsr_2"));
        r.Round1 = q.FieldByName(QStringLiteral("RoundXsr_1"));
        r.Round2 = q.FieldByName(QStringLiteral("RoundXsr_2"));
        rows << r;
    }
    return rows;
}

QList<TNormRow> TNormComputation::Round(QList<TNormRow> rows, int decimals)
{
    // Both rounded values come from the stored Xsr values, and a Null value stays Null. With
    // decimals -1 a norm of 17.4 becomes 20; with 0 it becomes 17.
    TTransaction tx(Connector().Database());
    TQuery update(NormStatementsOf(FCategory).SetRounded);
    for (TNormRow &r : rows) {
        r.Round1 = Rounded(r.Xsr1, decimals);
        r.Round2 = Rounded(r.Xsr2, decimals);
        update.Param(QStringLiteral("Round1"), r.Round1)
            .Param(QStringLiteral("Round2"), r.Round2)
            .Param(QStringLiteral("Kind"), r.Kind);
        update.ExecSQL();
    }
    tx.Commit();
    return rows;
}

int TNormComputation::Replace(const QList<TNormRow> &rows, bool useRounded)
{
    // A norm is points per unit: an infinite, undefined or negative one would become every later
    // record's points. Nothing is written when any proposal gives one.
    for (const TNormRow &r : rows)
        for (const QVariant &v : {useRounded ? r.Round1 : r.Xsr1, useRounded ? r.Round2 : r.Xsr2})
            if (!v.isNull() && (!std::isfinite(v.toDouble()) || v.toDouble() < 0))
                throw EKelvaroError(QStringLiteral("Норматив виду %1 (%2) недопустимий: %3. Нормативи не замінено.")
                                        .arg(r.Kind)
                                        .arg(r.WorkKind, QString::number(v.toDouble())));
    TTransaction tx(Connector().Database());
    // The statement's COALESCE keeps a kind's current norm where the parameter is Null, and the
    // row with id -1 is never updated.
    TQuery update(NormStatementsOf(FCategory).ReplaceNorm);
    int written = 0;
    for (const TNormRow &r : rows) {
        update.Param(QStringLiteral("Time1"), useRounded ? r.Round1 : r.Xsr1)
            .Param(QStringLiteral("Time2"), useRounded ? r.Round2 : r.Xsr2)
            .Param(QStringLiteral("Kind"), r.Kind);
        written += update.ExecSQL();
    }
    // The norms as they now stand are a new norm set; records saved before keep theirs.
    TNormVersions::Create(FCategory, QStringLiteral("Замінено обчисленими нормативами"));
    tx.Commit();
    return written;
}
