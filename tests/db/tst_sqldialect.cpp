/*
 * Tests the layer that turns canonical T-SQL text into statements for SQLite and PostgreSQL. The
 * rewrite slots compare TSqlDialect::Rewrite output with fixed texts for each engine, and also
 * check procedure dispatch for EXEC, parameter names, the translation cache and per-engine
 * overrides. The behaviour slots run canonical statements through TQuery on a SQLite file opened
 * by TConnector. That way they also rely on what the connection supplies: the UKR and UKR_CI
 * collations and helper functions such as tsql_date104. initTestCase builds the fixture once.
 * Slots that change shared rows put them back or drop their tables, because later slots read the
 * same data.
 */
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/serverobjects.h"
#include "db/sqldialect.h"
#include "db/sqlitefunctions.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// The canonical T-SQL -> SQLite rewrite: golden texts for the rules whose output matters, and the
// behaviour of rewritten statements on a small database this test builds itself.
class TestSqlDialect : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // One named connection shared by every slot; opened in initTestCase and released in
    // cleanupTestCase.
    QSqlDatabase FDb;

    // Runs raw SQL through QSqlQuery with no rewrite, so the text must already be SQLite syntax. A
    // failure shows the driver error together with the statement.
    void Exec(const QString &sql)
    {
        QSqlQuery q(FDb);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(" / ") + sql));
    }

    // All rows of a canonical statement, each row's values joined by ',' and rows by '|'.
    QString Rows(const QString &sql, const QVariantMap &params = {})
    {
        // TQuery applies the dialect rewrite and binds parameters by name, so Rows checks the
        // whole path a program query takes.
        TQuery q(FDb);
        q.SetSQL(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.Param(it.key(), it.value());
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cells;
            for (int i = 0; i < q.FieldCount(); ++i)
                cells << (q.Field(i).isNull() ? QStringLiteral("NULL") : q.Field(i).toString());
            rows << cells.join(QLatin1Char(','));
        }
        return rows.join(QLatin1Char('|'));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        TConnectionInfo info;
        info.FServer = FDir.filePath(QStringLiteral("dialect.db"));
        // Only the server field is set, and it is the database file path. The connection name must
        // match the one cleanupTestCase closes.
        FDb = TConnector::OpenNamed(info, QStringLiteral("dialect"));
        // Nothing inserted yet on this connection: the last identity is 0.
        QCOMPARE(Rows(QStringLiteral("SELECT @@IDENTITY as ID")), QStringLiteral("0"));
        // Surname carries the UKR collation, which the ordering rows depend on.
        Exec(QStringLiteral("CREATE TABLE PERSON (Person_ID INTEGER PRIMARY KEY, Surname TEXT COLLATE UKR, "
                            "Name TEXT, Patronymic TEXT, Birth_date TEXT, Score INTEGER)"));
        Exec(QStringLiteral("CREATE TABLE POSADA (Posada_ID INTEGER PRIMARY KEY, Person_ID INTEGER, DOSU_1_ID_SP INTEGER)"));
        Exec(QStringLiteral("CREATE TABLE DOSU_1 (ID_SP INTEGER PRIMARY KEY, __SP TEXT)"));
        Exec(QStringLiteral("CREATE TABLE SoftUpdate (id INTEGER PRIMARY KEY, ClassP TEXT, Version TEXT, DateAdd TEXT)"));
        Exec(QStringLiteral("CREATE TABLE Stamp (ID INTEGER PRIMARY KEY, time4 TEXT)"));
        // Seven people with nulls in chosen places: Patronymic for 2 and 7, Birth_date for 4 and
        // 7, Score for 4. The sums and matches in later rows are counted from these values.
        Exec(QStringLiteral("INSERT INTO PERSON VALUES (1, 'Ярошенко', 'Іван', 'Петрович', '1980-09-15', 15), "
                            "(2, 'Ґудзь', 'Олена', NULL, '1975-03-02', 14), (3, 'Іваненко', 'Євген', 'Юрійович', "
                            "'1990-08-31', 25), (4, 'Єрмак', 'Ігор', 'Олегович', NULL, NULL), "
                            "(5, 'Їжакевич', 'Ольга', 'Ігорівна', '2000-01-01', 5), (6, 'Гнатюк', 'Ганна', 'Іванівна', "
                            "'1985-12-31', 7), (7, 'Дмитренко', 'Юрій', NULL, NULL, 8)"));
        // Two names differing in case and in extra words, for the LIKE and case-insensitive
        // equality rows.
        Exec(QStringLiteral("INSERT INTO DOSU_1 VALUES (10, 'Кафедра історії'), (11, 'кафедра ІСТОРІЇ України')"));
        Exec(QStringLiteral("INSERT INTO POSADA VALUES (100, 1, 10), (101, 2, 11), (102, 3, NULL)"));
        // Version 1.1 has a null DateAdd, which the null-ordering rows rely on.
        Exec(QStringLiteral("INSERT INTO SoftUpdate VALUES (1, 'kelvaro', '1.0', '2018-03-15 10:05:00'), "
                            "(2, 'kelvaro', '1.1', NULL), (3, 'kelvaro', '1.2', '2019-01-02 08:00:00')"));
        // The null time4 must survive the failed update in badDateIsReported.
        Exec(QStringLiteral("INSERT INTO Stamp VALUES (1, NULL)"));
    }
    void cleanupTestCase()
    {
        // Drops this object's copy of the handle before the named connection is closed.
        FDb = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("dialect"));
    }

    void rewrite_data()
    {
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<QStringList>("expected");
        // Each row gives a name, the canonical text and the list of statements expected; batches
        // yield more than one.
        auto row = [](const char *name, const char *in, QStringList out) {
            QTest::newRow(name) << QString::fromUtf8(in) << out;
        };
        row("plain text unchanged", "SELECT a, b FROM T WHERE c = :C ORDER BY 1", {"SELECT a, b FROM T WHERE c = :C ORDER BY 1"});
        // Nothing inside a string literal is rewritten. The '+' after a literal still becomes
        // '||'.
        row("string with keywords and quotes untouched", "SELECT 'ISNULL(a) + dbo.x [y] @@IDENTITY', ''''+ :P",
            {"SELECT 'ISNULL(a) + dbo.x [y] @@IDENTITY', ''''|| :P"});
        row("isnull in any spelling", "SELECT ISNull(DOSU_1_ID_SP,-1) as Result FROM POSADA  WHERE Person_ID =:PersonID",
            {"SELECT coalesce(DOSU_1_ID_SP,-1) as Result FROM POSADA  WHERE Person_ID =:PersonID"});
        // The leading blank is not kept in the output.
        row("convert 104 of now", " SELECT CONVERT(VARCHAR(10), GETDATE(), 104) as CurrentDate",
            {"SELECT strftime('%d.%m.%Y', datetime('now','localtime')) as CurrentDate"});
        row("convert 108 of now", "SELECT CONVERT(VARCHAR(8), GETDATE(), 108) as CurrentTime",
            {"SELECT strftime('%H:%M:%S', datetime('now','localtime')) as CurrentTime"});
        // The dbo. prefix goes, and text-to-date style 104 becomes a call to tsql_date104.
        row("convert text to date", "UPDATE dbo.tbl_MainParam SET time4 = CONVERT(datetime, :date4, 104) WHERE ID = :RecordID",
            {"UPDATE tbl_MainParam SET time4 = tsql_date104(:date4) WHERE ID = :RecordID"});
        // Style 104 of a bound value leaves just the parameter, so it is compared with the
        // column's dd.mm.yyyy text as given.
        row("convert of a bound text is the text",
            "SELECT 1 FROM PERSON p WHERE (CONVERT(nvarchar(10), p.Birth_date, 104) = CONVERT(nvarchar(10),:BirthDate , 104))",
            {"SELECT 1 FROM PERSON p WHERE (strftime('%d.%m.%Y', p.Birth_date) = :BirthDate)"});
        // Style 121 has no rule, so the text is left for the engine to accept or reject.
        row("unknown convert style left for the engine", "SELECT CONVERT(varchar(10), d, 121) FROM T",
            {"SELECT CONVERT(varchar(10), d, 121) FROM T"});
        // TOP n leaves the select list, and LIMIT n goes at the end of that same SELECT.
        row("top becomes limit", "SELECT TOP 1 id, ClassP, Version, Hash FROM SoftUpdate WHERE ClassP = :ProgramName  ORDER BY DateAdd desc",
            {"SELECT id, ClassP, Version, Hash FROM SoftUpdate WHERE ClassP = :ProgramName  ORDER BY DateAdd desc LIMIT 1"});
        // Also inside a subquery and in the TOP (1) form, with LIMIT placed before the closing
        // bracket.
        row("top in a subquery", "SELECT a FROM T WHERE b = (SELECT TOP (1) c FROM U ORDER BY c)",
            {"SELECT a FROM T WHERE b = (SELECT c FROM U ORDER BY c LIMIT 1)"});
        // INTO is added, leading blanks go, and brackets around plain names are removed.
        row("insert without into, brackets",
            "   insert SupportSite( [PersonId], [TeachYears] )   values ( :PersonId2, :TeachYears2 )",
            {"insert INTO SupportSite( PersonId, TeachYears )   values ( :PersonId2, :TeachYears2 )"});
        // Brackets stay where the name is a keyword such as Order or contains a space; Time loses
        // them.
        row("bracketed keyword keeps brackets", "SELECT [Order], [Time], [My Col] FROM [T]",
            {"SELECT [Order], Time, [My Col] FROM T"});
        row("identity", "SELECT @@IDENTITY as ID", {"SELECT last_insert_rowid() as ID"});
        // dbo. and the database..schema qualifiers are removed, leaving bare table and function
        // names.
        row("dbo prefixes and three-part names",
            "SELECT dbo.GetYearAtEndOfTeachYear(PERSON.Birth_date, :Temp0) as DATA, v.PTPPU FROM Univer.dbo.View_Zvit7 v, [dbo].[PERSON], Univer..T",
            {"SELECT GetYearAtEndOfTeachYear(PERSON.Birth_date, :Temp0) as DATA, v.PTPPU FROM View_Zvit7 v, PERSON, T"});
        // The case-sensitive collation is removed and leaves blanks in its place.
        row("case-sensitive collation dropped",
            "SELECT Person_ID FROM AUTORIZACIA WHERE Login = (:Login COLLATE Cyrillic_General_CS_AS)",
            {"SELECT Person_ID FROM AUTORIZACIA WHERE Login = (:Login  )"});
        row("case-insensitive collation mapped", "SELECT 1 WHERE a = b COLLATE Cyrillic_General_CI_AS",
            {"SELECT 1 WHERE a = b COLLATE UKR_CI"});
        // A blank is inserted between the number and the keyword it was glued to.
        row("number glued to a keyword", "SELECT 1 FROM DSZSK_2 WHERE DSZSK_1.Id_DSZSK_1 = 26and DSZSK_2.Id_DSZSK_2 = 3",
            {"SELECT 1 FROM DSZSK_2 WHERE DSZSK_1.Id_DSZSK_1 = 26 and DSZSK_2.Id_DSZSK_2 = 3"});
        // The year difference is the difference of the two year numbers, not the full years
        // between the dates.
        row("datediff year", "SELECT DATEDIFF(year, PERSON.Birth_date, GETDATE()) AS Age FROM PERSON",
            {"SELECT (CAST(strftime('%Y', datetime('now','localtime')) AS INTEGER) - CAST(strftime('%Y', PERSON.Birth_date) AS INTEGER)) AS Age FROM PERSON"});
        // '+' becomes '||' when a side is text. CAST to varchar(1) becomes substr taking the first
        // character.
        row("initials and concatenation",
            "SELECT PERSON.Surname + ' ' + CAST(PERSON.Name as varchar(1))+ '.' + CAST(PERSON.Patronymic as varchar(1))+'.' AS FIO2 FROM PERSON",
            {"SELECT PERSON.Surname || ' ' || substr(PERSON.Name, 1, 1)|| '.' || substr(PERSON.Patronymic, 1, 1)||'.' AS FIO2 FROM PERSON"});
        // numeric(10,1) becomes round(..., 1).
        row("cast numeric rounds", "select cast( avg(rejting_kafedr.rejting)as numeric(10,1))as r from rejting_kafedr",
            {"select round(avg(rejting_kafedr.rejting), 1)as r from rejting_kafedr"});
        // Where no operand is known to be text, '+' stays arithmetic, also between parameters.
        row("numeric plus stays", "SELECT a.x + b.y + 1, :P1 + :P2 FROM a, b", {"SELECT a.x + b.y + 1, :P1 + :P2 FROM a, b"});
        // Surname and Name are in the text-column list, so their '+' becomes '||' also in ORDER
        // BY.
        row("known text columns concatenate", "SELECT Surname + Name FROM PERSON ORDER BY Surname + Name",
            {"SELECT Surname || Name FROM PERSON ORDER BY Surname || Name"});
        row("isnull with empty text concatenates", "SELECT isnull(DPPU_1.T_PPU,'')+' '+isNull(DPPU_2.PTPPU,'') FROM X",
            {"SELECT coalesce(DPPU_1.T_PPU,'')||' '||coalesce(DPPU_2.PTPPU,'') FROM X"});
        row("case chains",
            "SELECT (case when (a is null) then '' else a end)+ (case when (b is null) then '' else b end) AS c FROM X",
            {"SELECT (case when (a is null) then '' else a end)|| (case when (b is null) then '' else b end) AS c FROM X"});
        row("case with str and nested concatenation",
            "SELECT (CASE WHEN (Quantity IS NULL) THEN '' ELSE ltrim(str(Quantity)) END)  + (CASE WHEN (Quantity_Percent IS NULL) THEN '' ELSE ' [' + ltrim(str(Quantity_Percent)) + '%]' END) AS Quantity FROM X",
            {"SELECT (CASE WHEN (Quantity IS NULL) THEN '' ELSE ltrim(str(Quantity)) END)  || (CASE WHEN (Quantity_Percent IS NULL) THEN '' ELSE ' [' || ltrim(str(Quantity_Percent)) || '%]' END) AS Quantity FROM X"});
        row("concatenation inside over", "SELECT rank() over(ORDER BY PERSON.Surname + ' ' + PERSON.Name ASC) as rank FROM PERSON",
            {"SELECT rank() over(ORDER BY PERSON.Surname || ' ' || PERSON.Name ASC) as rank FROM PERSON"});
        // In SQLite '||' binds tighter than '*'. Without the brackets, 'n=' || a * b would join
        // first and then multiply.
        row("product next to text is bracketed", "SELECT 'n=' + a * b FROM X", {"SELECT 'n=' || (a * b) FROM X"});
        row("like pattern built from a parameter", "SELECT 1 FROM PERSON WHERE Surname LIKE :Temp1 + '%'",
            {"SELECT 1 FROM PERSON WHERE Surname LIKE :Temp1 || '%'"});
        // "alias = expression" becomes "expression AS alias".
        row("alias equals", "select K0 = f1.Kilkist, K1 = f2.Kilkist, f3.x from f1, f2, f3",
            {"select f1.Kilkist AS K0, f2.Kilkist AS K1, f3.x from f1, f2, f3"});
        // A FROM naming only the UPDATE target is removed, and the target prefix is dropped from
        // the SET column.
        row("update from the target itself",
            " UPDATE OPNAVMET SET OPNAVMET.Variant_2 = :Temp1 FROM OPNAVMET WHERE Person_ID = :Temp2 and Id_NAVMET_1 = :Temp3",
            {"UPDATE OPNAVMET SET Variant_2 = :Temp1   WHERE Person_ID = :Temp2 and Id_NAVMET_1 = :Temp3"});
        // SELECT INTO becomes CREATE TABLE ... AS SELECT.
        row("select into", " SELECT * INTO OPNAVMET_copy FROM OPNAVMET", {"CREATE TABLE OPNAVMET_copy AS SELECT *   FROM OPNAVMET"});
        // A join written as nested ON clauses gets brackets around its inner join.
        row("nested join",
            "SELECT 1 FROM PERSON LEFT OUTER JOIN  DOSU_1 RIGHT OUTER JOIN  POSADA ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP ON PERSON.Person_ID = POSADA.Person_ID",
            {"SELECT 1 FROM PERSON LEFT OUTER JOIN  (DOSU_1 RIGHT OUTER JOIN  POSADA ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP) ON PERSON.Person_ID = POSADA.Person_ID"});
        row("flat joins untouched", "SELECT 1 FROM A JOIN B ON A.x = B.x LEFT JOIN C ON C.y = B.y CROSS JOIN D",
            {"SELECT 1 FROM A JOIN B ON A.x = B.x LEFT JOIN C ON C.y = B.y CROSS JOIN D"});
        // DECLARE and SET disappear, each use of @a becomes the parameter it was set to, and the
        // batch splits into statements.
        row("batch with a variable",
            " declare @a real set @a = :Temp1 delete from NAVMET where NAVMET.Person_ID = @a delete from NAUINOV where NAUINOV.Person_ID = @a",
            {"delete from NAVMET where NAVMET.Person_ID = :Temp1", "delete from NAUINOV where NAUINOV.Person_ID = :Temp1"});
        // The trailing semicolon does not produce an empty statement.
        row("statements separated by semicolons", "DELETE FROM A WHERE x = 1; DELETE FROM B;",
            {"DELETE FROM A WHERE x = 1", "DELETE FROM B"});
        row("insert select is one statement", "INSERT INTO A (x) SELECT y FROM B UNION ALL SELECT z FROM C",
            {"INSERT INTO A (x) SELECT y FROM B UNION ALL SELECT z FROM C"});
        // An unset variable becomes a bracketed name, so the engine fails on it instead of binding
        // NULL.
        row("unset variable becomes an unknown name", "delete from W where Person_ID = @b", {"delete from W where Person_ID = [@b]"});
        // Comments become a blank; the newline after a line comment is kept and trailing blanks
        // are trimmed.
        row("comments", "SELECT a -- ISNULL(\n FROM T /* TOP 5 */", {"SELECT a  \n FROM T"});
        // A table-valued function in FROM is left as it is.
        row("table function stays", "SELECT R_Sum FROM GetRating(:PersonID, :TeachYear) as Raring",
            {"SELECT R_Sum FROM GetRating(:PersonID, :TeachYear) as Raring"});
    }
    void rewrite()
    {
        QFETCH(QString, canonical);
        QFETCH(QStringList, expected);
        const TSqlTranslation t = TSqlDialect::Rewrite(canonical, TSqlEngine::seSQLite);
        // An ordinary statement yields the statements kind, not a procedure call.
        QCOMPARE(t.Kind, TSqlTranslation::tkStatements);
        QCOMPARE(t.Statements, expected);
        // The server gets the canonical text itself.
        QCOMPARE(TSqlDialect::Rewrite(canonical, TSqlEngine::seSqlServer).Statements, QStringList{canonical});
    }

    // The PostgreSQL rule set: the constructs the catalogue uses, each in the form the server takes.
    void rewritePostgres_data()
    {
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<QStringList>("expected");
        auto row = [](const char *name, const char *in, QStringList out) {
            QTest::newRow(name) << QString::fromUtf8(in) << out;
        };
        // PostgreSQL also needs '||' for text and coalesce for ISNULL.
        row("text concatenation and isnull", "SELECT ISNULL(p.Surname, '') + ' ' + p.Name AS FIO FROM dbo.PERSON p",
            {"SELECT coalesce(p.Surname, '') || ' ' || p.Name AS FIO FROM PERSON p"});
        row("numbers still add", "SELECT Quantity + 1, R_n_m + R_n_i FROM REJTING_NPP",
            {"SELECT Quantity + 1, R_n_m + R_n_i FROM REJTING_NPP"});
        // Each ORDER BY item without its own null order gets NULLS LAST when descending and NULLS
        // FIRST when ascending, and TOP becomes LIMIT.
        row("top, then nulls first ascending and last descending",
            "SELECT TOP 1 id FROM SoftUpdate WHERE ClassP = :P ORDER BY DateAdd desc, Version",
            {"SELECT id FROM SoftUpdate WHERE ClassP = :P ORDER BY DateAdd desc NULLS LAST, Version NULLS FIRST LIMIT 1"});
        // An explicit null order is kept as written.
        row("explicit null order kept", "SELECT a FROM T ORDER BY a ASC NULLS LAST", {"SELECT a FROM T ORDER BY a ASC NULLS LAST"});
        // The null-order rule reaches window ORDER BY clauses and subqueries too.
        row("order inside a window and a subquery",
            "SELECT rank() over(ORDER BY R DESC) as rank, (SELECT TOP 1 x FROM U ORDER BY x) FROM T ORDER BY rank",
            {"SELECT rank() over(ORDER BY R DESC NULLS LAST) as rank, (SELECT x FROM U ORDER BY x NULLS FIRST LIMIT 1) "
             "FROM T ORDER BY rank NULLS FIRST"});
        // Plain bracketed names go bare. Reserved words and names with blanks become
        // double-quoted, and the reserved words are lower-cased.
        row("brackets: plain name, reserved word, alias with blanks",
            "SELECT [Surname], [User], [Time], x AS [Дата зміни] FROM [PERSON]",
            {"SELECT Surname, \"user\", \"time\", x AS \"Дата зміни\" FROM PERSON"});
        // The last identity comes from tsql_identity().
        row("identity of the last insert", "SELECT @@IDENTITY as ID", {"SELECT tsql_identity() as ID"});
        // GETDATE() becomes LOCALTIMESTAMP(0), styles 104 and 108 become to_char formats, and
        // style 104 of a parameter becomes a text cast.
        row("now and convert styles",
            "SELECT CONVERT(VARCHAR(10), GETDATE(), 104), CONVERT(VARCHAR(8), GETDATE(), 108), CONVERT(varchar(10), :D, 104)",
            {"SELECT to_char(CAST(LOCALTIMESTAMP(0) AS timestamp), 'DD.MM.YYYY'), "
             "to_char(CAST(LOCALTIMESTAMP(0) AS timestamp), 'HH24:MI:SS'), CAST(:D AS text)"});
        row("text to date", "UPDATE tbl_MainParam SET time4 = CONVERT(datetime, :date4, 104)",
            {"UPDATE tbl_MainParam SET time4 = tsql_date104(:date4)"});
        // Types the server lacks are mapped; varchar(n) and int stay.
        row("casts to types the server lacks",
            "SELECT CAST(Name AS varchar(1)), CAST(x AS nvarchar(max)), CAST(y AS float), CAST(z AS datetime), CAST(w AS int) FROM T",
            {"SELECT CAST(Name AS varchar(1)), CAST(x AS text), CAST(y AS double precision), CAST(z AS timestamp(0)), "
             "CAST(w AS int) FROM T"});
        // YEAR, len and ROUND get forms with explicit casts, so each keeps its T-SQL result type.
        row("year, len, round on a double",
            "SELECT YEAR(Birth_date), len(Id_SubTree), ROUND(AVG(R), 1) FROM T",
            {"SELECT CAST(date_part('year', CAST(Birth_date AS timestamp)) AS integer), length(rtrim(CAST(Id_SubTree AS text))), "
             "CAST(round(CAST(AVG(R) AS numeric), 1) AS double precision) FROM T"});
        row("datediff counts boundaries", "SELECT DATEDIFF(year, Birth_date, GETDATE()) FROM PERSON",
            {"SELECT (CAST(date_part('year', CAST(LOCALTIMESTAMP(0) AS timestamp)) AS integer) - "
             "CAST(date_part('year', CAST(Birth_date AS timestamp)) AS integer)) FROM PERSON"});
        // LIKE becomes ILIKE on the operand cast to text with the "ukr" collation; NOT LIKE
        // becomes NOT ILIKE.
        row("like on a number and on a name",
            "SELECT 1 FROM DOSU_2 d, DOSU_1 s WHERE d.ID_INST Like :Inst AND s.__SP NOT LIKE '%' + :Name + '%'",
            {"SELECT 1 FROM DOSU_2 d, DOSU_1 s WHERE CAST(d.ID_INST AS text) COLLATE \"ukr\" ILIKE :Inst "
             "AND CAST(s.__SP AS text) COLLATE \"ukr\" NOT ILIKE '%' || :Name || '%'"});
        row("like on a call", "SELECT 1 FROM T WHERE ltrim(x) LIKE 'a%'",
            {"SELECT 1 FROM T WHERE CAST(ltrim(x) AS text) COLLATE \"ukr\" ILIKE 'a%'"});
        // Numbers compared with these code columns are quoted, for example 134 becomes '134'.
        // Id_DPPU_2 = 5 is left as a number.
        row("text code compared with a number", "SELECT 1 FROM DPPU_2 WHERE (DPPU_2.CodePTPPU = 134) AND 7 <> CodeT_PPU AND Id_DPPU_2 = 5",
            {"SELECT 1 FROM DPPU_2 WHERE (DPPU_2.CodePTPPU = '134') AND '7' <> CodeT_PPU AND Id_DPPU_2 = 5"});
        // The case-sensitive collation is removed, and the case-insensitive one maps to ukr_ci.
        row("case-sensitive collation is the default, case-insensitive one is ours",
            "SELECT 1 FROM AUTORIZACIA WHERE Login = :L COLLATE Cyrillic_General_CS_AS AND Name = :N COLLATE Cyrillic_General_CI_AS",
            {"SELECT 1 FROM AUTORIZACIA WHERE Login = :L   AND Name = :N COLLATE ukr_ci"});
        row("alias = expression and update from itself",
            "UPDATE REJTING_NPP SET REJTING_NPP.R = 0 FROM REJTING_NPP WHERE Id_Person = :P",
            {"UPDATE REJTING_NPP SET R = 0   WHERE Id_Person = :P"});
        // The batch rule works for PostgreSQL as for SQLite.
        row("batch with a variable", "declare @a real set @a = :Temp1 delete from NAVMET where Person_ID = @a",
            {"delete from NAVMET where Person_ID = :Temp1"});
    }
    void rewritePostgres()
    {
        QFETCH(QString, canonical);
        QFETCH(QStringList, expected);
        const TSqlTranslation t = TSqlDialect::Rewrite(canonical, TSqlEngine::sePostgres);
        QCOMPARE(t.Kind, TSqlTranslation::tkStatements);
        QCOMPARE(t.Statements, expected);
    }

    // EXEC runs the program's own procedure on PostgreSQL as on the embedded engine.
    void execOnPostgresIsTheClientProcedure()
    {
        // Leading blanks and the brackets around the name go. The arguments pass on as text in
        // order.
        const TSqlTranslation t = TSqlDialect::Rewrite(QStringLiteral(" EXEC [SP_CalcRating] :PersonID, :StudyYear"),
                                                       TSqlEngine::sePostgres);
        QCOMPARE(t.Kind, TSqlTranslation::tkProcedure);
        QCOMPARE(t.Procedure, QStringLiteral("SP_CalcRating"));
        QCOMPARE(t.Arguments, (QStringList{QStringLiteral(":PersonID"), QStringLiteral(":StudyYear")}));
    }

    void exec_data()
    {
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QStringList>("arguments");
        // Each row gives the EXEC text, the procedure name expected and its argument texts.
        QTest::newRow("bracketed with parameters") << QStringLiteral(" EXEC [SP_CalcRating] :PersonID, :StudyYear")
                                                 << QStringLiteral("SP_CalcRating")
                                                 << QStringList{QStringLiteral(":PersonID"), QStringLiteral(":StudyYear")};
        // The schema and the N prefix go, the doubled quote stays, and the named argument @x = 7
        // passes only its value.
        QTest::newRow("schema, literals, named") << QStringLiteral("execute dbo.P -5, N'a''b', NULL, @x = 7")
                                               << QStringLiteral("P")
                                               << QStringList{QStringLiteral("-5"), QStringLiteral("'a''b'"),
                                                              QStringLiteral("NULL"), QStringLiteral("7")};
        // No arguments gives an empty list.
        QTest::newRow("no arguments") << QStringLiteral("EXEC Refresh") << QStringLiteral("Refresh") << QStringList{};
    }
    void exec()
    {
        QFETCH(QString, canonical);
        QFETCH(QString, procedure);
        QFETCH(QStringList, arguments);
        // Dispatch also happens under SQLite.
        const TSqlTranslation t = TSqlDialect::Rewrite(canonical, TSqlEngine::seSQLite);
        QCOMPARE(t.Kind, TSqlTranslation::tkProcedure);
        QCOMPARE(t.Procedure, procedure);
        QCOMPARE(t.Arguments, arguments);
    }

    void execWithExpressionIsNotDispatched()
    {
        // An argument we cannot pass on keeps the statement, so the engine reports it.
        const TSqlTranslation t = TSqlDialect::Rewrite(QStringLiteral("EXEC P 1 + 2"), TSqlEngine::seSQLite);
        QCOMPARE(t.Kind, TSqlTranslation::tkStatements);
    }

    void parameterNames()
    {
        // Names inside literals, brackets, :: casts and comments are skipped. Repeats collapse in
        // first-seen order, and case is kept, so A and b differ.
        QCOMPARE(TSqlDialect::ParameterNames(QStringLiteral(
                     "SELECT ':No', [:No], x::int FROM T -- :No\n WHERE a = :A AND b = :b AND c = :A AND d=:Temp_1")),
                 (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("Temp_1")}));
    }

    void cacheAndTextColumns()
    {
        const QString sql = QStringLiteral("SELECT Code + Title FROM Dict");
        // Translate caches its result, so the same text gives the same object.
        const auto first = TSqlDialect::Translate(sql, TSqlEngine::seSQLite);
        QCOMPARE(TSqlDialect::Translate(sql, TSqlEngine::seSQLite).get(), first.get());
        // Neither Code nor Title is in the default text-column list, so '+' stays.
        QCOMPARE(first->Statements.first(), sql);
        const QStringList saved = TSqlDialect::TextColumns();
        // After Title joins the list the output must change, so changing the list must not leave
        // the old cached translation in use.
        TSqlDialect::SetTextColumns(saved + QStringList{QStringLiteral("Title")});
        QCOMPARE(TSqlDialect::Translate(sql, TSqlEngine::seSQLite)->Statements.first(),
                 QStringLiteral("SELECT Code || Title FROM Dict"));
        // Restores the list other slots rely on, and the output goes back with it.
        TSqlDialect::SetTextColumns(saved);
        QCOMPARE(TSqlDialect::Translate(sql, TSqlEngine::seSQLite)->Statements.first(), sql);
    }

    void overrideText()
    {
        const QString sql = QStringLiteral("INSERT INTO tbl_MainParam VALUES(:str)");
        // An override replaces the translation for SQLite only.
        TSqlDialect::SetOverride(sql, TSqlEngine::seSQLite, QStringLiteral("INSERT INTO tbl_MainParam (status_msg) VALUES (:str)"));
        QCOMPARE(TSqlDialect::Translate(sql, TSqlEngine::seSQLite)->Statements,
                 QStringList{QStringLiteral("INSERT INTO tbl_MainParam (status_msg) VALUES (:str)")});
        // The SQL Server text stays the canonical one.
        QCOMPARE(TSqlDialect::Translate(sql, TSqlEngine::seSqlServer)->Statements, QStringList{sql});
        // An empty override removes it again.
        TSqlDialect::SetOverride(sql, TSqlEngine::seSQLite, QString());
        QCOMPARE(TSqlDialect::Translate(sql, TSqlEngine::seSQLite)->Statements, QStringList{sql});
    }

    // ---- behaviour on the fixture ------------------------------------------------------------

    void semantics_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected");
        // Each row gives the canonical SQL, the named parameters and the expected rows in Rows
        // form.
        auto row = [](const char *name, const char *sql, const QVariantMap &p, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(sql) << p << QString::fromUtf8(expected);
        };
        // Person 1's initials: Іван and Петрович give "І.П.".
        row("string plus", "SELECT Surname + ' ' + CAST(Name as varchar(1)) + '.' + CAST(Patronymic as varchar(1)) + '.' AS FIO FROM PERSON WHERE Person_ID = 1",
            {}, "Ярошенко І.П.");
        // Person 2 has a null Patronymic, which makes the whole joined text null.
        row("string plus with null part", "SELECT Surname + ' ' + Patronymic FROM PERSON WHERE Person_ID = 2", {}, "NULL");
        row("isnull keeps the rest", "SELECT Surname + ' ' + ISNULL(Patronymic, '') FROM PERSON WHERE Person_ID = 2", {}, "Ґудзь ");
        // Person 3: 25 + 1 = 26 and 25 + 3 = 28.
        row("numbers still add", "SELECT Score + 1, Score + Person_ID FROM PERSON WHERE Person_ID = 3", {}, "26,28");
        // Halves round away from zero (15 gives 20, -15 gives -20, 2.5 gives 3), and a negative
        // digit count rounds to tens.
        row("round to tens", "SELECT round(15, -1), round(14, -1), round(-15, -1), round(2.5, 0), round(12.25, 1)", {}, "20,10,-20,3,12.3");
        // Scores 15, 14 and 8 average 37/3, about 12.33, which gives 12.3.
        row("cast numeric rounds", "SELECT CAST(avg(Score) AS numeric(10,1)) FROM PERSON WHERE Person_ID IN (1, 2, 7)", {}, "12.3");
        // Both department rows contain the word in some case, so LIKE ignores Cyrillic case.
        row("like ignores Cyrillic case", "SELECT ID_SP FROM DOSU_1 WHERE __SP LIKE :Temp1 ORDER BY ID_SP",
            {{"Temp1", QStringLiteral("%історії%")}}, "10|11");
        // Only Іваненко starts with those letters in any case.
        row("like with upper-case pattern", "SELECT count(*) FROM PERSON WHERE Surname LIKE 'ІВАН%'", {}, "1");
        // The class matches Ґудзь and Гнатюк.
        row("like class", "SELECT count(*) FROM PERSON WHERE Surname LIKE '[ҐГ]%'", {}, "2");
        // The Ukrainian alphabet puts Г before Ґ, Д before Є, and І before Ї.
        row("Ukrainian order", "SELECT Surname FROM PERSON ORDER BY Surname", {},
            "Гнатюк|Ґудзь|Дмитренко|Єрмак|Іваненко|Їжакевич|Ярошенко");
        // Persons 3 to 6 are named Євген, Ігор, Ольга and Ганна; descending order reverses their
        // alphabet order.
        row("Ukrainian order descending", "SELECT Name FROM PERSON WHERE Person_ID IN (3, 4, 5, 6) ORDER BY Name COLLATE UKR DESC", {},
            "Ольга|Ігор|Євген|Ганна");
        // Only row 10 equals the text once case is ignored; row 11 has an extra word.
        row("case-insensitive equality", "SELECT ID_SP FROM DOSU_1 WHERE __SP = 'КАФЕДРА ІСТОРІЇ' COLLATE UKR_CI", {}, "10");
        // DateAdd descending for kelvaro puts 2019 (1.2) first, and the null row sorts last.
        row("null first with top 1", "SELECT TOP 1 Version FROM SoftUpdate WHERE ClassP = :P ORDER BY DateAdd desc",
            {{"P", QStringLiteral("kelvaro")}}, "1.2");
        // Ascending puts the null DateAdd row (1.1) first.
        row("null first ascending", "SELECT TOP 1 Version FROM SoftUpdate ORDER BY DateAdd", {}, "1.1");
        // The QDateTime is bound in the column's text form. Only the 2019 row is later, since the
        // 2018 row is equal, not greater.
        row("date parameter comparison", "SELECT Version FROM SoftUpdate WHERE DateAdd > :D ORDER BY id",
            {{"D", QDateTime(QDate(2018, 3, 15), QTime(10, 5))}}, "1.2");
        // Births 1980-09-15, 1990-08-31 (an inclusive bound) and 1985-12-31 fall in range; null
        // dates never match.
        row("date parameter between", "SELECT Surname FROM PERSON WHERE Birth_date BETWEEN :A AND :B ORDER BY Person_ID",
            {{"A", QDate(1980, 1, 1)}, {"B", QDate(1990, 8, 31)}}, "Ярошенко|Іваненко|Гнатюк");
        row("convert 104 to text", "SELECT CONVERT(VARCHAR(10), Birth_date, 104) FROM PERSON WHERE Person_ID = 1", {}, "15.09.1980");
        // The bound text "02.03.1975" equals person 2's date in style 104.
        row("convert 104 compares bound text", "SELECT Person_ID FROM PERSON p WHERE CONVERT(nvarchar(10), p.Birth_date, 104) = CONVERT(nvarchar(10), :BirthDate, 104)",
            {{"BirthDate", QStringLiteral("02.03.1975")}}, "2");
        // Single-digit day and month are accepted, and the result has the full date-time text
        // form.
        row("convert 104 from text", "SELECT CONVERT(datetime, :d, 104)", {{"d", QStringLiteral("5.9.2018")}}, "2018-09-05 00:00:00");
        row("convert 108", "SELECT CONVERT(VARCHAR(8), DateAdd, 108) FROM SoftUpdate WHERE id = 1", {}, "10:05:00");
        // 19 characters is the "YYYY-MM-DD HH:MM:SS" form, which compares as text with a stored
        // value.
        row("today has the bound form", "SELECT length(GETDATE()), GETDATE() > '2020-01-01 00:00:00'", {}, "19,1");
        // Person 6 was born on 1985-12-31. One day later one year boundary has been crossed, so
        // the result is 1.
        row("datediff counts year boundaries", "SELECT DATEDIFF(year, Birth_date, :Now) FROM PERSON WHERE Person_ID = 6",
            {{"Now", QDate(1986, 1, 1)}}, "1");
        row("year", "SELECT year(Birth_date) FROM PERSON WHERE Person_ID = 1", {}, "1980");
        // For teach year "2019-2020" person 1 (born 15 September 1980) gets 39 and person 3 (born
        // 31 August 1990) gets 30.
        row("age at end of teaching year", "SELECT dbo.GetYearAtEndOfTeachYear(Birth_date, :Y) FROM PERSON WHERE Person_ID IN (1, 3) ORDER BY Person_ID",
            {{"Y", QStringLiteral("2019-2020")}}, "39|30");
        // Person 1 joins to department 10; person 3's post has no department, and person 4 has no
        // post, so both give NULL.
        row("nested join", "SELECT PERSON.Surname, DOSU_1.__SP FROM PERSON LEFT OUTER JOIN DOSU_1 RIGHT OUTER JOIN POSADA ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP ON PERSON.Person_ID = POSADA.Person_ID WHERE PERSON.Person_ID IN (1, 3, 4) ORDER BY PERSON.Person_ID",
            {}, "Ярошенко,Кафедра історії|Іваненко,NULL|Єрмак,NULL");
        // len ignores the two trailing blanks and keeps NULL; str(12.6) gives "13".
        row("len ignores trailing blanks", "SELECT len('аб  '), len(NULL), '[' + ltrim(str(12.6)) + ']'", {}, "2,NULL,[13]");
        // Case mapping covers Ukrainian letters such as Ї and Ґ.
        row("upper and lower", "SELECT upper('їжак'), lower('ҐАНОК')", {}, "ЇЖАК,ґанок");
        // A rewrite template never substitutes into the statement's own literals.
        row("convert keeps a %1 literal", "SELECT CONVERT(varchar(5), 'a%1b'), CAST('x%1%2' AS varchar(4))", {}, "a%1b,x%1%");
        // 2.25 converted to numeric(5,1) gives 2.3, and then '%1' is joined as plain text.
        row("convert numeric keeps a %1 literal", "SELECT CONVERT(numeric(5,1), 2.25) || '%1'", {}, "2.3%1");
        // 2 minutes 30 seconds gives 150.
        row("datediff seconds", "SELECT DATEDIFF(second, '2018-03-15 10:05:00', '2018-03-15 10:07:30')", {}, "150");
    }

    // Deep nesting is refused with an error before any parser recurses; the limit itself passes.
    void nestingIsBounded_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("refused");
        // Exactly MaxNesting passes, one more is refused, and 12000 is far past the limit.
        QTest::newRow("at the limit") << TSqlDialect::MaxNesting << false;
        QTest::newRow("one more") << TSqlDialect::MaxNesting + 1 << true;
        QTest::newRow("12000 brackets") << 12000 << true;
    }
    void nestingIsBounded()
    {
        QFETCH(int, depth);
        QFETCH(bool, refused);
        // For example depth 2 gives "SELECT ((1))".
        const QString sql = QStringLiteral("SELECT ") + QString(depth, QLatin1Char('(')) + QStringLiteral("1")
                            + QString(depth, QLatin1Char(')'));
        bool threw = false;
        try {
            TSqlDialect::Rewrite(sql, TSqlEngine::seSQLite);
        } catch (const EDatabaseError &e) {
            threw = true;
            // The error must name the limit.
            QVERIFY2(e.Message().contains(QString::number(TSqlDialect::MaxNesting)), qPrintable(e.Message()));
        }
        QCOMPARE(threw, refused);
    }

    // Nested calls are rewritten once per level, not once per path through the nesting.
    void nestedRewriteIsFast_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("contains");
        // Each row wraps Name depth times in head and tail; contains proves the rule ran on the
        // result.
        QTest::newRow("ISNULL") << "ISNULL(" << ", Surname + 'x')" << 200 << "coalesce(";
        QTest::newRow("ISNULL of text") << "ISNULL('a' + " << ", '')" << 200 << "'a' ||";
        QTest::newRow("DATEDIFF day") << "DATEDIFF(day, Birth_date, " << ")" << 200 << "julianday(";
        QTest::newRow("CONVERT") << "CONVERT(varchar(10), " << ")" << 200 << "substr(";
        QTest::newRow("CASE") << "CASE WHEN 1 = 1 THEN 'a' + " << " ELSE '' END" << 120 << "'a' ||";
    }
    void nestedRewriteIsFast()
    {
        QFETCH(QString, head);
        QFETCH(QString, tail);
        QFETCH(int, depth);
        QFETCH(QString, contains);
        QString expr = QStringLiteral("Name");
        for (int i = 0; i < depth; ++i)
            expr = head + expr + tail;
        QElapsedTimer timer;
        timer.start();
        const TSqlTranslation t = TSqlDialect::Rewrite(QStringLiteral("SELECT ") + expr + QStringLiteral(" FROM PERSON"),
                                                       TSqlEngine::seSQLite);
        const qint64 ms = timer.elapsed();
        // One second is far beyond one pass per level, but far below a rewrite that revisits every
        // path.
        QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QCOMPARE(t.Statements.size(), 1);
        QVERIFY(t.Statements.first().contains(contains));
    }

    // A rule that repeats its argument doubles the text per level: refused before it grows without bound.
    void repeatedArgumentGrowthIsRefused()
    {
        // Forty levels would mean about 2^40 copies of the innermost argument, roughly a trillion.
        QString expr = QStringLiteral("Birth_date");
        for (int i = 0; i < 40; ++i)
            expr = QStringLiteral("DATEDIFF(month, '2000-01-01', ") + expr + QLatin1Char(')');
        QElapsedTimer timer;
        timer.start();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TSqlDialect::Rewrite(QStringLiteral("SELECT ") + expr, TSqlEngine::seSQLite));
        // The five-second bound shows the refusal comes early, not after the text has grown.
        QVERIFY(timer.elapsed() < 5000);
    }
    void semantics()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        try {
            // A dialect error thrown from Rows becomes a test failure carrying its message instead
            // of an uncaught exception.
            QCOMPARE(Rows(sql, params), expected);
        } catch (const EKelvaroError &e) {
            QFAIL(qPrintable(e.Message()));
        }
    }

    void badDateIsReported()
    {
        TQuery q(FDb);
        q.SetSQL(QStringLiteral("UPDATE Stamp SET time4 = CONVERT(datetime, :d, 104) WHERE ID = 1"));
        // 31 February does not exist, so tsql_date104 must fail and name the bad text.
        q.Param(QStringLiteral("d"), QStringLiteral("31.02.2018"));
        try {
            q.ExecSQL();
            QFAIL("an impossible date was stored");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("31.02.2018")), qPrintable(e.Message()));
        }
        // The failed update leaves time4 null.
        QCOMPARE(Rows(QStringLiteral("SELECT time4 FROM Stamp")), QStringLiteral("NULL"));
    }

    void identityAfterInsert()
    {
        TQuery ins(FDb);
        // INSERT without INTO. The row gets id 4, after the fixture's three rows.
        ins.SetSQL(QStringLiteral("insert SoftUpdate (ClassP, Version) values (:C, :V)"));
        ins.Param(QStringLiteral("C"), QStringLiteral("x")).Param(QStringLiteral("V"), QStringLiteral("9"));
        ins.ExecSQL();
        // @@IDENTITY reads the last insert on this connection.
        const QString id = Rows(QStringLiteral("SELECT @@IDENTITY as ID"));
        QCOMPARE(id, QStringLiteral("4"));
        QCOMPARE(Rows(QStringLiteral("SELECT Version FROM SoftUpdate WHERE id = :ID"), {{"ID", id.toInt()}}), QStringLiteral("9"));
        // Removes the row so later slots see the fixture as built.
        Exec(QStringLiteral("DELETE FROM SoftUpdate WHERE id = 4"));
    }

    void batchRunsInOneTransaction()
    {
        Exec(QStringLiteral("CREATE TABLE W1 (Person_ID INTEGER)"));
        Exec(QStringLiteral("CREATE TABLE W2 (Person_ID INTEGER)"));
        // 16777216 is 2^24, the limit of exact integers in a 32-bit float. 16777217 would round to
        // it if @a were kept as real.
        Exec(QStringLiteral("INSERT INTO W1 VALUES (16777217), (16777216), (5)"));
        Exec(QStringLiteral("INSERT INTO W2 VALUES (16777217), (5)"));
        const QString batch = QStringLiteral(
            " declare @a real set @a = :Temp1 delete from W1 where W1.Person_ID = @a delete from W2 where W2.Person_ID = @a");
        TQuery q(FDb);
        q.SetSQL(batch);
        // An id above 2^24 must not be rounded to its neighbour.
        q.Param(QStringLiteral("Temp1"), 16777217);
        // One row is deleted from each table, so two rows are affected in total.
        QCOMPARE(q.ExecSQL(), 2);
        QCOMPARE(Rows(QStringLiteral("SELECT Person_ID FROM W1 ORDER BY 1")), QStringLiteral("5|16777216"));
        QCOMPARE(Rows(QStringLiteral("SELECT Person_ID FROM W2 ORDER BY 1")), QStringLiteral("5"));

        // The second statement fails: the first one's deletion is rolled back.
        q.SetSQL(QStringLiteral(" declare @a real set @a = :Temp1 delete from W1 where W1.Person_ID = @a delete from NoSuchTable where Person_ID = @a"));
        q.Param(QStringLiteral("Temp1"), 5);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.ExecSQL());
        // 5 is still in W1, so the first deletion was rolled back.
        QCOMPARE(Rows(QStringLiteral("SELECT Person_ID FROM W1 ORDER BY 1")), QStringLiteral("5|16777216"));
    }

    void unsetVariableFails()
    {
        // Without the rewrite SQLite would bind NULL and delete nothing, reporting success.
        TQuery q(FDb);
        // @a is declared but never set.
        q.SetSQL(QStringLiteral("declare @a int delete from W1 where W1.Person_ID = @a"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.ExecSQL());
    }

    void selectIntoAndUpdateFrom()
    {
        TQuery q(FDb);
        q.SetSQL(QStringLiteral(" SELECT * INTO PERSON_copy FROM PERSON"));
        // Copies all seven people.
        q.ExecSQL();
        q.SetSQL(QStringLiteral(" UPDATE PERSON_copy SET PERSON_copy.Score = :Temp1 FROM PERSON_copy WHERE Person_ID = :Temp2"));
        q.Param(QStringLiteral("Temp1"), 99).Param(QStringLiteral("Temp2"), 4);
        // Only person 4 matches; the score 99 replaces their null.
        QCOMPARE(q.ExecSQL(), 1);
        // 15 + 14 + 25 + 99 + 5 + 7 + 8 = 173.
        QCOMPARE(Rows(QStringLiteral("SELECT count(*), sum(Score) FROM PERSON_copy")), QStringLiteral("7,173"));
        Exec(QStringLiteral("DROP TABLE PERSON_copy"));
    }

    void execDispatchesToProcedure()
    {
        QVariantList seen;
        // The procedure receives its arguments in EXEC order and writes the second one as the
        // Score of the person whose id is the first one.
        TServerObjects::RegisterProcedure(QStringLiteral("SP_DialectProbe"), [&seen](QSqlDatabase &db, const QVariantList &args) {
            seen = args;
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE PERSON SET Score = ? WHERE Person_ID = ?"));
            q.addBindValue(args.value(1));
            q.addBindValue(args.value(0));
            if (!q.exec())
                throw EDatabaseError(q.lastError().text());
        });
        TQuery q(FDb);
        // The literal 'a''b' arrives unescaped as a'b, and NULL as a null QVariant.
        q.SetSQL(QStringLiteral(" EXEC [SP_DialectProbe] :PersonID, :StudyYear, 'a''b', NULL"));
        q.Param(QStringLiteral("PersonID"), 7).Param(QStringLiteral("StudyYear"), QStringLiteral("2019-2020"));
        q.ExecSQL();
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[0].toInt(), 7);
        QCOMPARE(seen[2].toString(), QStringLiteral("a'b"));
        QVERIFY(seen[3].isNull());
        // Score now holds the text "2019-2020", because SQLite keeps non-numeric text in an
        // INTEGER column.
        QCOMPARE(Rows(QStringLiteral("SELECT Score FROM PERSON WHERE Person_ID = 7")), QStringLiteral("2019-2020"));
        // Restores person 7's fixture score.
        Exec(QStringLiteral("UPDATE PERSON SET Score = 8 WHERE Person_ID = 7"));

        q.SetSQL(QStringLiteral("EXEC NoSuchProcedure 1"));
        // A name with no registered procedure fails with EDatabaseError.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.ExecSQL());
    }
};

// Runs every private slot in declaration order, with initTestCase first and cleanupTestCase last.
QTEST_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
