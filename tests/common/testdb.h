#pragma once
// Test helper: a fresh database with schema and reference data (and optionally a small demo
// university), opened as the shared connection. The engine is the embedded file unless the run asks
// for the server (KELVARO_TEST_ENGINE=postgresql, set by the "postgresql" CTest label): then it is
// this program's own database in the private test cluster (see pgcluster.h), copied anew from the
// template on every call.
#include "db/connector.h"
#include <QSqlDatabase>
#include <QString>

// Creates "kelvaro-test.db" in dir (which must exist and be empty of it) or, on the server, the
// program's database, opens it as the shared connection and returns the file path or the database's
// URI. With demo, a small deterministic demo university (seed 1: 40 staff, 2 teaching years, cheap
// password hashes) is added. Throws on failure.
QString CreateTestDatabase(const QString &dir, bool demo = false);

// Like CreateTestDatabase, but the database holds the schema only, no reference data: for tests that
// bring every row they read.
QString CreateSchemaOnlyTestDatabase(const QString &dir);

// Opens, as the shared connection, a database CreateTestDatabase made (given what it returned) from
// another process of the same test program: a client of a load or fault test.
void OpenTestDatabase(const QString &where);

// A connection of its own (a second workstation) to the database CreateTestDatabase made, given what
// it returned. Close it with TConnector::CloseNamed.
QSqlDatabase OpenTestConnection(const QString &where, const QString &connectionName);

// Databases of the program besides the shared one, by a short name unique in the program (letters,
// digits, "_"): a file "<name>.db" in dir, or on the server the database "kt_<program>_<name>".
// A fresh one holds the schema and the reference data; a copy needs its source closed.
QSqlDatabase CreateNamedTestDatabase(const QString &dir, const QString &name, const QString &connectionName);
void CopyNamedTestDatabase(const QString &dir, const QString &from, const QString &to);
QSqlDatabase OpenNamedTestDatabase(const QString &dir, const QString &name, const QString &connectionName);
// What a connection to such a database is made of (what a user would type into the connection dialog).
TConnectionInfo NamedTestDatabaseInfo(const QString &dir, const QString &name);
// What the admin tool's --db takes for such a database: the file, or the server database's URI.
QString NamedTestDatabaseWhere(const QString &dir, const QString &name);

// Whether the tests of this run work on the server engine.
bool TestOnServer();

// How long a statement of this connection waits for another connection's lock before it fails.
void SetLockWait(QSqlDatabase &db, int milliseconds);
// The column definition of a key the database assigns, for the tables tests make of their own.
QString TestKeyColumn(const QString &name);
