// Department rate totals: one row per department and year, replaced in place; a bad value in the
// editor names its department and saves nothing.
#include "personnel_helper.h"
#include "common/testdb.h"
#include "db/connector.h"
#include "db/errors.h"
#include "personnel/departmentrates.h"
#include "personnel/frmstavka.h"
#include <QComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs against its own temporary database, which is closed in cleanupTestCase.
class TestDepartmentRates : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    // Counts the rows for one department and year; setRateKeepsOneRow expects 1 after two saves.
    static int Rows(int dep, const QString &year)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM STAVKA_KAF WHERE DOSU_1_ID_SP = :D AND Teach_years = :Y"),
                      {{"D", dep}, {"Y", year}}).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path(), true);
    }
    void cleanupTestCase() { Connector().Close(); }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "12,5" << true << 12.5;
        // Surrounding spaces are accepted, as this row shows, and a point works as well as a
        // comma.
        QTest::newRow("point") << " 7.25 " << true << 7.25;
        QTest::newRow("word") << "багато" << false << 0.0;
        // A second separator makes the whole text invalid.
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double v = 0;
        QCOMPARE(ParseRate(text, v), ok);
        // The parsed value is compared only when parsing succeeds.
        if (ok)
            QCOMPARE(v, value);
    }

    void setRateKeepsOneRow()
    {
        // The lowest department that has a post.
        const int dep = Scalar(QStringLiteral("SELECT MIN(DOSU_1_ID_SP) FROM POSADA")).toInt();
        const QString year = QStringLiteral("2001-2002");
        TDepartmentRates rates;
        // Before the first save the rate is a null QVariant.
        QVERIFY(rates.Rate(dep, year).isNull());
        rates.SetRate(dep, year, 10.5);
        // The second save replaces the first value in the same row instead of adding a row.
        rates.SetRate(dep, year, 11.25);
        QCOMPARE(Rows(dep, year), 1);
        QCOMPARE(rates.Rate(dep, year).toDouble(), 11.25);
        // Zero and negative rates throw and leave 11.25 in place.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, rates.SetRate(dep, year, 0));
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, rates.SetRate(dep, year, -3));
        QCOMPARE(rates.Rate(dep, year).toDouble(), 11.25);
    }

    void editorSavesAllOrNothing()
    {
        LogInAs(rlAdmin);
        // Declared before the form, so the log is destroyed after it and records every dialog the
        // form shows.
        TMessageLog log;
        TfrmStavkaKaf frm;
        frm.cbYear->addItem(QStringLiteral("2002-2003"));
        frm.cbYear->setCurrentText(QStringLiteral("2002-2003"));
        // Two departments are needed: one gets a valid value and the other a bad one.
        QVERIFY(frm.Grid->rowCount() >= 2);
        const auto total = [] {
            return Scalar(QStringLiteral("SELECT COUNT(*) FROM STAVKA_KAF WHERE Teach_years = '2002-2003'")).toInt();
        };
        frm.Grid->item(0, 1)->setText(QStringLiteral("9,5"));
        frm.Grid->item(1, 1)->setText(QStringLiteral("дев'ять"));
        // One bad row refuses the whole save: the message names that row's department from column
        // 0, and no row of the year is written.
        QVERIFY(!frm.Save());
        QVERIFY(log.Texts().last().contains(frm.Grid->item(1, 0)->text()));
        QCOMPARE(total(), 0);

        frm.Grid->item(1, 1)->setText(QStringLiteral("14"));
        // With both values valid, both rows are saved.
        QVERIFY(frm.Save());
        QCOMPARE(total(), 2);
        // Saving leaves the comma spelling in the grid.
        QCOMPARE(frm.Grid->item(0, 1)->text(), QStringLiteral("9,5"));

        // An ordinary user's save is refused, so the minimum stays 9.5 and not the newly typed 1.
        LogInAs(rlUser);
        frm.Grid->item(0, 1)->setText(QStringLiteral("1"));
        QVERIFY(!frm.Save());
        QCOMPARE(Scalar(QStringLiteral("SELECT MIN(Stavka_kaf) FROM STAVKA_KAF WHERE Teach_years = '2002-2003'")).toDouble(), 9.5);
    }
};

QTEST_MAIN(TestDepartmentRates)
#include "tst_departmentrates.moc"
