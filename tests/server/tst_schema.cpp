#include "db/connector.h"
#include "db/errors.h"
#include "server/migrations.h"
#include "server/schema.h"
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The embedded database's schema: creation, upgrade rules, self-check and agreement with the
// SQL Server script.
class TestSchema : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    int FCount = 0;

    QSqlDatabase OpenFresh(const QString &name)
    {
        TConnectionInfo info;
        info.FServer = FDir.filePath(QStringLiteral("db%1.sqlite").arg(++FCount));
        return TConnector::OpenNamed(info, name);
    }
    static QVariant Scalar(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next())
            return QVariant(q.lastError().text());
        return q.value(0);
    }

private slots:
    void freshUpgradeIsClean()
    {
        QSqlDatabase db = OpenFresh(QStringLiteral("fresh"));
        QCOMPARE(TSchema::DatabaseVersion(db), 0);
        QVERIFY(!TSchema::Check(db).isEmpty()); // an empty file is not a valid database
        TSchema::Upgrade(db);
        QCOMPARE(TSchema::DatabaseVersion(db), TSchema::CodeVersion());
        QCOMPARE(TSchema::Check(db), QStringList());
        // A second upgrade is a no-op and keeps the data.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO PERSON (Surname) VALUES ('Їжакевич')")));
        TSchema::Upgrade(db);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM PERSON")).toInt(), 1);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM SchemaVersion")).toInt(), TSchema::CodeVersion());
        QVERIFY(TSchema::Tables().contains(QStringLiteral("REJTING_NPP")));
        QVERIFY(!TSchema::Tables().contains(QStringLiteral("SchemaVersion")));
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("fresh"));
    }

    // Defaults and column order the program's statements rely on.
    void defaultsAndColumnOrder()
    {
        QSqlDatabase db = OpenFresh(QStringLiteral("defaults"));
        TSchema::Upgrade(db);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO NAVMET (Teach_years, Person_ID, Result) VALUES ('2017-2018', 1, 2.5)")));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT IsMerovit FROM NAVMET")).toInt(), 0);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO cScientometricDB (Name, IsSystem) VALUES ('Scopus', 0)")));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT vcActuality FROM cScientometricDB")).toInt(), 0);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO cCitation (Posada_ID) VALUES (1)")));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT vcActuality FROM cCitation")).toInt(), 0);
        QVERIFY(Scalar(db, QStringLiteral("SELECT vcChangeDate FROM cCitation")).isNull());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO cScientometricData (Posada_ID) VALUES (1)")));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT vcActuality FROM cScientometricData")).toInt(), 0);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO POSADA (Person_ID) VALUES (1)")));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT Actuality FROM POSADA")).toInt(), 0);
        // status_msg is the first column after the key: "INSERT INTO tbl_MainParam VALUES(:str)".
        QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(tbl_MainParam)")));
        QStringList cols;
        while (q.next())
            cols << q.value(1).toString();
        QCOMPARE(cols.mid(0, 2), (QStringList{QStringLiteral("id"), QStringLiteral("status_msg")}));
        // The server assigns activity keys; logins compare case-sensitively, names do not.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT Id_NAVMET FROM NAVMET")).toInt(), 1);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO AUTORIZACIA (Login, Person_ID) VALUES ('Petro', 1)")));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM AUTORIZACIA WHERE Login = 'petro'")).toInt(), 0);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO DOSU_1 (__SP) VALUES ('Кафедра історії')")));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM DOSU_1 WHERE __SP = 'КАФЕДРА ІСТОРІЇ'")).toInt(), 1);
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("defaults"));
    }

    // A number typed with a decimal comma must not land as text that every SUM counts as 0.
    void numericColumnsRefuseText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("dot text becomes number") << "INSERT INTO NAUINOV (Result) VALUES ('8.4')" << true;
        QTest::newRow("comma text refused") << "INSERT INTO NAUINOV (Result) VALUES ('8,4')" << false;
        QTest::newRow("null accepted") << "INSERT INTO NAUINOV (Result) VALUES (NULL)" << true;
        QTest::newRow("coefficient comma refused") << "INSERT INTO REJTING_NPP (Kpk_nm) VALUES ('0,5')" << false;
        QTest::newRow("citation text refused") << "INSERT INTO cCitation (CountDoc) VALUES ('abc')" << false;
        QTest::newRow("citation digits accepted") << "INSERT INTO cCitation (CountDoc) VALUES ('12')" << true;
    }
    void numericColumnsRefuseText()
    {
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        QSqlDatabase db = OpenFresh(QStringLiteral("numeric"));
        TSchema::Upgrade(db);
        QSqlQuery q(db);
        QCOMPARE(q.exec(sql), accepted);
        if (!accepted)
            QVERIFY(q.lastError().text().contains(QLatin1String("CHECK")));
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("numeric"));
    }

    void newerDatabaseIsRefused()
    {
        QSqlDatabase db = OpenFresh(QStringLiteral("newer"));
        TSchema::Upgrade(db);
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO SchemaVersion (Version, Description) VALUES (%1, 'future')")
                                       .arg(TSchema::CodeVersion() + 1)));
        try {
            TSchema::Upgrade(db);
            QFAIL("a newer database was accepted");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("новішу версію")), qPrintable(e.Message()));
            QVERIFY(e.Message().contains(QStringLiteral("Оновіть програму")));
        }
        QVERIFY(TSchema::Check(db).join(QLatin1Char('\n')).contains(QStringLiteral("новіша")));
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("newer"));
    }

    void failingMigrationLeavesPreviousVersion()
    {
        QSqlDatabase db = OpenFresh(QStringLiteral("atomic"));
        const QList<TMigration> good = {{1, QStringLiteral("one"), QStringLiteral("CREATE TABLE A (x INTEGER);")}};
        TMigrations::Apply(db, good);
        QCOMPARE(TMigrations::Version(db), 1);
        const QList<TMigration> withBad = {
            good.first(),
            {2, QStringLiteral("two"),
             QStringLiteral("CREATE TABLE B (y INTEGER); INSERT INTO A VALUES (1); INSERT INTO NoSuchTable VALUES (1);")},
        };
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TMigrations::Apply(db, withBad));
        QCOMPARE(TMigrations::Version(db), 1);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'B'")).toInt(), 0);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM A")).toInt(), 0);
        // The same database takes the corrected migration afterwards.
        const QList<TMigration> fixed = {good.first(), {2, QStringLiteral("two"), QStringLiteral("CREATE TABLE B (y INTEGER);")}};
        TMigrations::Apply(db, fixed);
        QCOMPARE(TMigrations::Version(db), 2);
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("atomic"));
    }

    void checkReportsMissingPieces()
    {
        QSqlDatabase db = OpenFresh(QStringLiteral("broken"));
        TSchema::Upgrade(db);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DROP TABLE Zvit")));
        QVERIFY(q.exec(QStringLiteral("DROP VIEW rejting_kafedr")));
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE SupportSite DROP COLUMN ThemSitePoint")));
        const QString problems = TSchema::Check(db).join(QLatin1Char('\n'));
        QVERIFY2(problems.contains(QStringLiteral("Немає таблиці Zvit")), qPrintable(problems));
        QVERIFY(problems.contains(QStringLiteral("Немає представлення rejting_kafedr")));
        QVERIFY(problems.contains(QStringLiteral("SupportSite немає стовпця ThemSitePoint")));
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("broken"));
    }

    void splitScriptKeepsQuotedSemicolons()
    {
        const QStringList s = TMigrations::SplitScript(
            QStringLiteral("CREATE TABLE a (x TEXT DEFAULT ';'); -- note; here\nSELECT \"b;c\" FROM a;\n"));
        QCOMPARE(s.size(), 2);
        QCOMPARE(s.at(0), QStringLiteral("CREATE TABLE a (x TEXT DEFAULT ';')"));
        QVERIFY(s.at(1).endsWith(QStringLiteral("SELECT \"b;c\" FROM a")));
    }
};

QTEST_MAIN(TestSchema)
#include "tst_schema.moc"
