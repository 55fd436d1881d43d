/*
 * Reaches and drives a PostgreSQL server for tests. Read parses the KEY=VALUE state file that
 * pgcluster.sh writes into host, port, user and template. StartOwn runs the script to start a
 * server and then reads that file; Restart and StopOwn run the script again with the same file.
 * RecreateDatabase drops a database and clones it from a template through a maintenance connection
 * to "postgres". OpenRaw, Uri and ConnectionInfo turn the stored host and user into ways of
 * reaching one named database.
 */
#include "pgcluster.h"
#include "db/errors.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
QString QuoteIdent(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString Script()
{
    return QStringLiteral(KELVARO_SOURCE_DIR "/tests/common/pgcluster.sh");
}
} // namespace

bool TPgTestCluster::Selected()
{
    // True only when KELVARO_TEST_ENGINE equals "postgresql", ignoring case; unset or any other
    // value gives false.
    return qEnvironmentVariable("KELVARO_TEST_ENGINE").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

TPgTestCluster TPgTestCluster::FromEnvironment()
{
    return Read(qEnvironmentVariable("KELVARO_TEST_PG"));
}

TPgTestCluster TPgTestCluster::Read(const QString &stateFile)
{
    TPgTestCluster c;
    c.FStateFile = stateFile;
    QFile f(c.FStateFile);
    if (c.FStateFile.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EKelvaroError(QStringLiteral("Тестовий сервер бази даних не запущено (KELVARO_TEST_PG=%1)").arg(c.FStateFile));
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" or starting with it are skipped, and unknown keys are ignored. The
        // value keeps everything after the first "=".
        if (eq <= 0)
            continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("PGHOST"))
            c.FHost = value;
        else if (key == QLatin1String("PGPORT"))
            c.FPort = value;
        else if (key == QLatin1String("PGUSER"))
            c.FUser = value;
        else if (key == QLatin1String("KELVARO_PG_TEMPLATE"))
            c.FTemplate = value;
    }
    // The port is optional; when it is empty, OpenRaw leaves the driver's default port.
    if (c.FHost.isEmpty() || c.FUser.isEmpty() || c.FTemplate.isEmpty())
        throw EKelvaroError(QStringLiteral("Неповний стан тестового сервера: %1").arg(c.FStateFile));
    return c;
}

QString TPgTestCluster::ProgramDatabaseName()
{
    // Letters, digits and "_" only, so the name needs no care in a URI either.
    QString n = QFileInfo(QCoreApplication::applicationFilePath()).baseName().toLower();
    // For example, an executable "tst-usercounter" gives "kt_tst_usercounter". baseName drops
    // everything from the first dot, and left(50) caps the length.
    n.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return QStringLiteral("kt_") + n.left(50);
}

QSqlDatabase TPgTestCluster::OpenRaw(const QString &database, const QString &connectionName) const
{
    // Any earlier connection under this name is removed first, so repeated calls can reuse the
    // name.
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(FHost);
    if (!FPort.isEmpty())
        db.setPort(FPort.toInt());
    db.setUserName(FUser);
    db.setDatabaseName(database);
    if (!db.open()) {
        const QString error = db.lastError().text();
        // The handle is dropped before removeDatabase, so Qt does not find the connection still in
        // use when removing it.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EDatabaseError(error);
    }
    return db;
}

void TPgTestCluster::RecreateDatabase(const QString &name, const QString &from) const
{
    const QString connection = QStringLiteral("kelvaro.test.pgmaintenance");
    {
        QSqlDatabase db = OpenRaw(QStringLiteral("postgres"), connection);
        QSqlQuery q(db);
        // WITH (FORCE) ends other sessions on the database so the drop is not refused. An empty
        // "from" clones FTemplate.
        for (const QString &sql : {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QuoteIdent(name)),
                                   QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(QuoteIdent(name), QuoteIdent(from.isEmpty() ? FTemplate : from))})
            if (!q.exec(sql)) {
                const QString error = q.lastError().text();
                q = QSqlQuery();
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(connection);
                throw EDatabaseError(error, QString(), sql);
            }
        // The query and database handles are released inside the inner scope, so removeDatabase
        // after it finds no live handle.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

namespace {
void RunScript(const QStringList &args, const QString &what)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{Script()} + args);
    // The script gets three minutes (180000 ms). A timeout, crash or non-zero exit throws with the
    // script's merged output.
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw EKelvaroError(what + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed());
}
} // namespace

void TPgTestCluster::Restart() const
{
    RunScript({QStringLiteral("restart"), FStateFile}, QStringLiteral("Не вдалося перезапустити тестовий сервер"));
}

TPgTestCluster TPgTestCluster::StartOwn(const QString &stateFile, const QString &admin)
{
    RunScript({QStringLiteral("start"), stateFile, admin}, QStringLiteral("Тестовий сервер не запущено"));
    return Read(stateFile);
}

void TPgTestCluster::StopOwn() const
{
    RunScript({QStringLiteral("stop"), FStateFile}, QStringLiteral("Тестовий сервер не зупинено"));
}

QString TPgTestCluster::Uri(const QString &database) const
{
    // The socket folder goes in the query: a URI's host part cannot hold a path.
    return QStringLiteral("postgresql://%1@/%2?host=%3")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(FUser)), QString::fromLatin1(QUrl::toPercentEncoding(database)),
             QString::fromLatin1(QUrl::toPercentEncoding(FHost, "/")));
}

TConnectionInfo TPgTestCluster::ConnectionInfo(const QString &database) const
{
    // Only the engine kind, server, database and login are filled in; the port is not carried
    // over.
    TConnectionInfo info;
    info.FKind = TSqlEngine::sePostgres;
    info.FServer = FHost;
    info.FDb = database;
    info.FLogin = FUser;
    return info;
}
