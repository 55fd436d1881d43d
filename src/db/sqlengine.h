#pragma once
#include <QString>

// The database engines the program speaks to. Canonical statements are T-SQL (SQL Server);
// the dialect layer rewrites them for the others.
enum class TSqlEngine { seSQLite, seSqlServer, sePostgres };

QString SqlEngineName(TSqlEngine engine);
