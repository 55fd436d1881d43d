#pragma once
// Entry point of the record views for the kind trees, and the fixed list of the three category
// tables the views write to. Table and key names are taken from this list only, never from what a
// window or a user supplies.
#include "activities/kindinfo.h"
#include "recordstatements.h"
#include <QString>

class QWidget;

// Opens the view-and-edit window of the category's records of the current person and teaching
// year modally and destroys it when it closes.
void ShowRecordView(TCategory category, QWidget *parent);

struct TRecordTable {
    TCategory Category;
    QString Table;  // "NAVMET"
    QString Key;    // "Id_NAVMET"
    QString ViewKey; // key column of the view function's rows, "ID_NAVMET"
    TRecordStatements SQL;
};

// The entry of a category table by its name (case-insensitive); nullptr for any other text.
const TRecordTable *FindRecordTable(const QString &table);
const TRecordTable &RecordTable(TCategory category);
