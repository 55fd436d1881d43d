/*
 * Builds crash reports and stores each one through the first storage that is available and accepts
 * it, trying them in descending Priority(): database, disk folder, then the null storage.
 * MakeBugReport fills the header fields and the full text. TFileStorage writes one folder per
 * report with an INI info file, the text and an optional screenshot, and Load reads the same keys
 * back. UploadStoredReports later moves those folders into the database, deleting each one only
 * once it has been inserted.
 */
#include "bugreport.h"
#include "environment.h"
#include "db/analytics.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/datapaths.h"
#include "ui/frmbase.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSettings>
#include <QUuid>
#include <algorithm>

Q_LOGGING_CATEGORY(lcBugReport, "kelvaro.bugreport")

namespace {

// This variant has a Data column for the screenshot. The one below leaves that column out.
const QString &sqlWithData = KELVARO_SQL("BugReport.InsertWithData",
    " INSERT INTO BugReport(InstanceID, AppName, Version, OSInfo, PersonID, Data, Report, ExceptionMsg)"
    " VALUES(:InstanceID, :AppName, :Version, :OSInfo, :PersonID, :Data, :Report, :ExceptionMsg)");
const QString &sqlWithoutData = KELVARO_SQL("BugReport.Insert",
    " INSERT INTO BugReport(InstanceID, AppName, Version, OSInfo, PersonID, Report, ExceptionMsg)"
    " VALUES(:InstanceID, :AppName, :Version, :OSInfo, :PersonID, :Report, :ExceptionMsg)");

// Only these header keys survive the file round trip; any other field set by MakeBugReport reaches
// the file only inside the report text. MakeBugReport does not set "Include ScreenShot" or
// "PersonId".
const QStringList kInfoKeys = {QStringLiteral("executable"),       QStringLiteral("version"),
                               QStringLiteral("exception message"), QStringLiteral("operating system"),
                               QStringLiteral("Include ScreenShot"), QStringLiteral("PersonId")};
const QString kInfoFile = QStringLiteral("BugReportInfo.txt");
const QString kTextFile = QStringLiteral("BugReport.txt");
const QString kScreenFile = QStringLiteral("Screen.png");

bool WriteFile(const QString &path, const QByteArray &data)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write never
    // leaves a partial file at path.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString TBugReport::Field(const QString &name) const
{
    for (const auto &f : Header)
        if (f.first == name)
            return f.second;
    return {};
}

void TBugReport::SetField(const QString &name, const QString &value)
{
    for (auto &f : Header)
        if (f.first == name) {
            f.second = value;
            return;
        }
    Header.append({name, value});
}

TBugReport MakeBugReport(const QString &message, const QString &stackText)
{
    using namespace KelvaroEnvironment;
    TBugReport r;
    r.SetField(QStringLiteral("executable"), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    r.SetField(QStringLiteral("version"), ProgramVersion());
    r.SetField(QStringLiteral("operating system"), OsDescription());
    r.SetField(QStringLiteral("exception message"), message);
    r.SetField(QStringLiteral("MDAC version"), DataAccessVersion());
    r.SetField(QStringLiteral("locale info language"), UserLanguage());
    r.SetField(QStringLiteral("system language"), SystemLanguage());
    r.SetField(QStringLiteral("app format Settings"), AppFormatText());
    r.SetField(QStringLiteral("os format Settings"), OsFormatText());
    QString text;
    // Each field becomes a "name: value" line, then a blank line, "call stack:" and the stack. For
    // example, message "x" gives the line "exception message: x".
    for (const auto &f : r.Header)
        text += f.first + QStringLiteral(": ") + f.second + QLatin1Char('\n');
    r.Text = text + QStringLiteral("\ncall stack:\n") + stackText;
    return r;
}

bool TDBStorage::IsAvailable() const
{
    // FConnection may be empty; it is then never called, and the default QSqlDatabase is invalid,
    // so the storage reports itself unavailable.
    const QSqlDatabase db = FConnection ? FConnection() : QSqlDatabase();
    return db.isValid() && db.isOpen();
}

void TDBStorage::Save(QSqlDatabase db, const TBugReport &report)
{
    // The screenshot is sent only when the flag is set and there are bytes; otherwise the
    // statement without Data is used.
    const bool withData = report.IncludeScreenshot() && !report.Screenshot.isEmpty();
    TQuery q(db);
    q.SetSQL(withData ? sqlWithData : sqlWithoutData);
    q.Param(QStringLiteral("InstanceID"), WorkstationInstanceId())
        .Param(QStringLiteral("AppName"), report.Field(QStringLiteral("executable")))
        .Param(QStringLiteral("Version"), report.Field(QStringLiteral("version")))
        .Param(QStringLiteral("OSInfo"), report.Field(QStringLiteral("operating system")))
        .Param(QStringLiteral("PersonID"), report.Field(QStringLiteral("PersonId")))
        .Param(QStringLiteral("Report"), report.Text)
        .Param(QStringLiteral("ExceptionMsg"), report.Field(QStringLiteral("exception message")));
    if (withData)
        q.Param(QStringLiteral("Data"), report.Screenshot);
    q.ExecSQL();
}

bool TDBStorage::Store(const TBugReport &report)
{
    if (!IsAvailable())
        return false;
    try {
        Save(FConnection(), report);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcBugReport).noquote() << "storing a bug report in the database failed:" << QString::fromUtf8(e.what());
        return false;
    }
}

bool TFileStorage::Store(const TBugReport &report)
{
    // Each report gets a fresh folder named by a random GUID, so the name order used when
    // uploading does not follow the storing order.
    const QString folder = QDir(FRoot).filePath(QUuid::createUuid().toString(QUuid::WithBraces));
    if (!QDir().mkpath(folder))
        return false;
    // mkpath has created the root if it was missing; only the root is restricted to its owner
    // here, not the report folder.
    QFile::setPermissions(FRoot, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        // The block destroys the QSettings before the other files are written, and the status
        // after sync catches a failed INI write.
        QSettings info(QDir(folder).filePath(kInfoFile), QSettings::IniFormat);
        for (const QString &key : kInfoKeys)
            info.setValue(QStringLiteral("BugReportInfo/") + key, report.Field(key));
        info.setValue(QStringLiteral("SETTINGS/Storage.Version"), QStringLiteral("2.0"));
        info.sync();
        if (info.status() != QSettings::NoError)
            return false;
    }
    // A failed screenshot write returns false before the text file is written.
    if (report.IncludeScreenshot() && !report.Screenshot.isEmpty()
        && !WriteFile(QDir(folder).filePath(kScreenFile), report.Screenshot))
        return false;
    return WriteFile(QDir(folder).filePath(kTextFile), report.Text.toUtf8());
}

TBugReport TFileStorage::Load(const QString &folder)
{
    TBugReport r;
    const QString infoPath = QDir(folder).filePath(kInfoFile);
    // With no info file every key is still set, to an empty value, so the header has the same
    // fields either way.
    if (QFileInfo::exists(infoPath)) {
        QSettings info(infoPath, QSettings::IniFormat);
        for (const QString &key : kInfoKeys)
            r.SetField(key, info.value(QStringLiteral("BugReportInfo/") + key).toString());
    } else {
        for (const QString &key : kInfoKeys)
            r.SetField(key, QString());
    }
    r.Text = QString::fromUtf8(ReadFile(QDir(folder).filePath(kTextFile)));
    // The screenshot is read only when the loaded flag asks for it.
    if (r.IncludeScreenshot())
        r.Screenshot = ReadFile(QDir(folder).filePath(kScreenFile));
    return r;
}

QString TFileStorage::DefaultRoot()
{
    return QDir(UserDataDir()).filePath(QStringLiteral("CrashReports"));
}

void TExceptionManager::AddStorage(IExceptionStoragePtr storage)
{
    FStorages.append(std::move(storage));
    // stable_sort keeps storages with equal priority in the order they were added.
    std::stable_sort(FStorages.begin(), FStorages.end(),
                     [](const IExceptionStoragePtr &a, const IExceptionStoragePtr &b) { return a->Priority() > b->Priority(); });
}

bool TExceptionManager::Store(const TBugReport &report) const
{
    for (const IExceptionStoragePtr &s : FStorages)
        if (s->IsAvailable() && s->Store(report))
            return true;
    return false;
}

TExceptionManager &GetExceptionManager()
{
    // Built once, on first call. The database storage asks the connector for its connection at
    // each store, so it follows whatever connection is current.
    static TExceptionManager manager = [] {
        TExceptionManager m;
        m.AddStorage(std::make_shared<TDBStorage>([] { return Connector().Database(); }));
        m.AddStorage(std::make_shared<TFileStorage>(TFileStorage::DefaultRoot()));
        m.AddStorage(std::make_shared<TNullStorage>());
        return m;
    }();
    return manager;
}

int UploadStoredReports(QSqlDatabase db, const QString &root)
{
    const QDir dir(root);
    if (!dir.exists())
        return 0;
    int uploaded = 0;
    // Each subfolder is uploaded on its own, so one failure does not stop the rest.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = dir.filePath(name);
        try {
            TDBStorage::Save(db, TFileStorage::Load(folder));
        } catch (const std::exception &e) {
            // Kept for the next connection: a report is deleted only once it is in the database.
            qCWarning(lcBugReport).noquote() << "uploading" << name << "failed:" << QString::fromUtf8(e.what());
            continue;
        }
        // Reached only after Save returned; the result of the removal is not checked before
        // counting.
        QDir(folder).removeRecursively();
        ++uploaded;
    }
    return uploaded;
}
