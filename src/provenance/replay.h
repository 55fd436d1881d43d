#pragma once
// Replay of a teaching year: every record with provenance is computed again from its stored inputs
// and the norms of its norm set, through the kind evaluator the forms use, and compared with the
// points it has. Records without provenance are counted, never guessed. Reads only.
#include "activities/kindinfo.h"
#include "activities/kindtrace.h"
#include "normversions.h"
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct TReplayMismatch {
    QString Category;
    qint64 Key = 0;
    int Person = 0;
    int Kind = 0;
    std::optional<double> Stored, Recomputed;
};

// A provenance row that cannot be replayed (its kind left the catalogue, its inputs no longer fit
// the form, its text is broken): the message names the record.
struct TReplayProblem {
    QString Category;
    qint64 Key = 0;
    QString Message;
};

struct TReplayReport {
    int Checked = 0;
    int Untraced = 0;
    QList<TReplayMismatch> Mismatches;
    QList<TReplayProblem> Problems;
};

// One stored provenance row as read back.
struct TStoredProvenance {
    QString Category;
    qint64 Key = 0;
    int Kind = 0;
    QString Form;
    QJsonObject Inputs;
    QJsonObject Norms;
    int NormVersion = 0;
    QString NormExpr;
    QString ResultExpr;
};

class TProvenanceReplay {
public:
    TProvenanceReplay();
    ~TProvenanceReplay();

    // Whether any record of the year exists in any category.
    static bool YearHasRecords(const QString &year);

    TReplayReport Run(const QString &year, std::optional<TCategory> only = std::nullopt);

    // One row again: the trace it holds and the outcome with its norm set. Throws EKelvaroError
    // with a message naming the record when the row cannot be replayed.
    struct TReplayed {
        TKindTrace Trace;
        TKindReplayer::TOutcome Outcome;
        bool Manual = false; // points entered by hand
    };
    TReplayed Replay(const TStoredProvenance &row);

    // "NAVMET №12" (the message prefix for a record).
    static QString RecordName(const QString &category, qint64 key);

private:
    const TNormRows &RowsOf(int version);
    void CheckFits(TCategory category, const TStoredProvenance &row);

    TKindReplayer FReplayer;
    QHash<int, TNormRows> FRows;
    QHash<QString, QHash<QString, QJsonObject>> FForms; // category/form -> the entry's inputs by id
};
