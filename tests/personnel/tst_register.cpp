// The external staff register: the import checks the whole file first, and the link windows tie
// ticked persons to one register employee and untie them again.
#include "personnel_helper.h"
#include "common/testdb.h"
#include "db/connector.h"
#include "personnel/frmlinkperson.h"
#include "personnel/registerimport.h"
#include "personnel/registerlinks.h"
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {
QByteArray File(const QStringList &rows)
{
    return (TRegisterImport::Header() + QLatin1Char('\n') + rows.join(QLatin1Char('\n'))).toUtf8();
}

int Tie(int person)
{
    const QVariant v = Scalar(QStringLiteral("SELECT eEmployees1Id FROM PERSON WHERE Person_ID = :P"), {{"P", person}});
    return v.isNull() ? -1 : v.toInt();
}
} // namespace

class TestRegister : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    int FDepartment = -1;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path(), true);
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
        QTest::newRow("not utf-8") << File({}).append("1,\xff\xfe,п,10,К,3,,\n") << 0;
    }
    void parseRejectsTheWholeFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, badLine);
        QList<TRegisterRow> rows;
        QStringList errors;
        QVERIFY(!TRegisterImport::Parse(content, rows, errors));
        QVERIFY(rows.isEmpty());
        QCOMPARE(errors.size(), 1);
        if (badLine > 0)
            QVERIFY2(errors.first().startsWith(QStringLiteral("Рядок %1:").arg(badLine)), qPrintable(errors.first()));
    }

    void importReplacesAndClearsDeadTies()
    {
        QList<TRegisterRow> rows;
        QStringList errors;
        QVERIFY2(TRegisterImport::Parse(File({QStringLiteral("901,\"\"\"Кравчук\"\" Олег\",доцент,1,\"Кафедра, з комою\",%1,Працює,2024-01-31").arg(FDepartment),
                                             QStringLiteral("902,Мороз Інна Ігорівна,асистент,1,\"Кафедра, з комою\",%1,,\r").arg(FDepartment)}),
                                       rows, errors), qPrintable(errors.join('\n')));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().FIO, QStringLiteral("\"Кравчук\" Олег"));
        QCOMPARE(rows.first().Subdivision, QStringLiteral("Кафедра, з комою"));

        const int person = Scalar(QStringLiteral("SELECT MIN(Person_ID) FROM PERSON")).toInt();
        Exec(QStringLiteral("UPDATE PERSON SET eEmployees1Id = 555 WHERE Person_ID = :P"), {{"P", person}});
        const TRegisterImportResult r = TRegisterImport::Import(Connector().Database(), rows);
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

    // Three ticked persons are tied to the chosen employee at once, leave both lists and show
    // under the employee; removing the tie unties all three.
    void linkAndUnlinkThree()
    {
        QList<TRegisterRow> rows;
        QStringList errors;
        QStringList lines;
        for (int i = 1; i <= 4; ++i)
            lines << QStringLiteral("%1,Співробітник %1 Тест,доцент,7,Кафедра,%2,Працює,").arg(700 + i).arg(FDepartment);
        QVERIFY(TRegisterImport::Parse(File(lines), rows, errors));
        TRegisterImport::Import(Connector().Database(), rows);

        LogInAs(rlAdmin);
        TMessageLog log;
        TfrmLinkPerson frm;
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
        QCOMPARE(frm.gridRating->rowCount(), people - 3);
        QCOMPARE(frm.gridRegister->rowCount(), 3);
        QCOMPARE(frm.treeResult->topLevelItemCount(), 1);
        QCOMPARE(frm.treeResult->topLevelItem(0)->text(0).toInt(), employee);
        QCOMPARE(frm.treeResult->topLevelItem(0)->childCount(), 3);

        frm.treeResult->setCurrentItem(frm.treeResult->topLevelItem(0)->child(1));
        QVERIFY(frm.RemoveCurrent());
        for (int p : ticked)
            QCOMPARE(Tie(p), -1);
        QCOMPARE(frm.treeResult->topLevelItemCount(), 0);
        QCOMPARE(frm.gridRating->rowCount(), people);
        QCOMPARE(frm.gridRegister->rowCount(), 4);
    }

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
        frm.SearchRating(); // an empty name lists every untied person
        QCOMPARE(frm.gridRating->rowCount(),
                 Scalar(QStringLiteral("SELECT COUNT(*) FROM PERSON WHERE eEmployees1Id IS NULL")).toInt());
    }
};

QTEST_MAIN(TestRegister)
#include "tst_register.moc"
