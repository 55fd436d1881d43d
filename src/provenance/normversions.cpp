/*
 * Keeps numbered snapshots of each category's kind-table norms in NormVersion and NormVersionRow.
 * Create inserts a header row, takes the category's newest key as that row's key, then copies
 * every row of the category's kind table under that key, all inside one transaction. ForUse
 * compares the norms a form reports against the newest snapshot and returns it, or takes a fresh
 * snapshot when they differ. Info, List and Rows read snapshots back. A version's Number is its
 * 1-based position among its category's versions by key, and Info and List count it the same way.
 */
#include "normversions.h"
#include "access/person.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include "db/connector.h"
#include <cmath>

namespace {

struct TVersionStatements {
    const QString &Snapshot;
};

// For NAVMET this yields the statement "NormVersions.SnapshotNAVMET", which copies Id_NAVMET_1,
// Time_1 and Time_2 of every NAVMET_1 row under :Version. The token must therefore name both the
// kind table and its key column.
#define KELVARO_NORM_VERSION_STATEMENTS(C)                                                                     \
    TVersionStatements                                                                                         \
    {                                                                                                          \
        KELVARO_SQL("NormVersions.Snapshot" #C,                                                                \
                    "INSERT INTO NormVersionRow (Id_NormVersion, Id_Kind, Time_1, Time_2) "                    \
                    "SELECT :Version, Id_" #C "_1, Time_1, Time_2 FROM " #C "_1")                              \
    }

const TVersionStatements kNavMet = KELVARO_NORM_VERSION_STATEMENTS(NAVMET);
const TVersionStatements kOrgVyx = KELVARO_NORM_VERSION_STATEMENTS(ORGVYX);
const TVersionStatements kNauiNov = KELVARO_NORM_VERSION_STATEMENTS(NAUINOV);

// NauiNov breaks out of the switch to the final return, so any value not matched above also gets
// the NAUINOV statements.
const TVersionStatements &StatementsOf(TCategory c)
{
    switch (c) {
    case TCategory::NavMet: return kNavMet;
    case TCategory::OrgVyx: return kOrgVyx;
    case TCategory::NauiNov: break;
    }
    return kNauiNov;
}

const QString &sqlInsert = KELVARO_SQL("NormVersions.Insert",
                                       "INSERT INTO NormVersion (Category, TeachYearFrom, Login, Made, Note) "
                                       "VALUES (:Category, :TeachYearFrom, :Login, GETDATE(), :Note)");
const QString &sqlNewest = KELVARO_SQL("NormVersions.Newest",
                                       "SELECT MAX(Id_NormVersion) AS Id FROM NormVersion WHERE Category = :Category");
// Number counts the category's versions whose key is not above this one, so a category's first
// version is 1 whatever its key.
const QString &sqlInfo = KELVARO_SQL(
    "NormVersions.Info",
    "SELECT v.Id_NormVersion, v.Category, v.TeachYearFrom, v.Login, v.Made, v.Note, "
    "(SELECT COUNT(*) FROM NormVersion w WHERE w.Category = v.Category AND w.Id_NormVersion <= v.Id_NormVersion) AS Number "
    "FROM NormVersion v WHERE v.Id_NormVersion = :Id");
const QString &sqlList = KELVARO_SQL("NormVersions.List",
                                     "SELECT Id_NormVersion, Category, TeachYearFrom, Login, Made, Note FROM NormVersion "
                                     "WHERE Category = :Category ORDER BY Id_NormVersion");
const QString &sqlRows = KELVARO_SQL("NormVersions.Rows",
                                     "SELECT Id_Kind, Time_1, Time_2 FROM NormVersionRow WHERE Id_NormVersion = :Id");

// Null or invalid values become nullopt, so an empty Time_1 or Time_2 stays distinct from a stored
// zero.
std::optional<double> Number(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toDouble();
}

QString CurrentLogin()
{
    // With no login for the current person, a fixed fallback name is stored, so Login is not left
    // empty.
    const QString login = CurrentPerson().FLogin;
    return login.isEmpty() ? QStringLiteral("kelvaro-admin") : login;
}

TNormVersionInfo InfoOf(const TQuery &q)
{
    TNormVersionInfo i;
    i.Id = q.FieldByName(QStringLiteral("Id_NormVersion")).toInt();
    i.Category = q.FieldByName(QStringLiteral("Category")).toString();
    i.TeachYearFrom = q.FieldByName(QStringLiteral("TeachYearFrom")).toString();
    i.Login = q.FieldByName(QStringLiteral("Login")).toString();
    i.Made = q.FieldByName(QStringLiteral("Made")).toDateTime();
    i.Note = q.FieldByName(QStringLiteral("Note")).toString();
    return i;
}

} // namespace

int TNormVersions::Create(TCategory category, const QString &note, const QString &teachYearFrom)
{
    TTransaction tx(Connector().Database());
    TQuery insert(sqlInsert);
    insert.Param(QStringLiteral("Category"), CategoryTable(category))
        .Param(QStringLiteral("TeachYearFrom"),
               teachYearFrom.isEmpty() ? GetPeriodGenerator().GetTrainingPeriod() : teachYearFrom)
        .Param(QStringLiteral("Login"), CurrentLogin())
        .Param(QStringLiteral("Note"), note);
    insert.ExecSQL();
    // The new key is read back as the category's largest key, which relies on the insert above
    // being the category's newest version when it is read.
    const int id = Current(category);
    // The snapshot must follow the header because its rows carry the key found above.
    TQuery rows(StatementsOf(category).Snapshot);
    rows.Param(QStringLiteral("Version"), id);
    rows.ExecSQL();
    tx.Commit();
    return id;
}

int TNormVersions::Current(TCategory category)
{
    TQuery q(sqlNewest);
    q.Param(QStringLiteral("Category"), CategoryTable(category));
    q.Open();
    // MAX over no rows still yields one row holding null, which toInt reads as 0, the "no version"
    // answer.
    return q.Eof() ? 0 : q.FieldByName(QStringLiteral("Id")).toInt();
}

int TNormVersions::ForUse(TCategory category, const QJsonObject &norms)
{
    const int current = Current(category);
    // With no norms there is nothing to compare, so an existing version is taken as it stands;
    // with no version yet, the code falls through to Create.
    if (norms.isEmpty() && current != 0)
        return current;
    if (current != 0) {
        const TNormRows rows = Rows(current);
        bool same = true;
        // Each norm is checked against its kind's stored row, and the loop stops at the first
        // difference. Example: {"kind": 5, "column": 2, "value": 1.5} matches row 5 = (1.0, 1.5),
        // since column 2 reads Time_2.
        for (auto it = norms.begin(); it != norms.end() && same; ++it) {
            const QJsonObject n = it.value().toObject();
            const auto row = rows.constFind(n.value(QStringLiteral("kind")).toInt());
            // A kind without a row reads zeros, as the form's lookup does.
            const std::optional<double> v = row == rows.constEnd() ? std::optional<double>(0.0)
                                            : n.value(QStringLiteral("column")).toInt() == 1 ? row->first
                                                                                             : row->second;
            // A null Time value counts as 0, and values within 1e-9 are taken as equal.
            same = std::fabs(v.value_or(0.0) - n.value(QStringLiteral("value")).toDouble()) <= 1e-9;
        }
        if (same)
            return current;
    }
    // The kind table was changed by something that made no version: what stands now is one.
    return Create(category, QStringLiteral("Нормативи, змінені без версії, взято при збереженні запису"));
}

TNormVersionInfo TNormVersions::Info(int id)
{
    TQuery q(sqlInfo);
    q.Param(QStringLiteral("Id"), id);
    q.Open();
    if (q.Eof())
        throw EKelvaroError(QStringLiteral("Версію нормативів %1 не знайдено").arg(id));
    TNormVersionInfo i = InfoOf(q);
    i.Number = q.FieldByName(QStringLiteral("Number")).toInt();
    return i;
}

QList<TNormVersionInfo> TNormVersions::List(TCategory category)
{
    TQuery q(sqlList);
    q.Param(QStringLiteral("Category"), CategoryTable(category));
    q.Open();
    QList<TNormVersionInfo> out;
    for (; !q.Eof(); q.Next()) {
        out << InfoOf(q);
        out.last().Number = int(out.size());
    }
    return out;
}

TNormRows TNormVersions::Rows(int id)
{
    TQuery q(sqlRows);
    q.Param(QStringLiteral("Id"), id);
    q.Open();
    TNormRows rows;
    rows.reserve(q.RecordCount());
    for (; !q.Eof(); q.Next())
        rows.insert(q.Field(0).toInt(), {Number(q.Field(1)), Number(q.Field(2))});
    return rows;
}
