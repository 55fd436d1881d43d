#pragma once
// Recalculation runs over many persons: the run lists (all active users, all heads) in a fixed
// order, and one loop that drives either the per-person engine or the one-pass recalculation.
#include "ratingengine.h"
#include <QList>
#include <QSqlDatabase>
#include <functional>

enum class TRunKind { rkAllUsers, rkHeads };
enum class TRunMethod {
    rmPerPerson, // TRatingEngine, every statement on its own
    rmFast       // TFastRecalc: one pass in memory, written in one transaction
};

// The persons of a run, ordered by key (logins by Id_aut; heads by post, then login, duplicates kept:
// a head holding two head posts is computed twice). An invalid db means the shared connection.
QList<int> LoadRunList(TRunKind kind, const QSqlDatabase &db = {});

// Asked before each person (index from 0): the teaching year to compute the person for, or an empty
// text to stop the run before that person.
using TBeforePerson = std::function<QString(int index, int personId)>;

struct TRunResult {
    int Processed = 0;
    bool Stopped = false;
    int DepartmentRows = 0; // REJTING_KAF rows written (fast method)
    int HeadRows = 0;       // heads whose REJTING_ZAVKAF rows were written (fast method)
};

// Runs the engine over the persons. An engine error ends the run: what was computed before it stays
// (the fast method writes the state reached, then the error goes on to the caller).
TRunResult RunRating(TRunMethod method, const QList<int> &persons, const TBeforePerson &before, IRatingSink &sink,
                     const QSqlDatabase &db = {});

// Passes what the engine shows on to a target, but keeps its per-person warnings (no head, no
// department) for one message at the end of a run, which names the departments concerned.
class TCollectingRatingSink : public IRatingSink {
public:
    explicit TCollectingRatingSink(IRatingSink &target) : FTarget(target) {}
    // The person the engine works on now (set before each person).
    void SetPerson(int personId) { FPerson = personId; }
    void ShowCategories(long double nm, long double ni, long double ov, long double r) override
    {
        FTarget.ShowCategories(nm, ni, ov, r);
    }
    void ShowDepartment(long double rkaf) override { FTarget.ShowDepartment(rkaf); }
    void ShowHead(long double rzk) override { FTarget.ShowHead(rzk); }
    void Message(TMsgDlgType kind, const QString &text) override;
    // The collected warnings, each once, with the departments (by the first post of the persons
    // concerned, read in one statement); empty when there were none.
    QString Summary() const;

private:
    IRatingSink &FTarget;
    int FPerson = -1;
    QList<QPair<QString, int>> FWarnings; // text, person
};
