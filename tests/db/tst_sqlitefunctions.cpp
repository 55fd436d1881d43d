/*
 * Runs the scalar functions, LIKE and the UKR/UKR_CI collations of an embedded SQLite connection
 * through SQL and compares the results as text. initTestCase opens one named connection on a file
 * in a temporary directory, and every test shares FDb, mostly through Column, which turns a
 * result's first column into one '|'-joined string so each expectation is a single string. scalar
 * and errors put SELECT in front of each data row's expression. ukrainianOrder runs once per
 * ordering source, switching it with TSqliteFunctions::ForceAlphabetTable and resetting it at the
 * end.
 */
#include "db/connector.h"
#include "db/sqlitefunctions.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Functions and collations every embedded connection gets, called through SQL as the statements do.
class TestSqliteFunctions : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Declared after FDir, so it is destroyed before the directory that holds its file.
    QSqlDatabase FDb;

    // First column of every row, joined by '|'; NULL shows as "NULL". Fails the test on an error.
    QString Column(const QString &sql)
    {
        QSqlQuery q(FDb);
        // On failure the error text and the SQL are recorded, and "<error>" is returned so the
        // caller still gets a string to compare.
        if (!q.exec(sql)) {
            QTest::qFail(qPrintable(q.lastError().text() + QStringLiteral(" / ") + sql), __FILE__, __LINE__);
            return QStringLiteral("<error>");
        }
        QStringList out;
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
        return out.join(QLatin1Char('|'));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        TConnectionInfo info;
        // The database file lives inside the temporary directory, so nothing is left behind after
        // the run.
        info.FServer = FDir.filePath(QStringLiteral("f.db"));
        FDb = TConnector::OpenNamed(info, QStringLiteral("functions"));
    }
    void cleanupTestCase()
    {
        // The member copy is cleared first so that no handle to the connection remains when it is
        // closed by name.
        FDb = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("functions"));
    }

    void scalar_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        // The expression itself is the row name, so a failure report shows the SQL that was run.
        auto row = [](const char *expr, const char *expected) {
            QTest::newRow(expr) << QString::fromUtf8(expr) << QString::fromUtf8(expected);
        };
        // Trailing spaces are not counted but leading ones are, and characters are counted rather
        // than bytes: 'Їжак   ' gives 4 and '  а' gives 3.
        row("len('Їжак   ')", "4");
        row("len('  а')", "3");
        row("len('')", "0");
        row("len(NULL)", "NULL");
        // With no width or decimals the result is padded to 10 characters and halves round away
        // from zero: 12.6 becomes 8 spaces and "13", and -2.5 becomes "-3".
        row("str(12.6)", "        13");
        row("str(-2.5)", "        -3");
        row("str(123.456, 7, 2)", " 123.46");
        // If the value does not fit the width, decimals are dropped first (123.46 becomes "123.5"
        // in 5). If it still does not fit, the width is filled with asterisks.
        row("str(123.456, 5, 2)", "123.5");
        row("str(1234567, 5)", "*****");
        row("str(NULL)", "NULL");
        // Negative places round to tens or hundreds, with halves away from zero: 15 gives 20, -15
        // gives -20, and 1549 gives 1500.
        row("round(15, -1)", "20");
        row("round(14, -1)", "10");
        row("round(-15, -1)", "-20");
        row("round(1549, -2)", "1500");
        row("round(15.0, -1)", "20");
        row("round(2.345, 2)", "2.35");
        row("round(7, 2)", "7");
        row("round(NULL, -1)", "NULL");
        row("round(2.5)", "3");
        // Rounding down near the 64-bit maximum stays in range. The matching overflow cases are in
        // errors_data.
        row("round(9223372036854775804, -1)", "9223372036854775800"); // the end of the range, rounded down
        // Place counts at the int limits are accepted. Very negative places give 0 for both
        // integers and reals instead of an error.
        row("round(5, 2147483647)", "5");
        row("round(5, -2147483648)", "0");
        row("round(5.5, -400)", "0");
        row("year('2018-03-15 10:05:00')", "2018");
        row("year('2018-03-15')", "2018");
        row("year(NULL)", "NULL");
        // The input is day.month.year, single digits and an optional time are allowed, and the
        // output is always "yyyy-mm-dd hh:mm:ss".
        row("tsql_date104('15.03.2018')", "2018-03-15 00:00:00");
        row("tsql_date104('1.3.2018 7:05')", "2018-03-01 07:05:00");
        row("tsql_date104(NULL)", "NULL");
        // Only the length is checked because the value is the current time.
        row("length(getdate())", "19");
        // The age reached at the end of the teaching year: born 31 Aug 1980 gives 2020-1980 = 40,
        // and born 1 Sep 1980 gives one less, 39.
        row("GetYearAtEndOfTeachYear('1980-08-31', '2019-2020')", "40");
        row("GetYearAtEndOfTeachYear('1980-09-01', '2019-2020')", "39");
        row("GetYearAtEndOfTeachYear('1980-09-01 00:00:00', '2020-2021')", "40");
        row("GetYearAtEndOfTeachYear(NULL, '2019-2020')", "NULL");
        // Upper and lower must map the Ukrainian letters Ґ, Ї, Є and І, not only ASCII.
        row("upper('ґанок їжак єнот і')", "ҐАНОК ЇЖАК ЄНОТ І");
        row("lower('ҐАНОК ЇЖАК')", "ґанок їжак");
        row("upper(NULL)", "NULL");
        // Matching ignores case for Cyrillic letters, but Ї and І stay different letters. _
        // matches exactly one character.
        row("'ЇЖАК' LIKE 'їж%'", "1");
        row("'Іваненко' LIKE '%НЕНК_'", "1");
        row("'Іваненко' LIKE '%НЕНК'", "0");
        row("'Їжак' LIKE 'Іжак'", "0");
        // Bracket classes and [^…] negation are honoured, while an unclosed '[' matches literally.
        row("'abc' LIKE '[a-c]b[^x]'", "1");
        row("'abc' LIKE '[^a]bc'", "0");
        row("'a[b' LIKE 'a[b'", "1");
        // With ESCAPE '!', the sequence '!%' is a literal percent sign, so '500' does not match.
        row("'50%' LIKE '50!%' ESCAPE '!'", "1");
        row("'500' LIKE '50!%' ESCAPE '!'", "0");
        row("'aXbXc' LIKE '%b%c'", "1");
        row("NULL LIKE 'a'", "NULL");
        // UKR_CI ignores case only, and plain UKR is case-sensitive.
        row("'Їжак' = 'ЇЖАК' COLLATE UKR_CI", "1");
        row("'Їжак' = 'Іжак' COLLATE UKR_CI", "0");
        row("'Їжак' = 'ЇЖАК' COLLATE UKR", "0");
    }
    void scalar()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        QCOMPARE(Column(QStringLiteral("SELECT ") + expr), expected);
    }

    void likeIsCompiledOncePerStatement()
    {
        // A bound pattern is kept across rows; a pattern from a column changes per row.
        QSqlQuery q(FDb);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE L (t TEXT, p TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO L VALUES ('Ґава', 'ґ%'), ('гава', 'Г%'), ('Ява', 'я_а')")));
        // Every row is tested against the same bound pattern '%ава', so 'Ява' (ending in just
        // 'ва') is left out. In the next query the pattern comes from each row's own p, and all
        // three rows match.
        QVERIFY(q.prepare(QStringLiteral("SELECT t FROM L WHERE t LIKE ? ORDER BY rowid")));
        q.addBindValue(QStringLiteral("%ава"));
        QVERIFY(q.exec());
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString();
        QCOMPARE(rows.join(QLatin1Char('|')), QStringLiteral("Ґава|гава"));
        QCOMPARE(Column(QStringLiteral("SELECT t FROM L WHERE t LIKE p ORDER BY rowid")), QStringLiteral("Ґава|гава|Ява"));
    }

    void errors_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("message");
        // Each message is a substring that must appear in the error text. For bad dates it is the
        // rejected input echoed back.
        QTest::newRow("impossible date") << QStringLiteral("tsql_date104('30.02.2018')") << QStringLiteral("30.02.2018");
        QTest::newRow("not a date") << QStringLiteral("tsql_date104('')") << QStringLiteral("дд.мм.рррр");
        QTest::newRow("teaching year form") << QStringLiteral("GetYearAtEndOfTeachYear('1980-01-01', '2019')")
                                           << QStringLiteral("навчальний рік");
        QTest::newRow("teaching year not consecutive") << QStringLiteral("GetYearAtEndOfTeachYear('1980-01-01', '2019-2021')")
                                                      << QStringLiteral("2019-2021");
        QTest::newRow("birth date") << QStringLiteral("GetYearAtEndOfTeachYear('вчора', '2019-2020')") << QStringLiteral("вчора");
        QTest::newRow("year of text") << QStringLiteral("year('abc')") << QStringLiteral("Неправильна дата");
        // The 64-bit maximum rounded to hundred-thousands, or its negation rounded to tens, lands
        // outside the bigint range.
        QTest::newRow("round beyond bigint") << QStringLiteral("round(9223372036854775807, -5)") << QStringLiteral("переповнення");
        QTest::newRow("round below bigint") << QStringLiteral("round(-9223372036854775807, -1)") << QStringLiteral("переповнення");
        // One past the int range is rejected, while exactly 2147483647 passes in scalar_data.
        QTest::newRow("round places beyond int") << QStringLiteral("round(5, 2147483648)") << QStringLiteral("поза межами");
        QTest::newRow("round places below int") << QStringLiteral("round(5, -2147483649)") << QStringLiteral("поза межами");
        QTest::newRow("round of a huge real") << QStringLiteral("round(1.7976931348623157e308, -308)") << QStringLiteral("переповнення");
        // The escape has to be a single character.
        QTest::newRow("escape of two characters") << QStringLiteral("'a' LIKE 'a' ESCAPE '!!'") << QStringLiteral("ESCAPE");
    }
    void errors()
    {
        QFETCH(QString, expr);
        QFETCH(QString, message);
        QSqlQuery q(FDb);
        // These inputs must fail the statement, not yield NULL.
        QVERIFY(!q.exec(QStringLiteral("SELECT ") + expr));
        QVERIFY2(q.lastError().text().contains(message), qPrintable(q.lastError().text()));
    }

    void ukrainianOrder_data()
    {
        // false uses the system collator; true forces the built-in alphabet table.
        QTest::addColumn<bool>("table");
        QTest::newRow("collator") << false;
        QTest::newRow("alphabet table") << true;
    }
    void ukrainianOrder()
    {
        QFETCH(bool, table);
        TSqliteFunctions::ForceAlphabetTable(table);
        // The collator row can only run when OrderSource reports that a Ukrainian collator was
        // found.
        if (!table && TSqliteFunctions::OrderSource() != TSqliteFunctions::osCollator)
            QSKIP("No Ukrainian collator on this system; the alphabet-table row covers the order");
        // The expected order puts digits first, then the Ukrainian alphabet order (г before ґ, и
        // before і before ї before й), with lowercase before uppercase for the same word and Latin
        // last.
        const QStringList sorted = {QStringLiteral("10"),    QStringLiteral("ганок"),
                                    QStringLiteral("Гора"),  QStringLiteral("Ґанок"), QStringLiteral("Єва"),
                                    QStringLiteral("єнот"),  QStringLiteral("зима"),  QStringLiteral("ирій"),
                                    QStringLiteral("Ігор"),  QStringLiteral("іній"),  QStringLiteral("їжак"),
                                    QStringLiteral("Їжак"),  QStringLiteral("ймовірно"), QStringLiteral("ь"),
                                    QStringLiteral("юнак"),  QStringLiteral("яблуко"), QStringLiteral("Apple")};
        QSqlQuery q(FDb);
        QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS W")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE W (w TEXT)")));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO W VALUES (?)")));
        // Inserted in reverse code-point order so that no accident of insertion gives the result.
        QStringList shuffled = sorted;
        // Descending QString order compares UTF-16 code units, which is unlike the expected order.
        std::sort(shuffled.begin(), shuffled.end(), [](const QString &a, const QString &b) { return a > b; });
        for (const QString &w : shuffled) {
            q.addBindValue(w);
            QVERIFY(q.exec());
        }
        QCOMPARE(Column(QStringLiteral("SELECT w FROM W ORDER BY w COLLATE UKR")), sorted.join(QLatin1Char('|')));
        // Case-insensitive: Їжак and їжак are one value.
        QCOMPARE(Column(QStringLiteral("SELECT count(DISTINCT w COLLATE UKR_CI) FROM W")), QString::number(sorted.size() - 1));
        QCOMPARE(Column(QStringLiteral("SELECT count(*) FROM W WHERE w = 'ЇЖАК' COLLATE UKR_CI")), QStringLiteral("2"));
        QVERIFY(TSqliteFunctions::CompareUkrainian(u"Ґ", u"Д", false) < 0);
        // With the last argument true, ЄВА and єва compare equal.
        QCOMPARE(TSqliteFunctions::CompareUkrainian(u"ЄВА", u"єва", true), 0);
        // Reset so that tests run later use the default ordering source.
        TSqliteFunctions::ForceAlphabetTable(false);
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSqliteFunctions)
#include "tst_sqlitefunctions.moc"
