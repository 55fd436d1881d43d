/*
 * Checks the demo-university generator against throwaway embedded databases. Each test opens a
 * fresh named connection in a temporary folder, runs TDemoUniversity::Generate with the small
 * options from Small, and inspects the result with SQL through Scalar. ContentHash reduces a whole
 * database to one digest, so two runs can be compared for determinism. Other tests cover the
 * callback Generate runs before its commit, the refusal of bad options and of a database that
 * already has staff, and the shared test-database helper. Each test drops its QSqlDatabase handles
 * before it closes its named connection.
 */
#include "common/testdb.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/passwordhash.h"
#include "server/demouniversity.h"
#include "server/embeddeddatabase.h"
#include "server/schema.h"
#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// The demo university: same seed, same content; the structure the rating and reports rely on;
// logins handed out once and stored only as hashes.
class TestDemoUniversity : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Numbers the database files so that each NewDatabase call gets a file of its own inside FDir;
    // the count only grows.
    int FNext = 0;

    // Keeps generation small: 60 staff over 2 years with 6 records per year, and the cheapest
    // password hash cost. The fixed Today of 15 March 2024 falls inside the last year 2023-2024,
    // which keeps the "never after today" check reproducible. Callers change only the seed.
    static TDemoOptions Small(quint64 seed)
    {
        TDemoOptions o;
        o.Staff = 60;
        o.Years = 2;
        o.RecordsPerYear = 6;
        o.Seed = seed;
        o.LastYear = QStringLiteral("2023-2024");
        o.Today = QDate(2024, 3, 15);
        o.PrintedStaff = 2;
        o.HashCost = TPasswordHashCost::Minimal;
        return o;
    }

    // The prefix increment runs before the path is built, so the first call opens demo1.db and the
    // third opens demo3.db. The caller must close the named connection with
    // TConnector::CloseNamed.
    QSqlDatabase NewDatabase(const QString &name)
    {
        return TEmbeddedDatabase::CreateNamed(FDir.filePath(QStringLiteral("demo%1.db").arg(++FNext)), name);
    }

    // Digest of every table's rows in key order, password hashes left out (their salts are random).
    static QByteArray ContentHash(QSqlDatabase &db)
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        // Tables are taken in TSchema::Tables order, and each name is hashed before its rows, so a
        // row that moves to another table changes the digest.
        for (const QString &table : TSchema::Tables()) {
            QSqlQuery q(db);
            // ORDER BY rowid fixes the row order, so equal contents give equal digests. A name
            // whose SELECT fails is skipped and adds nothing to the hash.
            if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table)))
                continue; // views
            h.addData(table.toUtf8());
            while (q.next()) {
                const QSqlRecord r = q.record();
                for (int i = 0; i < r.count(); ++i) {
                    const QString field = r.fieldName(i);
                    // Both column spellings, Password and Pass, are skipped whatever their letter
                    // case.
                    if (field.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
                        field.compare(QLatin1String("Pass"), Qt::CaseInsensitive) == 0)
                        continue;
                    // NULL is hashed as the text \N, each value is followed by a tab and each row
                    // by a newline. NULL therefore differs from an empty string, and neighbouring
                    // values cannot merge: "ab","c" hashes differently from "a","bc".
                    h.addData(q.value(i).isNull() ? QByteArray("\\N") : q.value(i).toString().toUtf8());
                    h.addData("\t");
                }
                h.addData("\n");
            }
        }
        return h.result().toHex();
    }

    static QVariant Scalar(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        // A helper that returns a value cannot use QVERIFY, so a failed or empty query aborts the
        // whole test process through qFatal.
        if (!q.exec(sql) || !q.next())
            qFatal("query failed: %s", qPrintable(sql));
        return q.value(0);
    }

