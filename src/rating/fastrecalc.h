#pragma once
// The full recalculation in one pass: bulk reads of everything the engine looks at for one year,
// the per-person steps simulated in memory in run order (so a department's row is set by its last
// writer, from the ratings as they stand at that moment), and the final values written in one
// transaction. The tables it leaves equal those TRatingEngine::CalculatePersonRating leaves after
// the same persons, in the same order.
#include "db/transaction.h"
#include "ratingengine.h"
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class TFastRecalc {
public:
    TFastRecalc();                                // the shared connection
    explicit TFastRecalc(const QSqlDatabase &db); // another open connection

    // Reads the inputs for the year. Any earlier state must have been written with Flush.
    void Begin(const QString &year);
    bool Active() const { return FActive; }
    const QString &Year() const { return FYear; }

    // The steps of CalculatePersonRating for one person, in memory. Throws the engine's errors at
    // the same point; the changes made before the failing step stay and reach the database with Flush.
    void Step(int personId, IRatingSink &sink);

    // Writes the state reached, in one transaction, and ends the pass.
    void Flush();
    // Ends the pass without writing anything of it.
    void Abandon();

    int WriteStatements() const { return FWriteStatements; }
    // Written by all flushes so far: REJTING_KAF rows, and heads whose REJTING_ZAVKAF rows were written.
    int DepartmentRowsWritten() const { return FDepartmentRows; }
    int HeadsWritten() const { return FHeads; }

private:
    struct TNppRow {
        int Key = 0; // 0: inserted by this pass
        std::optional<double> R;
        bool Dirty = false;
        double Values[7] = {};
    };
    struct TPost {
        int PosadaId = 0;
        std::optional<int> PersonId;
        std::optional<int> Department;
        std::optional<int> Kind;
        bool Current = false;
        bool PersonExists = false;
    };
    struct TKafRow {
        int Key = 0; // 0: inserted by this pass
        int Person = 0;
        double RKaf = 0;
        bool Dirty = false;
    };
    struct TZavKaf {
        int Existing = 0;
        bool Inserted = false;
        bool Dirty = false;
        double Value = 0;
    };

    int HeadOf(int personId) const;
    int FirstDepartment(int personId) const;
    long double DepartmentSum(int department) const;

    QSqlDatabase Db() const;
    bool FShared = true;
    QSqlDatabase FDb;
    bool FActive = false;
    std::unique_ptr<TTransaction> FLock; // from Begin's reads to Flush's commit
    QString FYear;
    int FWriteStatements = 0;
    int FDepartmentRows = 0;
    int FHeads = 0;

    QHash<int, long double> FSums[3];
    std::vector<TPost> FPosts;                     // by Posada_ID
    QHash<int, std::vector<int>> FPostsOfPerson;   // indexes into FPosts, by Posada_ID
    QHash<int, int> FBestHead;                     // department -> index of the head post that wins
    QHash<int, int> FCurrentPosts;                 // person (existing in PERSON) -> current post rows
    // Node-based, so the department lists below may point at a person's rows while others are added.
    std::unordered_map<int, std::vector<TNppRow>> FNpp;
    struct TMemberRef {
        long double Weight; // current posts of the member
        const std::vector<TNppRow> *Rows;
    };
    QHash<int, std::vector<TMemberRef>> FDepartmentMembers; // members in the order of their first post there
    std::vector<std::pair<int, int>> FNppInserts;  // (person, index in FNpp[person])
    QHash<int, std::vector<TKafRow>> FKaf;
    std::vector<std::pair<int, int>> FKafInserts;
    QHash<int, TZavKaf> FZavKaf;
    std::vector<int> FZavKafInserts;
    QHash<int, std::pair<int, double>> FStavka;    // department -> (rows, value of the row)
};
