/*
 * Exercises the settings layer with Qt Test. It covers two kinds of store built over files in one
 * temporary folder, and the enciphered "secure" string helpers that work on either store. It also
 * covers the quoted server-list format and the move of a legacy connect.ini into the machine
 * store. Slots share only the temporary folder FDir and the "blocker" file that Unwritable creates
 * once; stores opened under the same name reopen the same files. Protected values depend on the
 * storage version key being present before they are read, and several slots check that order and
 * what a missing or older version does.
 */
#include "db/cipher.h"
#include "db/errors.h"
#include "db/settings.h"
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

// The settings stores, protected strings, the server list and the one-time migration.
class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    // Kind "reg" gives a TRegSettings over <name>.machine.ini and <name>.user.ini. Any other kind
    // gives a TIniSettings over <name>/connect.ini in a subfolder. The paths depend only on name,
    // so a second call with the same name reopens the files the first store wrote.
    TSettingsPtr MakeStore(const QString &kind, const QString &name)
    {
        if (kind == QLatin1String("reg"))
            return std::make_shared<TRegSettings>(TSettingsLocation{FDir.filePath(name + QStringLiteral(".machine.ini"))},
                                                  TSettingsLocation{FDir.filePath(name + QStringLiteral(".user.ini"))});
        return std::make_shared<TIniSettings>(FDir.filePath(name + QStringLiteral("/connect.ini")));
    }
    // A location nobody can write, root included: its folder would have to be made below a file.
    QString Unwritable(const QString &name)
    {
        // The blocker is a plain file, so any path below it would need a folder where a file
        // already exists. Creating it fails whatever the permission bits are.
        const QString blocker = FDir.filePath(QStringLiteral("blocker"));
        QFile f(blocker);
        // Made on the first call only; later calls reuse the same file for every unwritable path.
        if (!f.exists()) {
            f.open(QIODevice::WriteOnly);
            f.close();
        }
        // For example "fb.machine.ini" becomes "<FDir>/blocker/fb.machine.ini".
        return blocker + QLatin1Char('/') + name;
    }

