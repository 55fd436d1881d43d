/*
 * Checks that rating recalculation leaves nothing wrong behind: no doubled rows, no non-finite
 * values, no rows for years outside the database's range, and nothing from a write that failed
 * partway. Each case opens a new database file in the temporary directory. The file is filled
 * either with the small fixed department from SmallDepartment or with a generated university. The
 * rating then runs through one of four paths: RunRating (one-pass or per-person), the server
 * procedure through ExecProcedure, the admin tool's recalc command through Admin, or the deletion
 * helpers and the visibility form, which take no connection and act on the current person. Each
 * case then compares dumps of the rating tables, and of the work tables, taken before and after.
 */
#include "access/person.h"
#include "activities/recordviews/frmconfirmmerovit.h"
#include "db/admincommand.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "common/testdb.h"
#include "common/testfault.h"
#include "rating_helper.h"
#include "rating/ratingdeletion.h"
#include "rating/ratingrun.h"
#include "rating/ratingsteps.h"
#include "server/schema.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>
#include <memory>

// What must never reach the rating tables: rows doubled by two runs at once, values that are not
// finite numbers, years that are not the database's, and half of a write that failed midway.
class TestRatingSafety : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Counts the database files made so far, so that no two cases share a file; concurrentRuns
    // also appends it to its connection names.
    int FCase = 0;
    // The teaching year the fixtures fill and rate; the admin test treats it as accepted, so it
    // must lie inside the database's range of years.
    const QString Y = QStringLiteral("2018-2019");

    // Pre-increments, so the first file is s1.db and each call names a new file.
    QString NextPath() { return FDir.filePath(QStringLiteral("s%1.db").arg(++FCase)); }

    // The shared connection on a fresh database: department 10 with head 1 and members 2 and 3. where
    // receives what the admin tool's --db takes for it.
    QSqlDatabase SmallDepartment(QString *where = nullptr)
    {
        // Creates the schema on the shared connection and writes through where the path that the
        // admin command later opens.
        QSqlDatabase db = CreateSharedRatingDatabase(NextPath(), where);
        // Person 1 gets the head post kind and persons 2 and 3 get post kind 1, all in department
        // 10 and all with Actuality 0; their NAVMET points are 2, 4 and 6.
        for (int p : {1, 2, 3}) {
            ExecOn(db, QStringLiteral("INSERT INTO PERSON (Person_ID, Surname) VALUES (?, 'П')"), {p});
            ExecOn(db, QStringLiteral("INSERT INTO POSADA (Person_ID, Id_DPPU_2, DOSU_1_ID_SP, Actuality) "
                                      "VALUES (?,?,10,0)"), {p, p == 1 ? HeadDepartment : 1});
            ExecOn(db, QStringLiteral("INSERT INTO NAVMET (Person_ID, Teach_years, Result) VALUES (?,?,?)"),
                   {p, Y, 2.0 * p});
        }
        // Gives department 10 a rate of 1 for year Y.
        ExecOn(db, QStringLiteral("INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) VALUES (10,?,1)"),
               {Y});
        return db;
    }
    // Returns one "table:person:year" entry for each person and year that appears more than once
    // in any of the three rating tables, so an empty list means no run doubled a row.
    static QStringList Duplicates(QSqlDatabase &db)
    {
        QStringList found;
        for (const char *t : {"REJTING_NPP", "REJTING_KAF", "REJTING_ZAVKAF"}) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT Id_Person, Teach_years FROM %1 GROUP BY Id_Person, Teach_years "
                                  "HAVING count(*) > 1").arg(QLatin1String(t)));
            while (q.next())
                found << QStringLiteral("%1:%2:%3").arg(QLatin1String(t), q.value(0).toString(), q.value(1).toString());
        }
        return found;
    }
    // Calls SP_CalcRating with named parameters through TQuery; the tests catch its failures as
    // EKelvaroError.
    static void ExecProcedure(const QSqlDatabase &db, const QVariant &person, const QVariant &year)
    {
        TQuery q(db);
        q.SetSQL(QStringLiteral(" EXEC [SP_CalcRating] :PersonID, :StudyYear"));
        q.Param(QStringLiteral("PersonID"), person).Param(QStringLiteral("StudyYear"), year);
        q.ExecSQL();
    }
    // Looks up the command named recalc, runs it with args, and captures its output and error
    // streams in strings; it returns the command's exit code, or -100 if no command has that name.
    static int Admin(const QStringList &args, QString *err = nullptr)
    {
        for (const TAdminCommand &c : TAdminCommands::All())
            if (c.Name == QLatin1String("recalc")) {
                QString out, errText;
                QTextStream o(&out), e(&errText);
                TAdminContext ctx{args, o, e};
                const int rc = c.Run(ctx);
                // The error stream is flushed so that errText holds all the text written before it
                // is copied into *err.
                e.flush();
                if (err)
                    *err = errText;
                return rc;
            }
        return -100;
    }

