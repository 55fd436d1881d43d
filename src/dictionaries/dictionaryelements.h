/*
 * Declares the value types held by the reference dictionaries and the list that owns them. Each
 * element type lists its fields through KELVARO_ELEMENT_PROP, and the field's default value
 * follows the macro. Several types derive from a type of the same shape and inherit its
 * constructors, so their lists are still separate types. TDictionaryList keeps elements as unique
 * pointers in load order; callers get raw pointers that stay valid until Clear or the list's end.
 * An index outside the list raises EListIndexError, not undefined behaviour.
 */
#pragma once
// Elements of the reference dictionaries and the owning list that holds them. Elements are plain
// values with read-write properties; a list owns its elements and frees them with itself.
#include "db/errors.h"
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// Property Name of type T over the field FName.
#define KELVARO_ELEMENT_PROP(T, Name) \
public: \
    const T &Name() const { return F##Name; } \
    void Set##Name(const T &value) { F##Name = value; } \
private: \
    T F##Name

// Raised by TDictionaryList::GetElement for an index outside the list.
class EListIndexError : public EKelvaroError {
public:
    using EKelvaroError::EKelvaroError;
};

// Built once on first use and handed out by reference, so every element's default name shares one
// string.
inline const QString &UndefinedName()
{
    static const QString name = QStringLiteral("-= Не визначено =-");
    return name;
}

class TBranchScience {
    // The macro leaves the access level private, which is why each class writes public: again
    // before its constructors; the = -1 here becomes the default value of FId.
    KELVARO_ELEMENT_PROP(int, Id) = -1;
    KELVARO_ELEMENT_PROP(QString, Name) = UndefinedName();
    KELVARO_ELEMENT_PROP(QString, Code) = QStringLiteral("-01");
public:
    TBranchScience() = default;
    TBranchScience(int aId, const QString &aName, const QString &aCode) : FId(aId), FName(aName), FCode(aCode) {}
};

class TGroupSpecialties {
    KELVARO_ELEMENT_PROP(int, Id) = -1;
    KELVARO_ELEMENT_PROP(QString, Name) = UndefinedName();
    KELVARO_ELEMENT_PROP(QString, Code) = QStringLiteral("-01");
    // A default group has branch 0, not -1 like the other identifiers.
    KELVARO_ELEMENT_PROP(int, BranchScienceID) = 0;
public:
    TGroupSpecialties() = default;
    TGroupSpecialties(int aId, const QString &aName, const QString &aCode, int aBranchScienceID)
        : FId(aId), FName(aName), FCode(aCode), FBranchScienceID(aBranchScienceID) {}
};

class TSpecialties {
    KELVARO_ELEMENT_PROP(int, Id) = -1;
    KELVARO_ELEMENT_PROP(QString, Name) = UndefinedName();
    KELVARO_ELEMENT_PROP(QString, Abbr1) = UndefinedName();
    KELVARO_ELEMENT_PROP(QString, Abbr2) = UndefinedName();
    KELVARO_ELEMENT_PROP(int, GroupSpecialtiesID) = -1;
public:
    TSpecialties() = default;
    TSpecialties(int aId, const QString &aName, const QString &aAbbr1, const QString &aAbbr2, int aGroupSpecialtiesID)
        : FId(aId), FName(aName), FAbbr1(aAbbr1), FAbbr2(aAbbr2), FGroupSpecialtiesID(aGroupSpecialtiesID) {}
};

// Academic ranks and scientific degrees share one shape.
class TAcademicRank {
    KELVARO_ELEMENT_PROP(int, Id) = -1;
    KELVARO_ELEMENT_PROP(QString, Name) = UndefinedName();
    KELVARO_ELEMENT_PROP(QString, AbbreviationSP) = QStringLiteral("-=н/в (sp)=-");
    KELVARO_ELEMENT_PROP(QString, AbbreviationSU) = QStringLiteral("-=н/в=- (su)");
    KELVARO_ELEMENT_PROP(QString, Code) = QStringLiteral("-01");
public:
    TAcademicRank() = default;
    TAcademicRank(int aId, const QString &aName, const QString &aAbbreviationSP, const QString &aAbbreviationSU,
                  const QString &aCode)
        : FId(aId), FName(aName), FAbbreviationSP(aAbbreviationSP), FAbbreviationSU(aAbbreviationSU), FCode(aCode) {}
};

// An empty subclass, so TScientificDegrees and TAcademicsRanks are distinct list types with the
// same fields.
class TScientificDegree : public TAcademicRank {
public:
    using TAcademicRank::TAcademicRank;
};

// Post types, post subtypes and scopes of activity share one shape.
class TPostType {
    KELVARO_ELEMENT_PROP(int, Id) = -1;
    KELVARO_ELEMENT_PROP(QString, Name) = UndefinedName();
    // Abbr and Code have no initializer and so start as empty strings, unlike Name.
    KELVARO_ELEMENT_PROP(QString, Abbr);
    KELVARO_ELEMENT_PROP(QString, Code);
public:
    TPostType() = default;
    TPostType(int aId, const QString &aName, const QString &aAbbr, const QString &aCode)
        : FId(aId), FName(aName), FAbbr(aAbbr), FCode(aCode) {}
};

// Inherits every field and constructor of TPostType; only the type differs.
class TPostSubType : public TPostType {
public:
    using TPostType::TPostType;
};

class TScopeActivity : public TPostType {
public:
    using TPostType::TPostType;
};

class TRate {
    KELVARO_ELEMENT_PROP(int, Id) = -1;
    KELVARO_ELEMENT_PROP(QString, Name) = UndefinedName();
public:
    TRate() = default;
    TRate(int aId, const QString &aName) : FId(aId), FName(aName) {}
};

// Inherits TRate whole; tuitions carry only an identifier and a name.
class TTuition : public TRate {
public:
    using TRate::TRate;
};

// Teaching directions and specialities: code and cipher (Shifr) of the teaching catalogue.
class TTeachDirection {
    KELVARO_ELEMENT_PROP(int, Id) = -1;
    KELVARO_ELEMENT_PROP(QString, Name) = UndefinedName();
    // Code and Shifr start as the undefined-name text as well, so an unfilled element shows that
    // text in any column.
    KELVARO_ELEMENT_PROP(QString, Code) = UndefinedName();
    KELVARO_ELEMENT_PROP(QString, Shifr) = UndefinedName();
public:
    TTeachDirection() = default;
    TTeachDirection(int aId, const QString &aName, const QString &aCode, const QString &aShifr)
        : FId(aId), FName(aName), FCode(aCode), FShifr(aShifr) {}
};

// Same fields as a direction; the separate type keeps the two lists apart.
class TTeachSpeciality : public TTeachDirection {
public:
    using TTeachDirection::TTeachDirection;
};

// A person's scientific degree in a specialty (one row of SN).
class TPersonSpecScientDegrees {
    KELVARO_ELEMENT_PROP(int, Id) = -1;
    KELVARO_ELEMENT_PROP(int, PersonID) = -1;
    KELVARO_ELEMENT_PROP(int, ScientificDegreesID) = -1;
    // Holds a specialty identifier despite the plural name.
    KELVARO_ELEMENT_PROP(int, Specialities) = -1;
public:
    TPersonSpecScientDegrees() = default;
    TPersonSpecScientDegrees(int aId, int aPersonID, int aScientificDegreesID, int aSpecialities)
        : FId(aId), FPersonID(aPersonID), FScientificDegreesID(aScientificDegreesID), FSpecialities(aSpecialities) {}
};

// A person's post (one row of POSADA).
class TPost {
    KELVARO_ELEMENT_PROP(int, Id) = -1;
    KELVARO_ELEMENT_PROP(int, PersonID) = -1;
    KELVARO_ELEMENT_PROP(int, Id_DPPU_1) = -1;
    KELVARO_ELEMENT_PROP(int, Id_DPPU_2) = -1;
    KELVARO_ELEMENT_PROP(int, Id_DPPU_3) = -1;
    KELVARO_ELEMENT_PROP(int, Id_DPPU4_2) = -1;
    KELVARO_ELEMENT_PROP(int, Id_DPPU4_3) = -1;
    KELVARO_ELEMENT_PROP(int, DOSU_1_ID_SP) = -1;
    KELVARO_ELEMENT_PROP(int, Id_Stavka) = -1;
    KELVARO_ELEMENT_PROP(int, Id_Dostup) = -1;
    // Actuality and Stavka2 start at 0, while every identifier field starts at -1.
    KELVARO_ELEMENT_PROP(int, Actuality) = 0;
    KELVARO_ELEMENT_PROP(double, Stavka2) = 0;
public:
    TPost() = default;
    TPost(int aId, int aPersonID, int aId_DPPU_1, int aId_DPPU_2, int aId_DPPU_3, int aId_DPPU4_2, int aId_DPPU4_3,
          int aDOSU_1_ID_SP, int aId_Stavka, int aId_Dostup, int aActuality, double aStavka2)
        : FId(aId), FPersonID(aPersonID), FId_DPPU_1(aId_DPPU_1), FId_DPPU_2(aId_DPPU_2), FId_DPPU_3(aId_DPPU_3),
          FId_DPPU4_2(aId_DPPU4_2), FId_DPPU4_3(aId_DPPU4_3), FDOSU_1_ID_SP(aDOSU_1_ID_SP), FId_Stavka(aId_Stavka),
          FId_Dostup(aId_Dostup), FActuality(aActuality), FStavka2(aStavka2) {}
};

// A subdivision (faculty, department, other unit).
class TSubdivision {
    KELVARO_ELEMENT_PROP(int, Id) = -1;
    // Name defaults to empty here, not to the undefined-name text.
    KELVARO_ELEMENT_PROP(QString, Name);
    KELVARO_ELEMENT_PROP(int, ParentID) = -1;
    KELVARO_ELEMENT_PROP(QString, Code);
public:
    TSubdivision() = default;
    TSubdivision(int aId, const QString &aName, int aParentID, const QString &aCode)
        : FId(aId), FName(aName), FParentID(aParentID), FCode(aCode) {}
};

// Owning list of elements in load order; combo index i is list index i.
template <typename T>
class TDictionaryList {
public:
    // Narrows the vector size to int so it compares directly with combo indexes.
    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    T *GetElement(int index) const
    {
        // Both negative and too-large indexes throw; for a list of 3, index 3 raises the error
        // with 3 and 3 in its message.
        if (index < 0 || index >= Count())
            throw EListIndexError(QStringLiteral("Індекс списку поза межами: %1 (елементів: %2)").arg(index).arg(Count()));
        return FItems[static_cast<size_t>(index)].get();
    }
    // Goes through the same range check as GetElement.
    T *operator[](int index) const { return GetElement(index); }
    // Takes ownership of the element; the returned pointer stays valid when the vector grows,
    // because only the unique pointers move.
    T *Add(std::unique_ptr<T> element)
    {
        FItems.push_back(std::move(element));
        return FItems.back().get();
    }
    // Destroys every element, so any pointer obtained earlier dangles after this.
    void Clear() { FItems.clear(); }

    // Iterates over the unique pointers, so loop bodies reach members with ->.
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    // Holding unique pointers makes the list move-only; copying a dictionary list does not
    // compile.
    std::vector<std::unique_ptr<T>> FItems;
};

using TBranchScienceList = TDictionaryList<TBranchScience>;
using TGroupSpecialtiesList = TDictionaryList<TGroupSpecialties>;
using TSpecialtiesList = TDictionaryList<TSpecialties>;
using TAcademicsRanks = TDictionaryList<TAcademicRank>;
using TScientificDegrees = TDictionaryList<TScientificDegree>;
using TPostTypeList = TDictionaryList<TPostType>;
using TPostSubTypeList = TDictionaryList<TPostSubType>;
using TScopeActivityList = TDictionaryList<TScopeActivity>;
using TRateList = TDictionaryList<TRate>;
using TTeachDirections = TDictionaryList<TTeachDirection>;
using TTeachSpecialitys = TDictionaryList<TTeachSpeciality>;
using TTuitions = TDictionaryList<TTuition>;
using TPersonSpecScientDegreesList = TDictionaryList<TPersonSpecScientDegrees>;
using TPostList = TDictionaryList<TPost>;
