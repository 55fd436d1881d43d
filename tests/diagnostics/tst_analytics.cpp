// The usage log: counting, timings, what a flush writes, and that a broken log never breaks the
// work that records into it.
#include "common/testdb.h"
#include "common/testsql.h"
#include "db/analytics.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "diagnostics/usageanalytics.h"
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Collects what a flush hands over instead of writing it.
class TMemoryStorage : public IAnalyticsStorage {
public:
    // Each entry pairs the item's "Name=Value" text with its action count, in the order the
    // manager lists its items, so a test can check exactly what one flush handed over.
    QList<QPair<QString, int>> Stored;
    // Copies every item the manager holds and reports success only when there was at least one, so
    // an empty flush counts as nothing stored. Attach below has nothing to do here, since this
    // storage keeps no link to the manager.
    bool Store(IAnalyticsManager &m) override
    {
        for (int i = 0; i < m.Count(); ++i)
            Stored << qMakePair(m.Items(i)->Name() + QLatin1Char('=') + m.Items(i)->Value(), m.Items(i)->ActionCount());
        return m.Count() > 0;
    }
    void Attach(IAnalyticsManager &) override {}
};

// Counts rows of Statistic on the default connection opened in initTestCase; tests compare counts
// before and after, so rows left by earlier tests do not matter.
int StatisticRows()
{
    TQuery q(QStringLiteral("SELECT COUNT(*) FROM Statistic"));
    q.Open();
    return q.Field(0).toInt();
}

} // namespace

