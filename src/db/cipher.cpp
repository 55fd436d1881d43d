/*
 * Turns protected setting values into bytes and back. A byte-wise stream cipher is keyed by three
 * 16-bit constants that a settings store may override. Encipher and Decipher share one loop, which
 * differs only in which byte feeds the key update. Text is converted to and from the single-byte
 * code page by Qt's converter when the build has one and it reports no error, and otherwise by a
 * built-in table.
 */
#include "cipher.h"
#include "settings.h"
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

const QString TCipherKey::Section = QStringLiteral("Security");
const QString TCipherKey::StartKey = QStringLiteral("Cipher.Start");
const QString TCipherKey::MultiplierKey = QStringLiteral("Cipher.Multiplier");
const QString TCipherKey::AddendKey = QStringLiteral("Cipher.Addend");

// Each constant starts at its default and is replaced only when the store holds the key. The value
// read is cut to its low 16 bits, so 0x12345 would become 0x2345.
TCipherKey TCipherKey::Read(ISettings &settings)
{
    TCipherKey key;
    key.Start = quint16(settings.ReadInteger(Section, StartKey, key.Start));
    key.Multiplier = quint16(settings.ReadInteger(Section, MultiplierKey, key.Multiplier));
    key.Addend = quint16(settings.ReadInteger(Section, AddendKey, key.Addend));
    return key;
}

namespace {
// Example with the default key: Start 0x6B3D has high byte 0x6B, so plain 0x41 enciphers to 0x41
// XOR 0x6B = 0x2A. The key then becomes ((0x6B3D + 0x2A) * 0xC1A5 + 0x3F27) mod 65536 = 0x1F8A.
// Deciphering 0x2A feeds the same 0x2A into the update, so both directions walk the same key
// sequence.
QByteArray Run(const QByteArray &in, const TCipherKey &key, bool enciphering)
{
    QByteArray out(in.size(), Qt::Uninitialized);
    quint16 k = key.Start;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const quint8 b = quint8(in[i]);
        const quint8 o = quint8(b ^ quint8(k >> 8));
        out[i] = char(o);
        const quint8 c = enciphering ? o : b;
        // The sum and product are taken in 32 bits and cut back to 16, which equals the arithmetic
        // modulo 65536.
        k = quint16((quint32(k) + c) * key.Multiplier + key.Addend);
    }
    return out;
}

// Windows-1251, bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
const char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Bytes below 0x80 map to the same code point. 0xC0..0xFF run on from U+0410, so 0xC1 gives
// U+0411, and the bytes in between come from kHigh.
char16_t TableChar(quint8 b)
{
    if (b < 0x80)
        return b;
    if (b >= 0xC0)
        return char16_t(0x0410 + (b - 0xC0));
    return kHigh[b - 0x80];
}

const char *const kCodePage = "windows-1251";
} // namespace

QByteArray Encipher(const QByteArray &plain, const TCipherKey &key) { return Run(plain, key, true); }
QByteArray Decipher(const QByteArray &cipher, const TCipherKey &key) { return Run(cipher, key, false); }

QString FromAnsiTable(const QByteArray &bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes)
        s.append(QChar(TableChar(quint8(c))));
    return s;
}

QByteArray ToAnsiTable(const QString &text)
{
    // Built once, on first use, by inverting TableChar over the bytes 0x80..0xFF.
    static const QHash<char16_t, char> reverse = [] {
        QHash<char16_t, char> h;
        for (int b = 0x80; b < 0x100; ++b)
            h.insert(TableChar(quint8(b)), char(b));
        return h;
    }();
    QByteArray out;
    out.reserve(text.size());
    // Each UTF-16 unit gives exactly one byte, so the result has text.size() bytes. A unit found
    // in neither range becomes '?'.
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80)
            out.append(char(u));
        else
            out.append(reverse.value(u, '?'));
    }
    return out;
}

QByteArray ToAnsi(const QString &text)
{
    QStringEncoder enc(kCodePage);
    if (!enc.isValid())
        return ToAnsiTable(text);
    // The converter's replacement for unmappable characters differs between back-ends; the table
    // gives the same '?' everywhere, so only the result of a valid converter is used.
    QByteArray out = enc.encode(text);
    if (enc.hasError())
        return ToAnsiTable(text);
    return out;
}

QString FromAnsi(const QByteArray &bytes)
{
    QStringDecoder dec(kCodePage);
    if (!dec.isValid())
        return FromAnsiTable(bytes);
    QString out = dec.decode(bytes);
    if (dec.hasError())
        return FromAnsiTable(bytes);
    return out;
}
