#pragma once
// The report windows on the report base: the university staff rating, the department rating list
// and the quantitative list of textbooks and manuals.
#include "frmreportbase.h"

class QCheckBox;
class QGroupBox;

class TfrmRepNPPUniver : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmRepNPPUniver(QWidget *parent = nullptr);
};

class TfrmRepRatingKaf : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmRepRatingKaf(QWidget *parent = nullptr);
};

class TfrmRepQuantRollMater : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmRepQuantRollMater(QWidget *parent = nullptr);
    TReportParams CurrentParams() const override;

    QGroupBox *grpMaterial;
    QCheckBox *chkBook, *chkMetod, *chkBookUniv, *chkMonograph;
    QCheckBox *chkEdition, *chkReprint, *chkUkr, *chkEng;
};
