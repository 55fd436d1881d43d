/*
 * Loads the reference tables (branches of science, specialty groups, specialties, ranks, degrees,
 * post kinds, rates, teaching directions and specialities) into in-memory lists, and writes new
 * rows to a few of them. Each Load passes one named SQL statement, its parameters and a row
 * factory to LoadRows. The factories read columns through FieldAsInteger and FieldAsText, which
 * turn NULL into 0 or an empty string. Add methods reuse the dictionary's FQuery: set the
 * statement, clear old parameters, bind by name, execute, then read the new key with
 * GetLastIdentity. Caught failures go through ReportDictionaryError and come back as false; forms
 * of tuition are built in code.
 */
#include "dictionaries.h"
#include "ui/messagedialog.h"
#include "db/statementcatalogue.h"

namespace {
// Each placeholder here is bound below under the same spelling, for example :FBranchScienceID for
// the groups of one branch and :id for ranks.
const QString &sqlBranchLoad = KELVARO_SQL("Dictionaries.BranchScience.Load",
    " SELECT Id_DSZSK_1, __GNZS, Dk__GNZD FROM DSZSK_1 ORDER BY __GNZS");
const QString &sqlBranchById = KELVARO_SQL("Dictionaries.BranchScience.ById",
    " SELECT Id_DSZSK_1, __GNZS, Dk__GNZD FROM DSZSK_1 WHERE Id_DSZSK_1 = :ID ORDER BY __GNZS");

const QString &sqlGroupLoad = KELVARO_SQL("Dictionaries.GroupSpecialties.Load",
    " SELECT Id_DSZSK_2, G_SZSK, DkG_SZSK, Id_DSZSK_1 FROM DSZSK_2 ORDER BY G_SZSK");
const QString &sqlGroupById = KELVARO_SQL("Dictionaries.GroupSpecialties.ById",
    " SELECT Id_DSZSK_2, G_SZSK, DkG_SZSK, Id_DSZSK_1 FROM DSZSK_2 WHERE Id_DSZSK_2 =:ID ORDER BY G_SZSK");
const QString &sqlGroupByOwner = KELVARO_SQL("Dictionaries.GroupSpecialties.ByBranch",
    " SELECT Id_DSZSK_2, G_SZSK, DkG_SZSK, Id_DSZSK_1 FROM DSZSK_2 WHERE Id_DSZSK_1 = :FBranchScienceID  ORDER BY G_SZSK");
const QString &sqlGroupAdd = KELVARO_SQL("Dictionaries.GroupSpecialties.Add",
    "INSERT INTO DSZSK_2 (G_SZSK,Id_DSZSK_1) VALUES (:GroupSpecialties,:BranchScienceID)");

const QString &sqlSpecLoad = KELVARO_SQL("Dictionaries.Specialties.Load",
    " SELECT Id_DSZSK_3,__SZSK, __GNSS, __GNSK, Id_DSZSK_2 FROM DSZSK_3 ORDER BY __GNSS");
const QString &sqlSpecById = KELVARO_SQL("Dictionaries.Specialties.ById",
    " SELECT Id_DSZSK_3,__SZSK, __GNSS, __GNSK, Id_DSZSK_2 FROM DSZSK_3 WHERE Id_DSZSK_3 = :ID ORDER BY __GNSS");
// This owner filter reuses the name :ID, so LoadFilteredOwner binds the group id under "ID".
const QString &sqlSpecByOwner = KELVARO_SQL("Dictionaries.Specialties.ByGroup",
    " SELECT Id_DSZSK_3,__SZSK, __GNSS, __GNSK, Id_DSZSK_2 FROM DSZSK_3 WHERE Id_DSZSK_2 = :ID ORDER BY __GNSS");
const QString &sqlSpecAdd = KELVARO_SQL("Dictionaries.Specialties.Add",
    " INSERT INTO DSZSK_3 (__SZSK,__GNSS,__GNSK, Id_DSZSK_2) VALUES (:Specialties,:Abbr1,:Abbr2,:GroupSpecialtiesID)");
// Matches the name as the database compares text, unlike the in-memory check, which trims and
// ignores case.
const QString &sqlSpecExists = KELVARO_SQL("Dictionaries.Specialties.Exists",
    " SELECT Id_DSZSK_3 FROM DSZSK_3 WHERE __SZSK = :Specialties AND  Id_DSZSK_2 = :GroupSpecialtiesID");

// Table order is the key's order (the clustered key on SQL Server, the row id on the embedded file);
// a server without a clustered key needs it said.
const QString &sqlRankLoad = KELVARO_SQL("Dictionaries.AcademicsRanks.Load",
    " SELECT Id_DVZ,__ZV,__ZVSP,__ZVSU,Code__ZV FROM DVZ ORDER BY Id_DVZ");
const QString &sqlRankById = KELVARO_SQL("Dictionaries.AcademicsRanks.ById",
    " SELECT Id_DVZ,__ZV,__ZVSP,__ZVSU,Code__ZV FROM DVZ WHERE Id_DVZ = :id ORDER BY __ZV");

const QString &sqlDegreeLoad = KELVARO_SQL("Dictionaries.ScientificDegrees.Load",
    " SELECT Id_DSN,__SN,__SNSP,__SNSU,Code__SN FROM DSN ORDER BY Id_DSN");

const QString &sqlPostTypeLoad = KELVARO_SQL("Dictionaries.PostType.Load",
    " SELECT Id_DPPU_1, T_PPU, __STPP, CodeT_PPU FROM DPPU_1 ORDER BY 1");
// A row whose IsVisible is 1 is left out, and so is one whose IsVisible is NULL, because NULL <> 1
// is not true in SQL.
const QString &sqlPostSubTypeLoad = KELVARO_SQL("Dictionaries.PostSubType.Load",
    " SELECT Id_DPPU_2, PTPPU, __SPPP, CodePTPPU FROM DPPU_2 WHERE DPPU_2.IsVisible <> 1 ORDER BY 1");
// isnull turns a person with no post, or a post with no matching subtype, into -1; the left joins
// keep the person row either way, and a person with several posts yields several rows.
const QString &sqlPostSubTypeByPerson = KELVARO_SQL("Dictionaries.PostSubType.ByPerson",
    " SELECT isnull(DPPU_2.Id_DPPU_2, -1) AS Id_DPPU_2 FROM\tPERSON  LEFT OUTER JOIN\tPOSADA\tON PERSON.Person_ID = "
    "POSADA.Person_ID  LEFT OUTER JOIN\tDPPU_2\tON POSADA.Id_DPPU_2 = DPPU_2.Id_DPPU_2 WHERE\tPERSON.Person_ID = :PersonID");
// ORDER BY 1 sorts by the first selected column, the key.
const QString &sqlScopeLoad = KELVARO_SQL("Dictionaries.ScopeActivity.Load",
    " SELECT Id_DPPU_3, __SDPU, __SSDP, Code__SDPU FROM DPPU_3 ORDER BY 1");
const QString &sqlRateLoad = KELVARO_SQL("Dictionaries.Rate.Load",
    " SELECT Stavka_ID, Stavka_name FROM STAVKA ORDER BY Stavka_name");

// Columns are aliased to ID, NAME, CODE and SHIFR so MakeTeach reads directions and specialities
// alike; ORDER BY uses the alias.
const QString &sqlDirectionLoad = KELVARO_SQL("Dictionaries.TeachDirections.Load",
    " SELECT Id_DNROK as ID, Code__NPRO as Code, __NPRO as Name, __KNPR as Shifr FROM DNROK ORDER BY name");
const QString &sqlDirectionById = KELVARO_SQL("Dictionaries.TeachDirections.ById",
    " SELECT Id_DNROK as ID, __NPRO as NAME, Code__NPRO as CODE, __KNPR as SHIFR FROM DNROK  WHERE Id_DNROK = :id order BY name");

const QString &sqlSpecialityLoad = KELVARO_SQL("Dictionaries.TeachSpecialitys.Load",
    " SELECT Id_DSROK as ID, __SROK as NAME, Code__SROK as CODE, __SMShR as SHIFR FROM DSROK  order BY name");
// The specialist and master lists differ in which cipher column becomes SHIFR and is filtered,
// __SShRO or __MShRO; rows with a NULL cipher are excluded explicitly.
const QString &sqlSpecialitySpecialist = KELVARO_SQL("Dictionaries.TeachSpecialitys.Specialist",
    " SELECT Id_DSROK as ID, __SROK as NAME, Code__SROK as CODE, __SShRO as SHIFR FROM DSROK  WHERE (__SShRO <> :P1) "
    "AND (__SShRO <> :P2) AND __SShRO is not null   AND (__SROK <> :P3) ORDER BY name");
const QString &sqlSpecialityMaster = KELVARO_SQL("Dictionaries.TeachSpecialitys.Master",
    " SELECT Id_DSROK as ID, __SROK as NAME, Code__SROK as CODE, __MShRO as SHIFR FROM DSROK  WHERE (__MShRO <> :P1) "
    "AND (__MShRO <> :P2) AND __MShRO is not null   AND (__SROK <> :P3) ORDER BY name");

const QString &sqlSnLoad = KELVARO_SQL("Dictionaries.PersonSpecScientDegrees.Load",
    " SELECT ID_SN, Person_ID, id_DSN, id_DSZSK_3 FROM SN ORDER BY ID_SN");
const QString &sqlSnAdd = KELVARO_SQL("Dictionaries.PersonSpecScientDegrees.Add",
    " INSERT INTO SN (Person_ID, id_DSN, id_DSZSK_3) VALUES (:PersonID,:ScientificDegreesID,:SpecialitiesID)");

const QString &sqlPostAdd = KELVARO_SQL("Dictionaries.Post.Add",
    " INSERT INTO POSADA (Person_ID,Id_DPPU_1,Id_DPPU_2,Id_DPPU_3,Id_DPPU4_2 ,Id_DPPU4_3,DOSU_1_ID_SP,Id_Stavka,Stavka2,"
    "Id_Dostup,Actuality) VALUES (:Person_ID,:Id_DPPU_1,:Id_DPPU_2,:Id_DPPU_3,:Id_DPPU4_2  ,:Id_DPPU4_3,:DOSU_1_ID_SP,"
    ":Id_Stavka,:Stavka2,:Id_Dostup,:Actuality)");

// Comparison key for names in the loaded lists: "  Physics " and "physics" both become "PHYSICS".
QString Key(const QString &name) { return name.trimmed().toUpper(); }

// Text parameters of the two filtered speciality lists: cipher not "-", not one blank, name not one blank.
QVariantHash SpecialityFilter()
{
    return {{QStringLiteral("P1"), QStringLiteral("-")}, {QStringLiteral("P2"), QStringLiteral(" ")},
            {QStringLiteral("P3"), QStringLiteral(" ")}};
}

// Builds an entry from an integer id and three text columns, passed to the constructor as id,
// name, abbreviation, code.
template <typename E>
std::unique_ptr<E> MakeCoded(const TQuery &q, const char *id, const char *name, const char *abbr, const char *code)
{
    return std::make_unique<E>(FieldAsInteger(q, QLatin1String(id)), FieldAsText(q, QLatin1String(name)),
                               FieldAsText(q, QLatin1String(abbr)), FieldAsText(q, QLatin1String(code)));
}

// As MakeCoded with a fifth text column; ranks and degrees pass their __ZVSP/__ZVSU or
// __SNSP/__SNSU columns as sp and su.
template <typename E>
std::unique_ptr<E> MakeRank(const TQuery &q, const char *id, const char *name, const char *sp, const char *su,
                            const char *code)
{
    return std::make_unique<E>(FieldAsInteger(q, QLatin1String(id)), FieldAsText(q, QLatin1String(name)),
                               FieldAsText(q, QLatin1String(sp)), FieldAsText(q, QLatin1String(su)),
                               FieldAsText(q, QLatin1String(code)));
}

// Directions and specialities read the aliased columns ID, NAME, CODE, SHIFR.
template <typename E>
std::unique_ptr<E> MakeTeach(const TQuery &q)
{
    return std::make_unique<E>(FieldAsInteger(q, QStringLiteral("ID")), FieldAsText(q, QStringLiteral("NAME")),
                               FieldAsText(q, QStringLiteral("CODE")), FieldAsText(q, QStringLiteral("SHIFR")));
}
} // namespace

