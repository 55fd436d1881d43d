#pragma once
// The one global connector: owns the shared connection that every query of the program uses
// (user-interface thread only) and the current connection parameters.
#include "connectorui.h"
#include "errors.h"
#include "sqlengine.h"
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <exception>
#include <functional>

class TConnectionInfo {
public:
    // Embedded (SQLite): FServer holds the database file path; database, login and password do not apply.
    // SQL Server: FServer is "host" or "host,port".
    // PostgreSQL: FServer is "host", "host,port" or the folder of the server's Unix socket ("/run/postgresql",
    // optionally ",port"). Over TCP the connection is encrypted and the server's certificate and name
    // are checked (FSslMode empty means verify-full); a socket needs no TLS.
    TSqlEngine FKind = TSqlEngine::seSQLite;
    QString FDb;
    QString FLogin;
    QString FPass;
    QString FServer;
    QString FSslMode; // PostgreSQL over TCP: libpq's sslmode; empty = verify-full
    // Embedded only: open the file read-only (it must exist); and open it even when its schema is
    // newer than this program knows (only a check that reads and reports may ask for that).
    bool FReadOnly = false;
    bool FAllowNewerSchema = false;
};

// What the reconnection test did with an error. It never means "handled": the statement that
// failed was not performed, so the caller reports the error in every case (see ReconnectNotice).
enum class TReconnectOutcome {
    NotAConnectionFailure, // not a database error, or the connection is alive: report as usual
    Reconnected,           // the connection was lost and is back; the operation must be repeated
    ReconnectFailed        // the connection is lost and stays closed
};

class TConnector : public QObject {
    Q_OBJECT
public:
    static TConnector &Instance();

    TConnectionInfo &ConnectionInfo() { return FConInfo; }
    bool isConnected() const;
    QSqlDatabase Database() const;
    TSqlEngine Engine() const { return FConInfo.FKind; }
    // The string of the shared connection (it holds the password: never log or show it).
    const QString &ConnectionString() const { return FConnectionString; }

    // Opens the shared connection on an embedded database file (created owner-only when missing,
    // unless read-only). Throws EDatabaseError when it cannot be opened.
    void OpenEmbedded(const QString &path, bool readOnly = false);
    void Close();

    // Opens a connection of its own under the given name (workers, tools, tests); the embedded
    // extensions are installed on it. Throws EDatabaseError on failure.
    // mayCreate: an embedded file that does not exist is created (false: refused).
    static QSqlDatabase OpenNamed(const TConnectionInfo &info, const QString &connectionName, bool mayCreate = true);
    static void CloseNamed(const QString &connectionName);
    // Opens and at once closes a connection of that name on the string; throws when it cannot.
    static void TestConnection(const QString &connStr, const QString &connectionName, bool mayCreate = true);

    static const QString SharedConnectionName;
    // The embedded database of this user when nothing else is configured.
    static QString DefaultEmbeddedPath();

    // Connection strings. Values are quoted by the ODBC rules ({...}, "}" doubled), so a ";" or "="
    // typed into a field stays part of that field; control characters are refused (EKelvaroError).
    static QString BuildConncetionString(const TConnectionInfo &info, bool withPassword = true);
    static TConnectionInfo ParseConnectionString(const QString &connStr);
    // The string without the password: what "ConnectionCRC" digests.
    static QString WithoutPassword(const QString &connStr);
    QString GetConnectionString() const { return BuildConncetionString(FConInfo); }
    // Assigns the string to the shared connection, which is closed by the change; an empty string
    // means the one built from ConnectionInfo().
    void SetConnectionStr(const QString &conStr);
    // Closes and reopens the shared connection on its string; throws when it cannot be opened.
    void ReopenShared(bool mayCreate = true);

    // The person's side of the connector (not owned); null in programs without windows.
    void SetUi(IConnectorUi *ui) { FUi = ui; }
    IConnectorUi *Ui() const { return FUi; }

    // Shows the connection dialog until the user connects (true) or leaves (false). With automatic
    // connection on, a failure of the automatic attempt throws to the caller. Throws when no window
    // layer is installed.
    bool ConnectToServer();
    // Closes the shared connection and tries its parameters up to 5 times in the background,
    // showing the progress in the busy window; true when the connection is open afterwards. An
    // embedded file that has gone is waited for, never created anew.
    bool Reconnect();
    // Reconnects when the error is a database error and the shared connection is really gone (closed,
    // or a probe statement fails). Whatever the outcome, the failed statement was not performed and
    // the caller must still report the error: a reconnection that silenced it would lose saves.
    TReconnectOutcome TryReconnectOnError(const std::exception &error);
    // The text to report for an error after TryReconnectOnError.
    static QString ReconnectNotice(TReconnectOutcome outcome, const QString &errorMessage);

    // The query path of the shared connection. CheckSharedReachable throws when the embedded file
    // was moved away under the open connection. RaiseAfterFailure runs the reconnection test for a
    // failed statement and throws: the same error when the connection is fine, else the error with
    // the reconnection notice. The statement is never repeated, so nothing is saved twice.
    void CheckSharedReachable() const;
    [[noreturn]] void RaiseAfterFailure(const EDatabaseError &error);
    bool SharedFileMoved() const;

    // Queries of our own (TQuery) find the shared connection when they run, so after a reconnection
    // they need nothing. Qt query models keep the connection they were given; this re-runs, on the
    // shared connection, every query model below form that still sits on another (a lost) one, and
    // returns how many it moved. A model with bound values cannot be re-run from its text and throws.
    int AttachQueries(QObject *form);

    // Tests connStr in the background (maxTries tries) with the standard result handler and waits;
    // returns isConnected().
    bool TestInBackground(const QString &connStr, int maxTries, std::function<void()> onStart,
                          std::function<void(int, int)> onRetry, bool mayCreate = true);

    // Extension points of the subsystems that come later; empty means nothing to do. A failing hook
    // is logged and does not stop the connection.
    std::function<void(const QString &)> OnSplashText;
    // Records one usage event and writes the usage log out.
    std::function<void(const QString &event, const QString &value)> OnUsageEvent;
    std::function<void()> OnSendCrashReports;
    std::function<void()> OnFirstRun;
    std::function<void()> OnCheckUpdate;
    void SplashText(const QString &text) const;
    void RunHook(const char *name, const std::function<void()> &hook) const;
    // Through the installed window layer; without one the error goes to the error log.
    void ReportError(const std::exception &error) const;

private:
    TConnector() = default;
    void ShowBusy(const QString &text) const;
    void HideBusy() const;

    TConnectionInfo FConInfo;
    QString FConnectionString;
    IConnectorUi *FUi = nullptr;
};

// The global accessor, as the rest of the program calls it.
TConnector &Connector();