class TestAnalytics : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // HOME points into the temporary directory before the database is made, so whatever the
        // code resolves under the home folder stays inside the throwaway directory.
        qputenv("HOME", FDir.path().toUtf8());
        CreateTestDatabase(FDir.path());
    }
    void cleanupTestCase()
    {
        // The manager is released while the connection is still open, because releasing it may
        // store what it still holds.
        ReleaseAnalyticsManager();
        Connector().Close();
    }

    void counting_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("items");
        // Each row gives the values added under one action name and the "value:count" items
        // expected. Letter case is ignored when values merge and the first spelling is kept, while
        // in the "x y y" row the two y values stay separate items.
        QTest::newRow("same value twice") << QStringList{"a", "a"} << QStringList{"a:2"};
        QTest::newRow("x y y") << QStringList{"x", "y", "y"} << QStringList{"x:1", "y:1", "y:1"};
        QTest::newRow("case of letters") << QStringList{"Value", "VALUE", "value"} << QStringList{"Value:3"};
        QTest::newRow("empty values") << QStringList{"", ""} << QStringList{":2"};
    }
    void counting()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, items);
        // No storage is given, so nothing is written anywhere; only the item list is read.
        TAnalyticsModel m(nullptr);
        for (const QString &v : values)
            m.AddAction(QStringLiteral("Act"), v);
        QStringList got;
        for (int i = 0; i < m.Count(); ++i)
            got << QStringLiteral("%1:%2").arg(m.Items(i)->Value()).arg(m.Items(i)->ActionCount());
        QCOMPARE(got, items);
    }

    void timeText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // The text is hours:minutes:seconds, then a space and the milliseconds. 25 h 3 min is
        // 90180000 ms; the hours field shows 25 mod 24 = 1, so whole days are dropped.
        QTest::newRow("1 min 5.25 s") << qint64(65250) << QStringLiteral("0:1:5 250");
        QTest::newRow("25 h 3 min") << qint64((25 * 60 + 3) * 60 * 1000) << QStringLiteral("1:3:0 0");
        QTest::newRow("nothing") << qint64(0) << QStringLiteral("0:0:0 0");
    }
    void timeText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(AnalyticsTimeText(ms), text);
    }

    void timings()
    {
        // The storage is shared with the model, so the test can still read what Flush passed to
        // it.
        auto storage = std::make_shared<TMemoryStorage>();
        TAnalyticsModel m(storage);
        const QString key = m.StartAction(QStringLiteral("Op"));
        QVERIFY(key.startsWith(QStringLiteral("Op_{")) && key.endsWith(QLatin1Char('}')));
        // The first stop records an "Op.WorkTime" item with the elapsed time, which is under a
        // second here and so starts with "0:0:0 ".
        m.StopAction(QStringLiteral("Op"), key);
        // The key went away with the first stop, so this call records an "Op" item with the
        // failure text instead of a second time.
        m.StopAction(QStringLiteral("Op"), key); // stopped twice
        const QString other = m.StartAction(QStringLiteral("Other"));
        m.CancelAction(QStringLiteral("Other"), other);
        QCOMPARE(m.Count(), 3);
        QCOMPARE(m.Items(0)->Name(), QStringLiteral("Op.WorkTime"));
        QVERIFY(m.Items(0)->Value().startsWith(QStringLiteral("0:0:0 ")));
        QCOMPARE(m.Items(1)->Name(), QStringLiteral("Op"));
        QCOMPARE(m.Items(1)->Value(), QStringLiteral("Failed to stop this action. It is not cantain in tracking list"));
        QVERIFY(m.Items(2)->Value().startsWith(QStringLiteral("Action Canceled.0:0:0 ")));
        // Flush hands all three items to the storage and empties the model.
        m.Flush();
        QCOMPARE(m.Count(), 0);
        QCOMPARE(storage->Stored.size(), 3);
    }

    void flushWritesRowsWithHashedIdentity()
    {
        // Released first so the shared manager starts with no items from earlier tests.
        ReleaseAnalyticsManager();
        const int before = StatisticRows();
        AnalyticsManager().Flush(); // nothing collected: nothing written
        QCOMPARE(StatisticRows(), before);
        AnalyticsManager().AddAction(QStringLiteral("Connect by IP:"), QStringLiteral("abc"));
        // The same action and value twice make one row whose ActionCount is 2.
        AnalyticsManager().AddAction(QStringLiteral("Connect by IP:"), QStringLiteral("abc"));
        AnalyticsManager().Flush();
        TQuery q(QStringLiteral("SELECT InstanceID, AppName, Version, ActionCount, Action, Value FROM Statistic"
                                " ORDER BY Id_Statistic DESC"));
        q.Open();
        QCOMPARE(q.RecordCount(), before + 1);
        const QString instance = q.Field(0).toString();
        // The instance id is always 64 characters long and is compared with WorkstationInstanceId
        // below, so it depends only on the workstation.
        QCOMPARE(instance.size(), 64);
        // The raw identity never appears (a minimal system may have none; the host name stands in then).
        const QByteArray raw = QSysInfo::machineUniqueId().isEmpty() ? QSysInfo::machineHostName().toUtf8()
                                                                     : QSysInfo::machineUniqueId();
        QVERIFY(!raw.isEmpty());
        QVERIFY(!instance.contains(QString::fromLatin1(raw)));
        QVERIFY(!instance.contains(QString::fromLatin1(raw.toHex())));
        QCOMPARE(instance, WorkstationInstanceId()); // stable for the workstation
        QVERIFY(!q.Field(1).toString().isEmpty());
        QVERIFY(q.Field(2).toString().contains(QLatin1Char('[')));
        QCOMPARE(q.Field(3).toInt(), 2);
        QCOMPARE(q.Field(5).toString(), QStringLiteral("abc"));
    }

    void firstRunFacts()
    {
        ReleaseAnalyticsManager();
        const int before = StatisticRows();
        RecordFirstRun();
        TQuery q(QStringLiteral("SELECT Action, Value FROM Statistic ORDER BY Id_Statistic"));
        q.Open();
        QStringList actions;
        // Starting at the old row count skips rows that were already there, so only what
        // RecordFirstRun wrote is read, in id order.
        for (q.SetRecNo(before); !q.Eof(); q.Next())
            actions << q.Field(0).toString();
        QCOMPARE(actions.first(), QStringLiteral("OS Info"));
        QCOMPARE(actions.last(), QStringLiteral("App.FirstRun"));
        QVERIFY(actions.contains(QStringLiteral("Screen.Resolution")));
        QVERIFY(OsInfoText().contains(QStringLiteral("| AppfmtSettings: DecimalSeparator: ,; DateSeparator: .;")));
    }

    // With the table gone, the hooks and the rating refresh's flush must not fail the work around them.
    void brokenLogBreaksNothing()
    {
        ReleaseAnalyticsManager();
        InstallUsageAnalytics();
        ExecDdl(QStringLiteral("DROP TABLE Statistic"));
        bool ran = false;
        // The event's flush fails on the missing table; the hook is expected to contain that
        // failure, so the line after it never runs and the test itself goes on.
        Connector().RunHook("usage", [&] {
            Connector().OnUsageEvent(QStringLiteral("Connect by IP:"), QStringLiteral("x"));
            ran = true;
        });
        QVERIFY(!ran); // the hook's flush failed and was contained
        {
            // A timing scope left normally must record its item without throwing, even though no
            // table is there to flush into.
            TAnalyticsTiming timing(QStringLiteral("Work"));
        }
        FlushAnalyticsQuietly();
        // A timing scope left by an exception lets the exception through and records its item as
        // cancelled, as the check on the last item shows.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, {
            TAnalyticsTiming timing(QStringLiteral("Failing"));
            throw EKelvaroError(QStringLiteral("operation failed"));
        });
        QVERIFY(AnalyticsManager().Count() >= 1);
        QVERIFY(AnalyticsManager().Items(AnalyticsManager().Count() - 1)->Value().startsWith(QStringLiteral("Action Canceled.")));
        ReleaseAnalyticsManager(); // the final store fails quietly too
    }
};

QTEST_MAIN(TestAnalytics)
#include "tst_analytics.moc"
