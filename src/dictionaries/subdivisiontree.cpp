/*
 * Shows the subdivision hierarchy as a tree filled level by level, and returns the identifier of
 * the chosen subdivision. The top level, whose links point to parent -2, is read while the dialog
 * is built. Each deeper level is read by LoadLevel when its node is expanded. Each real node is a
 * TSubdivisionNode that owns its TSubdivision. A node known to have children gets one plain
 * placeholder child so that the tree offers an expand arrow. NodeSubdivision tells the two kinds
 * apart by item type.
 */
#include "subdivisiontree.h"
#include "ui/busyscope.h"
#include "dictionaries.h"
#include "ui/messagedialog.h"
#include "db/statementcatalogue.h"
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// One level of the hierarchy: the current subdivisions under :ParentID with the number of their own
// child links, so that only nodes with children get an expand button.
const QString &sqlLevel = KELVARO_SQL("Dictionaries.Subdivision.Level",
    " SELECT DOSU_1.ID_SP, DOSU_1.__SP AS spName, DOSU_2.ID_SPP, count(DOSU_2_1.ID_SPP) AS Count_D2 "
    "FROM DOSU_1 RIGHT OUTER JOIN DOSU_2 ON DOSU_1.ID_SP = DOSU_2.ID_SP "
    "LEFT OUTER JOIN DOSU_2 AS DOSU_2_1 ON DOSU_1.ID_SP = DOSU_2_1.ID_SPP "
    "WHERE (DOSU_2.ID_SPP = :ParentID) AND (DOSU_1.Topicality = 0) "
    "AND (isnull(DOSU_2_1.ID_SPP, 0) <> -1) AND (isnull(DOSU_2_1.ID_SPP, 0) <> -2) "
    "GROUP BY DOSU_2.ID_SPP, DOSU_1.ID_SP, DOSU_1.__SP");

// This is the parent identifier that top-level links point to; RefreshTree starts the hierarchy
// from it.
constexpr int TopLevelParent = -2;

// A tree node that owns its subdivision; deleting the node frees it.
class TSubdivisionNode : public QTreeWidgetItem {
public:
    // The UserType mark lets NodeSubdivision tell this node from the plain placeholder before it
    // casts.
    explicit TSubdivisionNode(std::unique_ptr<TSubdivision> subdivision)
        : QTreeWidgetItem(QStringList{subdivision->Name()}, UserType), FSubdivision(std::move(subdivision)) {}
    const TSubdivision *Subdivision() const { return FSubdivision.get(); }

private:
    std::unique_ptr<TSubdivision> FSubdivision;
};

// Wraps an action in a push button on the row. The button name replaces the action's two-letter
// prefix with btn, so acRefresh becomes btnRefresh. The button starts without a parent and is
// reparented once the row's layout sits on the dialog.
QAction *AddActionButton(QBoxLayout *row, QAction *action)
{
    auto *b = new QPushButton(action->text());
    b->setObjectName(QStringLiteral("btn") + action->objectName().mid(2));
    // Enter in the tree must not trigger the first button of the row.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    row->addWidget(b);
    return action;
}
} // namespace

