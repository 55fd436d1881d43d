#pragma once
// Server procedures and SQLite extensions implemented in C++. SQL Server has them as real server
// objects; for the embedded database the layers above register C++ behind the same names.
#include <QString>
#include <QVariantList>
#include <QSqlDatabase>
#include <functional>

struct sqlite3;

class TServerObjects {
public:
    // A procedure receives its arguments in call order and works on the given connection.
    using TProcedure = std::function<void(QSqlDatabase &db, const QVariantList &args)>;
    static void RegisterProcedure(const QString &name, TProcedure proc);
    // Case-insensitive lookup (T-SQL names are case-insensitive); empty when unknown.
    static TProcedure FindProcedure(const QString &name);

    // Installers run on every embedded connection as it opens (functions, collations,
    // table functions).
    using TSqliteInstaller = std::function<void(sqlite3 *handle)>;
    static void AddSqliteInstaller(const QString &name, TSqliteInstaller installer);
    static void InstallSqlite(QSqlDatabase &db);
};
