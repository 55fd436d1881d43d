#pragma once
// The everyday way: the server procedure SP_CalcRating brings the three rating tables up to date
// for one person and year, the table function GetRating reads the six values back, and the panel
// the panel shows them (the panel asks; this layer knows no window). On the embedded database the
// procedure is TRatingEngine with a silent sink.
#include "access/roles.h"
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct TRatingRow {
    long double NM = 0, NI = 0, OV = 0, Sum = 0, Caf = 0, ZavCaf = 0;
};

// EXEC [SP_CalcRating]; nothing when the person is -1 or the year is empty.
void CalcRating(int personId, const QString &year);
// The first row of GetRating, or six zeros.
TRatingRow GetRating(int personId, const QString &year);
// CalcRating, then GetRating; nothing when the person is -1 or the year is empty.
std::optional<TRatingRow> RecalcRating(int personId, const QString &year);
// The same for the current person and the current teaching year.
std::optional<TRatingRow> RecalcCurrentRating();

// Role sets with no person of their own to rate: exactly {rlAdmin}, {rlAdminNMV} or {rlSuperUser4}.
bool IsRatingExemptRoleSet(TRoleSet roles);

// The body of SP_CalcRating: one person and a teaching year of the database, on the connection the
// procedure was called on, in one transaction under the write lock (a savepoint inside a caller's).
// Besides the rows of the person's head it rewrites those of every department counting the person
// (TRatingEngine::RefreshHeadsOfMember), so each department's row is what a full run would give.
void RunCalcRatingProcedure(QSqlDatabase &db, int personId, const QString &year);
