#pragma once
// "Дані.Опитування": a person proposes the norms of a kind and sees what others proposed.
#include "kindnormtree.h"
#include "ui/frmbase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TFormOPALL : public TfrmBase {
    Q_OBJECT
public:
    explicit TFormOPALL(QWidget *parent = nullptr);

    TKindNormTree *KindTree() const { return FTree; }
    QLineEdit *MainEdit() const { return edtMain; }
    QLineEdit *SecondaryEdit() const { return edtSecondary; }
    QLabel *Votes() const { return lblVotes; }
    void ChooseKind(const TKindNorm &kind);
    void Add();
    void AddSecondary();
    void Edit();
    // secondary: the statistics of the secondary values (№2).
    void OpenStatistics(bool secondary);

private:
    void ShowKind();
    // Draws the kinds with proposals bold.
    void MarkKinds();
    // The number typed into an edit; Null for an empty or unreadable text.
    static QVariant Number(const QLineEdit *edit);

    TKindNormTree *FTree;
    QLabel *lblKind, *lblNorm, *lblPersons, *lblVotes, *lblToday, *lblOwn;
    QTableWidget *grMain, *grSecondary;
    QLineEdit *edtMain, *edtSecondary;
    QPushButton *btnAdd, *btnAddSecondary, *btnEdit, *btnStat1, *btnStat2, *btnClose;
    bool FHasKind = false;
    TKindNorm FKind;
};
