#pragma once

#include <QString>
#include <QStringList>

// Where the files the program ships (help, report templates) are looked up. Only the program's own
// folder (build tree) and its installed data folder are trusted, never the current folder.
QStringList ShippedDataDirs();

// The first shipped file with this relative path ("Dovidka/index.html"), canonical; empty when none.
// Folders given in `preferred` (the user's own edited copies, say) are searched first.
QString FindShippedFile(const QString &relative, const QStringList &preferred = {});

// The user's writable data folder of this program (created owner-only on demand by the caller).
QString UserDataDir();
