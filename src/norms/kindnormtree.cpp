/*
 * Fills a category drop-down and a lazily loaded tree of work kinds from one of three kind tables.
 * Choosing a category reloads the top level, which is the rows under parent id -1. Each node that
 * has children gets a placeholder child so it shows an expand arrow. Expanding a node replaces the
 * placeholder with its real children from a fresh query. Every node keeps its kind's id, name,
 * both norms and note in item data roles, which KindOf reads back and MarkBold uses to draw the
 * kinds of the bold set.
 */
#include "kindnormtree.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The table name is pasted from our own list of three; the parent id is bound.
QString LevelSql(const QString &t)
{
    // This builds the parent column name: for NAVMET the string becomes NAVMETT, so the query
    // filters on Id_NAVMETT_1.
    QString parent = t;
    parent.append(t.back()); // the parent column doubles the table name's last letter
    // Children counts each kind's own rows in the tree table, so LoadLevel knows whether to add a
    // placeholder. Ordering by the tree row keeps the stored order of siblings.
    return QStringLiteral("SELECT k.Id_T_1 AS ID, k.Work_kind, k.Time_1, k.Time_2, k.Note, "
                          "(SELECT COUNT(*) FROM T_2 c WHERE c.Id_P_1 = k.Id_T_1) AS Children "
                          "FROM T_2 t INNER JOIN T_1 k ON k.Id_T_1 = t.Id_T_1 WHERE t.Id_P_1 = :ParentID "
                          "ORDER BY t.Id_Tree, k.Id_T_1")
        .replace(QStringLiteral("T_"), t + QStringLiteral("_"))
        .replace(QStringLiteral("Id_P_1"), QStringLiteral("Id_") + parent + QStringLiteral("_1"));
}

const QString &sqlLevelNM = TStatementCatalogue::Register(QStringLiteral("Norms.LevelNAVMET"), LevelSql(QStringLiteral("NAVMET")));
const QString &sqlLevelOV = TStatementCatalogue::Register(QStringLiteral("Norms.LevelORGVYX"), LevelSql(QStringLiteral("ORGVYX")));
const QString &sqlLevelNI = TStatementCatalogue::Register(QStringLiteral("Norms.LevelNAUINOV"), LevelSql(QStringLiteral("NAUINOV")));

// Indexed by the drop-down position, so its order must match NormCategoryNames.
const TCategory kOrder[] = {TCategory::NavMet, TCategory::NauiNov, TCategory::OrgVyx};
// These are distinct roles above Qt::UserRole. KindRole also tells a real kind node from a
// placeholder, because a placeholder has no data set.
constexpr int KindRole = Qt::UserRole + 1;
constexpr int Time1Role = Qt::UserRole + 2;
constexpr int Time2Role = Qt::UserRole + 3;
constexpr int NoteRole = Qt::UserRole + 4;
constexpr int NameRole = Qt::UserRole + 5;
const QString kPlaceholder = QStringLiteral("…");
} // namespace

QStringList NormCategoryNames()
{
    return {QStringLiteral("Навчально-методична робота"), QStringLiteral("Науково-інноваційна робота"),
            QStringLiteral("Організаційно-виховна робота")};
}

TKindNormTree::TKindNormTree(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Напрям роботи"), this);
    FCategory = new QComboBox(this);
    FCategory->setObjectName(QStringLiteral("cbCategory"));
    FCategory->setAccessibleName(QStringLiteral("Напрям роботи"));
    FCategory->addItems(NormCategoryNames());
    // No category is chosen at first, so the tree stays empty until the user picks one.
    FCategory->setCurrentIndex(-1);
    label->setBuddy(FCategory);
    row->addWidget(label);
    row->addWidget(FCategory, 1);
    layout->addLayout(row);
    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("tvKinds"));
    FTree->setAccessibleName(QStringLiteral("Види робіт"));
    FTree->setHeaderHidden(true);
    FTree->setMinimumWidth(320);
    layout->addWidget(FTree, 1);
    connect(FCategory, &QComboBox::currentIndexChanged, this, [this] {
        Reload();
        emit categoryChanged();
    });
    connect(FTree, &QTreeWidget::itemExpanded, this, &TKindNormTree::Expanded);
    // The current item, not a click: the arrow keys choose a kind as the mouse does.
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item && item->data(0, KindRole).isValid())
            emit kindChosen(KindOf(item));
    });
}

bool TKindNormTree::HasCategory() const
{
    return FCategory->currentIndex() >= 0;
}

TCategory TKindNormTree::Category() const
{
    // With no choice (index -1) the bound yields the first category; Reload tests HasCategory
    // before loading.
    return kOrder[qBound(0, FCategory->currentIndex(), 2)];
}

void TKindNormTree::Reload()
{
    FTree->clear();
    if (HasCategory())
        LoadLevel(nullptr, -1);
}

void TKindNormTree::Clear()
{
    FBold.clear();
    // Setting index -1 fires currentIndexChanged, which reloads to an empty tree and emits
    // categoryChanged.
    FCategory->setCurrentIndex(-1);
    FTree->clear();
}

void TKindNormTree::SetBold(const QSet<int> &kinds)
{
    FBold = kinds;
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        MarkBold(*it);
}

void TKindNormTree::MarkBold(QTreeWidgetItem *item) const
{
    QFont f = item->font(0);
    // An item without a kind reads as 0, so a placeholder is bold only if 0 is in the set.
    f.setBold(FBold.contains(item->data(0, KindRole).toInt()));
    item->setFont(0, f);
}

TKindNorm TKindNormTree::KindOf(const QTreeWidgetItem *item)
{
    TKindNorm k;
    k.Id = item->data(0, KindRole).toInt();
    k.WorkKind = item->data(0, NameRole).toString();
    k.Time1 = item->data(0, Time1Role);
    k.Time2 = item->data(0, Time2Role);
    k.Note = item->data(0, NoteRole).toString();
    return k;
}

void TKindNormTree::LoadLevel(QTreeWidgetItem *parent, int parentId)
{
    const TCategory c = Category();
    TQuery q(c == TCategory::NavMet ? sqlLevelNM : c == TCategory::OrgVyx ? sqlLevelOV : sqlLevelNI);
    q.Param(QStringLiteral("ParentID"), parentId);
    q.Open();
    int counter = 0;
    for (; !q.Eof(); q.Next()) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
        const QString name = q.FieldByName(QStringLiteral("Work_kind")).toString();
        // Numbering restarts at 1 on every level, as in "3.Name"; the plain name goes to NameRole
        // and to the tooltip.
        item->setText(0, QString::number(++counter) + QLatin1Char('.') + name);
        item->setToolTip(0, name);
        item->setData(0, KindRole, q.FieldByName(QStringLiteral("ID")).toInt());
        item->setData(0, NameRole, name);
        item->setData(0, Time1Role, q.FieldByName(QStringLiteral("Time_1")));
        item->setData(0, Time2Role, q.FieldByName(QStringLiteral("Time_2")));
        item->setData(0, NoteRole, q.FieldByName(QStringLiteral("Note")));
        MarkBold(item);
        if (q.FieldByName(QStringLiteral("Children")).toInt() > 0)
            new QTreeWidgetItem(item, QStringList{kPlaceholder});
    }
}

void TKindNormTree::Expanded(QTreeWidgetItem *item)
{
    // Every expansion discards the node's children, whether a placeholder or an earlier load. It
    // then queries the level again, so reopening a node shows the rows as they now stand.
    qDeleteAll(item->takeChildren());
    LoadLevel(item, item->data(0, KindRole).toInt());
}
