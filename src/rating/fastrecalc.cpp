#include "fastrecalc.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/sqldialect.h"
#include "db/statementcatalogue.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

namespace {
const QString &sqlFastSumNavmet = KELVARO_SQL("Rating.Fast.SumNAVMET",
    "SELECT Person_ID, SUM(Result) AS S FROM NAVMET WHERE Teach_years = :TeachYear GROUP BY Person_ID");
const QString &sqlFastSumNauinov = KELVARO_SQL("Rating.Fast.SumNAUINOV",
    "SELECT Person_ID, SUM(Result) AS S FROM NAUINOV WHERE Teach_years = :TeachYear GROUP BY Person_ID");
const QString &sqlFastSumOrgvyx = KELVARO_SQL("Rating.Fast.SumORGVYX",
    "SELECT Person_ID, SUM(Result) AS S FROM ORGVYX WHERE Teach_years = :TeachYear GROUP BY Person_ID");
const QString &sqlFastPosts = KELVARO_SQL("Rating.Fast.Posts",
    "SELECT pos.Posada_ID, pos.Person_ID, pos.DOSU_1_ID_SP, pos.Id_DPPU_2, pos.Actuality, "
    "CASE WHEN per.Person_ID IS NULL THEN 0 ELSE 1 END AS PersonExists "
    "FROM POSADA pos LEFT JOIN PERSON per ON per.Person_ID = pos.Person_ID ORDER BY pos.Posada_ID");
const QString &sqlFastNpp = KELVARO_SQL("Rating.Fast.Npp",
    "SELECT Id_Rejting, Id_Person, R FROM REJTING_NPP WHERE Teach_years = :TeachYear ORDER BY Id_Rejting");
const QString &sqlFastKaf = KELVARO_SQL("Rating.Fast.Kaf",
    "SELECT Id_kaf, Id_Person FROM REJTING_KAF WHERE Teach_years = :TeachYear ORDER BY Id_kaf");
const QString &sqlFastZavKaf = KELVARO_SQL("Rating.Fast.ZavKaf",
    "SELECT Id_Person, count(1) AS N FROM REJTING_ZAVKAF WHERE Teach_years = :TeachYear GROUP BY Id_Person");
const QString &sqlFastStavka = KELVARO_SQL("Rating.Fast.Stavka",
    "SELECT DOSU_1_ID_SP, COALESCE(Stavka_kaf,0) AS V FROM STAVKA_KAF WHERE Teach_years = :TeachYear");

const QString &sqlFastNppUpdate = KELVARO_SQL("Rating.Fast.NppUpdate",
    "UPDATE REJTING_NPP SET R_n_m=:v_R_n_m,R_n_i=:v_R_n_i,R_o_v=:v_R_o_v,R=:v_R,K_n_m=:v_K_n_m,K_n_i=:v_K_n_i,"
    "K_o_v=:v_K_o_v WHERE Id_Person=:f_Id_Person AND Teach_years=:f_Teach_years");
const QString &sqlFastKafUpdate = KELVARO_SQL("Rating.Fast.KafUpdate",
    "UPDATE REJTING_KAF SET Id_Person=:v_Id_Person,R_kaf=:v_R_kaf WHERE Id_kaf=:f_Id_kaf AND "
    "Teach_years=:f_Teach_years");
const QString &sqlFastZavKafUpdate = KELVARO_SQL("Rating.Fast.ZavKafUpdate",
    "UPDATE REJTING_ZAVKAF SET Id_Person=:v_Id_Person,Teach_years=:v_Teach_years,R_zavkaf=:v_R_zavkaf "
    "WHERE Id_Person=:f_Id_Person AND Teach_years=:f_Teach_years");

std::optional<int> OptInt(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

// One prepared statement reused for every row it writes.
class TPrepared {
public:
    TPrepared(QSqlDatabase &db, const QString &canonical, int &counter) : FQuery(db), FCounter(counter)
    {
        const auto tr = TSqlDialect::Translate(canonical, EngineOf(db));
        FText = tr->Statements.value(0);
        FNames = TSqlDialect::ParameterNames(FText);
        if (!FQuery.prepare(FText))
            throw EDatabaseError(FQuery.lastError().text(), FQuery.lastError().nativeErrorCode(), FText);
        FEngine = EngineOf(db);
    }
    TPrepared &Bind(const QString &name, const QVariant &value)
    {
        FQuery.bindValue(QLatin1Char(':') + name, SqlBindValue(value, FEngine));
        return *this;
    }
    void Exec()
    {
        if (!FQuery.exec())
            throw EDatabaseError(FQuery.lastError().text(), FQuery.lastError().nativeErrorCode(), FText);
        ++FCounter;
        TQuery::NoteExecuted();
    }

private:
    QSqlQuery FQuery;
    int &FCounter;
    QString FText;
    QStringList FNames;
    TSqlEngine FEngine = TSqlEngine::seSQLite;
};
// Inserts rows in statements of up to 100 rows each ("VALUES (...),(...)"): the rows keep their
// order, so generated keys come out as with one insert per row, at a fraction of the statements.
class TBatchInsert {
public:
    TBatchInsert(QSqlDatabase &db, const QString &table, const QStringList &columns, int &counter)
        : FDb(db), FTable(table), FColumns(columns), FCounter(counter)
    {
    }
    ~TBatchInsert() = default;
    void Add(const QVariantList &row)
    {
        FRows << row;
        if (FRows.size() == Chunk)
            Write();
    }
    void Finish()
    {
        if (!FRows.isEmpty())
            Write();
    }

private:
    static constexpr int Chunk = 100;
    void Write()
    {
        // Positional placeholders, prepared once per row count: a thousand named ones cost more to
        // parse and look up than the insert itself. Table and column names come from this file only,
        // and the text is plain SQL that every engine takes as it is.
        if (FRows.size() != FPreparedRows) {
            const QString tuple = QLatin1Char('(') + QStringList(FColumns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                                  + QLatin1Char(')');
            const QString text = QStringLiteral("INSERT INTO ") + FTable + QLatin1Char('(')
                                 + FColumns.join(QLatin1Char(',')) + QStringLiteral(") VALUES ")
                                 + QStringList(FRows.size(), tuple).join(QLatin1Char(','));
            FStatement = std::make_unique<QSqlQuery>(FDb);
            if (!FStatement->prepare(text))
                throw EDatabaseError(FStatement->lastError().text(), FStatement->lastError().nativeErrorCode(), text);
            FPreparedRows = FRows.size();
        }
        const TSqlEngine engine = EngineOf(FDb);
        int i = 0;
        for (const QVariantList &row : std::as_const(FRows))
            for (const QVariant &v : row)
                FStatement->bindValue(i++, SqlBindValue(v, engine));
        if (!FStatement->exec())
            throw EDatabaseError(FStatement->lastError().text(), FStatement->lastError().nativeErrorCode(),
                                 FStatement->lastQuery());
        ++FCounter;
        TQuery::NoteExecuted();
        FRows.clear();
    }
    QSqlDatabase &FDb;
    QString FTable;
    QStringList FColumns;
    int &FCounter;
    QList<QVariantList> FRows;
    std::unique_ptr<QSqlQuery> FStatement;
    int FPreparedRows = 0;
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
    FMembers.clear();
    FBestHead.clear();
    FCurrentPosts.clear();
    FNpp.clear();
    FNppInserts.clear();
    FKaf.clear();
    FKafInserts.clear();
    FZavKaf.clear();
    FZavKafInserts.clear();
    FStavka.clear();

    auto open = [&](const QString &sql, bool withYear) {
        TQuery q = FShared ? TQuery() : TQuery(FDb);
        q.SetSQL(sql);
        if (withYear)
            q.Param(QStringLiteral("TeachYear"), year);
        q.Open();
        return q;
    };

    const QString *sums[3] = {&sqlFastSumNavmet, &sqlFastSumNauinov, &sqlFastSumOrgvyx};
    for (int c = 0; c < 3; ++c) {
        TQuery q = open(*sums[c], true);
        for (int i = 0; i < q.RecordCount(); ++i)
            if (!q.Value(i, 0).isNull())
                FSums[c].insert(q.Value(i, 0).toInt(), static_cast<long double>(q.Value(i, 1).toDouble()));
    }

    {
        TQuery q = open(sqlFastPosts, false);
        FPosts.reserve(q.RecordCount());
        for (int i = 0; i < q.RecordCount(); ++i) {
            TPost p;
            p.PosadaId = q.Value(i, 0).toInt();
            p.PersonId = OptInt(q.Value(i, 1));
            p.Department = OptInt(q.Value(i, 2));
            p.Kind = OptInt(q.Value(i, 3));
            p.Current = !q.Value(i, 4).isNull() && q.Value(i, 4).toInt() == 0;
            p.PersonExists = q.Value(i, 5).toInt() == 1;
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
                auto &m = FMembers[*p.Department];
                if (std::find(m.begin(), m.end(), *p.PersonId) == m.end())
                    m.push_back(*p.PersonId);
            }
        }
    }

    {
        TQuery q = open(sqlFastNpp, true);
        for (int i = 0; i < q.RecordCount(); ++i) {
            if (q.Value(i, 1).isNull())
                continue;
            TNppRow row;
            row.Key = q.Value(i, 0).toInt();
            if (!q.Value(i, 2).isNull())
                row.R = q.Value(i, 2).toDouble();
            FNpp[q.Value(i, 1).toInt()].push_back(row);
        }
    }
    {
        TQuery q = open(sqlFastKaf, true);
        for (int i = 0; i < q.RecordCount(); ++i) {
            if (q.Value(i, 1).isNull())
                continue;
            TKafRow row;
            row.Key = q.Value(i, 0).toInt();
            row.Person = q.Value(i, 1).toInt();
            FKaf[row.Person].push_back(row);
        }
    }
    {
        TQuery q = open(sqlFastZavKaf, true);
        for (int i = 0; i < q.RecordCount(); ++i)
            if (!q.Value(i, 0).isNull())
                FZavKaf[q.Value(i, 0).toInt()].Existing = q.Value(i, 1).toInt();
    }
    {
        TQuery q = open(sqlFastStavka, true);
        for (int i = 0; i < q.RecordCount(); ++i) {
            if (q.Value(i, 0).isNull())
                continue;
            auto &s = FStavka[q.Value(i, 0).toInt()];
            ++s.first;
            s.second = q.Value(i, 1).toDouble();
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
    const auto members = FMembers.constFind(department);
    if (members == FMembers.constEnd())
        return 0.0L;
    long double sum = 0.0L;
    for (int x : *members) {
        const int weight = FCurrentPosts.value(x, 0);
        if (weight == 0)
            continue;
        const auto rows = FNpp.constFind(x);
        if (rows == FNpp.constEnd())
            continue;
        for (const TNppRow &row : *rows)
            if (row.R)
                sum += static_cast<long double>(weight) * static_cast<long double>(*row.R);
    }
    return static_cast<long double>(static_cast<double>(sum));
}

void TFastRecalc::Step(int p, IRatingSink &sink)
{
    if (!FActive)
        throw EKelvaroError(QStringLiteral("Перерахунок не розпочато"));
    const long double nm = FSums[0].value(p, 0.0L);
    const long double ni = FSums[1].value(p, 0.0L);
    const long double ov = FSums[2].value(p, 0.0L);
    const long double r = nm + ni + ov;
    const double values[7] = {double(nm), double(ni), double(ov), double(r), double(nm * RatingFactor29()),
                              double(ni * RatingFactor29()), double(ov)};
    sink.ShowCategories(nm, ni, ov, r);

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
    const long double rkaf = t > 0 ? s / t : 0.0L;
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

    const auto headRows = FNpp.constFind(h);
    long double rh = 0.0L;
    if (headRows != FNpp.constEnd()) {
        if (headRows->size() > 1)
            throw EKelvaroError(RatingTexts::DoubleValueDuplicate());
        if (headRows->size() == 1)
            rh = static_cast<long double>(headRows->front().R.value_or(0.0));
    }
    const long double rzk = 0.3L * rkaf + rh;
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
    if (!db.isValid() || !db.isOpen())
        throw EDatabaseError(QStringLiteral("Немає з'єднання з базою даних"));
    const bool own = db.driver()->hasFeature(QSqlDriver::Transactions) && db.transaction();
    try {
        const QString year = FYear;
        {
            TPrepared upd(db, sqlFastNppUpdate, FWriteStatements);
            for (auto it = FNpp.constBegin(); it != FNpp.constEnd(); ++it) {
                const auto &rows = it.value();
                if (rows.empty() || rows.front().Key == 0 || !rows.front().Dirty)
                    continue;
                const double *v = rows.front().Values;
                upd.Bind(QStringLiteral("v_R_n_m"), v[0]).Bind(QStringLiteral("v_R_n_i"), v[1])
                    .Bind(QStringLiteral("v_R_o_v"), v[2]).Bind(QStringLiteral("v_R"), v[3])
                    .Bind(QStringLiteral("v_K_n_m"), v[4]).Bind(QStringLiteral("v_K_n_i"), v[5])
                    .Bind(QStringLiteral("v_K_o_v"), v[6]).Bind(QStringLiteral("f_Id_Person"), it.key())
                    .Bind(QStringLiteral("f_Teach_years"), year);
                upd.Exec();
            }
        }
        {
            TBatchInsert ins(db, QStringLiteral("REJTING_NPP"), RatingNppInsertFields(), FWriteStatements);
            for (const auto &[person, index] : FNppInserts) {
                const double *v = FNpp[person][index].Values;
                ins.Add({person, year, v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
            }
            ins.Finish();
        }
        {
            TPrepared upd(db, sqlFastKafUpdate, FWriteStatements);
            for (auto it = FKaf.constBegin(); it != FKaf.constEnd(); ++it)
                for (const TKafRow &row : it.value()) {
                    if (row.Key == 0 || !row.Dirty)
                        continue;
                    upd.Bind(QStringLiteral("v_Id_Person"), row.Person).Bind(QStringLiteral("v_R_kaf"), row.RKaf)
                        .Bind(QStringLiteral("f_Id_kaf"), row.Key).Bind(QStringLiteral("f_Teach_years"), year);
                    upd.Exec();
                    ++FDepartmentRows;
                }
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
            TPrepared upd(db, sqlFastZavKafUpdate, FWriteStatements);
            for (auto it = FZavKaf.constBegin(); it != FZavKaf.constEnd(); ++it) {
                if (it->Existing == 0 || !it->Dirty)
                    continue;
                upd.Bind(QStringLiteral("v_Id_Person"), it.key()).Bind(QStringLiteral("v_Teach_years"), year)
                    .Bind(QStringLiteral("v_R_zavkaf"), it->Value).Bind(QStringLiteral("f_Id_Person"), it.key())
                    .Bind(QStringLiteral("f_Teach_years"), year);
                upd.Exec();
                ++FHeads;
            }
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
        if (own && !db.commit())
            throw EDatabaseError(db.lastError().text(), db.lastError().nativeErrorCode());
    } catch (...) {
        if (own)
            db.rollback();
        throw;
    }
}
