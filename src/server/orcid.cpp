/*
 * Computes the ISO 7064 MOD 11-2 check character of an ORCID's first 15 digits and accepts an
 * identifier, bare or as an orcid.org address, only when its shape matches and its last character
 * equals that check character.
 */
#include "orcid.h"
#include <QRegularExpression>

QChar OrcidCheckCharacter(const QString &digits15)
{
    int total = 0;
    for (int i = 0; i < 15 && i < digits15.size(); ++i)
        total = (total + digits15[i].digitValue()) * 2;
    // Example: total % 11 of 1 gives (12 - 1) % 11 = 0, and of 2 gives 10, which is written as
    // 'X'.
    const int result = (12 - total % 11) % 11;
    return result == 10 ? QLatin1Char('X') : QChar(u'0' + result);
}

bool IsValidOrcid(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(?:https?://(?:www\\.)?orcid\\.org/)?(\\d{4})-(\\d{4})-(\\d{4})-(\\d{3}[\\dX])$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const QString digits = (m.captured(1) + m.captured(2) + m.captured(3) + m.captured(4)).toUpper();
    return digits[15] == OrcidCheckCharacter(digits.left(15));
}