int FieldAsInteger(const TQuery &q, const QString &name)
{
    const QVariant v = q.FieldByName(name);
    // A NULL column reads 0; toInt also yields 0 for text that is not a number.
    return v.isNull() ? 0 : v.toInt();
}

QString FieldAsText(const TQuery &q, const QString &name)
{
    const QVariant v = q.FieldByName(name);
    if (v.isNull())
        return {};
    // Floating values get up to 15 significant digits and a comma as decimal separator: 2.5
    // becomes "2,5", and 0.1 stays "0,1" without binary noise.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    return v.toString();
}

void ReportDictionaryError(const EKelvaroError &e, bool asWarning)
{
    // The Add paths report as warnings; the database existence check in TDBSpecialties::isExist
    // reports as an error.
    if (asWarning)
        ShowWarning(QStringLiteral("Помилка:") + e.Message());
    else
        ShowError(QStringLiteral("Помилка: ") + e.Message());
}

// ---- Branches of science ----

namespace {
std::unique_ptr<TBranchScience> MakeBranch(const TQuery &q)
{
    return std::make_unique<TBranchScience>(FieldAsInteger(q, QStringLiteral("Id_DSZSK_1")),
                                            FieldAsText(q, QStringLiteral("__GNZS")),
                                            FieldAsText(q, QStringLiteral("Dk__GNZD")));
}
std::unique_ptr<TGroupSpecialties> MakeGroup(const TQuery &q)
{
    return std::make_unique<TGroupSpecialties>(
        FieldAsInteger(q, QStringLiteral("Id_DSZSK_2")), FieldAsText(q, QStringLiteral("G_SZSK")),
        FieldAsText(q, QStringLiteral("DkG_SZSK")), FieldAsInteger(q, QStringLiteral("Id_DSZSK_1")));
}
std::unique_ptr<TSpecialties> MakeSpecialty(const TQuery &q)
{
    return std::make_unique<TSpecialties>(
        FieldAsInteger(q, QStringLiteral("Id_DSZSK_3")), FieldAsText(q, QStringLiteral("__SZSK")),
        FieldAsText(q, QStringLiteral("__GNSS")), FieldAsText(q, QStringLiteral("__GNSK")),
        FieldAsInteger(q, QStringLiteral("Id_DSZSK_2")));
}
} // namespace

