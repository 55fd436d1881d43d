#pragma once
// The database the program brings: tables, indexes and views of the embedded database, created and
// upgraded by numbered forward-only migrations recorded in the SchemaVersion table.
#include <QSqlDatabase>
#include <QStringList>

class TSchema {
public:
    static int CodeVersion();                          // newest migration this program knows
    static int DatabaseVersion(QSqlDatabase &db);      // 0 when no SchemaVersion table
    // Creates or brings the embedded database up to date; each migration in one transaction; throws
    // EDatabaseError with a clear Ukrainian message when the database is newer than the program.
    static void Upgrade(QSqlDatabase &db);
    static QStringList Check(QSqlDatabase &db);        // problems (empty = fine): version, integrity_check,
                                                       // every expected table/column present
    static QStringList Tables();                       // table names the schema defines (without the
                                                       // SchemaVersion bookkeeping table)
};
