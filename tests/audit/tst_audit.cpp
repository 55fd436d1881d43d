// The audit trail and the data-entry cut-off as the data layer and the database enforce them.
#include "activities/recordviews/recordviews.h"
#include "activities/sqlgenerator.h"
#include "audit/auditedwrite.h"
#include "audit/auditlog.h"
#include "audit/entrycutoff.h"
#include "common/adminrun.h"
#include "common/testdb.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Teaching year given to every record the tests save, also used in the raw SQL insert.
const QString kYear = QStringLiteral("2025-2026");

// A name unique per person and index, used to find a saved record again; person 7, index 2 gives
// "audit-7-2".
QString Marker(int person, int index)
{
    return QStringLiteral("audit-%1-%2").arg(person).arg(index);
}

// Saves one record through the record router, then looks up its key by the marker. Returns the
// highest matching id, 0 if none is found.
qlonglong SaveRecord(int person, int index)
{
    TNavmetRouter router;
    TNavMet *r = router.NavMet();
    r->SetTeachYears(kYear);
    r->SetPersonID(person);
    r->SetWorkKind(QStringLiteral("Методичні вказівки"));
    r->SetNameWorkKind(Marker(person, index));
    r->SetResult(1.5);
    router.Save();
    TQuery q;
    // MAX picks the newest row if the same marker was saved before.
    q.SetSQL(QStringLiteral("SELECT MAX(Id_NAVMET) AS Id FROM NAVMET WHERE Name_Work_kind = :Name"));
    q.Param(QStringLiteral("Name"), Marker(person, index));
    q.Open();
    return q.Field(0).toLongLong();
}

// Changes only the result of an existing record, through the router's update path.
void UpdateRecord(qlonglong key, int person, double result)
{
    TNavmetRouter router;
    TNavMet *r = router.NavMet();
    r->SetIdNavMet(key);
    r->SetPersonID(person);
    r->SetResult(result);
    router.Update();
}

// Deletes through the category's own delete SQL, wrapped in AuditedWrite so the delete is audited.
// Returns the number of rows removed.
int DeleteRecord(qlonglong key, int person)
{
    TQuery del;
    del.SetSQL(RecordTable(TCategory::NavMet).SQL.Delete);
    del.Param(QStringLiteral("Value"), key);
    del.Param(QStringLiteral("Person_ID"), person);
    return AuditedWrite(del, QStringLiteral("NAVMET"), TAuditOp::Delete, key).Rows;
}

// Reads one integer on the main connection, with at most one positional bind. Throws
// EDatabaseError when preparing or running fails or no row comes back.
int Scalar(const QString &sql, const QVariant &value = {})
{
    QSqlQuery q(Connector().Database());
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text(), {}, sql);
    if (value.isValid())
        q.addBindValue(value);
    if (!q.exec() || !q.next())
        throw EDatabaseError(q.lastError().text(), {}, sql);
    return q.value(0).toInt();
}

// Runs a statement on the main connection with positional binds in list order, and throws on any
// failure.
void Exec(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(Connector().Database());
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text(), {}, sql);
    for (int i = 0; i < values.size(); ++i)
        q.addBindValue(values[i]);
    if (!q.exec())
        throw EDatabaseError(q.lastError().text(), {}, sql);
}

// Sets the entry cut-off date; an invalid date stores a null date.
void SetCutOff(const QDate &date)
{
    TQuery q;
    q.SetSQL(QStringLiteral("UPDATE tbl_MainParam SET time4 = :d"));
    q.Param(QStringLiteral("d"), date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>()));
    // No row was updated because tbl_MainParam is empty, so one is inserted with the date.
    if (q.ExecSQL() == 0) {
        q.SetSQL(QStringLiteral("INSERT INTO tbl_MainParam (time4) VALUES (:d)"));
        q.ExecSQL();
    }
}

