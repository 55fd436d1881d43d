#pragma once
// Facts about the workstation that the usage log and the bug reports both record.
#include <QString>

namespace KelvaroEnvironment {
// The operating system in one line: name, kernel, architecture, word size.
QString OsDescription();
// English names of the user's and the system's language ("<null>" when unknown).
QString UserLanguage();
QString SystemLanguage();
// " DecimalSeparator: ,; DateSeparator: .; ..." of the environment's locale and of the program's own
// fixed formats.
QString OsFormatText();
QString AppFormatText();
// The data-access component version: a registry value on one platform, reported missing elsewhere.
QString DataAccessVersion();
} // namespace KelvaroEnvironment
