/*
 * Runs connection tests on a worker thread and hands every notification back to the thread the
 * object lives in, blocking the worker until that thread has run it. WaitProcessingEvents is the
 * caller's side that keeps those notifications running.
 */
#include "connectionthread.h"
#include "connector.h"
#include <QAtomicInteger>
#include <QEventLoop>
#include <QTimer>

TConnectionThread::TConnectionThread(QString conStr, int retryCount, QObject *parent)
    : QThread(parent), FConStr(std::move(conStr)), FMaxRetryCount(retryCount)
{
}

TConnectionThread::~TConnectionThread() { wait(); }

// When called from the worker, fn is queued with a blocking connection. If the owning thread is
// not handling events, the worker stays blocked. A std::exception's text goes to FLastError, and
// any throw gives false.
bool TConnectionThread::Notify(const std::function<void()> &fn)
{
    bool ok = true;
    const auto call = [&] {
        try {
            fn();
        } catch (const std::exception &e) {
            FLastError = QString::fromUtf8(e.what());
            ok = false;
        } catch (...) {
            ok = false;
        }
    };
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
    return ok;
}

void TConnectionThread::run()
{
    static QAtomicInteger<quint64> serial;
    // A counter shared by all instances gives each run its own connection name, so concurrent
    // tests never replace each other's connection.
    const QString name = QStringLiteral("kelvaro.test.%1").arg(serial.fetchAndAddRelaxed(1));
    if (FOnStart)
        Notify(FOnStart);
    // A retry count of 0 or less makes no try, and the handler hears false at once. Tries follow
    // each other without a pause.
    for (int retry = 1; retry <= FMaxRetryCount; ++retry) {
        if (FOnRetry)
            Notify([&] { FOnRetry(retry, FMaxRetryCount); });
        try {
            TConnector::TestConnection(FConStr, name, FMayCreate);
        } catch (const std::exception &e) {
            FLastError = QString::fromUtf8(e.what());
            continue;
        }
        // A failing success handler (the shared connection would not reopen) counts as a failed try.
        if (!FOnResult || Notify([&] { FOnResult(true, FConStr); }))
            return;
    }
    if (FOnResult)
        Notify([&] { FOnResult(false, QString()); });
}

void TConnectionThread::WaitProcessingEvents()
{
    // finished is connected before isFinished is checked again, so an end that comes just before
    // exec cannot be missed. The 500 ms timer bounds each wait anyway.
    while (!isFinished()) {
        QEventLoop loop;
        connect(this, &QThread::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        if (isFinished())
            break;
        loop.exec();
    }
    wait();
}
