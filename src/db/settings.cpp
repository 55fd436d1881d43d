/*
 * Reads and writes the program's settings through two ISettings stores. TRegSettings wraps
 * QSettings: the Windows registry, or INI files elsewhere. It writes to the machine location, or
 * to the user location when the machine one is not writable, and reads the user value first, then
 * the machine one. TIniSettings loads a legacy INI file into ordered in-memory sections and
 * rewrites the whole file on each change. On top of these sit protected strings tagged with a
 * storage version, the quoted server-list format, and a one-time migration that copies the legacy
 * file into the registry store, verifies it and then deletes the file.
 */
#include "settings.h"
#include "cipher.h"
#include "errors.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// Builds the QSettings key, so "Connection" and "Pass" give "Connection/Pass"; an empty section
// gives the bare key.
QString Path(const QString &section, const QString &key)
{
    return section.isEmpty() ? key : section + QLatin1Char('/') + key;
}

// The op text names the calling operation in the message, for example WriteBool.
[[noreturn]] void WriteFailed(const QString &section, const QString &key, const char *op)
{
    throw EKelvaroError(QStringLiteral("Не вдалося записати налаштування \"%1\".(%2)")
                            .arg(Path(section, key), QLatin1String(op)));
}

// Accepts "true" or "false" in any case, or an integer where non-zero is true: "TRUE" gives true,
// "2" gives true, and "yes" gives def.
bool ToBool(const QVariant &v, bool def)
{
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true"))
        return true;
    if (s == QLatin1String("false"))
        return false;
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? n != 0 : def;
}

// Text that is not a whole 32-bit integer, such as "4.2" or an out-of-range number, gives def.
qint32 ToInt(const QVariant &v, qint32 def)
{
    bool ok = false;
    const qint32 n = v.toString().trimmed().toInt(&ok);
    return ok ? n : def;
}

