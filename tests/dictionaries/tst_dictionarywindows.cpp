/*
 * Drives the subdivision tree, the specialty tree and the specialty editor offscreen, with clicks,
 * keys and timers in place of a user. The fixture database is rebuilt before every test. A
 * TMessageRecorder stands in for every message box and supplies its answer, so tests read back
 * message texts, kinds and replies. Scalar and Exec query the database directly to check what a
 * window stored. The tree helpers read node texts and find nodes by exact text, optionally under
 * one parent. Grab saves screenshots only when KELVARO_SCREENSHOTS names a directory.
 */
#include "dictdb_helper.h"
#include "db/connector.h"
#include "ui/infowindow.h"
#include "db/query.h"
#include "dictionaries/specialtyadd.h"
#include "dictionaries/specialtytree.h"
#include "dictionaries/subdivisiontree.h"
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Reads column 0 of each item, in the order given.
QStringList Texts(const QList<QTreeWidgetItem *> &items)
{
    QStringList t;
    for (const QTreeWidgetItem *i : items)
        t << i->text(0);
    return t;
}
QStringList TopTexts(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        items << tree->topLevelItem(i);
    return Texts(items);
}
QStringList ChildTexts(QTreeWidgetItem *node)
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < node->childCount(); ++i)
        items << node->child(i);
    return Texts(items);
}
// Searches the whole tree for the exact text; when under is set, only direct children of that node
// count. Returns the first match or nullptr. The under filter matters for "Автоматизація", which
// sits under two groups.
QTreeWidgetItem *Find(QTreeWidget *tree, const QString &text, QTreeWidgetItem *under = nullptr)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    for (QTreeWidgetItem *i : found)
        if (!under || i->parent() == under)
            return i;
    return nullptr;
}
// Returns the first column of the first row as an int, which suits the count(*) queries.
int Scalar(const QString &sql)
{
    TQuery q;
    q.SetSQL(sql);
    q.Open();
    return q.Field(0).toInt();
}
void Exec(const QString &sql)
{
    TQuery q;
    q.SetSQL(sql);
    q.ExecSQL();
}
// Clicks a tree node the way a user does.
void ClickNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    // Scrolling first puts the node inside the viewport, so the centre of its visual rectangle
    // lands on the item.
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}
void Grab(QWidget *w, const QString &name)
{
    // With the variable unset or empty, nothing is saved.
    const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
} // namespace

