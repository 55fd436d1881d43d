// Updates: the order of versions, signatures bound to product, version and digest, and publishing a
// signed package with the admin tool.
#include "common/adminrun.h"
#include "common/testdb.h"
#include "db/admincommand.h"
#include "db/connector.h"
#include "diagnostics/updatesignature.h"
#include "diagnostics/versionparser.h"
#include "diagnostics/updater.h"
#include "db/errors.h"
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(TEqualState)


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
        const QString hash = QStringLiteral("ab").repeated(32);
        const QString sig = TUpdateSignature::Sign(QStringLiteral("kelvaro"), QStringLiteral("1.2.0.3"), hash, keys.Secret);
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
        TConnector::CloseNamed(QStringLiteral("prepare"));
        const QString db = NamedTestDatabaseWhere(FDir.path(), QStringLiteral("u"));
        const QString secret = FDir.filePath(QStringLiteral("update.key"));
        QString out, err;
        QCOMPARE(RunAdminCommand(QStringLiteral("update-key"), {QStringLiteral("--secret"), secret}, &out, &err), 0);
        QCOMPARE(QFile::permissions(secret) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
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
            QVERIFY(!TUpdater(d, QStringLiteral("kelvaro"), QStringLiteral("1.2.0.6"), TUpdateSignature::GenerateKeyPair().Public,
                              folder)
                         .IsSigned(*offer));
            const QString path = updater.Fetch(*offer);
            QCOMPARE(FileSha256Hex(path), offer->Hash);
            QCOMPARE(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
            // A tampered copy in the cache is replaced; a tampered row is refused and nothing is kept.
            QFile cached(path);
            QVERIFY(cached.open(QIODevice::Append));
            cached.write("x");
            cached.close();
            QCOMPARE(FileSha256Hex(updater.Fetch(*offer)), offer->Hash);
            QSqlQuery t(d);
            QVERIFY(t.prepare(QStringLiteral("UPDATE SoftUpdate SET Data = ?")));
            t.addBindValue(QByteArray(1, '\0'));
            QVERIFY(t.exec());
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
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
