#pragma once
// Statements kept prepared for the life of a server connection, so a statement the program runs
// again (a list, a sheet, a rating refresh) is parsed and planned by the server once per session.
// The cache is per thread (a connection belongs to one thread) and per connection name; it is
// dropped when the connection is closed and is not used across a reconnection.
#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

class TStatementCache {
public:
    // Whether statements on this connection are kept: PostgreSQL, where every prepare is a round
    // trip and a plan of its own (the embedded engine prepares in-process).
    static bool Applies(const QSqlDatabase &db);
    // The prepared statement for the text on db, preparing it on first use. Null when the statement
    // is in use further up the stack (a procedure running the same text): the caller then prepares
    // one of its own. Throws the server's error when the text does not prepare.
    static QSqlQuery *Acquire(const QSqlDatabase &db, const QString &text);
    // Hands the statement back; forget drops it (a table changed under its plan, say).
    static void Release(const QSqlDatabase &db, const QString &text, bool forget);
    // Drops the connection's statements; before the connection closes.
    static void Forget(const QString &connectionName);
    // Statements prepared so far on this thread (for the benchmark: prepares, not executions).
    static quint64 Prepared();
};
