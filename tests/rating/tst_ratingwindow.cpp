/*
 * Drives the rating as a user meets it: the recalculation form TfrmCalculate, the TRatingPanel
 * fields and pie, updates that arrive through TRatingNotice, the deletion helpers and the
 * main-window actions. initTestCase builds one shared generated database that every case uses.
 * QtTest runs the slots in declaration order, so rows deleted in one case stay deleted for the
 * cases after it. No dialog opens: the message runner records each message in FShown and answers
 * with FAnswer. init resets that answer to mrOk and makes person 777 the current person, as an
 * administrator. Counts from TQuery::ExecutedStatements show which paths send nothing to the
 * server.
 */
#include "access/actionhandlers.h"
#include "access/person.h"
#include "db/connector.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/query.h"
#include "rating/frmcalculate.h"
#include "rating/ratingdeletion.h"
#include "rating/ratingpanel.h"
#include "activities/ratingnotice.h"
#include "db/serverinfo.h"
#include "rating_helper.h"
#include "server/schema.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QDir>
#include <QtTest>

// The recalculation window, the rating panel and pie, and the deletions, as a user meets them.
class TestRatingWindow : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Every message shown during the current case, in order; init clears it.
    QList<TShownMessage> FShown;
    // The button that each recorded message returns as if it were pressed.
    int FAnswer = mrOk;
    // All users in run order, so FPersons[i] is the person the form handles at index i.
    QList<int> FPersons;
    QString FYear;

    // Returns the first column of the first row as an int, or -1 when the query fails or returns
    // no row, so that a failure never looks like a count of 0.
    static int Count(const QString &sql)
    {
        QSqlQuery q(Connector().Database());
        if (!q.exec(sql) || !q.next())
            return -1;
        return q.value(0).toInt();
    }
    QStringList Texts() const
    {
        QStringList t;
        for (const auto &m : FShown)
            t << m.Text;
        return t;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QSqlDatabase db = CreateSharedRatingDatabase(FDir.filePath(QStringLiteral("w.db")));
        TUniversitySpec spec;
        spec.Staff = 40;
        // Two years are generated so the form can change year in the middle of a run.
        spec.Years = {QStringLiteral("2017-2018"), QStringLiteral("2018-2019")};
        GenerateUniversity(db, spec);
        FPersons = LoadRunList(TRunKind::rkAllUsers);
        // Captures this, so the runner must be cleared before the object goes away, which
        // cleanupTestCase does.
        SetMessageRunner([this](const TShownMessage &m) {
            FShown << m;
            return FAnswer;
        });
    }
    void cleanupTestCase()
    {
        SetMessageRunner({});
        Connector().Close();
    }
    void init()
    {
        FShown.clear();
        FAnswer = mrOk;
        // Person 777 serves as a marker: the form makes each person current in turn and must
        // restore 777 afterwards.
        CurrentPerson().FPersonID = 777;
        CurrentPerson().AccessType = rlAdmin;
    }

    void stopGuardAndRestore()
    {
        TRatingPanel panel;
        // The panel is passed in so the form can draw the final values on it.
        TfrmCalculate *form = CreateForm<TfrmCalculate>(nullptr, &panel);
        QVERIFY(form->cbTeachYear->count() > 0);
        // The form starts with the last year in its list selected.
        QCOMPARE(form->cbTeachYear->currentIndex(), form->cbTeachYear->count() - 1);
        // The list is replaced with two known years, with 2018-2019 (index 1) selected at the
        // start.
        form->cbTeachYear->clear();
        form->cbTeachYear->addItems({QStringLiteral("2017-2018"), QStringLiteral("2018-2019")});
        form->cbTeachYear->setCurrentIndex(1);
        int runsStarted = 0;
        // Called for each person, while that person is the current one, with the run index and the
        // person id.
        form->OnPerson = [&](int index, int personId) {
            QCOMPARE(CurrentPerson().FPersonID, personId);
            if (index == 0) {
                ++runsStarted;
                QVERIFY(!form->btnOK->isEnabled());
                QVERIFY(!form->Button1->isEnabled());
                // Both start buttons are pressed while the run is going; runsStarted stays at 1,
                // showing that neither starts a second run.
                form->btnOKClick(); // a second start while running is refused
                form->Button1Click();
            }
            if (index == 2)
                form->cbTeachYear->setCurrentIndex(0); // later persons take the new year
            if (index == 9)
                form->btnStop->click();
        };
        form->btnOK->click();
        QCOMPARE(runsStarted, 1);
        // The count of active users covers the whole list, even though the run stops early.
        QCOMPARE(form->lblInfo->text(), QStringLiteral("К-ть активних користувачів:%1").arg(FPersons.size()));
        QCOMPARE(form->lblInfoProcess->text(), QStringLiteral("Обробка запису: 10[PersonID:%1]").arg(FPersons[9]));
        // The completion message appears exactly once and is the last message, so the stop raises
        // no other message after it.
        QCOMPARE(Texts().count(QStringLiteral("Рейтинг перерахований")), 1);
        QCOMPARE(Texts().last(), QStringLiteral("Рейтинг перерахований"));
        QCOMPARE(CurrentPerson().FPersonID, 777);
        QVERIFY(form->btnOK->isEnabled());
        // Persons 1-2 for 2018-2019, 3-10 for 2017-2018, the rest untouched.
        auto rated = [](int person, const char *year) {
            return Count(QStringLiteral("SELECT count(*) FROM REJTING_NPP WHERE Id_Person = %1 AND Teach_years = '%2' "
                                        "AND K_n_m IS NOT NULL").arg(person).arg(QLatin1String(year)));
        };
        // Index 1 falls before the year change, index 5 after it, and index 20 after the stop at
        // index 9; this needs at least 21 persons, which the staff of 40 provides.
        QVERIFY(rated(FPersons[1], "2018-2019") > 0);
        QCOMPARE(rated(FPersons[1], "2017-2018"), 0);
        QVERIFY(rated(FPersons[5], "2017-2018") > 0);
        QCOMPARE(rated(FPersons[5], "2018-2019"), 0);
        QCOMPARE(rated(FPersons[20], "2017-2018"), 0);
        // The panel shows the last person's values, drawn once at the end.
        QCOMPARE(panel.Series1()->count(), 3);
        QVERIFY(!panel.FieldText(QStringLiteral("fc_edtRnpp")).isEmpty());
        // The form is shown and saved as an image only when KELVARO_SCREENSHOTS names a directory.
        if (const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOTS"); !dir.isEmpty()) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            QVERIFY(form->grab().save(QDir(dir).filePath(QStringLiteral("calculate.png"))));
        }
        delete form;
    }

    // A run over the members of a department without a head stops on no warning: each warning is
    // kept and named with its department once, at the end.
    void headlessDepartmentWarnedOnce()
    {
        QSqlQuery q(Connector().Database());
        // Department 99001 gets no member with the head post kind.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP) VALUES (99001, 'Кафедра без завідувача')")));
        // Three members, each with post kind 1 in the headless department.
        for (const int id : {99101, 99102, 99103}) {
            QVERIFY(q.exec(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic) VALUES (%1, 'Без', 'Завідувача', 'Т')")
                               .arg(id)));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO POSADA (Person_ID, Id_DPPU_2, DOSU_1_ID_SP, Actuality) VALUES (%1, 1, 99001, 0)")
                               .arg(id)));
        }
        TSilentRatingSink silent;
        // The collecting sink wraps the silent one; the year callback sets the person, so each
        // collected warning can be tied to its department.
        TCollectingRatingSink sink(silent);
        RunRating(TRunMethod::rmPerPerson, {99101, 99102, 99103}, [&](int, int person) {
            sink.SetPerson(person);
            return QStringLiteral("2018-2019");
        }, sink);
        // Any message shown here appears in the failure report.
        QVERIFY2(FShown.isEmpty(), qPrintable(Texts().join(u'|')));
        const QString summary = sink.Summary();
        // Three persons share one headless department, yet the warning and the department name
        // each occur only once in the summary.
        QCOMPARE(summary.count(RatingTexts::NoHead().trimmed()), 1);
        QCOMPARE(summary.count(QStringLiteral("Кафедра без завідувача")), 1);
        // Persons rated, department and head rows not written.
        QCOMPARE(Count(QStringLiteral("SELECT count(*) FROM REJTING_NPP WHERE Id_Person IN (99101, 99102, 99103)")), 3);
        QCOMPARE(Count(QStringLiteral("SELECT count(*) FROM REJTING_KAF WHERE Id_Person IN (99101, 99102, 99103)")), 0);
    }

    void closeDuringRunStops()
    {
        TfrmCalculate *form = CreateForm<TfrmCalculate>();
        form->show();
        // Closing the form at index 4 stops the run after the fifth person, as the progress label
        // then shows.
        form->OnPerson = [&](int index, int) {
            if (index == 4)
                form->close();
        };
        form->btnOK->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(form->lblInfoProcess->text(), QStringLiteral("Обробка запису: 5[PersonID:%1]").arg(FPersons[4]));
        QCOMPARE(CurrentPerson().FPersonID, 777);
        delete form;
    }

    void onlyAdministratorsOpenTheWindow()
    {
        // The session is marked active, and the login roles are user and head without
        // administrator.
        GetSession().SetActiveSeanse(true);
        CurrentPerson().LoginAccessType = rlUser | rlHeadDepartment;
        // The action is looked up by name and called with a null argument.
        TActionHandlers::Find(QStringLiteral("acCalculate"))(nullptr);
        QCOMPARE(Texts(), QStringList{QStringLiteral("Недостатньо прав для відкриття цього вікна.")});
        // Passes when there are no top-level widgets at all, or when none of them is a
        // TfrmCalculate.
        QVERIFY(QApplication::topLevelWidgets().count() == 0
                || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                                [](QWidget *w) { return qobject_cast<TfrmCalculate *>(w) != nullptr; }));
    }

    void noYearSelected()
    {
        TfrmCalculate *form = CreateForm<TfrmCalculate>();
        // Index -1 leaves no year selected; the click must show only the prompt and send no
        // statement.
        form->cbTeachYear->setCurrentIndex(-1);
        const quint64 before = TQuery::ExecutedStatements();
        form->btnOK->click();
        QCOMPARE(Texts(), QStringList{QStringLiteral("Оберіть навчальний рік")});
        QCOMPARE(TQuery::ExecutedStatements(), before);
        delete form;
    }

    void graphActive_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QList<double>>("slices");
        // When all three fields are zero the chart has no slices. Otherwise it has three: an empty
        // field counts as 0, and a decimal comma is parsed, so "1,5" becomes 1.5.
        QTest::newRow("all zero: no slices") << QStringList{"0", "0", "0"} << QList<double>{};
        QTest::newRow("zero, empty, decimal comma") << QStringList{"0", "", "1,5"} << QList<double>{0, 0, 1.5};
        QTest::newRow("values") << QStringList{"12,25", "3", "0"} << QList<double>{12.25, 3, 0};
    }
    void graphActive()
    {
        QFETCH(QStringList, fields);
        QFETCH(QList<double>, slices);
        TRatingPanel panel;
        panel.SetField(QStringLiteral("fc_edtRnm"), fields[0]);
        panel.SetField(QStringLiteral("fc_edtRni"), fields[1]);
        panel.SetField(QStringLiteral("fc_edtRov"), fields[2]);
        panel.GraphActive();
        // The chart stays visible even when it has no slices.
        QVERIFY(!panel.Chart1()->isHidden());
        QList<double> got;
        for (QPieSlice *s : panel.Series1()->slices())
            got << s->value();
        QCOMPARE(got, slices);
        if (!slices.isEmpty())
            QCOMPARE(panel.Series1()->slices().at(2)->label(), QStringLiteral("організаційно-виховна"));
    }

    void showValuesKeepsEverySlice()
    {
        TRatingPanel panel;
        // With all values at zero, each of the three slices gets 0.00001, so every slice is kept.
        panel.ShowRatingValues(0, 0, 0, 0, 0, 0);
        QCOMPARE(panel.Series1()->count(), 3);
        for (QPieSlice *s : panel.Series1()->slices())
            QCOMPARE(s->value(), 0.00001);
        QCOMPARE(panel.FieldText(QStringLiteral("fc_edtRzk")), QStringLiteral("0"));
        QCOMPARE(panel.Series1()->slices().at(0)->color(), QColor(104, 164, 144));
        // No person or no year: nothing is asked of the server and the panel stays as it was.
        const quint64 before = TQuery::ExecutedStatements();
        // A negative person and an empty year both return before any statement is sent.
        RecalcAndShowRating(-1, QStringLiteral("2018-2019"), &panel);
        RecalcAndShowRating(5, QString(), &panel);
        QCOMPARE(TQuery::ExecutedStatements(), before);
        QCOMPARE(panel.Series1()->count(), 3);
    }

    // The tree tells that it had a person's rating recomputed: the panel shows what the database now
    // holds, for the logged-in person and the current year only. Each field has a name of its own.
    void noticeShowsStoredRating()
    {
        const QString year = GetPeriodGenerator().GetTrainingPeriod();
        const int me = FPersons.first();
        // The role set is saved here and restored at the end, so that later cases keep the
        // administrator set by init.
        const TRoleSet roles = CurrentPerson().AccessType;
        CurrentPerson().FPersonID = me;
        CurrentPerson().AccessType = TRoleSet(rlUser);
        TRatingPanel panel;
        // The panel is preset so that a field still showing 3 proves the two ignored notices
        // changed nothing.
        panel.ShowRatingValues(1, 1, 1, 3, 0, 0);
        QSqlDatabase db = Connector().Database();
        // The stored row is replaced with known values (2.5, 4, 0.25 and 6.75), which the panel
        // must then show with decimal commas.
        ExecOn(db, QStringLiteral("DELETE FROM REJTING_NPP WHERE Id_Person = ? AND Teach_years = ?"), {me, year});
        ExecOn(db, QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R) "
                                  "VALUES (?,?,2.5,4,0.25,6.75)"), {me, year});
        TRatingNotice::Instance().Notify(me + 1000, year); // someone else: nothing to show
        TRatingNotice::Instance().Notify(me, QStringLiteral("2008-2009")); // another year: neither
        QCOMPARE(panel.FieldText(QStringLiteral("fc_edtRnpp")), QStringLiteral("3"));
        TRatingNotice::Instance().Notify(me, year);
        QCOMPARE(panel.FieldText(QStringLiteral("fc_edtRnm")), QStringLiteral("2,5"));
        QCOMPARE(panel.FieldText(QStringLiteral("fc_edtRni")), QStringLiteral("4"));
        QCOMPARE(panel.FieldText(QStringLiteral("fc_edtRov")), QStringLiteral("0,25"));
        QCOMPARE(panel.FieldText(QStringLiteral("fc_edtRnpp")), QStringLiteral("6,75"));
        // The second slice carries the value of R_n_i.
        QCOMPARE(panel.Series1()->slices().at(1)->value(), 4.0);
        // Collecting the six accessible names in a set shows that none of them repeats.
        QSet<QString> names;
        for (const char *f : {"fc_edtRnm", "fc_edtRni", "fc_edtRov", "fc_edtRnpp", "fc_edtRkaf", "fc_edtRzk"})
            names << panel.Field(QLatin1String(f))->accessibleName();
        QCOMPARE(names.size(), 6);
        QVERIFY(!names.contains(QString()));
        CurrentPerson().AccessType = roles;
    }

    void panelViewFollowsRoleSet_data()
    {
        QTest::addColumn<int>("roles");
        QTest::addColumn<bool>("recalculates");
        // Role sets made only of administrator roles refresh nothing; adding the head role, or
        // being a user, makes the button recalculate.
        QTest::newRow("administrator only") << int(rlAdmin) << false;
        QTest::newRow("methodology administrator only") << int(rlAdminNMV) << false;
        QTest::newRow("administrator and head") << int(rlAdmin | rlHeadDepartment) << true;
        QTest::newRow("user") << int(rlUser) << true;
    }
    void panelViewFollowsRoleSet()
    {
        QFETCH(int, roles);
        QFETCH(bool, recalculates);
        CurrentPerson().FPersonID = FPersons[3];
        CurrentPerson().AccessType = TRoleSet::fromInt(roles);
        TRatingPanel panel;
        // A placeholder, so the check below can see whether PanelView cleared the field or the
        // recalculation filled it.
        panel.SetField(QStringLiteral("fc_edtRnm"), QStringLiteral("x"));
        const quint64 before = TQuery::ExecutedStatements();
        panel.RefreshButton()->click();
        QVERIFY(panel.RefreshButton()->isEnabled());
        QCOMPARE(TQuery::ExecutedStatements() > before, recalculates);
        panel.PanelView();
        QVERIFY(!panel.Panel2()->isHidden());
        // The field is empty exactly when the role set does not recalculate.
        QCOMPARE(panel.FieldText(QStringLiteral("fc_edtRnm")).isEmpty(), !recalculates);
        QVERIFY(FShown.isEmpty());
    }

    void screenshot()
    {
        TRatingPanel panel;
        panel.resize(400, 600);
        panel.ShowRatingValues(46.5, 31.25, 17.2, 94.95, 24, 47.2);
        panel.Panel2()->show();
        panel.SetHeadFieldsVisible(true);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // A short wait lets the panel finish painting before it is grabbed.
        QTest::qWait(50);
        if (const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOTS"); !dir.isEmpty())
            QVERIFY(panel.grab().save(QDir(dir).filePath(QStringLiteral("rating-panel.png"))));
        QCOMPARE(panel.FieldText(QStringLiteral("fc_edtRov")), QStringLiteral("17,2"));
    }

    // The deletions reach the panel only through the notice: a cleared category shows the rating the
    // deletion had recomputed, a deletion of everything empties the fields and hides the pie, and a
    // notice about somebody else leaves the panel alone.
    void deletionsReachThePanelThroughTheNotice()
    {
        // FPersons[5] was rated by stopGuardAndRestore, which ran earlier, and still has NAVMET
        // records.
        const int p = FPersons[5];
        CurrentPerson().FPersonID = p;
        CurrentPerson().AccessType = rlUser;
        const QString navmet = QStringLiteral("SELECT count(*) FROM NAVMET WHERE Person_ID = %1").arg(p);
        QVERIFY(Count(navmet) > 0);
        TRatingPanel panel;
        panel.ShowRatingValues(9, 9, 9, 27, 9, 9);
        // Both notices concern person p + 1, so the preset value 9 must stay in place.
        TRatingNotice::Instance().NotifyDeleted(p + 1);
        TRatingNotice::Instance().NotifyCleared(p + 1, GetPeriodGenerator().GetTrainingPeriod());
        QCOMPARE(panel.FieldText(QStringLiteral("fc_edtRnm")), QStringLiteral("9"));

        // After the clear, the NAVMET count without any year filter falls to 0, and the panel
        // shows the recomputed 0 that the notice carried.
        QVERIFY(ClearCategoryWork(TWorkCategory::wcNavMet));
        QCOMPARE(Count(navmet), 0);
        QCOMPARE(panel.FieldText(QStringLiteral("fc_edtRnm")), QStringLiteral("0"));
        QVERIFY(!panel.FieldText(QStringLiteral("fc_edtRnpp")).isEmpty());
        QVERIFY(!panel.Chart1()->isHidden());
        QVERIFY(FShown.isEmpty()); // the sum was recomputed, not removed

        // Deleting everything empties all six fields and hides the chart.
        QVERIFY(DeleteAllPersonData());
        for (const char *f : {"fc_edtRnm", "fc_edtRni", "fc_edtRov", "fc_edtRnpp", "fc_edtRkaf", "fc_edtRzk"})
            QVERIFY2(panel.FieldText(QLatin1String(f)).isEmpty(), f);
        QVERIFY(panel.Chart1()->isHidden());
    }

    void deletionRollsBackOnFailure()
    {
        // A different person is used here, so the deletions in the previous case do not interfere.
        const int p = FPersons[6];
        const QString navmet = QStringLiteral("SELECT count(*) FROM NAVMET WHERE Person_ID = %1").arg(p);
        const int records = Count(navmet);
        QVERIFY(records > 0);
        QSqlDatabase db = Connector().Database();
        // Renaming the table makes the statement on OPORGVYX fail; the unchanged NAVMET count then
        // shows that the earlier steps of the deletion were undone.
        ExecOn(db, QStringLiteral("ALTER TABLE OPORGVYX RENAME TO OPORGVYX_away"));
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, DeletePersonRecords(p, true));
        QCOMPARE(Count(navmet), records);
        ExecOn(db, QStringLiteral("ALTER TABLE OPORGVYX_away RENAME TO OPORGVYX"));

        // Through the main-window action: "No" keeps everything, "Yes" deletes every year of that person only.
        CurrentPerson().FPersonID = p;
        // Counted first, so the check can show that the action deleted no other person's records.
        const int others = Count(QStringLiteral("SELECT count(*) FROM NAVMET WHERE Person_ID <> %1").arg(p));
        FAnswer = mrNo;
        TActionHandlers::Find(QStringLiteral("acDeleteAll"))(nullptr);
        QCOMPARE(Count(navmet), records);
        FAnswer = mrYes;
        TActionHandlers::Find(QStringLiteral("acDeleteAll"))(nullptr);
        QCOMPARE(Count(navmet), 0);
        QCOMPARE(Count(QStringLiteral("SELECT count(*) FROM REJTING_NPP WHERE Id_Person = %1").arg(p)), 0);
        QCOMPARE(Count(QStringLiteral("SELECT count(*) FROM NAVMET WHERE Person_ID <> %1").arg(p)), others);
        QCOMPARE(Texts().last(), QStringLiteral("Ваші записи були успішно видалені"));
    }

    void clearRatingValuesWithoutRating()
    {
        // Person 99999 has no rating, so the action stops after the confirmation.
        CurrentPerson().FPersonID = 99999;
        FAnswer = mrYes;
        TActionHandlers::Find(QStringLiteral("Action33"))(nullptr);
        // The confirmation, the notice that no rating has been computed and the failure message
        // are each shown once, in this order.
        QCOMPARE(Texts(), (QStringList{
                              QStringLiteral("Ви дійсно бажаєте видалити рейтингові значення - R, R-кафедри, R-завідувача кафедри?"),
                              QStringLiteral("Видалення є неможливе, рейтинг не обраховано"),
                              QStringLiteral("Записи не вдалось видалити")}));
    }
};

QTEST_MAIN(TestRatingWindow)
#include "tst_ratingwindow.moc"
