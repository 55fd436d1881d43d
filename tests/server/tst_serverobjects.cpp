/*
 * Checks the embedded database's table functions and views against a small university whose values
 * are known in advance. initTestCase opens a SQLite file in a temporary directory under the name
 * FName and runs the schema upgrade. It then fills the lookup and record tables with rows chosen
 * so that each function or view has to handle a particular case. The data-driven objects test runs
 * each statement through TQuery with named parameters and compares both the column names and the
 * rows, formatted by Rows. Two further tests use QSqlQuery directly: one takes table-function
 * arguments from a join or leaves one out, and one installs faulty definitions through
 * TTableFunctions::Install. Every test relies on the connection and fixture from initTestCase, and
 * cleanupTestCase releases the connection before closing it by name.
 */
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "server/schema.h"
#include "server/tablefunctions.h"
#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// Server objects of the embedded database (table functions and views) on a small university with
// known values: the columns they return and the rows.
class TestServerObjects : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // The connection shared by every test. It is opened in initTestCase and emptied in
    // cleanupTestCase.
    QSqlDatabase FDb;
    // The same name must reach both OpenNamed and CloseNamed, or the named connection is left
    // open.
    const QString FName = QStringLiteral("serverobjects");

    // A failing QVERIFY2 records the failure and returns only from Exec, so initTestCase goes on
    // with the next insert. The message carries both the driver's error text and the statement.
    void Exec(const QString &sql)
    {
        QSqlQuery q(FDb);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1String(": ") + sql));
    }

    // Rows as "a|b|c" with NULL shown as "~"; numbers as the database returns them.
    static QStringList Rows(TQuery &q)
    {
        QStringList rows;
        // The loop starts from First, so Rows reads the whole result even when the cursor has
        // already been moved.
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cells;
            for (int i = 0; i < q.FieldCount(); ++i) {
                const QVariant v = q.Field(i);
                // NULL is written as "~" so it can be told apart from an empty or blank string.
                // For example, NAVMET 12 keeps its two-space Edit_Work in the expected row.
                cells << (v.isNull() ? QStringLiteral("~") : v.toString());
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        // The database file lives inside this directory, so nothing else can run without it.
        QVERIFY(FDir.isValid());
        TConnectionInfo info;
        // For the embedded engine, FServer carries the database file path.
        info.FServer = FDir.filePath(QStringLiteral("objects.sqlite"));
        FDb = TConnector::OpenNamed(info, FName);
        // The upgrade runs before any insert, because every table, function and view used below
        // comes from the schema it sets up.
        TSchema::Upgrade(FDb);
        // Records 12 and 21 get this timestamp. In the expectations they carry Color 0, while the
        // earlier-dated record 11 and the undated record 13 carry Color 1.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:30:00");

        // Department 10 with head 1 and member 2; department 20 has no head; person 4 has no post.
        Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP) VALUES (10, 'Кафедра історії'), (20, 'Кафедра права')"));
        // Post names. Id 5 is the head's post, shown for person 1, and id 2 is the post of persons
        // 2 and 3.
        Exec(QStringLiteral("INSERT INTO DPPU_2 (Id_DPPU_2, PTPPU) VALUES (2, 'Старший викладач'), (5, 'Завідувач кафедри')"));
        // Stavka_name holds the rate itself, which VW_RatingEmployees shows as Staff "1.0" or
        // "0.5".
        Exec(QStringLiteral("INSERT INTO STAVKA (Stavka_ID, Stavka_name) VALUES (1, 1.0), (2, 0.5)"));
        // Only person 1 gets this academic rank, so person 2 shows "~" for __ZV in View_Zvit7.
        Exec(QStringLiteral("INSERT INTO DVZ (Id_DVZ, __ZV) VALUES (3, 'Доцент')"));
        // The degree reaches View_Zvit7 only through the SN row inserted for person 1.
        Exec(QStringLiteral("INSERT INTO DSN (Id_DSN, __SN) VALUES (2, 'Кандидат наук')"));
        // The DPPU4_1 key 2 is the value fnc_GetAccessExtID returns for person 1.
        Exec(QStringLiteral("INSERT INTO DPPU4_1 (id_DPPU4_1, T_PPU) VALUES (2, 'Декан')"));
        // Kind 5 belongs to group 2, which gives access 2. Kind 12 has no group, which gives
        // access -2 for person 2, whose current post uses it.
        Exec(QStringLiteral("INSERT INTO DPPU4_2 (id_DPPU4_2, PTPPU, id_DPPU4_1) VALUES (5, 'Декан факультету', 2), (12, 'Без групи', NULL)"));
        // Person 1 links to Senvit employee 500. Person 3 has no patronymic, and the view's FIO
        // shows only two words for him. Person 4 has no post at all.
        Exec(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic, id_DVZ, eEmployees1Id) VALUES "
                            "(1, 'Іваненко', 'Іван', 'Іванович', 3, 500), (2, 'Петренко', 'Петро', 'Петрович', NULL, NULL), "
                            "(3, 'Сидоренко', 'Сидір', NULL, NULL, NULL), (4, 'Коваль', 'Олена', 'Іванівна', NULL, NULL)"));
        // This gives person 1 the degree that View_Zvit7 shows as __SN.
        Exec(QStringLiteral("INSERT INTO SN (Person_ID, id_DSN) VALUES (1, 2)"));
        // Person 2: an old post in department 20 (lower key) and the current one in department 10.
        Exec(QStringLiteral("INSERT INTO POSADA (Posada_ID, Person_ID, Id_DPPU_2, DOSU_1_ID_SP, Id_Stavka, Id_DPPU4_2, Actuality) VALUES "
                            "(1, 1, 5, 10, 1, 5, 0), (2, 2, 2, 20, 1, NULL, 1), (3, 2, 2, 10, 2, 12, 0), (4, 3, 2, 20, 1, 5, 1)"));
        // Person 2 has a login with Actuality 1 and one with 0. The view shows "petro", the one
        // with 0, and person 3, who has no login, shows "~".
        Exec(QStringLiteral("INSERT INTO AUTORIZACIA (Id_aut, Login, Person_ID, Actuality) VALUES "
                            "(1, 'ivan', 1, 0), (2, 'old', 2, 1), (3, 'petro', 2, 0)"));

        // Person 2's rating row is all NULL, and person 3 has none. GetRating returns four "~" for
        // the first and no row for the second.
        Exec(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R) VALUES "
                            "(1, '2017-2018', 1.5, 2.5, 6, 10), (2, '2017-2018', NULL, NULL, NULL, NULL), "
                            "(1, '2018-2019', 1, 1, 1, 3)"));
        // Two department rows of one year: a database made before the unique keys, whose rows the
        // functions must still read as they are.
        Exec(QStringLiteral("DROP INDEX UX_REJTING_KAF_PersonYear"));
        // For 2018-2019, GetRating expects 5, which is the row with the lower key 2, not 7.
        // rejting_kafedr expects 6 for department 10.
        Exec(QStringLiteral("INSERT INTO REJTING_KAF (Id_kaf, Id_Person, Teach_years, R_kaf) VALUES "
                            "(1, 1, '2017-2018', 24), (2, 1, '2018-2019', 5), (3, 1, '2018-2019', 7)"));
        // There is a head rating only for 2017-2018, so the 2018-2019 GetRating row shows
        // RatingZavCaf 0.
        Exec(QStringLiteral("INSERT INTO REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (1, '2017-2018', 17.2)"));

        // Records: entered earlier, entered today, hand-corrected without date; then noise.
        Exec(QStringLiteral("INSERT INTO NAVMET (Id_NAVMET, Teach_years, Person_ID, Work_kind_NAVMET, Id_NAVMET_1, Work_kind, "
                            "Name_Work_kind, Time, Quantity, Result, Date_system, IsMerovit, Edit_Work) VALUES "
                            "(11, '2017-2018', 1, 'Підручник', 7, 'з грифом', 'Історія України', 2, 3, 6, '2017-10-01 10:00:00', 0, NULL), "
                            "(12, '2017-2018', 1, NULL, 7, '', 'Посібник', 1, 1, 1, '%1', 1, '  '), "
                            "(13, '2017-2018', 1, 'Лекція', 8, NULL, NULL, 1, 1, 1, NULL, 0, 'Виправлений опис'), "
                            "(14, '2016-2017', 1, 'Інше', 7, NULL, NULL, 1, 1, 1, NULL, 0, NULL), "
                            "(15, '2017-2018', 2, 'Інше', 7, NULL, NULL, 1, 1, 1, NULL, 0, NULL)")
                 .arg(today));
        // The '%1' placeholder becomes today's timestamp. Kind 33 gives Kilkist_robit1(33) the
        // single row "1|1".
        Exec(QStringLiteral("INSERT INTO NAUINOV (Id_NAUINOV, Teach_years, Person_ID, Work_kind_NAUINOV, Work_kind_NAUINOV_2, "
                            "Id_NAUINOV_1, Work_kind, Name_Work_kind, Result, Date_system) VALUES "
                            "(21, '2017-2018', 1, 'Стаття', 'Фахове видання', 33, NULL, 'Про козаків', 8.4, '%1')")
                 .arg(today));
        // Person 2 has the same kind 40 in two years. Kilkist_robit3 counts both, giving 2, while
        // GetOVView for 2018-2019 returns only record 32.
        Exec(QStringLiteral("INSERT INTO ORGVYX (Id_ORGVYX, Teach_years, Person_ID, Work_kind_ORGVYX, Id_ORGVYX_1, Result, Date_system) "
                            "VALUES (31, '2017-2018', 2, 'Куратор', 40, 3, '2017-09-05 08:00:00'), "
                            "(32, '2018-2019', 2, 'Куратор', 40, 3, '2018-09-05 08:00:00')"));

        // Subdivision 100 maps to department 10, which gives Senvit employee 500 DOSU1Id 10.
        Exec(QStringLiteral("INSERT INTO SenvitSubdivisions (ID_Subdivision, Name, DOSU1Id) VALUES (100, 'Історія', 10)"));
        // Employee 501 points at subdivision 999, which has no row, so DOSU1Id comes out NULL in
        // VW_SenvitEmployees.
        Exec(QStringLiteral("INSERT INTO SenvitEmployees (ID, FIO, Position, ID_Subdivision, ChangeStatus, ChangeDate) VALUES "
                            "(500, 'Іваненко І.І.', 'Професор', 100, 'Працює', '2020-01-01'), "
                            "(501, 'Гнатюк Г.Г.', 'Асистент', 999, 'Звільнено', NULL)"));
    }
    void cleanupTestCase()
    {
        // This object's reference to the connection is dropped first, so the connection is no
        // longer held here when it is closed by name.
        FDb = QSqlDatabase();
        TConnector::CloseNamed(FName);
    }

    void objects_data()
    {
        // Each row gives a statement, its name=value parameters, the expected column names and the
        // rows as joined by Rows.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("params"); // name=value pairs
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("rows");

        // Both GetRating statements, the one with * and the one listing columns, must produce
        // these six column names.
        const QStringList ratingCols = {"R_NAVMET", "R_NAUINOV", "R_ORGVYX", "R_Sum", "RatingCaf", "RatingZavCaf"};
        // The first four values come from the REJTING_NPP row, and 24 and 17.2 come from the
        // department and head tables for 2017-2018.
        QTest::newRow("GetRating head")
            << "SELECT  R_NAVMET,  R_NAUINOV,  R_ORGVYX,  R_Sum,  RatingCaf,  RatingZavCaf FROM GetRating(:PersonID, :TeachYear) as Raring"
            << QStringList{"PersonID=1", "TeachYear=2017-2018"} << ratingCols << QStringList{"1.5|2.5|6|10|24|17.2"};
        // Person 1 in 2018-2019 has department rows 5 (key 2) and 7 (key 3), and 5 is expected.
        // There is no head row, so the last column is 0.
        QTest::newRow("GetRating duplicate department rows: first by key")
            << "SELECT * FROM GetRating(:PersonID, :TeachYear)" << QStringList{"PersonID=1", "TeachYear=2018-2019"}
            << ratingCols << QStringList{"1|1|1|3|5|0"};
        // The NULL rating columns stay NULL, while the two department-based columns become 0.
        QTest::newRow("GetRating member: no own department rows gives 0")
            << "SELECT * FROM GetRating(:PersonID, :TeachYear)" << QStringList{"PersonID=2", "TeachYear=2017-2018"}
            << ratingCols << QStringList{"~|~|~|~|0|0"};
        // There is no REJTING_NPP row at all, so no row comes back, yet FieldNames must still list
        // the six columns.
        QTest::newRow("GetRating never computed: no row")
            << "SELECT * FROM GetRating(:PersonID, :TeachYear)" << QStringList{"PersonID=3", "TeachYear=2017-2018"}
            << ratingCols << QStringList{};

        // nmCols is the column list every GetNMView row must match, in this order.
        const QStringList nmCols = {"ID_NAVMET", "rank", "Work_kind", "Time", "Quantity", "Result", "Edit_Work",
                                    "Quantity_edit", "Quantity_Percent_edit", "Data", "IsMerovit", "Color"};
        // Work_kind joins the non-empty parts with "; ", as record 11 shows. Record 12 drops its
        // NULL and '' parts, leaving "Посібник". In record 13, the non-blank Edit_Work replaces
        // the description, while record 12's blank Edit_Work does not. Record 14, from another
        // year, and record 15, of another person, are left out.
        QTest::newRow("GetNMView")
            << " SELECT * FROM GetNMView(:PersonID, :TeachYears) ORDER BY rank" << QStringList{"PersonID=1", "TeachYears=2017-2018"}
            << nmCols
            << QStringList{"11|1|Підручник; з грифом; Історія України|2|3|6|~|~|~|~|0|1",
                           "12|2|Посібник|1|1|1|  |~|~|~|1|0",
                           "13|3|Виправлений опис|1|1|1|Виправлений опис|~|~|~|0|1"};
        // Only record 15 belongs to person 2 in 2017-2018, so its rank is 1.
        QTest::newRow("GetNMView visibility window")
            << "SELECT ID_NAVMET AS ID, rank, Work_kind as WorkKind, IsMerovit, Color  FROM GetNMView(:PersonID, :TeachYears) ORDER BY rank"
            << QStringList{"PersonID=2", "TeachYears=2017-2018"} << QStringList{"ID", "rank", "WorkKind", "IsMerovit", "Color"}
            << QStringList{"15|1|Інше|0|1"};
        // For the scientific record, Work_kind joins both kind names and the work's name. Its date
        // is today, and it shows Color 0.
        QTest::newRow("GetNIView")
            << "SELECT ID_NAUINOV AS ID, rank, Work_kind as WorkKind, IsMerovit, Color  FROM GetNIView(:PersonID, :TeachYears) ORDER BY rank"
            << QStringList{"PersonID=1", "TeachYears=2017-2018"} << QStringList{"ID", "rank", "WorkKind", "IsMerovit", "Color"}
            << QStringList{"21|1|Стаття; Фахове видання; Про козаків|0|0"};
        // Record 31 is from 2017-2018, so only 32 is listed for 2018-2019.
        QTest::newRow("GetOVView")
            << " SELECT ID_ORGVYX, rank, Work_kind, Result FROM GetOVView(:PersonID, :TeachYears) ORDER BY rank"
            << QStringList{"PersonID=2", "TeachYears=2018-2019"} << QStringList{"ID_ORGVYX", "rank", "Work_kind", "Result"}
            << QStringList{"32|1|Куратор|3"};

        const QStringList accessCols = {"AccessExtID"};
        const QString access = "select AccessExtID from fnc_GetAccessExtID(:PersonID)";
        // Person 1's current post has kind 5, whose group is 2.
        QTest::newRow("access: group of current position") << access << QStringList{"PersonID=1"} << accessCols << QStringList{"2"};
        // Person 2's current post 3 has kind 12, which has no group, giving -2. The former post 2
        // is not used.
        QTest::newRow("access: position without group") << access << QStringList{"PersonID=2"} << accessCols << QStringList{"-2"};
        // Person 3's only post has Actuality 1, which gives -1, the same as having no post.
        QTest::newRow("access: only a former post") << access << QStringList{"PersonID=3"} << accessCols << QStringList{"-1"};
        QTest::newRow("access: no post") << access << QStringList{"PersonID=4"} << accessCols << QStringList{"-1"};

        const QStringList countCols = {"Person_ID", "Kilkist"};
        // Kind 7 counts records of every year. Person 1 has records 11, 12 and 14, giving 3, and
        // person 2 has record 15, giving 1. Record 13, of kind 8, is not counted.
        QTest::newRow("Kilkist_robit2 over all years")
            << "SELECT * FROM Kilkist_robit2(:Kind) ORDER BY Person_ID" << QStringList{"Kind=7"} << countCols
            << QStringList{"1|3", "2|1"};
        QTest::newRow("Kilkist_robit1") << "SELECT * FROM Kilkist_robit1(:Kind)" << QStringList{"Kind=33"} << countCols
                                        << QStringList{"1|1"};
        QTest::newRow("Kilkist_robit3") << "SELECT * FROM Kilkist_robit3(:Kind)" << QStringList{"Kind=40"} << countCols
                                        << QStringList{"2|2"};
        // A kind with no records gives an empty result rather than zero rows per person.
        QTest::newRow("Kilkist_robit3 unknown kind") << "SELECT * FROM Kilkist_robit3(:Kind)" << QStringList{"Kind=41"}
                                                     << countCols << QStringList{};

        // Person 2 is listed once, with the post of Actuality 0 (department 10, rate 0.5, login
        // "petro"). Person 3 still shows his only post, which has Actuality 1. Person 4 has no
        // post, and every post-derived column is "~" for him. In these rows, Active is "~" exactly
        // where Login is.
        QTest::newRow("VW_RatingEmployees: leading post and login")
            << "SELECT * FROM VW_RatingEmployees ORDER BY ID" << QStringList{}
            << QStringList{"ID", "FIO", "Position", "Staff", "Active", "Login", "eEmployees1Id", "DOSU1Id"}
            << QStringList{"1|Іваненко Іван Іванович|Завідувач кафедри|1.0|0|ivan|500|10",
                           "2|Петренко Петро Петрович|Старший викладач|0.5|0|petro|~|10",
                           "3|Сидоренко Сидір|Старший викладач|1.0|~|~|~|20", "4|Коваль Олена Іванівна|~|~|~|~|~|~"};
        // In department 10, person 1 is linked to employee 500, so only person 2 remains.
        QTest::newRow("VW_RatingEmployees unlinked of a department, by name")
            << " SELECT ID FROM  VW_RatingEmployees WHERE eEmployees1Id IS NULL AND (DOSU1Id = :CafID) ORDER BY FIO"
            << QStringList{"CafID=10"} << QStringList{"ID"} << QStringList{"2"};
        QTest::newRow("VW_SenvitEmployees")
            << "SELECT * FROM VW_SenvitEmployees ORDER BY ID" << QStringList{}
            << QStringList{"ID", "FIO", "Position", "ID_Subdivision", "DOSU1Id", "ChangeStatus", "ChangeDate"}
            << QStringList{"500|Іваненко І.І.|Професор|100|10|Працює|2020-01-01", "501|Гнатюк Г.Г.|Асистент|999|~|Звільнено|~"};
        // Both years belong to department 10, where person 1's department ratings are recorded.
        QTest::newRow("rejting_kafedr")
            << "SELECT id_spp, Teach_years, rejting FROM rejting_kafedr ORDER BY Teach_years" << QStringList{}
            << QStringList{"id_spp", "Teach_years", "rejting"} << QStringList{"10|2017-2018|24", "10|2018-2019|6"};
        // Department, rank, degree and post come through the view's joins. Person 2 has no rank or
        // degree.
        QTest::newRow("View_Zvit7")
            << "SELECT Person_ID, __SP, __ZV, __SN, PTPPU FROM View_Zvit7 WHERE Person_ID IN (1, 2) ORDER BY Person_ID"
            << QStringList{} << QStringList{"Person_ID", "__SP", "__ZV", "__SN", "PTPPU"}
            << QStringList{"1|Кафедра історії|Доцент|Кандидат наук|Завідувач кафедри", "2|Кафедра історії|~|~|Старший викладач"};
    }
    void objects()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, params);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, rows);
        TQuery q(FDb);
        q.SetSQL(sql);
        // section splits at the first '=' only, and section(…, 1) keeps everything after it.
        // Values are bound as strings.
        for (const QString &p : params)
            q.Param(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1));
        q.Open();
        // Column names are compared first, so aliases and the order of * columns are checked even
        // when the result has no rows.
        QCOMPARE(q.FieldNames(), columns);
        QCOMPARE(Rows(q), rows);
    }

    // Arguments taken from another table of the same statement, and a call without its arguments.
    void argumentsFromJoinAndMissingArguments()
    {
        QSqlQuery q(FDb);
        // The second argument comes from PERSON in the same FROM clause. Persons 3 and 4 have no
        // rating row for that year, so the join drops them, and person 2's R_Sum is NULL.
        QVERIFY2(q.exec(QStringLiteral("SELECT p.Person_ID, r.R_Sum FROM PERSON p, GetRating(p.Person_ID, '2017-2018') r "
                                       "ORDER BY p.Person_ID")),
                 qPrintable(q.lastError().text()));
        QStringList got;
        while (q.next())
            got << q.value(0).toString() + QLatin1Char('=') + (q.value(1).isNull() ? QStringLiteral("~") : q.value(1).toString());
        QCOMPARE(got, (QStringList{QStringLiteral("1=10"), QStringLiteral("2=~")}));

        // A call with one argument must fail, and the error must name the missing parameter
        // TeachYear.
        QVERIFY(!q.exec(QStringLiteral("SELECT * FROM GetRating(1)")));
        QVERIFY2(q.lastError().text().contains(QStringLiteral("TeachYear")), qPrintable(q.lastError().text()));
    }

    // The module runs any definition: a body that fails reports the function's name, and a body
    // whose select list disagrees with the declared columns is refused.
    void genericModuleReportsFaults()
    {
        // For the SQLite driver, the handle variant carries a sqlite3 pointer, read here through
        // its data pointer.
        const QVariant v = FDb.driver()->handle();
        sqlite3 *handle = *static_cast<sqlite3 *const *>(v.data());
        // Each definition gives a name, the output columns, the parameters and a body. tf_Broken
        // selects from a table that does not exist. tf_Mismatch declares two columns but its body
        // returns one. tf_Echo has one column and two parameters.
        TTableFunctions::Install(handle, {
            {QStringLiteral("tf_Broken"), {QStringLiteral("a")}, {QStringLiteral("x")}, QStringLiteral("SELECT a FROM NoSuchTable WHERE a = ?1")},
            {QStringLiteral("tf_Mismatch"), {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("x")}, QStringLiteral("SELECT ?1")},
            {QStringLiteral("tf_Echo"), {QStringLiteral("a")}, {QStringLiteral("x"), QStringLiteral("y")}, QStringLiteral("SELECT ?1 || '-' || ?2")},
        });
        QSqlQuery q(FDb);
        QVERIFY(!q.exec(QStringLiteral("SELECT * FROM tf_Broken(1)")));
        QVERIFY2(q.lastError().text().contains(QStringLiteral("tf_Broken")), qPrintable(q.lastError().text()));
        QVERIFY(!q.exec(QStringLiteral("SELECT * FROM tf_Mismatch(1)")));
        QVERIFY2(q.lastError().text().contains(QStringLiteral("tf_Mismatch")), qPrintable(q.lastError().text()));
        // Besides the declared column a, the parameters x and y can be selected and return the
        // arguments that were passed in.
        QVERIFY2(q.exec(QStringLiteral("SELECT a, x, y FROM tf_Echo('п', 'я')")), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("п-я"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("п"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("я"));
    }
};

QTEST_MAIN(TestServerObjects)
#include "tst_serverobjects.moc"
