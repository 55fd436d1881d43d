#pragma once
// The client-side rating engine: a person's category sums, the department rating and the
// head-of-department rating for one teaching year, written to REJTING_NPP, REJTING_KAF and
// REJTING_ZAVKAF. Arithmetic runs in long double (the 2/9 factor and RoundTo2 depend on it).
// What the engine shows goes to a sink, so the interactive refresh, the silent server procedure
// and the batch all run the same steps.
#include "ui/messagedialog.h"
#include "db/query.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QList>

// Post kinds of DPPU_2 the engine recognises.
constexpr int HeadDepartment = 5;
constexpr int VOHeadDepartment = 6;

// Rounds to two decimals, halves away from zero, symmetric about zero.
long double RoundTo2(long double x);
// RoundTo2, then the general float-to-text form with "," as the decimal separator ("17,2"; never "-0").
QString RatingText(long double x);
// The coefficient of the teaching-methodological and scientific-innovative ratings.
inline long double RatingFactor29() { return 2.0L / 9.0L; }

// Where the engine reports. Values are unrounded; a sink rounds for display.
class IRatingSink {
public:
    virtual ~IRatingSink() = default;
    // Step 3: the three category sums and R.
    virtual void ShowCategories(long double nm, long double ni, long double ov, long double r)
    {
        (void)nm; (void)ni; (void)ov; (void)r;
    }
    // Step 9: the department rating.
    virtual void ShowDepartment(long double rkaf) { (void)rkaf; }
    // Step 13: the head-of-department rating.
    virtual void ShowHead(long double rzk) { (void)rzk; }
    // Steps 7 and 10: modal messages with the OK button.
    virtual void Message(TMsgDlgType kind, const QString &text) { (void)kind; (void)text; }
};

// Serves the server procedure: computes and stores, shows nothing.
class TSilentRatingSink : public IRatingSink {};

// Texts of the engine.
namespace RatingTexts {
inline QString NoDepartment() { return QStringLiteral("Кафедра не визначена"); }
inline QString NoHead()
{
    return QStringLiteral("Перерахунок рейтингу кафедри є неможливим,не визначений зав. кафедрою ");
}
inline QString StavkaDuplicate() { return QStringLiteral("Результат повертає більше одного значення.(GetStavkaKaf)"); }
inline QString DoubleValueDuplicate()
{
    return QStringLiteral("Запит повертає більше одного значення.(GetDoubleValueFormTable)");
}
} // namespace RatingTexts

// The engine works on one connection: the shared one by default, or the one a server procedure
// was called on. Every statement runs on a query of its own and commits by itself unless the
// caller holds a transaction.
class TRatingEngine {
public:
    TRatingEngine();
    explicit TRatingEngine(const QSqlDatabase &db);

    long double SumForPerson(int personId, const QString &year, const QString &table, const QString &column);
    int CountForPerson(int personId, const QString &year, const QString &table);
    int GetHeadOfDepartment(int personId);
    int GetPersonDepartment(int personId);
    int GetDepartmentRatingId(int personId, const QString &year);
    long double GetDepartmentRatingSum(int departmentId, const QString &year);
    long double GetStavkaKaf(int departmentId, const QString &year);

    // Generic builders; identifiers are checked (letters, digits, "_"), values are bound.
    void UpdateRecordExt(const QString &table, const QStringList &fields, const QVariantList &values,
                         const QStringList &filterFields, const QVariantList &filterValues);
    void InsertRecordExt(const QString &table, const QStringList &fields, const QVariantList &values);
    // 0 (integer) when no row; the field's value (NULL read as 0) for one row; throws for more.
    QVariant GetDoubleValueFormTable(const QString &table, const QString &fieldName, const QStringList &filterFields,
                                     const QVariantList &filterValues);

    // Computes and stores the ratings of the given person for the year, reporting to the sink.
    // Returns the head whose department and head rows it wrote, or -1 when none.
    int CalculatePersonRating(int personId, const QString &year, IRatingSink &sink);

    // The heads (ascending) whose department or head rating counts the member's own rating: the
    // head of each department whose head's first post lies in a department of the member, and the
    // member when heading a department.
    QList<int> GetHeadsOfMember(int personId);
    // After CalculatePersonRating: rewrites the department and head rows of every such head but the
    // one already written, so no department that shares the member keeps a value from before.
    void RefreshHeadsOfMember(int personId, const QString &year, int writtenHead);

private:
    // Steps 11-15 for head h: the department row (updated when kafRow > 0), the head's rating and row.
    void StoreHeadRows(int h, int kafRow, const QString &year, long double rkaf, IRatingSink *sink);
    TQuery MakeQuery() const;
    bool FShared = true;
    QSqlDatabase FDb;
};

// The nine REJTING_NPP columns an insert writes, and the seven values an update writes.
QStringList RatingNppInsertFields();
QStringList RatingNppValueFields();
