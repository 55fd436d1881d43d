#pragma once
// "Чому стільки балів?": the person's rating of a year taken apart, from the rating formula down to
// each record's inputs, norms (with their norm set) and formulas with the numbers put in. Printed
// and exported through the report engine ("kelvaro-admin report --name TfrmExplain").
#include "provenance/explain.h"
#include "ui/frmbase.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class TfrmExplain : public TfrmBase {
    Q_OBJECT
public:
    TfrmExplain(int personId, const QString &year, QWidget *parent = nullptr);

    QTreeWidget *Tree() const { return FTree; }
    const TExplanation &Explanation() const { return FExplanation; }
    void Print();
    void ExportPdf();

private:
    void Fill();

    int FPerson;
    QString FYear;
    TExplanation FExplanation;
    QLabel *FHeader;
    QTreeWidget *FTree;
    QPushButton *FPrint, *FPdf, *FClose;
};
