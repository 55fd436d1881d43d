#pragma once
// The report definitions of the staff and head lists: one per list (its own template), and one per
// window that "kelvaro-admin report" resolves by the page and scope parameters.
#include "ratinglist.h"

class TRatingListDefinition : public TReportDefinition {
public:
    // generic: the window's definition whose page and scope come from the parameters.
    TRatingListDefinition(TListKind kind, TListPage page, TListScope scope, bool generic = false);
    QString Name() const override;
    QString Caption() const override;
    QString TemplateFolder() const override { return ListTemplateFolder(FKind); }
    QString TemplateName() const override { return ListNames(FKind, FPage, FScope).Template; }
    QList<TReportParam> Params() const override;
    TReportData LoadData(const TReportParams &params) const override;
    TReportDefinitionPtr ForParams(const TReportParams &params) const override;
    QList<TReportDefinitionPtr> Variants() const override;

    // The request the headless parameters describe; throws EKelvaroError for a bad value.
    TListRequest RequestOf(const TReportParams &params) const;

private:
    TListKind FKind;
    TListPage FPage;
    TListScope FScope;
    bool FGeneric;
};

// The definition a list window prints through.
TReportDefinitionPtr ListDefinition(TListKind kind, TListPage page, TListScope scope);
