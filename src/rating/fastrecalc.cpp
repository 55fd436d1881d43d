#include "fastrecalc.h"
#include "audit/auditlog.h"
#include "db/bulkstatement.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "ratingsteps.h"
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <limits>
#include <memory>

namespace {
// Read and written through TBulkStatement: plain SQL with positional values, the same on every
// engine. The sums stay SQL SUMs, so they add in the order the per-person statements do.
const QString sqlFastSum[3] = {
    QStringLiteral("SELECT Person_ID, SUM(Result) FROM NAVMET WHERE Teach_years = ? GROUP BY Person_ID"),
    QStringLiteral("SELECT Person_ID, SUM(Result) FROM NAUINOV WHERE Teach_years = ? GROUP BY Person_ID"),
    QStringLiteral("SELECT Person_ID, SUM(Result) FROM ORGVYX WHERE Teach_years = ? GROUP BY Person_ID")};
// Where the server refuses a category's sums as out of range (the embedded engine gives an infinity),
// each person's sum is read on its own, so the steps find whose sum it was and refuse it by name.
const QString sqlFastSumPersons[3] = {
    QStringLiteral("SELECT DISTINCT Person_ID FROM NAVMET WHERE Teach_years = ? AND Person_ID IS NOT NULL"),
    QStringLiteral("SELECT DISTINCT Person_ID FROM NAUINOV WHERE Teach_years = ? AND Person_ID IS NOT NULL"),
    QStringLiteral("SELECT DISTINCT Person_ID FROM ORGVYX WHERE Teach_years = ? AND Person_ID IS NOT NULL")};
const QString sqlFastSumOne[3] = {
    QStringLiteral("SELECT SUM(Result) FROM NAVMET WHERE Teach_years = ? AND Person_ID = ?"),
    QStringLiteral("SELECT SUM(Result) FROM NAUINOV WHERE Teach_years = ? AND Person_ID = ?"),
    QStringLiteral("SELECT SUM(Result) FROM ORGVYX WHERE Teach_years = ? AND Person_ID = ?")};
const QString sqlFastPosts = QStringLiteral(
    "SELECT pos.Posada_ID, pos.Person_ID, pos.DOSU_1_ID_SP, pos.Id_DPPU_2, pos.Actuality, "
    "CASE WHEN per.Person_ID IS NULL THEN 0 ELSE 1 END "
    "FROM POSADA pos LEFT JOIN PERSON per ON per.Person_ID = pos.Person_ID ORDER BY pos.Posada_ID");
const QString sqlFastNpp =
    QStringLiteral("SELECT Id_Rejting, Id_Person, R FROM REJTING_NPP WHERE Teach_years = ? ORDER BY Id_Rejting");
const QString sqlFastKaf =
    QStringLiteral("SELECT Id_kaf, Id_Person FROM REJTING_KAF WHERE Teach_years = ? ORDER BY Id_kaf");
const QString sqlFastZavKaf =
    QStringLiteral("SELECT Id_Person, count(1) FROM REJTING_ZAVKAF WHERE Teach_years = ? GROUP BY Id_Person");
const QString sqlFastStavka =
    QStringLiteral("SELECT DOSU_1_ID_SP, COALESCE(Stavka_kaf,0) FROM STAVKA_KAF WHERE Teach_years = ?");

// Reads one category's sums by person into sums. Each read runs under a savepoint: a refused sum
// would otherwise end the run's transaction on the server.
void ReadSums(const QSqlDatabase &db, int category, const QString &year, QHash<int, long double> &sums)
{
    try {
        TTransaction part(db);
        {
            TBulkStatement q(db, sqlFastSum[category]);
            q.Bind(0, year);
            q.Open();
            while (q.Next())
                if (!q.IsNull(0))
                    sums.insert(q.Int(0), static_cast<long double>(q.Double(1)));
        }
        part.Commit();
        return;
    } catch (const EDatabaseError &e) {
        if (!IsNumericOverflow(e))
            throw;
    }
    sums.clear();
    QList<int> persons;
    {
        TBulkStatement q(db, sqlFastSumPersons[category]);
        q.Bind(0, year);
        q.Open();
        while (q.Next())
            persons << q.Int(0);
    }
    TBulkStatement one(db, sqlFastSumOne[category]);
    for (int person : std::as_const(persons)) {
        try {
            TTransaction part(db);
            one.Bind(0, year).Bind(1, person);
            one.Open();
            while (one.Next())
                if (!one.IsNull(0))
                    sums.insert(person, static_cast<long double>(one.Double(0)));
            part.Commit();
        } catch (const EDatabaseError &e) {
            if (!IsNumericOverflow(e))
                throw;
            sums.insert(person, std::numeric_limits<long double>::infinity());
        }
    }
}

std::optional<int> OptInt(const TBulkStatement &q, int column)
{
    if (q.IsNull(column))
        return std::nullopt;
    return q.Int(column);
}

// Binds the rows' values in order from the first parameter on: numbers or text.
void BindRows(TBulkStatement &statement, const QList<QVariantList> &rows)
{
    int i = 0;
    for (const QVariantList &row : rows)
        for (const QVariant &v : row) {
            switch (v.typeId()) {
            case QMetaType::Int:
                statement.Bind(i, v.toInt());
                break;
            case QMetaType::Double:
                statement.Bind(i, v.toDouble());
                break;
            default:
                statement.Bind(i, v.toString());
                break;
            }
            ++i;
        }
}

// Rows written in statements of up to FChunk rows, each statement prepared once per row count. On a
// server each statement is a round trip, so rows go 100 to a statement; the embedded engine runs
// in-process and is fastest with one prepared row statement reused. Table and column names come from
// this file only; values are numbers or text.
class TBatchWriter {
public:
    virtual ~TBatchWriter() = default;
    void Add(const QVariantList &row)
    {
        FAudit << AuditOf(row);
        FRows << row;
        if (FRows.size() == FChunk)
            Write();
    }
    // Writes what is left, then one audit row per written row, appended in one go.
    void Finish()
    {
        if (!FRows.isEmpty())
            Write();
        TAuditLog::Append(FDb, FAudit);
        FAudit.clear();
    }

protected:
    TBatchWriter(const QSqlDatabase &db, const QString &table, int &counter, qsizetype chunk)
        : FTable(table), FDb(db), FCounter(counter), FChunk(chunk)
    {
    }
    // The statement for a batch of that many rows.
    virtual QString Text(qsizetype rows) const = 0;
    // What the audit trail records of one row.
    virtual TAuditEntry AuditOf(const QVariantList &row) const = 0;
    // The audit entry of a row whose named columns get the values given.
    TAuditEntry Entry(TAuditOp op, const QStringList &columns, const QVariantList &values, const QStringList &keyColumns) const
    {
        TAuditEntry e;
        e.Table = FTable;
        e.Op = op;
        QVariantMap after;
        QStringList key;
        for (int i = 0; i < columns.size() && i < values.size(); ++i) {
            if (keyColumns.contains(columns[i]))
                key << values[i].toString();
            else
                after.insert(columns[i], values[i]);
            if (columns[i] == QLatin1String("Id_Person"))
                e.SubjectId = values[i].toInt();
        }
        e.Key = key.join(QLatin1Char('/'));
        e.Changes = TAuditLog::AuditChanges({}, after);
        return e;
    }
    bool RowAtATime() const { return FChunk == 1; }

