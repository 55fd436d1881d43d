/*
 * Defines the column tables of the three category record classes and maps the shared record fields
 * to property indexes. NavMet and OrgVyx use the same 13-field layout. NauiNov inserts a second
 * heading at index 4, so every later field moves up by one. Each table row's position equals the
 * index of the property with the same name in the header, and generated statements list the
 * columns in this order.
 */
#include "records.h"

namespace {

// In each table only the first entry is flagged as the primary key. The column names are the only
// table text that reaches SQL.
const TDBDescriptionAttr NavMetColumns[] = {
    {"IdNavMet", "Id_NAVMET", true},
    {"TeachYears", "Teach_years", false},
    {"PersonID", "Person_ID", false},
    {"WorkKindNavMet", "Work_kind_NAVMET", false},
    {"IdNavMet1", "Id_NAVMET_1", false},
    {"WorkKind", "Work_kind", false},
    {"NameWorkKind", "Name_Work_kind", false},
    {"Time", "Time", false},
    {"Quantity", "Quantity", false},
    {"QuantityPercent", "Quantity_Percent", false},
    {"Result", "Result", false},
    {"DateSystem", "Date_system", false},
    {"IdSubTree", "Id_SubTree", false},
};

const TDBDescriptionAttr OrgVyxColumns[] = {
    {"IdOrgVyx", "Id_ORGVYX", true},
    {"TeachYears", "Teach_years", false},
    {"PersonID", "Person_ID", false},
    {"WorkKindOrgVyx", "Work_kind_ORGVYX", false},
    {"IdOrgVyx1", "Id_ORGVYX_1", false},
    {"WorkKind", "Work_kind", false},
    {"NameWorkKind", "Name_Work_kind", false},
    {"Time", "Time", false},
    {"Quantity", "Quantity", false},
    {"QuantityPercent", "Quantity_Percent", false},
    {"Result", "Result", false},
    {"DateSystem", "Date_system", false},
    {"IdSubTree", "Id_SubTree", false},
};

const TDBDescriptionAttr NauiNovColumns[] = {
    {"IdNauiNov", "Id_NAUINOV", true},
    {"TeachYears", "Teach_years", false},
    {"PersonID", "Person_ID", false},
    {"WorkKindNauiNov", "Work_kind_NAUINOV", false},
    {"WorkKindNauiNov2", "Work_kind_NAUINOV_2", false},
    {"IdNauiNov1", "Id_NAUINOV_1", false},
    {"WorkKind", "Work_kind", false},
    {"NameWorkKind", "Name_Work_kind", false},
    {"Time", "Time", false},
    {"Quantity", "Quantity", false},
    {"QuantityPercent", "Quantity_Percent", false},
    {"Result", "Result", false},
    {"DateSystem", "Date_system", false},
    {"IdSubTree", "Id_SubTree", false},
};

// Index of a shared field in a 13-field record (the two categories without a second heading).
int IndexOf13(TRecordField f)
{
    // Heading2 has no column in this layout. It gives -1, so Get returns Null and Set does nothing
    // for it.
    switch (f) {
    case TRecordField::Key: return 0;
    case TRecordField::TeachYears: return 1;
    case TRecordField::PersonID: return 2;
    case TRecordField::Heading: return 3;
    case TRecordField::Heading2: return -1;
    case TRecordField::KindId: return 4;
    case TRecordField::WorkKind: return 5;
    case TRecordField::NameWorkKind: return 6;
    case TRecordField::Time: return 7;
    case TRecordField::Quantity: return 8;
    case TRecordField::QuantityPercent: return 9;
    case TRecordField::Result: return 10;
    case TRecordField::DateSystem: return 11;
    case TRecordField::IdSubTree: return 12;
    }
    // Reached only for a value outside the enumerators, such as an integer cast to TRecordField.
    return -1;
}

} // namespace

// Count comes from std::size of the table, so adding a column row cannot leave the count stale.
const TRecordClassInfo TNavMet::Info{"TNavMet", NavMetColumns, int(std::size(NavMetColumns))};
const TRecordClassInfo TOrgVyx::Info{"TOrgVyx", OrgVyxColumns, int(std::size(OrgVyxColumns))};
const TRecordClassInfo TNauiNov::Info{"TNauiNov", NauiNovColumns, int(std::size(NauiNovColumns))};

int TNavMet::IndexOf(TRecordField field) const { return IndexOf13(field); }
int TOrgVyx::IndexOf(TRecordField field) const { return IndexOf13(field); }

// Starts from the 13-field mapping and shifts everything after the inserted second heading. For
// example, Time is 7 in the 13-field layout and becomes 8 here, which matches the Time property at
// index 8.
int TNauiNov::IndexOf(TRecordField field) const
{
    switch (field) {
    case TRecordField::Heading2: return 4;
    case TRecordField::KindId: return 5;
    // Fields before the inserted column keep their 13-field indexes.
    case TRecordField::Key:
    case TRecordField::TeachYears:
    case TRecordField::PersonID:
    case TRecordField::Heading: return IndexOf13(field);
    // Heading2 is handled above, so -1 here comes only from a value outside the enumerators.
    // Result, for example, goes from 10 to 11.
    default: {
        const int i = IndexOf13(field);
        return i < 0 ? -1 : i + 1;
    }
    }
}
