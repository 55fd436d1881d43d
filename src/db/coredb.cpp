/*
 * Reads the identity the connection last generated through a catalogued statement. It also gives
 * dictionary types a load-once entry, GetNameList, which picks one of three loaders by filter
 * type.
 */
#include "coredb.h"
#include "errors.h"
#include "statementcatalogue.h"

namespace {
const QString &sqlLastIdentity = KELVARO_SQL("CoreDB.LastIdentity", "SELECT @@IDENTITY as ID");
}

int TCoreDB::GetLastIdentity()
{
    // Runs on this object's own FQuery, so the identity comes from the session that query uses. An
    // empty result throws; a NULL ID gives 0.
    FQuery.SetSQL(sqlLastIdentity);
    FQuery.Open();
    if (FQuery.Eof())
        throw EDatabaseError(QStringLiteral("Неможливо визначити ID останнього запису"));
    // Read before Close, because Close clears the fetched rows.
    const QVariant id = FQuery.FieldByName(QStringLiteral("ID"));
    FQuery.Close();
    return id.isNull() ? 0 : id.toInt();
}

bool TCoreDictionary::Load()
{
    // The base loaders only clear FIsDataLoaded and report false, so GetNameList in the base runs
    // a loader again on every call.
    FIsDataLoaded = false;
    return false;
}

bool TCoreDictionary::LoadFiltered(int)
{
    FIsDataLoaded = false;
    return false;
}

bool TCoreDictionary::LoadFilteredOwner(int)
{
    FIsDataLoaded = false;
    return false;
}

void TCoreDictionary::GetNameList(QStringList &, TFilterType aFiltered, int aID, int aOWnerID)
{
    // Base: load once; descendants fill ACBox after calling this.
    if (FIsDataLoaded)
        return;
    switch (aFiltered) {
    case ftNone: Load(); break;
    case ftParentID: LoadFiltered(aID); break;
    case ftOwnerID: LoadFilteredOwner(aOWnerID); break;
    }
}
