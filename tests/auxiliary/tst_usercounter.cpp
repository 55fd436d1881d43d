/*
 * Checks TUserCounter's person counts for the whole university, a faculty and a department against
 * a small fixture. DOSU_2 puts departments 101 and 102 under faculty 100 and 201 under faculty
 * 200. Person 901 holds posts in both 101 and 102, 902 in 101 and 903 in 201. The whole-university
 * count is compared as a difference from the count taken before these inserts, because the test
 * database already holds persons.
 */
#include "common/testdb.h"
#include "auxiliary/usercounter.h"
#include "db/connector.h"
#include "db/query.h"
#include <QTemporaryDir>
#include <QtTest>

// Persons per faculty and per department: a person with several posts there counts once.
class TestUserCounter : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    int FAll = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        // Taken before the inserts, so the "university" row checks only the three persons added
        // here.
        TQuery all(QStringLiteral("SELECT COUNT(*) FROM PERSON"));
        all.Open();
        FAll = all.Field(0).toInt();
        for (const char *s : {"INSERT INTO DOSU_2 (ID_SP, ID_SPP) VALUES (101, 100), (102, 100), (201, 200)",
                              "INSERT INTO PERSON (Person_ID, Surname) VALUES (901, 'А'), (902, 'Б'), (903, 'В')",
                              "INSERT INTO POSADA (Person_ID, DOSU_1_ID_SP, Actuality) VALUES (901, 101, 0), "
                              "(901, 102, 0), (902, 101, 1), (903, 201, 0)"})
            TQuery(QString::fromUtf8(s)).ExecSQL();
    }
    void cleanupTestCase() { Connector().Close(); }

    void counts_data()
    {
        QTest::addColumn<int>("scope"); // 0 all, 1 faculty, 2 department
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("added"); // over the persons already there for "all"
        QTest::newRow("university") << 0 << 0 << 3;
        // 901's two posts are both under faculty 100 and count once, and 902 makes the second.
        // 902's post has Actuality 1, yet it is counted, in department 101 too.
        QTest::newRow("faculty, two posts of one person") << 1 << 100 << 2;
        QTest::newRow("other faculty") << 1 << 200 << 1;
        QTest::newRow("department") << 2 << 101 << 2;
        QTest::newRow("empty department") << 2 << 999 << 0;
    }
    void counts()
    {
        QFETCH(int, scope);
        QFETCH(int, id);
        QFETCH(int, added);
        const int got = scope == 0 ? TUserCounter::CountAll() - FAll
            : scope == 1           ? TUserCounter::CountUnder(id)
                                   : TUserCounter::CountIn(id);
        QCOMPARE(got, added);
    }
};

QTEST_MAIN(TestUserCounter)
#include "tst_usercounter.moc"
