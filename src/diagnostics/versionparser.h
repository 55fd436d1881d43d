#pragma once
// Program versions of four numbers "major.minor.release.build" and their order.
#include "db/errors.h"
#include <QString>

struct TVersion {
    int FMajorVer = 0;
    int FMinorVer = 0;
    int FRelease = 0;
    int FBuild = 0;
    QString ToString() const;
};

enum class TEqualState { vsEqual, vsNewer, vsOlder };

class VersionParserFailException : public EKelvaroError {
public:
    using EKelvaroError::EKelvaroError;
};

class TVersionParser {
public:
    // The first four dot-separated parts; a missing or non-numeric part reads 0. Text without any
    // part raises VersionParserFailException.
    static TVersion StrToVer(const QString &version);
    // vsNewer when the current version is greater, vsOlder when it is smaller.
    static TEqualState Equal(const QString &curVersion, const QString &newVersion);
    static TEqualState Equal(const TVersion &cur, const TVersion &next);
    static TVersion BuildVersion(int major, int minor, int build, int release);
    static QString VerToStr(const TVersion &version) { return version.ToString(); }
};
