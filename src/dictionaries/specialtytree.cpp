/*
 * Shows the catalogue branch -> group -> specialty as a tree and returns the identifier of the
 * chosen specialty. Each node keeps its level and row identifier under LevelRole and IdRole, and
 * choosing reads those back rather than the text. LoadTree fills the tree from three whole-table
 * queries in owner order, attaching each row through hashes filled by the earlier pass. Rows whose
 * owner was not read are dropped. The Add button opens TfrmSpecialtyAdd modally.
 */
#include "specialtytree.h"
#include "ui/busyscope.h"
#include "dictionaries.h"
#include "specialtyadd.h"
#include "ui/messagedialog.h"
#include "db/statementcatalogue.h"
#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Reads every branch with its identifier; the two later passes find their owners among these
// identifiers.
const QString &sqlBranches = KELVARO_SQL("Dictionaries.SpecialtyTree.Branches",
    "SELECT __GNZS, Id_DSZSK_1 FROM DSZSK_1");
// Groups and specialties are read for the whole catalogue at once and placed under their owners.
const QString &sqlGroups = KELVARO_SQL("Dictionaries.SpecialtyTree.Groups",
    " SELECT DSZSK_2.G_SZSK, DSZSK_2.Id_DSZSK_2, DSZSK_1.Id_DSZSK_1 FROM DSZSK_2 INNER JOIN DSZSK_1 ON "
    "DSZSK_2.Id_DSZSK_1 = DSZSK_1.Id_DSZSK_1");
// The join to DSZSK_1 keeps only specialties whose group has a branch row; LoadTree then places
// each row by its group's identifier.
const QString &sqlSpecialties = KELVARO_SQL("Dictionaries.SpecialtyTree.Specialties",
    " SELECT DSZSK_3.__SZSK, DSZSK_3.Id_DSZSK_3, DSZSK_2.Id_DSZSK_2 FROM DSZSK_3 INNER JOIN DSZSK_2 ON "
    "DSZSK_3.Id_DSZSK_2 = DSZSK_2.Id_DSZSK_2 INNER JOIN DSZSK_1 ON DSZSK_2.Id_DSZSK_1 = DSZSK_1.Id_DSZSK_1");

// Builds an unattached item with the text in column 0 and the level and identifier in the data
// roles; the caller must attach or delete it.
QTreeWidgetItem *MakeNode(const QString &text, int level, int id, const QIcon &icon)
{
    auto *node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, TfrmTreeSpecialties::LevelRole, level);
    node->setData(0, TfrmTreeSpecialties::IdRole, id);
    node->setIcon(0, icon);
    return node;
}
} // namespace

TfrmTreeSpecialties::TfrmTreeSpecialties(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTreeSpecialties"));
    setWindowTitle(QStringLiteral("Дерево спеціальностей"));
    resize(640, 560);

    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("tvSpecialties"));
    FTree->setHeaderHidden(true);

    btnRefresh = new QPushButton(QStringLiteral("Обновити"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnLoad = new QPushButton(QStringLiteral("Завантажити"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnAdd = new QPushButton(QStringLiteral("Додати"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    // Without auto-default, Enter pressed in the tree does not click one of these buttons.
    for (QPushButton *b : {btnRefresh, btnLoad, btnAdd})
        b->setAutoDefault(false);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmTreeSpecialties::RefreshTree);
    connect(btnLoad, &QPushButton::clicked, this, &TfrmTreeSpecialties::ChooseSpecialty);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmTreeSpecialties::AddSpecialty);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnAdd);
    buttons->addStretch();
    buttons->addWidget(btnLoad);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FTree);
    layout->addLayout(buttons);

    // The icons are fetched once and captured by value, so the handlers only swap the picture on
    // the item that changed.
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    connect(FTree, &QTreeWidget::itemExpanded, this, [open](QTreeWidgetItem *n) { n->setIcon(0, open); });
    connect(FTree, &QTreeWidget::itemCollapsed, this, [closed](QTreeWidgetItem *n) { n->setIcon(0, closed); });
}

void TfrmTreeSpecialties::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows caused by the program, such as exec(), reload the catalogue; a show sent by the
    // window system, such as restoring a minimized window, keeps the tree.
    if (!event->spontaneous())
        RefreshTree();
}