    QString FTable;

private:
    void Write()
    {
        if (!FStatement || FRows.size() != FPreparedRows) {
            FStatement.reset();
            FStatement = std::make_unique<TBulkStatement>(FDb, Text(FRows.size()));
            FPreparedRows = FRows.size();
        }
        BindRows(*FStatement, FRows);
        FStatement->Exec();
        ++FCounter;
        FRows.clear();
    }
    QSqlDatabase FDb;
    int &FCounter;
    qsizetype FChunk;
    QList<QVariantList> FRows;
    QList<TAuditEntry> FAudit;
    std::unique_ptr<TBulkStatement> FStatement;
    qsizetype FPreparedRows = 0;
};

// A column of a batched update and the type its values are cast to: in a VALUES list the server
// cannot tell a parameter's type from the column it ends up in.
struct TUpdateColumn {
    QString Name;
    QString Type;
};

// Updates the rows matched by the key columns with the values given for the set columns (the set
// columns' values, then the keys'). A batch is joined to a VALUES list (its columns are column1,
// column2, … there and in the embedded engine alike); SQL Server, whose VALUES lists need column
// names, keeps the row statement. Every row matches its own key: none is updated twice in one statement.
class TBatchUpdate : public TBatchWriter {
public:
    TBatchUpdate(const QSqlDatabase &db, const QString &table, const QList<TUpdateColumn> &set,
                 const QList<TUpdateColumn> &keys, int &counter)
        : TBatchWriter(db, table, counter, TBulkStatement::IsDirect(db) || EngineOf(db) == TSqlEngine::seSqlServer ? 1 : 100),
          FSet(set), FKeys(keys)
    {
    }

private:
    QString Text(qsizetype rows) const override
    {
        QStringList set, where;
        if (RowAtATime()) {
            for (const TUpdateColumn &c : FSet)
                set << c.Name + QStringLiteral("=?");
            for (const TUpdateColumn &c : FKeys)
                where << c.Name + QStringLiteral("=?");
            return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(FTable, set.join(QLatin1Char(',')), where.join(QStringLiteral(" AND ")));
        }
        QStringList casts;
        int column = 0;
        for (const TUpdateColumn &c : FSet) {
            set << QStringLiteral("%1=v.column%2").arg(c.Name).arg(++column);
            casts << QStringLiteral("CAST(? AS %1)").arg(c.Type);
        }
        for (const TUpdateColumn &c : FKeys) {
            where << QStringLiteral("%1.%2=v.column%3").arg(FTable, c.Name).arg(++column);
            casts << QStringLiteral("CAST(? AS %1)").arg(c.Type);
        }
        const QString tuple = QLatin1Char('(') + casts.join(QLatin1Char(',')) + QLatin1Char(')');
        return QStringLiteral("UPDATE %1 SET %2 FROM (VALUES %3) AS v WHERE %4")
            .arg(FTable, set.join(QLatin1Char(',')), QStringList(rows, tuple).join(QLatin1Char(',')),
                 where.join(QStringLiteral(" AND ")));
    }
    TAuditEntry AuditOf(const QVariantList &row) const override
    {
        QStringList columns, keys;
        for (const TUpdateColumn &c : FSet)
            columns << c.Name;
        for (const TUpdateColumn &c : FKeys) {
            columns << c.Name;
            keys << c.Name;
        }
        return Entry(TAuditOp::Update, columns, row, keys);
    }
    QList<TUpdateColumn> FSet, FKeys;
};

// Inserts rows in the order given, so generated keys come out as with one insert per row
// ("VALUES (...),(...)" on a server).
class TBatchInsert : public TBatchWriter {
public:
    TBatchInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns, int &counter)
        : TBatchWriter(db, table, counter, TBulkStatement::IsDirect(db) ? 1 : 100), FColumns(columns)
    {
    }

private:
    QString Text(qsizetype rows) const override
    {
        const QString tuple = QLatin1Char('(') + QStringList(FColumns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                              + QLatin1Char(')');
        return QStringLiteral("INSERT INTO ") + FTable + QLatin1Char('(') + FColumns.join(QLatin1Char(','))
               + QStringLiteral(") VALUES ") + QStringList(rows, tuple).join(QLatin1Char(','));
    }
    TAuditEntry AuditOf(const QVariantList &row) const override
    {
        // A new rating row is known by its person and year until the server numbers it.
        return Entry(TAuditOp::Insert, FColumns, row, {QStringLiteral("Id_Person"), QStringLiteral("Teach_years")});
    }
    QStringList FColumns;
};
} // namespace

