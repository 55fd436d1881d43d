/*
 * Finds data files shipped with the program, first in given folders, then beside the executable or
 * in the installed share folder, and gives the user's writable data folder.
 */
#include "datapaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QStringList ShippedDataDirs()
{
    const QString dir = QCoreApplication::applicationDirPath();
    // For a program in /opt/x/bin this gives /opt/x/bin and /opt/x/share/kelvaro; cleanPath folds
    // the "..".
    return {dir, QDir::cleanPath(dir + QStringLiteral("/../share/kelvaro"))};
}

QString FindShippedFile(const QString &relative, const QStringList &preferred)
{
    // Only plain relative paths are looked up. Absolute ones and any containing "..", even inside
    // a name like "a..b", give an empty result, so the path text cannot climb out of the searched
    // folders.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QStringLiteral("..")))
        return {};
    // The first folder holding a regular file wins, so preferred folders are searched before the
    // shipped ones.
    for (const QString &d : preferred + ShippedDataDirs()) {
        const QFileInfo fi(QDir(d).filePath(relative));
        if (fi.isFile())
            return fi.canonicalFilePath();
    }
    return {};
}

QString UserDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
