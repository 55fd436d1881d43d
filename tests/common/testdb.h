#pragma once
// Test helper: a fresh database with schema and reference data (and optionally a small demo
// university), opened as the shared connection. The engine is the embedded file unless the run asks
// for the server (KELVARO_TEST_ENGINE=postgresql, set by the "postgresql" CTest label): then it is
// this program's own database in the private test cluster (see pgcluster.h), copied anew from the
// template on every call.
#include <QString>

// Creates "kelvaro-test.db" in dir (which must exist and be empty of it) or, on the server, the
// program's database, opens it as the shared connection and returns the file path or the database's
// URI. With demo, a small deterministic demo university (seed 1: 40 staff, 2 teaching years, cheap
// password hashes) is added. Throws on failure.
QString CreateTestDatabase(const QString &dir, bool demo = false);

// Opens, as the shared connection, a database CreateTestDatabase made (given what it returned) from
// another process of the same test program: a client of a load or fault test.
void OpenTestDatabase(const QString &where);

// Whether the tests of this run work on the server engine.
bool TestOnServer();