private slots:
    // Runs before every test slot.
    void init() { QVERIFY(FDir.isValid()); }

    void storesRoundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        // Each row runs the same round trip against one store kind.
        QTest::newRow("machine store") << QStringLiteral("reg");
        QTest::newRow("legacy ini") << QStringLiteral("ini");
    }
    void storesRoundTrip()
    {
        QFETCH(QString, kind);
        const QString name = QStringLiteral("rt-") + kind;
        {
            // The inner scope destroys the first store before the second is opened, so the reads
            // below can only succeed through what reached the files.
            TSettingsPtr s = MakeStore(kind, name);
            // Absent keys must return the given defaults for strings, integers and booleans alike.
            QCOMPARE(s->ReadString(QStringLiteral("Connection"), QStringLiteral("DBname"), QStringLiteral("def")),
                     QStringLiteral("def"));
            QCOMPARE(s->ReadInteger(QStringLiteral("Connection"), QStringLiteral("ActiveServerIndex"), 7), 7);
            QCOMPARE(s->ReadBool(QStringLiteral("Features"), QStringLiteral("FirstConnection"), true), true);
            // The value mixes Cyrillic with ',', '=' and ';', characters that mean something in
            // INI text, so escaping must round-trip.
            s->WriteString(QStringLiteral("Connection"), QStringLiteral("DBname"), QStringLiteral("Кафедра, 1 = a;b"));
            s->WriteInteger(QStringLiteral("Connection"), QStringLiteral("ActiveServerIndex"), -3);
            s->WriteBool(QStringLiteral("Features"), QStringLiteral("FirstConnection"), false);
            // Writes whatever version the store reports; the reread below shows it is "2.0".
            s->WriteString(s->VersionSection(), StorageVersionKey, s->StorageVersion());
            // Written and then deleted, so the reread must fall back to its default: the deletion
            // itself has to persist.
            s->WriteString(QStringLiteral("Connection"), QStringLiteral("Server"), QStringLiteral("old"));
            s->DeleteKey(QStringLiteral("Connection"), QStringLiteral("Server"));
        }
        // A fresh instance sees what the first one wrote: nothing is only cached.
        TSettingsPtr s = MakeStore(kind, name);
        QCOMPARE(s->ReadString(QStringLiteral("Connection"), QStringLiteral("DBname"), {}), QStringLiteral("Кафедра, 1 = a;b"));
        QCOMPARE(s->ReadInteger(QStringLiteral("Connection"), QStringLiteral("ActiveServerIndex"), 0), -3);
        QCOMPARE(s->ReadBool(QStringLiteral("Features"), QStringLiteral("FirstConnection"), true), false);
        QCOMPARE(s->ReadString(s->VersionSection(), StorageVersionKey, {}), QStringLiteral("2.0"));
        QCOMPARE(s->ReadString(QStringLiteral("Connection"), QStringLiteral("Server"), QStringLiteral("gone")),
                 QStringLiteral("gone"));
    }

    void machineStoreFallsBackToUserScope()
    {
        // The machine file sits below the blocker and can never be created, so the store must
        // switch to the user file.
        const QString user = FDir.filePath(QStringLiteral("fb.user.ini"));
        TRegSettings s({Unwritable(QStringLiteral("fb.machine.ini"))}, {user});
        QVERIFY(s.UsesUserScope());
        s.WriteString(QStringLiteral("Connection"), QStringLiteral("DBname"), QStringLiteral("rating"));
        // Read back with a plain QSettings to show the value landed in the user file under
        // "Connection/DBname".
        QCOMPARE(QSettings(user, QSettings::IniFormat).value(QStringLiteral("Connection/DBname")).toString(),
                 QStringLiteral("rating"));

        // With a writable machine file the user scope stays unused, and the user file is not even
        // created.
        TRegSettings writable({FDir.filePath(QStringLiteral("fb2.machine.ini"))}, {FDir.filePath(QStringLiteral("fb2.user.ini"))});
        QVERIFY(!writable.UsesUserScope());
        writable.WriteString(QStringLiteral("Connection"), QStringLiteral("DBname"), QStringLiteral("machine"));
        QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("fb2.user.ini"))));

        // Values an administrator put in the machine-wide store stay visible from the user's scope.
        if (geteuid() != 0) {
            const QString machine = FDir.filePath(QStringLiteral("fb3.machine.ini"));
            // The temporary QSettings is destroyed at the end of the statement, which writes the
            // value out before the permissions are narrowed.
            QSettings(machine, QSettings::IniFormat).setValue(QStringLiteral("Connection/Login"), QStringLiteral("admin"));
            // Owner-read only: the file exists but cannot be written, so the store falls back to
            // the user scope yet still reads the administrator's value.
            QFile::setPermissions(machine, QFileDevice::ReadOwner);
            TRegSettings ro({machine}, {FDir.filePath(QStringLiteral("fb3.user.ini"))});
            QVERIFY(ro.UsesUserScope());
            QCOMPARE(ro.ReadString(QStringLiteral("Connection"), QStringLiteral("Login"), {}), QStringLiteral("admin"));
        }
    }

    void writeFailureThrows()
    {
        // Neither scope can be written, so the write has no place to go and must throw instead of
        // dropping the value.
        TRegSettings s({Unwritable(QStringLiteral("w.machine.ini"))}, {Unwritable(QStringLiteral("w.user.ini"))});
        QVERIFY_THROWS_EXCEPTION(EKelvaroError,
                                 s.WriteString(QStringLiteral("Connection"), QStringLiteral("DBname"), QStringLiteral("x")));
    }

    void cipherRoundTrip_data()
    {
        // Rows: the empty string, ASCII with ';' and '=', and Ukrainian text with letters and
        // punctuation outside Latin-1.
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("latin") << QStringLiteral("sa;Password=x");
        QTest::newRow("ukrainian") << QStringLiteral("Їжак ґанок №5 «лапки»");
    }
    void cipherRoundTrip()
    {
        QFETCH(QString, text);
        TSettingsPtr s = MakeStore(QStringLiteral("reg"), QStringLiteral("cipher"));
        // The version goes in first, because a protected value read from a store without one is
        // refused.
        s->WriteString({}, StorageVersionKey, QStringLiteral("2.0"));
        WriteSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Pass"), text);
        const QString stored = s->ReadString(QStringLiteral("Connection"), QStringLiteral("Pass"), QStringLiteral("absent"));
        // Two stored characters per ANSI byte. For example "sa;Password=x" is 13 bytes, so 26
        // characters are stored.
        QCOMPARE(stored.size(), ToAnsi(text).size() * 2);
        // Only upper-case hex letters appear.
        QCOMPARE(stored, stored.toUpper());
        // The stored text must not be the plain hex of the bytes, so enciphering happens before
        // the hex step. This is skipped for the empty row, since any string contains the empty
        // string.
        if (!text.isEmpty())
            QVERIFY(!stored.contains(QString::fromLatin1(ToAnsi(text).toHex().toUpper())));
        QCOMPARE(ReadSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Pass")), text);
    }

    void cipherFollowsTheRunningKey()
    {
        // Two equal plain bytes must not give equal cipher bytes, and the key constants are settings.
        TCipherKey key;
        // A default-constructed key enciphers four equal bytes.
        const QByteArray c = Encipher(QByteArray("AAAA"), key);
        // At least two neighbouring cipher bytes differ, because the key moves on after each byte.
        QVERIFY(c.at(0) != c.at(1) || c.at(1) != c.at(2));
        // The first byte is 'A' XORed with the high byte of Start, which shows the running key
        // begins at Start.
        QCOMPARE(char(c.at(0)), char('A' ^ (key.Start >> 8)));
        // A fresh key of the same values deciphers the bytes back.
        QCOMPARE(Decipher(c, key), QByteArray("AAAA"));

        TSettingsPtr s = MakeStore(QStringLiteral("reg"), QStringLiteral("key"));
        s->WriteString({}, StorageVersionKey, QStringLiteral("2.0"));
        WriteSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Login"), QStringLiteral("rector"));
        // XOR with 0x5500 changes only the high byte of the stored start constant. The first
        // deciphered byte then differs by 0x55, so the read cannot give back "rector".
        s->WriteInteger(TCipherKey::Section, TCipherKey::StartKey, key.Start ^ 0x5500);
        QVERIFY(ReadSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Login")) != QStringLiteral("rector"));
    }

    void codePageTableMatchesConverter()
    {
        // Every byte value from 0 to 255.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QStringDecoder dec("windows-1251");
        // When the Qt build offers windows-1251, the hand-written table must agree with it on
        // every byte; otherwise only the table's own round trip is checked.
        if (dec.isValid())
            QCOMPARE(FromAnsiTable(all), dec.decode(all));
        // ToAnsiTable must undo FromAnsiTable for all 256 bytes.
        QCOMPARE(ToAnsiTable(FromAnsiTable(all)), all);
        // Pins the bytes for the upper- and lower-case forms of three Ukrainian letters, with each
        // space kept as one byte.
        QCOMPARE(ToAnsi(QStringLiteral("Ґґ Її Єє")), QByteArray("\xA5\xB4 \xAF\xBF \xAA\xBA"));
    }

    // The files of both stores hold protected values: created owner-only.
    void createdFilesAreOwnerOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("machine store") << QStringLiteral("reg");
        QTest::newRow("legacy ini") << QStringLiteral("ini");
    }
    void createdFilesAreOwnerOnly()
    {
        QFETCH(QString, kind);
        const QString name = QStringLiteral("perm-") + kind;
        TSettingsPtr s = MakeStore(kind, name);
        // The protected write is what creates the store's file.
        WriteSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Pass"), QStringLiteral("секрет"));
        // Same layout as MakeStore uses for each kind.
        const QString file = kind == QLatin1String("reg") ? FDir.filePath(name + QStringLiteral(".machine.ini"))
                                                          : FDir.filePath(name + QStringLiteral("/connect.ini"));
        QVERIFY(QFile::exists(file));
        // The user flags are masked out because Qt may report them equal to the owner flags for
        // the current user. What remains must be exactly owner read and write, with no group or
        // other bits.
        QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A file an administrator opened up keeps what it was given.
        const auto wider = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        // Group read is added by hand, and the next write must leave it set: permissions are
        // applied at creation, not on every write.
        QVERIFY(QFile::setPermissions(file, wider));
        s->WriteString(QStringLiteral("Connection"), QStringLiteral("Kind"), QStringLiteral("SQLite"));
        QVERIFY(QFile::permissions(file) & QFileDevice::ReadGroup);
    }

    // The version goes in before the first protected value; a store of this program whose version is
    // missing is refused instead of read as Base64 (hex is valid Base64 and gives garbage).
    void storeWithoutVersionIsRefused()
    {
        TSettingsPtr s = MakeStore(QStringLiteral("reg"), QStringLiteral("nover"));
        // A fresh store has no version yet.
        QCOMPARE(s->ReadString(s->VersionSection(), StorageVersionKey, QStringLiteral("absent")), QStringLiteral("absent"));
        WriteSecureString(*s, QStringLiteral("Connection"), QStringLiteral("DBname"), QStringLiteral("rating"));
        // The first protected write put the version in.
        QCOMPARE(s->ReadString(s->VersionSection(), StorageVersionKey, {}), QStringLiteral("2.0"));
        QCOMPARE(ReadSecureString(*s, QStringLiteral("Connection"), QStringLiteral("DBname")), QStringLiteral("rating"));

        // As a write interrupted before the version would have left it.
        s->DeleteKey(s->VersionSection(), StorageVersionKey);
        try {
            // If this returns, the failure message shows what was decoded without a version.
            const QString read = ReadSecureString(*s, QStringLiteral("Connection"), QStringLiteral("DBname"));
            QFAIL(qPrintable(QStringLiteral("read without a version: ") + read));
        } catch (const EKelvaroError &e) {
            // The error has to name the version key so the cause is visible.
            QVERIFY2(e.Message().contains(StorageVersionKey), qPrintable(e.Message()));
        }
        // An empty value needs no format.
        QCOMPARE(ReadSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Login")), QString());
    }

    void base64InVersionOneStore()
    {
        // The ini store stands for the legacy format: Base64 of the UTF-8 bytes written as a plain
        // string.
        TSettingsPtr s = MakeStore(QStringLiteral("ini"), QStringLiteral("b64"));
        s->WriteString(QStringLiteral("Connection"), QStringLiteral("Pass"),
                       QString::fromLatin1(QStringLiteral("пароль;1").toUtf8().toBase64()));
        // With no version key at all, this store reads protected values as Base64.
        QCOMPARE(ReadSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Pass")), QStringLiteral("пароль;1"));
        // An explicit version "1.0" also means Base64.
        s->WriteString(s->VersionSection(), StorageVersionKey, QStringLiteral("1.0"));
        QCOMPARE(ReadSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Pass")), QStringLiteral("пароль;1"));

        // '*' is not a Base64 character, so the read must throw instead of returning a partial
        // value.
        s->WriteString(QStringLiteral("Connection"), QStringLiteral("Pass"), QStringLiteral("not*base64"));
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, ReadSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Pass")));
        s->WriteString(s->VersionSection(), StorageVersionKey, QStringLiteral("2.0"));
        // Under 2.0 a value takes two characters per byte, so the three-character "ABC" cannot be
        // split into bytes and must be refused.
        s->WriteString(QStringLiteral("Connection"), QStringLiteral("Pass"), QStringLiteral("ABC"));
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, ReadSecureString(*s, QStringLiteral("Connection"), QStringLiteral("Pass")));
    }

    void serverList_data()
    {
        // Each row pairs a list with its joined text. Items holding a space, '"' or '|' are
        // quoted, inner quotes are doubled, and items are joined by '|'.
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("joined");
        QTest::newRow("plain") << QStringList{QStringLiteral("srv1"), QStringLiteral("10.0.0.5,1433")}
                               << QStringLiteral("srv1|10.0.0.5,1433");
        QTest::newRow("space") << QStringList{QStringLiteral("my server"), QStringLiteral("b")}
                               << QStringLiteral("\"my server\"|b");
        QTest::newRow("quote") << QStringList{QStringLiteral("a\"b")} << QStringLiteral("\"a\"\"b\"");
        QTest::newRow("bar") << QStringList{QStringLiteral("a|b"), QStringLiteral("c")} << QStringLiteral("\"a|b\"|c");
        QTest::newRow("path with spaces") << QStringList{QStringLiteral("/home/u/My Data/kelvaro.db")}
                                          << QStringLiteral("\"/home/u/My Data/kelvaro.db\"");
        // An empty list joins to an empty string and splits back to an empty list.
        QTest::newRow("empty list") << QStringList{} << QString();
    }
    void serverList()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, joined);
        // Both directions are checked, so join and split stay inverse.
        QCOMPARE(JoinServerList(items), joined);
        QCOMPARE(SplitServerList(joined), items);
    }

    void serverListSplitsUnquotedSpaces()
    {
        // Outside quotes a space separates items just as '|' does.
        QCOMPARE(SplitServerList(QStringLiteral("a b|c")), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        // Empty items and a trailing blank are dropped: "|a||b| " gives two items.
        QCOMPARE(SplitServerList(QStringLiteral("|a||b| ")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // A quote never closed takes the rest of the text as one item.
        QCOMPARE(SplitServerList(QStringLiteral("\"open")), QStringList{QStringLiteral("open")});
    }

    void sha256Hex()
    {
        // The digest comes back as 64 lower-case hex characters.
        QCOMPARE(Sha256Hex(QStringLiteral("abc")),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }

    void migrationMovesAndDeletesLegacyFile()
    {
        // The legacy layout: a settings folder holding connect.ini.
        const QString folder = FDir.filePath(QStringLiteral("mig/settings"));
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/connect.ini");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Encodes the way the legacy file does: UTF-8, then Base64.
            const auto b64 = [](const char *s) { return QString::fromUtf8(s).toUtf8().toBase64(); };
            // One SETTINGS section with CRLF line ends. Servers, DBname, Login, Pass and Pass_Auth
            // are Base64; AutoConnect and User are plain.
            f.write("[SETTINGS]\r\nServers=" + b64("srv1|\"my srv\"") + "\r\nDBname=" + b64("rating")
                    + "\r\nLogin=" + b64("client") + "\r\nPass=" + b64("p;w") + "\r\nAutoConnect=1\r\nUser=ivanenko\r\n"
                    + "Pass_Auth=" + b64("secret") + "\r\n");
        }
        TSettingsPtr reg = MakeStore(QStringLiteral("reg"), QStringLiteral("mig"));
        // A key already in the target store that the migration is expected to remove.
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("Server"), QStringLiteral("obsolete"));
        QString error;
        // True on success; otherwise error receives the reason, shown here when the check fails.
        QVERIFY2(MigrateSettings(*reg, file, &error), qPrintable(error));
        // After a successful move both the legacy file and its emptied folder are gone.
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QDir(folder).exists());
        // The version is written in the empty section name.
        QCOMPARE(reg->ReadString({}, StorageVersionKey, {}), QStringLiteral("2.0"));
        // Base64 legacy values come back through ReadSecureString, so they were stored as
        // protected values.
        QCOMPARE(SplitServerList(ReadSecureString(*reg, QStringLiteral("Connection"), QStringLiteral("Servers"))),
                 (QStringList{QStringLiteral("srv1"), QStringLiteral("my srv")}));
        QCOMPARE(ReadSecureString(*reg, QStringLiteral("Connection"), QStringLiteral("Pass")), QStringLiteral("p;w"));
        QCOMPARE(ReadSecureString(*reg, QStringLiteral("Connection"), QStringLiteral("DBname")), QStringLiteral("rating"));
        // "1" becomes true.
        QCOMPARE(reg->ReadBool(QStringLiteral("Connection"), QStringLiteral("AutoConnect"), false), true);
        QCOMPARE(reg->ReadString(QStringLiteral("Connection"), QStringLiteral("Server"), QStringLiteral("none")), QStringLiteral("none"));
        // User moves to the Login section as plain text.
        QCOMPARE(reg->ReadString(QStringLiteral("Login"), QStringLiteral("User"), {}), QStringLiteral("ivanenko"));
        // Nothing is stored as Login/Pwd, so the default comes back.
        QCOMPARE(reg->ReadString(QStringLiteral("Login"), QStringLiteral("Pwd"), QStringLiteral("none")), QStringLiteral("none"));
        // The stored value is enciphered, not the clear text.
        QVERIFY(!reg->ReadString(QStringLiteral("Connection"), QStringLiteral("Pass"), {}).contains(QStringLiteral("p;w")));
    }

    void migrationKeepsLegacyFileWhenWriteFails()
    {
        const QString file = FDir.filePath(QStringLiteral("migfail/settings/connect.ini"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[SETTINGS]\r\nDBname=" + QByteArray("rating").toBase64() + "\r\n");
        }
        // Both scopes are unwritable, so the first write of the migration fails.
        TRegSettings reg({Unwritable(QStringLiteral("mf.machine.ini"))}, {Unwritable(QStringLiteral("mf.user.ini"))});
        QString error;
        // The failure is reported with a message, and the legacy file is not deleted.
        QVERIFY(!MigrateSettings(reg, file, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFile::exists(file));
    }

    void noLegacyFileIsNothingToDo()
    {
        TSettingsPtr reg = MakeStore(QStringLiteral("reg"), QStringLiteral("nomig"));
        // A missing legacy file counts as success, and nothing is written, not even the version.
        QVERIFY(MigrateSettings(*reg, FDir.filePath(QStringLiteral("none/connect.ini"))));
        QCOMPARE(reg->ReadString({}, StorageVersionKey, QStringLiteral("absent")), QStringLiteral("absent"));
    }
};

// QTEST_MAIN runs every private slot in order; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