// The subdivision tree, the specialty tree and the specialty editor, driven offscreen.
class TestDictionaryWindows : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void init()
    {
        QVERIFY(FDir.isValid());
        // Each test gets the fixture as it is, so trees and counts carry no rows written by
        // earlier tests.
        CreateDictionaryDatabase(FDir.path());
    }
    void cleanupTestCase() { Connector().Close(); }

    // Nodes load one level at a time. A unit with children gets a single placeholder child until
    // it is opened, and each opening runs one query that replaces the placeholder with the real
    // children.
    void subdivisionLevelsLoadWhenOpened()
    {
        TfrmSubdivision form;
        QTreeWidget *tree = form.Tree();
        // Closed units are not shown; only units with children can be opened.
        QCOMPARE(TopTexts(tree), (QStringList{"Інститут механіки", "Факультет енергетики", "Бібліотека"}));
        QTreeWidgetItem *institute = tree->topLevelItem(0);
        QCOMPARE(ChildTexts(institute), QStringList{TfrmSubdivision::PlaceholderText()});
        QCOMPARE(tree->topLevelItem(2)->childCount(), 0);

        const quint64 before = TQuery::ExecutedStatements();
        institute->setExpanded(true);
        // Opening the institute must cost exactly one statement.
        QCOMPARE(TQuery::ExecutedStatements() - before, quint64(1));
        QCOMPARE(ChildTexts(institute), (QStringList{"Кафедра механіки", "Кафедра теорії машин"}));
        // Each child carries its subdivision, readable through NodeSubdivision; the second child
        // is unit 12 under parent 1.
        QCOMPARE(TfrmSubdivision::NodeSubdivision(institute->child(1))->Id(), 12);
        QCOMPARE(TfrmSubdivision::NodeSubdivision(institute->child(1))->ParentID(), 1);
        QCOMPARE(institute->child(0)->childCount(), 0);

        QTreeWidgetItem *faculty = tree->topLevelItem(1);
        faculty->setExpanded(true);
        // A child with children of its own gets its placeholder as soon as its level is read.
        QCOMPARE(ChildTexts(faculty->child(0)), QStringList{TfrmSubdivision::PlaceholderText()});

        // Every opening reads the level again.
        institute->setExpanded(false);
        // Unit 14 is linked to parent 1 while the institute is collapsed, and it appears last
        // after reopening.
        Exec(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, Topicality) VALUES (14, 'Кафедра нова', 0)"));
        Exec(QStringLiteral("INSERT INTO DOSU_2 (ID_SP, ID_SPP) VALUES (14, 1)"));
        institute->setExpanded(true);
        QCOMPARE(ChildTexts(institute), (QStringList{"Кафедра механіки", "Кафедра теорії машин", "Кафедра нова"}));
    }

    void subdivisionIsPickedByClicks()
    {
        TMessageRecorder rec;
        TfrmSubdivision form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *choose = form.findChild<QPushButton *>(QStringLiteral("btnChoose"));
        QVERIFY(choose);

        // Choose with nothing selected warns and keeps the window open.
        QTest::mouseClick(choose, Qt::LeftButton);
        QCOMPARE(rec.LastText(), QStringLiteral("Оберіть підрозділ"));
        QCOMPARE(rec.Messages.last().Kind, mtWarning);
        QVERIFY(form.isVisible());

        QTreeWidget *tree = form.Tree();
        // Both levels must be opened before the laboratory node exists to be clicked. Choosing it
        // then accepts and hides the dialog with unit 211.
        tree->topLevelItem(1)->setExpanded(true);
        QTreeWidgetItem *department = Find(tree, QStringLiteral("Кафедра електропостачання"));
        department->setExpanded(true);
        ClickNode(tree, Find(tree, QStringLiteral("Лабораторія високих напруг")));
        Grab(&form, QStringLiteral("subdivision-tree"));
        QTest::mouseClick(choose, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SubdivisionID(), 211);
        QVERIFY(!form.isVisible());
    }

    void subdivisionCloseAsks()
    {
        TMessageRecorder rec;
        TfrmSubdivision form;
        form.show();
        // mrNo keeps the window open, and mrYes then closes it as rejected.
        rec.Answer = mrNo;
        form.acClose->trigger();
        QCOMPARE(rec.LastText(), QStringLiteral("Обраний підрозділ не буде збережено. Продовжити?"));
        QVERIFY(form.isVisible());
        rec.Answer = mrYes;
        form.acClose->trigger();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // An empty group searches the whole tree. Branch and group nodes are not specialties, so
    // loading one warns and keeps the window open. The same specialty name under two groups must
    // give the id of the node clicked, 12 or 13.
    void specialtyTreeReturnsTheChosenNodesId_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("node");
        QTest::addColumn<int>("specialty");
        QTest::newRow("group node keeps the window open") << "" << "Механічна інженерія" << -1;
        QTest::newRow("branch node keeps the window open") << "" << "Технічні науки" << -1;
        QTest::newRow("same name, first group") << "Механічна інженерія" << "Автоматизація" << 12;
        QTest::newRow("same name, second group") << "Електрична інженерія" << "Автоматизація" << 13;
    }
    void specialtyTreeReturnsTheChosenNodesId()
    {
        QFETCH(QString, group);
        QFETCH(QString, node);
        QFETCH(int, specialty);
        TMessageRecorder rec;
        TfrmTreeSpecialties form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidget *tree = form.Tree();
        QTreeWidgetItem *branch = Find(tree, QStringLiteral("Технічні науки"));
        QVERIFY(branch);
        // The groups are already children of the branch before anything is expanded.
        QCOMPARE(ChildTexts(branch), (QStringList{"Механічна інженерія", "Електрична інженерія"}));
        tree->expandAll();

        QTreeWidgetItem *under = group.isEmpty() ? nullptr : Find(tree, group);
        QTreeWidgetItem *target = Find(tree, node, under);
        QVERIFY(target);
        ClickNode(tree, target);
        if (specialty == 13)
            Grab(&form, QStringLiteral("specialty-tree"));
        QTest::mouseClick(form.btnLoad, Qt::LeftButton);
        // A negative specialty marks the rows where loading must refuse.
        if (specialty < 0) {
            QCOMPARE(rec.LastText(), QStringLiteral("Оберіть спеціальність"));
            QVERIFY(form.isVisible());
        } else {
            QVERIFY(rec.Messages.isEmpty());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(form.SpecialtyID(), specialty);
        }
    }

    // Saving from the editor opened by Add shows the success notice and then a custom message
    // offering to reload. Closing the editor shows nothing.
    void addFromTreeAsksToReloadAfterASave_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("saved") << true << QStringList{"Нова спеціальність успішно збережена", "Оновити"};
        QTest::newRow("closed") << false << QStringList();
    }
    void addFromTreeAsksToReloadAfterASave()
    {
        QFETCH(bool, save);
        QFETCH(QStringList, messages);
        TMessageRecorder rec;
        TfrmTreeSpecialties form;
        form.show();
        bool editorSeen = false;
        // The add click runs the editor modally and does not return until it closes. A zero-delay
        // timer fires inside that modal loop, finds the editor as the active modal widget, and
        // either fills and saves it or rejects it.
        QTimer::singleShot(0, this, [&] {
            auto *editor = qobject_cast<TfrmSpecialtyAdd *>(QApplication::activeModalWidget());
            editorSeen = editor != nullptr;
            if (!editor)
                return;
            if (!save) {
                editor->reject();
                return;
            }
            editor->edtSpecialties->insert(QStringLiteral("Мехатроніка"));
            editor->cboxAcademicsRanks->setCurrentIndex(1);
            editor->edtAcademicsRanksAbbr->insert(QStringLiteral("МХ"));
            editor->cboxGroupSpecialties->setCurrentIndex(0);
            editor->SaveSpecialty();
        });
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        // Fails if no modal editor was active when the timer fired.
        QVERIFY(editorSeen);
        QStringList texts;
        for (const TShownMessage &m : rec.Messages)
            texts << m.Text;
        QCOMPARE(texts, messages);
        if (save)
            QCOMPARE(rec.Messages.last().Kind, mtCustom);
    }

    // MandatoryFieldsMessage names the first empty mandatory field in the order given by
    // MandatoryFields. That order checks the rank before the group, even though the group sits
    // above it. Index -1 leaves a combo with no choice.
    void specialtyEditorMandatoryOrder_data()
    {
        QTest::addColumn<QString>("specialty");
        QTest::addColumn<int>("rank");
        QTest::addColumn<QString>("abbr");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("missing");
        QTest::newRow("nothing") << "" << -1 << "" << -1 << "Спеціальність";
        QTest::newRow("rank first, though the group is above it") << "Мехатроніка" << -1 << "" << -1 << "Наукова ступінь";
        QTest::newRow("abbreviation") << "Мехатроніка" << 1 << "" << 0 << "Скорочення спеціаьності";
        QTest::newRow("group") << "Мехатроніка" << 1 << "МХ" << -1 << "Група спеціальностей";
        QTest::newRow("all filled") << "Мехатроніка" << 1 << "МХ" << 0 << "";
    }
    void specialtyEditorMandatoryOrder()
    {
        QFETCH(QString, specialty);
        QFETCH(int, rank);
        QFETCH(QString, abbr);
        QFETCH(int, group);
        QFETCH(QString, missing);
        TMessageRecorder rec;
        TfrmSpecialtyAdd form;
        // A new editor starts with the branch filled in and four entries in the rank combo.
        QCOMPARE(form.edtBranchScience->text(), QStringLiteral("Технічні науки"));
        QCOMPARE(form.cboxAcademicsRanks->count(), 4);
        form.edtSpecialties->setText(specialty);
        form.cboxAcademicsRanks->setCurrentIndex(rank);
        form.edtAcademicsRanksAbbr->setText(abbr);
        form.cboxGroupSpecialties->setCurrentIndex(group);
        const QString expected = missing.isEmpty() ? QString() : QStringLiteral("Заповніть обов’язкове поле: ") + missing;
        QCOMPARE(MandatoryFieldsMessage(&form, TfrmSpecialtyAdd::MandatoryFields()), expected);
        // Saving with a field missing shows the same text as a warning and writes no specialty
        // row.
        if (!missing.isEmpty()) {
            const int rows = Scalar(QStringLiteral("SELECT count(*) FROM DSZSK_3"));
            QTest::mouseClick(form.btnSave, Qt::LeftButton);
            QCOMPARE(rec.LastText(), expected);
            QCOMPARE(rec.Messages.last().Kind, mtWarning);
            QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM DSZSK_3")), rows);
        }
    }

    // The input-dialog answer decides the outcome. A name matching an existing group after
    // trimming and case folding selects that group. A new name is inserted trimmed, placed in the
    // combo and selected. A blank answer does nothing. busy lists, in order, the busy-window texts
    // expected.
    void addingGroups_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("busy");
        QTest::newRow("present, other blanks and case") << "  електрична ІНЖЕНЕРІЯ "
            << "Група спеціальностей: електрична ІНЖЕНЕРІЯ вже присутня в списку"
            << QStringList{"Електрична інженерія", "Механічна інженерія"} << "Електрична інженерія"
            << QStringList{"Перевірка існування групи спеціальностей"};
        QTest::newRow("new group") << " Автоматика " << "Нова група спеціальностей додана в список"
            << QStringList{"Автоматика", "Електрична інженерія", "Механічна інженерія"} << "Автоматика"
            << QStringList{"Перевірка існування групи спеціальностей", "Створення групи спеціальностей",
                           "Оновлення списку групи спеціальностей"};
        QTest::newRow("blank answer does nothing") << "   " << ""
            << QStringList{"Електрична інженерія", "Механічна інженерія"} << "" << QStringList();
    }
    void addingGroups()
    {
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        QFETCH(QStringList, groups);
        QFETCH(QString, selected);
        QFETCH(QStringList, busy);
        TMessageRecorder rec;
        bool busyUnderNotice = false;
        // Replaces the recorder's runner so it also notes whether a busy window was open when a
        // message appeared. rec's destructor still clears this runner at the end.
        SetMessageRunner([&](const TShownMessage &m) {
            busyUnderNotice = busyUnderNotice || InfoWindow();
            rec.Messages << m;
            return int(mrOk);
        });
        QString caption, prompt;
        // Stands in for the input dialog: it records the caption and prompt, returns answer as the
        // typed text and reports it as accepted.
        TfrmSpecialtyAdd::SetInputQuery([&](QWidget *, const QString &c, const QString &p, QString &value) {
            caption = c;
            prompt = p;
            value = answer;
            return true;
        });
        TfrmSpecialtyAdd form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int before = Scalar(QStringLiteral("SELECT count(*) FROM DSZSK_2"));
        QStringList shownBusy;
        // Collects every busy text shown while Insert is handled; the connection is dropped right
        // after.
        auto c = connect(&InfoNotifier(), &TInfoNotifier::Shown, this, [&](const QString &t) { shownBusy << t; });
        QTest::keyClick(&form, Qt::Key_Insert);
        disconnect(c);
        QCOMPARE(shownBusy, busy);
        // Every busy window must be gone before a notice is shown, and none may stay open
        // afterwards.
        QVERIFY(!busyUnderNotice);
        QVERIFY(!InfoWindow());
        TfrmSpecialtyAdd::SetInputQuery({});
        QCOMPARE(caption, QStringLiteral("Нова група спеціальностей"));
        QCOMPARE(prompt, QStringLiteral("Група спеціальностей"));
        QCOMPARE(rec.LastText(), notice);
        QStringList shown;
        for (int i = 0; i < form.cboxGroupSpecialties->count(); ++i)
            shown << form.cboxGroupSpecialties->itemText(i);
        QCOMPARE(shown, groups);
        QCOMPARE(form.cboxGroupSpecialties->currentText(), selected);
        // Only the new-group row, whose notice starts with "Нова", adds a DSZSK_2 row.
        QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM DSZSK_2")) - before,
                 notice.startsWith(QStringLiteral("Нова")) ? 1 : 0);
    }

    // A new name with blanks around it is stored trimmed and closes the editor as accepted. A name
    // already present in the chosen group is refused with a notice and stored nowhere.
    void savingSpecialties_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("stored");
        QTest::newRow("new specialty") << " Мехатроніка " << "Нова спеціальність успішно збережена" << true;
        QTest::newRow("present in the group") << "Прикладна механіка"
            << "Спеціальнісьт: Прикладна механіка вже присутня в списку" << false;
    }
    void savingSpecialties()
    {
        QFETCH(QString, name);
        QFETCH(QString, notice);
        QFETCH(bool, stored);
        TMessageRecorder rec;
        TfrmSpecialtyAdd form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Grab(&form, QStringLiteral("specialty-add"));
        form.edtSpecialties->insert(name); // keyClicks types Latin-1 only
        form.cboxAcademicsRanks->setCurrentIndex(2);
        // Blanks around the abbreviation are trimmed too, and this one field fills both __GNSS and
        // __GNSK, as the query below checks.
        form.edtAcademicsRanksAbbr->insert(QStringLiteral(" МХ "));
        // The query below expects this group stored as Id_DSZSK_2 = 1.
        form.cboxGroupSpecialties->setCurrentIndex(form.cboxGroupSpecialties->findText(QStringLiteral("Механічна інженерія")));
        QVERIFY(form.IsChanged());
        const int before = Scalar(QStringLiteral("SELECT count(*) FROM DSZSK_3"));
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        QCOMPARE(rec.LastText(), notice);
        QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM DSZSK_3")) - before, stored ? 1 : 0);
        QCOMPARE(form.isVisible(), !stored);
        if (stored) {
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM DSZSK_3 WHERE __SZSK = 'Мехатроніка' AND "
                                           "__GNSS = 'МХ' AND __GNSK = 'МХ' AND Id_DSZSK_2 = 1")), 1);
        } else {
            // Nothing left unsaved: closing does not ask.
            const int shown = rec.Messages.size();
            QTest::mouseClick(form.btnClose, Qt::LeftButton);
            QCOMPARE(rec.Messages.size(), shown);
            QVERIFY(!form.isVisible());
        }
    }

    void closingWithChangesOffersToSave()
    {
        TMessageRecorder rec;
        // Escape with an unsaved name asks whether to save. mrNo then closes the editor as
        // rejected and inserts nothing.
        rec.Answer = mrNo;
        TfrmSpecialtyAdd form;
        form.show();
        form.edtSpecialties->insert(QStringLiteral("Мехатроніка"));
        const int before = Scalar(QStringLiteral("SELECT count(*) FROM DSZSK_3"));
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(rec.LastText(), QStringLiteral("Зберегти зміни?"));
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM DSZSK_3")), before);
    }
};

QTEST_MAIN(TestDictionaryWindows)
#include "tst_dictionarywindows.moc"
