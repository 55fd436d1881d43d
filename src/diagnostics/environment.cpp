/*
 * Builds the workstation facts that bug reports and the usage log record. These are the
 * operating-system line, the language names, and one-line texts of the number, date and time
 * formats, both of the system locale and of the program's fixed formats.
 */
#include "environment.h"
#include "ui/formats.h"
#include <QLocale>
#include <QSysInfo>

namespace {

QString FormatText(const QString &decimal, const QString &date, const QString &time, const QString &shortDate,
                   const QString &shortTime, const QString &longTime)
{
    return QStringLiteral(" DecimalSeparator: %1; DateSeparator: %2; TimeSeparator: %3; ShortDateFormat: %4;"
                          " ShortTimeFormat: %5; LongTimeFormat: %6;")
        .arg(decimal, date, time, shortDate, shortTime, longTime);
}

// Returns the first character that is neither a letter nor a quote. "dd.MM.yyyy" gives "." and
// "HH:mm" gives ":"; a format with no such character gives an empty string.
QString FirstSeparator(const QString &format)
{
    for (const QChar c : format)
        if (!c.isLetter() && c != u'\'')
            return QString(c);
    return {};
}

// The program installs its own default locale, so the environment's comes from the system locale.
QString LanguageName()
{
    const QString name = QLocale::languageToString(QLocale::system().language());
    return name.isEmpty() ? QStringLiteral("<null>") : name;
}

} // namespace

namespace KelvaroEnvironment {

QString OsDescription()
{
    // Gives the product name, kernel version and CPU architecture, then the pointer width in bits
    // from QSysInfo::WordSize.
    return QStringLiteral("%1 %2 (%3, %4-bit)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture())
        .arg(QSysInfo::WordSize);
}

QString UserLanguage() { return LanguageName(); }
// Both language functions read the same system locale, so they return the same name.
QString SystemLanguage() { return LanguageName(); }

QString OsFormatText()
{
    const QLocale l = QLocale::system();
    const QString shortDate = l.dateFormat(QLocale::ShortFormat);
    const QString shortTime = l.timeFormat(QLocale::ShortFormat);
    // The date and time separators are taken from the short formats; the decimal point comes
    // straight from the locale.
    return FormatText(l.decimalPoint(), FirstSeparator(shortDate), FirstSeparator(shortTime), shortDate, shortTime,
                      l.timeFormat(QLocale::LongFormat));
}

QString AppFormatText()
{
    using namespace KelvaroFormats;
    return FormatText(QString(DecimalSeparator), QString(DateSeparator), QString(TimeSeparator), DateFormat,
                      ShortTimeFormat, LongTimeFormat);
}

// Always returns the fixed not-found text.
QString DataAccessVersion() { return QStringLiteral("<Reg. key not found>"); }

} // namespace KelvaroEnvironment