QString ToText(const QVariant &v)
{
    // An INI line with unquoted commas reads back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// Creates a missing settings file empty and owner-only, so the store's first write (which keeps an
// existing file's permissions) never leaves it readable by others.
void CreateOwnerOnly(const QString &fileName)
{
    // NewOnly makes the open fail if the file appears in the meantime; an open failure is ignored
    // here, and the later write reports it.
    if (fileName.isEmpty() || QFileInfo::exists(fileName))
        return;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        f.close();
}

// Only files this operation created are reset, so the permissions of existing files are left
// unchanged.
void EnsureOwnerOnly(const QString &fileName, bool created)
{
    if (created)
        QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// While Overridden is false, OpenRegistrySettings uses the default locations and ignores Machine
// and User.
struct TLocations {
    bool Overridden = false;
    TSettingsLocation Machine;
    TSettingsLocation User;
};
TLocations &Locations()
{
    static TLocations l;
    return l;
}
} // namespace

// ---------------------------------------------------------------- TRegSettings

TSettingsLocation TRegSettings::DefaultMachineLocation()
{
#ifdef Q_OS_WIN
    return {QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Tamsel\\Kelvaro"), QSettings::NativeFormat};
#else
    return {QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Tamsel"), QStringLiteral("Kelvaro"))
                .fileName(),
            QSettings::IniFormat};
#endif
}

TSettingsLocation TRegSettings::DefaultUserLocation()
{
#ifdef Q_OS_WIN
    return {QStringLiteral("HKEY_CURRENT_USER\\Software\\Tamsel\\Kelvaro"), QSettings::NativeFormat};
#else
    return {QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tamsel"), QStringLiteral("Kelvaro"))
                .fileName(),
            QSettings::IniFormat};
#endif
}

// Both defaults are computed on every construction from fixed organisation and application names.
TRegSettings::TRegSettings() : TRegSettings(DefaultMachineLocation(), DefaultUserLocation()) {}

TRegSettings::TRegSettings(TSettingsLocation machine, TSettingsLocation user)
    : FMachine(std::move(machine)), FUser(std::move(user))
{
    // Decided once per object: if the machine location cannot be written, every write goes to the
    // user location and reads look there first.
    FUseUser = !QSettings(FMachine.FileName, FMachine.Format).isWritable();
}

QString TRegSettings::FileName() const { return FUseUser ? FUser.FileName : FMachine.FileName; }

QVariant TRegSettings::Read(const QString &section, const QString &key) const
{
    const QString path = Path(section, key);
    // Machine values act as defaults beneath the user's, and an absent key yields an invalid
    // QVariant, which the typed readers turn into def.
    if (FUseUser) {
        QSettings user(FUser.FileName, FUser.Format);
        const QVariant v = user.value(path);
        if (v.isValid())
            return v;
    }
    return QSettings(FMachine.FileName, FMachine.Format).value(path);
}

void TRegSettings::Write(const QString &section, const QString &key, const QVariant &value, const char *op)
{
    const TSettingsLocation &where = FUseUser ? FUser : FMachine;
    // The registry needs no file handling; for INI files, existence is checked before creation so
    // that only a file this call creates gets owner-only permissions.
    const bool isFile = where.Format != QSettings::NativeFormat;
    const bool created = isFile && !QFileInfo::exists(where.FileName);
    if (created)
        CreateOwnerOnly(where.FileName);
    QSettings s(where.FileName, where.Format);
    if (!s.isWritable())
        WriteFailed(section, key, op);
    // An invalid value means deletion, which DeleteKey relies on.
    if (value.isValid())
        s.setValue(Path(section, key), value);
    else
        s.remove(Path(section, key));
    // sync flushes to storage so that status reports a real write failure, such as a read-only
    // file or access denied.
    s.sync();
    if (s.status() != QSettings::NoError)
        WriteFailed(section, key, op);
    EnsureOwnerOnly(where.FileName, created);
}

bool TRegSettings::ReadBool(const QString &section, const QString &key, bool def)
{
    const QVariant v = Read(section, key);
    return v.isValid() ? ToBool(v, def) : def;
}

void TRegSettings::WriteBool(const QString &section, const QString &key, bool value)
{
    // Stored as 1 or 0, which ToBool reads back through its integer branch.
    Write(section, key, value ? 1 : 0, "WriteBool");
}

QString TRegSettings::ReadString(const QString &section, const QString &key, const QString &def)
{
    const QVariant v = Read(section, key);
    // ToText rejoins values that an INI reader split at commas.
    return v.isValid() ? ToText(v) : def;
}

void TRegSettings::WriteString(const QString &section, const QString &key, const QString &value)
{
    Write(section, key, value, "WriteString");
}

qint32 TRegSettings::ReadInteger(const QString &section, const QString &key, qint32 def)
{
    const QVariant v = Read(section, key);
    return v.isValid() ? ToInt(v, def) : def;
}

void TRegSettings::WriteInteger(const QString &section, const QString &key, qint32 value)
{
    Write(section, key, value, "WriteInteger");
}

void TRegSettings::DeleteKey(const QString &section, const QString &key)
{
    Write(section, key, QVariant(), "DeleteKey");
}

// ---------------------------------------------------------------- TIniSettings

TIniSettings::TIniSettings(QString fileName) : FFileName(std::move(fileName))
{
    // A missing file gives an empty store, and the file is created on the first write.
    QFile f(FFileName);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw EKelvaroError(QStringLiteral("Не вдалося прочитати файл \"%1\".(TIniSettings)").arg(FFileName));
    QByteArray bytes = f.readAll();
    // Strips a UTF-8 byte order mark, which would otherwise stick to the first section name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The old program wrote the file in the workstation's code page; a file saved since may be UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are read as the workstation's code page instead.
    if (utf8.hasError())
        text = FromAnsi(bytes);
    TSection *current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return left over from CRLF line endings.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // Section names are matched case-insensitively, so a repeated [Settings] and
            // [SETTINGS] merge into one section.
            current = FindSection(name);
            if (!current) {
                FIniFile.append({name, {}});
                current = &FIniFile.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines before any section, and lines with no '=' or with '=' as the first character, are
        // skipped.
        if (!current || eq <= 0)
            continue;
        // Splits at the first '=', so the value may itself contain '='. A duplicate key is kept as
        // a second entry; Find and WriteString use the first match, while DeleteKey removes all
        // matches.
        current->Values.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

TIniSettings::TSection *TIniSettings::FindSection(const QString &name)
{
    for (TSection &s : FIniFile)
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// Returns a pointer into the stored value, valid only until the next change to the sections.
const QString *TIniSettings::Find(const QString &section, const QString &key)
{
    TSection *s = FindSection(section);
    if (!s)
        return nullptr;
    for (const auto &kv : s->Values)
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            return &kv.second;
    return nullptr;
}

// Writes every section with CRLF line endings as UTF-8 without a byte order mark. QSaveFile writes
// to a temporary file and replaces the target only on commit, so a failed write leaves the old
// file intact.
void TIniSettings::Save(const char *op)
{
    QString text;
    for (const TSection &s : FIniFile) {
        text += QLatin1Char('[') + s.Name + QStringLiteral("]\r\n");
        for (const auto &kv : s.Values)
            text += kv.first + QLatin1Char('=') + kv.second + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    const bool created = !QFileInfo::exists(FFileName);
    if (created)
        CreateOwnerOnly(FFileName);
    QSaveFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
        throw EKelvaroError(QStringLiteral("Не вдалося записати файл \"%1\".(%2)").arg(FFileName, QLatin1String(op)));
    EnsureOwnerOnly(FFileName, created);
}

bool TIniSettings::ReadBool(const QString &section, const QString &key, bool def)
{
    const QString *v = Find(section, key);
    return v ? ToBool(*v, def) : def;
}

void TIniSettings::WriteBool(const QString &section, const QString &key, bool value)
{
    // Uses the same 1/0 form as TRegSettings, so either store reads the other's booleans.
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString TIniSettings::ReadString(const QString &section, const QString &key, const QString &def)
{
    const QString *v = Find(section, key);
    return v ? *v : def;
}

void TIniSettings::WriteString(const QString &section, const QString &key, const QString &value)
{
    // A line break would split the value into separate lines when the file is next loaded.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw EKelvaroError(QStringLiteral("Значення налаштування \"%1\" не може містити кінець рядка.(WriteString)")
                                .arg(Path(section, key)));
    TSection *s = FindSection(section);
    if (!s) {
        FIniFile.append({section, {}});
        s = &FIniFile.last();
    }
    bool found = false;
    // An existing key keeps its original spelling, and only its value changes.
    for (auto &kv : s->Values)
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
            kv.second = value;
            found = true;
            break;
        }
    if (!found)
        s->Values.append({key, value});
    // Every write rewrites the whole file at once.
    Save("WriteString");
}

qint32 TIniSettings::ReadInteger(const QString &section, const QString &key, qint32 def)
{
    const QString *v = Find(section, key);
    return v ? ToInt(*v, def) : def;
}

void TIniSettings::WriteInteger(const QString &section, const QString &key, qint32 value)
{
    WriteString(section, key, QString::number(value));
}

void TIniSettings::DeleteKey(const QString &section, const QString &key)
{
    TSection *s = FindSection(section);
    if (!s)
        return;
    const qsizetype before = s->Values.size();
    // The file is saved only when something was actually removed.
    s->Values.removeIf([&](const auto &kv) { return kv.first.compare(key, Qt::CaseInsensitive) == 0; });
    if (s->Values.size() != before)
        Save("DeleteKey");
}

// ---------------------------------------------------------------- factories

void SetRegistryLocations(const TSettingsLocation &machine, const TSettingsLocation &user)
{
    // Applies to later OpenRegistrySettings calls until ResetRegistryLocations; settings objects
    // already open keep the locations they were built with.
    Locations() = {true, machine, user};
}

void ResetRegistryLocations() { Locations() = {}; }

TSettingsPtr OpenRegistrySettings()
{
    const TLocations &l = Locations();
    if (l.Overridden)
        return std::make_shared<TRegSettings>(l.Machine, l.User);
    return std::make_shared<TRegSettings>();
}

QString LegacySettingsFile()
{
    // Resolved against the executable's directory, not the working directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings/connect.ini"));
}

TSettingsPtr OpenIniSettings() { return std::make_shared<TIniSettings>(LegacySettingsFile()); }

// ---------------------------------------------------------------- protected strings

QString ReadSecureString(ISettings &settings, const QString &section, const QString &key)
{
    const QString stored = settings.ReadString(section, key, QString());
    // An empty stored value reads as empty, whatever the version.
    if (stored.isEmpty())
        return {};
    // The version key sits in the store's own version section, and a store that lacks it falls
    // back to the store's legacy version.
    const QString version = settings.ReadString(settings.VersionSection(), StorageVersionKey, settings.LegacyVersion());
    // Hex is valid Base64 too: guessing the format of a store without its version would give garbage.
    if (version.trimmed().isEmpty())
        throw EKelvaroError(QStringLiteral("У налаштуваннях немає версії формату (%1), тому значення \"%2\" "
                                           "неможливо прочитати. Збережіть параметри підключення заново.(ReadSecureString)")
                                .arg(StorageVersionKey, Path(section, key)));
    const auto damaged = [&] {
        return EKelvaroError(QStringLiteral("Пошкоджене значення налаштування \"%1\".(ReadSecureString)")
                                 .arg(Path(section, key)));
    };
    // Version 1.0 stores Base64 of the UTF-8 text; any other version stores hex of the enciphered
    // code-page text.
    if (version.trimmed() == QLatin1String("1.0")) {
        const auto decoded = QByteArray::fromBase64Encoding(stored.trimmed().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw damaged();
        return QString::fromUtf8(*decoded);
    }
    const QString hex = stored.trimmed();
    // QByteArray::fromHex skips invalid characters without complaint, so odd length or a non-hex
    // character is rejected here rather than deciphered into wrong text; for example "0A1" is
    // reported as damaged.
    if (hex.size() % 2 != 0)
        throw damaged();
    for (QChar c : hex)
        if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            throw damaged();
    return FromAnsi(Decipher(QByteArray::fromHex(hex.toLatin1()), TCipherKey::Read(settings)));
}

void WriteSecureString(ISettings &settings, const QString &section, const QString &key, const QString &value)
{
    // The version goes in before the first value that depends on it.
    if (settings.ReadString(settings.VersionSection(), StorageVersionKey, QString()).trimmed().isEmpty())
        settings.WriteString(settings.VersionSection(), StorageVersionKey, settings.StorageVersion());
    // The text is converted to the code page, enciphered, and stored as upper-case hex, the form
    // the hex branch of ReadSecureString checks.
    const QByteArray cipher = Encipher(ToAnsi(value), TCipherKey::Read(settings));
    settings.WriteString(section, key, QString::fromLatin1(cipher.toHex().toUpper()));
}

// ---------------------------------------------------------------- server list

QString JoinServerList(const QStringList &servers)
{
    QStringList parts;
    for (const QString &s : servers) {
        // Items that are empty or contain a space, '|' or '"' are quoted with inner quotes
        // doubled, so {"srv1", "my srv"} gives srv1|"my srv" and an empty name survives as "".
        const bool quote = s.isEmpty() || s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char('|'))
                           || s.contains(QLatin1Char('"'));
        if (quote) {
            QString q = s;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << s;
        }
    }
    return parts.join(QLatin1Char('|'));
}

QStringList SplitServerList(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // Both '|' and space separate items, and runs of them are skipped, so unquoted empty items
        // never appear.
        if (c == QLatin1Char('|') || c == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        QString item;
        if (c == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    // A doubled quote inside quotes is a literal quote, so "b ""x""" gives b "x";
                    // a quote with no closing partner takes the rest of the text.
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) != QLatin1Char('|') && text.at(i) != QLatin1Char(' '))
                item += text.at(i++);
        }
        items << item;
    }
    return items;
}

QString Sha256Hex(const QString &text)
{
    // Produces 64 lower-case hex characters of the SHA-256 of the UTF-8 bytes.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// ---------------------------------------------------------------- migration

bool MigrateSettings(ISettings &target, const QString &legacyFile, QString *error)
{
    const QFileInfo fi(legacyFile);
    // Having no legacy file counts as success, so the call is harmless on every start.
    if (!fi.exists())
        return true;
    const QString C = QStringLiteral("Connection");
    const QString S = QStringLiteral("SETTINGS");
    try {
        TIniSettings ini(legacyFile);
        // Read everything first: a damaged legacy value must not leave the store half written.
        const QString servers = ReadSecureString(ini, S, QStringLiteral("Servers"));
        const QString db = ReadSecureString(ini, S, QStringLiteral("DBname"));
        const QString login = ReadSecureString(ini, S, QStringLiteral("Login"));
        const QString pass = ReadSecureString(ini, S, QStringLiteral("Pass"));
        // Plain values are read before anything is written, together with the protected ones
        // above.
        const bool autoConnect = ini.ReadBool(S, QStringLiteral("AutoConnect"), false);
        const QString user = ini.ReadString(S, QStringLiteral("User"), QString());

        // The version first: the values below are in its format.
        target.WriteString(target.VersionSection(), StorageVersionKey, target.StorageVersion());
        // The single Server key is removed because the list is written as Servers.
        target.DeleteKey(C, QStringLiteral("Server"));
        if (!servers.isEmpty())
            WriteSecureString(target, C, QStringLiteral("Servers"), servers);
        WriteSecureString(target, C, QStringLiteral("DBname"), db);
        WriteSecureString(target, C, QStringLiteral("Login"), login);
        WriteSecureString(target, C, QStringLiteral("Pass"), pass);
        // In the read-back check below, AutoConnect defaults to the opposite value, so a key that
        // never got written compares unequal.
        target.WriteBool(C, QStringLiteral("AutoConnect"), autoConnect);
        if (!user.isEmpty())
            target.WriteString(QStringLiteral("Login"), QStringLiteral("User"), user);
        // The remembered application password ("Pass_Auth") is not carried over: the login window
        // keeps no password on the workstation.

        const bool same = (servers.isEmpty() || ReadSecureString(target, C, QStringLiteral("Servers")) == servers)
                          && ReadSecureString(target, C, QStringLiteral("DBname")) == db
                          && ReadSecureString(target, C, QStringLiteral("Login")) == login
                          && ReadSecureString(target, C, QStringLiteral("Pass")) == pass
                          && target.ReadBool(C, QStringLiteral("AutoConnect"), !autoConnect) == autoConnect
                          && (user.isEmpty() || target.ReadString(QStringLiteral("Login"), QStringLiteral("User"), {}) == user);
        if (!same)
            throw EKelvaroError(QStringLiteral("Перенесені налаштування не збігаються із записаними.(MigrateSettings)"));
    } catch (const EKelvaroError &e) {
        // On any mismatch or read failure the legacy file is kept and false is returned, so the
        // next start retries the migration.
        if (error)
            *error = e.Message();
        return false;
    }
    // Only now is the old file redundant. A file that cannot be removed would be migrated again at the
    // next start over newer values, so that is reported too.
    if (!QFile::remove(legacyFile)) {
        if (error)
            *error = QStringLiteral("Не вдалося видалити файл \"%1\".(MigrateSettings)").arg(legacyFile);
        return false;
    }
    QDir dir = fi.absoluteDir();
    // The settings folder is removed only when the file was its last entry.
    if (dir.isEmpty())
        dir.rmdir(dir.absolutePath());
    return true;
}

bool MigrateSettings(QString *error)
{
    if (!QFileInfo::exists(LegacySettingsFile()))
        return true;
    // Goes through OpenRegistrySettings, so locations set by SetRegistryLocations are respected.
    TSettingsPtr target = OpenRegistrySettings();
    return MigrateSettings(*target, LegacySettingsFile(), error);
}
