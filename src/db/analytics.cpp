/*
 * Collects usage actions in memory and writes them as Statistic rows. The model keeps name/value
 * items with counts, plus running timers keyed by StartAction's keys. StopAction and CancelAction
 * turn a timer into a ".WorkTime" item. The attached storage inserts one row per item on Flush or
 * in the destructor. One model per run lives behind AnalyticsManager until ReleaseAnalyticsManager
 * drops it, and TAnalyticsTiming brackets a scope with a start and a stop.
 */
#include "analytics.h"
#include "connector.h"
#include "query.h"
#include "settings.h"
#include "statementcatalogue.h"
#include "kelvaro_version.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUuid>
#include <exception>

Q_LOGGING_CATEGORY(lcAnalytics, "kelvaro.analytics")

namespace {

const QString &sqlInsert = KELVARO_SQL("Analytics.Insert",
    " INSERT INTO Statistic(InstanceID, AppName, Version, ActionCount, Action, Value) VALUES (:InstanceID, :AppName,"
    " :Version, :ActionCount,:Action, :Value)");

// Compares two strings of equal length character by character, lowering only characters below 128:
// "Save" and "SAVE" match, "É" and "é" do not.
bool SameText(const QString &a, const QString &b)
{
    // Case is ignored for ASCII letters only, as the log always compared.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x.unicode() < 128)
            x = x.toLower();
        if (y.unicode() < 128)
            y = y.toLower();
        if (x != y)
            return false;
    }
    return true;
}

// A function-local static, so the manager exists only once AnalyticsManager creates it, and
// ReleaseAnalyticsManager can reset it to empty.
std::shared_ptr<IAnalyticsManager> &Manager()
{
    static std::shared_ptr<IAnalyticsManager> manager;
    return manager;
}

QString ProgramVersionText()
{
    return QStringLiteral("%1 [%2]").arg(QStringLiteral(KELVARO_VERSION),
                                         sizeof(void *) == 8 ? QStringLiteral("x64") : QStringLiteral("x32"));
}

} // namespace

TAnalyticsModel::TAnalyticsModel(IAnalyticsStoragePtr storage) : FAnalyticsStorage(std::move(storage))
{
    if (FAnalyticsStorage)
        FAnalyticsStorage->Attach(*this);
}

TAnalyticsModel::~TAnalyticsModel()
{
    if (!FAnalyticsStorage)
        return;
    try {
        FAnalyticsStorage->Store(*this);
    } catch (const std::exception &e) {
        qCWarning(lcAnalytics).noquote() << "storing the usage log failed:" << QString::fromUtf8(e.what());
    }
}

// Looks for the first item whose name matches, ignoring ASCII case. An equal value raises its
// count by one; any other value, or no match, appends a new item with count 1.
void TAnalyticsModel::AddAction(const QString &name, const QString &value)
{
    for (const IAnalyticsItemPtr &item : FAnalyticsList) {
        if (!SameText(item->Name(), name))
            continue;
        // Only the first item of a name accumulates; another value makes a new item.
        if (SameText(item->Value(), value)) {
            item->SetActionCount(item->ActionCount() + 1);
            return;
        }
        break;
    }
    FAnalyticsList.append(std::make_shared<TAnalyticsItem>(name, value));
}

// When Store throws, Clear is not reached and the items stay for a later flush.
void TAnalyticsModel::Flush()
{
    if (FAnalyticsStorage)
        FAnalyticsStorage->Store(*this);
    Clear();
}

