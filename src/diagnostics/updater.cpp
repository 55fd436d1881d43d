/*
 * Finds, fetches and installs program updates published in the SoftUpdate table. FindNewer reads
 * every row for the product, keeps only rows whose signature verifies with the configured key, and
 * offers the highest version if it is newer than the running one. Fetch writes that row's package
 * into an owner-only cache folder and checks it against the signed hash, and RunInstaller hands
 * the package to an installer command. CheckForUpdate runs all of this on a worker thread with a
 * read-only connection of its own. Dialog, analytics and splash steps go to the UI thread through
 * OnUiThread while that thread keeps processing events.
 */
#include "updater.h"
#include "db/analytics.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/settings.h"
#include "db/statementcatalogue.h"
#include "diagnostics/updatesignature.h"
#include "diagnostics/versionparser.h"
#include "ui/frmbase.h"
#include "ui/messagedialog.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

Q_LOGGING_CATEGORY(lcUpdate, "kelvaro.update")

namespace {

// Every row of the product, the latest first; the data stays on the server until one is chosen.
const QString &sqlPublished = KELVARO_SQL("Update.Published",
    "SELECT id, ClassP, Version, Hash, Signature FROM SoftUpdate WHERE ClassP = :ProgramName ORDER BY DateAdd desc, id desc");
// Queried separately, so only the chosen package's data is downloaded.
const QString &sqlData = KELVARO_SQL("Update.Data", "SELECT Data FROM SoftUpdate WHERE id = :ProductId");

const QString kPackageName = QStringLiteral("kelvaro-update.deb");

} // namespace

TUpdater::TUpdater(QSqlDatabase db, QString product, QString localVersion, QByteArray publicKey, QString folder)
    : FDb(std::move(db)), FProduct(std::move(product)), FLocalVersion(std::move(localVersion)),
      FPublicKey(std::move(publicKey)), FFolder(std::move(folder))
{
}

std::optional<TUpdateOffer> TUpdater::FindNewer()
{
    // A blank local version cannot be compared, so it raises an error rather than meaning "no
    // update".
    if (FLocalVersion.trimmed().isEmpty())
        throw EKelvaroError(QStringLiteral("Версія продукта не може бути пустою. Локальна: %1; Серверна: %2")
                                .arg(FLocalVersion, QString()));
    TQuery q(FDb);
    q.SetSQL(sqlPublished);
    q.Param(QStringLiteral("ProgramName"), FProduct);
    q.Open();
    // The publication time is not signed, so it cannot choose: the highest version whose signature
    // holds does (the signed text covers the version). Unsigned rows are passed over, never obeyed.
    std::optional<TUpdateOffer> best;
    for (; !q.Eof(); q.Next()) {
        TUpdateOffer offer;
        offer.Id = q.FieldByName(QStringLiteral("id")).toInt();
        offer.Version = q.FieldByName(QStringLiteral("Version")).toString().trimmed();
        offer.Hash = q.FieldByName(QStringLiteral("Hash")).toString().trimmed();
        offer.Signature = q.FieldByName(QStringLiteral("Signature")).toString();
        // A row without a version is passed over the same way as an unsigned one.
        if (offer.Version.isEmpty() || !IsSigned(offer)) {
            qCWarning(lcUpdate).noquote() << "update row" << offer.Id << "is not signed with the configured key; passed over";
            continue;
        }
        // A later row replaces best only when best's version is older. With equal versions the
        // first row, the latest published, stays. For example, signed 1.3.0, unsigned 1.4.0 and
        // signed 1.2.5 leave best at 1.3.0.
        if (!best || TVersionParser::Equal(best->Version, offer.Version) == TEqualState::vsOlder)
            best = offer;
    }
    // Continuing the example, a local 1.2.0 gets the 1.3.0 offer. A local 1.3.0 or newer gets
    // nothing, and so does any product with no signed row.
    if (!best || TVersionParser::Equal(FLocalVersion, best->Version) != TEqualState::vsOlder)
        return std::nullopt;
    return best;
}

bool TUpdater::IsSigned(const TUpdateOffer &offer) const
{
    return TUpdateSignature::Verify(FProduct, offer.Version, offer.Hash, offer.Signature, FPublicKey);
}

QString TUpdater::Fetch(const TUpdateOffer &offer)
{
    if (!QDir().mkpath(FFolder))
        throw EKelvaroError(QStringLiteral("Не вдалося створити теку оновлення: %1").arg(FFolder));
    // Only the owner may read or write the downloaded package.
    QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = QDir(FFolder).filePath(kPackageName);
    // A package already on disk with the signed digest is reused without querying its data.
    if (QFileInfo::exists(path) && FileSha256Hex(path).compare(offer.Hash, Qt::CaseInsensitive) == 0)
        return path;
    QFile::remove(path);
    TQuery q(FDb);
    q.SetSQL(sqlData);
    q.Param(QStringLiteral("ProductId"), offer.Id);
    q.Open();
    // The row may have been deleted between FindNewer and this query.
    if (q.IsEmpty())
        throw EKelvaroError(QStringLiteral("Пакет оновлення зник з бази даних"));
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves no partial package.
    if (!f.open(QIODevice::WriteOnly) || f.write(q.Field(0).toByteArray()) < 0 || !f.commit())
        throw EKelvaroError(QStringLiteral("Не вдалося записати пакет оновлення: %1").arg(path));
    // The signature covers the digest; what was written must be what was signed.
    if (FileSha256Hex(path).compare(offer.Hash, Qt::CaseInsensitive) != 0) {
        // A package that does not match is removed, so the next Fetch downloads it again.
        QFile::remove(path);
        throw EKelvaroError(QStringLiteral("Контрольна сума завантаженого пакета не збігається з підписаною"));
    }
    return path;
}

