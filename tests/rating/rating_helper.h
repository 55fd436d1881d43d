#pragma once
// Generated universities for the rating tests and the benchmark: staff with posts in one or more
// departments, heads and acting heads, rate totals, activity records and stale rating rows.
// Points are multiples of 0.5, so sums are exact whatever order they are added in.
#include "rating/ratingengine.h"
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct TUniversitySpec {
    int Staff = 60;
    int Departments = 6;
    int RecordsPerYear = 6;            // per person and year, spread over the three categories
    QStringList Years = {QStringLiteral("2017-2018"), QStringLiteral("2018-2019")};
    double SecondPostShare = 0.4;      // staff with a post in a second department
    double FormerPostShare = 0.15;     // of the second posts: not current
    double InactiveLoginShare = 0.05;
    double StaleRatingShare = 0.3;     // persons with an old REJTING_NPP row for the year
    bool HeadlessDepartment = true;    // the last department has no head
    bool ActingHeads = true;           // some departments have an acting head besides the head
    bool PersonsWithoutPost = true;    // a few persons with no post or a post without department
    quint32 Seed = 1;
};

// Creates the schema in a new database file and opens it under the connection name. When the run
// works on the server, a database of the program named after the file (see testdb.h) instead.
QSqlDatabase CreateRatingDatabase(const QString &path, const QString &connectionName);
// The same as the shared connection; where, when given, receives what the admin tool's --db takes
// for it (the file, or the server database's URI).
QSqlDatabase CreateSharedRatingDatabase(const QString &path, QString *where = nullptr);
// Another connection, under its own name, to a database CreateRatingDatabase made from path.
QSqlDatabase OpenRatingDatabase(const QString &path, const QString &connectionName);
// The generated university stands for a database made before the rating tables had unique keys
// (a server database never migrated, say): it holds a duplicate rating row the engine must report.
void GenerateUniversity(QSqlDatabase &db, const TUniversitySpec &spec);
// Drops the unique keys of the rating and rate-total tables (keeping plain indexes of the same
// columns), so a fixture can hold the duplicates of such an older database.
void AllowDuplicateRatingRows(QSqlDatabase &db);

// Rows of the three rating tables (keys, persons, years and every value), ordered by key.
QStringList DumpRatingTables(QSqlDatabase &db);

// A sink that records what was shown and asked, in order.
class TRecordingSink : public IRatingSink {
public:
    void ShowCategories(long double nm, long double ni, long double ov, long double r) override;
    void ShowDepartment(long double rkaf) override;
    void ShowHead(long double rzk) override;
    void Message(TMsgDlgType kind, const QString &text) override;
    QStringList Events;
    QStringList Messages;
};

// Runs a statement on db and throws on failure (fixtures).
void ExecOn(QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
