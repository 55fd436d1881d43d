#pragma once
// The rules every open of an embedded database file follows (TConnector::OpenNamed): the folder
// must exist, a new file is created owner-only, and a database of a newer schema than this
// program knows is refused before anything reads or writes it.
#include <QSqlDatabase>
#include <QString>

class TEmbeddedFile {
public:
    // The newest schema version this program knows: the last migration of src/server (a test holds
    // the two together).
    static constexpr int KnownSchemaVersion = 9;

    // Before the open: throws EDatabaseError for a missing folder (a typo must not create folders;
    // only the program's own default folder is made, owner-only); a missing file is created
    // owner-only unless readOnly.
    static void PrepareFile(const QString &absolutePath, bool readOnly);
    // The message for a failed open or first read: SQLite keeps its -wal and -shm files beside the
    // database, so a folder (or file) the user cannot write fails even a read with a message that
    // names no cause; that cause is said plainly.
    static QString OpenFailureMessage(const QString &absolutePath, const QString &sqliteMessage);
    // After the open: the version recorded in SchemaVersion, 0 without that table.
    static int SchemaVersion(QSqlDatabase &db);
    // Throws EDatabaseError when the database is newer than KnownSchemaVersion.
    static void RefuseNewerSchema(QSqlDatabase &db);
};
