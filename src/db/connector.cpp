/*
 * Keeps the program's shared database connection and the tools around it. Connection strings are
 * built with ODBC-style quoting and parsed back. OpenRaw registers a Qt connection for SQLite, SQL
 * Server or PostgreSQL and proves it with a probe query, and OpenNamed adds the SQLite setup on
 * top. After a failed statement, RaiseAfterFailure and TryReconnectOnError decide whether to
 * reconnect through TestInBackground, whose worker calls back here to reopen the connection under
 * SharedConnectionName. Busy text, errors and hooks go to the installed window layer or, without
 * one, to the log.
 */
#include "connector.h"
#include "connectionthread.h"
#include "embeddedfile.h"
#include "errors.h"
#include "bulkstatement.h"
#include "serverobjects.h"
#include "statementcache.h"
#include "transaction.h"
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardPaths>
#include <sqlite3.h>

const QString TConnector::SharedConnectionName = QStringLiteral("kelvaro.shared");

namespace {
Q_LOGGING_CATEGORY(lcConn, "kelvaro.connector")

// The code the reconnection test leaves alone: the bitwise complement of the generic failure code.
const QString kExcludedCode = QStringLiteral("0x7FFFBFFA");

// Refuses any control character (below 0x20, or 0x7F), then doubles each '}' and wraps the value
// in braces. For example, a}b becomes {a}}b}, which Attributes reads back as a}b.
QString Quote(const QString &value)
{
    for (QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            throw EKelvaroError(QStringLiteral("Параметри підключення містять недопустимі символи.(BuildConncetionString)"));
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// A braced value runs to the first single '}', with '}}' read as one '}', and anything after it up
// to the next ';' is dropped. A plain value ends at ';' and is trimmed, and parsing stops when no
// '=' lies ahead. Example: Server={a;b};Port=5432 gives (Server, a;b) and (Port, 5432).
QList<QPair<QString, QString>> Attributes(const QString &s)
{
    QList<QPair<QString, QString>> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        // Skips separators and blanks between pairs, so empty pairs and a trailing ';' add
        // nothing.
        while (i < n && (s.at(i) == QLatin1Char(';') || s.at(i).isSpace()))
            ++i;
        const qsizetype eq = s.indexOf(QLatin1Char('='), i);
        if (i >= n || eq < 0)
            break;
        const QString key = s.mid(i, eq - i).trimmed();
        i = eq + 1;
        QString value;
        if (i < n && s.at(i) == QLatin1Char('{')) {
            ++i;
            while (i < n) {
                if (s.at(i) == QLatin1Char('}')) {
                    if (i + 1 < n && s.at(i + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s.at(i++);
            }
            while (i < n && s.at(i) != QLatin1Char(';'))
                ++i;
        } else {
            const qsizetype semi = s.indexOf(QLatin1Char(';'), i);
            const qsizetype end = semi < 0 ? n : semi;
            value = s.mid(i, end - i).trimmed();
            i = end;
        }
        out.append({key, value});
    }
    return out;
}

// "host,port" (or "/socket/folder,port") -> host and port; the port is empty when not given.
QPair<QString, QString> HostAndPort(const QString &server)
{
    QString host = server.trimmed();
    // Only the last comma counts, and only when what follows parses as 0..65535. So db.local,5432
    // gives (db.local, 5432), while db,abc stays whole as the host with no port. A comma at
    // position 0 is never a separator.
    const qsizetype comma = host.lastIndexOf(QLatin1Char(','));
    if (comma > 0) {
        bool ok = false;
        host.mid(comma + 1).trimmed().toUShort(&ok);
        if (ok)
            return {host.left(comma).trimmed(), host.mid(comma + 1).trimmed()};
    }
    return {host, QString()};
}

bool IsSocketFolder(const QString &host) { return host.startsWith(QLatin1Char('/')); }

// libpq's modes; anything else is refused rather than passed on into the connection options.
QString CheckedSslMode(const QString &mode)
{
    // Case and surrounding blanks are ignored, and an empty mode gives verify-full.
    const QString m = mode.trimmed().toLower();
    if (m.isEmpty())
        return QStringLiteral("verify-full");
    static const QStringList known = {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                      QStringLiteral("require"), QStringLiteral("verify-ca"),
                                      QStringLiteral("verify-full")};
    if (!known.contains(m))
        throw EDatabaseError(QStringLiteral("Невідомий режим TLS для PostgreSQL: %1 (можливі: %2)")
                                 .arg(mode, known.join(QStringLiteral(", "))));
    return m;
}

// Registers the connection under connectionName, opens it and runs a probe. On any failure the
// name is unregistered again before EDatabaseError is thrown, so a failed open leaves no
// registered connection behind.
QSqlDatabase OpenRaw(const TConnectionInfo &info, const QString &connectionName, bool mayCreate)
{
    QSqlDatabase db;
    switch (info.FKind) {
    case TSqlEngine::seSQLite: {
        if (info.FServer.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Не вказано файл бази даних"));
        const QFileInfo fi(info.FServer);
        // A database that was there and is gone (moved, its folder renamed) must not come back as a
        // new empty file: the person would go on working in a database without their data.
        if (!mayCreate && !fi.exists())
            throw EDatabaseError(QStringLiteral("Файл бази даних не знайдено: %1").arg(QDir::toNativeSeparators(fi.absoluteFilePath())));
        TEmbeddedFile::PrepareFile(fi.absoluteFilePath(), info.FReadOnly);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(fi.absoluteFilePath());
        // The busy timeout lets a statement wait up to 5000 ms for a locked file before it fails.
        // Read-only adds the driver's read-only open flag.
        db.setConnectOptions(info.FReadOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                                            : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        break;
    }
    case TSqlEngine::seSqlServer:
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        // For ODBC, the whole connection string, password included, goes in as the database name.
        db.setDatabaseName(TConnector::BuildConncetionString(info));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_CONNECTION_TIMEOUT=30"));
        break;
    case TSqlEngine::sePostgres: {
        const auto [host, port] = HostAndPort(info.FServer);
        if (host.isEmpty() || info.FDb.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Не вказано сервер або назву бази даних PostgreSQL"));
        // Over TCP the server must prove who it is; through a local socket the system does.
        QString options = QStringLiteral("connect_timeout=15;application_name=kelvaro");
        // A host starting with '/' is a socket folder and gets no sslmode. Any other host gets the
        // checked mode, which can throw before the connection is registered.
        if (!IsSocketFolder(host))
            options += QStringLiteral(";sslmode=") + CheckedSslMode(info.FSslMode);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(host);
        if (!port.isEmpty())
            db.setPort(port.toInt());
        db.setDatabaseName(info.FDb);
        db.setUserName(info.FLogin);
        // Empty: libpq takes it from PGPASSWORD or the password file, as its own tools do.
        db.setPassword(info.FPass);
        db.setConnectOptions(options);
        break;
    }
    }
    // Forgets cached statements, closes the connection and drops the local handle before
    // removeDatabase, so no live handle remains on the name. It always throws, so code after a
    // call to it runs only on success. SQLite errors get the embedded file's own message for the
    // absolute path.
    const auto fail = [&](const QSqlError &e) {
        TStatementCache::Forget(connectionName);
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EDatabaseError(info.FKind == TSqlEngine::seSQLite
                                 ? TEmbeddedFile::OpenFailureMessage(QFileInfo(info.FServer).absoluteFilePath(), e.text())
                                 : e.text(),
                             e.nativeErrorCode());
    };
    if (!db.open())
        fail(db.lastError());
    // SQLite opens lazily: a directory or a file that is not a database only fails on first read.
    QSqlQuery probe(db);
    const QString sql = info.FKind == TSqlEngine::seSQLite ? QStringLiteral("SELECT count(*) FROM sqlite_master")
                                                           : QStringLiteral("SELECT 1");
    if (!probe.exec(sql)) {
        const QSqlError e = probe.lastError();
        // The probe query also holds the connection, so it is released before fail unregisters the
        // name. Its error is copied first, since the reassignment replaces the query.
        probe = QSqlQuery();
        fail(e);
    }
    return db;
}
} // namespace

TConnector &TConnector::Instance()
{
    // A function-local static, made on the first call and kept for the whole program.
    static TConnector connector;
    return connector;
}

TConnector &Connector() { return TConnector::Instance(); }

QString TConnector::DefaultEmbeddedPath()
{
    // Only the path is formed; no folder is created here.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("kelvaro.db"));
}

bool TConnector::isConnected() const
{
    // Checking the name first avoids asking Qt for an unregistered connection. The false argument
    // means the lookup never tries to open it.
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

void TConnector::OpenEmbedded(const QString &path, bool readOnly)
{
    // The old shared connection is closed first. FConInfo and the string change only after
    // OpenNamed succeeds, so a failed open keeps the old parameters with no open connection.
    Close();
    TConnectionInfo info;
    info.FKind = TSqlEngine::seSQLite;
    info.FServer = QFileInfo(path).absoluteFilePath();
    info.FReadOnly = readOnly;
    OpenNamed(info, SharedConnectionName);
    FConInfo = info;
    FConnectionString = BuildConncetionString(info);
}

void TConnector::Close()
{
    CloseNamed(SharedConnectionName);
}

QSqlDatabase TConnector::OpenNamed(const TConnectionInfo &info, const QString &connectionName, bool mayCreate)
{
    // Closing the name first lets callers reopen a name already in use, instead of registering it
    // twice.
    CloseNamed(connectionName);
    QSqlDatabase db = OpenRaw(info, connectionName, mayCreate);
    if (info.FKind != TSqlEngine::seSQLite)
        return db;
    // Any throw from the steps below closes and unregisters the connection and passes the same
    // exception on.
    try {
        // Before anything else reads or writes it: a newer schema may mean anything to this program.
        if (!info.FAllowNewerSchema)
            TEmbeddedFile::RefuseNewerSchema(db);
        QSqlQuery q(db);
        if (!info.FReadOnly) {
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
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
    // Forgetting the cache first also covers a name that was never registered.
    TStatementCache::Forget(connectionName); // its statements end with the session
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

void TConnector::TestConnection(const QString &connStr, const QString &connectionName, bool mayCreate)
{
    const TConnectionInfo info = ParseConnectionString(connStr);
    // A bare name would land in whatever the working folder is; the list of servers may hold host
    // names as well, which must not turn into stray database files.
    if (info.FKind == TSqlEngine::seSQLite && QFileInfo(info.FServer).isRelative())
        throw EDatabaseError(QStringLiteral("Шлях до файлу бази даних має бути повним"));
    // OpenRaw's probe is the actual test, and on failure it has already unregistered the name, so
    // only success reaches the close and removal below.
    CloseNamed(connectionName);
    {
        QSqlDatabase db = OpenRaw(info, connectionName, mayCreate);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

// ---------------------------------------------------------------- connection strings

QString TConnector::BuildConncetionString(const TConnectionInfo &info, bool withPassword)
{
    // Example for PostgreSQL with FServer db,5432, FDb main, FLogin u and FPass p gives
    // Engine=PostgreSQL;Server={db};Port=5432;Database={main};UID={u};PWD={p}. The port is
    // unquoted because only digits pass the split. withPassword false leaves out PWD only.
    switch (info.FKind) {
    case TSqlEngine::seSQLite:
        return QStringLiteral("Engine=SQLite;Database=") + Quote(info.FServer);
    case TSqlEngine::seSqlServer: {
        // The same split as HostAndPort: the port gets its own attribute only when it parses as
        // 0..65535.
        QString host = info.FServer.trimmed();
        QString port;
        const qsizetype comma = host.lastIndexOf(QLatin1Char(','));
        if (comma > 0) {
            bool ok = false;
            host.mid(comma + 1).trimmed().toUShort(&ok);
            if (ok) {
                port = host.mid(comma + 1).trimmed();
                host = host.left(comma).trimmed();
            }
        }
        // This string goes to the ODBC driver as it stands, so its keys are the driver's.
        // ParseConnectionString recognises it by the DRIVER key.
        QString s = QStringLiteral("DRIVER={FreeTDS};SERVER=") + Quote(host);
        if (!port.isEmpty())
            s += QStringLiteral(";Port=") + port;
        s += QStringLiteral(";DATABASE=") + Quote(info.FDb) + QStringLiteral(";UID=") + Quote(info.FLogin);
        if (withPassword)
            s += QStringLiteral(";PWD=") + Quote(info.FPass);
        return s + QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
    }
    case TSqlEngine::sePostgres: {
        const auto [host, port] = HostAndPort(info.FServer);
        QString s = QStringLiteral("Engine=PostgreSQL;Server=") + Quote(host);
        if (!port.isEmpty())
            s += QStringLiteral(";Port=") + port;
        s += QStringLiteral(";Database=") + Quote(info.FDb) + QStringLiteral(";UID=") + Quote(info.FLogin);
        if (withPassword)
            s += QStringLiteral(";PWD=") + Quote(info.FPass);
        // SslMode is written only when set, so an empty mode survives a round trip as empty.
        if (!info.FSslMode.isEmpty())
            s += QStringLiteral(";SslMode=") + Quote(info.FSslMode);
        return s;
    }
    }
    // Reached only for an engine value that none of the cases handles.
    throw EKelvaroError(QStringLiteral("Цей вид з'єднання ще не підтримується.(BuildConncetionString)"));
}

TConnectionInfo TConnector::ParseConnectionString(const QString &connStr)
{
    // Keys are matched ignoring case, unknown keys are ignored, and a repeated key keeps its last
    // value. With no Engine or Driver key, the kind stays SQLite.
    TConnectionInfo info;
    QString port;
    // odbc records that a Driver key was seen. Database fills FDb for SQL Server and PostgreSQL
    // but FServer for SQLite, judged by the kind known at that point, so Engine or Driver must
    // come before Database, as BuildConncetionString writes them.
    bool odbc = false;
    for (const auto &[key, value] : Attributes(connStr)) {
        const QString k = key.toLower();
        if (k == QLatin1String("engine")) {
            if (value.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
                info.FKind = TSqlEngine::sePostgres;
            else if (value.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
                info.FKind = TSqlEngine::seSQLite;
            else
                throw EKelvaroError(QStringLiteral("Цей вид з'єднання ще не підтримується.(ParseConnectionString)"));
        } else if (k == QLatin1String("driver")) {
            // A Driver key of any value marks SQL Server.
            odbc = true;
            info.FKind = TSqlEngine::seSqlServer;
        } else if (k == QLatin1String("server")) {
            info.FServer = value;
        } else if (k == QLatin1String("port")) {
            port = value;
        } else if (k == QLatin1String("database")) {
            (odbc || info.FKind == TSqlEngine::sePostgres ? info.FDb : info.FServer) = value;
        } else if (k == QLatin1String("sslmode")) {
            info.FSslMode = value;
        } else if (k == QLatin1String("uid")) {
            info.FLogin = value;
        } else if (k == QLatin1String("pwd")) {
            info.FPass = value;
        }
    }
    // The port is joined back as host,port, the form the builders split again, so parsing and
    // building round-trip.
    if (!port.isEmpty())
        info.FServer += QLatin1Char(',') + port;
    return info;
}

QString TConnector::WithoutPassword(const QString &connStr)
{
    // The result is rebuilt, not cut from the input. Quoting is normalised, unknown keys vanish,
    // and an unsupported engine or a control character throws.
    return BuildConncetionString(ParseConnectionString(connStr), false);
}

void TConnector::SetConnectionStr(const QString &conStr)
{
    // A connection always runs on the string it was opened with; changing the string drops it, so
    // a later isConnected() speaks of the new string only.
    Close();
    // An empty string takes the one built from FConInfo, password included. FConInfo itself is not
    // changed here.
    FConnectionString = conStr.isEmpty() ? BuildConncetionString(FConInfo) : conStr;
}

void TConnector::ReopenShared(bool mayCreate)
{
    Close();
    // Only FKind of FConInfo follows the reopened string; its other fields keep their values.
    const TConnectionInfo info = ParseConnectionString(FConnectionString);
    OpenNamed(info, SharedConnectionName, mayCreate);
    FConInfo.FKind = info.FKind;
}

// ---------------------------------------------------------------- background tests

bool TConnector::TestInBackground(const QString &connStr, int maxTries, std::function<void()> onStart,
                                  std::function<void(int, int)> onRetry, bool mayCreate)
{
    // The thread object lives in this stack frame. WaitProcessingEvents keeps handling events
    // here, which lets the worker's blocking notifications run on this thread before the frame
    // ends.
    TConnectionThread thread(connStr, maxTries);
    thread.FMayCreate = mayCreate;
    thread.FOnStart = std::move(onStart);
    thread.FOnRetry = std::move(onRetry);
    // Runs on this thread. If ReopenShared throws, the worker counts the try as failed and tries
    // again. After the last failed try, the shared connection is closed.
    thread.FOnResult = [this, mayCreate](bool ok, const QString &str) {
        if (ok) {
            SetConnectionStr(str);
            ReopenShared(mayCreate);
        } else {
            Close();
        }
    };
    thread.start();
    thread.WaitProcessingEvents();
    // Only a failed outcome is logged, with the worker's last error message.
    if (!isConnected() && !thread.LastError().isEmpty())
        qCInfo(lcConn).noquote() << "connection test failed:" << thread.LastError();
    return isConnected();
}

bool TConnector::Reconnect()
{
    Close();
    // Built from FConInfo, with the password, rather than taken from the stored string.
    const QString connStr = BuildConncetionString(FConInfo);
    // THide calls HideBusy when this function leaves, even when TestInBackground throws, so the
    // busy window never stays up.
    struct THide {
        const TConnector *Con;
        ~THide() { Con->HideBusy(); }
    } hide{this};
    // mayCreate false means an embedded file that vanished makes each try fail rather than be
    // created empty.
    TestInBackground(
        connStr, 5, [this] { ShowBusy(QStringLiteral("Перепідключення до сервера")); },
        [this](int n, int max) { ShowBusy(QStringLiteral("Перепідключення до сервера [%1/%2]").arg(n).arg(max)); },
        false);
    return isConnected();
}

TReconnectOutcome TConnector::TryReconnectOnError(const std::exception &error)
{
    // An error that is not a database error, or that carries kExcludedCode (compared ignoring
    // case), ends the test without touching the connection.
    const auto *db = dynamic_cast<const EDatabaseError *>(&error);
    if (!db || db->NativeCode().compare(kExcludedCode, Qt::CaseInsensitive) == 0)
        return TReconnectOutcome::NotAConnectionFailure;
    // A constraint violation or a conversion error leaves the connection working: reconnecting would
    // only drop the session. Only a connection that is closed or does not answer is reopened.
    if (isConnected() && !SharedFileMoved()) {
        // A probe that succeeds on an open, unmoved connection shows the statement itself failed.
        // A closed connection, a moved file or a failing probe leads to Reconnect.
        QSqlQuery probe(Database());
        if (probe.exec(QStringLiteral("SELECT 1")))
            return TReconnectOutcome::NotAConnectionFailure;
    }
    return Reconnect() ? TReconnectOutcome::Reconnected : TReconnectOutcome::ReconnectFailed;
}

bool TConnector::SharedFileMoved() const
{
    // Only an open SQLite shared connection can report a move.
    if (FConInfo.FKind != TSqlEngine::seSQLite || !isConnected())
        return false;
    sqlite3 *h = SqliteHandleOf(Database());
    int moved = 0;
    // SQLITE_FCNTL_HAS_MOVED sets moved to nonzero when the file was renamed or unlinked after it
    // was opened. A null handle or a failing file-control call counts as not moved.
    return h && sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

void TConnector::CheckSharedReachable() const
{
    // An open embedded file stays readable and writable after it was moved away or its folder was
    // renamed; what is written then lands in a file nobody opens again.
    if (SharedFileMoved())
        throw EDatabaseError(QStringLiteral("Файл бази даних недоступний: його переміщено або видалено (%1)")
                                 .arg(QDir::toNativeSeparators(FConInfo.FServer)));
}

void TConnector::RaiseAfterFailure(const EDatabaseError &error)
{
    // Inside an open transaction the statements before this one are lost with the connection; the
    // scope rolls back and reports, and the next statement outside it reconnects. A new connection
    // under the scope would take over its count and turn the next scope into a savepoint of nothing.
    if (TTransaction::OpenOn(SharedConnectionName))
        throw error;
    // Autocommit 0 means the SQLite handle is inside a transaction begun outside TTransaction.
    // Reconnecting would lose it all the same, so the error goes up unchanged.
    if (FConInfo.FKind == TSqlEngine::seSQLite && isConnected()) {
        sqlite3 *h = SqliteHandleOf(Database());
        if (h && sqlite3_get_autocommit(h) == 0)
            throw error;
    }
    // NotAConnectionFailure rethrows the original error. Both other outcomes throw a new error
    // that keeps the native code and statement, with the text from ReconnectNotice.
    const TReconnectOutcome outcome = TryReconnectOnError(error);
    if (outcome == TReconnectOutcome::NotAConnectionFailure)
        throw error;
    throw EDatabaseError(ReconnectNotice(outcome, error.Message()), error.NativeCode(), error.Statement());
}

QString TConnector::ReconnectNotice(TReconnectOutcome outcome, const QString &errorMessage)
{
    // Only Reconnected adds the notice, followed by CR LF and the original message.
    // ReconnectFailed returns the message unchanged.
    if (outcome == TReconnectOutcome::Reconnected)
        return QStringLiteral("З'єднання з сервером було втрачено і відновлено, але операцію не виконано. "
                              "Повторіть її.\r\n") + errorMessage;
    return errorMessage;
}

int TConnector::AttachQueries(QObject *form)
{
    if (!form)
        return 0;
    const QSqlDatabase shared = Database();
    int moved = 0;
    // findChildren searches the whole object tree below form. Models with no query text are
    // skipped, and so are those whose query's driver is the shared connection's driver, since they
    // already run on it.
    for (QSqlQueryModel *model : form->findChildren<QSqlQueryModel *>()) {
        const QSqlQuery q = model->query();
        if (q.lastQuery().isEmpty() || (q.driver() && q.driver() == shared.driver()))
            continue;
        // A throw here leaves the models moved so far on the shared connection.
        if (!q.boundValues().isEmpty())
            throw EKelvaroError(QStringLiteral("Запит зі значеннями параметрів не можна перенести на спільне з'єднання.(AttachQueries)"));
        // setQuery runs the text again on the shared connection, so the model's rows are fetched
        // anew.
        model->setQuery(q.lastQuery(), shared);
        if (model->lastError().isValid())
            throw EDatabaseError(model->lastError().text(), model->lastError().nativeErrorCode(), q.lastQuery());
        ++moved;
    }
    return moved;
}

// ---------------------------------------------------------------- dialog and hooks

bool TConnector::ConnectToServer()
{
    if (!FUi)
        throw EKelvaroError(QStringLiteral("Підключення до сервера потребує вікна програми.(ConnectToServer)"));
    return FUi->ConnectToServer();
}

void TConnector::ShowBusy(const QString &text) const
{
    // Without a window layer, the busy text goes to the log at info level, and HideBusy has
    // nothing to do.
    if (FUi)
        FUi->ShowBusy(text);
    else
        qCInfo(lcConn).noquote() << text;
}

void TConnector::HideBusy() const
{
    if (FUi)
        FUi->HideBusy();
}

void TConnector::SplashText(const QString &text) const
{
    // An empty hook is skipped. A hook that throws is logged under the name splash.
    if (OnSplashText)
        RunHook("splash", [&] { OnSplashText(text); });
}

void TConnector::RunHook(const char *name, const std::function<void()> &hook) const
{
    // Diagnostics, analytics and updates must never stop a connection that succeeded.
    try {
        hook();
    } catch (const std::exception &e) {
        qCWarning(lcConn).noquote() << name << "failed:" << QString::fromUtf8(e.what());
    }
}

void TConnector::ReportError(const std::exception &error) const
{
    // Without a window layer, only the error's what() text is logged, at critical level.
    if (FUi) {
        FUi->ReportError(error);
        return;
    }
    qCCritical(lcConn).noquote() << QString::fromUtf8(error.what());
}
