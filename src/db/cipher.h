#pragma once
// The stream cipher of the protected settings strings and the single-byte code page the values are
// kept in. The cipher hides values from a casual look at the store; it is not encryption in any
// strong sense, so the constants are ordinary settings (see TCipherKey::Read).
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class ISettings;

struct TCipherKey {
    quint16 Start = 0x6B3D;
    quint16 Multiplier = 0xC1A5;
    quint16 Addend = 0x3F27;

    // Section and keys under which a store may override the constants; absent keys give the defaults
    // above, which every installation shares (values written elsewhere are readable only with the
    // same constants).
    static const QString Section;
    static const QString StartKey;
    static const QString MultiplierKey;
    static const QString AddendKey;
    static TCipherKey Read(ISettings &settings);
};

// Running 16-bit key K: out = b XOR (K >> 8); then K = ((K + c) * M + A) mod 65536, where c is the
// ciphertext byte (the output when enciphering, the input when deciphering).
QByteArray Encipher(const QByteArray &plain, const TCipherKey &key);
QByteArray Decipher(const QByteArray &cipher, const TCipherKey &key);

// The workstations' single-byte code page (Windows-1251). Characters it cannot hold become '?'.
QByteArray ToAnsi(const QString &text);
QString FromAnsi(const QByteArray &bytes);
// The built-in table, used when the Qt build has no converter for the code page.
QString FromAnsiTable(const QByteArray &bytes);
QByteArray ToAnsiTable(const QString &text);
