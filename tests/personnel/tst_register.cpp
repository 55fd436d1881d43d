// The external staff register: the import checks the whole file first, and the link windows tie
// ticked persons to one register employee and untie them again.
#include "personnel_helper.h"
#include "common/adminrun.h"
#include "common/testdb.h"
#include "common/testfault.h"
#include "db/errors.h"
#include "db/connector.h"
#include "personnel/frmlinkperson.h"
#include "personnel/registerimport.h"
#include "personnel/registerlinks.h"
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {
QByteArray File(const QStringList &rows)
{
    return (TRegisterImport::Header() + QLatin1Char('\n') + rows.join(QLatin1Char('\n'))).toUtf8();
}

// Reads PERSON.eEmployees1Id for the person and turns a null value into -1, so untied persons
// compare against -1.
int Tie(int person)
{
    const QVariant v = Scalar(QStringLiteral("SELECT eEmployees1Id FROM PERSON WHERE Person_ID = :P"), {{"P", person}});
    return v.isNull() ? -1 : v.toInt();
}
} // namespace

// All slots share one database and run in declaration order, so later tests build on earlier ones:
// importRefusesUnitsOfNoDepartment expects the register to end with 801 alone, and nameSearches
// expects the four employees that linkAndUnlinkThree imported and no tie left behind.
class TestRegister : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Database path returned by CreateTestDatabase; the command-line import gets it with --db so
    // that both work on the same database.
    QString FWhere;
    // Lowest department that any post refers to. Every fixture row puts it in the sixth field, so
    // the imported units map onto a department that exists and Import accepts them.
    int FDepartment = -1;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FWhere = CreateTestDatabase(FDir.path(), true);
        FDepartment = Scalar(QStringLiteral("SELECT MIN(DOSU_1_ID_SP) FROM POSADA")).toInt();
    }
    void cleanupTestCase() { Connector().Close(); }

    void parseRejectsTheWholeFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("badLine");
        const QString ok = QStringLiteral("1,Петренко Іван Іванович,доцент,10,Кафедра А,3,Працює,2025-09-01");
        QTest::newRow("no header") << QByteArray("1,А,б,1,К,,,\n") << 1;
        QTest::newRow("doubled id") << File({ok, QStringLiteral("1,Інший Б В,асистент,10,Кафедра А,3,,")}) << 3;
        QTest::newRow("id not a number") << File({ok, QStringLiteral("abc,Б В Г,п,10,Кафедра А,3,,")}) << 3;
        QTest::newRow("missing field") << File({ok, QStringLiteral("2,Б В Г,п,10,Кафедра А,3,")}) << 3;
        QTest::newRow("open quote") << File({QStringLiteral("2,\"Б В Г,п,10,К,3,,")}) << 2;
        QTest::newRow("empty name") << File({ok, QStringLiteral("2,,п,10,Кафедра А,3,,")}) << 3;
        QTest::newRow("date not iso") << File({QStringLiteral("2,Б В Г,п,10,К,3,,01.09.2025")}) << 2;
        QTest::newRow("unit renamed") << File({ok, QStringLiteral("2,Б В Г,п,10,Кафедра Б,3,,")}) << 3;
        QTest::newRow("date with a time") << File({ok, QStringLiteral("2,Б В Г,п,10,Кафедра А,3,,2020-01-15T10:00")}) << 3;
        QTest::newRow("date with text after it") << File({ok, QStringLiteral("2,Б В Г,п,10,Кафедра А,3,,2020-01-15 junk")}) << 3;
        QTest::newRow("date with an impossible time") << File({ok, QStringLiteral("2,Б В Г,п,10,Кафедра А,3,,2020-01-15T25:99")}) << 3;
        QTest::newRow("impossible day") << File({ok, QStringLiteral("2,Б В Г,п,10,Кафедра А,3,,2021-02-29")}) << 3;
        QTest::newRow("not utf-8") << File({}).append("1,\xff\xfe,п,10,К,3,,\n") << 2;
        // "Петренко" in Windows-1251 on the third line.
        QTest::newRow("windows-1251 line") << File({ok}).append("\n2,\xcf\xe5\xf2\xf0\xe5\xed\xea\xee,п,10,Кафедра А,3,,\n") << 3;
    }
    // A refused file must yield no rows at all, not even the good lines before the fault, and
    // exactly one message starting with "Рядок N:" for the expected line; the message is printed
    // when the prefix check fails.
    void parseRejectsTheWholeFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, badLine);
        QList<TRegisterRow> rows;
        QStringList errors;
        QVERIFY(!TRegisterImport::Parse(content, rows, errors));
        QVERIFY(rows.isEmpty());
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("Рядок %1:").arg(badLine)), qPrintable(errors.first()));
    }

    void importReplacesAndClearsDeadTies()
    {
        QList<TRegisterRow> rows;
        QStringList errors;
        // The first row checks CSV quoting: a quoted field with doubled quotes and a comma inside
        // stays one field, so """Кравчук"" Олег" reads as "Кравчук" Олег. The second row ends in
        // \r, which must not leak into its last field.
        QVERIFY2(TRegisterImport::Parse(File({QStringLiteral("901,\"\"\"Кравчук\"\" Олег\",доцент,1,\"Кафедра, з комою\",%1,Працює,2024-01-31").arg(FDepartment),
                                             QStringLiteral("902,Мороз Інна Ігорівна,асистент,1,\"Кафедра, з комою\",%1,,\r").arg(FDepartment)}),
                                       rows, errors), qPrintable(errors.join('\n')));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().FIO, QStringLiteral("\"Кравчук\" Олег"));
        QCOMPARE(rows.first().Subdivision, QStringLiteral("Кафедра, з комою"));

        // Ties the lowest person to employee 555, which the new register lacks, so the import has
        // to clear that tie: TiesCleared is 1 and Tie gives -1 afterwards.
        const int person = Scalar(QStringLiteral("SELECT MIN(Person_ID) FROM PERSON")).toInt();
        Exec(QStringLiteral("UPDATE PERSON SET eEmployees1Id = 555 WHERE Person_ID = :P"), {{"P", person}});
        const TRegisterImportResult r = TRegisterImport::Import(Connector().Database(), rows);
        // Two employees but one subdivision, since both rows name unit 1; the view then lists both
        // under FDepartment.
        QCOMPARE(r.Employees, 2);
        QCOMPARE(r.Subdivisions, 1);
        QCOMPARE(r.TiesCleared, 1);
        QCOMPARE(Tie(person), -1);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM VW_SenvitEmployees WHERE DOSU1Id = :D"), {{"D", FDepartment}}).toInt(), 2);

        // A second import replaces the register; it does not add to it.
        rows.removeLast();
        TRegisterImport::Import(Connector().Database(), rows);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM SenvitEmployees")).toInt(), 1);
    }

    // An employee of a unit that corresponds to no department could never be linked: the file is
    // refused with the line named, and the register stays as it was.
    void importRefusesUnitsOfNoDepartment()
    {
        // This import sets a baseline register of the single employee 801, which the refused
        // import below must leave as it is.
        QList<TRegisterRow> rows;
        QStringList errors;
        QVERIFY(TRegisterImport::Parse(File({QStringLiteral("801,Лисенко Ольга Петрівна,доцент,1,Кафедра,%1,,").arg(FDepartment)}),
                                       rows, errors));
        TRegisterImport::Import(Connector().Database(), rows);
        // Precondition: 999 and 1024 are ids of no department, so the rows that use them are the
        // ones to be refused.
        for (int unknown : {999, 1024})
            QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOSU_1 WHERE ID_SP = :D"), {{"D", unknown}}).toInt(), 0);
        // Parse accepts these lines because it does not look departments up; the check is made in
        // Import, which throws EKelvaroError whose message names every offending line, not only
        // the first, numbered the same way as in Parse.
        QVERIFY(TRegisterImport::Parse(File({QStringLiteral("802,Бойко Іван Іванович,доцент,1,Кафедра,%1,,").arg(FDepartment),
                                             QStringLiteral("803,Ткач Петро Іванович,доцент,2,Інша,999,,"),
                                             QStringLiteral("804,Кузь Ірина Олегівна,доцент,3,Третя,1024,,")}),
                                       rows, errors));
        try {
            TRegisterImport::Import(Connector().Database(), rows);
            QFAIL("a unit of no department was imported");
        } catch (const EKelvaroError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("Рядок 3: DOSU1Id 999")), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(QStringLiteral("Рядок 4: DOSU1Id 1024")), qPrintable(e.Message()));
        }
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM SenvitEmployees")).toInt(), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT ID FROM SenvitEmployees")).toInt(), 801);
    }

    // A failure at any row of the import leaves the old register whole, ties included: the clearing
    // and every row are one transaction.
    void failedImportLeavesTheOldRegisterWhole_data()
    {
        // Each case names a table, a trigger timing and a WHEN condition; CreateFailingTrigger
        // makes the statement that meets the condition fail, so the import breaks at a chosen
        // point. Fresh units are 6 followed by i % 3, so for i = 1..5 they are 61, 62, 60, 61, 62,
        // and 62 is the second unit met; the employees run from 611 to 615.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("condition");
        QTest::newRow("first employee of five") << "SenvitEmployees" << "BEFORE INSERT" << "NEW.ID = 611";
        QTest::newRow("third employee of five") << "SenvitEmployees" << "BEFORE INSERT" << "NEW.ID = 613";
        QTest::newRow("last employee of five") << "SenvitEmployees" << "BEFORE INSERT" << "NEW.ID = 615";
        QTest::newRow("second unit") << "SenvitSubdivisions" << "BEFORE INSERT" << "NEW.ID_Subdivision = 62";
        QTest::newRow("clearing the ties") << "PERSON" << "BEFORE UPDATE" << "NEW.eEmployees1Id IS NULL";
    }
    void failedImportLeavesTheOldRegisterWhole()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        QFETCH(QString, condition);
        QList<TRegisterRow> rows;
        QStringList errors;
        QStringList old;
        // Old register: employees 501 to 504 in units 51, 50, 51, 50, which gives four employee
        // rows and two subdivision rows, the 4 + 2 checked on the snapshot.
        for (int i = 1; i <= 4; ++i)
            old << QStringLiteral("%1,Старий %1 Працівник,доцент,5%2,Підрозділ %2,%3,Працює,2024-01-0%4")
                       .arg(500 + i).arg(i % 2).arg(FDepartment).arg(i);
        QVERIFY(TRegisterImport::Parse(File(old), rows, errors));
        TRegisterImport::Import(Connector().Database(), rows);
        const int person = Scalar(QStringLiteral("SELECT MIN(Person_ID) FROM PERSON")).toInt();
        // Ties the lowest person to 501, which the fresh register lacks, so a finished import
        // would clear it and the "clearing the ties" case has a row to fail on.
        Exec(QStringLiteral("UPDATE PERSON SET eEmployees1Id = 501 WHERE Person_ID = :P"), {{"P", person}});
        // Dumps both register tables as one string per row, fields joined by '|', in key order, so
        // two snapshots are equal only if every value is unchanged; a failing query returns its
        // error text instead, which makes the comparison fail with a readable message.
        const auto snapshot = [] {
            QStringList rows;
            for (const QString &sql : {QStringLiteral("SELECT ID, FIO, Position, ID_Subdivision, ChangeStatus, ChangeDate "
                                                      "FROM SenvitEmployees ORDER BY ID"),
                                       QStringLiteral("SELECT ID_Subdivision, Name, DOSU1Id FROM SenvitSubdivisions ORDER BY ID_Subdivision")}) {
                QSqlQuery q(Connector().Database());
                if (!q.exec(sql))
                    return QStringList{q.lastError().text()};
                while (q.next()) {
                    QStringList values;
                    for (int c = 0; c < q.record().count(); ++c)
                        values << q.value(c).toString();
                    rows << values.join(QLatin1Char('|'));
                }
            }
            return rows;
        };
        const QStringList before = snapshot();
        QCOMPARE(before.size(), 4 + 2);

        // Five new employees in three units; none of them is 501, so the tie would be cleared.
        QStringList fresh;
        for (int i = 1; i <= 5; ++i)
            fresh << QStringLiteral("%1,Новий %1 Працівник,асистент,6%2,Новий %2,%3,,").arg(610 + i).arg(i % 3).arg(FDepartment);
        QVERIFY(TRegisterImport::Parse(File(fresh), rows, errors));
        // The trigger is created after Parse, so only Import runs into it.
        CreateFailingTrigger(Connector().Database(), QStringLiteral("kv_fail_import"), event, table,
                             QStringLiteral("injected failure"), condition);
        bool failed = false;
        try {
            TRegisterImport::Import(Connector().Database(), rows);
        } catch (const EKelvaroError &) {
            failed = true;
        }
        // Dropped before any check, because a failing QVERIFY returns from the test and would
        // leave the trigger in place to break the cases that follow.
        DropFailingTrigger(Connector().Database(), QStringLiteral("kv_fail_import"), table);
        QVERIFY(failed);
        QCOMPARE(snapshot(), before);
        QCOMPARE(Tie(person), 501);
        // Unties the person so later tests see no leftover tie; the register still holds 501 to
        // 504.
        Exec(QStringLiteral("UPDATE PERSON SET eEmployees1Id = NULL WHERE Person_ID = :P"), {{"P", person}});
    }

    // An endless or oversized file is refused before it is read; the register stays.
    void importRefusesEndlessAndHugeFiles_data()
    {
        // "huge" and "." are markers that the test replaces with a generated file and with the
        // temporary folder.
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("message");
        QTest::newRow("device without end") << "/dev/zero" << "не звичайний файл";
        QTest::newRow("over the limit") << "huge" << "більший за 64 МБ";
        QTest::newRow("folder") << "." << "не звичайний файл";
    }
    void importRefusesEndlessAndHugeFiles()
    {
        QFETCH(QString, csv);
        QFETCH(QString, message);
        if (csv == QLatin1String("huge")) {
            csv = FDir.filePath(QStringLiteral("huge.csv"));
            QFile h(csv);
            // The file is one byte over 64 MiB, yet resize writes no data into it, so the import
            // has to refuse it by its size alone.
            QVERIFY(h.open(QIODevice::WriteOnly) && h.resize(64LL * 1024 * 1024 + 1)); // sparse
        } else if (csv == QLatin1String(".")) {
            csv = FDir.path();
        }
        const int before = Scalar(QStringLiteral("SELECT COUNT(*) FROM SenvitEmployees")).toInt();
        QString out, err;
        // Runs the import-register command with the test database and the file; it must exit with
        // 1, print the expected text to its error output and leave the employee count as it was.
        QCOMPARE(RunAdminCommand(QStringLiteral("import-register"), {QStringLiteral("--db"), FWhere, QStringLiteral("--csv"), csv},
                                 &out, &err),
                 1);
        QVERIFY2(err.contains(message), qPrintable(err));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM SenvitEmployees")).toInt(), before);
    }

    // Three ticked persons are tied to the chosen employee at once, leave both lists and show
    // under the employee; removing the tie unties all three.
    void linkAndUnlinkThree()
    {
        QList<TRegisterRow> rows;
        QStringList errors;
        QStringList lines;
        // Four employees, 701 to 704, all under FDepartment; this import replaces the register, so
        // the register grid shows exactly these four.
        for (int i = 1; i <= 4; ++i)
            lines << QStringLiteral("%1,Співробітник %1 Тест,доцент,7,Кафедра,%2,Працює,").arg(700 + i).arg(FDepartment);
        QVERIFY(TRegisterImport::Parse(File(lines), rows, errors));
        TRegisterImport::Import(Connector().Database(), rows);

        LogInAs(rlAdmin);
        TMessageLog log;
        TfrmLinkPerson frm;
        // Column 1 of gridRating holds the person id and column 1 of gridRegister the employee id,
        // as the checks below read them.
        QCOMPARE(frm.gridRating->rowCount(), 0); // no department yet
        frm.SetDepartment(FDepartment);
        const int people = frm.gridRating->rowCount();
        QVERIFY(people >= 3);
        QCOMPARE(frm.gridRegister->rowCount(), 4);
        QList<int> ticked;
        for (int r = 0; r < 3; ++r) {
            frm.TickPerson(r, true);
            ticked << frm.gridRating->item(r, 1)->text().toInt();
        }
        frm.ChooseEmployee(0, true);
        frm.ChooseEmployee(2, true); // one employee at a time: the first choice is dropped
        const int employee = frm.gridRegister->item(2, 1)->text().toInt();
        frm.Link();
        for (int p : ticked)
            QCOMPARE(Tie(p), employee);
        // Linked persons leave the person grid and the chosen employee leaves the register grid;
        // the result tree has one top-level item per employee, with the employee id in column 0
        // and one child per tied person.
        QCOMPARE(frm.gridRating->rowCount(), people - 3);
        QCOMPARE(frm.gridRegister->rowCount(), 3);
        QCOMPARE(frm.treeResult->topLevelItemCount(), 1);
        QCOMPARE(frm.treeResult->topLevelItem(0)->text(0).toInt(), employee);
        QCOMPARE(frm.treeResult->topLevelItem(0)->childCount(), 3);

        // Only one child is selected, yet RemoveCurrent unties all three persons and returns both
        // grids to their sizes from before the link.
        frm.treeResult->setCurrentItem(frm.treeResult->topLevelItem(0)->child(1));
        QVERIFY(frm.RemoveCurrent());
        for (int p : ticked)
            QCOMPARE(Tie(p), -1);
        QCOMPARE(frm.treeResult->topLevelItemCount(), 0);
        QCOMPARE(frm.gridRating->rowCount(), people);
        QCOMPARE(frm.gridRegister->rowCount(), 4);
    }

    // Relies on linkAndUnlinkThree having imported four employees whose names all contain "Тест"
    // and having removed every tie it made.
    void nameSearches()
    {
        LogInAs(rlAdmin);
        TMessageLog log;
        TfrmLinkPersonSenvitRating frm;
        QCOMPARE(frm.gridRating->rowCount(), 0);
        frm.edtRegisterName->clear();
        frm.SearchRegister(); // an empty name loads nothing
        QCOMPARE(frm.gridRegister->rowCount(), 0);
        frm.edtRegisterName->setText(QStringLiteral("Тест"));
        frm.SearchRegister();
        QCOMPARE(frm.gridRegister->rowCount(), 4);
        // The expected count is read straight from PERSON, so every person whose eEmployees1Id is
        // NULL must appear in the grid.
        frm.SearchRating(); // an empty name lists every untied person
        QCOMPARE(frm.gridRating->rowCount(),
                 Scalar(QStringLiteral("SELECT COUNT(*) FROM PERSON WHERE eEmployees1Id IS NULL")).toInt());
    }
};

// QTEST_MAIN supplies main(), which creates the application and runs the private slots in
// declaration order; the .moc include that follows is needed because the Q_OBJECT class is defined
// in this .cpp file.
QTEST_MAIN(TestRegister)
#include "tst_register.moc"
