/*
 * Opens an embedded database file, on the shared connection or on a named one, and prepares it; if
 * preparing throws, the connection is closed again before the error is passed on.
 */
#include "embeddeddatabase.h"
#include "migrations.h"
#include "referencedata.h"
#include "schema.h"
#include "db/connector.h"

void TEmbeddedDatabase::Prepare(QSqlDatabase &db)
{
    TSchema::Upgrade(db);
    TReferenceData::Load(db);
    // Runs after Load, because the first norm set is copied from the kind tables and is skipped
    // while they are empty.
    SeedNormVersions(db);
    TSchema::SyncKeys(db);
}

void TEmbeddedDatabase::Create(const QString &path)
{
    Connector().OpenEmbedded(path);
    QSqlDatabase db = Connector().Database();
    try {
        Prepare(db);
    } catch (...) {
        Connector().Close();
        throw;
    }
}

QSqlDatabase TEmbeddedDatabase::CreateNamed(const QString &path, const QString &connectionName)
{
    TConnectionInfo info;
    info.FKind = TSqlEngine::seSQLite;
    info.FServer = path;
    QSqlDatabase db = TConnector::OpenNamed(info, connectionName);
    try {
        Prepare(db);
    } catch (...) {
        db = QSqlDatabase();
        TConnector::CloseNamed(connectionName);
        throw;
    }
    return db;
}
