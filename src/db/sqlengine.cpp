/*
 * Gives each TSqlEngine value its display name; a value outside the three cases yields an empty
 * string.
 */
#include "sqlengine.h"

QString SqlEngineName(TSqlEngine engine)
{
    switch (engine) {
    case TSqlEngine::seSQLite: return QStringLiteral("SQLite");
    case TSqlEngine::seSqlServer: return QStringLiteral("SQL Server");
    case TSqlEngine::sePostgres: return QStringLiteral("PostgreSQL");
    }
    return {};
}
