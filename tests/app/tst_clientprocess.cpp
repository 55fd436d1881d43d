// The real client as a person starts it: a separate process on the offscreen platform, against a new
// demo database in the default place, shows its first window and quits cleanly on SIGTERM; with the
// connection remembered, a session's end closes its main window without the exit question.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <grp.h>
#include <unistd.h>

namespace {
// As root the client would write the machine-wide settings of this machine (/etc/xdg); the child
// runs as nobody instead, as an ordinary user does, and keeps to the temporary home.
constexpr uid_t NobodyId = 65534;

QString ProgramPath(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/") + name);
}
} // namespace

class TestClientProcess : public QObject {
    Q_OBJECT

    QTemporaryDir FHome;
    QProcessEnvironment FEnv;
    bool FAsNobody = ::geteuid() == 0;

    void Prepare(QProcess &p) const
    {
        p.setProcessEnvironment(FEnv);
        if (FAsNobody)
            p.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0)
                    ::_exit(126);
            });
    }

    // Runs kelvaro-admin; its standard output, or an empty array when it failed.
    QByteArray Admin(const QStringList &args)
    {
        QProcess p;
        Prepare(p);
        p.start(ProgramPath(QStringLiteral("kelvaro-admin")), args);
        const bool ok = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        const QByteArray out = p.readAllStandardOutput();
        if (!ok) {
            qWarning().noquote() << args.join(u' ') << "failed:" << p.errorString() << "exit code" << p.exitCode()
                                 << out << p.readAllStandardError();
            return {};
        }
        return out.isEmpty() ? QByteArray("ok") : out;
    }

    // Whether nobody can reach and run the program (every folder on its path searchable by others).
    static bool RunnableByOthers(const QString &program)
    {
        QFileInfo fi(program);
        if (!(fi.permissions() & QFileDevice::ExeOther))
            return false;
        for (QDir d = fi.absoluteDir();; d.cdUp()) {
            if (!(QFileInfo(d.absolutePath()).permissions() & QFileDevice::ExeOther))
                return false;
            if (d.isRoot())
                return true;
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FHome.isValid());
        QVERIFY(QFile::exists(ProgramPath(QStringLiteral("kelvaro"))));
        if (FAsNobody && !RunnableByOthers(ProgramPath(QStringLiteral("kelvaro"))))
            QSKIP("run as root from a folder only root can enter: the client cannot be started as an "
                  "ordinary user here, and as root it would write this machine's settings");
        if (FAsNobody)
            QCOMPARE(::chown(QFile::encodeName(FHome.path()).constData(), NobodyId, NobodyId), 0);
        const QString h = FHome.path();
        FEnv = QProcessEnvironment::systemEnvironment();
        FEnv.insert(QStringLiteral("HOME"), h);
        FEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/config"));
        FEnv.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/data"));
        FEnv.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/cache"));
        FEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), h + QStringLiteral("/runtime"));
        FEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        FEnv.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kelvaro.windows.info=true"));
    }

    void showsFirstWindowAndQuitsOnSigterm()
    {
        // The demo database where the client looks by default.
        const QString db = QString::fromUtf8(Admin({QStringLiteral("default-db")})).trimmed();
        QVERIFY2(db.startsWith(FHome.path() + QStringLiteral("/data/")), qPrintable(db));
        QVERIFY(QDir().mkpath(QFileInfo(db).path()));
        if (FAsNobody)
            for (QDir d(QFileInfo(db).path()); d.absolutePath() != FHome.path(); d.cdUp())
                QCOMPARE(::chown(QFile::encodeName(d.absolutePath()).constData(), NobodyId, NobodyId), 0);
        QVERIFY(!Admin({QStringLiteral("init"), QStringLiteral("--db"), db}).isEmpty());
        QVERIFY(!Admin({QStringLiteral("demo"), QStringLiteral("--db"), db, QStringLiteral("--staff"), QStringLiteral("20"),
                        QStringLiteral("--years"), QStringLiteral("1"), QStringLiteral("--logins"),
                        FHome.filePath(QStringLiteral("logins.txt"))})
                     .isEmpty());

        QProcess client;
        Prepare(client);
        client.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        connect(&client, &QProcess::readyRead, this, [&] { output += client.readAll(); });
        client.start(ProgramPath(QStringLiteral("kelvaro")), {});
        QVERIFY2(client.waitForStarted(30000), qPrintable(client.errorString()));

        // The splash comes first, then the connection dialog, the first window one works in.
        QTRY_VERIFY2_WITH_TIMEOUT(output.contains("kelvaro.windows: shown frmConnection"),
                                  output.constData(), 120000);
        QVERIFY(output.contains("kelvaro.windows: shown frmLogo"));
        QCOMPARE(client.state(), QProcess::Running);

        client.terminate();
        QVERIFY2(client.waitForFinished(30000), output.constData());
        output += client.readAll();
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QVERIFY2(client.exitCode() == 0, output.constData());

        // A clean quit ran the dialog's destructor, which keeps the connection settings (in the
        // user's scope: an ordinary user cannot write the machine-wide ones).
        QFile settings(FHome.filePath(QStringLiteral("config/Tamsel/Kelvaro.ini")));
        QVERIFY2(settings.open(QIODevice::ReadOnly), qPrintable(settings.fileName()));
        QVERIFY(settings.readAll().contains("Kind=SQLite"));

        // The database the client was pointed at is still sound.
        QVERIFY(!Admin({QStringLiteral("check"), QStringLiteral("--db"), db}).isEmpty());
    }

    // The end of a desktop session (SIGTERM from a logout or shutdown, SIGHUP from a closed
    // terminal) reaches a client whose main window is up: it must end at once with exit code 0, not
    // wait on "Ви дійсно бажаєте вийти із програми?" that nobody will answer.
    void sessionEndClosesMainWindowWithoutQuestion_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void sessionEndClosesMainWindowWithoutQuestion()
    {
        QFETCH(int, signal);
        // The first case left the connection settings; connecting on its own skips the dialog.
        const QString ini = FHome.filePath(QStringLiteral("config/Tamsel/Kelvaro.ini"));
        {
            QSettings s(ini, QSettings::IniFormat);
            bool found = false;
            for (const QString &key : s.allKeys())
                if (key.endsWith(QLatin1String("AutoConnect"))) {
                    s.setValue(key, true);
                    found = true;
                }
            QVERIFY2(found, qPrintable(ini));
        }
        if (FAsNobody)
            QCOMPARE(::chown(QFile::encodeName(ini).constData(), NobodyId, NobodyId), 0);

        QProcess client;
        Prepare(client);
        client.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        connect(&client, &QProcess::readyRead, this, [&] { output += client.readAll(); });
        client.start(ProgramPath(QStringLiteral("kelvaro")), {});
        QVERIFY2(client.waitForStarted(30000), qPrintable(client.errorString()));
        // The main window opens the login window over itself when it is first shown.
        QTRY_VERIFY2_WITH_TIMEOUT(output.contains("kelvaro.windows: shown frmLogin"), output.constData(), 120000);
        QVERIFY(output.contains("kelvaro.windows: shown frmMain"));
        const qsizetype before = output.size();

        QElapsedTimer t;
        t.start();
        QCOMPARE(::kill(pid_t(client.processId()), signal), 0);
        // Far more than the program needs; a question left open would wait for ever.
        const bool ended = client.waitForFinished(15000);
        output += client.readAll();
        if (!ended) {
            client.kill();
            client.waitForFinished(5000);
        }
        QVERIFY2(ended, output.constData());
        qInfo("ended %lld ms after the signal", qint64(t.elapsed()));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QVERIFY2(client.exitCode() == 0, output.constData());
        // No window (the exit question) was shown after the signal.
        QVERIFY2(!output.mid(before).contains("kelvaro.windows: shown"), output.mid(before).constData());
        QFile settings(ini);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("Kind=SQLite"));
    }
};

QTEST_GUILESS_MAIN(TestClientProcess)
#include "tst_clientprocess.moc"
