/*
 * Connects the everyday rating path to the database. At static initialisation it registers
 * SP_CalcRating with the embedded server objects. The procedure's body checks its two arguments
 * and calls RunCalcRatingProcedure. The client side executes that procedure and reads the six
 * values back through GetRating. RecalcRating calls them in that order, so the read sees the rows
 * the procedure has just written, and each half is timed separately for analytics.
 */
#include "ratingserver.h"
#include "db/analytics.h"
#include "access/person.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "db/serverobjects.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include "ratingengine.h"
#include "ratingyear.h"

namespace {
const QString &sqlCalcRating = KELVARO_SQL("Rating.CalcRating", " EXEC [SP_CalcRating] :PersonID, :StudyYear");
const QString &sqlGetRating = KELVARO_SQL("Rating.GetRating",
    "SELECT  R_NAVMET,  R_NAUINOV,  R_ORGVYX,  R_Sum,  RatingCaf,  RatingZavCaf FROM GetRating(:PersonID, "
    ":TeachYear) as Raring");

const bool procedureRegistered = [] {
    TServerObjects::RegisterProcedure(QStringLiteral("SP_CalcRating"), [](QSqlDatabase &db, const QVariantList &args) {
        if (args.size() != 2)
            throw EDatabaseError(QStringLiteral("SP_CalcRating: очікується два параметри (PersonID, StudyYear)"));
        bool ok = false;
        const int personId = args[0].toInt(&ok);
        // A non-numeric first argument would become 0 through toInt, so the ok flag is checked
        // rather than the value.
        if (!ok)
            throw EDatabaseError(QStringLiteral("SP_CalcRating: ідентифікатор особи не є числом"));
        RunCalcRatingProcedure(db, personId, args[1].toString());
    });
    return true;
}();
} // namespace

void RunCalcRatingProcedure(QSqlDatabase &db, int personId, const QString &year)
{
    // Same early return as CalcRating: -1 or an empty year means nothing to compute, and no
    // transaction is opened.
    if (personId == -1 || year.isEmpty())
        return;
    RequireRatingYear(db, year);
    // The write lock before the engine's first read: a run of the year or another client's
    // procedure waits for it (or fails), instead of both inserting the person's row.
    TTransaction scope(db, TTransaction::TLock::Immediate);
    TSilentRatingSink sink;
    TRatingEngine engine(db);
    // Every department counting the person is brought up to date, not only the one of the person's head.
    const int head = engine.CalculatePersonRating(personId, year, sink);
    engine.RefreshHeadsOfMember(personId, year, head);
    scope.Commit();
}

bool IsRatingExemptRoleSet(TRoleSet roles)
{
    // Whole sets are compared, so a set holding any extra role beside one of these three is not
    // exempt.
    return roles == TRoleSet(rlAdmin) || roles == TRoleSet(rlAdminNMV) || roles == TRoleSet(rlSuperUser4);
}

void CalcRating(int personId, const QString &year)
{
    if (personId == -1 || year.isEmpty())
        return;
    TQuery q;
    q.SetSQL(sqlCalcRating);
    q.Param(QStringLiteral("PersonID"), personId).Param(QStringLiteral("StudyYear"), year);
    q.ExecSQL();
}

TRatingRow GetRating(int personId, const QString &year)
{
    TRatingRow row;
    TQuery q;
    q.SetSQL(sqlGetRating);
    q.Param(QStringLiteral("PersonID"), personId).Param(QStringLiteral("TeachYear"), year);
    q.Open();
    if (q.IsEmpty())
        return row;
    auto f = [&](const char *name) {
        // Each column goes through double before widening to long double, so the values carry only
        // double precision.
        return static_cast<long double>(q.FieldByName(QLatin1String(name)).toDouble());
    };
    row.NM = f("R_NAVMET");
    row.NI = f("R_NAUINOV");
    row.OV = f("R_ORGVYX");
    row.Sum = f("R_Sum");
    row.Caf = f("RatingCaf");
    row.ZavCaf = f("RatingZavCaf");
    return row;
}

std::optional<TRatingRow> RecalcRating(int personId, const QString &year)
{
    if (personId == -1 || year.isEmpty())
        return std::nullopt;
    {
        // Separate block so this timing ends when the procedure returns and does not include the
        // read below.
        TAnalyticsTiming timing(QStringLiteral("CalculateRating.CalcRating"));
        CalcRating(personId, year);
    }
    TAnalyticsTiming timing(QStringLiteral("CalculateRating.GetRating"));
    return GetRating(personId, year);
}

std::optional<TRatingRow> RecalcCurrentRating()
{
    return RecalcRating(CurrentPerson().FPersonID, GetPeriodGenerator().GetTrainingPeriod());
}
