// Many clients at once, a server that goes away, a client that dies: on whichever engine the run
// selects (see testdb.h). The program is also its own client: started with "--client" it opens the
// test database of its parent and saves records the way the record forms do (one insert), then
// refreshes the person's rating as the rating panel does.
#include "activities/sqlgenerator.h"
#include "common/pgcluster.h"
#include "common/testdb.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "rating/ratingrun.h"
#include "rating/ratingserver.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
const char *const kMarker = "навантаження";
// The kind text the clients' records carry, and only theirs.
const QString kKind = QStringLiteral("Навантаження");

QString Marker(int person, int index) { return QStringLiteral("%1 %2 %3").arg(QLatin1String(kMarker)).arg(person).arg(index); }

// One record as a form saves it.
void SaveRecord(int person, const QString &year, int index)
{
    TNavmetRouter router;
    TNavMet *r = router.NavMet();
    r->SetTeachYears(year);
    r->SetPersonID(person);
    r->SetWorkKind(kKind);
    r->SetNameWorkKind(Marker(person, index));
    r->SetResult(0.5 * (index % 7 + 1));
    router.Save();
}

// Portable statements only: they run outside the statement catalogue, on every engine as written.
QList<QVariantList> Rows(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(Connector().Database());
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text(), {}, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw EDatabaseError(q.lastError().text(), {}, sql);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

// Through the program's query object, so a lost connection takes the reconnection path here too.
int MarkedRecords(const QString &marker)
{
    TQuery q(QStringLiteral("SELECT COUNT(*) AS N FROM NAVMET WHERE Name_Work_kind = :Marker"));
    q.Param(QStringLiteral("Marker"), marker);
    q.Open();
    return q.FieldByName(QStringLiteral("N")).toInt();
}

// Every rating row with its values, person by person; the keys are left out, so a table rebuilt by a
// later run compares equal when its values are.
QStringList RatingValues()
{
    QStringList out;
    const QString queries[] = {
        QStringLiteral("SELECT 'NPP', Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R FROM REJTING_NPP ORDER BY Id_Person, Teach_years"),
        QStringLiteral("SELECT 'KAF', Id_Person, Teach_years, R_kaf FROM REJTING_KAF ORDER BY Id_Person, Teach_years"),
        QStringLiteral("SELECT 'ZK', Id_Person, Teach_years, R_zavkaf FROM REJTING_ZAVKAF ORDER BY Id_Person, Teach_years"),
    };
    for (const QString &sql : queries)
        for (const QVariantList &row : Rows(sql)) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 4) : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
    return out;
}

QStringList DuplicateRatingKeys()
{
    QStringList out;
    for (const char *table : {"REJTING_NPP", "REJTING_KAF", "REJTING_ZAVKAF"})
        for (const QVariantList &row : Rows(QStringLiteral("SELECT Id_Person, Teach_years, COUNT(*) FROM %1 GROUP BY Id_Person, "
                                                           "Teach_years HAVING COUNT(*) > 1").arg(QLatin1String(table))))
            out << QStringLiteral("%1: %2 %3 x%4").arg(QLatin1String(table), row[0].toString(), row[1].toString(), row[2].toString());
    return out;
}

void FullRecalculation(const QList<int> &persons, const QString &year)
{
    TSilentRatingSink sink;
    RunRating(TRunMethod::rmFast, persons, [&](int, int) { return year; }, sink);
}

// The client side. Modes:
//   save WHERE PERSON YEAR COUNT  COUNT records one after another, each followed by the rating refresh
//   hold WHERE PERSON YEAR        one record and the refresh inside one transaction, which it leaves
//                                 open: it says "holding" and waits to be killed
int RunClient(const QStringList &args)
{
    if (args.size() < 4)
        return 2;
    const QString mode = args[0], where = args[1], year = args[3];
    const int person = args[2].toInt();
    try {
        OpenTestDatabase(where);
        if (mode == QLatin1String("save")) {
            const int count = args.value(4).toInt();
            for (int i = 0; i < count; ++i) {
                SaveRecord(person, year, i);
                RecalcRating(person, year);
            }
            return 0;
        }
        if (mode == QLatin1String("hold")) {
            QSqlDatabase db = Connector().Database();
            TTransaction tx(db);
            SaveRecord(person, year, 0);
            RunCalcRatingProcedure(db, person, year);
            std::fputs("holding\n", stdout);
            std::fflush(stdout);
            QThread::sleep(120);
            return 3; // never reached when the test does its job
        }
    } catch (const EDatabaseError &e) {
        std::fprintf(stderr, "client %d: %s [%s]\n", person, qPrintable(e.Message()), qPrintable(e.Statement().left(300)));
        return 1;
    } catch (const EKelvaroError &e) {
        std::fprintf(stderr, "client %d: %s\n", person, qPrintable(e.Message()));
        return 1;
    }
    return 2;
}

std::unique_ptr<QProcess> StartClient(const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(QCoreApplication::applicationFilePath());
    p->setArguments(QStringList{QStringLiteral("--client")} + args);
    p->start();
    return p;
}
} // namespace

class TestConcurrency : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FWhere;
    QString FYear;
    QList<int> FPersons;

    void Fresh()
    {
        QVERIFY(FDir.isValid());
        FWhere = CreateTestDatabase(FDir.path(), true);
        FYear = Rows(QStringLiteral("SELECT MAX(Teach_years) FROM NAVMET")).first().first().toString();
        QVERIFY(!FYear.isEmpty());
        FPersons = LoadRunList(TRunKind::rkAllUsers);
        QVERIFY2(FPersons.size() >= 20, "the demo university has too few active users for the load");
    }

