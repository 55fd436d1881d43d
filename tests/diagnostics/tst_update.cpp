// Updates: the order of versions, signatures bound to product, version and digest, and publishing a
// signed package with the admin tool.
#include "common/adminrun.h"
#include "common/testdb.h"
#include "db/admincommand.h"
#include "db/connector.h"
#include "diagnostics/updatesignature.h"
#include "diagnostics/versionparser.h"
#include "diagnostics/updater.h"
#include "db/settings.h"
#include "ui/messagedialog.h"
#include "db/errors.h"
#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

// Lets TEqualState serve as a QTest data column.
Q_DECLARE_METATYPE(TEqualState)

namespace {
// A disk that fills up while the file is written: the bytes were accepted, but the sync loses them.
// Replaces the C library's sync calls for the whole program; off, they do what they always do.
enum class TSyncFault { None, Fails, Lies };
// Read by the sync replacements below; a test sets it around one command and puts it back to None
// right after.
TSyncFault gSyncFault = TSyncFault::None;

// With no fault the call goes straight to the system call through syscall, which does not pass
// through the replaced fsync again. With a fault the file is first cut to zero bytes, so whatever
// was written is lost; Lies then reports success, while Fails reports ENOSPC.
int FaultySync(long call, int fd)
{
    if (gSyncFault == TSyncFault::None)
        return int(::syscall(call, fd));
    if (::ftruncate(fd, 0) != 0)
        return -1;
    if (gSyncFault == TSyncFault::Lies)
        return 0;
    errno = ENOSPC;
    return -1;
}

// One published row, as written by hand (or by someone re-dating or forging one).
void AddRow(QSqlDatabase db, const QString &product, const QString &version, const QString &signature,
            const QDateTime &added)
{
    // Data is the version text's bytes and Hash their hex SHA-256, the same derivation Sign uses,
    // so only the signature passed in decides whether the row verifies. A failed QVERIFY here
    // returns from AddRow only, not from the calling test.
    QSqlQuery q(db);
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO SoftUpdate (ClassP, Version, Hash, Data, DateAdd, Signature) "
                                     "VALUES (?, ?, ?, ?, ?, ?)")));
    const QByteArray data = version.toLatin1();
    q.addBindValue(product);
    q.addBindValue(version);
    q.addBindValue(QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()));
    q.addBindValue(data);
    q.addBindValue(added);
    q.addBindValue(signature);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// Signs the digest of the version text's bytes, matching what AddRow stores as Data for that
// version.
QString Sign(const QString &product, const QString &version, const QByteArray &secret)
{
    const QByteArray data = version.toLatin1();
    return TUpdateSignature::Sign(product, version,
                                  QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()),
                                  secret);
}
} // namespace

// Defined with C linkage in the test binary, so sync calls made in this process land in
// FaultySync, each with its own system call number.
extern "C" int fsync(int fd) { return FaultySync(SYS_fsync, fd); }
extern "C" int fdatasync(int fd) { return FaultySync(SYS_fdatasync, fd); }


