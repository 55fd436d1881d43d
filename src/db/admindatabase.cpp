/*
 * Turns kelvaro-admin's --db value into connection settings and opens them. A value without a
 * scheme is an embedded database path. A postgresql URI is read with QUrl and filled out from the
 * PG environment variables, while an odbc value is handed to TConnector's connection-string
 * parser. Any password in the value is refused. Open makes a named connection; OpenShared sets up
 * the shared Connector.
 */
#include "admindatabase.h"
#include "errors.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {
// Marked noreturn, so Parse needs no return after its last Refuse.
[[noreturn]] void Refuse(const QString &why)
{
    throw EKelvaroError(QStringLiteral("Неправильне значення --db: ") + why);
}

TConnectionInfo ParsePostgres(const QString &value)
{
    // libpq's URI: percent-encoding in every part; an empty host means the default socket. A host
    // that is a percent-encoded socket folder (%2Frun%2Fpostgresql) is not a host name to QUrl.
    QString text = value;
    QString encodedHost;
    static const QRegularExpression socketHost(QStringLiteral("^(postgres(?:ql)?://(?:[^@/]*@)?)(%2[Ff][^:/?]*)"));
    if (const auto m = socketHost.match(text); m.hasMatch()) {
        encodedHost = QUrl::fromPercentEncoding(m.captured(2).toUtf8());
        text = m.captured(1) + text.mid(m.capturedEnd(2));
    }
    const QUrl url(text, QUrl::StrictMode);
    // QUrl's own message quotes the whole value, password included: only the reason is shown.
    if (!url.isValid())
        Refuse(QStringLiteral("адресу postgresql://… не розпізнано (%1)")
                   .arg(url.errorString().section(QStringLiteral("; source was"), 0, 0)));
    if (!url.password().isEmpty())
        Refuse(QStringLiteral("пароль у командному рядку не приймається; задайте його в PGPASSWORD або в файлі "
                              "паролів (~/.pgpass, PGPASSFILE)"));
    TConnectionInfo info;
    info.FKind = TSqlEngine::sePostgres;
    info.FLogin = url.userName(QUrl::FullyDecoded);
    QString host = encodedHost.isEmpty() ? url.host(QUrl::FullyDecoded) : encodedHost;
    // QUrl gives -1 for a missing port, so any non-positive value means no port.
    QString port = url.port() > 0 ? QString::number(url.port()) : QString();
    // The path "/db" becomes "db".
    info.FDb = url.path(QUrl::FullyDecoded).mid(1);
    const QUrlQuery query(url);
    // Query items override the parts of the URI, and any key outside the five listed is refused.
    for (const auto &[key, v] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host"))
            host = v;
        else if (key == QLatin1String("port"))
            port = v;
        else if (key == QLatin1String("user"))
            info.FLogin = v;
        else if (key == QLatin1String("dbname"))
            info.FDb = v;
        else if (key == QLatin1String("sslmode"))
            info.FSslMode = v;
        else if (key == QLatin1String("password"))
            Refuse(QStringLiteral("пароль у командному рядку не приймається; задайте його в PGPASSWORD або в "
                                  "файлі паролів (~/.pgpass, PGPASSFILE)"));
        else
            Refuse(QStringLiteral("невідомий параметр %1 (можливі: host, port, user, dbname, sslmode)").arg(key));
    }
    // With no host anywhere, PGHOST is used, or else the socket folder /var/run/postgresql.
    if (host.isEmpty())
        host = qEnvironmentVariable("PGHOST", QStringLiteral("/var/run/postgresql"));
    // A port given in the URI must be 1 to 65535: "0" or "70000" is refused. PGPORT is used, as it
    // stands, only when no port was given.
    if (!port.isEmpty()) {
        bool ok = false;
        const uint p = port.toUInt(&ok);
        if (!ok || p == 0 || p > 65535)
            Refuse(QStringLiteral("неправильний порт %1").arg(port));
    } else if (const QString envPort = qEnvironmentVariable("PGPORT"); !envPort.isEmpty()) {
        port = envPort;
    }
    if (info.FDb.isEmpty())
        Refuse(QStringLiteral("не вказано базу даних (postgresql://користувач@вузол/база)"));
    // The login may still stay empty when PGUSER is unset.
    if (info.FLogin.isEmpty())
        info.FLogin = qEnvironmentVariable("PGUSER");
    // The port joins the host after a comma: host db.local with port 5433 gives "db.local,5433".
    info.FServer = port.isEmpty() ? host : host + QLatin1Char(',') + port;
    return info;
}

