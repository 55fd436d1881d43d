#pragma once
// Whole input files named on a command line (a register to import, a package to publish): only a
// regular file up to a stated size is read, so a device, a pipe or an endless file (/dev/zero) is
// refused before a byte is taken instead of filling the memory.
#include <QByteArray>
#include <QString>

// Reads path into data when it is a regular file of at most maxBytes; otherwise returns false and
// error says why (in Ukrainian, without the path).
bool ReadBoundedFile(const QString &path, qint64 maxBytes, QByteArray &data, QString &error);

// "64 МБ" for a limit stated in a message or a usage line.
QString SizeText(qint64 bytes);
