/*
 * Tests the embedded SQLite schema from end to end. A fresh file must upgrade to the code's
 * version and pass the self-check, and upgrades must be repeatable, atomic per migration and
 * refused on databases newer than the code. Old databases keep their rows while the numeric checks
 * are rewritten and doubled keys are merged. Most tests open a new file in a temporary folder
 * through TConnector, run TSchema::Upgrade or a prefix of TMigrations::All(), and then probe the
 * result with raw SQL. Two tests parse the SQL Server and PostgreSQL scripts from the source tree
 * and require them to agree with each other and with the embedded schema, and the admin "check"
 * command is run against sound, unfinished, old and missing files to pin its exit codes.
 */
#include "db/admincommand.h"
#include "db/bulkstatement.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/embeddedfile.h"
#include "server/embeddeddatabase.h"
#include "server/migrations.h"
#include "server/referencedata.h"
#include "server/schema.h"
#include "server/tablefunctions.h"
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// The embedded database's schema: creation, upgrade rules, self-check and agreement with the
// SQL Server script.
// A column of a CREATE TABLE in a server script: name, the type's class, and how the key is made.
struct TScriptColumn {
    QString Name;     // lower case
    QString Class;    // int, real, text, date, blob
    bool Key = false;
    bool Identity = false;
    QString Collation; // lower case, empty when none
    bool operator==(const TScriptColumn &o) const
    {
        // Collation is left out of the comparison; postgresScriptMatches checks it separately
        // against the embedded schema.
        return Name == o.Name && Class == o.Class && Key == o.Key && Identity == o.Identity;
    }
};
using TScriptTables = QMap<QString, QList<TScriptColumn>>; // lower-case table -> columns in order

// Reduces a declared type to a class so that the two server dialects compare: "nvarchar(50)" and
// "varchar(50)" both give "text", "bigint" gives "int" and "timestamp(3)" gives "date". An unknown
// type gives "?" plus its lower-case spelling, so "money" gives "?money", which equals only the
// same unknown type on the other side. An empty type gives "?".
QString TypeClass(const QString &type)
{
    const QString t = type.toLower();
    if (t == QLatin1String("int") || t == QLatin1String("integer") || t == QLatin1String("bigint") || t == QLatin1String("smallint"))
        return QStringLiteral("int");
    if (t == QLatin1String("float") || t == QLatin1String("double") || t == QLatin1String("real"))
        return QStringLiteral("real");
    if (t.startsWith(QLatin1String("nvarchar")) || t.startsWith(QLatin1String("varchar")) || t.startsWith(QLatin1String("char"))
        || t == QLatin1String("text"))
        return QStringLiteral("text");
    if (t == QLatin1String("datetime") || t.startsWith(QLatin1String("timestamp")) || t == QLatin1String("date"))
        return QStringLiteral("date");
    if (t.startsWith(QLatin1String("varbinary")) || t == QLatin1String("bytea"))
        return QStringLiteral("blob");
    return QStringLiteral("?") + t;
}

