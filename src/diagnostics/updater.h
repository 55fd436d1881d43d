#pragma once
// Self-update: the highest version published for this program with a valid signature of the
// deployment's key is taken only when it is newer than the running version (setting "Update"/"PublicKey");
// it is fetched into a folder only the user can read, its digest is checked against the signed one,
// and only then is it handed to the installer command.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

struct TUpdateOffer {
    int Id = -1;
    QString Version;
    QString Hash;
    QString Signature;
};

class TUpdater {
public:
    TUpdater(QSqlDatabase db, QString product, QString localVersion, QByteArray publicKey, QString folder);

    // The highest version among the product's rows whose signature holds, when it is newer than the
    // running version; unsigned rows are passed over. Throws EKelvaroError "Версія продукта не може
    // бути пустою..." for an empty running version.
    std::optional<TUpdateOffer> FindNewer();
    // The signature over product, version and digest is valid for the configured key.
    bool IsSigned(const TUpdateOffer &offer) const;
    // The package on disk: a cached copy with the right digest, or a fresh download whose digest is
    // checked before it is kept. Throws EKelvaroError when the digest is wrong or nothing could be written.
    QString Fetch(const TUpdateOffer &offer);

    // The installer command ("Update"/"Installer", split into program and arguments; the package path
    // is appended) run to its end; returns its exit code, -1 when it could not start.
    static int RunInstaller(const QStringList &command, const QString &package);
    static QStringList InstallerCommand();
    // The private download folder under the user's cache (created 0700).
    static QString DownloadFolder();

private:
    QSqlDatabase FDb;
    QString FProduct;
    QString FLocalVersion;
    QByteArray FPublicKey;
    QString FFolder;
};

// The check that runs after every connection: a worker with its own connection, the splash showing
// progress, the user told before the installer starts. Any failure ends it quietly (logged) and
// start-up goes on with the running version.
void CheckForUpdate();
