/*
 * Keeps the fixed list of the three category tables, each with its key names and six statements
 * registered in the statement catalogue, and opens the window of a category. Tables() builds the
 * list once, on first use. The file-scope flag forces that first use during static initialisation,
 * so the statements are registered before any window asks for them. Lookups go by table name or by
 * category. ShowRecordView picks the window class by category, runs it modally, and the unique_ptr
 * destroys it afterwards.
 */
#include "recordviews.h"
#include "access/modalrunner.h"
#include "db/errors.h"
#include "db/statementcatalogue.h"
#include "frmbaseviewedit.h"
#include "recordstatements.h"
#include <memory>

namespace {

// Each text is registered under its name, and the struct keeps whatever Register returns. For
// NAVMET with GetNMView, the View name is "RecordViews.View.NAVMET", and its text selects from
// GetNMView(:PersonID, :TeachYears).
TRecordStatements Statements(const QString &table, const QString &function)
{
    // Names of the form "RecordViews.<what>.<table>"; the texts differ only by the fixed table and
    // function names pasted here from this list.
    auto reg = [&](const QString &what, const QString &text) -> QString {
        return TStatementCatalogue::Register(QStringLiteral("RecordViews.%1.%2").arg(what, table), text);
    };
    TRecordStatements s;
    s.View = reg(QStringLiteral("View"),
                 QStringLiteral(" SELECT * FROM %1(:PersonID, :TeachYears) ORDER BY rank").arg(function));
    // The key "ID_<table>" is renamed ID and Work_kind is renamed WorkKind. This lets the
    // visibility window read the same field names for every category.
    s.Visibility = reg(QStringLiteral("VisibilityList"),
                       QStringLiteral("SELECT ID_%1 AS ID, rank, Work_kind as WorkKind, IsMerovit, Color  FROM "
                                      "%2(:PersonID, :TeachYears) ORDER BY rank")
                           .arg(table, function));
    // Only the owner's own record is removed or changed.
    s.Delete = reg(QStringLiteral("Delete"),
                   QStringLiteral("DELETE FROM %1 WHERE %1.ID_%1 = :Value AND %1.Person_ID = :Person_ID").arg(table));
    s.Edit = reg(QStringLiteral("Edit"),
                 QStringLiteral("UPDATE %1 SET Edit_Work = :Edit_Work, Quantity_edit = :Quantity_edit, "
                                "Quantity_Percent_edit = :Quantity_Percent_edit, Result = :Result, Data = :Data "
                                "WHERE (ID_%1 = :ID) AND (Person_ID = :Person_ID)")
                     .arg(table));
    s.SetVisibility = reg(QStringLiteral("SetVisibility"),
                          QStringLiteral("UPDATE %1    SET IsMerovit = :IsMerovit  WHERE (id_%1 = :ID) AND "
                                         "(Person_ID = :Person_ID)")
                              .arg(table));
    // The provenance row goes only when no row with that key remains in the table. After a delete
    // that removed nothing, provenance is left in place. Callers bind both :Value and :Key.
    s.Forget = reg(QStringLiteral("Forget"),
                   QStringLiteral("DELETE FROM Provenance WHERE Category = '%1' AND Id_Record = :Value AND NOT EXISTS "
                                  "(SELECT 1 FROM %1 WHERE ID_%1 = :Key)")
                       .arg(table));
    return s;
}

const QList<TRecordTable> &Tables()
{
    // A function-local static, so it is built once and thread-safely on first call. Fields are in
    // declaration order: category, table, key, view key, statements. NAUINOV pairs with GetNIView.
    static const QList<TRecordTable> tables = {
        {TCategory::NavMet, QStringLiteral("NAVMET"), QStringLiteral("Id_NAVMET"), QStringLiteral("ID_NAVMET"),
         Statements(QStringLiteral("NAVMET"), QStringLiteral("GetNMView"))},
        {TCategory::OrgVyx, QStringLiteral("ORGVYX"), QStringLiteral("Id_ORGVYX"), QStringLiteral("ID_ORGVYX"),
         Statements(QStringLiteral("ORGVYX"), QStringLiteral("GetOVView"))},
        {TCategory::NauiNov, QStringLiteral("NAUINOV"), QStringLiteral("Id_NAUINOV"), QStringLiteral("ID_NAUINOV"),
         Statements(QStringLiteral("NAUINOV"), QStringLiteral("GetNIView"))},
    };
    return tables;
}

// The statements are in the catalogue from the start, as every module's are.
const bool registered = !Tables().isEmpty();

} // namespace

const TRecordTable *FindRecordTable(const QString &table)
{
    // Case-insensitive, so "navmet" finds the NAVMET entry. The pointer is into a static list and
    // stays valid for the program's life.
    for (const TRecordTable &t : Tables())
        if (t.Table.compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const TRecordTable &RecordTable(TCategory category)
{
    for (const TRecordTable &t : Tables())
        if (t.Category == category)
            return t;
    // A category not in the list throws here, since there is no entry to return a reference to.
    throw EKelvaroError(QStringLiteral("Невідома категорія робіт.(RecordTable)"));
}

void ShowRecordView(TCategory category, QWidget *parent)
{
    std::unique_ptr<TfrmBaseViewEdit> form;
    switch (category) {
    case TCategory::NavMet:
        form.reset(CreateView<TfrmNMViewEdit>(parent));
        break;
    case TCategory::OrgVyx:
        form.reset(CreateView<TfrmOVViewEdit>(parent));
        break;
    case TCategory::NauiNov:
        form.reset(CreateView<TfrmNIViewEdit>(parent));
        break;
    }
    // A category outside the three cases leaves form empty, and then no window is shown.
    if (form)
        RunModal(form.get());
}
