#pragma once
// Test helper: a fresh embedded database with schema and reference data (and optionally a small
// demo university), opened as the shared connection.
#include <QString>

// Creates "kelvaro-test.db" in dir (which must exist and be empty of it), opens it as the shared
// connection (Connector().OpenEmbedded) and returns its path. With demo, a small deterministic demo
// university (seed 1: 40 staff, 2 teaching years, cheap password hashes) is added. Throws on failure.
QString CreateTestDatabase(const QString &dir, bool demo = false);
