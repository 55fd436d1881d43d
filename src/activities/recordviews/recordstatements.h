#pragma once
// The statements of one category table, registered in the statement catalogue.
#include <QString>

struct TRecordStatements {
    QString View;          // rows of the view function, numbered
    QString Visibility;    // rows of the visibility window
    QString Delete;        // one record of the current person
    QString Edit;          // hand correction of one record of the current person
    QString SetVisibility; // IsMerovit of one record of the current person
    QString Forget;        // the provenance of a removed record
};
