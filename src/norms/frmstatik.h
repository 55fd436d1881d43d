#pragma once
// "Опитування: розширена статистика": the rejection passes over one kind's proposals (main values in
// №1, secondary values in №2), their figures, the distinct values with their proposers and a bar chart.
#include "activities/kindinfo.h"
#include "ui/frmbase.h"
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QChartView;

class TFormStatik : public TfrmBase {
    Q_OBJECT
public:
    TFormStatik(TCategory category, int kind, const QString &kindName, QWidget *parent = nullptr);

    void Calculate();
    void Print();
    QLabel *Results() const { return FResults; }
    QTableWidget *Grid() const { return FGrid; }

protected:
    // Which value of the proposals the window reads.
    virtual bool Secondary() const { return false; }
    void Setup(const QString &caption);

private:
    TCategory FCategory;
    int FKind;
    QString FKindName;
    QLabel *FResults = nullptr;
    QTableWidget *FGrid = nullptr;
    QChartView *FChart = nullptr;
    QPushButton *btnCalculate = nullptr, *btnPrint = nullptr, *btnClose = nullptr;
};

class TFormStatik2 : public TFormStatik {
    Q_OBJECT
public:
    TFormStatik2(TCategory category, int kind, const QString &kindName, QWidget *parent = nullptr);

protected:
    bool Secondary() const override { return true; }
};

// Builds the window for main (false) or secondary (true) values and runs its construction step.
TFormStatik *CreateStatik(bool secondary, TCategory category, int kind, const QString &kindName, QWidget *parent);
