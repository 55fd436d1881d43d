/*
 * Runs the admin command-line tool in-process through RunAdminCommand, which returns the exit code
 * and fills the printed output and error text, and checks both along with files left on disk.
 * initTestCase creates one shared database file and registers TestWriteThree, a procedure the sql
 * command can EXEC; the sql and option tests reuse that file. The exit codes used are 0 for
 * success, 2 for refused arguments (a repeated option, an unknown engine) and 1 for a refused run
 * (a missing folder, a database that already has staff). The demo test writes its own database and
 * logins files in the same temporary folder.
 */
#include "common/adminrun.h"
#include "db/admincommand.h"
#include "db/admindatabase.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/serverobjects.h"
#include "db/sqldialect.h"
#include "db/statementcatalogue.h"
#include "server/embeddeddatabase.h"
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// kelvaro-admin as an administrator meets it: what it prints, what it leaves on disk.
class TestAdminTool : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Path of the shared database file, set once in initTestCase.
    QString FDb;


private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FDb = FDir.filePath(QStringLiteral("admin.db"));
        // The handle is cleared before CloseNamed because Qt cannot cleanly remove a named
        // connection while a QSqlDatabase copy still refers to it.
        QSqlDatabase db = TEmbeddedDatabase::CreateNamed(FDb, QStringLiteral("prepare"));
        db = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("prepare"));
        // A procedure that writes through statements of its own, as the server procedures do.
        TServerObjects::RegisterProcedure(QStringLiteral("TestWriteThree"), [](QSqlDatabase &db, const QVariantList &) {
            QSqlQuery q(db);
            for (int i = 0; i < 3; ++i)
                if (!q.exec(QStringLiteral("INSERT INTO Zvit (n, nk) VALUES (1, 2)")))
                    throw EDatabaseError(q.lastError().text());
        });
    }

    // A stored value reaches the terminal as text only: no control character gets through.
    void sqlShowsControlCharactersAsEscapes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // An escape sequence that sets the terminal title; ESC and BEL are printed as hex escapes.
        QTest::newRow("escape sequence") << QStringLiteral("a\x1b]0;owned\x07z") << QStringLiteral("a\\x1b]0;owned\\x07z");
        // The backslash itself is doubled, so an escape in the output cannot be confused with
        // stored text.
        QTest::newRow("tab, line breaks, backslash") << QStringLiteral("a\tb\nc\rd\\e") << QStringLiteral("a\\tb\\nc\\rd\\\\e");
        // 0x9b is the single-character C1 control sequence introducer, added as a QChar; it is
        // escaped like DEL.
        QTest::newRow("delete and C1 introducer") << QStringLiteral("x\x7f" "y") + QChar(0x9b) + QStringLiteral("2J")
                                                  << QStringLiteral("x\\x7fy\\x9b2J");
        // Letters outside ASCII and typographic quotes pass unchanged, so only control characters
        // are rewritten.
        QTest::newRow("ordinary text stays") << QStringLiteral("Ґанок, «лапки» і ’") << QStringLiteral("Ґанок, «лапки» і ’");
    }
    void sqlShowsControlCharactersAsEscapes()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QString out, err;
        // The value arrives as a bound parameter, so the query returns it exactly; the output is
        // the column header line, then the value line.
        QCOMPARE(RunAdminCommand(QStringLiteral("sql"),
                     {QStringLiteral("--db"), FDb, QStringLiteral("--param"), QStringLiteral("V=") + value,
                      QStringLiteral("SELECT :V AS v")},
                     &out, &err),
                 0);
        QCOMPARE(out, QStringLiteral("v\n") + shown + QStringLiteral("\n"));
    }

    // The count of changed rows includes what a procedure wrote.
    void sqlCountsRowsAProcedureChanged()
    {
        QString out, err;
        // EXEC reports the three rows the procedure inserted.
        QCOMPARE(RunAdminCommand(QStringLiteral("sql"), {QStringLiteral("--db"), FDb, QStringLiteral("EXEC TestWriteThree")}, &out, &err), 0);
        QCOMPARE(out, QStringLiteral("Змінено рядків: 3\n"));
        // The table then holds just those three rows, so the delete also reports 3.
        QCOMPARE(RunAdminCommand(QStringLiteral("sql"), {QStringLiteral("--db"), FDb, QStringLiteral("DELETE FROM Zvit")}, &out, &err), 0);
        QCOMPARE(out, QStringLiteral("Змінено рядків: 3\n"));
    }

    // An option given twice is refused before the command does anything, whichever form it takes;
    // only the options documented as repeatable may come again.
    void repeatedOptionsAreRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("rc");
        QTest::addColumn<QString>("message");
        // The placeholder is replaced with FDb inside the test function.
        const QString db = QStringLiteral("@DB@");
        QTest::newRow("recalc --year twice") << "recalc"
                                             << QStringList{QStringLiteral("--db"), db, QStringLiteral("--year"), QStringLiteral("2023-2024"),
                                                            QStringLiteral("--year"), QStringLiteral("2024-2025")}
                                             << 2 << "--year вказано більше одного разу";
        // --db=value and --db value count as the same option.
        QTest::newRow("two forms of --db") << "sql"
                                           << QStringList{QStringLiteral("--db=") + db, QStringLiteral("--db"), QStringLiteral("other.db"),
                                                          QStringLiteral("SELECT 1")}
                                           << 2 << "--db вказано більше одного разу";
        QTest::newRow("a flag twice") << "report" << QStringList{QStringLiteral("--list"), QStringLiteral("--list")} << 2
                                      << "--list вказано більше одного разу";
        // --param may repeat; the empty message is contained in any error text, so only the exit
        // code 0 is really checked.
        QTest::newRow("sql --param twice") << "sql"
                                           << QStringList{QStringLiteral("--db"), db, QStringLiteral("--param"), QStringLiteral("A=1"),
                                                          QStringLiteral("--param"), QStringLiteral("B=2"), QStringLiteral("SELECT :A + :B AS s")}
                                           << 0 << "";
    }
    void repeatedOptionsAreRefused()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, args);
        QFETCH(int, rc);
        QFETCH(QString, message);
        args.replaceInStrings(QStringLiteral("@DB@"), FDb);
        QString out, err;
        QCOMPARE(RunAdminCommand(command, args, &out, &err), rc);
        QVERIFY2(err.contains(message), qPrintable(err));
        // A usage refusal prints nothing to the output, showing that the command stopped before
        // doing any work.
        if (rc == 2)
            QVERIFY2(out.isEmpty(), qPrintable(out));
    }

    // --db and --logins never create folders: a typo is refused with the folder named.
    void missingFoldersAreRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("/nonexistent-kelvaro-folder/x.db");
        QTest::newRow("init --db") << "init" << QStringList{QStringLiteral("--db"), missing}
                                   << "Папки для файлу бази даних не існує";
        QTest::newRow("demo --db") << "demo" << QStringList{QStringLiteral("--db"), missing, QStringLiteral("--staff"), QStringLiteral("5")}
                                   << "Папки для файлу бази даних не існує";
        // The database path is valid here, so only the logins folder is missing; the check below
        // also requires that the database file was not created.
        QTest::newRow("demo --logins") << "demo"
                                       << QStringList{QStringLiteral("--db"), QStringLiteral("@DB@"), QStringLiteral("--logins"),
                                                      QStringLiteral("/nonexistent-kelvaro-folder/logins.txt")}
                                       << "папки для файлу логінів не існує";
    }
    void missingFoldersAreRefused()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Points --db at a file in the temporary folder that must still not exist after the
        // refusal.
        args.replaceInStrings(QStringLiteral("@DB@"), FDir.filePath(QStringLiteral("never.db")));
        QString out, err;
        QCOMPARE(RunAdminCommand(command, args, &out, &err), 1);
        QVERIFY2(err.contains(message), qPrintable(err));
        // The tool did not create the missing folder.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/nonexistent-kelvaro-folder")));
        QVERIFY(!QFileInfo::exists(FDir.filePath(QStringLiteral("never.db"))));
    }

    // The logins file holds every handed-out login, owner-only; a database that refuses the demo
    // leaves no file behind.
    // statements: every catalogue entry once, as "-- NAME", its text for that engine, a line "GO";
    // SQL Server gets the canonical text, the other engines the dialect's rewrite.
    void statementsListsEveryEntry_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("kind");
        QTest::newRow("sqlserver") << QStringLiteral("sqlserver") << int(TSqlEngine::seSqlServer);
        QTest::newRow("postgresql") << QStringLiteral("postgresql") << int(TSqlEngine::sePostgres);
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << int(TSqlEngine::seSQLite);
    }
    void statementsListsEveryEntry()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QString out, err;
        QCOMPARE(RunAdminCommand(QStringLiteral("statements"), {QStringLiteral("--engine"), engine}, &out, &err), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QMap<QString, QString> printed; // name -> text between the name and GO
        const QStringList lines = out.split(QLatin1Char('\n'));
        // Because of the final line break, splitting leaves an empty last element, which the loop
        // skips.
        QVERIFY(lines.last().isEmpty()); // the output ends with a line break
        QString name, text;
        for (int i = 0; i < lines.size() - 1; ++i) {
            const QString &l = lines[i];
            // An empty name means a "-- NAME" header is expected; after it, lines collect into
            // text until a line "GO" closes the entry.
            if (name.isEmpty()) {
                QVERIFY2(l.startsWith(QLatin1String("-- ")), qPrintable(QStringLiteral("line %1: %2").arg(i + 1).arg(l)));
                name = l.mid(3);
                // Each name is printed only once.
                QVERIFY2(!printed.contains(name), qPrintable(name));
            } else if (l == QLatin1String("GO")) {
                // The text between a name and its GO is non-empty once trimmed.
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(name));
                printed.insert(name, text.trimmed());
                name.clear();
                text.clear();
            } else {
                text += l + QLatin1Char('\n');
            }
        }
        // The output must not end inside an entry.
        QVERIFY2(name.isEmpty(), "the last entry has no GO");
        const QList<TStatementEntry> all = TStatementCatalogue::All();
        QCOMPARE(printed.size(), all.size());
        for (const TStatementEntry &e : all) {
            QVERIFY2(printed.contains(e.Name), qPrintable(e.Name));
            // Where the rewrite yields statements, the printed text is them joined by ";\n";
            // otherwise it must start with a "-- " line and contain the translation's procedure
            // text.
            const TSqlTranslation t = TSqlDialect::Rewrite(e.Text, TSqlEngine(kind));
            if (t.Kind == TSqlTranslation::tkStatements)
                QCOMPARE(printed.value(e.Name), t.Statements.join(QStringLiteral(";\n")).trimmed());
            else
                QVERIFY2(printed.value(e.Name).startsWith(QLatin1String("-- ")) && printed.value(e.Name).contains(t.Procedure),
                         qPrintable(e.Name));
            // For SQL Server the catalogue text is printed unchanged.
            if (TSqlEngine(kind) == TSqlEngine::seSqlServer)
                QCOMPARE(printed.value(e.Name), e.Text.trimmed());
        }
        // An engine outside the three is refused with code 2.
        QCOMPARE(RunAdminCommand(QStringLiteral("statements"), {QStringLiteral("--engine"), QStringLiteral("oracle")}, &out, &err), 2);
    }

    void demoWritesTheLoginsFile()
    {
        // Runs the demo into its own file, so the shared database stays as the other slots left
        // it.
        const QString db = FDir.filePath(QStringLiteral("demo.db"));
        const QString logins = FDir.filePath(QStringLiteral("logins.txt"));
        QString out, err;
        QCOMPARE(RunAdminCommand(QStringLiteral("demo"), {QStringLiteral("--db"), db, QStringLiteral("--staff"), QStringLiteral("20"),
                                             QStringLiteral("--records"), QStringLiteral("1"), QStringLiteral("--logins"), logins},
                     &out, &err),
                 0);
        // Every demo year is rated at once: persons, departments and heads.
        {
            QSqlDatabase d = TAdminDatabase::Open(db, QStringLiteral("demo-check"), false);
            QSqlQuery q(d);
            // For each distinct year in NAVMET, counts persons, departments and heads with a
            // positive rating; each count must be above zero.
            QVERIFY(q.exec(QStringLiteral(
                "SELECT y.Teach_years, (SELECT COUNT(*) FROM REJTING_NPP n WHERE n.Teach_years = y.Teach_years AND n.R > 0),"
                " (SELECT COUNT(*) FROM REJTING_KAF k WHERE k.Teach_years = y.Teach_years AND k.R_kaf > 0),"
                " (SELECT COUNT(*) FROM REJTING_ZAVKAF z WHERE z.Teach_years = y.Teach_years AND z.R_zavkaf > 0)"
                " FROM (SELECT DISTINCT Teach_years FROM NAVMET) y")));
            int years = 0;
            while (q.next()) {
                ++years;
                for (int c = 1; c <= 3; ++c)
                    QVERIFY2(q.value(c).toInt() > 0, qPrintable(q.value(0).toString() + QStringLiteral(" column %1").arg(c)));
            }
            // The demo produces exactly three years.
            QCOMPARE(years, 3);
            // The query and handle are released before CloseNamed, for the same reason as in
            // initTestCase.
            q = QSqlQuery();
            d = QSqlDatabase();
            TConnector::CloseNamed(QStringLiteral("demo-check"));
        }
        // Progress notes go to the error stream.
        QVERIFY2(err.contains(QStringLiteral("Рейтинги обчислено")), qPrintable(err));
        QFile f(logins);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // At least five logins, one per line; the first is su.user followed by a tab.
        QVERIFY2(lines.size() >= 5, qPrintable(err));
        QVERIFY(lines.first().startsWith(QStringLiteral("su.user\t")));
        // The User bits are masked because they depend on who runs the test; what remains must be
        // exactly owner read and write, with no group, other or execute access.
        QCOMPARE(f.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The database file gets the same owner-only permissions.
        QCOMPARE(QFile::permissions(db) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        const QString again = FDir.filePath(QStringLiteral("logins2.txt"));
        // A second demo into a database that already has staff is refused with code 1 and creates
        // no logins file.
        QCOMPARE(RunAdminCommand(QStringLiteral("demo"), {QStringLiteral("--db"), db, QStringLiteral("--logins"), again}, &out, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("уже містить співробітників")), qPrintable(err));
        QVERIFY(!QFileInfo::exists(again));
    }
};

// Generates main() that runs every private slot of the class in order.
QTEST_MAIN(TestAdminTool)
#include "tst_admintool.moc"
