/*
 * Hashes and verifies passwords in libsodium's Argon2id string form and generates random passwords
 * from an unambiguous alphabet. Every entry point that needs libsodium goes through EnsureSodium,
 * whose function-local static runs the initialisation once. Verifications against hashes of at
 * least the interactive cost are counted, and a dummy verification lets a login without an account
 * do and report the same work as one with an account.
 */
#include "passwordhash.h"
#include "errors.h"
#include <sodium.h>
#include <QByteArray>
#include <QStringList>
#include <atomic>

namespace {
void EnsureSodium()
{
    // sodium_init is thread-safe and idempotent; a negative result means no usable random source.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw EKelvaroError(QStringLiteral("Не вдалося ініціалізувати бібліотеку шифрування"));
}
} // namespace

QString HashPassword(const QString &password, TPasswordHashCost cost)
{
    EnsureSodium();
    const QByteArray pw = password.toUtf8();
    // Typed passwords get libsodium's interactive limits; only Minimal gets the smallest ones.
    const unsigned long long ops = cost == TPasswordHashCost::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE
                                                                        : crypto_pwhash_OPSLIMIT_MIN;
    const size_t mem = cost == TPasswordHashCost::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE
                                                              : crypto_pwhash_MEMLIMIT_MIN;
    // crypto_pwhash_STRBYTES includes the terminating zero that libsodium writes, so fromLatin1
    // stops at the end of the hash text.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, pw.constData(), static_cast<unsigned long long>(pw.size()), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw EKelvaroError(QStringLiteral("Не вдалося обчислити хеш пароля (недостатньо пам'яті)"));
    return QString::fromLatin1(out);
}

namespace {
std::atomic<quint64> gFullCostChecks{0};
}

quint64 FullCostPasswordChecks()
{
    return gFullCostChecks.load();
}

bool VerifyPassword(const QString &hash, const QString &password)
{
    if (!IsPasswordHash(hash))
        return false;
    EnsureSodium();
    // Counted before the check, whether or not the password matches.
    if (IsInteractiveCostHash(hash))
        ++gFullCostChecks;
    const QByteArray h = hash.toLatin1();
    if (h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

bool IsPasswordHash(const QString &value)
{
    // Staying shorter than crypto_pwhash_STRBYTES leaves room for the terminating zero libsodium
    // expects.
    return value.startsWith(QLatin1String("$argon2id$")) && value.size() < crypto_pwhash_STRBYTES;
}

bool IsInteractiveCostHash(const QString &hash)
{
    if (!IsPasswordHash(hash))
        return false;
    EnsureSodium();
    const QByteArray h = hash.toLatin1();
    // 0: exactly these limits; 1: other limits (weaker or stronger); -1: not a hash of this kind.
    const int r = crypto_pwhash_str_needs_rehash(h.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                 crypto_pwhash_MEMLIMIT_INTERACTIVE);
    if (r == 0)
        return true;
    if (r < 0)
        return false;
    // Stronger than interactive counts too: its check takes at least as long.
    const QString params = hash.section(QLatin1Char('$'), 3, 3); // m=...,t=...,p=...
    qulonglong m = 0;
    qulonglong t = 0;
    for (const QString &kv : params.split(QLatin1Char(','))) {
        if (kv.startsWith(QLatin1String("m=")))
            m = kv.mid(2).toULongLong();
        else if (kv.startsWith(QLatin1String("t=")))
            t = kv.mid(2).toULongLong();
    }
    // Both limits must be reached; a hash with more memory but fewer passes does not count.
    return m * 1024 >= crypto_pwhash_MEMLIMIT_INTERACTIVE && t >= crypto_pwhash_OPSLIMIT_INTERACTIVE;
}

void VerifyDummyPassword(const QString &password)
{
    // Made once per run from a random secret nobody knows, so it can never verify.
    static const QString dummy = HashPassword(GeneratePassword(32));
    (void)VerifyPassword(dummy, password);
}

QString GeneratePassword(int length)
{
    EnsureSodium();
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // The literal's terminating zero is excluded, leaving 57 letters and digits;
    // randombytes_uniform draws each index evenly from 0 to n-1.
    const uint32_t n = sizeof(alphabet) - 1;
    QString r;
    // A length of 0 gives an empty string.
    r.reserve(length);
    for (int i = 0; i < length; ++i)
        r += QLatin1Char(alphabet[randombytes_uniform(n)]);
    return r;
}