private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }
    // Closes the shared connection once, after every case has run.
    void cleanupTestCase() { Connector().Close(); }

    // Run A is paused after its first person while run B of the same year goes through on a second
    // connection. B must wait for A's lock (here: give up after a short wait) or run between A's
    // persons; either way every person, department and head keeps one row, and a third run works.
    void concurrentRuns_data()
    {
        // The method is held as an int and cast back to TRunMethod when run A starts.
        QTest::addColumn<int>("methodA"); // TRunMethod
        QTest::addColumn<QString>("runB");
        QTest::addColumn<bool>("bRefused");
        // Under a one-pass run A, every row expects run B to end with an error after its short
        // lock wait; under a per-person run A, B is expected to finish without error.
        QTest::newRow("one-pass beside one-pass") << int(TRunMethod::rmFast) << "fast" << true;
        QTest::newRow("one-pass beside SP_CalcRating") << int(TRunMethod::rmFast) << "procedure" << true;
        QTest::newRow("one-pass beside per-person") << int(TRunMethod::rmFast) << "per-person" << true;
        QTest::newRow("per-person beside one-pass") << int(TRunMethod::rmPerPerson) << "fast" << false;
        QTest::newRow("per-person beside SP_CalcRating") << int(TRunMethod::rmPerPerson) << "procedure" << false;
    }
    void concurrentRuns()
    {
        QFETCH(int, methodA);
        QFETCH(QString, runB);
        QFETCH(bool, bRefused);
        const QString path = NextPath();
        // Both connection names carry the case number, so each data row opens connections of its
        // own on its own file.
        const QString nameA = QStringLiteral("runA%1").arg(FCase), nameB = QStringLiteral("runB%1").arg(FCase);
        TUniversitySpec spec;
        spec.Staff = 30;
        spec.StaleRatingShare = 0; // rows of the year come from the runs only
        spec.Seed = 11;
        // Connection A creates and fills the file; connection B then opens the same file, so the
        // two runs compete for the same tables.
        QSqlDatabase a = CreateRatingDatabase(path, nameA);
        GenerateUniversity(a, spec);
        QSqlDatabase b = OpenRatingDatabase(path, nameB);
        // The second run waits a moment for the first one's lock, then gives up.
        SetLockWait(b, 300);
        // Rates only the last generated year, so both runs write the same person and year pairs.
        const QString year = spec.Years.last();
        const QList<int> persons = LoadRunList(TRunKind::rkAllUsers, a);
        // More than five persons means the callback's index 1 is reached while run A still has
        // persons left.
        QVERIFY(persons.size() > 5);

        TSilentRatingSink sink;
        QString errorB;
        bool ranB = false;
        // The year callback is called for each person; at index 1, after A has handled its first
        // person, run B is started in full on connection b. B's error is caught and kept, so that
        // run A goes on.
        RunRating(TRunMethod(methodA), persons, [&](int index, int) {
            if (index == 1) {
                ranB = true;
                try {
                    if (runB == QLatin1String("procedure")) {
                        for (int p : persons)
                            ExecProcedure(b, p, year);
                    } else {
                        RunRating(runB == QLatin1String("fast") ? TRunMethod::rmFast : TRunMethod::rmPerPerson,
                                  persons, [&](int, int) { return year; }, sink, b);
                    }
                } catch (const EKelvaroError &e) {
                    errorB = e.Message();
                }
            }
            return year;
        }, sink, a);
        QVERIFY(ranB);
        // B must fail exactly in the rows where bRefused says so; a failure where none is expected
        // also breaks this check.
        QCOMPARE(!errorB.isEmpty(), bRefused);
        QCOMPARE(Duplicates(a), QStringList());
        // Saved so that a third run over the same inputs can be compared with it row for row.
        const QStringList afterTwo = DumpRatingTables(a);

        // Run over connection b after A has finished, this proves that no lock is left held and
        // that rerunning changes no row.
        RunRating(TRunMethod::rmFast, persons, [&](int, int) { return year; }, sink, b);
        QCOMPARE(Duplicates(a), QStringList());
        QCOMPARE(DumpRatingTables(a), afterTwo); // the same inputs give the same rows
        // B is closed before A, the connection that created the file.
        TConnector::CloseNamed(nameB);
        TConnector::CloseNamed(nameA);
    }

    // A non-finite value anywhere in the steps refuses the person: the procedure and the one-pass
    // run write nothing, and the message names the person and, where there is one, the record.
    void nonFinite_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantList>("results"); // points of person 2's records in the table
        QTest::addColumn<QString>("staleR");       // R of member 3's old row; empty: none
        QTest::addColumn<QString>("named");        // in the message
        // Two of the rows use infinity, and the third reaches a non-finite value only through
        // addition.
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("infinite record") << "NAVMET" << QVariantList{1.0, inf} << "" << "Бали запису №";
        QTest::newRow("minus infinity, organisational") << "ORGVYX" << QVariantList{-inf} << ""
                                                        << "(організаційно-виховна робота)";
        // Each value is finite, but 1.7e308 + 1.7e308 = 3.4e308 is above the largest double (about
        // 1.8e308), so the sum becomes infinite.
        QTest::newRow("finite points whose sum overflows")
            << "NAUINOV" << QVariantList{1.7e308, 1.7e308} << "" << "Сума балів (науково-інноваційна робота)";
        // Any non-empty staleR makes the case insert infinity as member 3's R; the text itself is
        // not parsed.
        QTest::newRow("member's stored R infinite") << "NAVMET" << QVariantList{1.0} << "inf" << "Рейтинг кафедри";
    }
    void nonFinite()
    {
        QFETCH(QString, table);
        QFETCH(QVariantList, results);
        QFETCH(QString, staleR);
        QFETCH(QString, named);
        // Each row runs twice, each time on a fresh database: once through the procedure for
        // person 2, and once through a one-pass run over persons 1 to 3.
        for (const bool procedure : {true, false}) {
            QSqlDatabase db = SmallDepartment();
            // The table name from the row is placed directly into the SQL; every record belongs to
            // person 2 in year Y.
            for (const QVariant &r : results)
                ExecOn(db, QStringLiteral("INSERT INTO %1 (Person_ID, Teach_years, Result) VALUES (2,?,?)").arg(table),
                       {Y, r});
            if (!staleR.isEmpty())
                ExecOn(db, QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R) VALUES (3,?,?)"),
                       {Y, std::numeric_limits<double>::infinity()});
            // Taken after the inputs are written, so any row the refused run writes shows up as a
            // difference.
            const QStringList before = DumpRatingTables(db);
            QString message;
            try {
                if (procedure) {
                    ExecProcedure(db, 2, Y);
                } else {
                    TSilentRatingSink sink;
                    RunRating(TRunMethod::rmFast, {1, 2, 3}, [&](int, int) { return Y; }, sink, db);
                }
            } catch (const EKelvaroError &e) {
                message = e.Message();
            }
            // The message must contain the row's fragment, which locates the bad value, as well as
            // the person marker and the year Y; the text goes into the failure report.
            QVERIFY2(message.contains(named), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("особ")) && message.contains(Y), qPrintable(message));
            QCOMPARE(DumpRatingTables(db), before);
        }
    }

    // Only the database's teaching years (2008-2009 up to the server's current year) are rated;
    // anything else, and stray arguments, are refused with nothing written.
    void yearsAndArguments_data()
    {
        QTest::addColumn<QStringList>("args"); // after --db FILE
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a year of the database") << QStringList{"--year", Y} << true;
        QTest::newRow("heads") << QStringList{"--year", Y, "--heads"} << true;
        // The rejected rows cover the range edges: year zero, years before the first one, the year
        // just before 2008-2009, a second year that is not the first plus one, a year after the
        // current one, and text that is not a year.
        QTest::newRow("year zero") << QStringList{"--year", "0000-0001"} << false;
        QTest::newRow("before the first year") << QStringList{"--year", "1900-1901"} << false;
        QTest::newRow("2007-2008") << QStringList{"--year", "2007-2008"} << false;
        QTest::newRow("years not consecutive") << QStringList{"--year", "2018-2020"} << false;
        QTest::newRow("future year") << QStringList{"--year", "2099-2100"} << false;
        QTest::newRow("garbage") << QStringList{"--year", "garbage"} << false;
        // These rows give a valid year but bad argument lists, so the command must also refuse a
        // value after a flag, a positional word and an unknown option.
        QTest::newRow("value after --heads") << QStringList{"--year", Y, "--heads", "extra"} << false;
        QTest::newRow("positional argument") << QStringList{"extra", "--year", Y} << false;
        QTest::newRow("unknown option") << QStringList{"--year", Y, "--all"} << false;
    }
    void yearsAndArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, accepted);
        QString file;
        // The file path from SmallDepartment is handed to the command as its --db value.
        QSqlDatabase db = SmallDepartment(&file);
        // Persons 1 and 2 get AUTORIZACIA rows with Actuality 0.
        for (int p : {1, 2})
            ExecOn(db, QStringLiteral("INSERT INTO AUTORIZACIA (Person_ID, Actuality) VALUES (?, 0)"), {p});
        QString err;
        const int rc = Admin(QStringList{QStringLiteral("--db"), file} + args, &err);
        QCOMPARE(rc == 0, accepted);
        QSqlQuery q(db);
        // The count is read once; q is reused below for the procedure check.
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM REJTING_NPP")) && q.next());
        if (!accepted) {
            QVERIFY(!err.trimmed().isEmpty());
            QCOMPARE(q.value(0).toInt(), 0);
            // The server procedure refuses the same years.
            const QString year = args.value(args.indexOf(QStringLiteral("--year")) + 1);
            if (year != Y) {
                // The procedure must throw for the same rejected year and must leave REJTING_NPP
                // empty.
                QVERIFY_THROWS_EXCEPTION(EKelvaroError, ExecProcedure(db, 2, year));
                QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM REJTING_NPP")) && q.next());
                QCOMPARE(q.value(0).toInt(), 0);
            }
        } else if (!args.contains(QStringLiteral("--heads"))) { // the fixture's head has no post kind row
            QVERIFY(q.value(0).toInt() > 0);
        }
    }

    // Every write that spans statements, made to fail at its last statement by a trigger: nothing
    // of it stays.
    void failingMidwayChangesNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("event"); // the statement the trigger aborts
        QTest::addColumn<QString>("table");
        // Each row names the operation, the statement kind its last step uses, and the table that
        // last step writes; the trigger is placed exactly there.
        QTest::newRow("delete all") << "DeleteAllPersonData" << "DELETE" << "OPORGVYX";
        QTest::newRow("delete work and ratings") << "DeletePersonWorkAndRatings" << "DELETE" << "REJTING_ZAVKAF";
        QTest::newRow("delete question scores") << "DeleteQuestionScores" << "DELETE" << "OPORGVYX";
        QTest::newRow("clear a category") << "ClearCategoryWork" << "UPDATE" << "REJTING_NPP";
        QTest::newRow("clear rating values") << "ClearRatingValues" << "UPDATE" << "REJTING_NPP";
        QTest::newRow("SP_CalcRating") << "SP_CalcRating" << "INSERT" << "REJTING_ZAVKAF";
        QTest::newRow("one-pass run") << "fast" << "INSERT" << "REJTING_ZAVKAF";
        QTest::newRow("visibility save") << "merovit" << "UPDATE" << "NAVMET";
    }
    void failingMidwayChangesNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QString, event);
        QFETCH(QString, table);
        QSqlDatabase db = SmallDepartment();
        // The deletion helpers and the visibility form act on the current person, who is set to
        // person 1.
        CurrentPerson().FPersonID = 1;
        // A rating row of the current year, records of every table the deletions touch.
        ExecProcedure(db, 1, GetPeriodGenerator().GetTrainingPeriod());
        ExecOn(db, QStringLiteral("UPDATE REJTING_NPP SET R = 5, R_n_m = 5, K_n_m = 1 WHERE Id_Person = 1"));
        // One row in each OP table gives the deletions something to remove there.
        for (const char *t : {"OPNAVMET", "OPNAUINOV", "OPORGVYX"})
            ExecOn(db, QStringLiteral("INSERT INTO %1 (Person_ID) VALUES (1)").arg(QLatin1String(t)));
        // Two NAVMET rows marked IsMerovit in the current period are exactly the two rows the
        // visibility form must list.
        for (int i = 0; i < 2; ++i)
            ExecOn(db, QStringLiteral("INSERT INTO NAVMET (Person_ID, Teach_years, Result, IsMerovit, Work_kind) "
                                      "VALUES (1,?,1,1,'В')"),
                   {GetPeriodGenerator().GetTrainingPeriod()});
        // Lists the rating-table dump together with every row of the six work tables, ordered by
        // the first column, joined with '|' and prefixed with the table name, so that a change
        // anywhere makes the lists differ.
        auto snapshot = [&] {
            QStringList rows = DumpRatingTables(db);
            for (const char *t : {"NAVMET", "NAUINOV", "ORGVYX", "OPNAVMET", "OPNAUINOV", "OPORGVYX"}) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(t)));
                while (q.next()) {
                    QStringList v;
                    for (int i = 0; i < q.record().count(); ++i)
                        v << q.value(i).toString();
                    rows << QLatin1String(t) + v.join(QLatin1Char('|'));
                }
            }
            return rows;
        };
        // Aborts the statement only once the operation has written something before it.
        const QString when = table == QLatin1String("NAVMET")
                                 ? QStringLiteral("NEW.Id_NAVMET = (SELECT max(Id_NAVMET) FROM NAVMET)")
                                 : QString();
        // The trigger raises the marker text that is checked in the catch block below.
        CreateFailingTrigger(db, QStringLiteral("fail_midway"), QStringLiteral("BEFORE ") + event, table,
                             QStringLiteral("зрив"), when);
        // Emptied before the snapshot, so these runs start with no head rows and write
        // REJTING_ZAVKAF with the INSERT that the trigger aborts.
        if (operation == QLatin1String("SP_CalcRating") || operation == QLatin1String("fast"))
            ExecOn(db, QStringLiteral("DELETE FROM REJTING_ZAVKAF"));
        const QStringList before = snapshot();
        bool failed = false;
        try {
            if (operation == QLatin1String("DeleteAllPersonData"))
                DeleteAllPersonData();
            else if (operation == QLatin1String("DeletePersonWorkAndRatings"))
                DeletePersonWorkAndRatings();
            else if (operation == QLatin1String("DeleteQuestionScores"))
                DeleteQuestionScores();
            else if (operation == QLatin1String("ClearCategoryWork"))
                ClearCategoryWork(TWorkCategory::wcNavMet);
            else if (operation == QLatin1String("ClearRatingValues"))
                ClearRatingValues();
            else if (operation == QLatin1String("SP_CalcRating"))
                ExecProcedure(db, 2, Y);
            else if (operation == QLatin1String("merovit")) {
                // The form loads the current person's visible records; the count check confirms
                // that it sees both fixture rows before they are edited.
                std::unique_ptr<TfrmConfirmMerovit> form(CreateView<TfrmConfirmMerovit>());
                QCOMPARE(form->mdData.RowCount(), 2);
                const int column = form->Model()->ColumnOf(QStringLiteral("IsMerovit"));
                // Both rows are toggled before the save, so the save has to update the earlier row
                // and then the later one, which the trigger aborts.
                for (int row = 0; row < 2; ++row)
                    QVERIFY(form->Model()->setData(form->Model()->index(row, column), Qt::Checked,
                                                   Qt::CheckStateRole));
                form->SaveChanges();
            } else {
                TSilentRatingSink sink;
                // Only person 3 is rated; the case expects the run to reach the REJTING_ZAVKAF
                // insert and fail there.
                RunRating(TRunMethod::rmFast, {3},
                          [&](int, int) { return Y; }, sink, db);
            }
        } catch (const EKelvaroError &e) {
            // The case counts as failed only when the message carries the trigger's text, so that
            // an unrelated error does not pass.
            failed = e.Message().contains(QStringLiteral("зрив"));
        }
        QVERIFY(failed);
        QCOMPARE(snapshot(), before);
    }
};

QTEST_MAIN(TestRatingSafety)
#include "tst_ratingsafety.moc"