TFastRecalc::TFastRecalc() = default;

TFastRecalc::TFastRecalc(const QSqlDatabase &db) : FShared(false), FDb(db) {}

QSqlDatabase TFastRecalc::Db() const { return FShared ? Connector().Database() : FDb; }

void TFastRecalc::Begin(const QString &year)
{
    FActive = false;
    FYear = year;
    for (auto &s : FSums)
        s.clear();
    FPosts.clear();
    FPostsOfPerson.clear();
    FDepartmentMembers.clear();
    FBestHead.clear();
    FCurrentPosts.clear();
    FNpp.clear();
    FNppInserts.clear();
    FKaf.clear();
    FKafInserts.clear();
    FZavKaf.clear();
    FZavKafInserts.clear();
    FStavka.clear();

    const QSqlDatabase db = Db();
    // The write lock comes first: another run or SP_CalcRating of the year must not write between
    // these reads and the flush, or both would insert the rows neither saw (it waits or fails instead).
    FLock.reset();
    FLock = std::make_unique<TTransaction>(db, TTransaction::TLock::Immediate);
    auto open = [&](TBulkStatement &q, bool withYear) {
        if (withYear)
            q.Bind(0, year);
        q.Open();
    };

    for (int c = 0; c < 3; ++c) {
        FSums[c].reserve(4096);
        ReadSums(db, c, year, FSums[c]);
    }

    QHash<int, std::vector<int>> members; // department -> distinct persons with a post there
    {
        TBulkStatement q(db, sqlFastPosts);
        open(q, false);
        while (q.Next()) {
            TPost p;
            p.PosadaId = q.Int(0);
            p.PersonId = OptInt(q, 1);
            p.Department = OptInt(q, 2);
            p.Kind = OptInt(q, 3);
            p.Current = !q.IsNull(4) && q.Int(4) == 0;
            p.PersonExists = q.Int(5) == 1;
            const int index = static_cast<int>(FPosts.size());
            FPosts.push_back(p);
            if (p.Department && p.Kind && (*p.Kind == HeadDepartment || *p.Kind == VOHeadDepartment)) {
                const auto b = FBestHead.constFind(*p.Department);
                // Rows come by key, so a later row of the same kind replaces the earlier one.
                if (b == FBestHead.constEnd() || *p.Kind <= *FPosts[*b].Kind)
                    FBestHead.insert(*p.Department, index);
            }
            if (!p.PersonId)
                continue;
            FPostsOfPerson[*p.PersonId].push_back(index);
            if (p.Current && p.PersonExists)
                ++FCurrentPosts[*p.PersonId];
            if (p.Department) {
                auto &m = members[*p.Department];
                if (std::find(m.begin(), m.end(), *p.PersonId) == m.end())
                    m.push_back(*p.PersonId);
            }
        }
    }

    {
        TBulkStatement q(db, sqlFastNpp);
        open(q, true);
        while (q.Next()) {
            if (q.IsNull(1))
                continue;
            TNppRow row;
            row.Key = q.Int(0);
            if (!q.IsNull(2))
                row.R = q.Double(2);
            FNpp[q.Int(1)].push_back(row);
        }
    }
    {
        TBulkStatement q(db, sqlFastKaf);
        open(q, true);
        while (q.Next()) {
            if (q.IsNull(1))
                continue;
            TKafRow row;
            row.Key = q.Int(0);
            row.Person = q.Int(1);
            FKaf[row.Person].push_back(row);
        }
    }
    {
        TBulkStatement q(db, sqlFastZavKaf);
        open(q, true);
        while (q.Next())
            if (!q.IsNull(0))
                FZavKaf[q.Int(0)].Existing = q.Int(1);
    }
    {
        TBulkStatement q(db, sqlFastStavka);
        open(q, true);
        while (q.Next()) {
            if (q.IsNull(0))
                continue;
            auto &s = FStavka[q.Int(0)];
            ++s.first;
            s.second = q.Double(1);
        }
    }
    // A department's sum runs over the members with current posts, each row's R weighted by the
    // number of those posts; the members' row lists are looked up once here, not at every step.
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        auto &refs = FDepartmentMembers[it.key()];
        for (int x : it.value()) {
            const int weight = FCurrentPosts.value(x, 0);
            if (weight > 0)
                refs.push_back({static_cast<long double>(weight), &FNpp[x]});
        }
    }
    FWriteStatements = 0;
    FActive = true;
}

