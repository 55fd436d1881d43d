/*
 * Routes every test-database helper to either the embedded file engine or the private server
 * cluster, chosen by TestOnServer. On the server, databases are named from ProgramDatabaseName,
 * and a named one adds "_" and its short name; every create call rebuilds the database through
 * RecreateDatabase. On the file engine, a database is a file in dir, and the file is removed
 * together with its "-wal" and "-shm" companions before it is created or copied over. The shared
 * connection is set up through Connector(); named connections go through TConnector::OpenNamed.
 * CreateTestDatabase closes the shared connection first and, with demo, fills the fresh database
 * through that same connection.
 */
#include "testdb.h"
#include "pgcluster.h"
#include "db/connector.h"
#include "db/errors.h"
#include "server/demouniversity.h"
#include "server/embeddeddatabase.h"
#include <QDir>
#include <QFile>

namespace {
// Describes a server database of the cluster: the socket folder as the server and the cluster's
// user as the login. No password is filled in.
TConnectionInfo ServerInfo(const TPgTestCluster &cluster, const QString &database)
{
    TConnectionInfo info;
    info.FKind = TSqlEngine::sePostgres;
    info.FServer = cluster.Host();
    info.FDb = database;
    info.FLogin = cluster.User();
    return info;
}

// For example, the name "copy" becomes ProgramDatabaseName() followed by "_copy".
QString ServerName(const QString &name) { return TPgTestCluster::ProgramDatabaseName() + QLatin1Char('_') + name; }
// For example, dir "/tmp/x" and name "a" give "/tmp/x/a.db".
QString FileName(const QString &dir, const QString &name) { return QDir(dir).filePath(name + QStringLiteral(".db")); }

// The program's database of the cluster; the name is the same in every process of the program.
QString OpenOnServer(const TPgTestCluster &cluster)
{
    const QString name = TPgTestCluster::ProgramDatabaseName();
    // The shared connector's info is rewritten in place and its connection string cleared, so that
    // only the info just set describes what ReopenShared opens.
    Connector().ConnectionInfo() = ServerInfo(cluster, name);
    Connector().SetConnectionStr(QString());
    Connector().ReopenShared(false);
    // The URI serves the admin tool. OpenTestDatabase in another process ignores it and derives
    // the same database name again.
    return cluster.Uri(name);
}

// The program's database is copied anew from the template here, so nothing an earlier call wrote
// survives.
QString CreateOnServer()
{
    const TPgTestCluster cluster = TPgTestCluster::FromEnvironment();
    cluster.RecreateDatabase(TPgTestCluster::ProgramDatabaseName());
    return OpenOnServer(cluster);
}
} // namespace

void OpenTestDatabase(const QString &where)
{
    // On the server the argument is not used: the program's name gives the same database in every
    // process.
    if (TestOnServer())
        OpenOnServer(TPgTestCluster::FromEnvironment());
    else
        Connector().OpenEmbedded(where);
}

bool TestOnServer() { return TPgTestCluster::Selected(); }

QSqlDatabase CreateNamedTestDatabase(const QString &dir, const QString &name, const QString &connectionName)
{
    // Any earlier connection under this name is closed before its database is dropped or its files
    // are removed.
    TConnector::CloseNamed(connectionName);
    if (TestOnServer()) {
        const TPgTestCluster cluster = TPgTestCluster::FromEnvironment();
        cluster.RecreateDatabase(ServerName(name));
        return TConnector::OpenNamed(ServerInfo(cluster, ServerName(name)), connectionName);
    }
    const QString path = FileName(dir, name);
    // The journal companions go too, so no file from an earlier run is left beside the new
    // database.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    return TEmbeddedDatabase::CreateNamed(path, connectionName);
}

void CopyNamedTestDatabase(const QString &dir, const QString &from, const QString &to)
{
    if (TestOnServer()) {
        // The server copy uses the source database as the template, which is why the source must
        // have no open connection.
        TPgTestCluster::FromEnvironment().RecreateDatabase(ServerName(to), ServerName(from));
        return;
    }
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(FileName(dir, to) + QLatin1String(suffix));
    // QFile::copy does not overwrite, and the removal above clears the target; a missing source
    // still fails here.
    if (!QFile::copy(FileName(dir, from), FileName(dir, to)))
        throw EKelvaroError(QStringLiteral("Не вдалося скопіювати тестову базу даних %1").arg(from));
}

QSqlDatabase OpenNamedTestDatabase(const QString &dir, const QString &name, const QString &connectionName)
{
    if (TestOnServer())
        return TConnector::OpenNamed(ServerInfo(TPgTestCluster::FromEnvironment(), ServerName(name)), connectionName, false);
    // On the file engine the file path alone, in FServer, describes the connection.
    TConnectionInfo info;
    info.FServer = FileName(dir, name);
    return TConnector::OpenNamed(info, connectionName, false);
}

QString CreateTestDatabase(const QString &dir, bool demo)
{
    // Closed first so the file or the server database is not in use when it is removed or dropped.
    Connector().Close();
    QString where;
    if (TestOnServer()) {
        where = CreateOnServer();
    } else {
        where = QDir(dir).filePath(QStringLiteral("kelvaro-test.db"));
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(where + QLatin1String(suffix));
        TEmbeddedDatabase::Create(where);
    }
    if (demo) {
        // The fixed seed and sizes give the same demo data on every run, and the minimal hash cost
        // keeps generating the staff passwords quick.
        TDemoOptions options;
        options.Staff = 40;
        options.Years = 2;
        options.RecordsPerYear = 8;
        options.Seed = 1;
        options.HashCost = TPasswordHashCost::Minimal;
        QSqlDatabase db = Connector().Database();
        TDemoUniversity::Generate(db, options);
    }
    return where;
}
