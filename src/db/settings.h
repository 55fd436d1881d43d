#pragma once
// The workstation's settings store: connection parameters and a few preferences. Sections and keys
// are the program's ("Connection"/"Servers", ...). Writes take effect at once and throw
// EKelvaroError when the store cannot be written; reads of missing values give the default.
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

class ISettings {
public:
    virtual ~ISettings() = default;
    virtual bool ReadBool(const QString &section, const QString &key, bool def) = 0;
    virtual void WriteBool(const QString &section, const QString &key, bool value) = 0;
    virtual QString ReadString(const QString &section, const QString &key, const QString &def) = 0;
    virtual void WriteString(const QString &section, const QString &key, const QString &value) = 0;
    virtual qint32 ReadInteger(const QString &section, const QString &key, qint32 def) = 0;
    virtual void WriteInteger(const QString &section, const QString &key, qint32 value) = 0;
    virtual void DeleteKey(const QString &section, const QString &key) = 0;
    // The format version this store writes, and the section that holds "Storage.Version".
    virtual QString StorageVersion() const = 0;
    virtual QString VersionSection() const = 0;
    // The version a store without "Storage.Version" is read as; empty when such a store is refused
    // (this program writes the version before any protected value, so its absence means damage).
    virtual QString LegacyVersion() const = 0;
};
using TSettingsPtr = std::shared_ptr<ISettings>;

inline const QString StorageVersionKey = QStringLiteral("Storage.Version");

// Where a QSettings-backed store lives: a file (INI) or a native path (the registry on Windows).
struct TSettingsLocation {
    QString FileName;
    QSettings::Format Format = QSettings::IniFormat;
};

// The machine-wide store: HKEY_LOCAL_MACHINE\Software\Tamsel\Kelvaro on Windows, the system-scope
// INI file elsewhere. An ordinary user usually may not write there; then the store works on the
// user's own scope (HKEY_CURRENT_USER, the user's INI file) and still reads what an administrator put
// in the machine-wide one. Nothing is cached: each operation opens the store and syncs it.
class TRegSettings : public ISettings {
public:
    TRegSettings();
    TRegSettings(TSettingsLocation machine, TSettingsLocation user);

    bool ReadBool(const QString &section, const QString &key, bool def) override;
    void WriteBool(const QString &section, const QString &key, bool value) override;
    QString ReadString(const QString &section, const QString &key, const QString &def) override;
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    qint32 ReadInteger(const QString &section, const QString &key, qint32 def) override;
    void WriteInteger(const QString &section, const QString &key, qint32 value) override;
    void DeleteKey(const QString &section, const QString &key) override;
    QString StorageVersion() const override { return QStringLiteral("2.0"); }
    QString VersionSection() const override { return {}; }
    QString LegacyVersion() const override { return {}; }

    // True when writes go to the user's scope because the machine-wide store is not writable.
    bool UsesUserScope() const { return FUseUser; }
    QString FileName() const;

    static TSettingsLocation DefaultMachineLocation();
    static TSettingsLocation DefaultUserLocation();

private:
    QVariant Read(const QString &section, const QString &key) const;
    void Write(const QString &section, const QString &key, const QVariant &value, const char *op);

    TSettingsLocation FMachine;
    TSettingsLocation FUser;
    bool FUseUser = false;
};

// The legacy ini file, kept in memory and written back after every change.
class TIniSettings : public ISettings {
public:
    explicit TIniSettings(QString fileName);

    bool ReadBool(const QString &section, const QString &key, bool def) override;
    void WriteBool(const QString &section, const QString &key, bool value) override;
    QString ReadString(const QString &section, const QString &key, const QString &def) override;
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    qint32 ReadInteger(const QString &section, const QString &key, qint32 def) override;
    void WriteInteger(const QString &section, const QString &key, qint32 value) override;
    void DeleteKey(const QString &section, const QString &key) override;
    QString StorageVersion() const override { return QStringLiteral("2.0"); }
    QString VersionSection() const override { return QStringLiteral("SETTINGS"); }
    // The old program's file carries no version: its values are Base64.
    QString LegacyVersion() const override { return QStringLiteral("1.0"); }

private:
    struct TSection {
        QString Name;
        QList<QPair<QString, QString>> Values;
    };
    TSection *FindSection(const QString &name);
    const QString *Find(const QString &section, const QString &key);
    void Save(const char *op);

    QString FFileName;
    QList<TSection> FIniFile;
};

// Files the stores create are readable and writable by their owner only (they hold protected values);
// an existing file keeps the permissions an administrator gave it.
//
// A fresh machine-wide store; tests and tools may point it elsewhere.
TSettingsPtr OpenRegistrySettings();
void SetRegistryLocations(const TSettingsLocation &machine, const TSettingsLocation &user);
void ResetRegistryLocations();

// The legacy file "settings/connect.ini" beside the program, and a store on it.
QString LegacySettingsFile();
TSettingsPtr OpenIniSettings();

// Protected strings. Version "1.0" stores (and the legacy ini file without "Storage.Version") hold
// Base64 of the UTF-8 text; later versions hold upper-case hex of the enciphered Windows-1251 bytes.
// A malformed stored value, or a protected value in a store that lacks its version, throws
// EKelvaroError. Writing into a store without a version writes the version first, so an interrupted
// write never leaves values the store would read in the wrong format.
QString ReadSecureString(ISettings &settings, const QString &section, const QString &key);
void WriteSecureString(ISettings &settings, const QString &section, const QString &key, const QString &value);

// The server list as one string: items separated by "|"; an item holding a space, "|" or '"' (or
// empty) is written in double quotes with inner quotes doubled. Splitting breaks at "|" and at
// unquoted spaces; unquoted empty pieces are dropped.
QString JoinServerList(const QStringList &servers);
QStringList SplitServerList(const QString &text);

// SHA-256 of the UTF-8 bytes, 64 lower-case hex digits.
QString Sha256Hex(const QString &text);

// Moves the legacy ini file's connection settings into the machine-wide store once. The file is
// deleted only after every value has been written and read back; on any failure it stays where it
// is, the message goes to *error and the result is false. No legacy file: nothing to do, true.
bool MigrateSettings(ISettings &target, const QString &legacyFile, QString *error = nullptr);
bool MigrateSettings(QString *error = nullptr);