int TFastRecalc::HeadOf(int personId) const
{
    // The last row of "ORDER BY Id_DPPU_2 DESC, Posada_ID" among the head posts of every department
    // where the person has a post: the lowest kind, then the highest key.
    const auto own = FPostsOfPerson.constFind(personId);
    if (own == FPostsOfPerson.constEnd())
        return -1;
    const TPost *best = nullptr;
    for (int i : *own) {
        if (!FPosts[i].Department)
            continue;
        const auto head = FBestHead.constFind(*FPosts[i].Department);
        if (head == FBestHead.constEnd())
            continue;
        const TPost &p = FPosts[*head];
        if (!best || *p.Kind < *best->Kind || (*p.Kind == *best->Kind && p.PosadaId > best->PosadaId))
            best = &p;
    }
    if (!best)
        return -1;
    return best->PersonId ? *best->PersonId : -1;
}

int TFastRecalc::FirstDepartment(int personId) const
{
    const auto own = FPostsOfPerson.constFind(personId);
    if (own == FPostsOfPerson.constEnd() || own->empty())
        return -1;
    const TPost &p = FPosts[own->front()];
    return p.Department ? *p.Department : -1;
}

long double TFastRecalc::DepartmentSum(int department) const
{
    const auto members = FDepartmentMembers.constFind(department);
    if (members == FDepartmentMembers.constEnd())
        return 0.0L;
    long double sum = 0.0L;
    for (const TMemberRef &x : *members)
        for (const TNppRow &row : *x.Rows)
            if (row.R)
                sum += x.Weight * static_cast<long double>(*row.R);
    return static_cast<long double>(static_cast<double>(sum));
}

