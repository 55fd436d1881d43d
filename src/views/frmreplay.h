#pragma once
// "Перевірка балів": the replay of a teaching year for administrators. Every record with provenance
// is computed again from what its form held and its norm set; the window lists the records whose
// points differ and those that can no longer be replayed, and counts the untraced ones.
#include "provenance/replay.h"
#include "ui/frmbase.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TfrmReplay : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmReplay(QWidget *parent = nullptr);

    QComboBox *Year() const { return FYear; }
    QComboBox *Category() const { return FCategory; }
    QTableWidget *Findings() const { return FFindings; }
    QLabel *Summary() const { return FSummary; }
    void Check();

private:
    QComboBox *FYear, *FCategory;
    QPushButton *FCheck, *FClose;
    QTableWidget *FFindings;
    QLabel *FSummary;
};
