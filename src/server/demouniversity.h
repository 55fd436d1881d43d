#pragma once
// A demo university for trying the program and for benchmarks: subdivisions, staff with current
// and past posts, heads, deans, the rector's office, department rate totals, logins and activity
// records over several teaching years. The content is a function of the seed (own generator and
// distributions, the same on every platform); passwords are not: they come from the system's
// secure random source, and only their hashes are stored.
#include "db/passwordhash.h"
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

struct TDemoOptions {
    int Staff = 300;          // academic staff (rector's office and super-users come on top)
    int Years = 3;            // teaching years with records, ending with LastYear
    int RecordsPerYear = 12;  // activity records per person and teaching year, on average
    quint64 Seed = 1;
    QString LastYear;         // "YYYY-YYYY"; empty: the teaching year of Today
    QDate Today;              // invalid: the current date; records are never dated after it
    int PrintedStaff = 4;     // ordinary staff whose logins are handed out (besides the leaders)
    // Cost of the hashes of the handed-out logins. Every other account gets the hash of a random
    // secret nobody is told, always at the minimal cost: it only has to be unguessable.
    TPasswordHashCost HashCost = TPasswordHashCost::Interactive;
};

struct TDemoLogin {
    QString Login;
    QString Password;
    QString Role;
};

struct TDemoResult {
    QList<TDemoLogin> Logins; // the handed-out logins with their clear passwords (print once)
    int Subdivisions = 0;
    int Persons = 0;
    int Posts = 0;
    int Records = 0;
    QStringList TeachYears;
};

class TDemoUniversity {
public:
    // Fills a database that has the schema and reference data but no staff yet, in one
    // transaction. Throws EKelvaroError for bad options or a database that already holds staff,
    // EDatabaseError when writing fails (nothing is kept then). beforeCommit runs after the last
    // write and before the commit: what must not be lost once the staff exist (the handed-out
    // passwords) is saved there; when it throws, nothing is kept.
    static TDemoResult Generate(QSqlDatabase &db, const TDemoOptions &options,
                                const std::function<void(const TDemoResult &)> &beforeCommit = {});
    // Throws EKelvaroError with a Ukrainian message for options Generate would refuse.
    static void CheckOptions(const TDemoOptions &options);
    // The last teaching year the options stand for.
    static QString LastYearOf(const TDemoOptions &options);

    // Computes the ratings of persons, departments and heads for the teaching years on db, so a
    // new demo shows ratings at once. The rating library (above this one) installs it; the admin
    // tool's demo runs it after the commit. Returns a one-line summary.
    using TRatingStep = std::function<QString(QSqlDatabase &db, const QStringList &years)>;
    static void SetRatingStep(TRatingStep step);
    static const TRatingStep &RatingStep();
};
