#pragma once
// The reference dictionaries of the staff register and the teaching catalogue. A form creates one
// when it opens, loads it once and frees it when it closes; the element list keeps the order of the
// rows, and the names go into a combo box in that order, so combo index i is list index i.
#include "db/coredb.h"
#include "dictionaryelements.h"
#include <QStringList>
#include <QVariant>
#include <functional>

// The dictionary base with its owned element list.
template <typename E>
class TListDictionary : public TCoreDictionary {
public:
    // Loads when not loaded yet (by the filter asked for), then adds every name to ACBox (when
    // given) in list order. Returns the number of elements. A loaded dictionary is not reloaded.
    virtual int GetNameList(QStringList *ACBox, TFilterType aFiltered = ftNone, int aID = -1, int aOWnerID = -1)
    {
        if (ACBox && ClearsNameList())
            ACBox->clear();
        EnsureLoaded(aFiltered, aID, aOWnerID);
        // The writers' rows have no name and add nothing.
        if constexpr (requires(const E &e) { e.Name(); }) {
            if (ACBox)
                for (const auto &e : FList)
                    ACBox->append(e->Name());
        }
        return FList.Count();
    }
    void GetNameList(QStringList &ACBox, TFilterType aFiltered, int aID, int aOWnerID) override
    {
        GetNameList(&ACBox, aFiltered, aID, aOWnerID);
    }

    // Index of the first element with this identifier, or -1; loads the whole table when not loaded.
    int GetIndexByID(int aID)
    {
        if (!FIsDataLoaded)
            Load();
        for (int i = 0; i < FList.Count(); ++i)
            if (FList.GetElement(i)->Id() == aID)
                return i;
        return -1;
    }

    // The next GetNameList or GetIndexByID reloads.
    void RefreshList() { FIsDataLoaded = false; }

    const TDictionaryList<E> &List() const { return FList; }

protected:
    // Dictionaries whose name list replaces the box contents instead of appending.
    virtual bool ClearsNameList() const { return false; }
    virtual void EnsureLoaded(TFilterType aFiltered, int aID, int aOWnerID)
    {
        QStringList unused;
        TCoreDictionary::GetNameList(unused, aFiltered, aID, aOWnerID);
    }

    using TMaker = std::function<std::unique_ptr<E>(const TQuery &)>;
    // Runs one loading query: clears the flag and the list, reads every row in order, sets the flag.
    // reportErrors: show "Помилка: " + message and return false; otherwise the error passes on.
    bool LoadRows(const QString &sql, const QVariantHash &intParams, bool reportErrors, const TMaker &make);

    TDictionaryList<E> FList;
};

// Reading helpers: a null identifier reads as 0, a null text as empty; numbers are shown with the
// program's decimal comma.
int FieldAsInteger(const TQuery &q, const QString &name);
QString FieldAsText(const TQuery &q, const QString &name);
// Shows a caught error as the dictionaries report it: kind mtError with "Помилка: " or mtWarning
// with "Помилка:".
void ReportDictionaryError(const EKelvaroError &e, bool asWarning);

class TDBBranchScience : public TListDictionary<TBranchScience> {
public:
    bool Load() override;
    bool LoadFiltered(int aID) override;
    const TBranchScienceList &BranchScienceList() const { return FList; }
};

class TDBGroupSpecialties : public TListDictionary<TGroupSpecialties> {
public:
    using TListDictionary::GetNameList;
    bool Load() override;
    bool LoadFiltered(int aID) override;
    // The owner is the branch of science.
    bool LoadFilteredOwner(int aOwnerID) override;

    // Loads the one group aID (when not loaded) and adds the names.
    void GetFilteredNameList(QStringList *ACBox, int aID);
    // Loads the groups of branch aID (when not loaded) and adds the names.
    void GetFilteredOwnerNameList(QStringList *ACBox, int aID);

    // Inserts a group; aNewID receives its identifier. Errors: warning box, false.
    bool Add(const QString &aName, int aBranchScienceID, int &aNewID);
    // In the loaded list: a group of the branch whose trimmed name matches case-insensitively.
    bool isExist(const QString &aName, int aBranchScienceID, int &aIndex) const;

    const TGroupSpecialtiesList &GroupSpecialtiesList() const { return FList; }

protected:
    void EnsureLoaded(TFilterType aFiltered, int aID, int aOWnerID) override;
};

class TDBSpecialties : public TListDictionary<TSpecialties> {
public:
    bool Load() override;
    bool LoadFiltered(int aID) override;
    // The owner is the group of specialties.
    bool LoadFilteredOwner(int aOwnerID) override;

    bool Add(const QString &aName, const QString &aAbbr1, const QString &aAbbr2, int aGroupSpecialtiesID);
    bool Add(const QString &aName, const QString &aAbbr1, const QString &aAbbr2, int aGroupSpecialtiesID, int &aNewID);
    // inDB: asks the database (aIndex := -1); otherwise walks the loaded list with a trimmed,
    // case-insensitive name comparison within the group and sets aIndex on a match.
    bool isExist(const QString &aName, int aGroupSpecialtiesID, int &aIndex, bool inDB);