class TestUpdate : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void versionOrder_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("published");
        QTest::addColumn<TEqualState>("state");
        QTest::newRow("build 10 after 9") << "8.0.0.10" << "8.0.0.9" << TEqualState::vsNewer;
        QTest::newRow("release before build") << "8.0.1" << "8.0.0.99" << TEqualState::vsNewer;
        QTest::newRow("missing parts read 0") << "8.0" << "8.0.0.1" << TEqualState::vsOlder;
        QTest::newRow("equal") << "1.2.3.4" << "1.2.3.4" << TEqualState::vsEqual;
        QTest::newRow("non-numeric part reads 0") << "1.x.0.0" << "1.0.0.0" << TEqualState::vsEqual;
        QTest::newRow("major decides") << "2.0.0.0" << "10.0.0.0" << TEqualState::vsOlder;
    }
    void versionOrder()
    {
        QFETCH(QString, local);
        QFETCH(QString, published);
        QFETCH(TEqualState, state);
        QCOMPARE(TVersionParser::Equal(local, published), state);
        // Any parsed version prints with four parts, which is three dots.
        QCOMPARE(TVersionParser::StrToVer(local).ToString().count(QLatin1Char('.')), 3);
    }
    void emptyVersionIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(VersionParserFailException, TVersionParser::StrToVer(QString()));
    }

    void signatureBindsProductVersionAndDigest()
    {
        const TUpdateKeyPair keys = TUpdateSignature::GenerateKeyPair();
        const TUpdateKeyPair other = TUpdateSignature::GenerateKeyPair();
        // 32 repeats of "ab" make a 64-character hex digest.
        const QString hash = QStringLiteral("ab").repeated(32);
        const QString sig = TUpdateSignature::Sign(QStringLiteral("kelvaro"), QStringLiteral("1.2.0.3"), hash, keys.Secret);
        // The digest verifies in upper case too, so letter case in the hex is ignored. Each check
        // after it changes one of digest, version, product or key and must fail, and an empty or
        // undecodable signature is refused without throwing.
        QVERIFY(TUpdateSignature::Verify(QStringLiteral("kelvaro"), QStringLiteral("1.2.0.3"), hash.toUpper(), sig, keys.Public));
        QVERIFY(!TUpdateSignature::Verify(QStringLiteral("kelvaro"), QStringLiteral("1.2.0.3"), QStringLiteral("ac").repeated(32), sig,
                                          keys.Public));
        QVERIFY(!TUpdateSignature::Verify(QStringLiteral("kelvaro"), QStringLiteral("1.2.0.4"), hash, sig, keys.Public));
        QVERIFY(!TUpdateSignature::Verify(QStringLiteral("other"), QStringLiteral("1.2.0.3"), hash, sig, keys.Public));
        QVERIFY(!TUpdateSignature::Verify(QStringLiteral("kelvaro"), QStringLiteral("1.2.0.3"), hash, sig, other.Public));
        QVERIFY(!TUpdateSignature::Verify(QStringLiteral("kelvaro"), QStringLiteral("1.2.0.3"), hash, QString(), keys.Public));
        QVERIFY(!TUpdateSignature::Verify(QStringLiteral("kelvaro"), QStringLiteral("1.2.0.3"), hash, QStringLiteral("!!"), keys.Public));
    }

    void publishSignedPackage()
    {
        QVERIFY(FDir.isValid());
        CreateNamedTestDatabase(FDir.path(), QStringLiteral("u"), QStringLiteral("prepare"));
        // The preparing connection is closed so that the admin tool works on the database file
        // alone.
        TConnector::CloseNamed(QStringLiteral("prepare"));
        const QString db = NamedTestDatabaseWhere(FDir.path(), QStringLiteral("u"));
        const QString secret = FDir.filePath(QStringLiteral("update.key"));
        QString out, err;
        QCOMPARE(RunAdminCommand(QStringLiteral("update-key"), {QStringLiteral("--secret"), secret}, &out, &err), 0);
        // The secret file must have no read rights for group or others.
        QCOMPARE(QFile::permissions(secret) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        // The public key is the last line the tool prints, and it decodes to 32 bytes.
        const QString publicKey = out.trimmed().section(QLatin1Char('\n'), -1);
        QCOMPARE(TUpdateSignature::KeyFromText(publicKey).size(), 32);
        // A second run never overwrites the key.
        QCOMPARE(RunAdminCommand(QStringLiteral("update-key"), {QStringLiteral("--secret"), secret}), 1);

        const QString package = FDir.filePath(QStringLiteral("kelvaro_1.2.0.7.deb"));
        QFile p(package);
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write(QByteArray(100000, 'k'));
        p.close();
        const QStringList base = {QStringLiteral("--db"), db, QStringLiteral("--file"), package, QStringLiteral("--key"), secret};
        // A two-part version is refused with exit code 1 before anything is published; the
        // four-part one below succeeds.
        QCOMPARE(RunAdminCommand(QStringLiteral("publish-update"), base + QStringList{QStringLiteral("--version"), QStringLiteral("1.2")}), 1);
        QCOMPARE(RunAdminCommand(QStringLiteral("publish-update"), base + QStringList{QStringLiteral("--version"), QStringLiteral("1.2.0.7")}, &out,
                     &err),
                 0);
        {
            QSqlDatabase d = OpenNamedTestDatabase(FDir.path(), QStringLiteral("u"), QStringLiteral("read"));
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("SELECT ClassP, Version, Hash, Data, Signature FROM SoftUpdate")));
            QVERIFY(q.next());
            QCOMPARE(q.value(3).toByteArray().size(), 100000);
            // The stored Hash is the package file's hex SHA-256, and the row's signature verifies
            // with the printed public key.
            QCOMPARE(q.value(2).toString(), FileSha256Hex(package));
            QVERIFY(TUpdateSignature::Verify(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                             q.value(4).toString(), TUpdateSignature::KeyFromText(publicKey)));
            QVERIFY(!q.next());
        }
        TConnector::CloseNamed(QStringLiteral("read"));

        // The client's side: only a newer, signed package is taken, its digest checked on disk.
        {
            QSqlDatabase d = OpenNamedTestDatabase(FDir.path(), QStringLiteral("u"), QStringLiteral("client"));
            const QString folder = FDir.filePath(QStringLiteral("cache/update"));
            const QByteArray key = TUpdateSignature::KeyFromText(publicKey);
            QVERIFY(!TUpdater(d, QStringLiteral("kelvaro"), QStringLiteral("1.2.0.7"), key, folder).FindNewer());
            QVERIFY(!TUpdater(d, QStringLiteral("other"), QStringLiteral("1.0.0.0"), key, folder).FindNewer());
            TUpdater updater(d, QStringLiteral("kelvaro"), QStringLiteral("1.2.0.6"), key, folder);
            const std::optional<TUpdateOffer> offer = updater.FindNewer();
            QVERIFY(offer);
            QVERIFY(updater.IsSigned(*offer));
            // The same offer is not signed for a freshly made key the client does not expect.
            QVERIFY(!TUpdater(d, QStringLiteral("kelvaro"), QStringLiteral("1.2.0.6"), TUpdateSignature::GenerateKeyPair().Public,
                              folder)
                         .IsSigned(*offer));
            const QString path = updater.Fetch(*offer);
            QCOMPARE(FileSha256Hex(path), offer->Hash);
            // Fetch keeps its cache folder closed to group and others.
            QCOMPARE(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
            // A tampered copy in the cache is replaced; a tampered row is refused and nothing is kept.
            QFile cached(path);
            QVERIFY(cached.open(QIODevice::Append));
            cached.write("x");
            cached.close();
            // The copy with one extra byte no longer matches the digest, so Fetch replaces it from
            // the row.
            QCOMPARE(FileSha256Hex(updater.Fetch(*offer)), offer->Hash);
            QSqlQuery t(d);
            QVERIFY(t.prepare(QStringLiteral("UPDATE SoftUpdate SET Data = ?")));
            t.addBindValue(QByteArray(1, '\0'));
            QVERIFY(t.exec());
            // The cached file is removed, so the next Fetch must read the row whose Data is now
            // one zero byte; its digest no longer matches, so Fetch throws and leaves no file.
            QFile::remove(path);
            QVERIFY_THROWS_EXCEPTION(EKelvaroError, updater.Fetch(*offer));
            QVERIFY(!QFileInfo::exists(path));
            // The installer runs with the package as its last argument.
            QCOMPARE(TUpdater::RunInstaller({QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("test -n \"$0\"")},
                                            package),
                     0);
            QCOMPARE(TUpdater::RunInstaller({QStringLiteral("/nonexistent/installer")}, package), -1);
        }
        TConnector::CloseNamed(QStringLiteral("client"));
    }

    // A key whose secret did not reach the disk must never be handed out: nothing printed, no file
    // left. A link at the target (even one to nowhere) is refused, so the key lands nowhere else.
    void updateKeyIsOnDiskBeforeItsPublicHalfIsShown_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("link");
        QTest::newRow("sync reports the full disk") << int(TSyncFault::Fails) << false;
        QTest::newRow("sync loses the bytes silently") << int(TSyncFault::Lies) << false;
        QTest::newRow("dangling link at the target") << int(TSyncFault::None) << true;
    }
    void updateKeyIsOnDiskBeforeItsPublicHalfIsShown()
    {
        QFETCH(int, fault);
        QFETCH(bool, link);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString secret = dir.filePath(QStringLiteral("update.key"));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.key"));
        // The target becomes a link pointing at a file that does not exist yet; the tool must
        // refuse it rather than create the file behind it.
        if (link)
            QVERIFY(QFile::link(elsewhere, secret));
        QString out, err;
        // The fault is on only for this one command and is reset before any check, so a failing
        // check, which returns early, cannot leave faults on for later tests.
        gSyncFault = TSyncFault(fault);
        const int rc = RunAdminCommand(QStringLiteral("update-key"), {QStringLiteral("--secret"), secret}, &out, &err);
        gSyncFault = TSyncFault::None;
        QCOMPARE(rc, 1);
        QVERIFY2(out.isEmpty(), qPrintable(out));
        QVERIFY(!QFileInfo::exists(elsewhere));
        // The link is left as it was, and in the fault rows no secret file remains.
        QCOMPARE(QFileInfo(secret).isSymLink(), link);
        if (!link)
            QVERIFY(!QFileInfo::exists(secret));
        // The same command on a sound disk makes a key that reads back.
        QFile::remove(secret);
        QCOMPARE(RunAdminCommand(QStringLiteral("update-key"), {QStringLiteral("--secret"), secret}, &out, &err), 0);
        QFile f(secret);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The secret file's text decodes to 64 bytes.
        QCOMPARE(TUpdateSignature::KeyFromText(QString::fromLatin1(f.readAll()).trimmed()).size(), 64);
    }

    // What the client could not read, or an input without end, is refused before anything is
    // written: nothing is published.
    void publishRefusesWhatTheClientCannotRead_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString version = QStringLiteral("Версія має вигляд");
        // Each row replaces one option with a bad value and names text expected in the tool's
        // error output. 2147483648 is one more than the largest signed 32-bit integer.
        QTest::newRow("part beyond a 32-bit integer") << "version" << "2147483648.0.0.0" << version;
        QTest::newRow("negative part") << "version" << "1.2.-1.0" << version;
        QTest::newRow("sign before a part") << "version" << "+1.2.0.7" << version;
        QTest::newRow("five parts") << "version" << "1.2.0.7.1" << version;
        QTest::newRow("empty product") << "product" << "" << "Назва продукту";
        QTest::newRow("two-line product") << "product" << "kelvaro\nkelvaro-admin" << "Назва продукту";
        QTest::newRow("product with outer blank") << "product" << "kelvaro " << "Назва продукту";
        QTest::newRow("endless package") << "file" << "/dev/zero" << "не звичайний файл";
        QTest::newRow("package over the limit") << "file" << "huge" << "більший за 512 МБ";
        QTest::newRow("endless key") << "key" << "/dev/zero" << "не звичайний файл";
    }
    void publishRefusesWhatTheClientCannotRead()
    {
        QFETCH(QString, option);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CreateNamedTestDatabase(dir.path(), QStringLiteral("p"), QStringLiteral("prepare"));
        TConnector::CloseNamed(QStringLiteral("prepare"));
        const QString secret = dir.filePath(QStringLiteral("update.key"));
        QCOMPARE(RunAdminCommand(QStringLiteral("update-key"), {QStringLiteral("--secret"), secret}), 0);
        const QString package = dir.filePath(QStringLiteral("kelvaro.deb"));
        QFile p(package);
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write("package");
        p.close();
        // QMap walks its keys in sorted order, so the arguments always come as --db, --file,
        // --key, --product, --version.
        QMap<QString, QString> args{{QStringLiteral("db"), NamedTestDatabaseWhere(dir.path(), QStringLiteral("p"))},
                                    {QStringLiteral("file"), package},
                                    {QStringLiteral("version"), QStringLiteral("1.2.0.7")},
                                    {QStringLiteral("key"), secret},
                                    {QStringLiteral("product"), QStringLiteral("kelvaro")}};
        if (value == QLatin1String("huge")) {
            // Sparse: no disk is spent, but the size is what the tool sees.
            value = dir.filePath(QStringLiteral("huge.deb"));
            QFile h(value);
            // The sparse file is 512 * 1024 * 1024 + 1 = 536870913 bytes, one byte over the limit.
            QVERIFY(h.open(QIODevice::WriteOnly) && h.resize(512LL * 1024 * 1024 + 1));
        }
        args[option] = value;
        QStringList list;
        for (auto i = args.cbegin(); i != args.cend(); ++i)
            list << QStringLiteral("--") + i.key() << i.value();
        QString out, err;
        // Exit code 1, and the count below shows no SoftUpdate row was written.
        QCOMPARE(RunAdminCommand(QStringLiteral("publish-update"), list, &out, &err), 1);
        QVERIFY2(err.contains(message), qPrintable(err));
        {
            QSqlDatabase d = OpenNamedTestDatabase(dir.path(), QStringLiteral("p"), QStringLiteral("read"));
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM SoftUpdate")) && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        TConnector::CloseNamed(QStringLiteral("read"));
    }

    // The publication time is not signed: it chooses nothing. The highest version whose signature
    // holds is offered, whatever rows were re-dated, forged or signed with another key.
    void highestSignedVersionIsOffered()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QSqlDatabase d = CreateNamedTestDatabase(dir.path(), QStringLiteral("c"), QStringLiteral("choice"));
        const TUpdateKeyPair keys = TUpdateSignature::GenerateKeyPair();
        const TUpdateKeyPair stranger = TUpdateSignature::GenerateKeyPair();
        const QString product = QStringLiteral("kelvaro");
        const QDateTime now = QDateTime::currentDateTime();
        AddRow(d, product, QStringLiteral("1.0.0.5"), Sign(product, QStringLiteral("1.0.0.5"), keys.Secret), now.addDays(-10));
        AddRow(d, product, QStringLiteral("1.0.0.3"), Sign(product, QStringLiteral("1.0.0.3"), keys.Secret), now.addDays(1));
        AddRow(d, product, QStringLiteral("1.0.0.9"), QString(), now.addDays(2));
        AddRow(d, product, QStringLiteral("3.0.0.0"), Sign(product, QStringLiteral("3.0.0.0"), stranger.Secret), now.addDays(3));
        AddRow(d, product, QStringLiteral("4.0.0.0"), Sign(product, QStringLiteral("1.0.0.5"), keys.Secret), now.addDays(4));
        AddRow(d, QStringLiteral("other"), QStringLiteral("9.0.0.0"), Sign(QStringLiteral("other"), QStringLiteral("9.0.0.0"), keys.Secret),
               now);
        const QString folder = dir.filePath(QStringLiteral("cache"));
        const std::optional<TUpdateOffer> offer = TUpdater(d, product, QStringLiteral("1.0.0.1"), keys.Public, folder).FindNewer();
        QVERIFY(offer);
        QCOMPARE(offer->Version, QStringLiteral("1.0.0.5"));
        QVERIFY(!TUpdater(d, product, QStringLiteral("1.0.0.5"), keys.Public, folder).FindNewer());
        QVERIFY(!TUpdater(d, product, QStringLiteral("1.0.0.1"), TUpdateSignature::GenerateKeyPair().Public, folder).FindNewer());
        // The handle is dropped first, so no copy of the connection is still held when it is
        // closed by name.
        d = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("choice"));
    }

    // The installer runs only after "Так" was pressed; a notice closed without it installs nothing.
    void installerWaitsForYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("installed");
        // The answer is the result the message runner hands back in place of a real dialog.
        QTest::newRow("Так pressed") << int(mrYes) << true;
        QTest::newRow("notice closed without an answer") << int(mrCancel) << false;
    }
    void installerWaitsForYes()
    {
        QFETCH(int, answer);
        QFETCH(bool, installed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CreateTestDatabase(dir.path());
        // The update cache and both settings files are kept inside the temporary directory.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        SetRegistryLocations({dir.filePath(QStringLiteral("m.ini"))}, {dir.filePath(QStringLiteral("u.ini"))});
        const TUpdateKeyPair keys = TUpdateSignature::GenerateKeyPair();
        const QString marker = dir.filePath(QStringLiteral("installed"));
        {
            // The settings object lives only inside this block, so the public key and installer
            // command are written before CheckForUpdate reads them. The installer only touches the
            // marker file, whose presence shows that it ran.
            TSettingsPtr settings = OpenRegistrySettings();
            settings->WriteString(QStringLiteral("Update"), QStringLiteral("PublicKey"), TUpdateSignature::KeyToText(keys.Public));
            settings->WriteString(QStringLiteral("Update"), QStringLiteral("Installer"),
                                  QStringLiteral("/bin/sh -c \"touch '%1'\"").arg(marker));
        }
        // The row is published under this executable's file name. 2000000000 is above any local
        // version and still fits a 32-bit version part.
        const QString product = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const QString version = QStringLiteral("2000000000.0.0.0");
        AddRow(Connector().Database(), product, version, Sign(product, version, keys.Secret), QDateTime::currentDateTime());
        QStringList shown;
        // Collects each message's text and answers with this row's result instead of showing a
        // window.
        SetMessageRunner([&](const TShownMessage &m) {
            shown << m.Text;
            return answer;
        });
        CheckForUpdate();
        SetMessageRunner(nullptr);
        // Closed before the checks, so a failing check that returns early leaves no connection
        // open.
        Connector().Close();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().contains(version));
        // The marker exists only when the answer let the installer run.
        QCOMPARE(QFileInfo::exists(marker), installed);
    }
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
