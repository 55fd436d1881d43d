#include "testdb.h"
#include "pgcluster.h"
#include "db/connector.h"
#include "server/demouniversity.h"
#include "server/embeddeddatabase.h"
#include <QDir>
#include <QFile>

namespace {
// The program's database of the cluster; the name is the same in every process of the program.
QString OpenOnServer(const TPgTestCluster &cluster)
{
    const QString name = TPgTestCluster::ProgramDatabaseName();
    TConnectionInfo info;
    info.FKind = TSqlEngine::sePostgres;
    info.FServer = cluster.Host();
    info.FDb = name;
    info.FLogin = cluster.User();
    Connector().ConnectionInfo() = info;
    Connector().SetConnectionStr(QString());
    Connector().ReopenShared(false);
    return cluster.Uri(name);
}

QString CreateOnServer()
{
    const TPgTestCluster cluster = TPgTestCluster::FromEnvironment();
    cluster.RecreateDatabase(TPgTestCluster::ProgramDatabaseName());
    return OpenOnServer(cluster);
}
} // namespace

void OpenTestDatabase(const QString &where)
{
    if (TestOnServer())
        OpenOnServer(TPgTestCluster::FromEnvironment());
    else
        Connector().OpenEmbedded(where);
}

bool TestOnServer() { return TPgTestCluster::Selected(); }

QString CreateTestDatabase(const QString &dir, bool demo)
{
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
