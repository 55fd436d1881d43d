#pragma once
// Norm lookup of a kind parameter row (InTree = 1): the two norm values and the note that forms
// read by identifier. With no row the info holds zeros and empty texts.
#include "db/coredb.h"
#include <QString>
#include <memory>

enum class TCategory { NavMet, OrgVyx, NauiNov };

// "NAVMET", "ORGVYX", "NAUINOV".
QString CategoryTable(TCategory c);
// Parses one of the three table names (case-insensitive); false for anything else.
bool CategoryFromTable(const QString &table, TCategory &c);

struct TKindInfo {
    int Id = 0;
    QString WorkKind;
    double Time1 = 0;
    double Time2 = 0;
    QString Note;
};

struct TNavMetInfo : TKindInfo {
    int IdNavMet1() const { return Id; }
};
// The organisational-educational info names its identifier IdNavMet1 as well.
struct TOrgVyxInfo : TKindInfo {
    int IdNavMet1() const { return Id; }
};
struct TNauiNovInfo : TKindInfo {
    int IdNauiNov1() const { return Id; }
};

class TDBKindInfo : public TCoreDB {
public:
    explicit TDBKindInfo(TCategory category) : FCategory(category) {}
    // Throws EKelvaroError when more than one row matches.
    TKindInfo GetInfoByID(int id);

private:
    TCategory FCategory;
};

class TDBNavMetInfo : public TDBKindInfo {
public:
    TDBNavMetInfo() : TDBKindInfo(TCategory::NavMet) {}
    std::unique_ptr<TNavMetInfo> GetNavMetInfoByID(int id);
};

class TDBOrgVyxInfo : public TDBKindInfo {
public:
    TDBOrgVyxInfo() : TDBKindInfo(TCategory::OrgVyx) {}
    std::unique_ptr<TOrgVyxInfo> GetOrgVyxInfoByID(int id);
};

class TDBNauiNovInfo : public TDBKindInfo {
public:
    TDBNauiNovInfo() : TDBKindInfo(TCategory::NauiNov) {}
    std::unique_ptr<TNauiNovInfo> GetNauiNovInfoByID(int id);
};
