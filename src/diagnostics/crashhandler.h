#pragma once
// Fatal signals and terminate(): what is left of a crash is written from inside the dying process in
// the only way that is safe there (raw frames into a file prepared in advance); the next start turns
// it into a bug-report folder, which the next connection uploads.
#include <QString>

// Installs the handlers; crash files go into root (created owner-only now, not in the handler).
void InstallCrashHandlers(const QString &root);
// Turns crash files left in root into report folders (no screenshot); returns how many.
int CollectCrashDumps(const QString &root);
