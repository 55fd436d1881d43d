/*
 * Opens the main window on the demo database and checks that its rating panel shows, for a
 * logged-in staff member, the sums of Result in three record tables for the current teaching year.
 * initTestCase picks the lowest Person_ID with positive results in all three tables for that year.
 * It also installs a login runner that fills CurrentPerson from PERSON, so no login dialog is
 * shown. The test then recomputes each sum with SQL and compares it with the panel's formatted
 * fields.
 */
#include "common/testdb.h"
#include "access/login.h"
#include "access/person.h"
#include "app/mainwindow.h"
#include "db/connector.h"
#include "ui/messagedialog.h"
#include "db/query.h"
#include "rating/ratingengine.h"
#include "rating/ratingpanel.h"
#include "db/serverinfo.h"
#include "ui/frmbase.h"
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The main window on the demo university: after a staff member logs in, the panel and the pie show
// that person's rating of the current teaching year, as computed from their records.
class TestDemoShell : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Person picked in initTestCase; both the login runner and the expected sums use this id.
    int FPerson = 0;
    QList<TShownMessage> FShown;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path(), true);
        // The real current date, so the window's teaching year and the year used in the query
        // below both come from today.
        TFormBase::SetServerDateSource([] { return QDate::currentDate(); });
        SetMessageRunner([this](const TShownMessage &m) {
            FShown << m;
            return int(mrOk);
        });
        // A member of staff with records in all three categories this teaching year.
        const QString year = TPeriodGenerator::PeriodFor(QDate::currentDate());
        TQuery q;
        q.SetSQL(QStringLiteral(
            "SELECT p.Person_ID FROM PERSON p WHERE "
            "EXISTS (SELECT 1 FROM NAVMET n WHERE n.Person_ID = p.Person_ID AND n.Teach_years = :Y AND n.Result > 0) AND "
            "EXISTS (SELECT 1 FROM NAUINOV n WHERE n.Person_ID = p.Person_ID AND n.Teach_years = :Y AND n.Result > 0) AND "
            "EXISTS (SELECT 1 FROM ORGVYX n WHERE n.Person_ID = p.Person_ID AND n.Teach_years = :Y AND n.Result > 0) "
            "ORDER BY p.Person_ID"));
        q.Param(QStringLiteral("Y"), year);
        q.Open();
        // Without such a person the three sums below could not all be positive, so setup stops
        // here.
        QVERIFY2(!q.IsEmpty(), "the demo university has nobody with records in all three categories");
        FPerson = q.FieldByName(QStringLiteral("Person_ID")).toInt();
        // Stands in for the login dialog: loads the chosen person's names, gives them only the
        // user role, opens the session and reports success.
        TfrmMain::SetLoginRunner([this](QWidget *) {
            TPerson &p = CurrentPerson();
            p.Clear();
            TQuery n;
            n.SetSQL(QStringLiteral("SELECT Surname, Name, Patronymic FROM PERSON WHERE Person_ID = :P"));
            n.Param(QStringLiteral("P"), FPerson);
            n.Open();
            p.FPersonID = FPerson;
            p.FLastName = n.FieldByName(QStringLiteral("Surname")).toString();
            p.FFirstName = n.FieldByName(QStringLiteral("Name")).toString();
            p.FMiddleName = n.FieldByName(QStringLiteral("Patronymic")).toString();
            p.AccessType = TRoleSet(rlUser);
            p.LoginAccessType = p.AccessType;
            GetSession().SetActiveSeanse(true);
            return true;
        });
    }
    void cleanupTestCase() { Connector().Close(); }

    void panelShowsTheLoggedInRating()
    {
        TfrmMain w;
        w.resize(1280, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Login runs after the window is shown, so wait until the session is active before reading
        // the year.
        QTRY_VERIFY(GetSession().ActiveSeanse());
        const QString year = w.CurrentTeachYear();
        QCOMPARE(year, TPeriodGenerator::PeriodFor(QDate::currentDate()));

        // Expected total per table, in the order the panel fields are checked below.
        long double sums[3] = {};
        const char *tables[3] = {"NAVMET", "NAUINOV", "ORGVYX"};
        for (int c = 0; c < 3; ++c) {
            TQuery q;
            q.SetSQL(QStringLiteral("SELECT SUM(Result) AS S FROM %1 WHERE Person_ID = :P AND Teach_years = :Y")
                         .arg(QLatin1String(tables[c])));
            q.Param(QStringLiteral("P"), FPerson).Param(QStringLiteral("Y"), year);
            q.Open();
            sums[c] = q.FieldByName(QStringLiteral("S")).toDouble();
            QVERIFY(sums[c] > 0);
        }
        TRatingPanel *panel = w.RatingPanel();
        // QTRY waits for the panel to fill in; the overall field must equal the three category
        // sums added together, each formatted by RatingText.
        QTRY_COMPARE(panel->FieldText(QStringLiteral("fc_edtRnpp")), RatingText(sums[0] + sums[1] + sums[2]));
        QCOMPARE(panel->FieldText(QStringLiteral("fc_edtRnm")), RatingText(sums[0]));
        QCOMPARE(panel->FieldText(QStringLiteral("fc_edtRni")), RatingText(sums[1]));
        QCOMPARE(panel->FieldText(QStringLiteral("fc_edtRov")), RatingText(sums[2]));
        QVERIFY(panel->Chart1()->isVisibleTo(&w));
        // Short pause so the chart is painted before any screenshot.
        QTest::qWait(100);
        if (const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOTS"); !dir.isEmpty())
            QVERIFY(w.grab().save(QDir(dir).filePath(QStringLiteral("demo-staff-member.png"))));
        // No message may have been shown during login and loading; on failure the first one's text
        // is reported.
        QVERIFY2(FShown.isEmpty(), FShown.isEmpty() ? "" : qPrintable(FShown.first().Text));
    }
};

QTEST_MAIN(TestDemoShell)
#include "tst_demoshell.moc"