// The client side of the process tests:
//   save WHERE PERSON COUNT   COUNT records, each its own save
//   hold WHERE PERSON         one save inside a transaction left open: says "holding", waits to be killed
int RunClient(const QStringList &args)
{
    // Expects at least mode, database path and person; a missing part or an unknown mode exits
    // with 2.
    if (args.size() < 3)
        return 2;
    const QString mode = args[0];
    const int person = args[2].toInt();
    try {
        OpenTestDatabase(args[1]);
        if (mode == QLatin1String("save")) {
            // Each record is a separate save, so each one appends its own audit row.
            for (int i = 0; i < args.value(3).toInt(); ++i)
                SaveRecord(person, i);
            return 0;
        }
        if (mode == QLatin1String("hold")) {
            // The save runs inside a transaction that is never committed before the process is
            // killed.
            TTransaction tx(Connector().Database());
            SaveRecord(person, 0);
            std::fputs("holding\n", stdout);
            // The parent waits for this line on stdout, so it must be flushed before the sleep.
            std::fflush(stdout);
            QThread::sleep(120);
            // Reached only if nobody kills the client within 120 seconds.
            return 3;
        }
    } catch (const EKelvaroError &e) {
        // A refused or failed save is reported on stderr with exit code 1, which the parent shows
        // on failure.
        std::fprintf(stderr, "client %d: %s\n", person, qPrintable(e.Message()));
        return 1;
    }
    return 2;
}

// Starts this same test executable in client mode, so main hands the arguments to RunClient.
std::unique_ptr<QProcess> StartClient(const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(QCoreApplication::applicationFilePath());
    p->setArguments(QStringList{QStringLiteral("--client")} + args);
    p->start();
    return p;
}

} // namespace

// Runs the audit and cut-off tests on a fresh database created for each test function.
class TestAudit : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Database path, passed as --db to the admin command and to client processes.
    QString FWhere;
    // All person ids in ascending order.
    QList<int> FPersons;

    // Recreates the database before every test, so the audit log and counts start empty each time.
    void Fresh()
    {
        QVERIFY(FDir.isValid());
        FWhere = CreateTestDatabase(FDir.path(), true);
        FPersons.clear();
        QSqlQuery q(Connector().Database());
        QVERIFY(q.exec(QStringLiteral("SELECT Person_ID FROM PERSON ORDER BY Person_ID")));
        while (q.next())
            FPersons << q.value(0).toInt();
        // At least 20 people are needed: the concurrency test gives each of its 20 clients its own
        // person.
        QVERIFY(FPersons.size() >= 20);
    }