// Branches are read whole; LoadFiltered narrows the list to one key, bound as :ID.
bool TDBBranchScience::Load() { return LoadRows(sqlBranchLoad, {}, true, MakeBranch); }

bool TDBBranchScience::LoadFiltered(int aID)
{
    return LoadRows(sqlBranchById, {{QStringLiteral("ID"), aID}}, true, MakeBranch);
}

// ---- Groups of specialties ----

bool TDBGroupSpecialties::Load() { return LoadRows(sqlGroupLoad, {}, true, MakeGroup); }

bool TDBGroupSpecialties::LoadFiltered(int aID)
{
    return LoadRows(sqlGroupById, {{QStringLiteral("ID"), aID}}, true, MakeGroup);
}

bool TDBGroupSpecialties::LoadFilteredOwner(int aOwnerID)
{
    return LoadRows(sqlGroupByOwner, {{QStringLiteral("FBranchScienceID"), aOwnerID}}, true, MakeGroup);
}

void TDBGroupSpecialties::EnsureLoaded(TFilterType aFiltered, int aID, int)
{
    // The owner filter is reached through GetFilteredOwnerNameList; here no owner is passed on.
    TListDictionary::EnsureLoaded(aFiltered, aID, -1);
}

void TDBGroupSpecialties::GetFilteredNameList(QStringList *ACBox, int aID)
{
    // The id is used only when nothing is loaded yet; a list already loaded, under any filter, is
    // listed as it stands.
    if (!FIsDataLoaded)
        LoadFiltered(aID);
    GetNameList(ACBox, ftNone, -1, -1);
}

