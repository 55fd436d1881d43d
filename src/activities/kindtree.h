#pragma once
// The tree windows of the three categories: the kinds as an expandable tree (children reloaded
// from the database on every expansion), kinds with records of the current person this teaching
// year in bold, and a double-click that opens the kind's form from the catalogue and has the
// person's rating recalculated when it closes.
#include "kindinfo.h"
#include "ui/frmbase.h"
#include <QString>
#include <map>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TQuery;

// One kind node of a tree window.
struct TKindTreeNode {
    virtual ~TKindTreeNode() = default;
    int Id = 0;
    QString Name;
    int ParentID = 0;
    double Time1 = 0;
    double Time2 = 0;
    QString Note;
};
struct TNavMetTree : TKindTreeNode {};
struct TOrgVyxTree : TKindTreeNode {};
struct TNauInovTree : TKindTreeNode {};

class TfrmBaseTree : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseTree(QWidget *parent = nullptr);
    ~TfrmBaseTree() override;

    virtual QString GetTableName() const;
    virtual int GetIDByTypeCast(const TKindTreeNode *node) const;
    virtual QString GetNameByTypeCast(const TKindTreeNode *node) const;
    virtual void FreeRes(TKindTreeNode *node);
    virtual TKindTreeNode *CreateRecord(const TQuery &q);
    // The level query under the given parent; its values are bound as :InTree, :Active, :ParentID.
    virtual QString GetRootCountSQL(const QString &parentId) const;
    virtual bool CanAddIntoTree(const TQuery &q) const;
    virtual QString GetRootTreeID() const;
    virtual QString GetInTree() const;
    virtual QString GetStateActive() const;

    // Clears the tree and loads the top level ("Оновити дерево" also marks the kinds).
    void ReloadTree();
    void ColorTree();
    // Opens the form of the node's kind, as a double-click does.
    void OpenKind(QTreeWidgetItem *item);

    QTreeWidget *Tree() const { return FTree; }
    TKindTreeNode *NodeOf(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *FindKind(int id) const;

protected:
    // Sets the captions and builds the tree; run by each category's constructor.
    void Setup(const QString &caption, const QString &heading);
    void showEvent(QShowEvent *event) override;
    void LoadLevel(QTreeWidgetItem *parent, const QString &parentId);
    void FreeChildren(QTreeWidgetItem *item);
    virtual TCategory Category() const = 0;
    virtual void BeforeHeader() {}

private:
    void Expanded(QTreeWidgetItem *item);
    void RecalculateAndMark();
    // "Перегляд": the category's record list, then the rating and the marks again.
    void ViewRecords();

    QTreeWidget *FTree;
    QLabel *FlblHeading;
    QLabel *FlblYear;
    QLabel *FlblCafedra;
    QLabel *FlblTeacher;
    QPushButton *FbtnRefresh;
    QPushButton *FbtnView;
    QPushButton *FbtnClose;
    std::map<const QTreeWidgetItem *, TKindTreeNode *> FNodes;
    bool FShownOnce = false;
};

class TfrmNMTree : public TfrmBaseTree {
    Q_OBJECT
public:
    explicit TfrmNMTree(QWidget *parent = nullptr);
    QString GetTableName() const override { return QStringLiteral("NAVMET"); }
    QString GetRootTreeID() const override { return QStringLiteral("-1"); }
    QString GetInTree() const override { return QStringLiteral("0"); }
    QString GetStateActive() const override { return QStringLiteral("0"); }
    int GetIDByTypeCast(const TKindTreeNode *node) const override { return node->Id; }
    QString GetNameByTypeCast(const TKindTreeNode *node) const override { return node->Name; }
    void FreeRes(TKindTreeNode *node) override { delete static_cast<TNavMetTree *>(node); }
    TKindTreeNode *CreateRecord(const TQuery &q) override;

protected:
    TCategory Category() const override { return TCategory::NavMet; }
    void BeforeHeader() override;
};

class TfrmOVTree : public TfrmBaseTree {
    Q_OBJECT
public:
    explicit TfrmOVTree(QWidget *parent = nullptr);
    QString GetTableName() const override { return QStringLiteral("ORGVYX"); }
    QString GetRootTreeID() const override { return QStringLiteral("-1"); }
    QString GetInTree() const override { return QStringLiteral("0"); }
    QString GetStateActive() const override { return QStringLiteral("0"); }
    int GetIDByTypeCast(const TKindTreeNode *node) const override { return node->Id; }
    QString GetNameByTypeCast(const TKindTreeNode *node) const override { return node->Name; }
    void FreeRes(TKindTreeNode *node) override { delete static_cast<TOrgVyxTree *>(node); }
    TKindTreeNode *CreateRecord(const TQuery &q) override;

protected:
    TCategory Category() const override { return TCategory::OrgVyx; }
};

class TfrmNITree : public TfrmBaseTree {
    Q_OBJECT
public:
    explicit TfrmNITree(QWidget *parent = nullptr);
    QString GetTableName() const override { return QStringLiteral("NAUINOV"); }
    QString GetRootTreeID() const override { return QStringLiteral("-1"); }
    QString GetInTree() const override { return QStringLiteral("0"); }
    QString GetStateActive() const override { return QStringLiteral("0"); }
    int GetIDByTypeCast(const TKindTreeNode *node) const override { return node->Id; }
    QString GetNameByTypeCast(const TKindTreeNode *node) const override { return node->Name; }
    void FreeRes(TKindTreeNode *node) override { delete static_cast<TNauInovTree *>(node); }
    TKindTreeNode *CreateRecord(const TQuery &q) override;
    // Kind 111 only for post types 1 and 3.
    bool CanAddIntoTree(const TQuery &q) const override;

protected:
    TCategory Category() const override { return TCategory::NauiNov; }
};
