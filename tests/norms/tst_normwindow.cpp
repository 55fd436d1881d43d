/*
 * Drives the norm computation window against a temporary test database, collecting every dialog's
 * text through the message runner so that no dialog is shown. The setup gives one kind a stored
 * value of 3 and six proposals (14, 15 and 16, each twice), and the grid is expected to show 15
 * for them. One group of tests checks that each action, tried before a computation, is refused,
 * leaves the grid empty and leaves the stored value at 3. Another runs compute, round, decline and
 * accept on a single form, changing the confirmation answer between the calls. The last test shows
 * that moving through the kind tree with an arrow key reports a choice.
 */
#include "common/testdb.h"
#include "norms/frmopall2.h"
#include "norms/kindnormtree.h"
#include "db/connector.h"
#include "db/query.h"
#include "ui/messagedialog.h"
#include <QComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// The computation window as an administrator uses it: what it refuses before a computation, and
// compute, round to tens, replace (declined, then accepted).
class TestNormWindow : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Holds the text of each message shown while the runner is installed, in order; each test
    // clears it just before the action it checks.
    QStringList FMessages;
    // Returned only to confirmation dialogs, while every other kind gets mrOk; computeRoundReplace
    // sets it to mrNo and then to mrYes to test both answers to the replace question.
    int FAnswer = mrYes;
    // FKind is the lowest kind key other than -1 and FOther the next one. Only FKind gets
    // proposals, so choosing FOther finds nothing to show.
    int FKind = 0, FOther = 0;

    // Reads FKind's stored Time_1. It is seeded as 3, so a result of 3.0 proves that nothing was
    // replaced.
    double Norm() const
    {
        TQuery q(QStringLiteral("SELECT Time_1 FROM NAVMET_1 WHERE Id_NAVMET_1 = :K"));
        q.Param(QStringLiteral("K"), FKind).Open();
        return q.Field(0).toDouble();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        CreateTestDatabase(FDir.path());
        // Stays installed for the whole test case; it records each text and answers confirmations
        // with the current FAnswer.
        SetMessageRunner([this](const TShownMessage &m) {
            FMessages << m.Text;
            return m.Kind == mtConfirmation ? FAnswer : int(mrOk);
        });
        // At least two kinds other than -1 must exist, because Value(1, 0) reads the second row.
        TQuery kinds(QStringLiteral("SELECT Id_NAVMET_1 FROM NAVMET_1 WHERE Id_NAVMET_1 <> -1 ORDER BY Id_NAVMET_1"));
        kinds.Open();
        FKind = kinds.Value(0, 0).toInt();
        FOther = kinds.Value(1, 0).toInt();
        TQuery(QStringLiteral("UPDATE NAVMET_1 SET Time_1 = 3 WHERE Id_NAVMET_1 = %1").arg(FKind)).ExecSQL();
        // Pre-incremented, so the six proposals come from persons 501 to 506, one each.
        int person = 500;
        for (double v : {14.0, 15.0, 16.0, 14.0, 15.0, 16.0}) {
            TQuery q(QStringLiteral("INSERT INTO OPNAVMET (Variant_1, Person_ID, Id_NAVMET_1) VALUES (:V, :P, :K)"));
            q.Param(QStringLiteral("V"), v).Param(QStringLiteral("P"), ++person).Param(QStringLiteral("K"), FKind).ExecSQL();
        }
    }
    void cleanupTestCase() { Connector().Close(); }

    // Each action code selects a case of the switch in refusedBeforeComputing; row 0 calls
    // Calculate on a form whose category box was never set.
    void refusedBeforeComputing_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("compute without category") << 0 << "Обрахування неможливе, виберіть напрям роботи";
        QTest::newRow("round") << 1 << "Округлення неможливе, обрахуйте спочатку дані";
        QTest::newRow("replace") << 2 << "Заміна даних неможлива, обрахуйте спочатку дані";
        QTest::newRow("choose a kind") << 3 << "Виділення неможливе, обрахуйте спочатку дані";
    }
    void refusedBeforeComputing()
    {
        QFETCH(int, action);
        QFETCH(QString, message);
        // Each row builds a new form, so no earlier computation exists when the action runs.
        std::unique_ptr<TFormOPALL_2> w(CreateForm<TFormOPALL_2>());
        FMessages.clear();
        switch (action) {
        case 0: w->Calculate(); break;
        case 1: w->RoundNorms(-1); break;
        case 2: w->ReplaceNorms(); break;
        case 3: w->ChooseKind(TKindNorm{FKind, {}, {}, {}, {}}); break;
        }
        // Exactly one message, the refusal, must appear, and nothing is computed or written.
        QCOMPARE(FMessages, QStringList{message});
        QCOMPARE(w->ResultGrid()->rowCount(), 0);
        QCOMPARE(Norm(), 3.0);
    }

    void computeRoundReplace()
    {
        std::unique_ptr<TFormOPALL_2> w(CreateForm<TFormOPALL_2>());
        // Selecting the first category gives Calculate a direction; without it the first refusal
        // row applies.
        w->KindTree()->CategoryBox()->setCurrentIndex(0);
        FMessages.clear();
        w->Calculate();
        QCOMPARE(FMessages, QStringList{"Дані були успішно обраховані"});
        QCOMPARE(w->ResultGrid()->rowCount(), 1);
        // Column 2 holds the computed value: 15 for the seeded 14, 15, 16, 14, 15, 16.
        QCOMPARE(w->ResultGrid()->item(0, 2)->text(), QStringLiteral("15"));
        // With -1 the value is rounded to tens, so the 15 in column 2 becomes 20.
        w->RoundNorms(-1);
        QCOMPARE(w->ResultGrid()->item(0, 2)->text(), QStringLiteral("20"));
        // FOther has no proposals, so choosing it reports that there is nothing to display.
        w->ChooseKind(TKindNorm{FOther, {}, {}, {}, {}});
        QCOMPARE(FMessages.last(), QStringLiteral("Немає даних для відображення, обрахуйте будь-ласка дані"));
        // A declined confirmation must still show the question but leave the stored value at 3.
        FAnswer = mrNo;
        w->ReplaceNorms();
        QCOMPARE(FMessages.last(), QStringLiteral("Ви дійсно бажаєте замінити поточні БАЛИ на обчислені?"));
        QCOMPARE(Norm(), 3.0);
        FAnswer = mrYes;
        w->ReplaceNorms();
        QCOMPARE(FMessages.last(), QStringLiteral("Дані були успішно замінені"));
        QCOMPARE(Norm(), 20.0);
        // After an accepted replace, both the stored value and column 1 show the rounded 20.
        QCOMPARE(w->ResultGrid()->item(0, 1)->text(), QStringLiteral("20"));
    }

    // A keyboard user chooses a kind with the arrow keys, as a click does.
    void arrowKeysChooseAKind()
    {
        // A standalone tree, not one inside the form, so only its own signal is observed.
        TKindNormTree tree;
        tree.CategoryBox()->setCurrentIndex(0);
        // At least two items are needed for Down to reach a different item.
        QVERIFY(tree.Tree()->topLevelItemCount() > 1);
        QList<int> chosen;
        connect(&tree, &TKindNormTree::kindChosen, this, [&](const TKindNorm &k) { chosen << k.Id; });
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.Tree()->setFocus();
        // Setting the current item already produces one choice and the Down key a second, which is
        // why two are expected.
        tree.Tree()->setCurrentItem(tree.Tree()->topLevelItem(0));
        QTest::keyClick(tree.Tree(), Qt::Key_Down);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.last(), TKindNormTree::KindOf(tree.Tree()->topLevelItem(1)).Id);
    }
};

// QTEST_MAIN creates the application object and runs the private slots, with initTestCase first
// and cleanupTestCase last.
QTEST_MAIN(TestNormWindow)
#include "tst_normwindow.moc"
