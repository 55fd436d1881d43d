#pragma once
// Bug reports and where they are kept: straight in the database's BugReport table when connected,
// otherwise a folder of files under the user's data folder that is uploaded after the next
// connection. A report carries the error, the program and the workstation, never a password, a secret
// phrase or record content; the screenshot only when the user ticks it.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

struct TBugReport {
    QList<QPair<QString, QString>> Header; // ordered fields: "executable", "version", ...
    QString Text;                          // the full report text
    QByteArray Screenshot;                 // PNG; kept only when "Include ScreenShot" is "True"

    QString Field(const QString &name) const;
    void SetField(const QString &name, const QString &value);
    bool IncludeScreenshot() const { return Field(QStringLiteral("Include ScreenShot")) == QLatin1String("True"); }
};

// The report of an error: the header fields of the program and the workstation, the message and the
// call stack as text.
TBugReport MakeBugReport(const QString &message, const QString &stackText);

class IExceptionStorage {
public:
    virtual ~IExceptionStorage() = default;
    virtual bool Store(const TBugReport &report) = 0;
    virtual bool IsAvailable() const = 0;
    virtual int Priority() const = 0;
};
using IExceptionStoragePtr = std::shared_ptr<IExceptionStorage>;

class TDBStorage : public IExceptionStorage {
public:
    using TConnectionSource = std::function<QSqlDatabase()>;
    explicit TDBStorage(TConnectionSource connection) : FConnection(std::move(connection)) {}
    // False when not connected or the insert fails (the next storage keeps the report then).
    bool Store(const TBugReport &report) override;
    bool IsAvailable() const override;
    int Priority() const override { return 20; }
    // Inserts one report; throws EDatabaseError when the database refuses.
    static void Save(QSqlDatabase db, const TBugReport &report);

private:
    TConnectionSource FConnection;
};

class TFileStorage : public IExceptionStorage {
public:
    explicit TFileStorage(QString root) : FRoot(std::move(root)) {}
    bool Store(const TBugReport &report) override;
    bool IsAvailable() const override { return true; }
    int Priority() const override { return 10; }
    // A report folder as it was written; missing files and keys read as empty.
    static TBugReport Load(const QString &folder);
    // "CrashReports" in the user's data folder.
    static QString DefaultRoot();

private:
    QString FRoot;
};

class TNullStorage : public IExceptionStorage {
public:
    bool Store(const TBugReport &) override { return false; }
    bool IsAvailable() const override { return true; }
    int Priority() const override { return 0; }
};

class TExceptionManager {
public:
    void AddStorage(IExceptionStoragePtr storage);
    // Offers the report to the storages by descending priority; true when one kept it.
    bool Store(const TBugReport &report) const;
    const QList<IExceptionStoragePtr> &Storages() const { return FStorages; }

private:
    QList<IExceptionStoragePtr> FStorages;
};

// The program's manager: database, files, nothing.
TExceptionManager &GetExceptionManager();

// Uploads every stored report folder over the given connection; a folder is deleted only after its
// row is stored, so a failed upload keeps it for the next time. Returns the number uploaded.
int UploadStoredReports(QSqlDatabase db, const QString &root);
