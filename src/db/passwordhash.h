#pragma once
// Password and secret-phrase hashes: Argon2id in libsodium's self-describing text form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), stored in the existing text columns.
#include <QString>

enum class TPasswordHashCost {
    // libsodium's interactive limits: what every password a person types gets.
    Interactive,
    // The smallest Argon2id limits: only for generated, unguessable secrets (demo bulk accounts),
    // where the work factor adds nothing and thousands must be hashed quickly.
    Minimal
};

// Hashes the UTF-8 bytes of the password as typed (case and blanks stay significant).
// Throws EKelvaroError when libsodium cannot hash (out of memory).
QString HashPassword(const QString &password, TPasswordHashCost cost = TPasswordHashCost::Interactive);
// True when the hash is a password hash and the password matches it (constant-time compare).
// A value that is not a hash (NULL, empty, a clear-text leftover) never verifies.
bool VerifyPassword(const QString &hash, const QString &password);
// True when the text is a hash this module writes (any Argon2id cost).
bool IsPasswordHash(const QString &value);
// True when the hash was made at least at the interactive cost, i.e. verifying it takes the time a
// real account's check takes.
bool IsInteractiveCostHash(const QString &hash);
// Verifies the password against a hash of an unknown secret at the interactive cost and throws the
// result away: a login that found nothing to verify spends the same time as one that did.
void VerifyDummyPassword(const QString &password);
// How many checks against a hash of at least the interactive cost (the dummy's included) this
// process has run: what a login attempt costs, counted instead of timed.
quint64 FullCostPasswordChecks();
// A random password of the given length from an unambiguous alphabet (no 0/O, 1/l/I), drawn
// from the system's secure random source.
QString GeneratePassword(int length = 12);