TConnectionInfo ParseOdbc(const QString &value)
{
    // Drops the "odbc:" prefix; the scheme check in Parse is case-insensitive.
    const QString attributes = value.mid(5);
    TConnectionInfo parsed = TConnector::ParseConnectionString(QStringLiteral("DRIVER={FreeTDS};") + attributes);
    if (!parsed.FPass.isEmpty())
        Refuse(QStringLiteral("пароль у командному рядку не приймається; задайте його в KELVARO_ODBC_PASSWORD"));
    if (parsed.FServer.isEmpty() || parsed.FDb.isEmpty() || parsed.FLogin.isEmpty())
        Refuse(QStringLiteral("потрібно odbc:SERVER=вузол[,порт];DATABASE=база;UID=користувач"));
    parsed.FKind = TSqlEngine::seSqlServer;
    // The password always comes from the environment, empty when the variable is unset.
    parsed.FPass = qEnvironmentVariable("KELVARO_ODBC_PASSWORD");
    return parsed;
}
} // namespace

bool TAdminDatabase::IsUri(const QString &value)
{
    // One letter before ':' would be a drive on another system: a file name there.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(value).hasMatch();
}

TConnectionInfo TAdminDatabase::Parse(const QString &value)
{
    if (!IsUri(value)) {
        TConnectionInfo info;
        info.FKind = TSqlEngine::seSQLite;
        info.FServer = value;
        return info;
    }
    const QString scheme = value.section(QLatin1Char(':'), 0, 0).toLower();
    if (scheme == QLatin1String("postgresql") || scheme == QLatin1String("postgres")) {
        // "postgresql:db" without "//" is refused instead of being parsed.
        if (!value.mid(scheme.size()).startsWith(QLatin1String("://")))
            Refuse(QStringLiteral("очікується postgresql://…"));
        return ParsePostgres(value);
    }
    if (scheme == QLatin1String("odbc"))
        return ParseOdbc(value);
    Refuse(QStringLiteral("невідома схема %1: (можливі: файл, postgresql://…, odbc:…)").arg(scheme));
}

QSqlDatabase TAdminDatabase::Open(const QString &value, const QString &connectionName, bool mayCreate, bool readOnly)
{
    TConnectionInfo info = Parse(value);
    if (info.FKind == TSqlEngine::seSQLite) {
        // Unless mayCreate, the file must already exist; it is then opened by its absolute path.
        if (!mayCreate && !QFileInfo(value).isFile())
            throw EDatabaseError(QStringLiteral("Файл бази даних не знайдено: %1").arg(value));
        info.FServer = QFileInfo(value).absoluteFilePath();
        info.FReadOnly = readOnly;
    }
    return TConnector::OpenNamed(info, connectionName, mayCreate);
}

void TAdminDatabase::OpenShared(const QString &value, bool mayCreate, bool readOnly)
{
    const TConnectionInfo info = Parse(value);
    // The embedded file is opened with the value as given, after the same existence check as Open.
    if (info.FKind == TSqlEngine::seSQLite) {
        if (!mayCreate && !QFileInfo(value).isFile())
            throw EDatabaseError(QStringLiteral("Файл бази даних не знайдено: %1").arg(value));
        Connector().OpenEmbedded(value, readOnly);
        return;
    }
    // For a server, the parsed settings replace the shared connection's, and its connection string
    // is cleared before reopening.
    Connector().ConnectionInfo() = info;
    Connector().SetConnectionStr(QString());
    Connector().ReopenShared(false);
}
