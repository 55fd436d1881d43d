#pragma once
// The usage log: named actions with a text value, counted when the same action repeats with the
// same value, timed operations, written as rows of the Statistic table when a caller flushes.
// Nothing of it is shown to the user, and a failure to record or write it never stops the work
// that triggered it (callers flush through FlushAnalyticsQuietly).
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

class IAnalyticsItem {
public:
    virtual ~IAnalyticsItem() = default;
    virtual QString Name() const = 0;
    virtual void SetName(const QString &name) = 0;
    virtual QString Value() const = 0;
    virtual void SetValue(const QString &value) = 0;
    virtual int ActionCount() const = 0;
    virtual void SetActionCount(int count) = 0;
};
using IAnalyticsItemPtr = std::shared_ptr<IAnalyticsItem>;

class IAnalyticsManager;

class IAnalyticsStorage {
public:
    virtual ~IAnalyticsStorage() = default;
    // True when at least one row was written; false when not connected or nothing was collected.
    virtual bool Store(IAnalyticsManager &manager) = 0;
    virtual void Attach(IAnalyticsManager &manager) = 0;
};
using IAnalyticsStoragePtr = std::shared_ptr<IAnalyticsStorage>;

class IAnalyticsManager {
public:
    virtual ~IAnalyticsManager() = default;
    virtual void AddAction(const QString &name, const QString &value) = 0;
    virtual int Count() const = 0;
    virtual IAnalyticsItemPtr Items(int index) const = 0;
    virtual void Clear() = 0;
    virtual void Flush() = 0;
    virtual QString StartAction(const QString &name) = 0;
    virtual void StopAction(const QString &name, const QString &key) = 0;
    virtual void CancelAction(const QString &name, const QString &key) = 0;
};
using IAnalyticsManagerPtr = std::shared_ptr<IAnalyticsManager>;

class TAnalyticsItem : public IAnalyticsItem {
public:
    TAnalyticsItem(QString name, QString value) : FName(std::move(name)), FValue(std::move(value)) {}
    QString Name() const override { return FName; }
    void SetName(const QString &name) override { FName = name; }
    QString Value() const override { return FValue; }
    void SetValue(const QString &value) override { FValue = value; }
    int ActionCount() const override { return FActionCount; }
    void SetActionCount(int count) override { FActionCount = count; }

private:
    QString FName;
    QString FValue;
    int FActionCount = 1;
};

class TAnalyticsModel : public IAnalyticsManager {
public:
    explicit TAnalyticsModel(IAnalyticsStoragePtr storage);
    // Stores what is still collected (without clearing); running timings are dropped.
    ~TAnalyticsModel() override;

    void AddAction(const QString &name, const QString &value) override;
    int Count() const override { return static_cast<int>(FAnalyticsList.size()); }
    IAnalyticsItemPtr Items(int index) const override { return FAnalyticsList.at(index); }
    void Clear() override { FAnalyticsList.clear(); }
    void Flush() override;
    QString StartAction(const QString &name) override;
    void StopAction(const QString &name, const QString &key) override;
    void CancelAction(const QString &name, const QString &key) override;

private:
    bool Finish(const QString &name, const QString &key, const QString &untracked, const QString &prefix);

    QList<IAnalyticsItemPtr> FAnalyticsList;
    QHash<QString, QElapsedTimer> FTracking;
    IAnalyticsStoragePtr FAnalyticsStorage;
};

class TDBAnalyticsStorage : public IAnalyticsStorage {
public:
    // The connection is asked for at every store, so a reconnection in between is followed and no
    // copy keeps a closed connection alive.
    using TConnectionSource = std::function<QSqlDatabase()>;
    explicit TDBAnalyticsStorage(TConnectionSource connection) : FConnection(std::move(connection)) {}
    bool Store(IAnalyticsManager &manager) override;
    void Attach(IAnalyticsManager &) override {}

private:
    TConnectionSource FConnection;
};

// The one manager of the run, on the shared connection; made at the first call.
IAnalyticsManager &AnalyticsManager();
// Drops the manager (it stores what is left); the next call makes a new one. Called at exit and by
// tests that reopen the shared connection.
void ReleaseAnalyticsManager();
// Flush that logs a failure instead of raising it.
void FlushAnalyticsQuietly();

// "%d:%d:%d %d": hours of the day (whole days dropped), minutes, seconds, milliseconds.
QString AnalyticsTimeText(qint64 milliseconds);

// Times one operation under a name: stopped when the scope ends normally, cancelled when it is left
// by an exception. Never raises from the log itself.
class TAnalyticsTiming {
public:
    explicit TAnalyticsTiming(QString name);
    ~TAnalyticsTiming();
    TAnalyticsTiming(const TAnalyticsTiming &) = delete;
    TAnalyticsTiming &operator=(const TAnalyticsTiming &) = delete;

private:
    QString FName;
    QString FKey;
    int FExceptions;
};

// The workstation's identity as the log and the bug reports carry it: a keyed hash (HMAC-SHA-256)
// of the machine's identity with a random key kept in the user's settings, never the raw value.
QString WorkstationInstanceId();
