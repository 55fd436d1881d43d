/*
 * Checks the reference data of a new database through one shared test database that is opened once
 * for the class and queried through the shared Connector. Tests cover reloading without
 * duplicates, administrator edits that survive a reload, every kind id the tree windows dispatch
 * being a reachable leaf, exact heading texts, parameter rows outside the tree, and the
 * placeholder rows of each dictionary. Qt Test runs the slots in declaration order against the
 * same data, so the edits made in loadKeepsWhatAnAdministratorChanged stay in place for every
 * later test.
 */
#include "common/testdb.h"
#include "db/connector.h"
#include "db/query.h"
#include "server/referencedata.h"
#include "server/schema.h"
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Reference data of a new database: dictionaries with their placeholder rows, the three kind trees
// holding every kind the tree windows open a form for, the parameter rows the forms read.
class TestReferenceData : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    // Always reads the shared Connector database and converts the first column to int, so it suits
    // counts and integer columns only. A failed or empty query ends the process.
    static int Scalar(const QString &sql)
    {
        QSqlQuery q(Connector().Database());
        if (!q.exec(sql) || !q.next())
            qFatal("query failed: %s", qPrintable(sql));
        return q.value(0).toInt();
    }

    // Turns a braced id list into one QList<int> value, which is what a typed QTest data column
    // needs.
    static QList<int> Ids(std::initializer_list<int> ids) { return QList<int>(ids); }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // One database serves every test in the class; cleanupTestCase closes it.
        CreateTestDatabase(FDir.path());
    }
    void cleanupTestCase() { Connector().Close(); }

    void initGivesCleanSchemaAndLoadAddsNothingTwice()
    {
        QSqlDatabase db = Connector().Database();
        QCOMPARE(TSchema::Check(db), QStringList());
        // Counts are taken before Load, so a second Load can be shown to add neither kinds nor
        // edges.
        const int kinds = Scalar(QStringLiteral("SELECT COUNT(*) FROM NAUINOV_1"));
        const int edges = Scalar(QStringLiteral("SELECT COUNT(*) FROM NAUINOV_2"));
        QVERIFY(kinds > 80);
        // Load is expected to return 0 on a database that already holds the reference data.
        QCOMPARE(TReferenceData::Load(db), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM NAUINOV_1")), kinds);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM NAUINOV_2")), edges);
        // DVZ's row count must equal the row count of the first entry of Dictionaries, so the
        // reload did not duplicate it.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM DVZ")),
                 static_cast<int>(TReferenceData::Dictionaries().first().Rows.size()));
    }

    void loadKeepsWhatAnAdministratorChanged()
    {
        QSqlDatabase db = Connector().Database();
        QSqlQuery q(db);
        // Row 16 keeps Time_1 = 99 after Load, which shows that Load does not overwrite a row that
        // already exists.
        QVERIFY(q.exec(QStringLiteral("UPDATE NAVMET_1 SET Time_1 = 99 WHERE Id_NAVMET_1 = 16")));
        // DOSTUP is emptied entirely, to see Load refill a dictionary that has no rows.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM DOSTUP")));
        TReferenceData::Load(db);
        QCOMPARE(Scalar(QStringLiteral("SELECT Time_1 FROM NAVMET_1 WHERE Id_NAVMET_1 = 16")), 99);
        // An emptied dictionary is filled again.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOSTUP")), 3);
    }

    // Every kind of the tree windows' dispatch tables, written out once here.
    void dispatchedKindsAreReachableTreeLeaves_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("teaching-methodological") << QStringLiteral("NAVMET") << Ids({
            2, 3, 27, 28, 9, 11, 12, 33, 14, 16, 19, 21, 22, 23, 24, 25, 30, 31, 32, 34, 35, 47, 56, 57, 60, 61,
            66, 67, 69, 70, 71, 72, 76, 77, 78, 79, 80, 82, 83, 84, 85});
        QTest::newRow("organisational-educational") << QStringLiteral("ORGVYX") << Ids({
            1, 2, 33, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 25, 26, 27, 28,
            29, 31, 32, 35, 36, 41, 44, 45, 46, 47, 48, 49, 69, 70, 71, 72, 73, 75, 80});
        QTest::newRow("scientific-innovative") << QStringLiteral("NAUINOV") << Ids({
            2, 3, 66, 5, 6, 7, 9, 10, 13, 14, 89, 90, 20, 21, 23, 24, 26, 28, 27, 29, 33, 34, 35, 36, 38, 39,
            42, 43, 44, 45, 48, 49, 50, 52, 53, 54, 56, 58, 59, 60, 61, 63, 64, 68, 69, 70, 71, 72, 73, 74, 75,
            76, 77, 82, 84, 85, 86, 87, 88, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105,
            106, 108, 109, 110, 112, 113, 114, 116, 117,
            111 /* shown only to some post types, opens no form */});
    }
    void dispatchedKindsAreReachableTreeLeaves()
    {
        QFETCH(QString, category);
        QFETCH(QList<int>, ids);
        // Walk the tree from the top the way the tree window does: active in-tree children, level by
        // level, with the parent column named after the category's doubled last letter.
        const QString parentCol = QStringLiteral("Id_") + category + category.right(1) + QStringLiteral("_1");
        const QString kindCol = QStringLiteral("Id_") + category + QStringLiteral("_1");
        QHash<int, QString> reached;
        QHash<int, int> children;
        // The walk starts from parent -1, and taking from the front of the queue visits the tree
        // breadth-first.
        QList<int> queue{-1};
        while (!queue.isEmpty()) {
            const int parent = queue.takeFirst();
            TQuery q;
            // The WHERE conditions on k discard edges whose kind row is missing, hidden (InTree
            // not 0) or inactive, so such kinds and everything below them are never reached.
            q.SetSQL(QStringLiteral("SELECT k.%2 AS ID, k.Work_kind AS nmName, e.Id_Tree AS TreeID FROM %1_2 e "
                                    "LEFT OUTER JOIN %1_1 k ON e.%2 = k.%2 WHERE (e.%3 = :P) AND (k.InTree = 0) "
                                    "AND (k.ActualityType = 0) ORDER BY TreeID")
                         .arg(category, kindCol, parentCol));
            q.Param(QStringLiteral("P"), parent);
            q.Open();
            int previous = 0;
            for (; !q.Eof(); q.Next()) {
                const int id = q.FieldByName(QStringLiteral("ID")).toInt();
                // A kind reached twice sits under two parents or in a cycle. Failing here also
                // stops the walk, which would otherwise loop forever on a cycle.
                QVERIFY2(!reached.contains(id), qPrintable(QStringLiteral("kind %1 reached twice").arg(id)));
                // previous restarts at 0 for each parent, so sibling TreeIDs must be positive and
                // strictly rising, with no two siblings sharing an order value.
                QVERIFY(q.FieldByName(QStringLiteral("TreeID")).toInt() > previous);
                previous = q.FieldByName(QStringLiteral("TreeID")).toInt();
                QVERIFY(!q.FieldByName(QStringLiteral("nmName")).toString().trimmed().isEmpty());
                reached.insert(id, q.FieldByName(QStringLiteral("nmName")).toString());
                // Only visible children are counted, so a listed id still passes the leaf check if
                // none of its edges leads to a visible kind.
                ++children[parent];
                queue << id;
            }
        }
        for (int id : ids) {
            QVERIFY2(reached.contains(id), qPrintable(QStringLiteral("%1 kind %2 not in the tree").arg(category).arg(id)));
            QVERIFY2(!children.contains(id), qPrintable(QStringLiteral("%1 kind %2 has children").arg(category).arg(id)));
        }
        // Every edge leads to a reachable kind: no orphans hidden below a missing parent.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1_2").arg(category)), static_cast<int>(reached.size()));
    }

    void titlesTheFormsShowAsHeadings_data()
    {
        // Titles are compared exactly, double blanks and the Latin y included, because the forms
        // show them as stored.
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::newRow("NM 23 heading from node") << "NAVMET" << 23 << QStringLiteral("Підвищення кваліфікації (стажування)");
        QTest::newRow("NM 56 two blanks") << "NAVMET" << 56 << QStringLiteral("Підтримка персональної WEB-сторінки  викладача");
        QTest::newRow("OV 20 Latin y") << "ORGVYX" << 20
                                        << QStringLiteral("Робота y складі оргкомітету всеукраїнських студентських олімпіад зі спеціальності");
        QTest::newRow("OV 17") << "ORGVYX" << 17 << QStringLiteral("Куратор навчальної групи");
        QTest::newRow("NI 93 two blanks") << "NAUINOV" << 93
                                          << QStringLiteral("Проведення пошукових (ініціативних та за заявками)  досліджень");
    }
    void titlesTheFormsShowAsHeadings()
    {
        QFETCH(QString, category);
        QFETCH(int, id);
        QFETCH(QString, title);
        TQuery q;
        q.SetSQL(QStringLiteral("SELECT Work_kind FROM %1_1 WHERE Id_%1_1 = :ID").arg(category));
        q.Param(QStringLiteral("ID"), id);
        q.Open();
        // A record count of 1 shows that the id is unique in the kind table.
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.FieldByName(QStringLiteral("Work_kind")).toString(), title);
    }

    // Parameter rows the forms read by identifier: found by the norm lookup, never in the tree.
    void parameterRowsFoundByTheNormLookup_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("NAVMET") << QStringLiteral("NAVMET")
                                << Ids({36, 37, 38, 39, 40, 41, 42, 43, 45, 46, 54, 55, 62, 63, 73, 74, 75, 81});
        QTest::newRow("ORGVYX") << QStringLiteral("ORGVYX")
                                << Ids({37, 38, 50, 51, 52, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 77, 78,
                                        79, 81, 82, 83, 84, 85});
        QTest::newRow("NAUINOV") << QStringLiteral("NAUINOV") << Ids({78, 79, 80, 81, 118, 119, 120});
    }
    void parameterRowsFoundByTheNormLookup()
    {
        QFETCH(QString, category);
        QFETCH(QList<int>, ids);
        for (int id : ids) {
            TQuery q;
            // Parameter rows carry InTree = 1, which the tree walk excludes; below, they must also
            // have no edge in the matching _2 table.
            q.SetSQL(QStringLiteral(" SELECT Id_%1_1, Work_kind, Time_1, Time_2, Note FROM %1_1 WHERE (Id_%1_1 =  :ID) "
                                    "AND (InTree = :InTree)").arg(category));
            // InTree is bound as the string "1" rather than an integer.
            q.Param(QStringLiteral("ID"), id).Param(QStringLiteral("InTree"), QStringLiteral("1"));
            q.Open();
            QVERIFY2(q.RecordCount() == 1, qPrintable(QStringLiteral("%1 parameter row %2").arg(category).arg(id)));
            QVERIFY(!q.FieldByName(QStringLiteral("Time_1")).isNull());
            QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1_2 WHERE Id_%1_1 = %2").arg(category).arg(id)), 0);
        }
    }

    void licenceThresholdsAscend()
    {
        // The licence form compares a volume with rows 118 and 120 as lower and upper thresholds.
        QVERIFY(Scalar(QStringLiteral("SELECT Time_1 FROM NAUINOV_1 WHERE Id_NAUINOV_1 = 118")) <
                Scalar(QStringLiteral("SELECT Time_1 FROM NAUINOV_1 WHERE Id_NAUINOV_1 = 120")));
    }

    void placeholderRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The same placeholder text is expected in every dictionary that has a -1 row.
        const QString none = QStringLiteral("-= Не визначено =-");
        QTest::newRow("DVZ -1") << "SELECT __ZV FROM DVZ WHERE Id_DVZ = -1" << none;
        QTest::newRow("DVZ 0 preselected") << "SELECT COUNT(*) FROM DVZ WHERE Id_DVZ = 0" << "1";
        QTest::newRow("DVZ -1 abbreviations") << "SELECT __ZVSP || '|' || __ZVSU || '|' || Code__ZV FROM DVZ WHERE Id_DVZ = -1"
                                              << QStringLiteral("-=н/в (sp)=-|-=н/в=- (su)|-01");
        QTest::newRow("DSN") << "SELECT __SN FROM DSN WHERE Id_DSN = -1" << none;
        QTest::newRow("DPPU_1") << "SELECT T_PPU FROM DPPU_1 WHERE Id_DPPU_1 = -1" << none;
        QTest::newRow("DPPU_2") << "SELECT PTPPU FROM DPPU_2 WHERE Id_DPPU_2 = -1 AND IsVisible <> 1" << none;
        QTest::newRow("DPPU_3") << "SELECT __SDPU FROM DPPU_3 WHERE Id_DPPU_3 = -1" << none;
        QTest::newRow("STAVKA") << "SELECT COUNT(*) FROM STAVKA WHERE Stavka_ID = -1" << "1";
        QTest::newRow("DSZSK_1") << "SELECT __GNZS FROM DSZSK_1 WHERE Id_DSZSK_1 = -1" << none;
        QTest::newRow("DSZSK_2") << "SELECT G_SZSK FROM DSZSK_2 WHERE Id_DSZSK_2 = -1" << none;
        QTest::newRow("DSZSK_3") << "SELECT __SZSK FROM DSZSK_3 WHERE Id_DSZSK_3 = -1" << none;
        QTest::newRow("DNROK") << "SELECT __NPRO FROM DNROK WHERE Id_DNROK = -1" << none;
        QTest::newRow("DSROK") << "SELECT __SROK FROM DSROK WHERE Id_DSROK = -1" << none;
        QTest::newRow("kind tables") << "SELECT COUNT(*) FROM NAVMET_1 k, ORGVYX_1 o, NAUINOV_1 n WHERE k.Id_NAVMET_1 = -1 "
                                        "AND o.Id_ORGVYX_1 = -1 AND n.Id_NAUINOV_1 = -1" << "1";
        QTest::newRow("branch 26 with its groups") << "SELECT COUNT(*) FROM DSZSK_2 WHERE Id_DSZSK_1 = 26" << "6";
        QTest::newRow("head of department") << "SELECT PTPPU || '|' || CodePTPPU FROM DPPU_2 WHERE Id_DPPU_2 = 5"
                                            << QStringLiteral("завідувач кафедри|134");
        QTest::newRow("acting head") << "SELECT COUNT(*) FROM DPPU_2 WHERE Id_DPPU_2 = 6" << "1";
        // The rates are summed, so the total prints as 5.25 only if they are stored as numbers.
        QTest::newRow("rates are numbers") << "SELECT SUM(Stavka_name) FROM STAVKA" << "5.25";
        QTest::newRow("access levels") << "SELECT COUNT(*) FROM DOSTUP WHERE Id_Dostup BETWEEN 1 AND 3" << "3";
        // placeholderRows joins several rows with commas, so this expects eleven group ids in
        // id_DPPU4_2 order.
        QTest::newRow("extended positions by group")
            << "SELECT id_DPPU4_1 FROM DPPU4_2 ORDER BY id_DPPU4_2" << "3,3,3,1,2,4,4,4,4,5,6";
        QTest::newRow("sexes") << "SELECT Sex_name FROM SEX WHERE Sex_ID = 1" << QStringLiteral("Чоловік");
    }
    void placeholderRows()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QSqlQuery q(Connector().Database());
        QVERIFY2(q.exec(sql), qPrintable(sql));
        // Several rows are compared as one list; the text is the same on every engine.
        QStringList values;
        // Only the first column of each row is read.
        while (q.next())
            values << q.value(0).toString();
        // An empty result fails even before the comparison, so a missing row can never match.
        QVERIFY(!values.isEmpty());
        QCOMPARE(values.join(QLatin1Char(',')), expected);
    }

    void teachingSpecialitySubsetsSkipBlankCiphers()
    {
        // The specialist list leaves out ciphers "-", " " and NULL (rows 3, 6, 7, 8 and the placeholder).
        TQuery q;
        q.SetSQL(QStringLiteral(" SELECT Id_DSROK as ID, __SROK as NAME, Code__SROK as CODE, __SShRO as SHIFR FROM DSROK  "
                                "WHERE (__SShRO <> :P1) AND (__SShRO <> :P2) AND __SShRO is not null   AND (__SROK <> :P3) "
                                "ORDER BY name"));
        // :P3 also drops a row whose name is a single space, and the NULL test keeps NULL ciphers
        // out as well.
        q.Param(QStringLiteral("P1"), QStringLiteral("-")).Param(QStringLiteral("P2"), QStringLiteral(" "))
            .Param(QStringLiteral("P3"), QStringLiteral(" "));
        q.Open();
        // Four rows remain out of the whole table.
        QCOMPARE(q.RecordCount(), 4);
    }
};

QTEST_MAIN(TestReferenceData)
#include "tst_referencedata.moc"
