// Statement generation from the record's column table, and routers writing rows.
#include "activities/sqlgenerator.h"
#include "common/testdb.h"
#include "common/testsql.h"
#include "db/errors.h"
#include "db/query.h"
#include "ui/formats.h"
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

// A record class that has no column table.
class TNoInfoRecord : public TVariantRecord<1> {
public:
    QString ClassName() const override { return QStringLiteral("TNoInfoRecord"); }
    // A null column table is what both generators check for, so each one raises its own "Не
    // визначений клас" message instead of building SQL.
    const TRecordClassInfo *ClassInfo() const override { return nullptr; }
    int IndexOf(TRecordField) const override { return -1; }
};

// The table name is fixed, so the only thing this router lacks is the column table of its record.
class TNoInfoRouter : public TRecordRouter<TNoInfoRecord> {
public:
    QString TableName() const override { return QStringLiteral("X"); }
};

// A generator descendant that forgot its table name.
class TNoTableManager : public TDataManager {
public:
    // FRec is constructed before this body runs, so the pointer handed to SetSQLStruct is valid,
    // and TableName is left unoverridden, so any statement generation reaches the base class
    // error.
    TNoTableManager() { SetSQLStruct(&FRec); }
    TNavMet FRec;
};

using TSetup = std::function<void(TNavMet &)>;

// Renders the bound parameters in collection order as ColName=Value joined by '|', e.g. Person_ID
// 7 and Result 6.0 give "Person_ID=7|Result=6", since a whole double prints without decimals.
QString Names(const TDataInfos &l)
{
    QStringList r;
    for (int i = 0; i < l.Count(); ++i)
        r << l.GetElement(i)->ColName + QLatin1Char('=') + l.GetElement(i)->Value.toString();
    return r.join(QLatin1Char('|'));
}

} // namespace

class TestSqlGenerator : public QObject {
    Q_OBJECT
private slots:
    // Each row sets some fields, picks insert or update, and expects either the SQL and its
    // parameters or, when error is non-empty, only the exception message.
    void generate_data()
    {
        QTest::addColumn<TSetup>("setup");
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("error");

        QTest::newRow("insert three fields") << TSetup([](TNavMet &r) {
            r.SetTeachYears(QStringLiteral("2017-2018"));
            r.SetPersonID(7);
            r.SetResult(6.0);
        }) << false << "INSERT INTO NAVMET( Teach_years, Person_ID, Result) VALUES( :Teach_years, :Person_ID, :Result)"
           << "Teach_years=2017-2018|Person_ID=7|Result=6" << QString();
        // Columns follow the record's column table, not the order the setters were called in.
        QTest::newRow("insert keeps declaration order") << TSetup([](TNavMet &r) {
            r.SetPersonID(7);
            r.SetTeachYears(QStringLiteral("2017-2018"));
        }) << false << "INSERT INTO NAVMET( Teach_years, Person_ID) VALUES( :Teach_years, :Person_ID)"
           << "Teach_years=2017-2018|Person_ID=7" << QString();
        // An empty but non-null string counts as set and is bound, unlike a Null field.
        QTest::newRow("empty text is a value") << TSetup([](TNavMet &r) { r.SetWorkKind(QString(QLatin1String(""))); })
            << false << "INSERT INTO NAVMET( Work_kind) VALUES( :Work_kind)" << "Work_kind=" << QString();
        QTest::newRow("key inserted when set") << TSetup([](TNavMet &r) {
            r.SetIdNavMet(5);
            r.SetTime(1.5);
        }) << false << "INSERT INTO NAVMET( Id_NAVMET, Time) VALUES( :Id_NAVMET, :Time)" << "Id_NAVMET=5|Time=1.5"
           << QString();
        // With no field set there is nothing to insert, so generation raises instead of returning
        // false.
        QTest::newRow("all null") << TSetup([](TNavMet &) {}) << false << QString() << QString()
                                  << "Не сформовано жодного поля";
        // Update binds the SET columns first and the key last, matching their order in the
        // statement.
        QTest::newRow("update key last") << TSetup([](TNavMet &r) {
            r.SetIdNavMet(5);
            r.SetTime(1.5);
            r.SetResult(3.0);
        }) << true << "UPDATE NAVMET SET  Time=:Time, Result=:Result WHERE  Id_NAVMET = :Id_NAVMET"
           << "Time=1.5|Result=3|Id_NAVMET=5" << QString();
        QTest::newRow("update without key") << TSetup([](TNavMet &r) { r.SetTime(1.5); }) << true << QString()
                                            << QString()
                                            << "Не задано значення ключового поля запису (TSQLGenerator.GenerateUpdateSQL)";
        // The key goes only to WHERE, so a record with just the key leaves SET empty and raises
        // the same error as an all-null record.
        QTest::newRow("update key only") << TSetup([](TNavMet &r) { r.SetIdNavMet(5); }) << true << QString()
                                         << QString() << "Не сформовано жодного поля";
    }
    void generate()
    {
        QFETCH(TSetup, setup);
        QFETCH(bool, update);
        QFETCH(QString, sql);
        QFETCH(QString, params);
        QFETCH(QString, error);
        TNavmetRouter router;
        setup(*router.NavMet());
        // An expected exception lands in the catch; an unexpected one fails there because its
        // message differs from an empty error, and a missing one fails on the QVERIFY2 below.
        try {
            if (update)
                QVERIFY(router.GenerateUpdateSQL());
            else
                QVERIFY(router.GenerateInsertSQL());
            QVERIFY2(error.isEmpty(), "no error raised");
            const TSQLInfoCollection &info = update ? router.SQLUpdateInfo() : router.SQLInsertInfo();
            QCOMPARE(info.SQL, sql);
            QCOMPARE(Names(*info.DataInfos), params);
        } catch (const EKelvaroError &e) {
            QCOMPARE(e.Message(), error);
        }
    }

