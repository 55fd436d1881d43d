#pragma once
// Test helper: the private database server a CTest run starts (tests/common/pgcluster.sh, run by a
// fixture of the "postgresql" label). The label sets KELVARO_TEST_ENGINE=postgresql and points
// KELVARO_TEST_PG at the state file the script wrote; each test program copies the template database
// (schema and reference data) into a database of its own.
#include "db/connector.h"
#include <QSqlDatabase>
#include <QString>

class TPgTestCluster {
public:
    // Whether this run asks for the server engine (KELVARO_TEST_ENGINE=postgresql).
    static bool Selected();
    // The cluster of this run, read from its state file. Throws EKelvaroError when the label asked
    // for it and it cannot be read: a server test must never quietly fall back to the file engine.
    static TPgTestCluster FromEnvironment();

    QString Host() const { return FHost; }   // the socket folder
    QString User() const { return FUser; }
    QString Template() const { return FTemplate; }
    // The database of this test program: its name, made from the program's name.
    static QString ProgramDatabaseName();
    // Drops the named database if it is there and copies the template (or another database, which
    // nobody may be connected to) into it.
    void RecreateDatabase(const QString &name, const QString &from = {}) const;
    // A private cluster of its own for a program that is not run by CTest (the benchmarks): started
    // with the template made by kelvaro-admin (admin: its path), stopped by StopOwn. Throws when the
    // server programs are missing or the server does not start.
    static TPgTestCluster StartOwn(const QString &stateFile, const QString &admin);
    void StopOwn() const;
    // Opens a connection of its own (QPSQL, no connector) on a database of the cluster; throws.
    QSqlDatabase OpenRaw(const QString &database, const QString &connectionName) const;
    // pg_ctl restart -m fast: every open connection is cut; waits until the server accepts again.
    void Restart() const;
    // The libpq URI kelvaro-admin --db takes for a database of the cluster.
    QString Uri(const QString &database) const;
    // What the connector opens for a database of the cluster (the socket folder, no password).
    TConnectionInfo ConnectionInfo(const QString &database) const;

private:
    static TPgTestCluster Read(const QString &stateFile);
    QString FStateFile, FHost, FPort, FUser, FTemplate;
};