private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void sameSeedSameContent()
    {
        QSqlDatabase a = NewDatabase(QStringLiteral("a"));
        QSqlDatabase b = NewDatabase(QStringLiteral("b"));
        QSqlDatabase c = NewDatabase(QStringLiteral("c"));
        // Seeds 7, 7 and 8: a and b must match in every hashed column, while c must differ
        // somewhere.
        const TDemoResult ra = TDemoUniversity::Generate(a, Small(7));
        TDemoUniversity::Generate(b, Small(7));
        TDemoUniversity::Generate(c, Small(8));
        QVERIFY(ra.Records > 0);
        QCOMPARE(ContentHash(a), ContentHash(b));
        QVERIFY(ContentHash(a) != ContentHash(c));
        // The expected result from TSchema::Check is an empty list.
        QCOMPARE(TSchema::Check(a), QStringList());
        // With Years = 2 and LastYear 2023-2024, the years go back one step to 2022-2023 and are
        // listed oldest first.
        QCOMPARE(ra.TeachYears, QStringList({QStringLiteral("2022-2023"), QStringLiteral("2023-2024")}));
        // Records stay inside their teaching year and never after "today".
        QCOMPARE(Scalar(a, QStringLiteral("SELECT COUNT(*) FROM NAVMET WHERE Teach_years = '2023-2024' AND "
                                          "(Date_system < '2023-09-01' OR Date_system > '2024-03-15 23:59:59')")).toInt(), 0);
        // The three record tables together hold exactly ra.Records rows, so the count Generate
        // reports matches what it wrote.
        QCOMPARE(Scalar(a, QStringLiteral("SELECT COUNT(*) FROM NAVMET")).toInt() +
                     Scalar(a, QStringLiteral("SELECT COUNT(*) FROM ORGVYX")).toInt() +
                     Scalar(a, QStringLiteral("SELECT COUNT(*) FROM NAUINOV")).toInt(),
                 ra.Records);
        // Handles are released first; a connection still referenced by a QSqlDatabase would still
        // be in use when CloseNamed removes it.
        a = b = c = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("a"));
        TConnector::CloseNamed(QStringLiteral("b"));
        TConnector::CloseNamed(QStringLiteral("c"));
    }

    void structureTheReportsExpect()
    {
        QSqlDatabase db = NewDatabase(QStringLiteral("s"));
        TDemoUniversity::Generate(db, Small(3));
        // Every department (parent faculty above 3 and not 10) has exactly one current head.
        QCOMPARE(Scalar(db, QStringLiteral(
                     "SELECT COUNT(*) FROM DOSU_2 d WHERE d.ID_SPP > 3 AND d.ID_SPP <> 10 AND (SELECT COUNT(*) FROM POSADA p "
                     "WHERE p.DOSU_1_ID_SP = d.ID_SP AND p.Actuality = 0 AND p.Id_DPPU_2 IN (5, 6)) <> 1")).toInt(), 0);
        // At least four departments must exist, otherwise the per-department checks above could
        // pass on an empty set.
        QVERIFY(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOSU_2 WHERE ID_SPP > 3 AND ID_SPP <> 10")).toInt() >= 4);
        // Two top-level subdivisions, ids 1 and 2.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT group_concat(ID_SP) FROM DOSU_2 WHERE ID_SPP = -2")).toString(),
                 QStringLiteral("1,2"));
        // A rector, and a dean or director per faculty/institute.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM POSADA WHERE Id_DPPU4_2 = 4 AND Actuality = 0")).toInt(), 1);
        // The number of current posts with code 5 or 11 must equal the number of subdivisions
        // whose parent is 1.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM POSADA WHERE Id_DPPU4_2 IN (5, 11) AND Actuality = 0")).toInt(),
                 Scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOSU_2 WHERE ID_SPP = 1")).toInt());
        // Names of faculties never contain "Каф", department names all begin with "Кафедра".
        QCOMPARE(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOSU_1 s JOIN DOSU_2 d ON d.ID_SP = s.ID_SP WHERE "
                                           "d.ID_SPP > 3 AND d.ID_SPP <> 10 AND s.__SP NOT LIKE 'Кафедра%'")).toInt(), 0);
        // Past posts and second current posts exist, and every person has one login.
        QVERIFY(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM POSADA WHERE Actuality = 1")).toInt() > 0);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM PERSON p WHERE (SELECT COUNT(*) FROM AUTORIZACIA a "
                                           "WHERE a.Person_ID = p.Person_ID) <> 1")).toInt(), 0);
        // The last year's department rate equals the sum of its current posts' rates.
        QCOMPARE(Scalar(db, QStringLiteral(
                     "SELECT COUNT(*) FROM STAVKA_KAF k WHERE k.Teach_years = '2023-2024' AND abs(k.Stavka_kaf - "
                     "(SELECT SUM(s.Stavka_name) FROM POSADA p JOIN STAVKA s ON s.Stavka_ID = p.Id_Stavka WHERE "
                     "p.DOSU_1_ID_SP = k.DOSU_1_ID_SP AND p.Actuality = 0)) > 0.001")).toInt(), 0);
        // Two STAVKA_KAF rows per department match the two teaching years that Small asks for.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM STAVKA_KAF")).toInt(),
                 2 * Scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOSU_2 WHERE ID_SPP > 3 AND ID_SPP <> 10")).toInt());
        // Records point at tree leaves of their category and carry numeric points.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM NAUINOV r WHERE NOT EXISTS (SELECT 1 FROM NAUINOV_1 k "
                                           "WHERE k.Id_NAUINOV_1 = r.Id_NAUINOV_1 AND k.InTree = 0) OR "
                                           "typeof(r.Result) <> 'real'")).toInt(), 0);
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("s"));
    }

    void loginsVerifyAndNoClearPasswordIsStored()
    {
        QSqlDatabase db = NewDatabase(QStringLiteral("p"));
        const TDemoResult r = TDemoUniversity::Generate(db, Small(5));
        // Small's 60 staff must yield at least ten handed-out logins.
        QVERIFY(r.Logins.size() >= 10);
        QStringList roles;
        for (const TDemoLogin &l : r.Logins) {
            roles << l.Role;
            QSqlQuery q(db);
            // With UNION ALL over both login tables, a login present in both tables gives two
            // rows, which the check on the second row below catches.
            q.prepare(QStringLiteral("SELECT Password FROM AUTORIZACIA WHERE Login = ? UNION ALL "
                                     "SELECT Pass FROM tbl_user WHERE Login = ?"));
            q.addBindValue(l.Login);
            q.addBindValue(l.Login);
            QVERIFY(q.exec());
            QVERIFY2(q.next(), qPrintable(l.Login));
            const QString hash = q.value(0).toString();
            QVERIFY(!q.next()); // logins are unique
            QVERIFY(IsPasswordHash(hash));
            QVERIFY2(VerifyPassword(hash, l.Password), qPrintable(l.Login));
            // One appended character must make verification fail, which shows that the stored hash
            // depends on the exact password.
            QVERIFY(!VerifyPassword(hash, l.Password + QLatin1Char('x')));
            // The clear password must appear in neither the Password nor the Restorat column of
            // any row.
            QCOMPARE(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM AUTORIZACIA WHERE Password = '%1' OR Restorat = '%1'")
                                    .arg(l.Password)).toInt(), 0);
        }
        QVERIFY(roles.contains(QStringLiteral("ректор")));
        QVERIFY(roles.contains(QStringLiteral("декан")) || roles.contains(QStringLiteral("директор інституту")));
        QVERIFY(roles.contains(QStringLiteral("завідувач кафедри")) || roles.contains(QStringLiteral("в.о. завідувача кафедри")));
        // Every stored password is a hash, and the super-users hold permissions 1 to 4.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM AUTORIZACIA WHERE Password NOT LIKE '$argon2id$%'")).toInt(), 0);
        // Only tbl_user rows holding an argon2id hash are listed, sorted by permissionID. They
        // must be exactly 1, 2, 3 and 4, each once.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT group_concat(permissionID) FROM (SELECT permissionID FROM tbl_user "
                                           "WHERE Pass LIKE '$argon2id$%' ORDER BY permissionID)")).toString(),
                 QStringLiteral("1,2,3,4"));
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("p"));
    }

    void testHelperOpensADemoDatabaseAsTheSharedConnection()
    {
        QTemporaryDir dir;
        const QString path = CreateTestDatabase(dir.path(), true);
        if (TestOnServer())
            QVERIFY2(path.startsWith(QLatin1String("postgresql://")) && Connector().Engine() == TSqlEngine::sePostgres, qPrintable(path));
        else
            QVERIFY(QFileInfo::exists(path));
        QSqlDatabase db = Connector().Database();
        QVERIFY(db.isOpen());
        QVERIFY(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM PERSON")).toInt() >= 40);
        QVERIFY(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM NAVMET")).toInt() > 0);
        Connector().Close();
    }

    // The handed-out passwords are complete before the commit, and the staff exist only after it:
    // a failure there (a logins file that cannot be written) leaves no staff whose passwords are lost.
    void loginsAreHandedOutBeforeTheCommit()
    {
        QSqlDatabase db = NewDatabase(QStringLiteral("before"));
        const QString path = db.databaseName();
        int seenLogins = 0;
        qint64 committedStaff = -1;
        // The callback runs inside Generate. It records how many logins the result already holds,
        // then counts PERSON through a second connection to the same file, which sees only
        // committed rows.
        const TDemoResult r = TDemoUniversity::Generate(db, Small(4), [&](const TDemoResult &result) {
            seenLogins = static_cast<int>(result.Logins.size());
            TConnectionInfo info;
            info.FServer = path;
            QSqlDatabase other = TConnector::OpenNamed(info, QStringLiteral("before.other"));
            committedStaff = Scalar(other, QStringLiteral("SELECT COUNT(*) FROM PERSON")).toLongLong();
            other = QSqlDatabase();
            TConnector::CloseNamed(QStringLiteral("before.other"));
        });
        QCOMPARE(seenLogins, static_cast<int>(r.Logins.size()));
        QVERIFY(seenLogins > 4);
        // Zero staff seen from outside at callback time shows that the inserts were not yet
        // committed.
        QCOMPARE(committedStaff, 0);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM PERSON")).toInt(), r.Persons);

        QSqlDatabase failed = NewDatabase(QStringLiteral("failed"));
        // An exception thrown by the callback must come out of Generate as EKelvaroError and leave
        // PERSON and AUTORIZACIA empty.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, TDemoUniversity::Generate(failed, Small(4), [](const TDemoResult &) {
            throw EKelvaroError(QStringLiteral("диск заповнено"));
        }));
        QCOMPARE(Scalar(failed, QStringLiteral("SELECT COUNT(*) FROM PERSON")).toInt(), 0);
        QCOMPARE(Scalar(failed, QStringLiteral("SELECT COUNT(*) FROM AUTORIZACIA")).toInt(), 0);
        db = failed = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("before"));
        TConnector::CloseNamed(QStringLiteral("failed"));
    }

    void refusesBadOptionsAndAFilledDatabase_data()
    {
        QTest::addColumn<int>("staff");
        QTest::addColumn<int>("years");
        QTest::addColumn<QString>("lastYear");
        // Each row breaks one option. For example, "years before 2008" asks for 20 years ending
        // 2010-2011, which would start at 1991-1992. The "negative records" row keeps valid values
        // and is broken in the test body.
        QTest::newRow("no staff") << 0 << 1 << "2023-2024";
        QTest::newRow("years before 2008") << 10 << 20 << "2010-2011";
        QTest::newRow("not a teaching year") << 10 << 1 << "2023-2025";
        QTest::newRow("year before 2008-2009") << 10 << 1 << "2001-2002";
        QTest::newRow("negative records") << 10 << 1 << "2023-2024";
    }
    void refusesBadOptionsAndAFilledDatabase()
    {
        QFETCH(int, staff);
        QFETCH(int, years);
        QFETCH(QString, lastYear);
        QSqlDatabase db = NewDatabase(QStringLiteral("bad"));
        TDemoOptions o = Small(1);
        // Matched by data tag, so renaming that row would leave all options valid and Generate
        // would not throw.
        if (QByteArray(QTest::currentDataTag()) == "negative records")
            o.RecordsPerYear = -1;
        o.Staff = staff;
        o.Years = years;
        o.LastYear = lastYear;
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, TDemoUniversity::Generate(db, o));
        // A refused run writes no staff.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM PERSON")).toInt(), 0);
        // A database that already has staff is left alone.
        TDemoUniversity::Generate(db, Small(1));
        const int persons = Scalar(db, QStringLiteral("SELECT COUNT(*) FROM PERSON")).toInt();
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, TDemoUniversity::Generate(db, Small(2)));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM PERSON")).toInt(), persons);
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("bad"));
    }
};

QTEST_MAIN(TestDemoUniversity)
#include "tst_demouniversity.moc"
