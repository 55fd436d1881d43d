/*
 * Fills the connector's usage and first-run hooks with calls into the analytics manager. Each
 * usage event is added and flushed at once. A first run records system, data-access, screen and
 * version facts, then flushes once at the end.
 */
#include "usageanalytics.h"
#include "environment.h"
#include "db/analytics.h"
#include "db/connector.h"
#include "ui/frmbase.h"
#include <QGuiApplication>
#include <QScreen>

QString OsInfoText()
{
    using namespace KelvaroEnvironment;
    return QStringLiteral("OS:") + OsDescription() + QStringLiteral("| FormatLang: ") + UserLanguage()
        + QStringLiteral("| SystemLang:") + SystemLanguage() + QStringLiteral("| OSfmtSettings:") + OsFormatText()
        + QStringLiteral("| AppfmtSettings:") + AppFormatText();
}

void RecordFirstRun()
{
    IAnalyticsManager &log = AnalyticsManager();
    log.AddAction(QStringLiteral("OS Info"), OsInfoText());
    log.AddAction(QStringLiteral("MDAC Version"), KelvaroEnvironment::DataAccessVersion());
    // Without a primary screen the two screen entries are skipped and the rest are still recorded.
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
    // The lambdas capture nothing and fetch the manager on every call.
    con.OnUsageEvent = [](const QString &event, const QString &value) {
        AnalyticsManager().AddAction(event, value);
        AnalyticsManager().Flush();
    };
    con.OnFirstRun = [] { RecordFirstRun(); };
}
