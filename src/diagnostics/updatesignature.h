#pragma once
// Signatures of published updates (Ed25519). What is signed binds the product, the version and the
// installer's SHA-256, so a signature cannot be moved to another file, product or version; the
// client checks the installer's digest against the signed one before it starts anything.
#include <QByteArray>
#include <QString>

struct TUpdateKeyPair {
    QByteArray Public;  // 32 bytes
    QByteArray Secret;  // 64 bytes
};

class TUpdateSignature {
public:
    static TUpdateKeyPair GenerateKeyPair();
    // "kelvaro-update\n" + product + "\n" + version + "\n" + lower-case hex SHA-256.
    static QByteArray SignedText(const QString &product, const QString &version, const QString &sha256Hex);
    // Base64 of the detached signature. Throws EKelvaroError for a key of the wrong size.
    static QString Sign(const QString &product, const QString &version, const QString &sha256Hex,
                        const QByteArray &secretKey);
    // False for a wrong, malformed or missing signature or key.
    static bool Verify(const QString &product, const QString &version, const QString &sha256Hex,
                       const QString &signatureBase64, const QByteArray &publicKey);

    // Key texts as stored in files and settings: base64.
    static QByteArray KeyFromText(const QString &text);
    static QString KeyToText(const QByteArray &key);
};

// Lower-case hex SHA-256 of a file read in blocks; empty when it cannot be read.
QString FileSha256Hex(const QString &path);
