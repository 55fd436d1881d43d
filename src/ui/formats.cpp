#include "formats.h"
#include <QVariant>
#include <cmath>

namespace KelvaroFormats {

QLocale Locale()
{
    QLocale l(QLocale::Ukrainian, QLocale::Ukraine);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

void Apply()
{
    QLocale::setDefault(Locale());
}

QString FormatDate(const QDate &date)
{
    return date.isValid() ? date.toString(DateFormat) : QString();
}

QString FormatShortTime(const QTime &time)
{
    return time.isValid() ? time.toString(ShortTimeFormat) : QString();
}

QString FormatLongTime(const QTime &time)
{
    return time.isValid() ? time.toString(LongTimeFormat) : QString();
}

QDate ParseDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 10)
        return {};
    return QDate::fromString(t, DateFormat);
}

QString FormatFloat(double value)
{
    // Whole numbers (ranks, counts, most points) are the common case in grids, and printing them as
    // integers is several times cheaper; 'g' with 15 digits prints them the same way below 1e15.
    if (std::abs(value) < 1e15 && value == std::trunc(value) && !(value == 0 && std::signbit(value)))
        return QString::number(static_cast<qint64>(value));
    QString s = QString::number(value, 'g', 15);
    s.replace(u'.', DecimalSeparator);
    return s;
}

double ParseFloat(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(DecimalSeparator, u'.');
    bool good = false;
    double v = 0;
    // Only plain decimal notation: digits, one separator, an optional leading sign.
    static const QString allowed = QStringLiteral("0123456789.+-");
    bool plain = !t.isEmpty();
    for (QChar c : t)
        if (!allowed.contains(c))
            plain = false;
    if (plain)
        v = QLocale::c().toDouble(t, &good);
    if (good && !std::isfinite(v))
        good = false;
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

QDate DateFromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate();
    case QMetaType::QDateTime: return value.toDateTime().date();
    default: break;
    }
    const QString s = value.toString().trimmed();
    if (s.isEmpty())
        return {};
    const QDate own = ParseDate(s.left(10));
    if (own.isValid())
        return own;
    return QDate::fromString(s.left(10), Qt::ISODate);
}

} // namespace KelvaroFormats
