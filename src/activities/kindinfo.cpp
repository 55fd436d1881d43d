/*
 * Reads one kind parameter row of a category by identifier, and converts between categories and
 * their table names. GetInfoByID picks the category's statement, binds ID and InTree = 1, fails
 * when more than one row matches, and copies the five columns into a TKindInfo. The per-category
 * wrappers copy that result into their own derived struct on the heap.
 */
#include "kindinfo.h"
#include "db/errors.h"
#include "db/statementcatalogue.h"

namespace {

const QString &sqlNavMetInfo = KELVARO_SQL("Kinds.NavMetInfo",
    " SELECT Id_NAVMET_1, Work_kind, Time_1, Time_2, Note FROM NAVMET_1 WHERE (Id_NAVMET_1 =  :ID) AND (InTree = :InTree)");
const QString &sqlOrgVyxInfo = KELVARO_SQL("Kinds.OrgVyxInfo",
    " SELECT Id_ORGVYX_1, Work_kind, Time_1, Time_2, Note FROM ORGVYX_1 WHERE (Id_ORGVYX_1 =  :ID) AND (InTree = :InTree)");
const QString &sqlNauiNovInfo = KELVARO_SQL("Kinds.NauiNovInfo",
    " SELECT Id_NauiNov_1, Work_kind, Time_1, Time_2, Note FROM NauiNov_1 WHERE (Id_NauiNov_1 =  :ID) AND (InTree = :InTree)");

template <class T>
std::unique_ptr<T> Wrap(const TKindInfo &i)
{
    auto r = std::make_unique<T>();
    // The derived structs add only accessors, so assigning the base part copies all of their data.
    static_cast<TKindInfo &>(*r) = i;
    return r;
}

} // namespace

QString CategoryTable(TCategory c)
{
    switch (c) {
    case TCategory::NavMet: return QStringLiteral("NAVMET");
    case TCategory::OrgVyx: return QStringLiteral("ORGVYX");
    case TCategory::NauiNov: return QStringLiteral("NAUINOV");
    }
    // Reached only with a value outside the three enumerators; the caller then gets an empty name.
    return {};
}

bool CategoryFromTable(const QString &table, TCategory &c)
{
    for (TCategory x : {TCategory::NavMet, TCategory::OrgVyx, TCategory::NauiNov})
        if (CategoryTable(x).compare(table, Qt::CaseInsensitive) == 0) {
            c = x;
            return true;
        }
    return false;
}

TKindInfo TDBKindInfo::GetInfoByID(int id)
{
    const QString *sql = &sqlNavMetInfo;
    // The suffix names the lookup in the error message. For NauiNov it is cleared, so that message
    // names no method.
    QString method = QStringLiteral(" (TDBNavMetInfo.GetNavMetInfoByID)");
    if (FCategory == TCategory::OrgVyx) {
        sql = &sqlOrgVyxInfo;
        method = QStringLiteral(" (TDBOrgVyxInfo.GetOrgVyxInfoByID)");
    } else if (FCategory == TCategory::NauiNov) {
        sql = &sqlNauiNovInfo;
        method.clear();
    }
    FQuery.SetSQL(*sql);
    FQuery.ClearParams();
    FQuery.Param(QStringLiteral("ID"), id).Param(QStringLiteral("InTree"), 1);
    FQuery.Open();
    // The count is checked before any field is read, so an ambiguous identifier never yields a row
    // picked at random.
    if (FQuery.RecordCount() > 1)
        throw EKelvaroError(QStringLiteral("Запит повертає більше одного значення") + method);
    TKindInfo info;
    // With no matching row the info keeps its defaults: zero identifier and norms, and empty
    // texts.
    if (!FQuery.IsEmpty()) {
        info.Id = FQuery.Field(0).toInt();
        info.WorkKind = FQuery.Field(1).toString();
        info.Time1 = FQuery.Field(2).toDouble();
        info.Time2 = FQuery.Field(3).toDouble();
        info.Note = FQuery.Field(4).toString();
    }
    FQuery.Close();
    return info;
}

std::unique_ptr<TNavMetInfo> TDBNavMetInfo::GetNavMetInfoByID(int id) { return Wrap<TNavMetInfo>(GetInfoByID(id)); }
std::unique_ptr<TOrgVyxInfo> TDBOrgVyxInfo::GetOrgVyxInfoByID(int id) { return Wrap<TOrgVyxInfo>(GetInfoByID(id)); }
std::unique_ptr<TNauiNovInfo> TDBNauiNovInfo::GetNauiNovInfoByID(int id) { return Wrap<TNauiNovInfo>(GetInfoByID(id)); }