void TFastRecalc::Step(int p, IRatingSink &sink)
{
    if (!FActive)
        throw EKelvaroError(QStringLiteral("Перерахунок не розпочато"));
    const TRatingSums sums{FSums[0].value(p, 0.0L), FSums[1].value(p, 0.0L), FSums[2].value(p, 0.0L)};
    const TPersonRating own = PersonRatingStep(Db(), p, FYear, sums);
    double values[7];
    own.StoredValues(values);
    sink.ShowCategories(own.NM, own.NI, own.OV, own.R);

    auto &rows = FNpp[p];
    if (rows.empty()) {
        rows.push_back(TNppRow{});
        FNppInserts.emplace_back(p, 0);
    }
    for (TNppRow &row : rows) {
        std::copy(values, values + 7, row.Values);
        row.R = values[3];
        row.Dirty = true;
    }

    const int h = HeadOf(p);
    int kafIndex = -1;
    const int d = h > 0 ? FirstDepartment(h) : FirstDepartment(p);
    if (h > 0 && FKaf.contains(h) && !FKaf[h].empty())
        kafIndex = 0;

    if (d < 0)
        sink.Message(mtInformation, RatingTexts::NoDepartment());

    const long double s = DepartmentSum(d);
    const auto stavka = FStavka.value(d, {0, 0.0});
    if (stavka.first > 1)
        throw EKelvaroError(RatingTexts::StavkaDuplicate());
    const long double t = stavka.first == 1 ? static_cast<long double>(stavka.second) : 0.0L;
    const long double rkaf = DepartmentRatingStep(p, FYear, s, t);
    sink.ShowDepartment(rkaf);

    if (h <= 0) {
        sink.Message(mtWarning, RatingTexts::NoHead());
        return;
    }

    const double rkafStored = double(RoundTo2(rkaf));
    auto &kaf = FKaf[h];
    if (kafIndex >= 0) {
        kaf[kafIndex].RKaf = rkafStored;
        kaf[kafIndex].Dirty = true;
    } else {
        TKafRow row;
        row.Person = h;
        row.RKaf = rkafStored;
        row.Dirty = true;
        kaf.push_back(row);
        FKafInserts.emplace_back(h, static_cast<int>(kaf.size()) - 1);
    }

    const auto headRows = FNpp.find(h);
    long double rh = 0.0L;
    if (headRows != FNpp.end()) {
        if (headRows->second.size() > 1)
            throw EKelvaroError(RatingTexts::DoubleValueDuplicate());
        if (headRows->second.size() == 1)
            rh = static_cast<long double>(headRows->second.front().R.value_or(0.0));
    }
    const long double rzk = HeadRatingStep(h, FYear, rkaf, rh);
    sink.ShowHead(rzk);

    const double rzkStored = double(RoundTo2(rzk));
    TZavKaf &zk = FZavKaf[h];
    if (zk.Existing > 0 || zk.Inserted) {
        zk.Value = rzkStored;
        zk.Dirty = true;
    } else {
        zk.Inserted = true;
        zk.Dirty = true;
        zk.Value = rzkStored;
        FZavKafInserts.push_back(h);
        auto &headNpp = FNpp[h];
        if (headNpp.empty()) {
            TNppRow row;
            row.R = 0.0;
            row.Dirty = true;
            headNpp.push_back(row);
            FNppInserts.emplace_back(h, 0);
        }
    }
}

