#pragma once
// The one global connector: owns the shared connection that every query of the program uses
// (user-interface thread only) and the current connection parameters.
#include "sqlengine.h"
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class TConnectionInfo {
public:
    // Embedded (SQLite): FServer holds the database file path; database, login and password do not apply.
    TSqlEngine FKind = TSqlEngine::seSQLite;
    QString FDb;
    QString FLogin;
    QString FPass;
    QString FServer;
};

class TConnector : public QObject {
    Q_OBJECT
public:
    static TConnector &Instance();

    TConnectionInfo &ConnectionInfo() { return FConInfo; }
    bool isConnected() const;
    QSqlDatabase Database() const;
    TSqlEngine Engine() const { return FConInfo.FKind; }

    // Opens the shared connection on an embedded database file (created when missing).
    // Throws EDatabaseError when it cannot be opened.
    void OpenEmbedded(const QString &path);
    void Close();

    // Opens a connection of its own under the given name (workers, tools, tests); the embedded
    // extensions are installed on it. Throws EDatabaseError on failure.
    static QSqlDatabase OpenNamed(const TConnectionInfo &info, const QString &connectionName);
    static void CloseNamed(const QString &connectionName);

    static const QString SharedConnectionName;

private:
    TConnector() = default;
    TConnectionInfo FConInfo;
};

// The global accessor, as the rest of the program calls it.
TConnector &Connector();
