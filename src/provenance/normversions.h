#pragma once
// Norm sets of a category: every change of the norms of a kind table makes a new version holding
// all its rows as they became, with the teaching year from which it applies, who made it and when.
// Earlier versions stay readable; forms keep reading the kind tables themselves.
#include "activities/kindinfo.h"
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

struct TNormVersionInfo {
    int Id = 0;
    QString Category;
    QString TeachYearFrom; // empty: from the start
    QString Login;
    QDateTime Made;
    QString Note;
    int Number = 0; // 1, 2, ... within the category
};

// Kind -> Time_1, Time_2 (nullopt: no value).
using TNormRows = QHash<int, std::pair<std::optional<double>, std::optional<double>>>;

class TNormVersions {
public:
    // Records the kind table's norms as they stand as a new version (in the caller's transaction),
    // applying from teachYearFrom (the current teaching year when empty). Returns its key.
    static int Create(TCategory category, const QString &note, const QString &teachYearFrom = {});
    // The newest version of the category, 0 when it has none.
    static int Current(TCategory category);
    // The version that holds the norms a form used (norm name -> {"kind", "column", "value"}): the
    // current one, or a new one taken now when the kind table was changed without a version.
    static int ForUse(TCategory category, const QJsonObject &norms);
    static TNormVersionInfo Info(int id);
    static QList<TNormVersionInfo> List(TCategory category);
    static TNormRows Rows(int id);
};
