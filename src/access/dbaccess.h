#pragma once
// The rights dictionaries: rating responsibility (DOSTUP), groups of leading positions (DPPU4_1)
// and leading positions (DPPU4_2), with the lookups the login makes.
#include "db/coredb.h"
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TAccess {
public:
    TAccess() = default;
    TAccess(int id, QString name) : FId(id), FName(std::move(name)) {}
    int FId = -1;
    QString FName = QStringLiteral("-= Не визначено =-");
};

class TAccessExt {
public:
    TAccessExt() = default;
    TAccessExt(int id, QString name, QString code, QString abbr)
        : FId(id), FName(std::move(name)), FCode(std::move(code)), FAbbr(std::move(abbr)) {}
    int FId = -1;
    QString FName = QStringLiteral("-= Не визначено =-");
    QString FCode = QStringLiteral("-= Не визначено =-");
    QString FAbbr = QStringLiteral("-= Не визначено =-");
};

class TAccessSubTypeExt : public TAccessExt {
public:
    using TAccessExt::TAccessExt;
    int FAccessExtID = -1; // the group (DPPU4_1)
};

// Common part: the owned element list, key lookups and the name list.
template <typename TElement>
class TDBAccessList : public TCoreDictionary {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    const TElement &Item(int index) const { return *FList.at(index); }
    int GetIndexByID(int aID)
    {
        if (!FIsDataLoaded)
            Load();
        for (int i = 0; i < Count(); ++i)
            if (FList[i]->FId == aID)
                return i;
        return -1;
    }
    void GetNameList(QStringList &ACBox, TFilterType aFiltered, int aID, int aOWnerID) override
    {
        if (FIsDataLoaded)
            return;
        TCoreDictionary::GetNameList(ACBox, aFiltered, aID, aOWnerID);
        for (const auto &e : FList)
            ACBox.append(e->FName);
    }

protected:
    std::vector<std::unique_ptr<TElement>> FList;
};

class TDBAccess : public TDBAccessList<TAccess> {
public:
    bool Load() override;
    // Rating responsibility of the person's current post; -1 when none.
    int GetAccessByPersonID(int aPersonID);
};

class TDBAccessExt : public TDBAccessList<TAccessExt> {
public:
    bool Load() override;
    // Group of the person's leading position (server function); -1 or -2 when none.
    int GetAccessExtByPersonID(int aPersonID);
};

class TDBAccessSubTypeExt : public TDBAccessList<TAccessSubTypeExt> {
public:
    bool Load() override;
    // Leading position of the person: the current post first, then the newest post that has one; -1 when none.
    int GetAccessSubTypeExtByPersonID(int PersonID);
};
