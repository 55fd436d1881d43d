// The category trees: levels, numbering and marks from the database, and the way from a
// double-click to a saved row and a recalculated rating.
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "activities/kindcatalogue.h"
#include "activities/kindtree.h"
#include "ui/infowindow.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "kinds_helper.h"
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Collects the column-0 captions of the direct children only, in tree order. The captions include
// the numbering prefix, so a test can check both the labels of a level and how they are numbered.
QStringList Captions(QTreeWidgetItem *parent)
{
    QStringList r;
    for (int i = 0; i < parent->childCount(); ++i)
        r << parent->child(i)->text(0);
    return r;
}

// Returns the first top-level item whose caption begins with prefix, or nullptr when none does.
// Because the dot follows the digit, "1." matches "1.Дидактичне…" but not a caption such as
// "10.…".
QTreeWidgetItem *TopItem(QTreeWidget *t, const QString &prefix)
{
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        if (t->topLevelItem(i)->text(0).startsWith(prefix))
            return t->topLevelItem(i);
    return nullptr;
}

// Expands every node, level by level (each expansion loads the level from the database).
void ExpandAll(QTreeWidget *t)
{
    // Walks the tree breadth-first. Each item is expanded before its children are read, so the
    // queue receives the children loaded from the database and not the placeholder shown before
    // expansion.
    QList<QTreeWidgetItem *> queue;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        queue << t->topLevelItem(i);
    while (!queue.isEmpty()) {
        QTreeWidgetItem *item = queue.takeFirst();
        // A leaf has no children at all, not even a placeholder, so there is nothing to expand
        // under it.
        if (item->childCount() == 0)
            continue;
        item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i)
            queue << item->child(i);
    }
}

// Records every text that InfoNotifier's Shown signal carries while the object lives. The tests
// use it to see which busy messages a double-click produced, and in what order.
struct TBusyTexts {
    QStringList Texts;
    QMetaObject::Connection C;
    // The lambda captures this, so the destructor disconnects it before the object goes away.
    // Without that, a later Shown signal would write into a destroyed list.
    TBusyTexts() { C = QObject::connect(&InfoNotifier(), &TInfoNotifier::Shown, [this](const QString &t) { Texts << t; }); }
    ~TBusyTexts() { QObject::disconnect(C); }
};

} // namespace

