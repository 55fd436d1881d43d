#include "startup.h"
#include "mainwindow.h"
#include "splash.h"
#include "db/analytics.h"
#include "db/errors.h"
#include "diagnostics/bugreport.h"
#include "diagnostics/crashhandler.h"
#include "diagnostics/exceptionmanager.h"
#include "diagnostics/updater.h"
#include "diagnostics/usageanalytics.h"
#include "db/connector.h"
#include "ui/messagedialog.h"
#include "ui/accessiblenames.h"
#include "ui/connectorwindows.h"
#include "ui/frmbase.h"
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QSocketNotifier>
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
Q_LOGGING_CATEGORY(lcWindows, "kelvaro.windows", QtWarningMsg)

// A termination request (logout, shutdown, kill, the session manager) ends the program the way its
// close button does, without the exit question: open dialogs are cancelled and windows closed, so
// settings are saved and the database closed on the normal path.
void EndForSession()
{
    TfrmMain::SetSessionEnding(true);
    while (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        modal->reject();
        if (modal->isVisible())
            break;
    }
    QApplication::closeAllWindows();
    QApplication::quit();
}

void QuitOnSessionEnd(QApplication &app)
{
    // The session manager asks to save before it ends the session: nobody will answer a question.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager &) {
        QMetaObject::invokeMethod(qApp, &EndForSession, Qt::QueuedConnection);
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] { TfrmMain::SetSessionEnding(true); });
}

// The signal handler only writes a byte; the event loop does the work.
#ifdef Q_OS_UNIX
int gSignalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &b, 1);
}

void QuitOnTerminationSignals(QApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char b;
        [[maybe_unused]] const ssize_t n = ::read(gSignalPipe[0], &b, 1);
        EndForSession();
    });
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}
#else
void QuitOnTerminationSignals(QApplication &) {}
#endif

// With QT_LOGGING_RULES="kelvaro.windows.info=true" every window the program shows is named on
// stderr, so a script or a test can tell the client reached its first window.
class TWindowReporter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            qCInfo(lcWindows).noquote() << "shown" << watched->objectName();
        return false;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer started;
    started.start();
    TKelvaroApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Кельваро"));
    InstallConnectorWindows();
    InstallUsageAnalytics();
    Connector().OnCheckUpdate = [] { CheckForUpdate(); };
    Connector().OnSendCrashReports = [] { SyncStoredReports(); };
    InstallCrashHandlers(TFileStorage::DefaultRoot());
    InstallWindowPlacement();
    InstallAccessibleNames();
    QuitOnTerminationSignals(app);
    QuitOnSessionEnd(app);
    if (lcWindows().isInfoEnabled())
        app.installEventFilter(new TWindowReporter(&app));
    try {
        std::unique_ptr<QWidget> frmMain = StartUp(DefaultStartupSteps(), started);
        if (!frmMain)
            return 0;
        frmMain->showMaximized();
        const int rc = app.exec();
        // The usage log goes out when the main window goes, before the connection closes.
        frmMain.reset();
        FlushAnalyticsQuietly();
        ReleaseAnalyticsManager();
        return rc;
    } catch (const std::exception &e) {
        CloseSplash();
        HandleException(e);
    }
    return 1;
}
