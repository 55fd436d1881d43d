/*
 * Exercises the system status message and the three cut-off dates, which all live in one row of
 * tbl_MainParam, against a temporary database built once per run. initTestCase fixes the server's
 * date to a constant day. It also routes every message box into FShown, answering Yes when the
 * dialog offers Yes and OK otherwise, so save prompts are accepted without a user. init forgets
 * earlier messages and deletes every row before each test, so each test starts from an empty table
 * and its first write has to insert the row. Tests then use Count to check that the writers share
 * that one row instead of adding more.
 */
#include "common/testdb.h"
#include "common/testsql.h"
#include "app/cutoffs.h"
#include "app/statusmsgform.h"
#include "app/time4form.h"
#include "access/person.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include "db/connector.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/query.h"
#include "ui/frmbase.h"
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// System message and cut-off dates on a fresh database.
class TestCutOffs : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Constant server day handed to the forms through TFormBase; cut-off dates in the tests are
    // placed one day before, on, or after it, which decides whether they count as expired.
    QDate FToday = QDate(2019, 3, 10);
    // Every message passed to the runner set in initTestCase, in the order shown; tests check how
    // many there were and their text or kind.
    QList<TShownMessage> FShown;

    // Row count of tbl_MainParam; the message and all three cut-offs are expected to share a
    // single row, so after any number of writes this stays at 1.
    static int Count()
    {
        TQuery q;
        q.SetSQL(QStringLiteral("SELECT COUNT(*) AS N FROM tbl_MainParam"));
        q.Open();
        return q.FieldByName(QStringLiteral("N")).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        // Forms ask this source for today's date, which keeps the cut-off window's default date
        // and every expiry result the same on each run.
        TFormBase::SetServerDateSource([this] { return FToday; });
        // Records each message instead of showing it; answering mrYes whenever Yes is offered
        // makes a close-with-changes prompt save the edits.
        SetMessageRunner([this](const TShownMessage &m) {
            FShown << m;
            return int(m.Buttons.contains(QStringLiteral("Yes")) ? mrYes : mrOk);
        });
    }
    void init()
    {
        // Before every test: clearing the messages and the row means no test depends on what an
        // earlier one stored or showed.
        FShown.clear();
        TQuery q;
        q.SetSQL(QStringLiteral("DELETE FROM tbl_MainParam"));
        q.ExecSQL();
    }
    void cleanupTestCase() { Connector().Close(); }

    static void Grab(QWidget &w, const QString &name)
    {
        // Screenshots are written only when this variable names a folder; with it unset, Grab does
        // nothing and a run leaves no files.
        const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (!dir.isEmpty())
            w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    static void LoginAs(TRoleSet roles)
    {
        // Current and login role sets are given the same value and the session is marked active,
        // so the form under test sees a logged-in person with exactly these roles.
        CurrentPerson().AccessType = roles;
        CurrentPerson().LoginAccessType = roles;
        GetSession().SetActiveSeanse(true);
    }

    void statusMessageWindow()
    {
        LoginAs(rlAdmin);
        // Seeds a stored text so the window has something to load on creation.
        QVERIFY(TStatusMessage().SetStatusMsg(QStringLiteral("Старе")));
        QStringList lines;
        // The callback gets each text the window saves; lines collects them so the test can see
        // what was passed on.
        TfrmStatusMsg frm(nullptr, [&lines](const QString &t) { lines << t; });
        QCOMPARE(frm.Memo()->toPlainText(), QStringLiteral("Старе"));
        Grab(frm, QStringLiteral("status-message"));
        // Text just loaded from the database does not count as a change.
        QVERIFY(!frm.IsDataChange());
        frm.Memo()->setPlainText(QStringLiteral("Нове повідомлення"));
        QVERIFY(frm.IsDataChange());
        QVERIFY(frm.Save());
        // A successful save resets the changed flag.
        QVERIFY(!frm.IsDataChange());
        QCOMPARE(lines, QStringList{QStringLiteral("Нове повідомлення")});
        QCOMPARE(TStatusMessage().StatusMsg(), QStringLiteral("Нове повідомлення"));

        // "Очистити" counts as an edit; closing asks and saves on Yes.
        FShown.clear();
        frm.findChild<QPushButton *>(QStringLiteral("btnClear"))->click();
        QVERIFY(frm.IsDataChange());
        // Rejecting with unsaved edits asks exactly one question; because the runner answers Yes,
        // the cleared text is saved and passed to the callback as an empty string.
        frm.reject();
        QCOMPARE(FShown.size(), 1);
        QCOMPARE(FShown.first().Text, QStringLiteral("Зберегти зміни?"));
        QCOMPARE(TStatusMessage().StatusMsg(), QString());
        QCOMPARE(lines.last(), QString());
    }

    void statusMessageWindowRefusedWithoutRights()
    {
        // A plain user: saving the message is refused, the stored text stays, and one message is
        // shown; the cut-off window's save is refused too and stores no date.
        LoginAs(rlUser);
        QVERIFY(TStatusMessage().SetStatusMsg(QStringLiteral("Адміністраторське")));
        FShown.clear();
        TfrmStatusMsg frm(nullptr, {});
        frm.Memo()->setPlainText(QStringLiteral("чуже"));
        QVERIFY(!frm.Save());
        QCOMPARE(TStatusMessage().StatusMsg(), QStringLiteral("Адміністраторське"));
        QCOMPARE(FShown.size(), 1);
        QVERIFY(!TBaseTime4().FieldName().isEmpty());
        TfrmTime4 t(nullptr, ttTime4);
        QVERIFY(!t.Save());
        QVERIFY(!TTime4().GetDate4().isValid());
    }

    void cutOffWindow_data()
    {
        // One row per cut-off kind: the mode, the expected window title, and the tbl_MainParam
        // column that kind reads and writes.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("column");
        QTest::newRow("data entry") << int(ttTime4) << QStringLiteral("Встановлення часу \"Ч\"") << "time4";
        QTest::newRow("poll") << int(ttPollTime4P) << QStringLiteral("Встановлення часу \"Ч\" опитування") << "poll";
        QTest::newRow("registration") << int(ttTime4Reg) << QStringLiteral("Встановлення часу \"Ч\" реєстрації")
                                      << "RegTime4";
    }
    void cutOffWindow()
    {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(QString, column);
        LoginAs(rlAdmin);
        TfrmTime4 frm(nullptr, TTypeTime4(mode));
        QCOMPARE(frm.windowTitle(), caption);
        // The prompt label is the title with its leading phrase replaced, so the three kinds
        // differ only in their suffix.
        QCOMPARE(frm.LabelText(), QString(caption).replace(QStringLiteral("Встановлення часу"), QStringLiteral("Введіть дату")));
        QCOMPARE(frm.Time4().FieldName(), column);
        // No cut-off set: the window starts empty, and saving it so sets none.
        QVERIFY(!frm.SetBox()->isChecked());
        QVERIFY(!frm.DateEdit()->isEnabled());
        QCOMPARE(frm.DateEdit()->text(), QStringLiteral("не встановлено"));
        QVERIFY(!frm.PickedDate().isValid());
        Grab(frm, QStringLiteral("cut-off-") + QString::number(mode));
        // Saving with the box unticked succeeds and still stores no date.
        QVERIFY(frm.Save());
        QVERIFY(!frm.Time4().GetDate4().isValid());
        QVERIFY(!frm.Time4().IsExpired());
        // Ticking offers today's date to change.
        frm.SetBox()->setChecked(true);
        QVERIFY(frm.DateEdit()->isEnabled());
        // Ticking fills the editor with the fixed server day from FToday.
        QCOMPARE(frm.DateEdit()->date(), FToday);
        // A day before FToday, so once saved this cut-off is already in force.
        frm.DateEdit()->setDate(QDate(2019, 3, 1));
        QVERIFY(frm.Save());
        {
            // A second window on the same mode loads from the database, so its state shows what
            // the first window's save stored.
            TfrmTime4 again(nullptr, TTypeTime4(mode));
            QVERIFY(again.SetBox()->isChecked());
            QCOMPARE(again.DateEdit()->date(), QDate(2019, 3, 1));
            // Expired because the stored day lies before the server day.
            QVERIFY(again.Time4().IsExpired());
            // Unticking clears the cut-off: stored as Null, no longer in force.
            again.SetBox()->setChecked(false);
            QVERIFY(again.Save());
        }
        TQuery q;
        // Reading the column directly: the row must still be there and hold SQL NULL, not a blank
        // value.
        q.SetSQL(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM tbl_MainParam"));
        q.Open();
        QVERIFY(!q.Eof());
        QVERIFY(q.Field(0).isNull());
        QVERIFY(!frm.Time4().IsExpired());
        TfrmTime4 cleared(nullptr, TTypeTime4(mode));
        QVERIFY(!cleared.SetBox()->isChecked());
        // Every save in this test, including the clearing one, used the same single row.
        QCOMPARE(Count(), 1);
    }

    void emptyTableMeansNoMessageAndNoCutOff()
    {
        // Runs right after init's delete: with no row every reader gives its default (empty text,
        // record id 0, no date, not expired), no message is shown, and reading creates no row.
        QCOMPARE(TStatusMessage().StatusMsg(), QString());
        QCOMPARE(TStatusMessage().GetRecordID(), 0);
        QVERIFY(!TTime4().GetDate4().isValid());
        QVERIFY(!TTime4().IsExpired());
        QVERIFY(!TPollTime4().IsExpired());
        QVERIFY(!TRegTime4().IsExpired());
        QVERIFY(FShown.isEmpty());
        QCOMPARE(Count(), 0);
    }

    void messageInsertsFirstRowThenUpdates()
    {
        TStatusMessage msg;
        int changes = 0;
        // onStatusChange fires once per successful write, so two writes give 2.
        msg.onStatusChange = [&changes] { ++changes; };
        // The first write inserts the row; the single quotes in this text must reach the table
        // intact.
        QVERIFY(msg.SetStatusMsg(QStringLiteral("Увага: роботи на сервері о 18:00 ('тест')")));
        QCOMPARE(Count(), 1);
        // The second write updates the existing row instead of inserting another.
        QVERIFY(msg.SetStatusMsg(QStringLiteral("Друге")));
        QCOMPARE(Count(), 1);
        QCOMPARE(TStatusMessage().StatusMsg(), QStringLiteral("Друге"));
        QCOMPARE(changes, 2);
    }

    void expiry_data()
    {
        QTest::addColumn<QDate>("cutOff");
        QTest::addColumn<bool>("expired");
        // Expired means the cut-off is on or before the server day: the day before and the day
        // itself count, the day after does not.
        QTest::newRow("day before today") << QDate(2019, 3, 9) << true;
        QTest::newRow("equal to today") << QDate(2019, 3, 10) << true;
        QTest::newRow("day after today") << QDate(2019, 3, 11) << false;
    }
    void expiry()
    {
        QFETCH(QDate, cutOff);
        QFETCH(bool, expired);
        TTime4 t;
        // Each successful cut-off write confirms with exactly one information message.
        QVERIFY(t.SetDate4(cutOff));
        QCOMPARE(FShown.size(), 1);
        QCOMPARE(FShown.first().Text, QStringLiteral("Дані збережені"));
        QCOMPARE(t.GetDate4(), cutOff);
        QCOMPARE(TTime4().IsExpired(), expired);
        // The other cut-offs of the same row are still unset.
        QVERIFY(!TPollTime4().IsExpired());
        QVERIFY(!TRegTime4().IsExpired());
    }

    void cutOffWriteInsertsRowWithChangeDate()
    {
        // Writing one cut-off into an empty table inserts the row, fills change_date and leaves
        // the other cut-off columns NULL.
        QVERIFY(TRegTime4().SetDate4(QDate(2019, 1, 1)));
        QCOMPARE(Count(), 1);
        TQuery q;
        q.SetSQL(QStringLiteral("SELECT change_date, RegTime4, time4 FROM tbl_MainParam"));
        q.Open();
        QVERIFY(!q.FieldByName(QStringLiteral("change_date")).toString().isEmpty());
        QVERIFY(q.FieldByName(QStringLiteral("time4")).isNull());
        QVERIFY(TRegTime4().IsExpired());
        // The message keeps the same row.
        QVERIFY(TStatusMessage().SetStatusMsg(QStringLiteral("м")));
        QCOMPARE(Count(), 1);
        QVERIFY(TRegTime4().IsExpired());
    }

    // Text in a date column is what an older embedded file can hold; the server's typed column refuses it.
    static bool TextInDateColumnPossible() { return !TestOnServer(); }

    void blankColumnIsNoCutOff()
    {
        // Empty text in a date column must read as no cut-off rather than as an error.
        if (!TextInDateColumnPossible())
            QSKIP("the server's date column cannot hold an empty text");
        TQuery q;
        q.SetSQL(QStringLiteral("INSERT INTO tbl_MainParam (status_msg, time4) VALUES ('x', '')"));
        q.ExecSQL();
        QVERIFY(!TTime4().IsExpired());
    }

    void unreadableDateIsAnError()
    {
        // Text that is not a date must make the reader throw instead of being taken as no cut-off.
        if (!TextInDateColumnPossible())
            QSKIP("the server's date column cannot hold an unreadable text");
        TQuery q;
        q.SetSQL(QStringLiteral("INSERT INTO tbl_MainParam (status_msg, poll) VALUES ('x', 'завтра')"));
        q.ExecSQL();
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, TPollTime4().IsExpired());
    }

    void readErrorIsShownAsWarning()
    {
        // With the table renamed away, reading returns an empty text and writing fails; each error
        // is shown, so at least two messages, the first a warning that starts with the error
        // caption.
        ExecDdl(QStringLiteral("ALTER TABLE tbl_MainParam RENAME TO tbl_MainParam_x"));
        QCOMPARE(TStatusMessage().StatusMsg(), QString());
        QVERIFY(!TStatusMessage().SetStatusMsg(QStringLiteral("x")));
        // Restores the table name for the tests that follow.
        ExecDdl(QStringLiteral("ALTER TABLE tbl_MainParam_x RENAME TO tbl_MainParam"));
        QVERIFY(FShown.size() >= 2);
        QVERIFY(FShown.first().Text.startsWith(QStringLiteral("Помилка:")));
        QCOMPARE(FShown.first().Kind, mtWarning);
    }
};

// Generates main(), which creates the application and runs each private slot of TestCutOffs in
// order.
QTEST_MAIN(TestCutOffs)
#include "tst_cutoffs.moc"
