#pragma once
// The three-level catalogue branch of science -> group of specialties -> specialty; picks a
// specialty and opens the editor that adds new ones.
#include "db/query.h"
#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmTreeSpecialties : public QDialog {
    Q_OBJECT
public:
    enum TNodeLevel { nlBranch = 0, nlGroup = 1, nlSpecialty = 2 };
    // Item data roles: the level of a node and the identifier of its row.
    static constexpr int LevelRole = Qt::UserRole;
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit TfrmTreeSpecialties(QWidget *parent = nullptr);

    // The chosen specialty, valid when the window returned Accepted.
    int SpecialtyID() const { return FSpecialtyID; }

    QTreeWidget *Tree() const { return FTree; }
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnAdd = nullptr;

public slots:
    // Reads the whole catalogue again.
    void RefreshTree();
    // Takes the selected specialty and closes with OK; any other node keeps the window open.
    void ChooseSpecialty();
    // Opens the specialty editor; after a save asks the user to reload.
    void AddSpecialty();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadTree();

    QTreeWidget *FTree = nullptr;
    TQuery FQuery;
    int FSpecialtyID = -1;
};