void TDBGroupSpecialties::GetFilteredOwnerNameList(QStringList *ACBox, int aID)
{
    // As above: the branch id is ignored once a list is loaded.
    if (!FIsDataLoaded)
        LoadFilteredOwner(aID);
    GetNameList(ACBox, ftNone, -1, -1);
}

bool TDBGroupSpecialties::Add(const QString &aName, int aBranchScienceID, int &aNewID)
{
    try {
        // ClearParams drops the bindings left by whatever statement FQuery ran before.
        FQuery.SetSQL(sqlGroupAdd);
        FQuery.ClearParams();
        FQuery.Param(QStringLiteral("GroupSpecialties"), aName).Param(QStringLiteral("BranchScienceID"), aBranchScienceID);
        FQuery.ExecSQL();
        // The new key is read right after the insert on the same query object; on any exception
        // aNewID keeps its old value.
        aNewID = GetLastIdentity();
        return true;
    } catch (const EKelvaroError &e) {
        ReportDictionaryError(e, true);
        return false;
    }
}

bool TDBGroupSpecialties::isExist(const QString &aName, int aBranchScienceID, int &aIndex) const
{
    const QString key = Key(aName);
    // Searches only the loaded list; aIndex is left as it was when no entry matches both the name
    // key and the branch.
    for (int i = 0; i < FList.Count(); ++i) {
        const TGroupSpecialties *g = FList.GetElement(i);
        if (Key(g->Name()) == key && g->BranchScienceID() == aBranchScienceID) {
            aIndex = i;
            return true;
        }
    }
    return false;
}