    const TSpecialtiesList &SpecialtiesList() const { return FList; }
};

class TDBAcademicsRanks : public TListDictionary<TAcademicRank> {
public:
    bool Load() override;
    bool LoadFiltered(int aID) override;
    const TAcademicsRanks &AcademicsRanks() const { return FList; }

protected:
    void EnsureLoaded(TFilterType, int, int) override;
};

class TDBScientificDegrees : public TListDictionary<TScientificDegree> {
public:
    bool Load() override;
    const TScientificDegrees &ScientificDegrees() const { return FList; }
};

class TDBPostType : public TListDictionary<TPostType> {
public:
    bool Load() override;
    const TPostTypeList &PostTypeList() const { return FList; }
};

class TDBPostSubType : public TListDictionary<TPostSubType> {
public:
    bool Load() override;
    // Subtype of the person's first post row, or -1 (no post, no subtype, no person).
    int GetPostSubTypeByPersonID(int aPersonID);
    const TPostSubTypeList &PostSubTypeList() const { return FList; }
};

class TDBScopeActivity : public TListDictionary<TScopeActivity> {
public:
    bool Load() override;
    const TScopeActivityList &ScopeActivityList() const { return FList; }
};

class TDBRate : public TListDictionary<TRate> {
public:
    bool Load() override;
    const TRateList &RateList() const { return FList; }
};

class TDBTeachDirections : public TListDictionary<TTeachDirection> {
public:
    bool Load() override;
    bool LoadFiltered(int aID) override;
    // Empty for -1, else the cipher of the element at AIndex.
    QString GetShifrByIndex(int AIndex) const;
    const TTeachDirections &TeachDirections() const { return FList; }

protected:
    bool ClearsNameList() const override { return true; }
    void EnsureLoaded(TFilterType, int, int) override;
};

class TDBTeachSpecialitys : public TListDictionary<TTeachSpeciality> {
public:
    bool Load() override;
    // The specialist list (cipher __SShRO); aID is not used.
    bool LoadFiltered(int aID) override;
    // The master's list (cipher __MShRO); the owner is not used.
    bool LoadFilteredOwner(int aOwnerID) override;
    QString GetShifrByIndex(int AIndex) const;
    const TTeachSpecialitys &TeachSpecialitys() const { return FList; }

protected:
    bool ClearsNameList() const override { return true; }
};

// Forms of tuition: a fixed list, no table.
class TDBTuitions : public TListDictionary<TTuition> {
public:
    bool Load() override;
    const TTuitions &Tuitions() const { return FList; }

protected:
    bool ClearsNameList() const override { return true; }
};

// Writer of a person's scientific degree in a specialty (SN).
class TDBPersonSpecScientDegrees : public TListDictionary<TPersonSpecScientDegrees> {
public:
    bool Load() override;
    // Errors pass to the caller.
    bool Add(int aPersonID, int aScientificDegreesID, int aSpecialitiesID, int &aNewID);
    const TPersonSpecScientDegreesList &PersonSpecScientDegreesList() const { return FList; }
};

// Writer of a person's post (POSADA). Every value but the person may be null (an invalid QVariant
// or a null one).
class TDBPost : public TListDictionary<TPost> {
public:
    // aNewID is reset before anything else and holds the new identifier (an integer) on success.
    // Errors: warning box, false.
    bool Add(int aPersonID, const QVariant &aId_DPPU_1, const QVariant &aId_DPPU_2, const QVariant &aId_DPPU_3,
             const QVariant &aId_DPPU4_2, const QVariant &aId_DPPU4_3, const QVariant &aDOSU_1_ID_SP,
             const QVariant &aId_Stavka, const QVariant &aId_Dostup, const QVariant &aActuality,
             const QVariant &aStavka2, QVariant &aNewID);
    const TPostList &PostList() const { return FList; }
};

template <typename E>
bool TListDictionary<E>::LoadRows(const QString &sql, const QVariantHash &intParams, bool reportErrors,
                                  const TMaker &make)
{
    FIsDataLoaded = false;
    FList.Clear();
    try {
        FQuery.SetSQL(sql);
        FQuery.ClearParams();
        for (auto it = intParams.cbegin(); it != intParams.cend(); ++it)
            FQuery.Param(it.key(), it.value());
        FQuery.Open();
        FQuery.First();
        while (!FQuery.Eof()) {
            FList.Add(make(FQuery));
            FQuery.Next();
        }
        FQuery.Close();
    } catch (const EKelvaroError &e) {
        // A half-read list is never left behind as if it were the table.
        FList.Clear();
        FQuery.Close();
        if (!reportErrors)
            throw;
        ReportDictionaryError(e, false);
        return false;
    }
    FIsDataLoaded = true;
    return true;
}
