// The administrators' corrections (unloading coefficients, site-support points) and the
// professional-training dictionary, through their windows on a small fixture.
#include "access/person.h"
#include "auxiliary/corrections.h"
#include "auxiliary/frmkunloading.h"
#include "auxiliary/frmpriemkomis.h"
#include "auxiliary/frmproftraining.h"
#include "auxiliary/proftraining.h"
#include "auxiliary/frmsupportsitepoints.h"
#include "auxiliary/frmsuprovsite.h"
#include "auxiliary/querygrid.h"
#include "common/testdb.h"
#include "common/testsql.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "ui/messagedialog.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Registers std::optional<QVariant> so a QTest data column can hold three states: no value (text
// refused), a null QVariant (blank box) or a number.
Q_DECLARE_METATYPE(std::optional<QVariant>)

namespace {

// The current training period from the period generator. The fixture rows and the texts the
// windows are expected to show both use it, so they always agree.
QString Year() { return GetPeriodGenerator().GetTrainingPeriod(); }

} // namespace

class TestCorrections : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Every message the code under test would have shown, collected by the runner installed in
    // initTestCase. It is cleared in init so each test counts only its own messages.
    QList<TShownMessage> FMessages;
    // The button each captured message "returns". It is reset to mrYes before every test, and a
    // test sets it before the action that asks.
    int FAnswer = mrYes;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        // Replaces the dialogs: the message is recorded and FAnswer is returned at once, so
        // nothing blocks and each test picks the reply in advance.
        SetMessageRunner([this](const TShownMessage &m) {
            FMessages << m;
            return FAnswer;
        });
        // Sets the current person to rlAdmin and marks the session active before any window is
        // created in the tests.
        CurrentPerson().LoginAccessType = rlAdmin;
        GetSession().SetActiveSeanse(true);
        // Department 9001 is the one professionalTrainingSave picks by this name.
        // professionalTrainingRefusesPlaceholder also passes it as the valid department.
        ExecSql(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP) VALUES (9001, 'Кафедра тестова')"));
        // Two persons rated this year (one with a surname found only in its middle), one not rated.
        const struct {
            int id;
            const char *surname;
            bool rated;
        } people[] = {{9101, "Коваленко", true}, {9102, "Антоненко", true}, {9103, "Ковалишин", false}};
        for (const auto &p : people) {
            ExecSql(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic) VALUES (:p0, :p1, 'Іван', 'Іванович')"),
                 {p.id, QString::fromUtf8(p.surname)});
            // Every post has Actuality 0, and the site list expects all three persons, so such
            // posts count as current there.
            ExecSql(QStringLiteral("INSERT INTO POSADA (Person_ID, DOSU_1_ID_SP, Actuality) VALUES (:p0, 9001, 0)"), {p.id});
            // Only rated persons get a rating row for Year(). The coefficient list finds persons
            // through this table, so 9103 never appears in it.
            if (p.rated)
                ExecSql(QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R) VALUES (:p0, :p1, 10)"), {p.id, Year()});
        }
    }
    void cleanupTestCase() { Connector().Close(); }
    void init()
    {
        FMessages.clear();
        FAnswer = mrYes;
    }

    void boxTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QVariant>>("coefficient");
        QTest::addColumn<double>("points");
        // Blank text gives a present but null coefficient and 0 points. "1,2,3" gives no
        // coefficient at all (refused), yet still 0 points.
        QTest::newRow("blank") << QStringLiteral("  ") << std::optional<QVariant>(QVariant()) << 0.0;
        QTest::newRow("comma") << QStringLiteral("0,5") << std::optional<QVariant>(0.5) << 0.5;
        QTest::newRow("point") << QStringLiteral("1.25") << std::optional<QVariant>(1.25) << 1.25;
        QTest::newRow("no number") << QStringLiteral("1,2,3") << std::optional<QVariant>() << 0.0;
    }
    // The check goes presence, then nullness, then number. This keeps "refused", "blank" and
    // "zero" apart, which a single comparison of the values could blur.
    void boxTexts()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QVariant>, coefficient);
        QFETCH(double, points);
        const auto got = TCorrectionStore::CoefficientFromText(text);
        QCOMPARE(got.has_value(), coefficient.has_value());
        if (got) {
            QCOMPARE(got->isNull(), coefficient->isNull());
            if (!got->isNull())
                QCOMPARE(got->toDouble(), coefficient->toDouble());
        }
        QCOMPARE(TCorrectionStore::PointsFromText(text), points);
    }

    void personSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rated");   // the coefficient list: this year's rating rows only
        QTest::addColumn<QStringList>("current"); // the site list: every current post
        QTest::newRow("empty box lists nobody") << QString() << QStringList() << QStringList();
        // "Ковал" matches the start of two surnames, but Ковалишин has no rating row, so only the
        // site list shows it.
        QTest::newRow("start of the surname") << QStringLiteral("Ковал") << QStringList{"Коваленко Іван Іванович"}
                                              << QStringList{"Ковалишин Іван Іванович", "Коваленко Іван Іванович"};
        QTest::newRow("middle of the surname") << QStringLiteral("енко")
                                               << QStringList{"Антоненко Іван Іванович", "Коваленко Іван Іванович"}
                                               << QStringList{"Антоненко Іван Іванович", "Коваленко Іван Іванович"};
    }
    void personSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rated);
        QFETCH(QStringList, current);
        // Reads column 1 of every grid row and sorts, so the grid's own row order does not matter.
        // The expected "rated" lists are already written sorted; "current" is sorted below because
        // its data rows are not.
        auto names = [](TfrmPersonSearch &w) {
            QStringList list;
            TQueryGrid *g = w.grdPersons;
            for (int r = 0; r < g->model()->rowCount(); ++r)
                list << g->model()->index(r, 1).data().toString();
            list.sort();
            return list;
        };
        std::sort(current.begin(), current.end());
        std::unique_ptr<TfrmPriemKomis> komis(CreateForm<TfrmPriemKomis>());
        komis->mc_edtFIO->setText(text);
        komis->Search();
        QCOMPARE(names(*komis), rated);
        // The count label and the coefficient action follow the number of rows found. For example,
        // "енко" gives "Кількість: 2" with the action enabled, and an empty box gives "Кількість:
        // 0" with it disabled.
        QCOMPARE(komis->lblCount->text(), QStringLiteral("Кількість: %1").arg(rated.size()));
        QCOMPARE(komis->acSetKoef->isEnabled(), !rated.isEmpty());
        std::unique_ptr<TfrmSuprovSite> site(CreateForm<TfrmSuprovSite>());
        site->mc_edtFIO->setText(text);
        site->Search();
        QCOMPARE(names(*site), current);
    }

    // The editor is run by the list window as the user would: load, type, save; the rating is
    // recomputed afterwards and must keep the coefficients.
    void coefficientsSaveAndSurviveRecalculation()
    {
        // Gives 9101 loaded values to show: NM 2 and NI 3, with OV left NULL. The editor therefore
        // shows "2|3|".
        ExecSql(QStringLiteral("UPDATE REJTING_NPP SET Kpk_nm = 2, Kpk_ni = 3 WHERE Id_Person = 9101"));
        std::unique_ptr<TfrmPriemKomis> w(CreateForm<TfrmPriemKomis>());
        w->mc_edtFIO->setText(QStringLiteral("Коваленко"));
        w->Search();
        QString shownBefore;
        // Stands in for the modal editor. It loads, records the three boxes, and retypes NI
        // unchanged; Save must then stay disabled. If Save is enabled, it returns 0 without saving
        // and the checks below fail. Otherwise it clears NM (stored as NULL) and types "0,75" for
        // OV with a comma decimal.
        TfrmPriemKomis::SetEditorRunner([&](TfrmKUnloading *e) {
            e->FormShow();
            shownBefore = e->edtNM->text() + QLatin1Char('|') + e->edtNI->text() + QLatin1Char('|') + e->edtOV->text();
            e->edtNI->setText(e->edtNI->text()); // the loaded value typed again: nothing to save
            if (e->acSave->isEnabled())
                return 0;
            e->edtNM->clear();
            e->edtOV->setText(QStringLiteral("0,75"));
            return e->Save() ? 1 : 0;
        });
        w->SetKoef();
        // Restores the default editor run so no other test goes through this lambda.
        TfrmPriemKomis::SetEditorRunner({});
        QCOMPARE(shownBefore, QStringLiteral("2|3|"));
        TQuery q(QStringLiteral("SELECT Kpk_nm, Kpk_ni, Kpk_ov FROM REJTING_NPP WHERE Id_Person = 9101"));
        q.Open();
        // One row for the person shows the save updated the rating row in place rather than adding
        // one.
        QCOMPARE(q.RecordCount(), 1);
        QVERIFY(q.Field(0).isNull());
        QCOMPARE(q.Field(1).toDouble(), 3.0);
        QCOMPARE(q.Field(2).toDouble(), 0.75);
        QCOMPARE(q.Field(2).metaType().id(), QMetaType::Double); // stored as a number, not as text
        // The list shows what was written.
        QCOMPARE(w->grdPersons->CurrentValue(QStringLiteral("Kpk_ov")).toDouble(), 0.75);
    }

    void coefficientThatIsNoNumberIsRefused()
    {
        std::unique_ptr<TfrmKUnloading> e(CreateForm<TfrmKUnloading>());
        // PersonId must be set before FormShow, which loads that person's values into the boxes.
        e->PersonId = 9102;
        e->FormShow();
        e->edtNM->setText(QStringLiteral("1,2,3"));
        // Text with no number makes Save return false after exactly one message. Kpk_nm of 9102,
        // never set in the fixture, stays NULL.
        QVERIFY(!e->Save());
        QCOMPARE(FMessages.size(), 1);
        QVERIFY(ScalarSql(QStringLiteral("SELECT Kpk_nm FROM REJTING_NPP WHERE Id_Person = 9102")).isNull());
    }

    void closingWithChangesAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        // mrYes writes and closes, mrNo closes without writing, and mrCancel leaves the window
        // open with nothing written.
        QTest::newRow("yes saves") << int(mrYes) << true << true;
        QTest::newRow("no discards") << int(mrNo) << true << false;
        QTest::newRow("cancel stays") << int(mrCancel) << false << false;
    }
    void closingWithChangesAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        // Emptied first so the count after closing reflects only this close. It also makes 9102 a
        // person with no row, whose box shows "0".
        ExecSql(QStringLiteral("DELETE FROM SupportSite"));
        std::unique_ptr<TfrmSupportSitePoints> e(CreateForm<TfrmSupportSitePoints>());
        e->PersonId = 9102;
        // Showing the window is enough for the boxes to be filled, without calling FormShow.
        e->show();
        QCOMPARE(e->edtSI->text(), QStringLiteral("0"));
        QCOMPARE(e->fc_edtTeachYear->text(), Year());
        // A change is needed, so closing has something to ask about: exactly one question is
        // expected.
        e->edtSC->setText(QStringLiteral("4,5"));
        FAnswer = answer;
        e->acClose->trigger();
        QCOMPARE(FMessages.size(), 1);
        QCOMPARE(FMessages[0].Text, QStringLiteral("Зберегти змінені дані?"));
        QCOMPARE(e->isVisible(), !closed);
        QCOMPARE(ScalarSql(QStringLiteral("SELECT COUNT(*) FROM SupportSite WHERE PersonId = 9102")).toInt(), saved ? 1 : 0);
        // The window is hidden explicitly, because in the cancel case it is still visible when the
        // test ends.
        e->hide();
    }

    void sitePointsOneRowPerPersonAndYear()
    {
        ExecSql(QStringLiteral("DELETE FROM SupportSite"));
        // The second save for the same person and year replaces the first values, so one row
        // remains with CafSitePoint 5.5.
        TCorrectionStore::SaveSitePoints(9101, Year(), {1, 2, 3});
        TCorrectionStore::SaveSitePoints(9101, Year(), {0, 5.5, 0});
        TQuery q(QStringLiteral("SELECT InstSitePoint, CafSitePoint, ThemSitePoint FROM SupportSite WHERE PersonId = 9101"));
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.Field(1).toDouble(), 5.5);
        // A second row for the same person and year cannot arise, whoever writes it.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError,
                                 ExecSql(QStringLiteral("INSERT INTO SupportSite (PersonId, TeachYears) VALUES (9101, :p0)"), {Year()}));
        // A cleared box saves 0.
        std::unique_ptr<TfrmSupportSitePoints> e(CreateForm<TfrmSupportSitePoints>());
        e->PersonId = 9101;
        e->FormShow();
        // The stored 5.5 is shown with a comma decimal.
        QCOMPARE(e->edtSC->text(), QStringLiteral("5,5"));
        e->edtSC->clear();
        // A cleared site box is saved as 0, unlike a cleared coefficient box, which is stored as
        // NULL.
        QVERIFY(e->Save());
        QCOMPARE(ScalarSql(QStringLiteral("SELECT CafSitePoint FROM SupportSite WHERE PersonId = 9101")).toDouble(), 0.0);
    }

    void removingPastYearAsksCurrentDoesNot()
    {
        ExecSql(QStringLiteral("DELETE FROM SupportSite"));
        // One past-year row and one current-year row for 9101. The test relies on Year() differing
        // from '2015-2016'.
        ExecSql(QStringLiteral("INSERT INTO SupportSite (PersonId, TeachYears, InstSitePoint) VALUES (9101, '2015-2016', 1)"));
        ExecSql(QStringLiteral("INSERT INTO SupportSite (PersonId, TeachYears, InstSitePoint) VALUES (9101, :p0, 2)"), {Year()});
        std::unique_ptr<TfrmSuprovSite> w(CreateForm<TfrmSuprovSite>());
        w->mc_edtFIO->setText(QStringLiteral("Коваленко"));
        w->Search();
        QCOMPARE(w->grdPoints->RowCount(), 2);
        // Finds the row whose column 4 holds the year and makes it current through its column-1
        // index. Remove acts on the current row.
        auto selectYear = [&](const QString &year) {
            for (int r = 0; r < w->grdPoints->model()->rowCount(); ++r)
                if (w->grdPoints->model()->index(r, 4).data().toString() == year)
                    w->grdPoints->setCurrentIndex(w->grdPoints->model()->index(r, 1));
        };
        selectYear(QStringLiteral("2015-2016"));
        // Answering mrNo to the question keeps both rows. The second Remove, answered mrYes,
        // deletes the past-year row.
        FAnswer = mrNo;
        w->Remove();
        QCOMPARE(FMessages.size(), 1);
        QCOMPARE(FMessages[0].Text, QStringLiteral("Ви дійсно бажаєте видалити запис за 2015-2016 нівчальний рік"));
        QCOMPARE(w->grdPoints->RowCount(), 2);
        FAnswer = mrYes;
        w->Remove();
        QCOMPARE(w->grdPoints->RowCount(), 1);
        FMessages.clear();
        // The current-year row is removed without any question. With the grid empty, the remove
        // action is disabled.
        selectYear(Year());
        w->Remove();
        QVERIFY(FMessages.isEmpty());
        QCOMPARE(w->grdPoints->RowCount(), 0);
        QVERIFY(!w->actRemove->isEnabled());
    }

    void professionalTrainingSave()
    {
        // Emptied so the grid counts below depend only on this test's saves.
        ExecSql(QStringLiteral("DELETE FROM _RT_ProfessionalTraining"));
        std::unique_ptr<TForm29> w(CreateForm<TForm29>());
        w->show();
        // The specialty and direction boxes stay disabled until a level radio button is chosen.
        // They are already filled, as checked after the refused save.
        QVERIFY(!w->cbSpecialty->isEnabled() && !w->cbDirection->isEnabled());
        w->cbDepartment->setCurrentIndex(w->cbDepartment->findText(QStringLiteral("Кафедра тестова")));
        QVERIFY(w->cbDepartment->currentIndex() >= 0);
        // No level chosen: the warning, nothing written.
        w->Save();
        QCOMPARE(FMessages.size(), 1);
        QCOMPARE(FMessages[0].Text, QStringLiteral("Збереження є неможливим, існують пусті обов’язкові поля"));
        QCOMPARE(ScalarSql(QStringLiteral("SELECT COUNT(*) FROM _RT_ProfessionalTraining")).toInt(), 0);
        QVERIFY(w->cbSpecialty->count() > 0 && w->cbDirection->count() > 0);
        w->rbSpecialist->setChecked(true);
        // The specialist level enables only the specialty box; bachelor, chosen later, is the one
        // that uses the direction box.
        QVERIFY(w->cbSpecialty->isEnabled() && !w->cbDirection->isEnabled());
        w->cbSpecialty->setCurrentIndex(0);
        w->Save();
        w->Save(); // the same entry twice is allowed
        w->rbBachelor->setChecked(true);
        w->cbDirection->setCurrentIndex(0);
        w->Save();
        QCOMPARE(FMessages.last().Text, QStringLiteral("Дані були успішно записані"));
        // Two specialty rows come from the repeated specialist save and one direction row from the
        // bachelor save. That gives the three distinct keys checked below.
        QCOMPARE(w->grdSpecialties->RowCount(), 2);
        QCOMPARE(w->grdDirections->RowCount(), 1);
        // Keys are the database's: the first row ever saved gets 1.
        QCOMPARE(ScalarSql(QStringLiteral("SELECT MIN(Id_RT_PT) FROM _RT_ProfessionalTraining")).toInt(), 1);
        QCOMPARE(ScalarSql(QStringLiteral("SELECT COUNT(DISTINCT Id_RT_PT) FROM _RT_ProfessionalTraining")).toInt(), 3);
        // The dictionaries' placeholder is offered in no drop-down.
        for (QComboBox *box : {w->cbDepartment, w->cbSpecialty, w->cbDirection})
            QCOMPARE(box->findText(QStringLiteral("-= Не визначено =-")), -1);
        w->hide();
    }

    // The store itself refuses the placeholder (identifier -1), whatever window calls it.
    void professionalTrainingRefusesPlaceholder_data()
    {
        QTest::addColumn<int>("department");
        QTest::addColumn<bool>("bachelor");
        QTest::addColumn<int>("entry");
        // Each row puts -1 into one argument at a time, keeping 9001 as the department where it is
        // not the one being tested.
        QTest::newRow("placeholder direction") << 9001 << true << -1;
        QTest::newRow("placeholder specialty") << 9001 << false << -1;
        QTest::newRow("placeholder department") << -1 << true << 1;
    }
    void professionalTrainingRefusesPlaceholder()
    {
        QFETCH(int, department);
        QFETCH(bool, bachelor);
        QFETCH(int, entry);
        // The shipped dictionaries carry the placeholder row, so a foreign key would not stop it.
        QCOMPARE(ScalarSql(QStringLiteral("SELECT COUNT(*) FROM DNROK WHERE Id_DNROK = -1")).toInt(), 1);
        const int before = ScalarSql(QStringLiteral("SELECT COUNT(*) FROM _RT_ProfessionalTraining")).toInt();
        // Add must throw before writing anything, as the unchanged row count confirms.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError,
                                 TProfTrainingStore::Add(department,
                                                         bachelor ? TTrainingLevel::tlBachelor : TTrainingLevel::tlSpecialistMaster,
                                                         entry));
        QCOMPARE(ScalarSql(QStringLiteral("SELECT COUNT(*) FROM _RT_ProfessionalTraining")).toInt(), before);
    }
};

QTEST_MAIN(TestCorrections)
#include "tst_corrections.moc"