// ---- Specialties ----

bool TDBSpecialties::Load() { return LoadRows(sqlSpecLoad, {}, true, MakeSpecialty); }

bool TDBSpecialties::LoadFiltered(int aID)
{
    return LoadRows(sqlSpecById, {{QStringLiteral("ID"), aID}}, true, MakeSpecialty);
}

bool TDBSpecialties::LoadFilteredOwner(int aOwnerID)
{
    return LoadRows(sqlSpecByOwner, {{QStringLiteral("ID"), aOwnerID}}, true, MakeSpecialty);
}

bool TDBSpecialties::Add(const QString &aName, const QString &aAbbr1, const QString &aAbbr2, int aGroupSpecialtiesID)
{
    try {
        FQuery.SetSQL(sqlSpecAdd);
        FQuery.ClearParams();
        FQuery.Param(QStringLiteral("Specialties"), aName)
            .Param(QStringLiteral("Abbr1"), aAbbr1)
            .Param(QStringLiteral("Abbr2"), aAbbr2)
            .Param(QStringLiteral("GroupSpecialtiesID"), aGroupSpecialtiesID);
        FQuery.ExecSQL();
        return true;
    } catch (const EKelvaroError &e) {
        ReportDictionaryError(e, true);
        return false;
    }
}

bool TDBSpecialties::Add(const QString &aName, const QString &aAbbr1, const QString &aAbbr2, int aGroupSpecialtiesID,
                         int &aNewID)
{
    // The first overload reports its own failure, so nothing more is shown here; only a failure to
    // read the new key is reported by this method.
    if (!Add(aName, aAbbr1, aAbbr2, aGroupSpecialtiesID))
        return false;
    try {
        aNewID = GetLastIdentity();
        return true;
    } catch (const EKelvaroError &e) {
        ReportDictionaryError(e, true);
        return false;
    }
}

bool TDBSpecialties::isExist(const QString &aName, int aGroupSpecialtiesID, int &aIndex, bool inDB)
{
    if (inDB) {
        // In database mode there is no list position, so aIndex is -1 whether or not a row is
        // found.
        aIndex = -1;
        try {
            TQuery &q = FQuery;
            q.SetSQL(sqlSpecExists);
            q.ClearParams();
            q.Param(QStringLiteral("Specialties"), aName).Param(QStringLiteral("GroupSpecialtiesID"), aGroupSpecialtiesID);
            q.Open();
            const bool found = !q.IsEmpty();
            // Closed before returning so FQuery is free for the next statement.
            q.Close();
            return found;
        } catch (const EKelvaroError &e) {
            ReportDictionaryError(e, false);
            return false;
        }
    }
    // List mode: the first entry whose trimmed, upper-cased name and group both match sets aIndex.
    const QString key = Key(aName);
    for (int i = 0; i < FList.Count(); ++i) {
        const TSpecialties *s = FList.GetElement(i);
        if (Key(s->Name()) == key && s->GroupSpecialtiesID() == aGroupSpecialtiesID) {
            aIndex = i;
            return true;
        }
    }
    return false;
}

// ---- Academic ranks, scientific degrees ----

