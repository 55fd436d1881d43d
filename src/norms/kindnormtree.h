#pragma once
// The category drop-down and kind tree shared by the survey, the norm computation and the norm
// viewer: top-level kinds first, children read when a node is expanded, chosen kinds reported with
// their current norms.
#include "activities/kindinfo.h"
#include <QSet>
#include <QVariant>
#include <QWidget>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

struct TKindNorm {
    int Id = 0;
    QString WorkKind;
    QVariant Time1, Time2;
    QString Note;
};

class TKindNormTree : public QWidget {
    Q_OBJECT
public:
    explicit TKindNormTree(QWidget *parent = nullptr);

    bool HasCategory() const;
    TCategory Category() const;
    // Reloads the top level of the chosen category (empty without one).
    void Reload();
    // Kinds drawn bold (the ones with proposals or with a result); applied to loaded and later nodes.
    void SetBold(const QSet<int> &kinds);
    // Clears the choice of category and the tree.
    void Clear();
    QComboBox *CategoryBox() const { return FCategory; }
    QTreeWidget *Tree() const { return FTree; }
    // The kind of a node, as read when its level was loaded.
    static TKindNorm KindOf(const QTreeWidgetItem *item);

signals:
    void categoryChanged();
    void kindChosen(const TKindNorm &kind);

private:
    void LoadLevel(QTreeWidgetItem *parent, int parentId);
    void Expanded(QTreeWidgetItem *item);
    void MarkBold(QTreeWidgetItem *item) const;

    QComboBox *FCategory;
    QTreeWidget *FTree;
    QSet<int> FBold;
};

// The entries of the category drop-down in their order.
QStringList NormCategoryNames();
