#pragma once
// The everyday way: the server procedure SP_CalcRating brings the three rating tables up to date
// for one person and year, the table function GetRating reads the six values back, and the panel
// shows them. On the embedded database the procedure is TRatingEngine with a silent sink.
#include "access/roles.h"
#include <QSqlDatabase>
#include <QString>

class TRatingPanel;

struct TRatingRow {
    long double NM = 0, NI = 0, OV = 0, Sum = 0, Caf = 0, ZavCaf = 0;
};

// EXEC [SP_CalcRating]; nothing when the person is -1 or the year is empty.
void CalcRating(int personId, const QString &year);
// The first row of GetRating, or six zeros.
TRatingRow GetRating(int personId, const QString &year);
// CalcRating, GetRating, then the panel (the main window's when none is given).
void RecalcAndShowRating(int personId, const QString &year, TRatingPanel *panel = nullptr);
// The current person and the current teaching year.
void RefreshCurrentRating(TRatingPanel *panel = nullptr);

// Role sets with no person of their own to rate: exactly {rlAdmin}, {rlAdminNMV} or {rlSuperUser4}.
bool IsRatingExemptRoleSet(TRoleSet roles);

// The body of SP_CalcRating: one person and year, on the connection the procedure was called on,
// in one transaction when the caller holds none.
void RunCalcRatingProcedure(QSqlDatabase &db, int personId, const QString &year);
