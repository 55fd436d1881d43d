// The record views as a staff member meets them: the numbered list, hand correction, deletion,
// and the visibility window, on a fresh embedded database with a few records of two persons.
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "activities/recordviews/frmbaseviewedit.h"
#include "activities/recordviews/frmconfirmmerovit.h"
#include "activities/recordviews/gridmodel.h"
#include "activities/recordviews/recordviews.h"
#include "common/testdb.h"
#include "common/testsql.h"
#include "db/connector.h"
#include "db/errors.h"
#include "ui/infowindow.h"
#include "ui/messagedialog.h"
#include "db/serverinfo.h"
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {
// Person keys used for inserted rows; init makes Me the current person, while Other's rows must
// never appear in or be changed through Me's views.
const int Me = 10;
const int Other = 11;
} // namespace

class TestRecordViews : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Teaching period read in initTestCase; Insert uses it when no year is given.
    QString FYear;
    // Every message passed to the message runner since the last init, in the order shown.
    QList<TShownMessage> FShown;
    QList<int> FAnswers; // answers to the next dialogs, in order; OK/Yes when none is left

    // Runs the query on the connector's database and returns the first column. On a failed or
    // empty query it returns a text naming the SQL, so string comparisons show the query; as a
    // number that text converts to 0.
    static QVariant Scalar(const QString &sql)
    {
        QSqlQuery q(Connector().Database());
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<error: %1>").arg(sql);
        return q.value(0);
    }
    // A record of the current teaching year; pastDay: entered before today (drawn as a past record).
    int Insert(const QString &table, int person, const QString &work, bool pastDay, QVariant result = 1.5,
               int isMerovit = 0, const QString &year = {})
    {
        QSqlQuery q(Connector().Database());
        // Time is fixed at 2 and Quantity at 1. The editing test relies on Time staying 2 after a
        // hand correction.
        q.prepare(QStringLiteral("INSERT INTO %1 (Teach_years, Person_ID, Work_kind, Time, Quantity, Result, "
                                 "Date_system, IsMerovit) VALUES (?, ?, ?, 2, 1, ?, ?, ?)")
                      .arg(table));
        q.addBindValue(year.isEmpty() ? FYear : year);
        q.addBindValue(person);
        q.addBindValue(work);
        q.addBindValue(result);
        // Past records get a fixed 2020 timestamp and current ones get the present time;
        // rowColours depends on this split.
        q.addBindValue(pastDay ? QStringLiteral("2020-01-15 10:00:00")
                               : QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        q.addBindValue(isMerovit);
        if (!q.exec())
            qFatal("insert failed");
        return q.lastInsertId().toInt();
    }
    // Empties the three record tables before each test; the results of the DELETE statements are
    // not checked.
    void Clear()
    {
        QSqlQuery q(Connector().Database());
        for (const char *t : {"NAVMET", "ORGVYX", "NAUINOV"})
            q.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    QStringList Texts() const
    {
        QStringList t;
        for (const auto &m : FShown)
            t << m.Text;
        return t;
    }
    // Rank column of every row in model order; deleting compares it to check renumbering.
    static QStringList Ranks(TfrmBaseView *form)
    {
        QStringList r;
        for (int row = 0; row < form->Model()->rowCount(); ++row)
            r << form->Model()->FieldValue(row, QStringLiteral("rank")).toString();
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        FYear = GetPeriodGenerator().GetTrainingPeriod();
        QVERIFY(TPeriodGenerator::IsTeachYear(FYear));
        // Answers each message with the next queued answer. When none is left, it answers Yes if
        // that button is offered and OK otherwise, so tests only queue answers they care about.
        SetMessageRunner([this](const TShownMessage &m) {
            FShown << m;
            return FAnswers.isEmpty() ? (m.Buttons.contains(QStringLiteral("Yes")) ? mrYes : mrOk)
                                      : FAnswers.takeFirst();
        });
        // Modal dialogs return 0 at once instead of blocking; single tests swap in a runner that
        // inspects the dialog.
        SetModalRunner([](QDialog *) { return 0; });
    }
    void cleanupTestCase()
    {
        // Resets the runners and the clock source so nothing set here outlives this test class.
        SetModalRunner({});
        SetMessageRunner({});
        TfrmBaseViewEdit::SetNowSource({});
        Connector().Close();
    }
    void init()
    {
        // Each test starts with empty tables, no messages or queued answers, and Me as the current
        // person with a full name.
        Clear();
        FShown.clear();
        FAnswers.clear();
        CurrentPerson().Clear();
        CurrentPerson().FPersonID = Me;
        CurrentPerson().FLastName = QStringLiteral("Коваленко");
        CurrentPerson().FFirstName = QStringLiteral("Олена");
        CurrentPerson().FMiddleName = QStringLiteral("Петрівна");
    }

    // The kind trees and the main window open the windows with their titles and the person's rows.
    // Every grid shows dates and fractions in the program's one Ukrainian form, however the engine
    // hands them over; what only looks like a date stays as typed.
    void displayTextInOneLocale_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("typed date") << QVariant(QDate(2026, 12, 13)) << QStringLiteral("13.12.2026");
        // Text dates in ISO form are parsed and shown as day.month.year, both with and without a
        // midnight time part.
        QTest::newRow("ISO text date") << QVariant(QStringLiteral("2026-12-13")) << QStringLiteral("13.12.2026");
        QTest::newRow("ISO date at midnight") << QVariant(QStringLiteral("2026-12-13T00:00:00")) << QStringLiteral("13.12.2026");
        QTest::newRow("date time") << QVariant(QDateTime(QDate(2026, 12, 13), QTime(0, 0))) << QStringLiteral("13.12.2026");
        // Fractions use a decimal comma: 0.75 is shown as 0,75.
        QTest::newRow("fraction") << QVariant(0.75) << QStringLiteral("0,75");
        // Text that only starts like a date, or a date with an impossible month and day, is shown
        // unchanged.
        QTest::newRow("text like a date") << QVariant(QStringLiteral("2026-12-13 junk")) << QStringLiteral("2026-12-13 junk");
        QTest::newRow("impossible date") << QVariant(QStringLiteral("2026-13-45")) << QStringLiteral("2026-13-45");
    }
    void displayTextInOneLocale()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QCOMPARE(DisplayText(value, TColumnKind::ckText), shown);
    }

    void openingWindows_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("title");
        QTest::newRow("NAVMET") << int(TCategory::NavMet) << "NAVMET" << "Перегляд обліку навчально-методичної роботи";
        QTest::newRow("ORGVYX") << int(TCategory::OrgVyx) << "ORGVYX" << "Перегляд обліку органічно-виховної роботи";
        QTest::newRow("NAUINOV") << int(TCategory::NauiNov) << "NAUINOV" << "Перегляд обліку науково-іноваційної роботи";
    }
    void openingWindows()
    {
        QFETCH(int, category);
        QFETCH(QString, table);
        QFETCH(QString, title);
        // Four rows, of which only Me's two rows of the current year are expected, in insertion
        // order. Other's row and last year's row must be left out.
        Insert(table, Me, QStringLiteral("Моя робота"), true);
        Insert(table, Me, QStringLiteral("Друга"), false);
        Insert(table, Other, QStringLiteral("Чужа"), true);
        Insert(table, Me, QStringLiteral("Минулого року"), true, 1, 0, TPeriodGenerator::PreviousPeriod(FYear));
        QString shownTitle;
        QStringList works;
        // The runner reads the title and rows while the view is still open as a dialog, before it
        // would be shown. It is reset to the plain runner right after.
        SetModalRunner([&](QDialog *d) {
            auto *form = static_cast<TfrmBaseView *>(d);
            shownTitle = form->windowTitle();
            for (int row = 0; row < form->Model()->rowCount(); ++row)
                works << form->Model()->FieldValue(row, QStringLiteral("Work_kind")).toString();
            return 0;
        });
        ShowRecordView(static_cast<TCategory>(category), nullptr);
        SetModalRunner([](QDialog *) { return 0; });
        QCOMPARE(shownTitle, title);
        QCOMPARE(works, (QStringList{QStringLiteral("Моя робота"), QStringLiteral("Друга")}));
    }
    void merovitAction()
    {
        QVERIFY(TActionHandlers::Has(QStringLiteral("actMerovit")));
        QString shownTitle;
        SetModalRunner([&](QDialog *d) { shownTitle = d->windowTitle(); return 0; });
        // The action handler is looked up by name and called with no parent window.
        TActionHandlers::Find(QStringLiteral("actMerovit"))(nullptr);
        SetModalRunner([](QDialog *) { return 0; });
        QCOMPARE(shownTitle, QStringLiteral("Видимість опису інформаційного ресурсу в сисемі \"Меровіт\""));
    }

    void emptyListDisablesActions()
    {
        std::unique_ptr<TfrmNMViewEdit> form(CreateView<TfrmNMViewEdit>());
        QVERIFY(form->qryInfo.Active());
        QCOMPARE(form->Model()->rowCount(), 0);
        // With no rows, every action that needs a current record is disabled and only Refresh
        // stays enabled.
        for (QAction *a : {form->acEdit, form->acSave, form->acCancel, form->acDelete})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(form->acRefresh->isEnabled());

        Insert(QStringLiteral("NAVMET"), Me, QStringLiteral("Робота"), true);
        // After reloading one row, Edit and Delete are enabled. Save, Cancel and the result field
        // become enabled only in edit mode.
        form->Refresh();
        QVERIFY(form->acEdit->isEnabled());
        QVERIFY(form->acDelete->isEnabled());
        QVERIFY(!form->acSave->isEnabled());
        QVERIFY(!form->acCancel->isEnabled());
        QVERIFY(!form->edtResult->isEnabled());
        form->Edit();
        QVERIFY(!form->acEdit->isEnabled());
        QVERIFY(form->acSave->isEnabled());
        QVERIFY(form->acCancel->isEnabled());
        QVERIFY(form->edtResult->isEnabled());
        // In edit mode the edit button carries the Cancel action.
        QCOMPARE(form->btnEdit->defaultAction(), form->acCancel);
    }

    void refreshKeepsRank_data()
    {
        QTest::addColumn<bool>("removeFirst");
        QTest::addColumn<QString>("expectedRank");
        // The cursor stays on rank 3 when a fourth record is added. It falls back to the first row
        // when deleting the first record leaves only ranks 1 and 2.
        QTest::newRow("a record added: same number") << false << "3";
        QTest::newRow("number gone: first row") << true << "1";
    }
    void refreshKeepsRank()
    {
        QFETCH(bool, removeFirst);
        QFETCH(QString, expectedRank);
        const int first = Insert(QStringLiteral("ORGVYX"), Me, QStringLiteral("Перша"), true);
        Insert(QStringLiteral("ORGVYX"), Me, QStringLiteral("Друга"), true);
        Insert(QStringLiteral("ORGVYX"), Me, QStringLiteral("Третя"), true);
        std::unique_ptr<TfrmOVViewEdit> form(CreateView<TfrmOVViewEdit>());
        QCOMPARE(form->CurrentRow(), 0);
        // Row index 2 is the third record, which has rank 3.
        form->SetCurrentRow(2);
        QCOMPARE(form->CurrentValue(QStringLiteral("rank")).toString(), QStringLiteral("3"));
        if (removeFirst)
            QVERIFY(QSqlQuery(Connector().Database()).exec(QStringLiteral("DELETE FROM ORGVYX WHERE Id_ORGVYX = %1").arg(first)));
        else
            Insert(QStringLiteral("ORGVYX"), Me, QStringLiteral("Четверта"), true);
        form->Refresh();
        QCOMPARE(form->CurrentValue(QStringLiteral("rank")).toString(), expectedRank);
        QCOMPARE(form->Model()->rowCount(), removeFirst ? 2 : 4);
        QVERIFY(form->acRefresh->isEnabled());
    }

    // What the grid paints: past records in the "минулі записи" shades, current ones in the
    // "поточні записи" shades, alternating by the number's parity, the selected row on its own colour.
    void rowColours()
    {
        // Two past rows followed by three current ones, so the expected colours go past-odd,
        // past-even, current-odd, current-even, and then the selected row.
        Insert(QStringLiteral("NAUINOV"), Me, QStringLiteral("Минула непарна"), true);
        Insert(QStringLiteral("NAUINOV"), Me, QStringLiteral("Минула парна"), true);
        Insert(QStringLiteral("NAUINOV"), Me, QStringLiteral("Поточна непарна"), false);
        Insert(QStringLiteral("NAUINOV"), Me, QStringLiteral("Поточна парна"), false);
        Insert(QStringLiteral("NAUINOV"), Me, QStringLiteral("Вибрана"), false);
        std::unique_ptr<TfrmNIViewEdit> form(CreateView<TfrmNIViewEdit>());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->SetCurrentRow(4);
        const QImage image = form->grdNIView->viewport()->grab().toImage();
        // One expected colour per row in insertion order; the last is the selection colour of row
        // 4.
        const QList<QColor> expected = {QColor(193, 205, 193), QColor(224, 238, 224), QColor(238, 232, 170),
                                        QColor(250, 250, 210), QColor(162, 205, 90)};
        for (int row = 0; row < expected.size(); ++row) {
            // Only columns 0, 1 and 4 are sampled.
            for (int column : {0, 1, 4}) {
                const QRect cell = form->grdNIView->visualRect(form->Model()->index(row, column));
                // The fill is what most of the cell shows around its text and frame.
                const qreal dpr = image.devicePixelRatio();
                int same = 0, total = 0;
                for (int y = cell.top(); y <= cell.bottom(); ++y)
                    for (int x = cell.left(); x <= cell.right(); ++x, ++total)
                        same += image.pixelColor(QPoint(x, y) * dpr).rgb() == expected[row].rgb();
                // More than half of a cell's pixels must have the expected fill, so text and grid
                // lines don't fail the check. For example, 30 of 50 passes and 25 of 50 fails.
                QVERIFY2(same * 2 > total, qPrintable(QStringLiteral("row %1 column %2: %3 of %4 pixels in %5")
                                                          .arg(row).arg(column).arg(same).arg(total)
                                                          .arg(expected[row].name())));
            }
        }
        // A screenshot is saved only when the environment variable names a directory.
        if (const QByteArray dir = qgetenv("KELVARO_SCREENSHOTS"); !dir.isEmpty())
            form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/recordview.png"));
    }

    void editing_data()
    {
        QTest::addColumn<QString>("typedResult");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("answer");
        // An invalid QVariant means nothing was stored. A null double QVariant means Result is
        // stored as NULL.
        QTest::addColumn<QVariant>("storedResult");  // invalid: unchanged
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stillEditing");
        const QVariant unchanged;
        QTest::newRow("saved as typed") << "12,5" << "50" << int(mrYes) << QVariant(12.5) << "Дані були успішно змінені" << false;
        // Typing "1a7,2b" into the result field keeps only digits and the comma, giving 17,2,
        // which is stored as 17.2.
        QTest::newRow("letters are filtered out") << "1a7,2b" << "" << int(mrYes) << QVariant(17.2) << "Дані були успішно змінені" << false;
        QTest::newRow("emptied: nothing entered") << "" << "" << int(mrYes) << QVariant(QMetaType::fromType<double>()) << "Дані були успішно змінені" << false;
        // Answering No to the confirmation keeps the form in edit mode and writes nothing.
        QTest::newRow("answer no") << "99" << "" << int(mrNo) << unchanged << "Ви дійсно бажаєте змінити дані?" << true;
        // A percent that is not a number is refused with a message naming the field and value,
        // before anything is stored.
        QTest::newRow("not a number") << "8" << "5x" << int(mrYes) << unchanged
                                      << "Значення поля \"Частка авторського внеску\" (\"5x\") не є числом. Введіть число з десятковою комою, наприклад 12,5."
                                      << true;
    }
    void editing()
    {
        QFETCH(QString, typedResult);
        QFETCH(QString, percent);
        QFETCH(int, answer);
        QFETCH(QVariant, storedResult);
        QFETCH(QString, message);
        QFETCH(bool, stillEditing);
        // Two rows; the edited record is the second one, shown with its result written with a
        // comma as 3,25.
        Insert(QStringLiteral("NAVMET"), Me, QStringLiteral("Інша"), true, 4);
        const int id = Insert(QStringLiteral("NAVMET"), Me, QStringLiteral("Лекція"), true, 3.25);
        const QDateTime now(QDate(2026, 3, 4), QTime(14, 5, 6));
        // One case takes the change time from the server's clock, as the program does.
        const bool serverClock = typedResult.isEmpty();
        TfrmBaseViewEdit::SetNowSource(serverClock ? TfrmBaseViewEdit::TNowSource() : [now] { return now; });
        std::unique_ptr<TfrmNMViewEdit> form(CreateView<TfrmNMViewEdit>());
        form->SetCurrentRow(1);
        QCOMPARE(form->edtResult->text(), QStringLiteral("3,25"));
        form->acEdit->trigger();
        QVERIFY(form->IsEditing());
        form->edtResult->clear();
        QTest::keyClicks(form->edtResult, typedResult);
        form->edtQuantityPercentEdit->setText(percent);
        form->mmoEditWork->setPlainText(QStringLiteral("Лекція, виправлено"));
        // One queued answer, for the save confirmation.
        FAnswers = {answer};
        form->acSave->trigger();
        QCOMPARE(FShown.isEmpty() ? QString() : FShown.last().Text, message);
        QCOMPARE(form->IsEditing(), stillEditing);
        const QString where = QStringLiteral(" FROM NAVMET WHERE Id_NAVMET = %1").arg(id);
        // Nothing was saved: Result is still 3.25, Data is still NULL, and the percent as typed is
        // still in its field.
        if (!storedResult.isValid()) {
            QCOMPARE(Scalar(QStringLiteral("SELECT Result") + where).toDouble(), 3.25);
            QVERIFY(Scalar(QStringLiteral("SELECT Data") + where).isNull());
            QCOMPARE(form->edtQuantityPercentEdit->text(), percent); // nothing typed is lost
            return;
        }
        if (storedResult.isNull()) {
            QVERIFY(Scalar(QStringLiteral("SELECT Result") + where).isNull());
        } else {
            // StoredAsReal checks how the engine stored the value, not only that it reads back as
            // 17.2 or 12.5.
            QVERIFY(StoredAsReal(Scalar(QStringLiteral("SELECT Result") + where)));
            QCOMPARE(Scalar(QStringLiteral("SELECT Result") + where).toDouble(), storedResult.toDouble());
        }
        QCOMPARE(Scalar(QStringLiteral("SELECT Edit_Work") + where).toString(), QStringLiteral("Лекція, виправлено"));
        const QString data = StoredDateTimeText(Scalar(QStringLiteral("SELECT Data") + where));
        // With the server clock, only the date part can be predicted, followed by a space before
        // the time.
        if (serverClock)
            QVERIFY2(data.startsWith(GetServerInfo().GetServerDate().toString(Qt::ISODate) + QLatin1Char(' ')), qPrintable(data));
        else
            QCOMPARE(data, QStringLiteral("2026-03-04 14:05:06"));
        // The norm is not applied again; the list shows the corrected row where it was.
        QCOMPARE(Scalar(QStringLiteral("SELECT Time") + where).toDouble(), 2.0);
        // The corrected record is still the second row, with its new description shown in the
        // list.
        QCOMPARE(form->CurrentValue(QStringLiteral("rank")).toString(), QStringLiteral("2"));
        QCOMPARE(form->CurrentValue(QStringLiteral("Work_kind")).toString(), QStringLiteral("Лекція, виправлено"));
    }
    void cancelDiscardsTypedValues()
    {
        Insert(QStringLiteral("NAVMET"), Me, QStringLiteral("Лекція"), true, 3);
        Insert(QStringLiteral("NAVMET"), Me, QStringLiteral("Семінар"), true, 4);
        std::unique_ptr<TfrmNMViewEdit> form(CreateView<TfrmNMViewEdit>());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->Edit();
        // While editing, a click on another row does not leave the edited one.
        QTest::mouseClick(form->grdNIView->viewport(), Qt::LeftButton, {},
                          form->grdNIView->visualRect(form->Model()->index(1, 1)).center());
        // The click on row 1 is ignored in edit mode, so the current row stays 0.
        QCOMPARE(form->CurrentRow(), 0);
        form->edtResult->setText(QStringLiteral("77"));
        if (const QByteArray dir = qgetenv("KELVARO_SCREENSHOTS"); !dir.isEmpty())
            form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/recordview-edit.png"));
        // No keeps the form in edit mode with 77 still typed. The Yes that follows reverts the
        // field to the stored 3.
        FAnswers = {mrNo};
        form->acCancel->trigger();
        QVERIFY(form->IsEditing());
        QCOMPARE(form->edtResult->text(), QStringLiteral("77"));
        FAnswers = {mrYes};
        form->acCancel->trigger();
        QCOMPARE(Texts().last(), QStringLiteral("Ви дійсно бажаєте відмінити зміни?"));
        QVERIFY(!form->IsEditing());
        QCOMPARE(form->edtResult->text(), QStringLiteral("3"));
    }

    void deleting_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("otherPerson");
        QTest::addColumn<QStringList>("ranksAfter");
        QTest::addColumn<int>("stored");
        // Answering No keeps all three rows. If another person answers Yes, the rows also stay,
        // because the record belongs to the person the list was loaded for.
        QTest::newRow("yes") << int(mrYes) << false << QStringList{"1", "2"} << 2;
        QTest::newRow("no") << int(mrNo) << false << QStringList{"1", "2", "3"} << 3;
        QTest::newRow("another person's record") << int(mrYes) << true << QStringList{"1", "2", "3"} << 3;
    }
    void deleting()
    {
        QFETCH(int, answer);
        QFETCH(bool, otherPerson);
        QFETCH(QStringList, ranksAfter);
        QFETCH(int, stored);
        Insert(QStringLiteral("ORGVYX"), Me, QStringLiteral("Перша"), true);
        const int second = Insert(QStringLiteral("ORGVYX"), Me, QStringLiteral("Друга"), true);
        Insert(QStringLiteral("ORGVYX"), Me, QStringLiteral("Третя"), true);
        std::unique_ptr<TfrmOVViewEdit> form(CreateView<TfrmOVViewEdit>());
        // Row index 1 is the second record, which the confirmation text calls number 2.
        form->SetCurrentRow(1);
        // The list was loaded for its owner; whoever deletes now is another person.
        if (otherPerson)
            CurrentPerson().FPersonID = Other;
        FAnswers = {answer};
        form->acDelete->trigger();
        // Exactly one confirmation is shown in every case, including the other person's, so the
        // ownership check runs after the question.
        QCOMPARE(Texts(), QStringList{QStringLiteral("Ви дійсно бажаєте видалити запис № - 2 ?")});
        QCOMPARE(FShown.first().Kind, mtConfirmation);
        QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM ORGVYX")).toInt(), stored);
        // The second record is gone only when the stored count dropped to 2.
        QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM ORGVYX WHERE Id_ORGVYX = %1").arg(second)).toInt(),
                 stored == 3 ? 1 : 0);
        // After a delete the remaining rows are renumbered 1 and 2.
        QCOMPARE(Ranks(form.get()), ranksAfter);
    }

    void baseWithoutTableName()
    {
        // The base view has no table name, so it opens no query, and Delete must throw the
        // program's error with a message naming the method to implement.
        std::unique_ptr<TfrmBaseViewEdit> form(CreateView<TfrmBaseViewEdit>());
        QVERIFY(!form->qryInfo.Active()); // no SQL: nothing opened
        try {
            form->Delete();
            QFAIL("no error");
        } catch (const EKelvaroError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Метод потрібно реалізувати в дочірньому класі TfrmBaseViewEdit.TableName"));
        }
    }

    // Visibility window: ticking and switching the category asks whether to save.
    void visibilitySwitchAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("stored");
        // Ticked rows are stored as 0. Answering No keeps the stored 1, and Yes writes 0.
        QTest::newRow("no: discarded") << int(mrNo) << 1;
        QTest::newRow("yes: saved") << int(mrYes) << 0;
    }
    void visibilitySwitchAsks()
    {
        QFETCH(int, answer);
        QFETCH(int, stored);
        // A hidden record in the first category and a visible one in the category switched to
        // later.
        const int hidden = Insert(QStringLiteral("NAVMET"), Me, QStringLiteral("Прихована"), true, 1, 1);
        Insert(QStringLiteral("NAUINOV"), Me, QStringLiteral("Стаття"), true, 1, 0);
        QStringList busy;
        // Collects the busy-notice texts in order; the connection is removed before comparing.
        const auto watch = connect(&InfoNotifier(), &TInfoNotifier::Shown, this, [&](const QString &t) { busy << t; });
        std::unique_ptr<TfrmConfirmMerovit> form(CreateView<TfrmConfirmMerovit>());
        // The window opens on the current year and the first category, with its single row.
        QCOMPARE(form->mc_cboxTeachYears->currentText(), FYear);
        QCOMPARE(form->mc_cbWorkKind->currentText(), QStringLiteral("Навчально-методична"));
        QCOMPARE(form->mdData.RowCount(), 1);
        QVERIFY(!form->acSave->isEnabled());
        const QModelIndex box = form->Model()->index(0, form->Model()->ColumnOf(QStringLiteral("IsMerovit")));
        // A stored 1 shows as unticked, since ticked means 0.
        QCOMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(form->Model()->setData(box, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(form->IsChanged());
        QVERIFY(form->acSave->isEnabled());
        QVERIFY(form->acCancel->isEnabled());
        FAnswers = {answer};
        // Changing the category with an unsaved tick asks whether to save before loading the other
        // category.
        form->mc_cbWorkKind->setCurrentIndex(form->mc_cbWorkKind->findText(QStringLiteral("Науково-інноваційна")));
        QCOMPARE(FShown.first().Text, QStringLiteral("Ви бажаєте зберегти зміни?"));
        QCOMPARE(Scalar(QStringLiteral("SELECT IsMerovit FROM NAVMET WHERE Id_NAVMET = %1").arg(hidden)).toInt(), stored);
        QCOMPARE(form->WorkKind(), wkNI);
        QVERIFY(!form->IsChanged());
        QCOMPARE(form->mdData.Value(0, QStringLiteral("WorkKind")).toString(), QStringLiteral("Стаття"));
        QCOMPARE(form->mmoWorkKind->toPlainText(), QStringLiteral("Стаття"));
        disconnect(watch);
        // Loading and then the first category are announced at opening; a save notice appears only
        // when Yes was answered, before the new category loads.
        QStringList expectedBusy = {QStringLiteral("Завантаження даних"),
                                    QStringLiteral("Завантаження Навчально-методична робота")};
        if (answer == mrYes)
            expectedBusy << QStringLiteral("Збереження даних");
        expectedBusy << QStringLiteral("Завантаження Науково-інноваційна робота");
        QCOMPARE(busy, expectedBusy);
        // No busy window is left open afterwards.
        QVERIFY(!InfoWindow());
    }

    // Saving writes the changed rows only, ticked as 0 and unticked as 1, and only the person's own.
    void visibilitySave()
    {
        // a and c start hidden (1) and b visible (0).
        const int a = Insert(QStringLiteral("ORGVYX"), Me, QStringLiteral("Перша"), true, 1, 1);
        const int b = Insert(QStringLiteral("ORGVYX"), Me, QStringLiteral("Друга"), true, 1, 0);
        const int c = Insert(QStringLiteral("ORGVYX"), Me, QStringLiteral("Третя"), true, 1, 1);
        std::unique_ptr<TfrmConfirmMerovit> form(CreateView<TfrmConfirmMerovit>());
        form->mc_cbWorkKind->setCurrentIndex(form->mc_cbWorkKind->findText(QStringLiteral("Організаційно-виховна")));
        QCOMPARE(form->mdData.RowCount(), 3);
        const int column = form->Model()->ColumnOf(QStringLiteral("IsMerovit"));
        // The cursor is put on row 2 (rank 3) so the refresh at the end shows where it falls when
        // that row leaves the list.
        form->SetCurrentRow(2);
        // Ticking a stores 0 and unticking b stores 1.
        QVERIFY(form->Model()->setData(form->Model()->index(0, column), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(form->Model()->setData(form->Model()->index(1, column), Qt::Unchecked, Qt::CheckStateRole));
        // Someone else's row with the same key would not be touched: make c another person's.
        QVERIFY(QSqlQuery(Connector().Database()).exec(QStringLiteral("UPDATE ORGVYX SET Person_ID = %1 WHERE Id_ORGVYX = %2").arg(Other).arg(c)));
        QVERIFY(form->Model()->setData(form->Model()->index(2, column), Qt::Checked, Qt::CheckStateRole));
        form->acSave->trigger();
        // One success message for the whole save.
        QCOMPARE(Texts(), QStringList{QStringLiteral("Дані були успішно змінені")});
        QVERIFY(!form->IsChanged());
        QVERIFY(!form->acSave->isEnabled());
        auto stored = [](int id) {
            return Scalar(QStringLiteral("SELECT IsMerovit FROM ORGVYX WHERE Id_ORGVYX = %1").arg(id)).toInt();
        };
        QCOMPARE(stored(a), 0);
        QCOMPARE(stored(b), 1);
        QCOMPARE(stored(c), 1);

        // Refresh reloads and keeps the cursor on the same number.
        form->acRefresh->trigger();
        // After reloading, c belongs to Other and is no longer listed. Rank 3 is gone, so the
        // cursor ends on rank 1.
        QCOMPARE(form->mdData.RowCount(), 2);
        QCOMPARE(form->CurrentValue(QStringLiteral("rank")).toString(), QStringLiteral("1"));
    }
    void visibilityCancelAndClose()
    {
        const int id = Insert(QStringLiteral("NAVMET"), Me, QStringLiteral("Перша"), true, 1, 1);
        std::unique_ptr<TfrmConfirmMerovit> form(CreateView<TfrmConfirmMerovit>());
        const QModelIndex box = form->Model()->index(0, form->Model()->ColumnOf(QStringLiteral("IsMerovit")));
        form->Model()->setData(box, Qt::Checked, Qt::CheckStateRole);
        FAnswers = {mrYes};
        form->acCancel->trigger();
        // Cancel asks only whether to discard; no save question is shown.
        QCOMPARE(Texts(), QStringList{QStringLiteral("Ви дійсно бажаєте відмінити зміни?")}); // no save prompt
        QVERIFY(!form->IsChanged());
        // After cancelling, the box shows the stored state again.
        QCOMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        FShown.clear();
        form->Model()->setData(box, Qt::Checked, Qt::CheckStateRole);
        form->show();
        FAnswers = {mrYes};
        // Closing with a pending tick asks whether to save, and Yes saves and reports success
        // before the window goes.
        form->close();
        QVERIFY(!form->isVisible());
        QCOMPARE(Texts(), (QStringList{QStringLiteral("Ви бажаєте зберегти зміни?"), QStringLiteral("Дані були успішно змінені")}));
        // The tick made on the reopened form was saved as 0.
        QCOMPARE(Scalar(QStringLiteral("SELECT IsMerovit FROM NAVMET WHERE Id_NAVMET = %1").arg(id)).toInt(), 0);
    }
    void visibilityScreenshot()
    {
        // A visible and a hidden record, entered as a past and a current row.
        Insert(QStringLiteral("NAVMET"), Me, QStringLiteral("Методичні вказівки до лабораторних робіт з дисципліни «Бази даних»"), true, 1, 0);
        Insert(QStringLiteral("NAVMET"), Me, QStringLiteral("Навчальний посібник «Алгоритми»"), false, 1, 1);
        std::unique_ptr<TfrmConfirmMerovit> form(CreateView<TfrmConfirmMerovit>());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->fc_mmoInfo->toPlainText().startsWith(QStringLiteral("Система \"Меровіт\" - об′єднує")));
        // The information text must have exactly three lines.
        QCOMPARE(form->fc_mmoInfo->toPlainText().split(QLatin1Char('\n')).size(), 3);
        if (const QByteArray dir = qgetenv("KELVARO_SCREENSHOTS"); !dir.isEmpty())
            form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/merovit.png"));
        form->hide();
    }
};

QTEST_MAIN(TestRecordViews)
#include "tst_recordviews.moc"
