/*
 * Keeps the logins offered on this workstation and the last one used, in a settings store opened
 * anew on every call. The store is the user's default location, or an INI file once SetStoreFile
 * has given a non-empty path.
 */
#include "rememberedlogins.h"
#include "db/settings.h"

namespace {
// The path lives in a function-local static, so SetStoreFile can set it before any store is
// opened, and each later OpenStore sees the change.
QString &StoreFile()
{
    static QString path;
    return path;
}

// The user's own scope for both locations: nothing goes to the machine-wide store.
TSettingsPtr OpenStore()
{
    TSettingsLocation user = TRegSettings::DefaultUserLocation();
    if (!StoreFile().isEmpty())
        user = TSettingsLocation{StoreFile(), QSettings::IniFormat};
    return std::make_shared<TRegSettings>(user, user);
}

const QString kSection = QStringLiteral("Login");
const QString kUsers = QStringLiteral("Users");
const QString kUser = QStringLiteral("User");
} // namespace

void TRememberedLogins::SetStoreFile(const QString &path)
{
    StoreFile() = path;
}

QStringList TRememberedLogins::Users() const
{
    // SkipEmptyParts turns an absent or empty key into an empty list rather than one blank entry.
    return OpenStore()->ReadString(kSection, kUsers, {}).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QString TRememberedLogins::LastUser() const
{
    return OpenStore()->ReadString(kSection, kUser, {});
}

void TRememberedLogins::Remember(const QString &login)
{
    TSettingsPtr store = OpenStore();
    store->WriteString(kSection, kUser, login);
    QStringList users = store->ReadString(kSection, kUsers, {}).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // "User" is written even for a blank login. "Users" grows only for a non-blank login not
    // already listed, matched exactly. For example, "a|b" plus "b" stays "a|b", and plus "c"
    // becomes "a|b|c".
    if (!login.trimmed().isEmpty() && !users.contains(login)) {
        users.append(login);
        store->WriteString(kSection, kUsers, users.join(QLatin1Char('|')));
    }
}