bool TDBAcademicsRanks::Load()
{
    return LoadRows(sqlRankLoad, {}, false, [](const TQuery &q) {
        return MakeRank<TAcademicRank>(q, "Id_DVZ", "__ZV", "__ZVSP", "__ZVSU", "Code__ZV");
    });
}

bool TDBAcademicsRanks::LoadFiltered(int aID)
{
    return LoadRows(sqlRankById, {{QStringLiteral("id"), aID}}, false, [](const TQuery &q) {
        return MakeRank<TAcademicRank>(q, "Id_DVZ", "__ZV", "__ZVSP", "__ZVSU", "Code__ZV");
    });
}

// The filter arguments are ignored: the full list is loaded once and kept.
void TDBAcademicsRanks::EnsureLoaded(TFilterType, int, int)
{
    if (!FIsDataLoaded)
        Load();
}

bool TDBScientificDegrees::Load()
{
    return LoadRows(sqlDegreeLoad, {}, false, [](const TQuery &q) {
        return MakeRank<TScientificDegree>(q, "Id_DSN", "__SN", "__SNSP", "__SNSU", "Code__SN");
    });
}

// ---- Posts, subtypes, scopes, rates ----

bool TDBPostType::Load()
{
    return LoadRows(sqlPostTypeLoad, {}, false, [](const TQuery &q) {
        return MakeCoded<TPostType>(q, "Id_DPPU_1", "T_PPU", "__STPP", "CodeT_PPU");
    });
}

bool TDBPostSubType::Load()
{
    return LoadRows(sqlPostSubTypeLoad, {}, false, [](const TQuery &q) {
        return MakeCoded<TPostSubType>(q, "Id_DPPU_2", "PTPPU", "__SPPP", "CodePTPPU");
    });
}

int TDBPostSubType::GetPostSubTypeByPersonID(int aPersonID)
{
    FQuery.SetSQL(sqlPostSubTypeByPerson);
    FQuery.ClearParams();
    FQuery.Param(QStringLiteral("PersonID"), aPersonID);
    FQuery.Open();
    // Eof, meaning no such person, also gives -1; with several posts the current first row
    // decides. Nothing is caught here, so a failed query reaches the caller.
    const int result = FQuery.Eof() ? -1 : FQuery.FieldByName(QStringLiteral("Id_DPPU_2")).toInt();
    FQuery.Close();
    return result;
}

bool TDBScopeActivity::Load()
{
    return LoadRows(sqlScopeLoad, {}, false, [](const TQuery &q) {
        return MakeCoded<TScopeActivity>(q, "Id_DPPU_3", "__SDPU", "__SSDP", "Code__SDPU");
    });
}

bool TDBRate::Load()
{
    return LoadRows(sqlRateLoad, {}, true, [](const TQuery &q) {
        return std::make_unique<TRate>(FieldAsInteger(q, QStringLiteral("Stavka_ID")),
                                       FieldAsText(q, QStringLiteral("Stavka_name")));
    });
}

// ---- Teaching directions, specialities, forms of tuition ----

bool TDBTeachDirections::Load() { return LoadRows(sqlDirectionLoad, {}, false, MakeTeach<TTeachDirection>); }

bool TDBTeachDirections::LoadFiltered(int aID)
{
    return LoadRows(sqlDirectionById, {{QStringLiteral("id"), aID}}, false, MakeTeach<TTeachDirection>);
}

// Same as the ranks: filters ignored, the full list loaded once.
void TDBTeachDirections::EnsureLoaded(TFilterType, int, int)
{
    if (!FIsDataLoaded)
        Load();
}

QString TDBTeachDirections::GetShifrByIndex(int AIndex) const
{
    // -1 (nothing chosen) gives an empty cipher; any other index must lie within the loaded list.
    return AIndex == -1 ? QString() : FList.GetElement(AIndex)->Shifr();
}

bool TDBTeachSpecialitys::Load() { return LoadRows(sqlSpecialityLoad, {}, false, MakeTeach<TTeachSpeciality>); }

// The argument is not used; the specialist list is chosen by method, not by id.
bool TDBTeachSpecialitys::LoadFiltered(int)
{
    return LoadRows(sqlSpecialitySpecialist, SpecialityFilter(), false, MakeTeach<TTeachSpeciality>);
}

