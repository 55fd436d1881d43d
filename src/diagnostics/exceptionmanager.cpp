/*
 * Turns unhandled errors into reports. HandleException first lets the connector try a
 * reconnection, and reports only errors that are not connection failures. Report builds the bug
 * report, shows the error window (or the test runner), records the user's screenshot choice and
 * the person, then hands the report to the exception manager. SyncStoredReports uploads kept
 * reports on a worker thread while the UI thread keeps serving events. TKelvaroApplication routes
 * exceptions from event delivery into these handlers.
 */
#include "exceptionmanager.h"
#include "bugreport.h"
#include "crashhandler.h"
#include "frmerror.h"
#include "access/person.h"
#include "db/connector.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include <QBuffer>
#include <QLoggingCategory>
#include <QPixmap>
#include <QThread>
#include <QWidget>
#include <boost/stacktrace.hpp>
#include <sstream>

Q_LOGGING_CATEGORY(lcExceptions, "kelvaro.exceptions")

namespace {

std::function<void(TfrmError &)> &Runner()
{
    // Empty unless SetErrorWindowRunner was called; Report then shows the window modally.
    static std::function<void(TfrmError &)> runner;
    return runner;
}

// A picture of the program's own active window only, never the rest of the screen.
QByteArray ProgramScreenshot(QWidget *parent)
{
    QWidget *w = parent ? parent->window() : QApplication::activeWindow();
    if (!w)
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    w->grab().save(&buffer, "PNG");
    return png;
}

void Report(const QString &message, QWidget *parent)
{
    std::ostringstream stack;
    stack << boost::stacktrace::stacktrace();
    const QString stackText = QString::fromStdString(stack.str());
    TBugReport report = MakeBugReport(message, stackText);
    // Grabbed before the error window exists, so the picture shows the window where the error
    // arose.
    const QByteArray screenshot = ProgramScreenshot(parent);
    bool include = false;
    try {
        TfrmError window(report, stackText, screenshot, parent);
        if (Runner())
            Runner()(window);
        else
            window.exec();
        // If the window throws, include stays false and the report is kept without a screenshot.
        include = window.IncludeScreenshot();
    } catch (const std::exception &e) {
        // Errors inside the error window are not themselves reported.
        qCWarning(lcExceptions).noquote() << "the error window failed:" << QString::fromUtf8(e.what());
    }
    report.SetField(QStringLiteral("Include ScreenShot"), include ? QStringLiteral("True") : QStringLiteral("False"));
    // Added after the window was built, so the window's General tab does not list it.
    report.SetField(QStringLiteral("PersonId"), QString::number(CurrentPerson().FPersonID));
    if (include)
        report.Screenshot = screenshot;
    if (!GetExceptionManager().Store(report))
        qCWarning(lcExceptions).noquote() << "a bug report could not be kept:" << message;
}

} // namespace

void SetErrorWindowRunner(std::function<void(TfrmError &)> runner)
{
    Runner() = std::move(runner);
}

void HandleException(const std::exception &error, QWidget *parent)
{
    const TReconnectOutcome outcome = Connector().TryReconnectOnError(error);
    const auto *k = dynamic_cast<const EKelvaroError *>(&error);
    // An EKelvaroError gives its own message; any other exception falls back to what(), read in
    // the local encoding.
    const QString message = k ? k->Message() : QString::fromLocal8Bit(error.what());
    if (outcome != TReconnectOutcome::NotAConnectionFailure) {
        // A lost connection is not a fault of the program: the notice tells the user to repeat.
        ShowError(TConnector::ReconnectNotice(outcome, message), parent);
        return;
    }
    Report(message, parent);
}

void HandleUnknownException(QWidget *parent)
{
    Report(QStringLiteral("Невідома помилка"), parent);
}

void SyncStoredReports()
{
    if (!Connector().isConnected())
        return;
    const QString root = TFileStorage::DefaultRoot();
    // Crash files become folders first, on this thread, so they go up in the same upload.
    CollectCrashDumps(root);
    TConnectionInfo info = Connector().ConnectionInfo();
    // The worker copies the connection info and opens a connection of its own under a fixed name.
    // That name is closed whether or not the upload threw.
    QThread *worker = QThread::create([info, root] {
        const QString name = QStringLiteral("kelvaro.bugreports");
        try {
            QSqlDatabase db = TConnector::OpenNamed(info, name, false);
            UploadStoredReports(db, root);
        } catch (const std::exception &e) {
            qCWarning(lcExceptions).noquote() << "uploading stored bug reports failed:" << QString::fromUtf8(e.what());
        }
        TConnector::CloseNamed(name);
    });
    worker->start();
    // Waiting in 50 ms slices while processing events keeps the window responsive until the upload
    // ends.
    while (!worker->wait(50))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    delete worker;
}

bool TKelvaroApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleException(e, QApplication::activeWindow());
    } catch (...) {
        HandleUnknownException(QApplication::activeWindow());
    }
    // Reached only after an exception was handled; the event then counts as not processed.
    return false;
}
