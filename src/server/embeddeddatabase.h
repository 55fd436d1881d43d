#pragma once
// Creating (or bringing up to date) an embedded database file: schema migrations, then the
// reference data of an empty database.
#include <QSqlDatabase>
#include <QString>

class TEmbeddedDatabase {
public:
    // Opens the file on the shared connection (Connector().OpenEmbedded), creating it when missing,
    // upgrades the schema and fills empty reference tables. The shared connection stays open.
    // Throws EKelvaroError / EDatabaseError.
    static void Create(const QString &path);
    // The same on a connection of the caller's own name (tools, workers); the caller closes it with
    // TConnector::CloseNamed.
    static QSqlDatabase CreateNamed(const QString &path, const QString &connectionName);
    // Schema and reference data on an already open connection, embedded or server.
    static void Prepare(QSqlDatabase &db);
};
