/*
 * Ed25519 signing of updates on top of libsodium, plus a streamed SHA-256 of a package file. Sign
 * and Verify both build their input through SignedText, so a signature verifies only against the
 * same product, version and digest and the matching public key. Each entry that calls libsodium
 * goes through RequireSodium first.
 */
#include "updatesignature.h"
#include "db/errors.h"
#include <QCryptographicHash>
#include <QFile>
#include <sodium.h>

namespace {
void RequireSodium()
{
    // sodium_init returns 0 on first success and 1 when already initialised, so only a negative
    // result fails, and calling it before every operation is harmless.
    if (sodium_init() < 0)
        throw EKelvaroError(QStringLiteral("Бібліотека криптографії не ініціалізувалася"));
}
} // namespace

TUpdateKeyPair TUpdateSignature::GenerateKeyPair()
{
    RequireSodium();
    TUpdateKeyPair pair;
    pair.Public.resize(crypto_sign_PUBLICKEYBYTES);
    pair.Secret.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.Public.data()),
                        reinterpret_cast<unsigned char *>(pair.Secret.data()));
    return pair;
}

QByteArray TUpdateSignature::SignedText(const QString &product, const QString &version, const QString &sha256Hex)
{
    // Version and digest are trimmed and the digest lower-cased, so " 1.2 " with an upper-case
    // digest signs the same text as "1.2" with a lower-case one; the product goes in unchanged.
    return QByteArrayLiteral("kelvaro-update\n") + product.toUtf8() + '\n' + version.trimmed().toUtf8() + '\n'
        + sha256Hex.trimmed().toLower().toLatin1();
}

QString TUpdateSignature::Sign(const QString &product, const QString &version, const QString &sha256Hex,
                               const QByteArray &secretKey)
{
    RequireSodium();
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw EKelvaroError(QStringLiteral("Секретний ключ підпису має бути %1 байти").arg(crypto_sign_SECRETKEYBYTES));
    const QByteArray text = SignedText(product, version, sha256Hex);
    // Ed25519 signatures have a fixed length, so the buffer is filled whole and no length output
    // is asked for.
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(text.constData()), text.size(),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return QString::fromLatin1(signature.toBase64());
}

bool TUpdateSignature::Verify(const QString &product, const QString &version, const QString &sha256Hex,
                              const QString &signatureBase64, const QByteArray &publicKey)
{
    RequireSodium();
    const QByteArray signature = QByteArray::fromBase64(signatureBase64.trimmed().toLatin1());
    // A signature text that does not decode to exactly crypto_sign_BYTES, an empty one included,
    // or a key of the wrong size is rejected before libsodium sees it.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    const QByteArray text = SignedText(product, version, sha256Hex);
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(text.constData()), text.size(),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

QByteArray TUpdateSignature::KeyFromText(const QString &text)
{
    return QByteArray::fromBase64(text.trimmed().toLatin1());
}

QString TUpdateSignature::KeyToText(const QByteArray &key)
{
    return QString::fromLatin1(key.toBase64());
}

QString FileSha256Hex(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reading 16384 bytes at a time keeps a large installer out of memory; a read error part-way
    // gives an empty string, not a partial digest.
    while (!f.atEnd()) {
        const QByteArray block = f.read(16384);
        if (block.isEmpty() && f.error() != QFileDevice::NoError)
            return {};
        hash.addData(block);
    }
    return QString::fromLatin1(hash.result().toHex());
}
