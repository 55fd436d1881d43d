#pragma once
// What kelvaro-admin's --db names: an embedded database file, or a server given by a URI.
//   postgresql://[user@][host][:port][/database][?host=/socket/folder&port=N&sslmode=MODE]
//     (PostgreSQL's own form, as its tools read it; "postgres://" too; a host given in percent-encoded
//     form such as %2Frun%2Fpostgresql is a socket folder)
//   odbc:SERVER=host[,port];DATABASE=name;UID=login   (SQL Server through ODBC)
// A password is never part of the value (a command line is visible to every user of the machine):
// PostgreSQL takes it from PGPASSWORD or the password file (~/.pgpass, PGPASSFILE) as libpq does;
// SQL Server from the environment variable KELVARO_ODBC_PASSWORD.
// Anything that starts with a scheme ("name:") is a URI and never taken for a file name.
#include "connector.h"
#include <QSqlDatabase>
#include <QString>

class TAdminDatabase {
public:
    static bool IsUri(const QString &value);
    // Throws EKelvaroError with a clear message for a malformed or unknown URI, or one with a password.
    static TConnectionInfo Parse(const QString &value);
    // Opens it on a connection of that name. A missing file is created only when mayCreate; readOnly
    // applies to a file. Throws EKelvaroError / EDatabaseError.
    static QSqlDatabase Open(const QString &value, const QString &connectionName, bool mayCreate,
                             bool readOnly = false);
    // The same on the shared connection (Connector()).
    static void OpenShared(const QString &value, bool mayCreate, bool readOnly = false);
};
