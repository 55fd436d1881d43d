// Bug reports: a crash in a child process leaves a report folder without a screenshot; reports
// reach the database after a connection and their folders go, a failed upload keeps them; the error
// window's choice decides the screenshot; offline reports land in files.
#include "access/person.h"
#include "common/testdb.h"
#include "common/testsql.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "diagnostics/bugreport.h"
#include "diagnostics/crashhandler.h"
#include "diagnostics/exceptionmanager.h"
#include "diagnostics/frmerror.h"
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {
// The condition is pasted into the SQL as it stands; the default matches every row.
int Rows(const QString &where = QStringLiteral("1 = 1"))
{
    TQuery q(QStringLiteral("SELECT COUNT(*) FROM BugReport WHERE ") + where);
    q.Open();
    return q.Field(0).toInt();
}
// One subfolder per stored report.
QStringList Folders(const QString &root)
{
    return QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}
} // namespace

class TestBugReports : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString FRoot;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FRoot = FDir.filePath(QStringLiteral("CrashReports"));
        CreateTestDatabase(FDir.path());
        // This id is expected later as the PersonID of uploaded reports.
        CurrentPerson().FPersonID = 42;
    }
    void cleanupTestCase() { Connector().Close(); }
    // The report root is cleared before each test, so folder counts see only that test's reports.
    void init() { QDir(FRoot).removeRecursively(); }

    void crashInChildLeavesReportWithoutScreenshot()
    {
        QProcess child;
        // The test executable is started again with the flag that main turns into a deliberate
        // crash, with the report root as its second argument.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-child"), FRoot});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // Turns the child's crash output into exactly one report folder; the check at the end
        // shows the raw crash-* files are used up.
        QCOMPARE(CollectCrashDumps(FRoot), 1);
        const QStringList folders = Folders(FRoot);
        QCOMPARE(folders.size(), 1);
        const QDir folder(QDir(FRoot).filePath(folders.first()));
        QVERIFY(folder.exists(QStringLiteral("BugReportInfo.txt")));
        QVERIFY(folder.exists(QStringLiteral("BugReport.txt")));
        QVERIFY(!folder.exists(QStringLiteral("Screen.png")));
        const TBugReport loaded = TFileStorage::Load(folder.path());
        QVERIFY(loaded.Field(QStringLiteral("exception message")).contains(QStringLiteral("SIGSEGV")));
        QVERIFY(!loaded.Text.isEmpty());
        QVERIFY(QDir(FRoot).entryList({QStringLiteral("crash-*")}, QDir::Files).isEmpty());

        // The next connection uploads it and removes the folder.
        const int before = Rows();
        // Returns how many reports were uploaded; each uploaded folder is removed.
        QCOMPARE(UploadStoredReports(Connector().Database(), FRoot), 1);
        QCOMPARE(Rows(), before + 1);
        QVERIFY(Folders(FRoot).isEmpty());
    }

    void folderWithoutInfoStillUploads()
    {
        // A folder holding only BugReport.txt, without BugReportInfo.txt, must still upload with
        // its text as the Report.
        QVERIFY(QDir().mkpath(FRoot + QStringLiteral("/{x}")));
        QFile text(FRoot + QStringLiteral("/{x}/BugReport.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("only the text");
        text.close();
        const int before = Rows(QStringLiteral("Report = 'only the text'"));
        QCOMPARE(UploadStoredReports(Connector().Database(), FRoot), 1);
        QCOMPARE(Rows(QStringLiteral("Report = 'only the text'")), before + 1);
        QVERIFY(Folders(FRoot).isEmpty());
    }

    void failedUploadKeepsTheFolder()
    {
        TBugReport r = MakeBugReport(QStringLiteral("offline"), QString());
        r.SetField(QStringLiteral("Include ScreenShot"), QStringLiteral("False"));
        QVERIFY(TFileStorage(FRoot).Store(r));
        // With the table renamed the insert fails, so the upload reports 0 and keeps the folder;
        // once the name is back, the same folder uploads.
        ExecDdl(QStringLiteral("ALTER TABLE BugReport RENAME TO BugReportAway"));
        QCOMPARE(UploadStoredReports(Connector().Database(), FRoot), 0);
        QCOMPARE(Folders(FRoot).size(), 1);
        ExecDdl(QStringLiteral("ALTER TABLE BugReportAway RENAME TO BugReport"));
        QCOMPARE(UploadStoredReports(Connector().Database(), FRoot), 1);
        QVERIFY(Folders(FRoot).isEmpty());
    }

    void errorWindowChoiceDecidesScreenshot_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::newRow("left unticked") << false;
        QTest::newRow("ticked") << true;
    }
    void errorWindowChoiceDecidesScreenshot()
    {
        QFETCH(bool, tick);
        QWidget shown;
        shown.resize(200, 100);
        shown.show();
        bool wasUnticked = false;
        // The runner takes the place of showing the error window: it records whether the
        // screenshot box started unticked, then sets it to this row's choice.
        SetErrorWindowRunner([&](TfrmError &w) {
            wasUnticked = !w.chkScreenShot->isChecked();
            w.chkScreenShot->setChecked(tick);
        });
        const int before = Rows(QStringLiteral("ExceptionMsg = 'broken'"));
        HandleException(EKelvaroError(QStringLiteral("broken")), &shown);
        // Reset at once, so later tests show the real window again.
        SetErrorWindowRunner({});
        QVERIFY(wasUnticked);
        QCOMPARE(Rows(QStringLiteral("ExceptionMsg = 'broken'")), before + 1);
        TQuery q(QStringLiteral("SELECT Data, PersonID, Report FROM BugReport WHERE ExceptionMsg = 'broken' ORDER BY Id_BugReport DESC"));
        q.Open();
        // Data holds the screenshot, so it is NULL exactly when the box was left unticked.
        QCOMPARE(q.Field(0).isNull(), !tick);
        QCOMPARE(q.Field(1).toString(), QStringLiteral("42"));
        QVERIFY(q.Field(2).toString().contains(QStringLiteral("call stack")));
    }
};

int main(int argc, char *argv[])
{
    // Only the child started by crashInChildLeavesReportWithoutScreenshot passes exactly these two
    // arguments; it builds just a QCoreApplication, installs the handlers that write into the
    // given folder, and then faults.
    if (argc == 3 && qstrcmp(argv[1], "--crash-child") == 0) {
        QCoreApplication app(argc, argv);
        InstallCrashHandlers(QString::fromLocal8Bit(argv[2]));
        volatile int *nothing = nullptr;
        return *nothing; // a real fault, as a crash would be
    }
    // The parent needs a QApplication because the error window test shows a widget.
    QApplication app(argc, argv);
    TestBugReports t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_bugreports.moc"
