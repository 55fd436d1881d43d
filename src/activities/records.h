#pragma once
// The in-memory row of an activity record: one class per category table. Every field is a variant
// so that it can hold no value (Null) besides a number, text or date; a new record is all Null.
// Each class carries a static column table {property, column, isPrimaryKey} in declaration order,
// which is the order of the columns in generated statements. Table and column names reach SQL
// only from these tables.
#include <QString>
#include <QVariant>
#include <array>

struct TDBDescriptionAttr {
    const char *Property;
    const char *FieldName;
    bool isPrimaryKey;
};

struct TRecordClassInfo {
    const char *ClassName;
    const TDBDescriptionAttr *Columns;
    int Count;
};

// The fields every category record shares, for code that works on any category (form bases).
enum class TRecordField {
    Key, TeachYears, PersonID, Heading, Heading2, KindId, WorkKind, NameWorkKind,
    Time, Quantity, QuantityPercent, Result, DateSystem, IdSubTree
};

// Null: no value was entered. An empty text is a value.
inline bool IsNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

class TRecordObject {
public:
    virtual ~TRecordObject() = default;
    virtual QString ClassName() const = 0;
    // The column table of the class; nullptr for a class that has none.
    virtual const TRecordClassInfo *ClassInfo() const = 0;
    virtual int PropertyCount() const = 0;
    virtual QVariant PropertyValue(int index) const = 0;
    virtual void SetPropertyValue(int index, const QVariant &value) = 0;
    // Index of a shared field in this class, -1 when the category has no such field.
    virtual int IndexOf(TRecordField field) const = 0;

    QVariant Get(TRecordField f) const { const int i = IndexOf(f); return i < 0 ? QVariant() : PropertyValue(i); }
    void Set(TRecordField f, const QVariant &v) { const int i = IndexOf(f); if (i >= 0) SetPropertyValue(i, v); }
    void ClearAll() { for (int i = 0; i < PropertyCount(); ++i) SetPropertyValue(i, QVariant()); }
};

template <int N>
class TVariantRecord : public TRecordObject {
public:
    int PropertyCount() const override { return N; }
    QVariant PropertyValue(int index) const override { return FValues.at(index); }
    void SetPropertyValue(int index, const QVariant &value) override { FValues.at(index) = value; }

protected:
    std::array<QVariant, N> FValues{};
};

#define KELVARO_RECORD_PROPERTY(name, index)                                   \
    QVariant name() const { return FValues[index]; }                           \
    void Set##name(const QVariant &v) { FValues[index] = v; }

// Teaching-methodological work (NAVMET).
class TNavMet : public TVariantRecord<13> {
public:
    KELVARO_RECORD_PROPERTY(IdNavMet, 0)
    KELVARO_RECORD_PROPERTY(TeachYears, 1)
    KELVARO_RECORD_PROPERTY(PersonID, 2)
    KELVARO_RECORD_PROPERTY(WorkKindNavMet, 3)
    KELVARO_RECORD_PROPERTY(IdNavMet1, 4)
    KELVARO_RECORD_PROPERTY(WorkKind, 5)
    KELVARO_RECORD_PROPERTY(NameWorkKind, 6)
    KELVARO_RECORD_PROPERTY(Time, 7)
    KELVARO_RECORD_PROPERTY(Quantity, 8)
    KELVARO_RECORD_PROPERTY(QuantityPercent, 9)
    KELVARO_RECORD_PROPERTY(Result, 10)
    KELVARO_RECORD_PROPERTY(DateSystem, 11)
    KELVARO_RECORD_PROPERTY(IdSubTree, 12)

    static const TRecordClassInfo Info;
    QString ClassName() const override { return QStringLiteral("TNavMet"); }
    const TRecordClassInfo *ClassInfo() const override { return &Info; }
    int IndexOf(TRecordField field) const override;
};

// Organisational-educational work (ORGVYX).
class TOrgVyx : public TVariantRecord<13> {
public:
    KELVARO_RECORD_PROPERTY(IdOrgVyx, 0)
    KELVARO_RECORD_PROPERTY(TeachYears, 1)
    KELVARO_RECORD_PROPERTY(PersonID, 2)
    KELVARO_RECORD_PROPERTY(WorkKindOrgVyx, 3)
    KELVARO_RECORD_PROPERTY(IdOrgVyx1, 4)
    KELVARO_RECORD_PROPERTY(WorkKind, 5)
    KELVARO_RECORD_PROPERTY(NameWorkKind, 6)
    KELVARO_RECORD_PROPERTY(Time, 7)
    KELVARO_RECORD_PROPERTY(Quantity, 8)
    KELVARO_RECORD_PROPERTY(QuantityPercent, 9)
    KELVARO_RECORD_PROPERTY(Result, 10)
    KELVARO_RECORD_PROPERTY(DateSystem, 11)
    KELVARO_RECORD_PROPERTY(IdSubTree, 12)

    static const TRecordClassInfo Info;
    QString ClassName() const override { return QStringLiteral("TOrgVyx"); }
    const TRecordClassInfo *ClassInfo() const override { return &Info; }
    int IndexOf(TRecordField field) const override;
};

// Scientific-innovative work (NAUINOV): a second heading besides the first.
class TNauiNov : public TVariantRecord<14> {
public:
    KELVARO_RECORD_PROPERTY(IdNauiNov, 0)
    KELVARO_RECORD_PROPERTY(TeachYears, 1)
    KELVARO_RECORD_PROPERTY(PersonID, 2)
    KELVARO_RECORD_PROPERTY(WorkKindNauiNov, 3)
    KELVARO_RECORD_PROPERTY(WorkKindNauiNov2, 4)
    KELVARO_RECORD_PROPERTY(IdNauiNov1, 5)
    KELVARO_RECORD_PROPERTY(WorkKind, 6)
    KELVARO_RECORD_PROPERTY(NameWorkKind, 7)
    KELVARO_RECORD_PROPERTY(Time, 8)
    KELVARO_RECORD_PROPERTY(Quantity, 9)
    KELVARO_RECORD_PROPERTY(QuantityPercent, 10)
    KELVARO_RECORD_PROPERTY(Result, 11)
    KELVARO_RECORD_PROPERTY(DateSystem, 12)
    KELVARO_RECORD_PROPERTY(IdSubTree, 13)

    static const TRecordClassInfo Info;
    QString ClassName() const override { return QStringLiteral("TNauiNov"); }
    const TRecordClassInfo *ClassInfo() const override { return &Info; }
    int IndexOf(TRecordField field) const override;
};
