#pragma once
// Picks a subdivision (faculty, department or another unit) from the subdivision hierarchy; each
// level is read only when it is opened.
#include "db/query.h"
#include "dictionaryelements.h"
#include <QDialog>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmSubdivision : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSubdivision(QWidget *parent = nullptr);

    // The chosen subdivision, valid when the window returned Accepted.
    int SubdivisionID() const { return FSubdivisionID; }

    // The subdivision carried by a node (none for the placeholder child).
    static const TSubdivision *NodeSubdivision(const QTreeWidgetItem *node);
    // Text of the placeholder child of a node whose level is not read yet.
    static QString PlaceholderText() { return QStringLiteral("sss"); }

    QTreeWidget *Tree() const { return FTree; }
    QAction *acRefresh = nullptr;
    QAction *acChoose = nullptr;
    QAction *acClose = nullptr;

public slots:
    // Reloads the top level (parent -2).
    void RefreshTree();
    void Choose();
    void CloseAsking();

private:
    // Adds the subdivisions whose parent is aParentID under parentNode (top level when null).
    void LoadLevel(int aParentID, QTreeWidgetItem *parentNode);
    void NodeExpanded(QTreeWidgetItem *node);
    void NodeCollapsed(QTreeWidgetItem *node);

    QTreeWidget *FTree = nullptr;
    TQuery FQuery;
    int FSubdivisionID = -1;
};