private slots:
    void cleanup() { Connector().Close(); }

    // Twenty clients save records and refresh their ratings while full recalculations run one after
    // another: every record arrives exactly once, no rating key is doubled, and the rating rows
    // left behind are the ones the records give (a fresh recalculation changes nothing).
    void clientsSaveDuringFullRecalculation()
    {
        Fresh();
        const int clients = 20, perClient = 8;
        FullRecalculation(FPersons, FYear);
        std::vector<std::unique_ptr<QProcess>> running;
        for (int c = 0; c < clients; ++c)
            running.push_back(StartClient({QStringLiteral("save"), FWhere, QString::number(FPersons[c]), FYear,
                                           QString::number(perClient)}));
        QElapsedTimer t;
        t.start();
        int runs = 0;
        auto anyRunning = [&] {
            for (auto &p : running)
                if (p->state() != QProcess::NotRunning && !p->waitForFinished(0))
                    return true;
            return false;
        };
        while (anyRunning() && t.elapsed() < 120000) {
            FullRecalculation(FPersons, FYear);
            ++runs;
            // The embedded engine has no lock queue: a writer that takes the lock again the moment it
            // lets go starves the waiting clients past their wait. Real runs are not back to back.
            if (!TestOnServer())
                QThread::msleep(100);
        }
        for (int c = 0; c < clients; ++c) {
            QProcess &p = *running[c];
            QVERIFY2(p.state() == QProcess::NotRunning || p.waitForFinished(30000), qPrintable(QStringLiteral("client %1 did not finish").arg(c)));
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        }
        QVERIFY2(runs > 0, "no full recalculation ran while the clients saved");

        const QList<QVariantList> counts = Rows(QStringLiteral("SELECT Name_Work_kind, COUNT(*) FROM NAVMET WHERE Work_kind = ? "
                                                               "GROUP BY Name_Work_kind"),
                                                {kKind});
        QCOMPARE(counts.size(), clients * perClient);
        for (const QVariantList &row : counts)
            QVERIFY2(row[1].toInt() == 1, qPrintable(row[0].toString() + QStringLiteral(" saved more than once")));
        QCOMPARE(DuplicateRatingKeys(), QStringList());

        // Right after the saves every rating row is what a full run gives: a member's refresh rewrites
        // the rows of every department counting the member, so none keeps a value from before a save.
        const QStringList left = RatingValues();
        FullRecalculation(FPersons, FYear);
        QCOMPARE(RatingValues(), left);
    }

    // A client killed in the middle of a save (record written, rating refreshed, not committed)
    // leaves nothing of it, and the next client's save goes through at once: nothing stays locked.
    void killedClientLeavesNoHalfSave()
    {
        Fresh();
        const int person = FPersons.first();
        const QStringList before = RatingValues();
        auto client = StartClient({QStringLiteral("hold"), FWhere, QString::number(person), FYear});
        QVERIFY(client->waitForStarted(10000));
        QByteArray said;
        QElapsedTimer t;
        t.start();
        while (!said.contains("holding") && client->state() == QProcess::Running && t.elapsed() < 30000) {
            client->waitForReadyRead(200);
            said += client->readAllStandardOutput();
        }
        QVERIFY2(said.contains("holding"), client->readAllStandardError().constData());
        ::kill(pid_t(client->processId()), SIGKILL);
        QVERIFY(client->waitForFinished(10000));
        QCOMPARE(client->exitStatus(), QProcess::CrashExit);

        QCOMPARE(MarkedRecords(Marker(person, 0)), 0);
        QCOMPARE(RatingValues(), before);

        auto next = StartClient({QStringLiteral("save"), FWhere, QString::number(person), FYear, QStringLiteral("1")});
        QVERIFY(next->waitForFinished(30000));
        QVERIFY2(next->exitCode() == 0, next->readAllStandardError().constData());
        QCOMPARE(MarkedRecords(Marker(person, 0)), 1);
    }

    // The server restarts while a client saves. The save is reported as failed, with the notice that
    // the connection came back; nothing of it is stored; the same save done again is stored once.
    void serverRestartDuringSave_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("between two statements of the save") << true;
        QTest::newRow("before the save begins") << false;
    }
    void serverRestartDuringSave()
    {
        if (!TestOnServer())
            QSKIP("the embedded database has no server to restart");
        QFETCH(bool, inTransaction);
        Fresh();
        const TPgTestCluster cluster = TPgTestCluster::FromEnvironment();
        const int person = FPersons.first();
        QString reported;
        try {
            if (inTransaction) {
                TTransaction tx(Connector().Database());
                SaveRecord(person, FYear, 0);
                cluster.Restart();
                RecalcRating(person, FYear);
                tx.Commit();
            } else {
                cluster.Restart();
                SaveRecord(person, FYear, 0);
            }
        } catch (const EKelvaroError &e) {
            reported = e.Message();
        }
        QVERIFY2(!reported.isEmpty(), "the save was not reported as failed");
        // The reconnection runs at the first failing statement outside an open transaction: in the
        // transaction case that may be the next statement of the program, here the count below.
        int stored = -1;
        try {
            stored = MarkedRecords(Marker(person, 0));
        } catch (const EKelvaroError &e) {
            reported += QStringLiteral("\n") + e.Message();
            stored = MarkedRecords(Marker(person, 0));
        }
        QVERIFY2(reported.contains(QStringLiteral("відновлено")), qPrintable(reported));
        QVERIFY(Connector().isConnected());
        QCOMPARE(stored, 0);
        SaveRecord(person, FYear, 0);
        QCOMPARE(MarkedRecords(Marker(person, 0)), 1);
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--client") == 0) {
        QCoreApplication app(argc, argv);
        return RunClient(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    TestConcurrency test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_concurrency.moc"
