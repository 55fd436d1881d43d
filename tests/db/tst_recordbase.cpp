/*
 * Tests TCoreDB's last identity after inserts, the teaching-year periods, the server date,
 * load-once dictionary data and the mandatory-field message. Every test shares one test database,
 * created in initTestCase with a table T. It is reopened there, so the identity test starts on a
 * connection with no inserts. TCountingDictionary overrides Load to count its calls and set the
 * loaded flag without reading anything. Its Forget clears that flag, which lets nameListLoadsOnce
 * check that GetNameList loads only while the flag is clear.
 */
#include "common/testdb.h"
#include "common/testsql.h"
#include "db/connector.h"
#include "db/coredb.h"
#include "db/errors.h"
#include "db/transaction.h"
#include "ui/mandatory.h"
#include "db/serverinfo.h"
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {
class TCountingDictionary : public TCoreDictionary {
public:
    int Loads = 0;
    bool Load() override
    {
        ++Loads;
        FIsDataLoaded = true;
        return true;
    }
    void Forget() { FIsDataLoaded = false; }
};
} // namespace

// Record base, server date, teaching years and the mandatory-field check.
class TestRecordBase : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        const QString where = CreateTestDatabase(FDir.path());
        ExecDdl(QStringLiteral("CREATE TABLE T (%1, Name VARCHAR(20))").arg(TestKeyColumn(QStringLiteral("ID"))));
        // The identity check needs a connection that has inserted nothing yet (the reference data
        // were loaded through the first one).
        Connector().Close();
        OpenTestDatabase(where);
    }
    void cleanupTestCase() { Connector().Close(); }

    void lastIdentity()
    {
        TCoreDB base;
        {
            // Nothing inserted yet on this connection: no identity, read as 0, and the transaction
            // it was read in goes on.
            TTransaction tx(Connector().Database());
            // Two identities are compared inside one transaction: 0 before any insert, then the
            // new row's ID. The transaction must still commit after both reads.
            QCOMPARE(base.GetLastIdentity(), 0);
            ExecSql(QStringLiteral("INSERT INTO T (Name) VALUES ('a')"));
            QCOMPARE(base.GetLastIdentity(), ScalarSql(QStringLiteral("SELECT ID FROM T WHERE Name = 'a'")).toInt());
            tx.Commit();
        }
        // Outside a transaction the identity follows the latest insert, so b differs from a's ID.
        ExecSql(QStringLiteral("INSERT INTO T (Name) VALUES ('b')"));
        const int b = base.GetLastIdentity();
        QCOMPARE(b, ScalarSql(QStringLiteral("SELECT ID FROM T WHERE Name = 'b'")).toInt());
        QVERIFY(b != ScalarSql(QStringLiteral("SELECT ID FROM T WHERE Name = 'a'")).toInt());
    }

    void periods_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("listSize");
        // The year turns on 1 September: 31 August 2018 is still 2017-2018 and 1 September starts
        // 2018-2019. The list runs from 2008-2009 to the current period, so its size is the
        // starting year minus 2008 plus one: 2017 gives 10 and 2020 gives 13. 15 March 2009 gives
        // 2008-2009 alone, size 1.
        QTest::newRow("31 August") << QDate(2018, 8, 31) << "2017-2018" << 10;
        QTest::newRow("1 September") << QDate(2018, 9, 1) << "2018-2019" << 11;
        QTest::newRow("first year") << QDate(2009, 3, 15) << "2008-2009" << 1;
        QTest::newRow("new year's eve") << QDate(2020, 12, 31) << "2020-2021" << 13;
    }
    void periods()
    {
        QFETCH(QDate, date);
        QFETCH(QString, period);
        QFETCH(int, listSize);
        QCOMPARE(TPeriodGenerator::PeriodFor(date), period);
        const QStringList list = TPeriodGenerator::PeriodListFor(date);
        QCOMPARE(list.size(), listSize);
        QCOMPARE(list.first(), QStringLiteral("2008-2009"));
        QCOMPARE(list.last(), period);
    }

    void previousPeriod()
    {
        QCOMPARE(TPeriodGenerator::PreviousPeriod(QStringLiteral("2017-2018")), QStringLiteral("2016-2017"));
        // Years that are not consecutive give an empty string rather than a guess.
        QCOMPARE(TPeriodGenerator::PreviousPeriod(QStringLiteral("2017-2019")), QString());
    }

    void serverDateIsTheServers()
    {
        // The embedded server's clock is this machine's: the date read through SQL must be today (the
        // day before or after it when the test runs across midnight) and the current period must
        // follow from the date read.
        const QDate before = QDate::currentDate();
        RefreshServerDate();
        const QDate server = GetServerInfo().GetServerDate();
        const QDate after = QDate::currentDate();
        QVERIFY2(server == before || server == after, qPrintable(server.toString(Qt::ISODate)));
        // Both the current period and the last entry of the list must follow from the date read,
        // not from this machine's clock.
        QCOMPARE(GetPeriodGenerator().GetTrainingPeriod(), TPeriodGenerator::PeriodFor(server));
        QStringList list;
        GetPeriodGenerator().GetPeriodList(list);
        QCOMPARE(list.last(), TPeriodGenerator::PeriodFor(server));
        QVERIFY(GetServerInfo().GetServerTime().isValid());
    }

    void nameListLoadsOnce()
    {
        TCountingDictionary d;
        QStringList names;
        // A second call while the flag is set does not load again. After Forget, exactly one more
        // load happens.
        d.GetNameList(names, ftNone, 0, 0);
        d.GetNameList(names, ftNone, 0, 0);
        QCOMPARE(d.Loads, 1);
        d.Forget();
        d.GetNameList(names, ftNone, 0, 0);
        QCOMPARE(d.Loads, 2);
    }

    void mandatoryInDeclarationOrder()
    {
        // Declared order decides, not screen order: "Логін" is reported although "Прізвище" sits above it.
        QWidget form;
        auto *lastName = new QLineEdit(&form);
        lastName->setObjectName(QStringLiteral("edtLastName"));
        auto *pass = new QLineEdit(QStringLiteral("x"), &form);
        pass->setObjectName(QStringLiteral("edtPassOne"));
        auto *login = new QLineEdit(&form);
        login->setObjectName(QStringLiteral("edtLogin"));
        auto *rank = new QComboBox(&form);
        rank->setObjectName(QStringLiteral("cboxAcademicRank"));
        rank->addItem(QStringLiteral("доцент"));
        // The order of this list is the declared order. The password field has text, while login
        // and last name are both empty, and the message names only the first empty field in this
        // order.
        const TMandatoryFields fields = {
            {QStringLiteral("edtPassOne"), {true, false, QStringLiteral("Пароль 1")}},
            {QStringLiteral("edtLogin"), {true, false, QStringLiteral("Логін")}},
            {QStringLiteral("edtLastName"), {true, false, QStringLiteral("Прізвище")}},
            {QStringLiteral("cboxAcademicRank"), {true, false, QStringLiteral("Вчене звання")}},
        };
        QCOMPARE(MandatoryFieldsMessage(&form, fields), QStringLiteral("Заповніть обов’язкове поле: Логін"));
        login->setText(QStringLiteral("ivanenko"));
        lastName->setText(QStringLiteral("Іваненко"));
        QCOMPARE(MandatoryFieldsMessage(&form, fields), QString());
        // A combo box with no current item counts as empty even though it still holds an item.
        rank->setCurrentIndex(-1);
        QCOMPARE(MandatoryFieldsMessage(&form, fields), QStringLiteral("Заповніть обов’язкове поле: Вчене звання"));
    }
};

QTEST_MAIN(TestRecordBase)
#include "tst_recordbase.moc"
