#pragma once
// The two scientometric reports over all staff: citation figures and researcher identifiers.
#include "reports/frmreportbase.h"

class TfrmRepNaukometriaCit : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmRepNaukometriaCit(QWidget *parent = nullptr);
};

class TfrmRepNaukometriaId : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmRepNaukometriaId(QWidget *parent = nullptr);
};

TReportDefinitionPtr NaukometriaCitDefinition();
TReportDefinitionPtr NaukometriaIdDefinition();