void TfrmTreeSpecialties::RefreshTree()
{
    try {
        // busy lives only inside the try block, so it is destroyed before the error box appears.
        TBusyScope busy(QStringLiteral("Завантаження спеціальностей"));
        LoadTree();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TfrmTreeSpecialties::LoadTree()
{
    // Clearing first means a failed load leaves an empty tree, not the old catalogue.
    FTree->clear();
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QList<QTreeWidgetItem *> branches;
    QHash<int, QTreeWidgetItem *> branchById;
    QHash<int, QTreeWidgetItem *> groupById;
    try {
        FQuery.SetSQL(sqlBranches);
        FQuery.ClearParams();
        FQuery.Open();
        for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
            const int id = FieldAsInteger(FQuery, QStringLiteral("Id_DSZSK_1"));
            auto *node = MakeNode(FieldAsText(FQuery, QStringLiteral("__GNZS")), nlBranch, id, closed);
            branches << node;
            // When an identifier repeats, both nodes are shown, but only the first receives groups
            // because the hash keeps the first entry.
            if (!branchById.contains(id))
                branchById.insert(id, node);
        }

        // ClearParams is not repeated because the group and specialty statements take no
        // parameters.
        FQuery.SetSQL(sqlGroups);
        FQuery.Open();
        for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
            const int id = FieldAsInteger(FQuery, QStringLiteral("Id_DSZSK_2"));
            QTreeWidgetItem *branch = branchById.value(FieldAsInteger(FQuery, QStringLiteral("Id_DSZSK_1")));
            // A group whose branch was not read is skipped, and so are its specialties, because it
            // never enters groupById.
            if (!branch)
                continue;
            auto *node = MakeNode(FieldAsText(FQuery, QStringLiteral("G_SZSK")), nlGroup, id, closed);
            branch->addChild(node);
            if (!groupById.contains(id))
                groupById.insert(id, node);
        }

        FQuery.SetSQL(sqlSpecialties);
        FQuery.Open();
        for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
            QTreeWidgetItem *group = groupById.value(FieldAsInteger(FQuery, QStringLiteral("Id_DSZSK_2")));
            if (!group)
                continue;
            group->addChild(MakeNode(FieldAsText(FQuery, QStringLiteral("__SZSK")), nlSpecialty,
                                     FieldAsInteger(FQuery, QStringLiteral("Id_DSZSK_3")), closed));
        }
        FQuery.Close();
    } catch (...) {
        qDeleteAll(branches);
        throw;
    }
    // Painting is paused while all branches are added in one call.
    FTree->setUpdatesEnabled(false);
    FTree->addTopLevelItems(branches);
    FTree->setUpdatesEnabled(true);
}

void TfrmTreeSpecialties::ChooseSpecialty()
{
    // value(0) gives null when nothing is selected.
    const QTreeWidgetItem *node = FTree->selectedItems().value(0);
    if (!node) {
        ShowInformation(QStringLiteral("Оберіть спеціальність"), this);
        return;
    }
    // The node carries its specialty's identifier: two specialties of the same name stay apart.
    if (node->data(0, LevelRole).toInt() != nlSpecialty) {
        ShowMessageDialog(QStringLiteral("Оберіть спеціальність"), mtCustom, {QStringLiteral("OK")}, this);
        return;
    }
    // Example: a node made from a row with Id_DSZSK_3 = 417 sets FSpecialtyID to 417, and exec()
    // returns Accepted.
    FSpecialtyID = node->data(0, IdRole).toInt();
    accept();
}

void TfrmTreeSpecialties::AddSpecialty()
{
    TfrmSpecialtyAdd editor(this);
    // The tree is not reloaded here; after a save the message only tells the user to reload.
    if (editor.exec() == QDialog::Accepted)
        ShowMessageDialog(QStringLiteral("Оновити"), mtCustom, {QStringLiteral("OK")}, this);
}
