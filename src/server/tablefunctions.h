#pragma once
// Table functions of the embedded database. SQL Server has them as inline table-valued functions;
// on SQLite each is an eponymous virtual table whose hidden columns are the arguments, so that
// "SELECT * FROM GetRating(:PersonID, :TeachYear)" runs as written. One generic module serves all:
// it runs the function's parameterised SELECT body on the same connection and exposes its columns.
#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

struct TTableFunction {
    QString Name;         // as the statements call it (lookup is case-insensitive)
    QStringList Columns;  // returned columns, in the order of the body's select list
    QStringList Arguments; // argument names, bound to ?1, ?2, ... of the body in this order
    QString Body;         // SQLite SELECT using ?1..?N
};

class TTableFunctions {
public:
    // The functions every embedded connection gets.
    static const QList<TTableFunction> &All();
    // Registers the given functions on a connection (the connector does it for All() at open).
    static void Install(sqlite3 *handle, const QList<TTableFunction> &functions);
};
