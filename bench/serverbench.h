#pragma once
// The benchmarks on the server engine beside the embedded one: a private cluster of the benchmark's
// own (or the test run's, when KELVARO_TEST_PG names one), and the generated university copied into
// a server database, from which each measured run gets a fresh copy.
#include "common/pgcluster.h"
#include <QCommandLineParser>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class QCoreApplication;

// A benchmark's command line: whole-number options with their defaults and switches. --help prints
// them and ends the program before any run; an unknown option or a value that is not a positive
// whole number ends it with the reason.
class TBenchArguments {
public:
    explicit TBenchArguments(const QString &description);
    void AddNumber(const QString &name, const QString &description, int fallback);
    void AddSwitch(const QString &name, const QString &description);
    void Process(const QCoreApplication &app);
    int Number(const QString &name) const { return FNumbers.value(name); }
    bool Switch(const QString &name) const { return FParser.isSet(name); }

private:
    QCommandLineParser FParser;
    QMap<QString, int> FNumbers;
};

class TBenchServer {
public:
    // Starts (or finds) the server; on failure returns nothing and sets why, for the skip message.
    static std::optional<TBenchServer> Start(const QString &stateFolder, QString *why);
    ~TBenchServer();
    TBenchServer(TBenchServer &&other) noexcept;
    TBenchServer(const TBenchServer &) = delete;

    // Copies the tables the generator fills from the embedded file into database `name` (a copy of
    // the template), in batches inside one transaction; rows the server's unique keys refuse (the
    // generator's deliberate duplicate rating rows) are left out. Returns the rows copied.
    int CopyUniversity(const QString &embeddedPath, const QString &name) const;
    // A fresh copy of database `from`, opened under the connection name.
    QSqlDatabase FreshCopy(const QString &from, const QString &name) const;
    // What the connector opens for a database of the server.
    TConnectionInfo ConnectionInfo(const QString &database) const { return FCluster.ConnectionInfo(database); }
    // Points the program's shared connection at a database of the server and opens it.
    void OpenShared(const QString &database) const;

private:
    explicit TBenchServer(TPgTestCluster cluster, bool own) : FCluster(std::move(cluster)), FOwn(own) {}
    TPgTestCluster FCluster;
    bool FOwn = false;
};

// The server's unique keys refuse the generator's duplicate rating rows; dropped from the embedded
// file before the measurements, both engines start from the same rows (each person and year keeps
// its first row, as the server's copy would). Returns the rows dropped.
int DropDuplicateRatingRows(QSqlDatabase &db);
