#pragma once
// The database of one kelvaro-admin command, from its --db value (see admindatabase.h): an embedded
// file that does not exist is refused before any work (unless the command creates it), the
// database is opened for the command's work, read-only where the command only reads, and closed
// however the command ends.
#include <QSqlDatabase>
#include <QString>
#include <QTextStream>

class TAdminScope {
public:
    enum class TAccess {
        Read,   // only reads: an embedded file opens read-only
        Write,  // changes an existing database
        Create  // may create the embedded file
    };

    // The shared connection (Connector()) when the connection name is empty, else one of its own.
    TAdminScope(const QString &value, TAccess access, const QString &connectionName = {});
    ~TAdminScope();
    TAdminScope(const TAdminScope &) = delete;
    TAdminScope &operator=(const TAdminScope &) = delete;

    // False, with the message on err, when the value names an embedded file that does not exist
    // (and the command does not create it).
    bool Exists(QTextStream &err) const;
    // A check may look at a database of a newer schema than the program's (read-only only).
    void AllowNewerSchema() { FAllowNewerSchema = true; }
    // Opens it; throws EKelvaroError / EDatabaseError. The shared connection returns Connector()'s.
    QSqlDatabase Open();
    // Closes at once (the destructor does it otherwise); handles of the database must be gone.
    void Close();

private:
    QString FValue;
    TAccess FAccess;
    QString FName;
    bool FAllowNewerSchema = false;
    bool FOpened = false;
};