QStringList TUpdater::InstallerCommand()
{
    // The command comes from settings and is split like a shell line, so quoted arguments stay
    // whole.
    const QString text = OpenRegistrySettings()->ReadString(QStringLiteral("Update"), QStringLiteral("Installer"),
                                                            QStringLiteral("pkexec apt-get install -y --allow-downgrades"));
    return QProcess::splitCommand(text);
}

int TUpdater::RunInstaller(const QStringList &command, const QString &package)
{
    if (command.isEmpty())
        return -1;
    QProcess p;
    p.setProgram(command.first());
    // The package's absolute path is appended last. The default setting gives pkexec with the
    // arguments apt-get install -y --allow-downgrades followed by that path.
    p.setArguments(command.mid(1) << QFileInfo(package).absoluteFilePath());
    p.start();
    if (!p.waitForStarted(-1))
        return -1;
    p.waitForFinished(-1);
    // A crash or kill gives -1, as a failed start does; otherwise the result is the installer's
    // own exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString TUpdater::DownloadFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("update"));
}

namespace {

// Runs f on the user-interface thread and waits for it.
template <class F>
void OnUiThread(F f)
{
    // On the UI thread the function runs directly, since a blocking queued call to its own thread
    // would never return.
    if (QThread::currentThread() == qApp->thread())
        f();
    else
        QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
}

void RunUpdate()
{
    QElapsedTimer watch;
    watch.start();
    const QString name = QStringLiteral("kelvaro.update");
    TConnectionInfo info = Connector().ConnectionInfo();
    // The update check only reads, so its connection is opened read-only.
    info.FReadOnly = true;
    {
        // The inner scope ends the db handle and the updater before CloseNamed closes the named
        // connection.
        QSqlDatabase db = TConnector::OpenNamed(info, name, false);
        TSettingsPtr settings = OpenRegistrySettings();
        const QByteArray key = TUpdateSignature::KeyFromText(
            settings->ReadString(QStringLiteral("Update"), QStringLiteral("PublicKey"), QString()));
        // The product is the executable's file name, and the local version is the running
        // program's.
        TUpdater updater(db, QFileInfo(QCoreApplication::applicationFilePath()).fileName(), ProgramVersion(), key,
                         TUpdater::DownloadFolder());
        const std::optional<TUpdateOffer> offer = updater.FindNewer();
        if (offer) {
            bool agreed = false;
            OnUiThread([&] {
                AnalyticsManager().AddAction(QStringLiteral("Updater.Start"),
                                             QStringLiteral("CurVer: %1; NewVer:%2").arg(ProgramVersion(), offer->Version));
                // Nothing is installed unless the user pressed "Так": a notice closed any other way
                // (or by nobody) leaves the running version.
                agreed = ShowQuestionDialog(QStringLiteral("Доступна нава версія програми: %1\r\nПісля натиснення \"Так\" - "
                                                           "відбудиться автоматичне оновлення програми.")
                                                .arg(offer->Version),
                                            mtInformation, {QStringLiteral("Yes")}, {QStringLiteral("Так")})
                         == mrYes;
                // If the user declined, no flags are written and nothing is downloaded.
                if (!agreed)
                    return;
                // These flags are written before anything is downloaded or installed.
                settings->WriteBool(QStringLiteral("Update"), QStringLiteral("FirstRun"), true);
                settings->WriteBool(QStringLiteral("Features"), QStringLiteral("FirstConnection"), true);
                Connector().SplashText(QStringLiteral("Завантаження файлів оновлення"));
            });
            if (!agreed) {
                qCInfo(lcUpdate).noquote() << "update" << offer->Version << "was not confirmed; nothing is installed";
            } else {
                const QString package = updater.Fetch(*offer);
                // Measured from the start of RunUpdate, so the time covers both the check and the
                // download.
                const qint64 elapsed = watch.elapsed();
                OnUiThread([&] {
                    AnalyticsManager().AddAction(QStringLiteral("Updater.CheckAndDonwload.Time"), AnalyticsTimeText(elapsed));
                    FlushAnalyticsQuietly();
                    Connector().SplashText(QStringLiteral("Оновлення файлів програми"));
                });
                // The exit code is only logged; the final splash text is shown whatever it was.
                const int rc = TUpdater::RunInstaller(TUpdater::InstallerCommand(), package);
                qCInfo(lcUpdate) << "installer finished with" << rc;
                OnUiThread([] { Connector().SplashText(QStringLiteral("Оновлення файлів програми здійснено успішно")); });
            }
        }
    }
    TConnector::CloseNamed(name);
}

} // namespace

void CheckForUpdate()
{
    // Any exception from RunUpdate is only logged; the user sees no error.
    QThread *worker = QThread::create([] {
        try {
            RunUpdate();
        } catch (const std::exception &e) {
            qCWarning(lcUpdate).noquote() << "update check failed:" << QString::fromUtf8(e.what());
        }
    });
    worker->start();
    // The splash keeps moving while the worker runs; its requests to this thread are served here.
    while (!worker->isFinished()) {
        // Processing events here serves the worker's blocking OnUiThread requests; without it they
        // would wait forever.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(1);
    }
    // wait() returns once the thread has ended, after which the QThread can be deleted.
    worker->wait();
    delete worker;
}