    // Regenerating on the same router rebuilds both the SQL and the parameter list from the
    // current values, with nothing kept from the first call.
    void secondGenerationBindsOnlyItsOwnColumns()
    {
        TNavmetRouter router;
        router.NavMet()->SetIdNavMet(1);
        router.NavMet()->SetTime(2.0);
        router.NavMet()->SetQuantity(3.0);
        QVERIFY(router.GenerateUpdateSQL());
        router.NavMet()->SetQuantity(QVariant());
        QVERIFY(router.GenerateUpdateSQL());
        QCOMPARE(router.SQLUpdateInfo().SQL, QStringLiteral("UPDATE NAVMET SET  Time=:Time WHERE  Id_NAVMET = :Id_NAVMET"));
        QCOMPARE(router.SQLUpdateInfo().DataInfos->Count(), 2);
        // Asking past the end returns null, so the entry for Quantity from the first call is gone,
        // not just hidden.
        QVERIFY(!router.SQLUpdateInfo().DataInfos->GetElement(2));
    }

    void classAndTableErrors()
    {
        TNoInfoRouter noInfo;
        // Gives the single field a value, so the record is not empty before the column table is
        // checked.
        noInfo.SQLStruct()->SetPropertyValue(0, 1);
        try {
            noInfo.GenerateInsertSQL();
            QFAIL("insert without a column table");
        } catch (const EKelvaroError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Не визначений клас.(TNoInfoRecord)"));
        }
        try {
            noInfo.GenerateUpdateSQL();
            QFAIL("update without a column table");
        } catch (const EKelvaroError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Не визначений клас (TNoInfoRecord)"));
        }
        TNoTableManager m;
        m.FRec.SetPersonID(1);
        try {
            // Save reaches the unoverridden TableName, which throws.
            m.Save();
            QFAIL("no table name");
        } catch (const EKelvaroError &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("Метод повинен бути перегружений в дочірньому класі (TSQLGenerator.TableName)"));
        }
        // Remove reports failure by returning false rather than throwing, since it runs outside
        // any try.
        QVERIFY(!m.Remove());
    }

    void routersWriteNumbersAndKeepNulls()
    {
        QTemporaryDir dir;
        CreateTestDatabase(dir.path());
        // Rows belong to a person of the register.
        TQuery person(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname) VALUES (7, 'Тест')"));
        person.ExecSQL();
        TNauiNovRouter ni;
        TNavmetRouter nm;
        nm.NavMet()->SetTeachYears(QStringLiteral("2017-2018"));
        nm.NavMet()->SetPersonID(7);
        nm.NavMet()->SetResult(8.4);
        nm.NavMet()->SetDateSystem(QDate(2018, 3, 1));
        // The date is saved with the row and read back below in the application's date format.
        QVERIFY(nm.Save());
        // Reused: a field set back to Null is absent from the next row.
        nm.NavMet()->SetResult(QVariant());
        nm.NavMet()->SetWorkKind(QStringLiteral("x"));
        QVERIFY(nm.Save());
        ni.NauiNov()->SetPersonID(7);
        ni.NauiNov()->SetWorkKindNauiNov2(QStringLiteral("друга"));
        ni.NauiNov()->SetResult(1.25);
        QVERIFY(ni.Save());

        TQuery q(QStringLiteral("SELECT Result, Work_kind, Date_system FROM NAVMET ORDER BY Id_NAVMET"));
        q.Open();
        QCOMPARE(q.RecordCount(), 2);
        QCOMPARE(q.Field(0).toDouble(), 8.4);
        // Checks the column holds a real number, not text or an integer.
        QVERIFY(StoredAsReal(q.Field(0)));
        QCOMPARE(KelvaroDateText(q.Field(2)), QStringLiteral("01.03.2018"));
        q.Next();
        QVERIFY(q.Field(0).isNull());
        QCOMPARE(q.Field(1).toString(), QStringLiteral("x"));
        TQuery n(QStringLiteral("SELECT Work_kind_NAUINOV_2, Result FROM NAUINOV"));
        n.Open();
        QCOMPARE(n.Field(0).toString(), QStringLiteral("друга"));
        QCOMPARE(n.Field(1).toDouble(), 1.25);

        // The identifier of the new row through the record base.
        const int id = nm.GetLastIdentity();
        nm.NavMet()->SetIdNavMet(id);
        nm.NavMet()->SetQuantity(4.0);
        // Update writes every set field of the reused record, with Id_NAVMET in WHERE, not only
        // Quantity.
        QVERIFY(nm.Update());
        TQuery u(QStringLiteral("SELECT Quantity FROM NAVMET WHERE Id_NAVMET = :ID"));
        u.Param(QStringLiteral("ID"), id).Open();
        QCOMPARE(u.Field(0).toDouble(), 4.0);
    }

private:
    static QString KelvaroDateText(const QVariant &v);
};

// Parses whatever form the stored date comes back in, then formats it, so the check does not
// depend on how SQLite keeps dates.
QString TestSqlGenerator::KelvaroDateText(const QVariant &v)
{
    return KelvaroFormats::FormatDate(KelvaroFormats::DateFromVariant(v));
}

QTEST_MAIN(TestSqlGenerator)
#include "tst_sqlgenerator.moc"