TfrmSubdivision::TfrmSubdivision(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSubdivision"));
    setWindowTitle(QStringLiteral("Дерево навчальних підрозділів Велд \"Орнат\""));
    resize(520, 560);

    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("tvSubdivision"));
    FTree->setHeaderHidden(true);
    FTree->setColumnCount(1);
    FTree->header()->setStretchLastSection(true);
    // The selection stays visible when the tree loses focus.
    QPalette pal = FTree->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    FTree->setPalette(pal);

    acRefresh = new QAction(QStringLiteral("Оновити"), this);
    acRefresh->setObjectName(QStringLiteral("acRefresh"));
    acChoose = new QAction(QStringLiteral("Обрати"), this);
    acChoose->setObjectName(QStringLiteral("acChoose"));
    acClose = new QAction(QStringLiteral("Закрити"), this);
    acClose->setObjectName(QStringLiteral("acClose"));
    connect(acRefresh, &QAction::triggered, this, &TfrmSubdivision::RefreshTree);
    connect(acChoose, &QAction::triggered, this, &TfrmSubdivision::Choose);
    connect(acClose, &QAction::triggered, this, &TfrmSubdivision::CloseAsking);

    auto *buttons = new QHBoxLayout;
    AddActionButton(buttons, acRefresh);
    buttons->addStretch();
    AddActionButton(buttons, acChoose);
    AddActionButton(buttons, acClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FTree);
    layout->addLayout(buttons);

    connect(FTree, &QTreeWidget::itemExpanded, this, &TfrmSubdivision::NodeExpanded);
    connect(FTree, &QTreeWidget::itemCollapsed, this, &TfrmSubdivision::NodeCollapsed);

    // Because loading happens here, the top level is already read, or an error box has been shown,
    // before the caller shows the dialog.
    RefreshTree();
}

const TSubdivision *TfrmSubdivision::NodeSubdivision(const QTreeWidgetItem *node)
{
    // The type check keeps the cast from touching a placeholder or any other plain item.
    if (!node || node->type() != QTreeWidgetItem::UserType)
        return nullptr;
    return static_cast<const TSubdivisionNode *>(node)->Subdivision();
}

void TfrmSubdivision::RefreshTree()
{
    try {
        TBusyScope busy(QStringLiteral("Завантаження списка підрозділів"));
        // clear deletes every node, and with it every TSubdivision the nodes own.
        FTree->clear();
        LoadLevel(TopLevelParent, nullptr);
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TfrmSubdivision::LoadLevel(int aParentID, QTreeWidgetItem *parentNode)
{
    FQuery.SetSQL(sqlLevel);
    FQuery.ClearParams();
    FQuery.Param(QStringLiteral("ParentID"), aParentID);
    FQuery.Open();

    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QList<QTreeWidgetItem *> nodes;
    for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
        auto *node = new TSubdivisionNode(std::make_unique<TSubdivision>(
            FieldAsInteger(FQuery, QStringLiteral("ID_SP")), FieldAsText(FQuery, QStringLiteral("spName")),
            FieldAsInteger(FQuery, QStringLiteral("ID_SPP")), QString()));
        node->setIcon(0, closedIcon);
        // Count_D2 counts only non-null child links, so a subdivision without children gets 0 and
        // no placeholder; any other count adds exactly one placeholder.
        if (FieldAsInteger(FQuery, QStringLiteral("Count_D2")) != 0)
            new QTreeWidgetItem(node, QStringList{PlaceholderText()});
        nodes << node;
    }
    FQuery.Close();

    // Painting is paused while the whole level is attached in one call.
    FTree->setUpdatesEnabled(false);
    if (parentNode)
        parentNode->addChildren(nodes);
    else
        FTree->addTopLevelItems(nodes);
    FTree->setUpdatesEnabled(true);
}

void TfrmSubdivision::NodeExpanded(QTreeWidgetItem *node)
{
    const TSubdivision *s = NodeSubdivision(node);
    if (!s)
        return;
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    // The level is read again on every opening, so it always shows the server's state.
    qDeleteAll(node->takeChildren());
    try {
        LoadLevel(s->Id(), node);
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TfrmSubdivision::NodeCollapsed(QTreeWidgetItem *node)
{
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
}

void TfrmSubdivision::Choose()
{
    // When nothing or a placeholder is selected, the result is null and the warning appears.
    const TSubdivision *s = NodeSubdivision(FTree->selectedItems().value(0));
    if (!s) {
        ShowWarning(QStringLiteral("Оберіть підрозділ"), this);
        return;
    }
    FSubdivisionID = s->Id();
    accept();
}

void TfrmSubdivision::CloseAsking()
{
    // Only a Yes answer rejects; the Escape key goes to QDialog::reject directly and skips the
    // question.
    if (AskYesNo(QStringLiteral("Обраний підрозділ не буде збережено. Продовжити?"), this))
        reject();
}