// Likewise unused; this selects the master list.
bool TDBTeachSpecialitys::LoadFilteredOwner(int)
{
    return LoadRows(sqlSpecialityMaster, SpecialityFilter(), false, MakeTeach<TTeachSpeciality>);
}

QString TDBTeachSpecialitys::GetShifrByIndex(int AIndex) const
{
    return AIndex == -1 ? QString() : FList.GetElement(AIndex)->Shifr();
}

bool TDBTuitions::Load()
{
    // The flag is false while the list is rebuilt and Clear runs first, so calling Load again
    // gives the same three entries, ids 1 to 3, not six.
    FIsDataLoaded = false;
    FList.Clear();
    FList.Add(std::make_unique<TTuition>(1, QStringLiteral("денна")));
    FList.Add(std::make_unique<TTuition>(2, QStringLiteral("заочна")));
    FList.Add(std::make_unique<TTuition>(3, QStringLiteral("скорочений термін")));
    FIsDataLoaded = true;
    return true;
}

// ---- Writers ----

bool TDBPersonSpecScientDegrees::Load()
{
    return LoadRows(sqlSnLoad, {}, false, [](const TQuery &q) {
        return std::make_unique<TPersonSpecScientDegrees>(
            FieldAsInteger(q, QStringLiteral("ID_SN")), FieldAsInteger(q, QStringLiteral("Person_ID")),
            FieldAsInteger(q, QStringLiteral("id_DSN")), FieldAsInteger(q, QStringLiteral("id_DSZSK_3")));
    });
}

// Unlike the other Add methods this one catches nothing: a database error propagates and aNewID
// stays unchanged.
bool TDBPersonSpecScientDegrees::Add(int aPersonID, int aScientificDegreesID, int aSpecialitiesID, int &aNewID)
{
    FQuery.SetSQL(sqlSnAdd);
    FQuery.ClearParams();
    FQuery.Param(QStringLiteral("PersonID"), aPersonID)
        .Param(QStringLiteral("ScientificDegreesID"), aScientificDegreesID)
        .Param(QStringLiteral("SpecialitiesID"), aSpecialitiesID);
    FQuery.ExecSQL();
    aNewID = GetLastIdentity();
    return true;
}

bool TDBPost::Add(int aPersonID, const QVariant &aId_DPPU_1, const QVariant &aId_DPPU_2, const QVariant &aId_DPPU_3,
                  const QVariant &aId_DPPU4_2, const QVariant &aId_DPPU4_3, const QVariant &aDOSU_1_ID_SP,
                  const QVariant &aId_Stavka, const QVariant &aId_Dostup, const QVariant &aActuality,
                  const QVariant &aStavka2, QVariant &aNewID)
{
    // Reset first so a failed insert leaves a null id rather than a value from an earlier call.
    aNewID = QVariant();
    try {
        FQuery.SetSQL(sqlPostAdd);
        FQuery.ClearParams();
        // Bound by name, so the order here need not follow the argument list; Stavka2 comes last
        // among the arguments but is bound beside Id_Stavka.
        FQuery.Param(QStringLiteral("Person_ID"), aPersonID)
            .Param(QStringLiteral("Id_DPPU_1"), aId_DPPU_1)
            .Param(QStringLiteral("Id_DPPU_2"), aId_DPPU_2)
            .Param(QStringLiteral("Id_DPPU_3"), aId_DPPU_3)
            .Param(QStringLiteral("Id_DPPU4_2"), aId_DPPU4_2)
            .Param(QStringLiteral("Id_DPPU4_3"), aId_DPPU4_3)
            .Param(QStringLiteral("DOSU_1_ID_SP"), aDOSU_1_ID_SP)
            .Param(QStringLiteral("Id_Stavka"), aId_Stavka)
            .Param(QStringLiteral("Stavka2"), aStavka2)
            .Param(QStringLiteral("Id_Dostup"), aId_Dostup)
            .Param(QStringLiteral("Actuality"), aActuality);
        FQuery.ExecSQL();
        aNewID = GetLastIdentity();
        return true;
    } catch (const EKelvaroError &e) {
        ReportDictionaryError(e, true);
        return false;
    }
}