// Every CREATE TABLE of a T-SQL or PostgreSQL script; a table defined twice is a failure (empty map).
TScriptTables ParseScriptTables(const QString &script)
{
    TScriptTables tables;
    // The pattern accepts an optional dbo. prefix and square brackets around the name, and it ends
    // just after the opening parenthesis of the column list, which is where the scan below starts
    // at depth 1.
    static const QRegularExpression createTable(QStringLiteral(R"(CREATE\s+TABLE\s+(?:dbo\.)?\[?(\w+)\]?\s*\()"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Items that begin with one of these words are table-level constraints rather than columns, so
    // they are dropped.
    static const QStringList notColumns = {QStringLiteral("constraint"), QStringLiteral("primary"), QStringLiteral("unique"),
                                           QStringLiteral("check"), QStringLiteral("index"), QStringLiteral("foreign")};
    for (auto it = createTable.globalMatch(script); it.hasNext();) {
        const auto m = it.next();
        // The column list runs to the parenthesis that closes the one after the name.
        int depth = 1;
        QString item;
        QList<TScriptColumn> columns;
        // Nested parentheses raise the depth, so the comma in "IDENTITY(1,1)" or "DECIMAL(10,2)"
        // stays inside its item. Only commas at depth 1 and the final closing parenthesis end an
        // item, and the scan stops once the depth reaches 0.
        for (qsizetype i = m.capturedEnd(); i < script.size() && depth > 0; ++i) {
            const QChar c = script.at(i);
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            // Example: "Id INT IDENTITY(1,1) PRIMARY KEY" splits into the words Id, INT,
            // IDENTITY(1,1), PRIMARY and KEY, giving name "id", class "int", and Key and Identity
            // both true. Key is seen only when PRIMARY KEY is written on the column itself; a
            // separate PRIMARY KEY (...) item is skipped as a constraint.
            if (depth == 0 || (depth == 1 && c == QLatin1Char(','))) {
                const QStringList words = item.simplified().split(QLatin1Char(' '));
                const QString first = words.value(0);
                if (!first.isEmpty() && !notColumns.contains(first.toLower())) {
                    TScriptColumn col;
                    col.Name = QString(first).remove(QLatin1Char('[')).remove(QLatin1Char(']')).toLower();
                    col.Class = TypeClass(words.value(1));
                    // Key and identity are searched in the upper-cased item, so the case they are
                    // written in within the script does not matter.
                    const QString rest = item.simplified().toUpper();
                    col.Key = rest.contains(QLatin1String("PRIMARY KEY"));
                    col.Identity = rest.contains(QLatin1String("IDENTITY"));
                    // COLLATE is matched as an exact upper-case word among the original words, and
                    // only when it is not the first word. The word after it, lower-cased, becomes
                    // the collation name.
                    const int collate = words.indexOf(QStringLiteral("COLLATE"));
                    if (collate > 0)
                        col.Collation = words.value(collate + 1).toLower();
                    columns << col;
                }
                item.clear();
                // The separator itself is never added to the next item.
                continue;
            }
            item += c;
        }
        // A second CREATE TABLE with the same name in any letter case makes the whole result
        // empty, and the caller's non-empty check then reports it.
        if (tables.contains(m.captured(1).toLower()))
            return {};
        tables.insert(m.captured(1).toLower(), columns);
    }
    return tables;
}

// Reads a file below the source tree; the macro and the string literal are joined at compile time.
// A file that cannot be opened gives an empty string, which callers test for.
QString ReadSource(const QString &relative)
{
    QFile f(QStringLiteral(KELVARO_SOURCE_DIR "/") + relative);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Names matched by the first group of a pattern, lower case, sorted.
QStringList Captured(const QString &script, const QString &pattern)
{
    QStringList out;
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    for (auto it = re.globalMatch(script); it.hasNext();)
        out << it.next().captured(1).toLower().simplified().remove(QStringLiteral("dbo."));
    // Sorting makes the order of definitions in the script irrelevant.
    out.sort();
    return out;
}

// Each test opens its own database file and closes its named connection at the end, so tests and
// data rows share no state. The local handle is cleared before CloseNamed so that no copy of the
// connection is still held.
class TestSchema : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Numbers the files that OpenFresh creates (db1.sqlite, db2.sqlite and so on), so a connection
    // name reused by every row of a data-driven test still gets a new, empty file each time.
    int FCount = 0;

    QSqlDatabase OpenFresh(const QString &name)
    {
        TConnectionInfo info;
        info.FServer = FDir.filePath(QStringLiteral("db%1.sqlite").arg(++FCount));
        // The file does not exist yet and the open creates it, as freshUpgradeIsClean shows by
        // reading version 0 from it.
        return TConnector::OpenNamed(info, name);
    }
    static QVariant Scalar(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        // On a failed or empty query the error text is returned in place of the first column,
        // which shows up in comparisons made on the string.
        if (!q.exec(sql) || !q.next())
            return QVariant(q.lastError().text());
        return q.value(0);
    }

private slots:
    void freshUpgradeIsClean()
    {
        QSqlDatabase db = OpenFresh(QStringLiteral("fresh"));
        // A new file reports version 0 before any migration has run.
        QCOMPARE(TSchema::DatabaseVersion(db), 0);
        QVERIFY(!TSchema::Check(db).isEmpty()); // an empty file is not a valid database
        TSchema::Upgrade(db);
        QCOMPARE(TSchema::DatabaseVersion(db), TSchema::CodeVersion());
        QCOMPARE(TSchema::Check(db), QStringList());
        // A second upgrade is a no-op and keeps the data.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO PERSON (Surname) VALUES ('Їжакевич')")));
        TSchema::Upgrade(db);
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM PERSON")).toInt(), 1);
        // SchemaVersion holds one row per migration, so after two upgrades its count must still
        // equal CodeVersion; a rerun that appended rows would fail here.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM SchemaVersion")).toInt(), TSchema::CodeVersion());
        QVERIFY(TSchema::Tables().contains(QStringLiteral("REJTING_NPP")));
        // Tables() names the application's tables; the version bookkeeping table is not among
        // them.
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
        // Only the named columns are given, so the checks that follow read the defaults the schema
        // fills in for the rest.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO NAVMET (Teach_years, Person_ID, Result) VALUES ('2017-2018', 1, 2.5)")));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT IsMerovit FROM NAVMET")).toInt(), 0);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO cScientometricDB (Name, IsSystem) VALUES ('База А', 0)")));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT vcActuality FROM cScientometricDB")).toInt(), 0);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO cCitation (Posada_ID) VALUES (1)")));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT vcActuality FROM cCitation")).toInt(), 0);
        // vcChangeDate gets no default and stays NULL.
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
        // Only the first two columns are fixed; columns after status_msg may be added without
        // breaking the positional insert.
        QCOMPARE(cols.mid(0, 2), (QStringList{QStringLiteral("id"), QStringLiteral("status_msg")}));
        // The server assigns activity keys; logins compare case-sensitively, names do not.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT Id_NAVMET FROM NAVMET")).toInt(), 1);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO AUTORIZACIA (Login, Person_ID) VALUES ('Petro', 1)")));
        // 'petro' does not find 'Petro', so Login is compared case-sensitively.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM AUTORIZACIA WHERE Login = 'petro'")).toInt(), 0);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO DOSU_1 (__SP) VALUES ('Кафедра історії')")));
        // The upper-case Cyrillic literal finds the mixed-case value, which SQLite's built-in
        // NOCASE collation could not do, since it folds only ASCII letters.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM DOSU_1 WHERE __SP = 'КАФЕДРА ІСТОРІЇ'")).toInt(), 1);
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("defaults"));
    }

    // A number typed with a decimal comma must not land as text that every SUM counts as 0.
    void numericColumnsRefuseText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        // With REAL affinity, SQLite turns the text '8.4' into the number 8.4 before the CHECK
        // sees it. '8,4' does not look like a number, so it stays text and is refused.
        QTest::newRow("dot text becomes number") << "INSERT INTO NAUINOV (Result) VALUES ('8.4')" << true;
        QTest::newRow("comma text refused") << "INSERT INTO NAUINOV (Result) VALUES ('8,4')" << false;
        QTest::newRow("null accepted") << "INSERT INTO NAUINOV (Result) VALUES (NULL)" << true;
        QTest::newRow("coefficient comma refused") << "INSERT INTO REJTING_NPP (Kpk_nm) VALUES ('0,5')" << false;
        QTest::newRow("citation text refused") << "INSERT INTO cCitation (CountDoc) VALUES ('abc')" << false;
        // CountDoc behaves the same way: '12' converts to a number and 'abc' does not.
        QTest::newRow("citation digits accepted") << "INSERT INTO cCitation (CountDoc) VALUES ('12')" << true;
    }
    void numericColumnsRefuseText()
    {
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        // Each row gets a fresh file under the same connection name, which is closed again at the
        // end of that row.
        QSqlDatabase db = OpenFresh(QStringLiteral("numeric"));
        TSchema::Upgrade(db);
        QSqlQuery q(db);
        QCOMPARE(q.exec(sql), accepted);
        if (!accepted)
            QVERIFY(q.lastError().text().contains(QLatin1String("CHECK")));
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("numeric"));
    }

    // A database made before the numeric checks were rewritten keeps its rows and ends with only
    // the cheaper form, still refusing text.
    void realChecksRewrittenInPlace()
    {
        QSqlDatabase db = OpenFresh(QStringLiteral("rewrite"));
        // The first three migrations give the schema as it was before the checks were rewritten;
        // the row written next has to survive the rewrite.
        TMigrations::Apply(db, TMigrations::All().mid(0, 3));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO NAVMET (Teach_years, Person_ID, Result) VALUES ('2017-2018', 1, 2.5)")));
        // Counts schema objects whose SQL still contains the older check form ending in ") IN
        // ('integer', 'real', 'null'))"; the doubled quotes are escapes inside the SQL string
        // literal. More than ten objects must have it before the upgrade and none after.
        const QString threeNames = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE instr(sql, "
                                                  "') IN (''integer'', ''real'', ''null''))') > 0");
        QVERIFY(Scalar(db, threeNames).toInt() > 10);
        // Some builds of the library refuse schema writes ("defensive"); the setting is kept.
        sqlite3 *handle = SqliteHandleOf(db);
        QVERIFY(handle);
        int defensive = 0;
        // Turns defensive mode on, and the upgrade must succeed with it on. The later call with -1
        // only reads the setting back, confirming that the upgrade left it on.
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive);
        QCOMPARE(defensive, 1);
        TSchema::Upgrade(db);
        QCOMPARE(Scalar(db, threeNames).toInt(), 0);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
        QCOMPARE(defensive, 1);
        // integrity_check returns the single row "ok" when the file is sound after the schema
        // change.
        QCOMPARE(Scalar(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(Scalar(db, QStringLiteral("SELECT Result FROM NAVMET")).toDouble(), 2.5);
        QVERIFY(!q.exec(QStringLiteral("UPDATE NAVMET SET Result = '2,5'")));
        QVERIFY(q.lastError().text().contains(QLatin1String("CHECK")));
        // A blob is refused as well, while a plain integer still passes.
        QVERIFY(!q.exec(QStringLiteral("UPDATE NAVMET SET Result = x'01'")));
        QVERIFY(q.exec(QStringLiteral("UPDATE NAVMET SET Result = 3")));
        // Finishes the active statement before the connection is closed.
        q.finish();
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("rewrite"));
    }

    void newerDatabaseIsRefused()
    {
        QSqlDatabase db = OpenFresh(QStringLiteral("newer"));
        TSchema::Upgrade(db);
        // A version row one above the code's version marks the file as written by a newer program.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO SchemaVersion (Version, Description) VALUES (%1, 'future')")
                                       .arg(TSchema::CodeVersion() + 1)));
        try {
            TSchema::Upgrade(db);
            QFAIL("a newer database was accepted");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("новішу версію")), qPrintable(e.Message()));
            QVERIFY(e.Message().contains(QStringLiteral("Оновіть програму")));
        }
        // Check reports the newer version as a problem in its list instead of throwing.
        QVERIFY(TSchema::Check(db).join(QLatin1Char('\n')).contains(QStringLiteral("новіша")));
        // The path is kept so that the same file can be reopened after this connection is closed.
        const QString path = db.databaseName();
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("newer"));

        // Every open refuses it (the client's connection, recalc, sql), before reading or writing.
        TConnectionInfo info;
        info.FServer = path;
        try {
            // A normal open must already throw for a newer file, before any schema work.
            TConnector::OpenNamed(info, QStringLiteral("newer2"));
            QFAIL("an open accepted a newer database");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("Оновіть програму")), qPrintable(e.Message()));
        }
        // A refused open leaves no connection registered under its name.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("newer2")));
        // Only a read-only check may look, and reports it.
        info.FReadOnly = true;
        // With read-only and FAllowNewerSchema both set, the open succeeds, and Check can then
        // report the version.
        info.FAllowNewerSchema = true;
        QSqlDatabase ro = TConnector::OpenNamed(info, QStringLiteral("newer3"));
        QVERIFY(TSchema::Check(ro).join(QLatin1Char('\n')).contains(QStringLiteral("новіша")));
        ro = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("newer3"));
    }

    // The open's guard and the migrations speak of the same newest version.
    void knownVersionIsTheLastMigration() { QCOMPARE(TEmbeddedFile::KnownSchemaVersion, TSchema::CodeVersion()); }

    // A database made before the unique keys: its doubles are merged by the upgrade (which row stays
    // is deterministic), and afterwards the key refuses a second row.
    void uniqueKeysMergeDoubles_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");   // key columns, then the value column
        QTest::addColumn<QString>("key");       // key values as SQL literals
        QTest::addColumn<QString>("keyColumn"); // the column that tells rows apart
        QTest::addColumn<QString>("kept");      // value of the row that stays

        // Computed and entered values: the row written last stays.
        QTest::newRow("person rating") << "REJTING_NPP" << "Id_Person, Teach_years, R" << "7, '2023-2024'" << "R" << "3";
        QTest::newRow("department rating") << "REJTING_KAF" << "Id_Person, Teach_years, R_kaf" << "7, '2023-2024'" << "R_kaf" << "3";
        QTest::newRow("head rating") << "REJTING_ZAVKAF" << "Id_Person, Teach_years, R_zavkaf" << "7, '2023-2024'" << "R_zavkaf" << "3";
        QTest::newRow("rate total") << "STAVKA_KAF" << "DOSU_1_ID_SP, Teach_years, Stavka_kaf" << "12, '2023-2024'" << "Stavka_kaf" << "3";
        QTest::newRow("site points") << "SupportSite" << "PersonId, TeachYears, InstSitePoint" << "7, '2023-2024'" << "InstSitePoint" << "3";
        // Proposals: a person votes once per kind, so the first vote stays.
        QTest::newRow("proposal NAVMET") << "OPNAVMET" << "Person_ID, Id_NAVMET_1, Variant_1" << "7, 4" << "Variant_1" << "1";
        QTest::newRow("proposal NAUINOV") << "OPNAUINOV" << "Person_ID, Id_NAUINOV_1, Variant_1" << "7, 4" << "Variant_1" << "1";
        QTest::newRow("proposal ORGVYX") << "OPORGVYX" << "Person_ID, Id_ORGVYX_1, Variant_1" << "7, 4" << "Variant_1" << "1";
    }
    void uniqueKeysMergeDoubles()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        QFETCH(QString, key);
        QFETCH(QString, keyColumn);
        QFETCH(QString, kept);
        QSqlDatabase db = OpenFresh(QStringLiteral("doubles"));
        // The first four migrations give a schema without the unique keys, so the doubled rows can
        // be written.
        TMigrations::Apply(db, TMigrations::All().mid(0, 4));
        QSqlQuery q(db);
        for (int value : {1, 2, 3})
            QVERIFY2(q.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3, %4)").arg(table, columns, key).arg(value)),
                     qPrintable(q.lastError().text()));
        // Another key and a row with a NULL key part collide with nothing and stay.
        const QString first = columns.section(QLatin1Char(','), 0, 0);
        // Replaces the first key value with 8: "7, '2023-2024'" becomes "8, '2023-2024'" and "7,
        // 4" becomes "8, 4".
        const QString otherKey = QStringLiteral("8") + key.mid(key.indexOf(QLatin1Char(',')));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3, 9)").arg(table, columns, otherKey)));
        // Only the first key column is given, and it is NULL. NULLs never equal each other in a
        // UNIQUE index, so both of these rows may stay.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (NULL)").arg(table, first)));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (NULL)").arg(table, first)));
        // Before the upgrade, Check names the table with the repeated key.
        QVERIFY(TSchema::Check(db).join(QLatin1Char('\n')).contains(QStringLiteral("У таблиці %1 повторюється ключ").arg(table)));

        TSchema::Upgrade(db);
        // Six rows go in and the three doubles merge into one, which leaves 1 + 1 (other key) + 2
        // (NULL rows) = 4.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 4);
        // The merged row is the only one whose first column is not NULL and whose value is not the
        // other key's 9.
        QCOMPARE(Scalar(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 IS NOT NULL AND %1 <> 9").arg(keyColumn, table, first)).toString(),
                 kept);
        // A further row with the same key is now refused by the UNIQUE constraint.
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3, 5)").arg(table, columns, key)));
        QVERIFY2(q.lastError().text().contains(QStringLiteral("UNIQUE")), qPrintable(q.lastError().text()));
        QVERIFY(!TSchema::Check(db).join(QLatin1Char('\n')).contains(QStringLiteral("повторюється")));
        // The query is released before the connection, so no statement is still open on it.
        q = QSqlQuery();
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("doubles"));
    }

    // The file of a new database is the owner's alone; a missing folder is refused, not created.
    void newFileIsOwnerOnlyAndFolderMustExist()
    {
        TConnectionInfo info;
        info.FServer = FDir.filePath(QStringLiteral("private.sqlite"));
        QSqlDatabase db = TConnector::OpenNamed(info, QStringLiteral("private"));
        TSchema::Upgrade(db);
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("private"));
        // QFile::permissions reports both the Owner bits and the User bits for the current user.
        // Masking out the User bits must leave exactly read and write for the owner, so group,
        // other and execute bits all have to be unset.
        QCOMPARE(QFile::permissions(info.FServer) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        info.FServer = FDir.filePath(QStringLiteral("no-such-folder/typo.sqlite"));
        try {
            TConnector::OpenNamed(info, QStringLiteral("typo"));
            QFAIL("a missing folder was accepted");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("Папки для файлу бази даних не існує")), qPrintable(e.Message()));
        }
        // The refused open must not create the folder either.
        QVERIFY(!QFileInfo::exists(FDir.filePath(QStringLiteral("no-such-folder"))));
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
        // The version stays at 1, and neither table B nor the row inserted into A remains, so a
        // migration's statements, table creation included, are applied together or not at all.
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
        // Each kind of missing object (table, view and column) gets its own message from Check.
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

    // The SQL Server script and the embedded schema define the same tables with the same columns,
    // the same views, and one SQL Server function per embedded table function.
    void sqlServerScriptMatches()
    {
        QFile f(QStringLiteral(KELVARO_SOURCE_DIR "/data/sql/mssql/schema.sql"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QString script = QString::fromUtf8(f.readAll());

        QMap<QString, QStringList> tsql; // lower-case table → lower-case columns
        static const QRegularExpression createTable(QStringLiteral(R"(CREATE\s+TABLE\s+(?:dbo\.)?\[?(\w+)\]?\s*\()"),
                                                    QRegularExpression::CaseInsensitiveOption);
        for (auto it = createTable.globalMatch(script); it.hasNext();) {
            const auto m = it.next();
            // The column list runs to the parenthesis that closes the one after the name.
            int depth = 1;
            qsizetype i = m.capturedEnd();
            QString item;
            QStringList columns;
            for (; i < script.size() && depth > 0; ++i) {
                const QChar c = script.at(i);
                if (c == QLatin1Char('('))
                    ++depth;
                else if (c == QLatin1Char(')'))
                    --depth;
                if (depth == 0 || (depth == 1 && c == QLatin1Char(','))) {
                    // Only the first word of each item is kept, because this test compares column
                    // names only; types and keys are compared in postgresScriptMatches through
                    // ParseScriptTables.
                    QString first = item.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
                    static const QStringList notColumns = {QStringLiteral("constraint"), QStringLiteral("primary"),
                                                           QStringLiteral("unique"), QStringLiteral("check"),
                                                           QStringLiteral("index"), QStringLiteral("foreign")};
                    if (!first.isEmpty() && !notColumns.contains(first.toLower()))
                        columns << first.remove(QLatin1Char('[')).remove(QLatin1Char(']')).toLower();
                    item.clear();
                    continue;
                }
                item += c;
            }
            // A table defined twice in the script fails here, and its name is printed.
            QVERIFY2(!tsql.contains(m.captured(1).toLower()), qPrintable(m.captured(1)));
            tsql.insert(m.captured(1).toLower(), columns);
        }

        QSqlDatabase db = OpenFresh(QStringLiteral("compare"));
        TSchema::Upgrade(db);
        QMap<QString, QStringList> lite;
        QStringList liteViews;
        QSqlQuery q(db);
        // Names starting with sqlite_ are SQLite's internal tables and are left out.
        QVERIFY(q.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view') "
                                      "AND name NOT LIKE 'sqlite_%'")));
        QList<QPair<QString, QString>> objects;
        while (q.next())
            objects.append({q.value(0).toString(), q.value(1).toString()});
        for (const auto &o : objects) {
            if (o.first == QLatin1String("view")) {
                liteViews << o.second.toLower();
                continue;
            }
            QSqlQuery c(db);
            // table_info lists columns in declaration order, so the comparison below also checks
            // column order.
            QVERIFY(c.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(o.second)));
            QStringList cols;
            while (c.next())
                cols << c.value(1).toString().toLower();
            lite.insert(o.second.toLower(), cols);
        }
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("compare"));

        // Both sides must have the same set of lower-case table names, the version table included.
        QCOMPARE(tsql.keys(), lite.keys());
        for (auto it = lite.cbegin(); it != lite.cend(); ++it)
            QCOMPARE(QStringList(tsql.value(it.key())) << it.key(), QStringList(it.value()) << it.key());

        // Returns the sorted, lower-case first captures of a pattern across the whole T-SQL
        // script.
        auto names = [&](const QString &pattern) {
            QStringList out;
            const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
            for (auto it = re.globalMatch(script); it.hasNext();)
                out << it.next().captured(1).toLower();
            out.sort();
            return out;
        };
        liteViews.sort();
        QCOMPARE(names(QStringLiteral(R"(CREATE\s+VIEW\s+(?:dbo\.)?(\w+))")), liteViews);
        QStringList functions;
        for (const TTableFunction &fn : TTableFunctions::All())
            functions << fn.Name.toLower();
        functions.sort();
        // The parameter list may contain one level of nested parentheses, as in a sized type.
        // RETURNS TABLE restricts the match to table-valued functions, which must match the
        // entries of TTableFunctions::All() one for one.
        QCOMPARE(names(QStringLiteral(R"(CREATE\s+FUNCTION\s+(?:dbo\.)?(\w+)\s*\((?:[^()]|\([^()]*\))*\)\s*RETURNS\s+TABLE)")), functions);
        // The script must define exactly one procedure, sp_calcrating.
        QCOMPARE(names(QStringLiteral(R"(CREATE\s+PROCEDURE\s+(?:dbo\.)?(\w+))")), QStringList{QStringLiteral("sp_calcrating")});
        // The script records the same versions as the migrations.
        QCOMPARE(names(QStringLiteral(R"(INSERT\s+INTO\s+dbo\.SchemaVersion\s*\(Version, Description\)\s*VALUES\s*\((\d+))")).size(),
                 TSchema::CodeVersion());
    }

    // The PostgreSQL script defines what the SQL Server script does: the same tables with the same
    // columns in the same order and type classes, the same primary keys, server-assigned keys where
    // SQL Server has them plus the survey keys the client used to compute, the same unique indexes,
    // views, functions, procedure and version rows; and the name columns compare as on the embedded
    // database (case-insensitive Ukrainian collation), logins exactly.
    void postgresScriptMatches()
    {
        const QString pg = ReadSource(QStringLiteral("data/sql/postgresql/schema.sql"));
        const QString tsql = ReadSource(QStringLiteral("data/sql/mssql/schema.sql"));
        // An unreadable file yields an empty string; it is stopped here, before two empty parses
        // could compare as equal.
        QVERIFY(!pg.isEmpty() && !tsql.isEmpty());
        const TScriptTables pgTables = ParseScriptTables(pg);
        const TScriptTables tsqlTables = ParseScriptTables(tsql);
        // An empty result also catches a table defined twice in the PostgreSQL script.
        QVERIFY(!pgTables.isEmpty());
        QCOMPARE(pgTables.keys(), tsqlTables.keys());
        // For these survey tables, a key column must be an identity in PostgreSQL even where the
        // SQL Server column is only a key, so their expectation sets Identity wherever Key is set.
        const QStringList serverKeys = {QStringLiteral("opnavmet"), QStringLiteral("opnauinov"), QStringLiteral("oporgvyx"),
                                        QStringLiteral("result_opnavmet"), QStringLiteral("result_opnauinov"),
                                        QStringLiteral("result_oporgvyx")};
        for (auto it = tsqlTables.cbegin(); it != tsqlTables.cend(); ++it) {
            QList<TScriptColumn> expected = it.value();
            if (serverKeys.contains(it.key()))
                for (TScriptColumn &c : expected)
                    c.Identity = c.Identity || c.Key;
            const QList<TScriptColumn> got = pgTables.value(it.key());
            QCOMPARE(got.size(), expected.size());
            for (int i = 0; i < got.size(); ++i)
                QVERIFY2(got[i] == expected[i], qPrintable(QStringLiteral("%1.%2: %3/%4 key %5 identity %6")
                                                               .arg(it.key(), got[i].Name, got[i].Class, expected[i].Class)
                                                               .arg(got[i].Key)
                                                               .arg(got[i].Identity)));
        }

        // Collations: ukr_ci exactly on the columns the embedded schema gives UKR_CI; nothing else.
        QSqlDatabase db = OpenFresh(QStringLiteral("collations"));
        TSchema::Upgrade(db);
        QStringList liteCi;
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT lower(name), sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL")));
        // Finds "name TEXT COLLATE UKR_CI" in the stored CREATE statements and records each hit as
        // table.column in lower case.
        static const QRegularExpression ciColumn(QStringLiteral(R"((\w+)\s+TEXT\s+COLLATE\s+UKR_CI)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        while (q.next())
            for (auto m = ciColumn.globalMatch(q.value(1).toString()); m.hasNext();)
                liteCi << q.value(0).toString() + QLatin1Char('.') + m.next().captured(1).toLower();
        // Finishes the statement before the connection is closed.
        q.finish();
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("collations"));
        QStringList pgCi;
        for (auto it = pgTables.cbegin(); it != pgTables.cend(); ++it)
            for (const TScriptColumn &c : it.value()) {
                // Any collation other than ukr_ci in the PostgreSQL script fails; only ukr_ci
                // columns are compared with the embedded list.
                if (c.Collation == QLatin1String("ukr_ci"))
                    pgCi << it.key() + QLatin1Char('.') + c.Name;
                else
                    QVERIFY2(c.Collation.isEmpty(), qPrintable(it.key() + QLatin1Char('.') + c.Name));
            }
        liteCi.sort();
        pgCi.sort();
        QCOMPARE(pgCi, liteCi);
        // Logins stay case-sensitive and department names case-insensitive, as in
        // defaultsAndColumnOrder.
        QVERIFY(!pgCi.contains(QStringLiteral("autorizacia.login")));
        QVERIFY(pgCi.contains(QStringLiteral("dosu_1.__sp")));

        // The capture holds the index name, the table and the column list, so both scripts must
        // use the same name on the same columns.
        const QString unique = QStringLiteral(R"(CREATE\s+UNIQUE\s+INDEX\s+(\w+\s+ON\s+(?:dbo\.)?\w+\s*\([^)]*\)))");
        QCOMPARE(Captured(pg, unique), Captured(tsql, unique));
        // At least eight are required, so two scripts that both match nothing cannot pass as
        // agreeing.
        QVERIFY(Captured(pg, unique).size() >= 8);
        const QString view = QStringLiteral(R"(CREATE\s+VIEW\s+(?:dbo\.)?(\w+))");
        QCOMPARE(Captured(pg, view), Captured(tsql, view));
        const QString tableFunction = QStringLiteral(R"(CREATE\s+FUNCTION\s+(?:dbo\.)?(\w+)\s*\((?:[^()]|\([^()]*\))*\)\s*RETURNS\s+TABLE)");
        QCOMPARE(Captured(pg, tableFunction), Captured(tsql, tableFunction));
        // This function is checked by name rather than through the table-function pattern, and it
        // must appear exactly once in the PostgreSQL script.
        QCOMPARE(Captured(pg, QStringLiteral(R"(CREATE\s+FUNCTION\s+(?:dbo\.)?(GetYearAtEndOfTeachYear)\b)")),
                 QStringList{QStringLiteral("getyearatendofteachyear")});
        QCOMPARE(Captured(pg, QStringLiteral(R"(CREATE\s+PROCEDURE\s+(?:dbo\.)?(\w+))")),
                 Captured(tsql, QStringLiteral(R"(CREATE\s+PROCEDURE\s+(?:dbo\.)?(\w+))")));
        // The dbo. prefix is optional so that one pattern fits both scripts.
        const QString version = QStringLiteral(R"(INSERT\s+INTO\s+(?:dbo\.)?SchemaVersion\s*\(Version, Description\)\s*VALUES\s*\((\d+))");
        QCOMPARE(Captured(pg, version), Captured(tsql, version));
        QCOMPARE(Captured(pg, version).size(), TSchema::CodeVersion());
    }

    // kelvaro-admin check: exit 0 only for a sound database; never creates a missing file.
    void adminCheck()
    {
        TAdminCommand check;
        // Finds the command named "check"; if there is none, Run stays empty and the next line
        // fails.
        for (const TAdminCommand &c : TAdminCommands::All())
            if (c.Name == QLatin1String("check"))
                check = c;
        QVERIFY(check.Run);
        // Runs the command with the given arguments; standard output is discarded and standard
        // error is returned through err.
        auto run = [&](const QStringList &args, QString *err) {
            QString out, e;
            QTextStream o(&out), es(&e);
            TAdminContext ctx{args, o, es};
            const int rc = check.Run(ctx);
            // QTextStream buffers its text, so the error text reaches e only after this flush.
            es.flush();
            *err = e;
            return rc;
        };
        const QString path = FDir.filePath(QStringLiteral("admin.sqlite"));
        {
            TConnectionInfo info;
            info.FServer = path;
            QSqlDatabase db = TConnector::OpenNamed(info, QStringLiteral("admin"));
            // Prepare gives the full schema plus reference data, which the check accepts with exit
            // code 0.
            TEmbeddedDatabase::Prepare(db);
            db = QSqlDatabase();
            TConnector::CloseNamed(QStringLiteral("admin"));
        }
        QString err;
        QCOMPARE(run({QStringLiteral("--db"), path}, &err), 0);
        // Full schema but no reference data (an init killed between the two): a problem, which
        // init repairs.
        const QString bare = FDir.filePath(QStringLiteral("bare.sqlite"));
        {
            TConnectionInfo info;
            info.FServer = bare;
            QSqlDatabase db = TConnector::OpenNamed(info, QStringLiteral("admin"));
            // Only the schema is created here, with no reference data.
            TSchema::Upgrade(db);
            db = QSqlDatabase();
            TConnector::CloseNamed(QStringLiteral("admin"));
        }
        QCOMPARE(run({QStringLiteral("--db"), bare}, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("Таблиця NAVMET_1 не містить довідкових даних")), qPrintable(err));
        {
            TConnectionInfo info;
            info.FServer = bare;
            QSqlDatabase db = TConnector::OpenNamed(info, QStringLiteral("admin"));
            // Prepare on the same file loads the missing reference data.
            TEmbeddedDatabase::Prepare(db);
            QCOMPARE(TReferenceData::Check(db), QStringList());
            db = QSqlDatabase();
            TConnector::CloseNamed(QStringLiteral("admin"));
        }
        QCOMPARE(run({QStringLiteral("--db"), bare}, &err), 0);
        // A database from before the unique keys, with doubled ratings.
        const QString old = FDir.filePath(QStringLiteral("old.sqlite"));
        {
            TConnectionInfo info;
            info.FServer = old;
            QSqlDatabase db = TConnector::OpenNamed(info, QStringLiteral("admin"));
            // Four migrations plus reference data, then three rating rows sharing the key (5,
            // '2023-2024').
            TMigrations::Apply(db, TMigrations::All().mid(0, 4));
            TReferenceData::Load(db);
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R) VALUES "
                                                      "(5, '2023-2024', 1), (5, '2023-2024', 2), (5, '2023-2024', 3)")));
            db = QSqlDatabase();
            TConnector::CloseNamed(QStringLiteral("admin"));
        }
        QCOMPARE(run({QStringLiteral("--db"), old}, &err), 1);
        // Three rows under one key give one key value and two surplus rows, which are the numbers
        // in the expected message.
        QVERIFY2(err.contains(QStringLiteral("У таблиці REJTING_NPP повторюється ключ (Id_Person, Teach_years): 1 значень, "
                                             "зайвих рядків 2")),
                 qPrintable(err));
        {
            TConnectionInfo info;
            info.FServer = path;
            QSqlDatabase db = TConnector::OpenNamed(info, QStringLiteral("admin"));
            // Drops a table from the file that passed earlier.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TABLE Zvit")));
            db = QSqlDatabase();
            TConnector::CloseNamed(QStringLiteral("admin"));
        }
        QCOMPARE(run({QStringLiteral("--db"), path}, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("Немає таблиці Zvit")), qPrintable(err));
        const QString missing = FDir.filePath(QStringLiteral("missing.sqlite"));
        // A missing file exits with 1 and is not created by the check.
        QCOMPARE(run({QStringLiteral("--db"), missing}, &err), 1);
        QVERIFY(!QFile::exists(missing));
        // Without --db the exit code is 2, distinct from a failed check.
        QCOMPARE(run({}, &err), 2);
    }

    void splitScriptKeepsQuotedSemicolons()
    {
        // The semicolons inside the single-quoted default, the double-quoted identifier and the --
        // comment must not split the script; only the two statement ends do.
        const QStringList s = TMigrations::SplitScript(
            QStringLiteral("CREATE TABLE a (x TEXT DEFAULT ';'); -- note; here\nSELECT \"b;c\" FROM a;\n"));
        QCOMPARE(s.size(), 2);
        // Pieces come without their terminating semicolon or the surrounding whitespace.
        QCOMPARE(s.at(0), QStringLiteral("CREATE TABLE a (x TEXT DEFAULT ';')"));
        // The second piece may begin with the comment that follows the first statement, so only
        // its end is compared.
        QVERIFY(s.at(1).endsWith(QStringLiteral("SELECT \"b;c\" FROM a")));
    }
};

// QTEST_MAIN builds main, which runs each private slot in turn and each data-driven slot once per
// row. The moc include is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSchema)
#include "tst_schema.moc"