void TFastRecalc::Flush()
{
    if (!FActive)
        return;
    FActive = false;
    QSqlDatabase db = Db();
    // Begin's scope when it is still open, else one of its own (the state is written whole or not at all).
    std::unique_ptr<TTransaction> scope = std::move(FLock);
    if (!scope)
        scope = std::make_unique<TTransaction>(db, TTransaction::TLock::Immediate);
    {
        const QString year = FYear;
        {
            // By key: every row of the person and year that the pass read (duplicates too), which
            // is what the engine's update by person and year reaches, without the statement journal
            // SQLite keeps for an update that may touch several rows.
            const QString real = QStringLiteral("DOUBLE PRECISION"), integer = QStringLiteral("INTEGER");
            TBatchUpdate upd(db, QStringLiteral("REJTING_NPP"),
                             {{QStringLiteral("R_n_m"), real}, {QStringLiteral("R_n_i"), real}, {QStringLiteral("R_o_v"), real},
                              {QStringLiteral("R"), real}, {QStringLiteral("K_n_m"), real}, {QStringLiteral("K_n_i"), real},
                              {QStringLiteral("K_o_v"), real}},
                             {{QStringLiteral("Id_Rejting"), integer}}, FWriteStatements);
            for (const auto &[person, rows] : FNpp) {
                if (rows.empty() || rows.front().Key == 0 || !rows.front().Dirty)
                    continue;
                const double *v = rows.front().Values;
                for (const TNppRow &row : rows)
                    upd.Add({v[0], v[1], v[2], v[3], v[4], v[5], v[6], row.Key});
            }
            upd.Finish();
        }
        {
            TBatchInsert ins(db, QStringLiteral("REJTING_NPP"), RatingNppInsertFields(), FWriteStatements);
            for (const auto &[person, index] : FNppInserts) {
                const double *v = FNpp[person][index].Values;
                ins.Add({person, year, v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
            }
            ins.Finish();
        }
        const QList<TUpdateColumn> personAndYear = {{QStringLiteral("Id_Person"), QStringLiteral("INTEGER")},
                                                     {QStringLiteral("Teach_years"), QStringLiteral("VARCHAR(9)")}};
        {
            TBatchUpdate upd(db, QStringLiteral("REJTING_KAF"), personAndYear.mid(0, 1) + QList<TUpdateColumn>{{QStringLiteral("R_kaf"), QStringLiteral("DOUBLE PRECISION")}},
                             {{QStringLiteral("Id_kaf"), QStringLiteral("INTEGER")}, personAndYear.at(1)}, FWriteStatements);
            for (auto it = FKaf.constBegin(); it != FKaf.constEnd(); ++it)
                for (const TKafRow &row : it.value()) {
                    if (row.Key == 0 || !row.Dirty)
                        continue;
                    upd.Add({row.Person, row.RKaf, row.Key, year});
                    ++FDepartmentRows;
                }
            upd.Finish();
        }
        {
            TBatchInsert ins(db, QStringLiteral("REJTING_KAF"),
                             {QStringLiteral("Id_Person"), QStringLiteral("Teach_years"), QStringLiteral("R_kaf")},
                             FWriteStatements);
            for (const auto &[person, index] : FKafInserts) {
                ins.Add({person, year, FKaf[person][index].RKaf});
                ++FDepartmentRows;
            }
            ins.Finish();
        }
        {
            // The engine also sets Id_Person and Teach_years to the values they are matched on.
            TBatchUpdate upd(db, QStringLiteral("REJTING_ZAVKAF"), {{QStringLiteral("R_zavkaf"), QStringLiteral("DOUBLE PRECISION")}},
                             personAndYear, FWriteStatements);
            for (auto it = FZavKaf.constBegin(); it != FZavKaf.constEnd(); ++it) {
                if (it->Existing == 0 || !it->Dirty)
                    continue;
                upd.Add({it->Value, it.key(), year});
                ++FHeads;
            }
            upd.Finish();
        }
        {
            TBatchInsert ins(db, QStringLiteral("REJTING_ZAVKAF"),
                             {QStringLiteral("Id_Person"), QStringLiteral("Teach_years"), QStringLiteral("R_zavkaf")},
                             FWriteStatements);
            for (int person : FZavKafInserts) {
                ins.Add({person, year, FZavKaf[person].Value});
                ++FHeads;
            }
            ins.Finish();
        }
        scope->Commit();
    }
}

void TFastRecalc::Abandon()
{
    FActive = false;
    FLock.reset(); // rolls back; nothing of the pass is written
}
