/*
 * Reads a named input file whole. A missing path, anything that is not a regular file, or a file
 * over the limit is refused before opening, and the limit is checked again on the bytes actually
 * read.
 */
#include "boundedfile.h"
#include <QFile>
#include <QFileInfo>

QString SizeText(qint64 bytes)
{
    constexpr qint64 mb = 1024 * 1024;
    // 67108864 bytes give "64 МБ", while 1000 gives "1000 байт" because it is not a whole number
    // of mebibytes.
    return bytes % mb == 0 ? QStringLiteral("%1 МБ").arg(bytes / mb) : QStringLiteral("%1 байт").arg(bytes);
}

bool ReadBoundedFile(const QString &path, qint64 maxBytes, QByteArray &data, QString &error)
{
    data.clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("файл не знайдено");
        return false;
    }
    if (!info.isFile()) {
        error = QStringLiteral("це не звичайний файл (пристрій, канал чи тека)");
        return false;
    }
    if (info.size() > maxBytes) {
        error = QStringLiteral("файл більший за %1").arg(SizeText(maxBytes));
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    // The size may change between the look and the read: never take more than the limit.
    data = f.read(maxBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        error = f.errorString();
        data.clear();
        return false;
    }
    // Reading one byte past the limit is what lets a file that grew since the size check be caught
    // here.
    if (data.size() > maxBytes) {
        error = QStringLiteral("файл більший за %1").arg(SizeText(maxBytes));
        data.clear();
        return false;
    }
    return true;
}