// Each test builds its own tree window. FDir keeps the temporary database folder alive for the
// whole run.
class TestKindTree : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    // Prepares the database once. It then deletes the current person's NAVMET rows, so the
    // double-click test can expect exactly one saved row.
    void initTestCase()
    {
        PrepareKindsDatabase(FDir.path());
        TQuery clear(QStringLiteral("DELETE FROM NAVMET WHERE Person_ID = :P"));
        clear.Param(QStringLiteral("P"), CurrentPerson().FPersonID).ExecSQL();
    }
    // Drops the modal runner after each test. A runner that captured a finished test's locals by
    // reference is therefore never called by a later test.
    void cleanup() { SetModalRunner({}); }

    // The main window's three tree actions must have handlers registered under these names.
    void mainWindowActionsRegistered()
    {
        QVERIFY(TActionHandlers::Has(QStringLiteral("Action23")));
        QVERIFY(TActionHandlers::Has(QStringLiteral("Action24")));
        QVERIFY(TActionHandlers::Has(QStringLiteral("Action25")));
    }

    void levelsNumberingAndHeader()
    {
        TDialogRecorder dialogs;
        TfrmNMTree w;
        w.show();
        // Showing the window raises exactly one message, the reminder to enter only work that was
        // actually done.
        QCOMPARE(dialogs.Texts(), QStringList{QStringLiteral("Шановний користувач! Вводити дані потрібно лише за фактом виконання певної роботи!")});
        QCOMPARE(w.windowTitle(), QStringLiteral("Навчально-методична робота"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblYear"))->text(), GetPeriodGenerator().GetTrainingPeriod());
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblTeacher"))->text(), CurrentPerson().GetFullName());
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("btnView"))->isVisibleTo(&w));
        // Before it is expanded, the top node holds a single placeholder child "sss". The
        // placeholder gives the node an expand button without loading the level.
        QTreeWidgetItem *top = TopItem(w.Tree(), QStringLiteral("1."));
        QCOMPARE(top->text(0), QStringLiteral("1.Дидактичне забезпечення, підготовка та проведення навчальних занять"));
        QCOMPARE(Captions(top), QStringList{QStringLiteral("sss")});
        // Expanding replaces the placeholder with the real kinds, numbered 1 to 4 in the order
        // they come from the database.
        top->setExpanded(true);
        QCOMPARE(Captions(top), (QStringList{QStringLiteral("1.зі студентами ОКР бакалавр"), QStringLiteral("2.зі студентами ОКР магістр (спеціаліст)"),
                                             QStringLiteral("3.з аспірантами"), QStringLiteral("4.зі слухачами Інституту післядипломної освіти")}));
        // A kind without sub-kinds gets no placeholder, so it shows no expand button.
        QCOMPARE(top->child(0)->childCount(), 0);

        // Inactive kinds are neither shown nor counted, and numbering closes the gap.
        TQuery off(QStringLiteral("UPDATE NAVMET_1 SET ActualityType = 1 WHERE Id_NAVMET_1 IN (3, 80)"));
        off.ExecSQL();
        // Collapsing and re-expanding reloads the level from the database, so the kinds marked
        // inactive at the previous step disappear. The remaining three are renumbered 1 to 3.
        top->setExpanded(false);
        top->setExpanded(true);
        QCOMPARE(Captions(top), (QStringList{QStringLiteral("1.зі студентами ОКР бакалавр"), QStringLiteral("2.з аспірантами"),
                                             QStringLiteral("3.зі слухачами Інституту післядипломної освіти")}));
        // ReloadTree rebuilds the top level from the database, so node 6 is built again with the
        // current activity marks.
        w.ReloadTree();
        QTreeWidgetItem *review = TopItem(w.Tree(), QStringLiteral("6."));
        QCOMPARE(review->text(0), QStringLiteral("6.Рецензування випускних робіт студентів інших ВНЗ"));
        QCOMPARE(review->childCount(), 0); // its only child is inactive: no expand button
        // Makes both kinds active again, so the tests that follow see the full tree.
        TQuery on(QStringLiteral("UPDATE NAVMET_1 SET ActualityType = 0 WHERE Id_NAVMET_1 IN (3, 80)"));
        on.ExecSQL();
    }

    void doubleClickSavesRowAndRecalculates()
    {
        TDialogRecorder dialogs;
        TfrmNMTree w;
        w.show();
        QTreeWidgetItem *top = TopItem(w.Tree(), QStringLiteral("1."));
        top->setExpanded(true);
        // FindKind reaches kind 2 only after its level has been loaded by the expansion on the
        // line above.
        QTreeWidgetItem *kind2 = w.FindKind(2);
        QVERIFY(kind2);
        // A plain font means the kind has no saved record yet. The bold check after the save shows
        // that saving switches it.
        QVERIFY(!kind2->font(0).bold());

        int runs = 0;
        // Stands in for exec(). A category form is shown, given language 0 and quantity 12, saved
        // with its button and then rejected. Any other dialog is rejected without being shown.
        // Each call increments runs.
        SetModalRunner([&](QDialog *d) {
            ++runs;
            auto *f = qobject_cast<TfrmCategoryBase *>(d);
            if (!f)
                return int(QDialog::Rejected);
            d->show();
            Drive(f, {QStringLiteral("rg:mc_rgLang=0"), QStringLiteral("text:mc_edtQuantity=12")});
            QTest::mouseClick(f->btnSave(), Qt::LeftButton);
            d->reject();
            return int(QDialog::Rejected);
        });
        // Created right before the double-click, so it catches only the busy texts of this path.
        TBusyTexts busy;
        emit w.Tree()->itemDoubleClicked(kind2, 0);
        QCOMPARE(runs, 1);
        QVERIFY(dialogs.Texts().contains(QStringLiteral("Дані були успішно збережені")));
        // Reads the current person's rows for the current training period, the same keys the form
        // saves under.
        TQuery q(QStringLiteral("SELECT Id_NAVMET_1, Work_kind, Result, Time FROM NAVMET WHERE Person_ID = :P AND Teach_years = :Y"));
        q.Param(QStringLiteral("P"), CurrentPerson().FPersonID).Param(QStringLiteral("Y"), GetPeriodGenerator().GetTrainingPeriod());
        q.Open();
        // Exactly one row, because initTestCase removed this person's rows and the runner saved
        // once.
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.Field(0).toInt(), 2);
        QCOMPARE(q.Field(1).toString(), QStringLiteral("бакалавр"));
        QCOMPARE(q.Field(3).toDouble(), 1.0);   // the node's Time_1
        QCOMPARE(q.Field(2).toDouble(), 1.2);   // 1 × 12 / 10
        // The rating is recalculated first and the tree is refreshed after it. No other busy text
        // appears.
        QCOMPARE(busy.Texts, (QStringList{QStringLiteral("Перерахунок рейтингу"), QStringLiteral("Оновлення дерева")}));
        QVERIFY(kind2->font(0).bold());
        // Any message starting with "Помилка" (error) fails the test and prints that message.
        for (const TShownMessage &m : dialogs.Messages)
            QVERIFY2(!m.Text.startsWith(QStringLiteral("Помилка")), qPrintable(m.Text));

        // A group kind and the placeholder child open nothing and recalculate nothing.
        busy.Texts.clear();
        // Double-clicking a group node must not open a form.
        emit w.Tree()->itemDoubleClicked(top, 0);
        QTreeWidgetItem *closed = TopItem(w.Tree(), QStringLiteral("2."));
        // Node 2 is still collapsed, so its only child is the placeholder, and double-clicking it
        // must do nothing as well.
        emit w.Tree()->itemDoubleClicked(closed->child(0), 0);
        QCOMPARE(runs, 1);
        QVERIFY(busy.Texts.isEmpty());
    }

    void kindWithoutFormSaysSo()
    {
        // A dispatched kind whose form the catalogue does not describe (yet): the compiled
        // catalogue without the entry of kind 96, which no other entry extends.
        QJsonObject root = QJsonDocument::fromJson(TKindCatalogue::CompiledJson(TCategory::NauiNov)).object();
        // Kind 96 maps to a form id through the compiled catalogue. That form is then left out of
        // a copy of the catalogue.
        const QString formId = TKindCatalogue::Get(TCategory::NauiNov).FormForKind(96);
        QJsonArray forms;
        for (const QJsonValue &v : root.value(QStringLiteral("forms")).toArray()) {
            // No other form may extend the removed one. Otherwise the trimmed catalogue would hold
            // an entry pointing at a missing base.
            QVERIFY(v.toObject().value(QStringLiteral("extends")).toString() != formId);
            if (v.toObject().value(QStringLiteral("id")).toString() != formId)
                forms.append(v);
        }
        // Exactly one form was removed.
        QCOMPARE(forms.size(), root.value(QStringLiteral("forms")).toArray().size() - 1);
        root.insert(QStringLiteral("forms"), forms);
        TKindCatalogue::Install(TKindCatalogue::FromJson(TCategory::NauiNov, QJsonDocument(root).toJson()));
        // Drops the installed catalogue when the test leaves, including on a failed check, so
        // later tests do not see the trimmed one.
        const auto restore = qScopeGuard([] { TKindCatalogue::Forget(TCategory::NauiNov); });
        QVERIFY(!TKindCatalogue::Get(TCategory::NauiNov).HasForm(formId));

        TDialogRecorder dialogs;
        TfrmNITree w;
        w.show();
        int runs = 0;
        SetModalRunner([&](QDialog *) { ++runs; return int(QDialog::Rejected); });
        // Kind 96 is not on the first level, so the whole tree is loaded before FindKind can reach
        // it.
        ExpandAll(w.Tree());
        QTreeWidgetItem *kind = w.FindKind(96);
        QVERIFY(kind);
        TBusyTexts busy;
        emit w.Tree()->itemDoubleClicked(kind, 0);
        // No dialog opens and no recalculation starts. The last message names the missing form and
        // says it is not yet connected.
        QCOMPARE(runs, 0);
        QVERIFY(busy.Texts.isEmpty());
        QVERIFY(!dialogs.Messages.isEmpty());
        QVERIFY(dialogs.Messages.last().Text.contains(formId));
        QVERIFY(dialogs.Messages.last().Text.contains(QStringLiteral("ще не підключена")));
    }

    // A login without a person of the register may look at the tree and the records, but no
    // form opens for entry.
    void noEntryWithoutAPerson()
    {
        const int own = CurrentPerson().FPersonID;
        // A person id of -1 means the login has no person in the register. The guard restores the
        // real id on every exit.
        CurrentPerson().FPersonID = -1;
        const auto restore = qScopeGuard([own] { CurrentPerson().FPersonID = own; });
        TDialogRecorder dialogs;
        TfrmNMTree w;
        w.show();
        TopItem(w.Tree(), QStringLiteral("1."))->setExpanded(true);
        QTreeWidgetItem *kind2 = w.FindKind(2);
        QVERIFY(kind2);
        int runs = 0;
        SetModalRunner([&](QDialog *) { ++runs; return int(QDialog::Rejected); });
        emit w.Tree()->itemDoubleClicked(kind2, 0);
        QCOMPARE(runs, 0);
        QVERIFY(!dialogs.Messages.isEmpty());
        // The double-click ends in the warning from NoRecordPersonMessage, and the form's dialog
        // is never run.
        QCOMPARE(dialogs.Messages.last().Text, NoRecordPersonMessage());
        QCOMPARE(dialogs.Messages.last().Kind, mtWarning);
    }

    // Post types 1 and 3 show kind 111, and post type 2 hides it.
    void researchUnitKindOnlyForPostTypesOneAndThree_data()
    {
        QTest::addColumn<int>("postType");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1") << 1 << true;
        QTest::newRow("2") << 2 << false;
        QTest::newRow("3") << 3 << true;
    }
    void researchUnitKindOnlyForPostTypesOneAndThree()
    {
        QFETCH(int, postType);
        QFETCH(bool, shown);
        TDialogRecorder dialogs;
        const int saved = CurrentPerson().FPostTypeId;
        // The post type must be set while the tree is built and expanded, because each level is
        // filtered as it loads. It is restored before the checks, so a failing check cannot leave
        // it changed.
        CurrentPerson().FPostTypeId = postType;
        TfrmNITree w;
        ExpandAll(w.Tree());
        CurrentPerson().FPostTypeId = saved;
        // Kind 110 is shown for every post type in the table.
        QVERIFY(w.FindKind(110));
        QCOMPARE(w.FindKind(111) != nullptr, shown);
    }

    // Maps each category to the class name of the list window that its View button opens.
    void viewOpensTheCategoryList_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("window");
        QTest::newRow("NAVMET") << int(TCategory::NavMet) << "TfrmNMViewEdit";
        QTest::newRow("ORGVYX") << int(TCategory::OrgVyx) << "TfrmOVViewEdit";
        QTest::newRow("NAUINOV") << int(TCategory::NauiNov) << "TfrmNIViewEdit";
    }
    void viewOpensTheCategoryList()
    {
        QFETCH(int, category);
        QFETCH(QString, window);
        TDialogRecorder dialogs;
        // Held through the base class, so the same button path is tested for all three tree
        // windows.
        std::unique_ptr<TfrmBaseTree> w;
        switch (TCategory(category)) {
        case TCategory::NavMet: w.reset(new TfrmNMTree); break;
        case TCategory::OrgVyx: w.reset(new TfrmOVTree); break;
        case TCategory::NauiNov: w.reset(new TfrmNITree); break;
        }
        w->show();
        QStringList opened;
        // Records the class name of every dialog run through the modal runner instead of executing
        // it.
        SetModalRunner([&](QDialog *d) {
            opened << QString::fromLatin1(d->metaObject()->className());
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnView")), Qt::LeftButton);
        // The click opens exactly one dialog, and it is the category's own list.
        QCOMPARE(opened, QStringList{window});
    }
};

QTEST_MAIN(TestKindTree)
#include "tst_kindtree.moc"
