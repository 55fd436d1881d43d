// kelvaro-admin update-key and publish-update: an administrator makes the signing key pair once,
// puts the public key into the workstations' settings ("Update"/"PublicKey") and signs every
// package published into SoftUpdate. The secret key stays in the administrator's file and never
// reaches the database or the output.
#include "db/admincommand.h"
#include "db/adminscope.h"
#include "db/boundedfile.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include "diagnostics/updatesignature.h"
#include "diagnostics/versionparser.h"
#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

const QString &sqlPublish = KELVARO_SQL("Update.Publish",
    "INSERT INTO SoftUpdate (ClassP, Version, Hash, Data, DateAdd, Signature)"
    " VALUES (:ClassP, :Version, :Hash, :Data, :DateAdd, :Signature)");

// The secret key file, created new (never through a link) and readable by its owner only from the
// first byte on. The public key may be handed out only when its secret is surely on disk: a full
// disk may accept the bytes and lose them at the sync, so the sync is checked and the file read back.
// On failure the file is removed and error says why.
bool WriteSecretKey(const QString &path, const QByteArray &text, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = f.errorString();
        return false;
    }
    bool ok = f.write(text) == text.size() && f.flush();
    if (ok && ::fsync(f.handle()) != 0) {
        ok = false;
        *error = QString::fromLocal8Bit(std::strerror(errno));
    } else if (!ok) {
        *error = f.errorString();
    }
    f.close();
    if (ok && f.error() != QFileDevice::NoError) {
        ok = false;
        *error = f.errorString();
    }
    if (ok) {
        QFile back(path);
        ok = back.open(QIODevice::ReadOnly) && back.readAll() == text;
        if (!ok)
            *error = QStringLiteral("записане не збігається з ключем");
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

int AdminUpdateKey(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QString out = a.Value(QStringLiteral("secret"));
    if (out.isEmpty() || !a.Unknown({QStringLiteral("secret")}).isEmpty() || !a.Positional().isEmpty()) {
        ctx.Err << "Використання: kelvaro-admin update-key --secret FILE\n";
        return 2;
    }
    // A link (even a dangling one) would carry the secret to wherever it points.
    if (QFileInfo::exists(out) || QFileInfo(out).isSymLink()) {
        ctx.Err << "Файл уже існує, ключ не перезаписано: " << out << "\n";
        return 1;
    }
    try {
        const TUpdateKeyPair pair = TUpdateSignature::GenerateKeyPair();
        QString error;
        if (!WriteSecretKey(out, TUpdateSignature::KeyToText(pair.Secret).toLatin1() + '\n', &error)) {
            ctx.Err << "Не вдалося записати файл ключа: " << out << " (" << error << "); ключ не створено\n";
            return 1;
        }
        ctx.Out << "Секретний ключ записано у " << out << " (зберігайте його лише у себе)\n";
        ctx.Out << "Відкритий ключ для налаштування Update/PublicKey робочих місць:\n"
                << TUpdateSignature::KeyToText(pair.Public) << "\n";
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        return 1;
    }
    return 0;
}

// An installer package; the whole of it goes into one row and into the client's memory.
constexpr qint64 kMaxPackageBytes = 512 * 1024 * 1024;
constexpr qint64 kMaxKeyBytes = 4096;

// Four decimal numbers the client reads back as they are (each part a 32-bit signed integer): a
// larger part would read as 0 and the update would never be offered.
bool ReadableVersion(const QString &version)
{
    static const QRegularExpression form(QStringLiteral("^\\d{1,10}\\.\\d{1,10}\\.\\d{1,10}\\.\\d{1,10}$"));
    if (!form.match(version).hasMatch())
        return false;
    for (const QString &p : version.split(QLatin1Char('.'))) {
        bool ok = false;
        p.toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// The client looks its updates up by its program file's name: one line, no path, no outer blanks,
// and what the column holds.
bool ReadableProduct(const QString &product)
{
    if (product.isEmpty() || product.size() > 255 || product != product.trimmed() || product.contains(QLatin1Char('/')))
        return false;
    for (const QChar c : product)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

int AdminPublishUpdate(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QStringList known = {QStringLiteral("db"), QStringLiteral("file"), QStringLiteral("version"),
                               QStringLiteral("key"), QStringLiteral("product")};
    const QString path = a.Value(QStringLiteral("db"));
    const QString file = a.Value(QStringLiteral("file"));
    const QString version = a.Value(QStringLiteral("version")).trimmed();
    const QString keyFile = a.Value(QStringLiteral("key"));
    const QString product = a.Value(QStringLiteral("product"), QStringLiteral("kelvaro"));
    if (path.isEmpty() || file.isEmpty() || version.isEmpty() || keyFile.isEmpty() || !a.Unknown(known).isEmpty()
        || !a.Positional().isEmpty()) {
        ctx.Err << "Використання: kelvaro-admin publish-update --db FILE|URI --file PACKAGE --version A.B.C.D "
                   "--key SECRETFILE [--product NAME]\n";
        return 2;
    }
    TAdminScope scope(path, TAdminScope::TAccess::Write, QStringLiteral("kelvaro.admin.publish"));
    if (!scope.Exists(ctx.Err))
        return 1;
    if (!ReadableVersion(version)) {
        ctx.Err << "Версія має вигляд чотирьох чисел через крапку від 0 до 2147483647, наприклад 1.2.0.15: "
                << version << "\n";
        return 1;
    }
    if (!ReadableProduct(product)) {
        ctx.Err << "Назва продукту — ім'я файлу програми (наприклад kelvaro): непорожня, в один рядок, без "
                   "пробілів на краях і без «/»\n";
        return 1;
    }
    QByteArray data;
    QString why;
    if (!ReadBoundedFile(file, kMaxPackageBytes, data, why)) {
        ctx.Err << "Не вдалося прочитати пакет " << file << ": " << why << "\n";
        return 1;
    }
    QByteArray keyText;
    if (!ReadBoundedFile(keyFile, kMaxKeyBytes, keyText, why)) {
        ctx.Err << "Не вдалося прочитати файл ключа " << keyFile << ": " << why << "\n";
        return 1;
    }
    int rc = 0;
    try {
        // The digest of the very bytes stored, not of the file read a second time.
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
        const QString signature =
            TUpdateSignature::Sign(product, version, hash, TUpdateSignature::KeyFromText(QString::fromLatin1(keyText)));
        QSqlDatabase db = scope.Open();
        TTransaction tx(db);
        TQuery q(db);
        q.SetSQL(sqlPublish);
        q.Param(QStringLiteral("ClassP"), product)
            .Param(QStringLiteral("Version"), version)
            .Param(QStringLiteral("Hash"), hash)
            .Param(QStringLiteral("Data"), data)
            .Param(QStringLiteral("DateAdd"), QDateTime::currentDateTime())
            .Param(QStringLiteral("Signature"), signature);
        q.ExecSQL();
        tx.Commit();
        ctx.Out << "Оновлення " << product << " " << version << " опубліковано (" << data.size() << " байт, SHA-256 "
                << hash << ")\n";
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        rc = 1;
    }
    return rc;
}

const bool registered = [] {
    TAdminCommands::Register({QStringLiteral("update-key"), QStringLiteral("update-key --secret FILE"), AdminUpdateKey});
    TAdminCommands::Register({QStringLiteral("publish-update"),
                              QStringLiteral("publish-update --db FILE|URI --file PACKAGE (до 512 МБ) --version A.B.C.D --key SECRETFILE "
                                             "[--product NAME]"),
                              AdminPublishUpdate});
    return true;
}();

} // namespace