private slots:
    void init() { Fresh(); }

    // A record saved, changed and deleted through the record base and the record view leaves three
    // audit rows with the old and new values, and the chain verifies.
    void recordLifeIsAudited()
    {
        const int person = FPersons.first();
        const qlonglong key = SaveRecord(person, 0);
        UpdateRecord(key, person, 2.75);
        QCOMPARE(DeleteRecord(key, person), 1);

        // History of one record, oldest first: insert, update, delete.
        const QList<TAuditRow> rows = TAuditLog::HistoryOfRow(Connector().Database(), QStringLiteral("NAVMET"),
                                                              QString::number(key));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].Operation, QStringLiteral("I"));
        QCOMPARE(rows[1].Operation, QStringLiteral("U"));
        QCOMPARE(rows[2].Operation, QStringLiteral("D"));
        for (const TAuditRow &r : rows)
            QCOMPARE(r.SubjectId, person);
        const QJsonObject update = QJsonDocument::fromJson(rows[1].Changes.toUtf8()).object();
        // The update lists only the field that changed, under its lower-case name.
        QCOMPARE(update.keys(), QStringList{QStringLiteral("result")});
        QCOMPARE(update.value(QStringLiteral("result")).toObject().value(QStringLiteral("old")).toDouble(), 1.5);
        QCOMPARE(update.value(QStringLiteral("result")).toObject().value(QStringLiteral("new")).toDouble(), 2.75);
        const QJsonObject insert = QJsonDocument::fromJson(rows[0].Changes.toUtf8()).object();
        QCOMPARE(insert.value(QStringLiteral("name_work_kind")).toObject().value(QStringLiteral("new")).toString(),
                 Marker(person, 0));
        // Each row records the login that made the change.
        QVERIFY(!rows[0].Login.isEmpty());
        QCOMPARE(TAuditLog::HistoryOfPerson(Connector().Database(), person).size(), 3);

        QVERIFY(TAuditLog::Verify(Connector().Database()).Ok);
        QString out, err;
        // The admin command reads the same history from the database file and prints it as a JSON
        // array.
        QCOMPARE(RunAdminCommand(QStringLiteral("audit"), {QStringLiteral("--db"), FWhere, QStringLiteral("--record"),
                                                           QStringLiteral("NAVMET:%1").arg(key), QStringLiteral("--json")},
                                 &out, &err),
                 0);
        QCOMPARE(QJsonDocument::fromJson(out.toUtf8()).array().size(), 3);
    }

    // Secrets are recorded as changed, never by value.
    void secretsStayOut()
    {
        // First map holds the old values and second the new ones; the two secret fields change,
        // and so does the login.
        const QJsonObject c = TAuditLog::AuditChanges({{QStringLiteral("Password"), QStringLiteral("old-hash")},
                                                       {QStringLiteral("Restorat"), QStringLiteral("phrase")},
                                                       {QStringLiteral("Login"), QStringLiteral("a")}},
                                                      {{QStringLiteral("Password"), QStringLiteral("new-hash")},
                                                       {QStringLiteral("Restorat"), QStringLiteral("phrase2")},
                                                       {QStringLiteral("Login"), QStringLiteral("b")}});
        const QString text = QString::fromUtf8(QJsonDocument(c).toJson());
        QVERIFY(!text.contains(QStringLiteral("hash")));
        QVERIFY(!text.contains(QStringLiteral("phrase")));
        // A secret appears only as changed: true, never with its old or new value.
        QVERIFY(c.value(QStringLiteral("password")).toObject().value(QStringLiteral("changed")).toBool());
        QCOMPARE(c.value(QStringLiteral("login")).toObject().value(QStringLiteral("new")).toString(), QStringLiteral("b"));
    }

    // A row changed behind the program's back is named by verify; the admin command exits 1 naming it.
    void verifyNamesTamperedRow_data()
    {
        QTest::addColumn<QString>("tamper");
        // Index of the row verify must name; 5 is the sentinel for the inserted row.
        QTest::addColumn<int>("badIndex"); // which row verify must name (5: the inserted one)
        // Editing the content of the third row breaks that row's own hash, so verify names it.
        QTest::newRow("content edited") << QStringLiteral("edit") << 2;
        // When the hash is recomputed the third row checks out, but the fourth row's PrevHash no
        // longer matches, so the fourth is named.
        QTest::newRow("content edited, hash recomputed") << QStringLiteral("rehash") << 3;
        // Removing the third row leaves the fourth pointing at a missing predecessor.
        QTest::newRow("row removed") << QStringLiteral("remove") << 3;
        // The forged row copies the third with id times 1000; a third row with id 3 gives 3000.
        QTest::newRow("row inserted") << QStringLiteral("insert") << 5;
    }
    void verifyNamesTamperedRow()
    {
        QFETCH(QString, tamper);
        QFETCH(int, badIndex);
        const int person = FPersons.first();
        for (int i = 0; i < 5; ++i)
            SaveRecord(person, i);
        QList<TAuditRow> rows = TAuditLog::HistoryOfPerson(Connector().Database(), person);
        QCOMPARE(rows.size(), 5);
        QString out, err;
        // Before tampering the chain verifies and the admin command exits 0.
        QCOMPARE(RunAdminCommand(QStringLiteral("audit"), {QStringLiteral("--db"), FWhere, QStringLiteral("--verify")}, &out, &err), 0);

        const qlonglong target = rows[2].Id;
        qlonglong expected = badIndex < 5 ? rows[badIndex].Id : target * 1000;
        if (tamper == QLatin1String("edit")) {
            Exec(QStringLiteral("UPDATE AuditLog SET Changes = '{}' WHERE Id_Audit = ?"), {target});
        } else if (tamper == QLatin1String("rehash")) {
            rows[2].Changes = QStringLiteral("{}");
            Exec(QStringLiteral("UPDATE AuditLog SET Changes = '{}', RowHash = ? WHERE Id_Audit = ?"),
                 {TAuditLog::RowHash(rows[2]), target});
        } else if (tamper == QLatin1String("remove")) {
            Exec(QStringLiteral("DELETE FROM AuditLog WHERE Id_Audit = ?"), {target});
        } else {
            Exec(QStringLiteral("INSERT INTO AuditLog (Id_Audit, ChangedAt, Login, TableName, RowKey, Operation, Changes, "
                                "PrevHash, RowHash) SELECT Id_Audit * 1000, ChangedAt, Login, TableName, RowKey, Operation, "
                                "Changes, 'forged', 'forged' FROM AuditLog WHERE Id_Audit = ?"),
                 {target});
        }
        const TAuditVerifyResult r = TAuditLog::Verify(Connector().Database());
        QVERIFY(!r.Ok);
        QCOMPARE(r.BadId, expected);
        QCOMPARE(RunAdminCommand(QStringLiteral("audit"), {QStringLiteral("--db"), FWhere, QStringLiteral("--verify")}, &out, &err), 1);
        // The admin command names the bad row by its id after the "№" sign.
        QVERIFY2(err.contains(QStringLiteral("№ %1 ").arg(expected)), qPrintable(err));
    }

    // From the cut-off on, every path that writes a record is refused (the record base, the record
    // view, and a second program writing SQL of its own), nothing is kept and nothing is audited;
    // a head's confirmation mark stays writable.
    void cutOffRefusesEveryPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("form save") << QStringLiteral("save");
        QTest::newRow("form update") << QStringLiteral("update");
        QTest::newRow("view delete") << QStringLiteral("delete");
        QTest::newRow("second program insert") << QStringLiteral("sql-insert");
        QTest::newRow("second program update") << QStringLiteral("sql-update");
        QTest::newRow("second program delete") << QStringLiteral("sql-delete");
    }
    void cutOffRefusesEveryPath()
    {
        QFETCH(QString, path);
        const int person = FPersons.first();
        // Saved before the cut-off, so this record exists and can be a target for update and
        // delete.
        const qlonglong key = SaveRecord(person, 0);
        // Cut-off today means writing is already refused today.
        SetCutOff(TEntryCutOff::Today(Connector().Database()));
        const int audited = Scalar(QStringLiteral("SELECT COUNT(*) FROM AuditLog"));
        const int records = Scalar(QStringLiteral("SELECT COUNT(*) FROM NAVMET WHERE Person_ID = ?"), person);
        QString refusal;
        // A separate named connection stands in for another program sending its own SQL.
        QSqlDatabase other = OpenTestConnection(FWhere, QStringLiteral("second"));
        auto sql = [&](const QString &text) {
            QSqlQuery q(other);
            if (!q.exec(text))
                throw EDatabaseError(q.lastError().text());
        };
        try {
            if (path == QLatin1String("save"))
                SaveRecord(person, 1);
            else if (path == QLatin1String("update"))
                UpdateRecord(key, person, 9);
            else if (path == QLatin1String("delete"))
                DeleteRecord(key, person);
            else if (path == QLatin1String("sql-insert"))
                sql(QStringLiteral("INSERT INTO NAVMET (Teach_years, Person_ID, Result) VALUES ('%1', %2, 1)").arg(kYear).arg(person));
            else if (path == QLatin1String("sql-update"))
                sql(QStringLiteral("UPDATE NAVMET SET Result = 9 WHERE Id_NAVMET = %1").arg(key));
            else
                sql(QStringLiteral("DELETE FROM NAVMET WHERE Id_NAVMET = %1").arg(key));
        } catch (const EKelvaroError &e) {
            refusal = e.Message();
        }
        // Releases this handle first, so no copy of the connection is still in use when it is
        // closed by name.
        other = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("second"));
        // Both the data layer and the database refusal must carry the same quoted marker in their
        // message.
        QVERIFY2(refusal.contains(QStringLiteral("\"Ч\"")), qPrintable(refusal));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM NAVMET WHERE Person_ID = ?"), person), records);
        // The record still holds its original result of 1.5.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM NAVMET WHERE Id_NAVMET = ? AND Result = 1.5"), key), 1);
        // A refused write adds no audit row.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM AuditLog")), audited);

        // The confirmation mark is no entry.
        Exec(QStringLiteral("UPDATE NAVMET SET IsMerovit = 1 WHERE Id_NAVMET = ?"), {key});
    }

    // Entry opened again for the person (by the admin command) lets the save through, the opening
    // and its use audited; another person stays refused; the opening is refused with a past end.
    void reopeningLetsThePersonWrite()
    {
        const int person = FPersons.first();
        const int other = FPersons.last();
        const QDate today = TEntryCutOff::Today(Connector().Database());
        // Cut-off ten days back, so the save below is refused.
        SetCutOff(today.addDays(-10));
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, SaveRecord(person, 1));

        QString out, err;
        const QStringList base = {QStringLiteral("--db"), FWhere, QStringLiteral("--reason"), QStringLiteral("Запізніла публікація")};
        // An opening that would end yesterday is refused, with exit code 1.
        QCOMPARE(RunAdminCommand(QStringLiteral("reopen-entry"),
                                 base + QStringList{QStringLiteral("--person"), QString::number(person), QStringLiteral("--until"),
                                                    today.addDays(-1).toString(QStringLiteral("dd.MM.yyyy"))},
                                 &out, &err),
                 1);
        QVERIFY2(RunAdminCommand(QStringLiteral("reopen-entry"),
                                 base + QStringList{QStringLiteral("--person"), QString::number(person), QStringLiteral("--until"),
                                                    today.toString(QStringLiteral("dd.MM.yyyy"))},
                                 &out, &err)
                     == 0,
                 qPrintable(err));
        const qlonglong key = SaveRecord(person, 1);
        QVERIFY(key > 0);
        // The opening applies only to the named person.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, SaveRecord(other, 1));

        const QList<TAuditRow> rows = TAuditLog::HistoryOfRow(Connector().Database(), QStringLiteral("NAVMET"), QString::number(key));
        QCOMPARE(rows.size(), 1);
        // The save's audit row refers to the opening it used.
        QVERIFY(rows[0].Changes.contains(QStringLiteral("entryreopening")));
        // The opening itself is audited once, under its own table name.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE TableName = 'EntryReopening'")), 1);
        QVERIFY(TAuditLog::Verify(Connector().Database()).Ok);
    }

    // Twenty workstations saving at once append to one chain: no two rows name the same predecessor,
    // every save has its row and the chain verifies.
    void concurrentWritersKeepOneChain()
    {
        // 20 clients each saving 5 records must leave 100 audit rows.
        const int clients = 20, each = 5;
        std::vector<std::unique_ptr<QProcess>> running;
        for (int c = 0; c < clients; ++c)
            running.push_back(StartClient({QStringLiteral("save"), FWhere, QString::number(FPersons[c]), QString::number(each)}));
        for (int c = 0; c < clients; ++c) {
            QProcess &p = *running[c];
            // Each client gets two minutes, and a failing client's stderr becomes the failure
            // message.
            QVERIFY2(p.waitForFinished(120000), qPrintable(QStringLiteral("client %1 did not finish").arg(c)));
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());
        }
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE TableName = 'NAVMET'")), clients * each);
        // 100 distinct predecessors among 100 rows means no two writers appended after the same
        // row.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(DISTINCT PrevHash) FROM AuditLog")), clients * each);
        const TAuditVerifyResult r = TAuditLog::Verify(Connector().Database());
        QVERIFY2(r.Ok, qPrintable(r.Problem));
        QCOMPARE(r.Rows, qint64(clients * each));
    }

    // A client killed inside a save leaves neither the record nor its audit row.
    void killedSaveLeavesNeither()
    {
        const int person = FPersons.first();
        auto client = StartClient({QStringLiteral("hold"), FWhere, QString::number(person)});
        QVERIFY(client->waitForStarted(10000));
        QByteArray said;
        QElapsedTimer t;
        t.start();
        // Reads stdout in 200 ms steps until the client says it holds the transaction, exits, or
        // 30 seconds pass.
        while (!said.contains("holding") && client->state() == QProcess::Running && t.elapsed() < 30000) {
            client->waitForReadyRead(200);
            said += client->readAllStandardOutput();
        }
        QVERIFY2(said.contains("holding"), client->readAllStandardError().constData());
        ::kill(pid_t(client->processId()), SIGKILL);
        QVERIFY(client->waitForFinished(10000));
        // Nothing the killed client saved is left behind.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM NAVMET WHERE Name_Work_kind = ?"), Marker(person, 0)), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM AuditLog")), 0);
        // A normal save afterwards starts the chain cleanly, and the chain still verifies.
        SaveRecord(person, 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM AuditLog")), 1);
        QVERIFY(TAuditLog::Verify(Connector().Database()).Ok);
    }
};

int main(int argc, char *argv[])
{
    // Client mode skips the test runner entirely.
    if (argc > 1 && qstrcmp(argv[1], "--client") == 0) {
        QCoreApplication app(argc, argv);
        // mid(2) drops the program name and "--client", leaving mode, path, person and count.
        return RunClient(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    TestAudit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_audit.moc"
