#pragma once
// The database the program brings: tables, indexes and views of the embedded database, created and
// upgraded by numbered forward-only migrations recorded in the SchemaVersion table; on PostgreSQL the
// same schema from one script.
#include "db/sqlengine.h"
#include <QSqlDatabase>
#include <QStringList>

class TSchema {
public:
    static int CodeVersion();                          // newest migration this program knows
    static int DatabaseVersion(QSqlDatabase &db);      // 0 when no SchemaVersion table
    // Creates or brings the embedded database up to date; each migration in one transaction; throws
    // EDatabaseError with a clear Ukrainian message when the database is newer than the program.
    static void Upgrade(QSqlDatabase &db);
    // A server database (PostgreSQL, SQL Server): Upgrade runs the engine's schema script
    // (data/sql/<engine>/schema.sql, compiled in) on an empty database; the version rows it writes
    // match the migrations.
    static QString ServerScript(TSqlEngine engine);
    static QStringList ScriptBatches(const QString &script);
    // After rows were written with their keys (reference data, demo): every identity of a server
    // database moves past the largest key. Nothing to do on the embedded database.
    static void SyncKeys(QSqlDatabase &db);
    static QStringList Check(QSqlDatabase &db);        // problems (empty = fine): version, integrity_check,
                                                       // every expected table/column present
    static QStringList Tables();                       // table names the schema defines (without the
                                                       // SchemaVersion bookkeeping table)
};
