#pragma once
// Tests a connection string in the background a given number of times. The thread opens a
// connection of its own (Qt connections belong to the thread that made them) and never touches the
// shared one; its notifications run on the thread that created it while the worker waits for them,
// so they may touch windows and the shared connection.
#include <QString>
#include <QThread>
#include <functional>

class TConnectionThread : public QThread {
    Q_OBJECT
public:
    using TStartEvent = std::function<void()>;
    using TRetryEvent = std::function<void(int RetryCount, int MaxRetryCount)>;
    using TResultEvent = std::function<void(bool Result, const QString &ConnStr)>;

    TConnectionThread(QString conStr, int retryCount, QObject *parent = nullptr);
    ~TConnectionThread() override;

    // An embedded file that does not exist is created by a successful try (false: the try fails).
    bool FMayCreate = true;
    // Attach before start(); an empty slot is skipped.
    TStartEvent FOnStart;
    TRetryEvent FOnRetry;
    TResultEvent FOnResult;

    // Waits until the thread has finished, in steps of at most 500 ms, handling the pending events of
    // the calling thread in between (notifications arrive as such events).
    void WaitProcessingEvents();

    // The message of the last failed try (for the log; never contains the password).
    QString LastError() const { return FLastError; }

protected:
    void run() override;

private:
    // Runs fn on the creating thread and waits; false when it threw.
    bool Notify(const std::function<void()> &fn);

    QString FConStr;
    int FMaxRetryCount;
    QString FLastError;
};
