#include "usageanalytics.h"
#include "db/analytics.h"
#include "db/connector.h"
#include "ui/formats.h"
#include "ui/frmbase.h"
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSysInfo>

namespace {

QString FormatText(const QString &decimal, const QString &date, const QString &time, const QString &shortDate,
                   const QString &shortTime, const QString &longTime)
{
    return QStringLiteral(" DecimalSeparator: %1; DateSeparator: %2; TimeSeparator: %3; ShortDateFormat: %4;"
                          " ShortTimeFormat: %5; LongTimeFormat: %6;")
        .arg(decimal, date, time, shortDate, shortTime, longTime);
}

QString LocaleFormatText(const QLocale &l)
{
    const QString shortDate = l.dateFormat(QLocale::ShortFormat);
    const QString shortTime = l.timeFormat(QLocale::ShortFormat);
    auto firstNonLetter = [](const QString &format) {
        for (const QChar c : format)
            if (!c.isLetter() && c != u'\'')
                return QString(c);
        return QString();
    };
    return FormatText(l.decimalPoint(), firstNonLetter(shortDate), firstNonLetter(shortTime), shortDate, shortTime,
                      l.timeFormat(QLocale::LongFormat));
}

} // namespace

QString OsInfoText()
{
    // The program installs its own default locale, so the user's and the system's formats both come
    // from the environment's locale here.
    const QLocale system = QLocale::system();
    const QString os = QStringLiteral("%1 %2 (%3, %4-bit)")
                           .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture())
                           .arg(QSysInfo::WordSize);
    const QString userLanguage = QLocale::languageToString(system.language());
    using namespace KelvaroFormats;
    return QStringLiteral("OS:") + os + QStringLiteral("| FormatLang: ")
        + (userLanguage.isEmpty() ? QStringLiteral("<null>") : userLanguage) + QStringLiteral("| SystemLang:")
        + QLocale::languageToString(system.language()) + QStringLiteral("| OSfmtSettings:") + LocaleFormatText(system)
        + QStringLiteral("| AppfmtSettings:")
        + FormatText(QString(DecimalSeparator), QString(DateSeparator), QString(TimeSeparator), DateFormat,
                     ShortTimeFormat, LongTimeFormat);
}

void RecordFirstRun()
{
    IAnalyticsManager &log = AnalyticsManager();
    log.AddAction(QStringLiteral("OS Info"), OsInfoText());
    // The data-access registry key exists only on one platform; elsewhere it is reported missing.
    log.AddAction(QStringLiteral("MDAC Version"), QStringLiteral("<Reg. key not found>"));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        log.AddAction(QStringLiteral("Screen.Resolution"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        log.AddAction(QStringLiteral("Screen.PixelsPerInch"), QString::number(qRound(screen->logicalDotsPerInch())));
    }
    log.AddAction(QStringLiteral("App.FirstRun"), QStringLiteral("NewVer:%1").arg(ProgramVersion()));
    log.Flush();
}

void InstallUsageAnalytics()
{
    TConnector &con = Connector();
    con.OnUsageEvent = [](const QString &event, const QString &value) {
        AnalyticsManager().AddAction(event, value);
        AnalyticsManager().Flush();
    };
    con.OnFirstRun = [] { RecordFirstRun(); };
}
