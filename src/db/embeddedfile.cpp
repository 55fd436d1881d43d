/*
 * Checks an embedded SQLite database file around its open. Before the open, the folder must exist
 * (only the default path may have its folder made) and a missing file is created owner-only. After
 * a failed open, the message names an unwritable folder or file when that is the cause. After the
 * open, the recorded schema version is read, and one newer than this program knows is refused.
 */
#include "embeddedfile.h"
#include "connector.h"
#include "errors.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

void TEmbeddedFile::PrepareFile(const QString &absolutePath, bool readOnly)
{
    const QFileInfo fi(absolutePath);
    const QString folder = fi.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        // The folder is made only for a writable open of exactly the default embedded path; a
        // missing folder for any other path, or for a read-only open, throws.
        const bool ownFolder = !readOnly && QFileInfo(TConnector::DefaultEmbeddedPath()).absoluteFilePath() == fi.absoluteFilePath();
        if (!ownFolder)
            throw EDatabaseError(QStringLiteral("Папки для файлу бази даних не існує: %1").arg(QDir::toNativeSeparators(folder)));
        if (!QDir().mkpath(folder))
            throw EDatabaseError(QStringLiteral("Не вдалося створити папку для бази даних: %1").arg(QDir::toNativeSeparators(folder)));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A read-only open never creates a file, and an existing file is left as it is.
    if (readOnly || fi.exists())
        return;
    // An empty file is an empty database; SQLite gives its journal files the same permissions.
    QFile file(absolutePath);
    // NewOnly fails if the file appeared meanwhile; the exists check accepts that case. Only a
    // real failure throws, and the message names the unwritable folder when that is the cause.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        !QFileInfo::exists(absolutePath)) {
        const bool writable = QFileInfo(folder).isWritable();
        throw EDatabaseError(writable ? QStringLiteral("Не вдалося створити файл бази даних %1: %2")
                                            .arg(QDir::toNativeSeparators(absolutePath), file.errorString())
                                      : QStringLiteral("Не вдалося створити файл бази даних %1: папка недоступна для запису")
                                            .arg(QDir::toNativeSeparators(absolutePath)));
    }
}

QString TEmbeddedFile::OpenFailureMessage(const QString &absolutePath, const QString &sqliteMessage)
{
    const QFileInfo fi(absolutePath);
    const QFileInfo folder(fi.absolutePath());
    // Checked in order: an existing but unwritable folder, then an existing unwritable file;
    // otherwise SQLite's own text is returned unchanged.
    if (folder.isDir() && !folder.isWritable())
        return QStringLiteral("Не вдалося відкрити базу даних %1: папка %2 недоступна для запису. Поруч із файлом бази "
                              "даних програма веде службові файли (-wal, -shm), тому папка має бути доступною для запису "
                              "навіть для читання (%3)")
            .arg(QDir::toNativeSeparators(absolutePath), QDir::toNativeSeparators(folder.absoluteFilePath()), sqliteMessage);
    if (fi.exists() && !fi.isWritable())
        return QStringLiteral("Не вдалося відкрити базу даних %1: файл недоступний для запису (%2)")
            .arg(QDir::toNativeSeparators(absolutePath), sqliteMessage);
    return sqliteMessage;
}

int TEmbeddedFile::SchemaVersion(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // A query failure throws; a database without the SchemaVersion table counts as version 0.
    if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'SchemaVersion'")))
        throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode());
    if (!q.next())
        return 0;
    // ifnull makes an empty SchemaVersion table give 0 as well.
    if (!q.exec(QStringLiteral("SELECT ifnull(MAX(Version), 0) FROM SchemaVersion")) || !q.next())
        throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode());
    return q.value(0).toInt();
}

void TEmbeddedFile::RefuseNewerSchema(QSqlDatabase &db)
{
    const int found = SchemaVersion(db);
    // Only a newer version is refused: found 10 against 9 throws, while found 9 or 3 passes.
    if (found > KnownSchemaVersion)
        throw EDatabaseError(
            QStringLiteral("База даних має новішу версію схеми (%1), ніж знає ця програма (%2). "
                           "Оновіть програму Кельваро, щоб працювати з цією базою даних.")
                .arg(found)
                .arg(KnownSchemaVersion));
}