QString TAnalyticsModel::StartAction(const QString &name)
{
    // The key is the name, an underscore and a fresh braced upper-case UUID, so timings of the
    // same name running together keep separate timers.
    const QString key = QStringLiteral("%1_%2").arg(name, QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
    QElapsedTimer timer;
    timer.start();
    FTracking.insert(key, timer);
    return key;
}

// An unknown or already finished key records the untracked text as the value of the plain name and
// returns false. A known key removes its timer and records the prefix plus the elapsed time under
// name + ".WorkTime".
bool TAnalyticsModel::Finish(const QString &name, const QString &key, const QString &untracked, const QString &prefix)
{
    const auto it = FTracking.find(key);
    if (it == FTracking.end()) {
        AddAction(name, untracked);
        return false;
    }
    const qint64 elapsed = it->elapsed();
    FTracking.erase(it);
    AddAction(name + QStringLiteral(".WorkTime"), prefix + AnalyticsTimeText(elapsed));
    return true;
}

void TAnalyticsModel::StopAction(const QString &name, const QString &key)
{
    Finish(name, key, QStringLiteral("Failed to stop this action. It is not cantain in tracking list"), QString());
}

void TAnalyticsModel::CancelAction(const QString &name, const QString &key)
{
    Finish(name, key, QStringLiteral("Failed to Cancel this action. It is not cantain in tracking list"),
           QStringLiteral("Action Canceled."));
}

bool TDBAnalyticsStorage::Store(IAnalyticsManager &manager)
{
    // The connection source is called at each store, so an empty source or a closed connection
    // makes the store return false without writing.
    const QSqlDatabase db = FConnection ? FConnection() : QSqlDatabase();
    if (!db.isValid() || !db.isOpen())
        return false;
    if (manager.Count() == 0)
        return false;
    TQuery q(db);
    q.SetSQL(sqlInsert);
    // Instance, program file name and version are the same for every row, so they are worked out
    // once per store.
    const QString instance = WorkstationInstanceId();
    const QString app = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString version = ProgramVersionText();
    for (int i = 0; i < manager.Count(); ++i) {
        const IAnalyticsItemPtr item = manager.Items(i);
        q.ClearParams();
        q.Param(QStringLiteral("InstanceID"), instance)
            .Param(QStringLiteral("AppName"), app)
            .Param(QStringLiteral("Version"), version)
            .Param(QStringLiteral("ActionCount"), item->ActionCount())
            .Param(QStringLiteral("Action"), item->Name())
            .Param(QStringLiteral("Value"), item->Value());
        q.ExecSQL();
    }
    return true;
}

IAnalyticsManager &AnalyticsManager()
{
    std::shared_ptr<IAnalyticsManager> &m = Manager();
    if (!m)
        m = std::make_shared<TAnalyticsModel>(std::make_shared<TDBAnalyticsStorage>([] { return Connector().Database(); }));
    return *m;
}

void ReleaseAnalyticsManager()
{
    Manager().reset();
}

void FlushAnalyticsQuietly()
{
    try {
        AnalyticsManager().Flush();
    } catch (const std::exception &e) {
        qCWarning(lcAnalytics).noquote() << "writing the usage log failed:" << QString::fromUtf8(e.what());
    }
}

QString AnalyticsTimeText(qint64 milliseconds)
{
    // Whole days are dropped before the split: 90061001 ms is one day plus 3661001 ms, which gives
    // "1:1:1 1".
    const qint64 dayPart = milliseconds % (24LL * 3600 * 1000);
    return QStringLiteral("%1:%2:%3 %4")
        .arg(dayPart / 3600000)
        .arg(dayPart / 60000 % 60)
        .arg(dayPart / 1000 % 60)
        .arg(dayPart % 1000);
}

// FExceptions is the number of exceptions in flight at construction; the destructor compares
// against it to tell an exception leaving this scope from one already active around it.
TAnalyticsTiming::TAnalyticsTiming(QString name) : FName(std::move(name)), FExceptions(std::uncaught_exceptions())
{
    try {
        // If starting fails, the key stays empty and the destructor does nothing.
        FKey = AnalyticsManager().StartAction(FName);
    } catch (const std::exception &e) {
        qCWarning(lcAnalytics).noquote() << "starting a timing failed:" << QString::fromUtf8(e.what());
    }
}

TAnalyticsTiming::~TAnalyticsTiming()
{
    if (FKey.isEmpty())
        return;
    try {
        if (std::uncaught_exceptions() > FExceptions)
            AnalyticsManager().CancelAction(FName, FKey);
        else
            AnalyticsManager().StopAction(FName, FKey);
    } catch (...) {
        // The log must not turn an operation's own failure into a termination.
    }
}

QString WorkstationInstanceId()
{
    TSettingsPtr settings = OpenRegistrySettings();
    const QString section = QStringLiteral("Diagnostics"), name = QStringLiteral("InstanceKey");
    QString key = settings->ReadString(section, name, QString());
    // A missing or shorter key is replaced by 32 random bytes, filled as 8 32-bit words and stored
    // as 64 hex characters.
    if (key.size() < 32) {
        QByteArray random(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
        key = QString::fromLatin1(random.toHex());
        settings->WriteString(section, name, key);
    }
    QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.isEmpty())
        machine = QSysInfo::machineHostName().toUtf8();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(machine, QByteArray::fromHex(key.toLatin1()), QCryptographicHash::Sha256).toHex());
}
