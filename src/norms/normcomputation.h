#pragma once
// New norms from the staff survey, without a window: the proposals of a category are read once and
// reduced in memory (no working tables, so two administrators computing at once cannot meet in
// shared copies), the result table is replaced in one transaction, and rounding and replacing pair
// every value with its kind.
#include "activities/kindinfo.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

struct TNormRow {
    int Kind = 0;
    QString WorkKind;
    QVariant Time1, Time2;   // current norms
    QVariant Xsr1, Xsr2;     // computed norms (Xsr2 Null when no secondary proposals count)
    QVariant Round1, Round2; // rounded forms, Null before rounding
};

// The statements of one category; the three categories differ only in table names.
struct TNormStatements {
    const QString &Kinds;
    const QString &Proposals;
    const QString &ClearResults;
    const QString &InsertResult;
    const QString &Results;
    const QString &SetRounded;
    const QString &ReplaceNorm;
};
const TNormStatements &NormStatementsOf(TCategory c);

class TNormComputation {
public:
    explicit TNormComputation(TCategory category) : FCategory(category) {}

    // "Обрахувати": recomputes every kind with proposals and replaces the result table; today is the
    // date written with each result.
    // progress, when given, hears after each kind (done, total).
    QList<TNormRow> Compute(const QDate &today, const std::function<void(int, int)> &progress = {});
    // The stored results with the kinds' current norms, in result order.
    QList<TNormRow> Results() const;
    // "Округлити": decimals 0 (whole points) or -1 (tens); both norms of every given row are rounded
    // and stored by kind. Returns the rows with their rounded values.
    QList<TNormRow> Round(QList<TNormRow> rows, int decimals);
    // "Замінити дані": writes the rows' new norms (the rounded ones when useRounded) into the kind
    // table. A value that is Null leaves the current norm as it is. Returns the kinds written.
    int Replace(const QList<TNormRow> &rows, bool useRounded);

private:
    TCategory FCategory;
};
