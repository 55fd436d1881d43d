// kelvaro-admin update-key and publish-update: an administrator makes the signing key pair once,
// puts the public key into the workstations' settings ("Update"/"PublicKey") and signs every
// package published into SoftUpdate. The secret key stays in the administrator's file and never
// reaches the database or the output.
#include "db/admincommand.h"
#include "db/adminscope.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include "diagnostics/updatesignature.h"
#include "diagnostics/versionparser.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString &sqlPublish = KELVARO_SQL("Update.Publish",
    "INSERT INTO SoftUpdate (ClassP, Version, Hash, Data, DateAdd, Signature)"
    " VALUES (:ClassP, :Version, :Hash, :Data, :DateAdd, :Signature)");

int AdminUpdateKey(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QString out = a.Value(QStringLiteral("secret"));
    if (out.isEmpty() || !a.Unknown({QStringLiteral("secret")}).isEmpty() || !a.Positional().isEmpty()) {
        ctx.Err << "Використання: kelvaro-admin update-key --secret FILE\n";
        return 2;
    }
    if (QFileInfo::exists(out)) {
        ctx.Err << "Файл уже існує, ключ не перезаписано: " << out << "\n";
        return 1;
    }
    try {
        const TUpdateKeyPair pair = TUpdateSignature::GenerateKeyPair();
        QSaveFile f(out);
        // Readable by its owner only, from the first byte on.
        if (!f.open(QIODevice::WriteOnly)
            || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || f.write(TUpdateSignature::KeyToText(pair.Secret).toLatin1() + '\n') < 0 || !f.commit()) {
            ctx.Err << "Не вдалося записати файл ключа: " << out << "\n";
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
    const QStringList parts = version.split(QLatin1Char('.'));
    bool numeric = parts.size() == 4;
    for (const QString &p : parts) {
        bool ok = false;
        p.toUInt(&ok);
        numeric = numeric && ok;
    }
    if (!numeric) {
        ctx.Err << "Версія має вигляд чотирьох чисел через крапку, наприклад 1.2.0.15: " << version << "\n";
        return 1;
    }
    QFile package(file);
    QFile key(keyFile);
    if (!package.open(QIODevice::ReadOnly)) {
        ctx.Err << "Не вдалося прочитати пакет: " << file << "\n";
        return 1;
    }
    if (!key.open(QIODevice::ReadOnly)) {
        ctx.Err << "Не вдалося прочитати файл ключа: " << keyFile << "\n";
        return 1;
    }
    int rc = 0;
    try {
        const QByteArray data = package.readAll();
        const QString hash = FileSha256Hex(file);
        const QString signature = TUpdateSignature::Sign(product, version, hash,
                                                         TUpdateSignature::KeyFromText(QString::fromLatin1(key.readAll())));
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
                              QStringLiteral("publish-update --db FILE|URI --file PACKAGE --version A.B.C.D --key SECRETFILE "
                                             "[--product NAME]"),
                              AdminPublishUpdate});
    return true;
}();

} // namespace
