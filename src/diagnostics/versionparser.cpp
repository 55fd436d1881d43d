/*
 * Parses dotted version text into four integers and orders two versions numerically, part by part.
 */
#include "versionparser.h"
#include <QStringList>

QString TVersion::ToString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(FMajorVer).arg(FMinorVer).arg(FRelease).arg(FBuild);
}

TVersion TVersionParser::StrToVer(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (version.trimmed().isEmpty() || parts.isEmpty())
        throw VersionParserFailException(QStringLiteral("Can not parse version %1").arg(version));
    int numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int n = parts[i].trimmed().toInt(&ok);
        numbers[i] = ok ? n : 0;
    }
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

TEqualState TVersionParser::Equal(const TVersion &cur, const TVersion &next)
{
    const int a[4] = {cur.FMajorVer, cur.FMinorVer, cur.FRelease, cur.FBuild};
    const int b[4] = {next.FMajorVer, next.FMinorVer, next.FRelease, next.FBuild};
    // The first differing part decides, by number: 1.10 against 1.9 is vsNewer because 10 > 9.
    for (int i = 0; i < 4; ++i) {
        if (a[i] > b[i])
            return TEqualState::vsNewer;
        if (a[i] < b[i])
            return TEqualState::vsOlder;
    }
    return TEqualState::vsEqual;
}

TEqualState TVersionParser::Equal(const QString &curVersion, const QString &newVersion)
{
    return Equal(StrToVer(curVersion), StrToVer(newVersion));
}

TVersion TVersionParser::BuildVersion(int major, int minor, int build, int release)
{
    // The parameters put build before release, but each lands in the field of its own name.
    return {major, minor, release, build};
}
