#pragma once
// "Дані.Обчислення": new norms of a category from the survey, rounding them and putting them in
// place of the current ones.
#include "normcomputation.h"
#include "ui/frmbase.h"

class QProgressBar;
class QPushButton;
class QTableWidget;
class TKindNormTree;
struct TKindNorm;

class TFormOPALL_2 : public TfrmBase {
    Q_OBJECT
public:
    explicit TFormOPALL_2(QWidget *parent = nullptr);

    TKindNormTree *KindTree() const { return FTree; }
    QTableWidget *ResultGrid() const { return FGrid; }
    void Calculate();
    // decimals: 0 whole points, -1 tens.
    void RoundNorms(int decimals);
    void ReplaceNorms();
    void Refresh();
    void ChooseKind(const TKindNorm &kind);

private:
    void ShowRows();
    void ClearRows();

    TKindNormTree *FTree;
    QTableWidget *FGrid;
    QProgressBar *FProgress;
    QPushButton *btnCalculate, *btnRound0, *btnRound10, *btnReplace, *btnRefresh, *btnClose;
    QList<TNormRow> FRows;
    bool FShown = false;
    bool FRoundedShown = false;
};

// "Адміністрування": the current norms of the kinds of a category.
class TAdmin : public TfrmBase {
    Q_OBJECT
public:
    explicit TAdmin(QWidget *parent = nullptr);
    TKindNormTree *KindTree() const { return FTree; }
    QTableWidget *NormGrid() const { return FGrid; }

private:
    TKindNormTree *FTree;
    QTableWidget *FGrid;
};
