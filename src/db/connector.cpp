#include "connector.h"
#include "errors.h"
#include "serverobjects.h"
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

const QString TConnector::SharedConnectionName = QStringLiteral("kelvaro.shared");

TConnector &TConnector::Instance()
{
    static TConnector connector;
    return connector;
}

TConnector &Connector() { return TConnector::Instance(); }

bool TConnector::isConnected() const
{
    if (!QSqlDatabase::contains(SharedConnectionName))
        return false;
    return QSqlDatabase::database(SharedConnectionName, false).isOpen();
}

QSqlDatabase TConnector::Database() const
{
    if (!QSqlDatabase::contains(SharedConnectionName))
        return {};
    return QSqlDatabase::database(SharedConnectionName, false);
}

void TConnector::OpenEmbedded(const QString &path)
{
    Close();
    TConnectionInfo info;
    info.FKind = TSqlEngine::seSQLite;
    info.FServer = path;
    OpenNamed(info, SharedConnectionName);
    FConInfo = info;
}

void TConnector::Close()
{
    CloseNamed(SharedConnectionName);
}

QSqlDatabase TConnector::OpenNamed(const TConnectionInfo &info, const QString &connectionName)
{
    CloseNamed(connectionName);
    if (info.FKind != TSqlEngine::seSQLite)
        throw EDatabaseError(QStringLiteral("Цей вид з'єднання ще не підтримується"));
    const QFileInfo fi(info.FServer);
    if (info.FServer.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Не вказано файл бази даних"));
    QDir().mkpath(fi.absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(fi.absoluteFilePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EDatabaseError(e.text(), e.nativeErrorCode());
    }
    try {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        TServerObjects::InstallSqlite(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return db;
}

void TConnector::CloseNamed(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}
