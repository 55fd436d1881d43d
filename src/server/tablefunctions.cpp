#include "tablefunctions.h"
#include "db/errors.h"
#include "db/serverobjects.h"
#include <sqlite3.h>
#include <memory>
#include <vector>

namespace {

// ---- definitions ---------------------------------------------------------------------------

// Records of one category for the view windows. "Work_kind" is the hand-corrected text when there
// is one, else the kind's heading, the chosen variant and the description joined by "; ".
// "rank" numbers the records in the order they were entered. "Color" is 1 for a record entered
// before today (a past record) and 0 for one entered today, so the records of the current sitting
// stand out; a record without an entry date counts as past.
TTableFunction CategoryView(const QString &name, const QString &table, const QStringList &headings)
{
    QString parts;
    for (const QString &h : headings + QStringList{QStringLiteral("Work_kind"), QStringLiteral("Name_Work_kind")})
        parts += QStringLiteral("CASE WHEN ifnull(t.%1, '') <> '' THEN '; ' || t.%1 ELSE '' END || ").arg(h);
    parts.chop(4);
    TTableFunction f;
    f.Name = name;
    f.Columns = {QStringLiteral("ID_") + table, QStringLiteral("rank"), QStringLiteral("Work_kind"),
                 QStringLiteral("Time"), QStringLiteral("Quantity"), QStringLiteral("Result"),
                 QStringLiteral("Edit_Work"), QStringLiteral("Quantity_edit"), QStringLiteral("Quantity_Percent_edit"),
                 QStringLiteral("Data"), QStringLiteral("IsMerovit"), QStringLiteral("Color")};
    f.Arguments = {QStringLiteral("PersonID"), QStringLiteral("TeachYears")};
    f.Body = QStringLiteral(
                 "SELECT t.Id_%1, ROW_NUMBER() OVER (ORDER BY t.Id_%1), "
                 "CASE WHEN trim(ifnull(t.Edit_Work, '')) <> '' THEN t.Edit_Work ELSE substr(%2, 3) END, "
                 "t.Time, t.Quantity, t.Result, t.Edit_Work, t.Quantity_edit, t.Quantity_Percent_edit, t.Data, "
                 "t.IsMerovit, CASE WHEN date(t.Date_system) >= date('now', 'localtime') THEN 0 ELSE 1 END "
                 "FROM %1 t WHERE t.Person_ID = ?1 AND t.Teach_years = ?2")
                 .arg(table, parts);
    return f;
}

// Number of records of one kind per person, over all years (report builder). The report objects live
// in the main database file: the embedded engine has no second database to put them in.
TTableFunction KindCount(const QString &name, const QString &table)
{
    TTableFunction f;
    f.Name = name;
    f.Columns = {QStringLiteral("Person_ID"), QStringLiteral("Kilkist")};
    f.Arguments = {QStringLiteral("KindID")};
    f.Body = QStringLiteral("SELECT Person_ID, count(*) FROM %1 WHERE Id_%1_1 = ?1 AND Person_ID IS NOT NULL "
                            "GROUP BY Person_ID")
                 .arg(table);
    return f;
}

QList<TTableFunction> BuildAll()
{
    QList<TTableFunction> all;

    // The person's ratings of a year: at most one row, none when the rating was never computed.
    // The department and head ratings are the rows keyed by the person (a head's own), 0 when none.
    TTableFunction rating;
    rating.Name = QStringLiteral("GetRating");
    rating.Columns = {QStringLiteral("R_NAVMET"),  QStringLiteral("R_NAUINOV"), QStringLiteral("R_ORGVYX"),
                      QStringLiteral("R_Sum"),     QStringLiteral("RatingCaf"), QStringLiteral("RatingZavCaf")};
    rating.Arguments = {QStringLiteral("PersonID"), QStringLiteral("TeachYear")};
    rating.Body = QStringLiteral(
        "SELECT n.R_n_m, n.R_n_i, n.R_o_v, n.R, "
        "ifnull((SELECT k.R_kaf FROM REJTING_KAF k WHERE k.Id_Person = n.Id_Person AND k.Teach_years = n.Teach_years "
        "        ORDER BY k.Id_kaf LIMIT 1), 0), "
        "ifnull((SELECT z.R_zavkaf FROM REJTING_ZAVKAF z WHERE z.Id_Person = n.Id_Person AND z.Teach_years = n.Teach_years "
        "        ORDER BY z.Id_zavkaf LIMIT 1), 0) "
        "FROM REJTING_NPP n WHERE n.Id_Person = ?1 AND n.Teach_years = ?2 ORDER BY n.Id_Rejting LIMIT 1");
    all << rating;

    all << CategoryView(QStringLiteral("GetNMView"), QStringLiteral("NAVMET"), {QStringLiteral("Work_kind_NAVMET")});
    all << CategoryView(QStringLiteral("GetOVView"), QStringLiteral("ORGVYX"), {QStringLiteral("Work_kind_ORGVYX")});
    all << CategoryView(QStringLiteral("GetNIView"), QStringLiteral("NAUINOV"),
                        {QStringLiteral("Work_kind_NAUINOV"), QStringLiteral("Work_kind_NAUINOV_2")});

    // Extended-access group of the person's leading position: taken from the person's current post
    // rows only (a post that is no longer current grants nothing), the first by key that names a
    // position. -1: no current post with a position; -2: the position has no known group.
    TTableFunction access;
    access.Name = QStringLiteral("fnc_GetAccessExtID");
    access.Columns = {QStringLiteral("AccessExtID")};
    access.Arguments = {QStringLiteral("PersonID")};
    access.Body = QStringLiteral(
        "SELECT CASE WHEN p.Posada_ID IS NULL THEN -1 WHEN g.id_DPPU4_1 IS NULL THEN -2 ELSE g.id_DPPU4_1 END "
        "FROM (SELECT 1) one "
        "LEFT JOIN POSADA p ON p.Posada_ID = (SELECT p2.Posada_ID FROM POSADA p2 WHERE p2.Person_ID = ?1 "
        "  AND p2.Actuality = 0 AND p2.Id_DPPU4_2 > 0 ORDER BY p2.Posada_ID LIMIT 1) "
        "LEFT JOIN DPPU4_2 g ON g.id_DPPU4_2 = p.Id_DPPU4_2");
    all << access;

    all << KindCount(QStringLiteral("Kilkist_robit1"), QStringLiteral("NAUINOV"));
    all << KindCount(QStringLiteral("Kilkist_robit2"), QStringLiteral("NAVMET"));
    all << KindCount(QStringLiteral("Kilkist_robit3"), QStringLiteral("ORGVYX"));
    return all;
}

// ---- the generic module ----------------------------------------------------------------------

struct TVtab : sqlite3_vtab {
    sqlite3 *Db = nullptr;
    const TTableFunction *Def = nullptr;
};

struct TValueDeleter {
    void operator()(sqlite3_value *v) const { sqlite3_value_free(v); }
};
using TValue = std::unique_ptr<sqlite3_value, TValueDeleter>;

struct TCursor : sqlite3_vtab_cursor {
    std::vector<std::vector<TValue>> Rows;
    std::vector<TValue> Args;
    size_t Pos = 0;
};

QByteArray QuoteIdent(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return (QLatin1Char('"') + n + QLatin1Char('"')).toUtf8();
}

void SetError(sqlite3_vtab *vtab, const QString &message)
{
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
}

int Connect(sqlite3 *db, void *aux, int, const char *const *, sqlite3_vtab **out, char **err)
{
    const auto *def = static_cast<const TTableFunction *>(aux);
    QByteArray ddl = "CREATE TABLE x(";
    for (const QString &c : def->Columns)
        ddl += QuoteIdent(c) + ", ";
    for (const QString &a : def->Arguments)
        ddl += QuoteIdent(a) + " HIDDEN, ";
    ddl.chop(2);
    ddl += ")";
    const int rc = sqlite3_declare_vtab(db, ddl.constData());
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("%s: %s", def->Name.toUtf8().constData(), sqlite3_errmsg(db));
        return rc;
    }
    // Read-only over the database's own tables: safe to use from views and triggers.
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    auto *v = new TVtab;
    v->Db = db;
    v->Def = def;
    *out = v;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab *vtab)
{
    sqlite3_free(vtab->zErrMsg);
    delete static_cast<TVtab *>(vtab);
    return SQLITE_OK;
}

int BestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info)
{
    const auto *def = static_cast<TVtab *>(vtab)->Def;
    const int outCols = static_cast<int>(def->Columns.size());
    const int nArgs = static_cast<int>(def->Arguments.size());
    std::vector<int> usable(nArgs, -1);
    std::vector<bool> seen(nArgs, false);
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        if (c.iColumn < outCols || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        const int arg = c.iColumn - outCols;
        seen[arg] = true;
        if (c.usable && usable[arg] < 0)
            usable[arg] = i;
    }
    for (int a = 0; a < nArgs; ++a) {
        if (!seen[a]) {
            SetError(vtab, QStringLiteral("%1: не передано аргумент %2").arg(def->Name, def->Arguments.at(a)));
            return SQLITE_ERROR;
        }
        if (usable[a] < 0)
            return SQLITE_CONSTRAINT; // this plan lacks an argument; the planner tries another order
    }
    for (int a = 0; a < nArgs; ++a) {
        info->aConstraintUsage[usable[a]].argvIndex = a + 1;
        info->aConstraintUsage[usable[a]].omit = 1;
    }
    info->estimatedCost = 10;
    info->estimatedRows = 10;
    return SQLITE_OK;
}

int Open(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    *out = new TCursor;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor *cur)
{
    delete static_cast<TCursor *>(cur);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor *base, int, const char *, int argc, sqlite3_value **argv)
{
    auto *cur = static_cast<TCursor *>(base);
    auto *vtab = static_cast<TVtab *>(base->pVtab);
    const TTableFunction *def = vtab->Def;
    cur->Rows.clear();
    cur->Args.clear();
    cur->Pos = 0;
    for (int i = 0; i < argc; ++i)
        cur->Args.emplace_back(sqlite3_value_dup(argv[i]));

    sqlite3_stmt *stmt = nullptr;
    const QByteArray body = def->Body.toUtf8();
    int rc = sqlite3_prepare_v2(vtab->Db, body.constData(), static_cast<int>(body.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        SetError(base->pVtab, QStringLiteral("%1: %2").arg(def->Name, QString::fromUtf8(sqlite3_errmsg(vtab->Db))));
        sqlite3_finalize(stmt);
        return rc;
    }
    const int cols = sqlite3_column_count(stmt);
    if (cols != def->Columns.size()) {
        sqlite3_finalize(stmt);
        SetError(base->pVtab, QStringLiteral("%1: тіло повертає %2 стовпців замість %3")
                                  .arg(def->Name).arg(cols).arg(def->Columns.size()));
        return SQLITE_ERROR;
    }
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(stmt, i + 1, argv[i]);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<TValue> row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row.emplace_back(sqlite3_value_dup(sqlite3_column_value(stmt, c)));
        cur->Rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        SetError(base->pVtab, QStringLiteral("%1: %2").arg(def->Name, QString::fromUtf8(sqlite3_errmsg(vtab->Db))));
        sqlite3_finalize(stmt);
        cur->Rows.clear();
        return rc;
    }
    sqlite3_finalize(stmt);
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor *cur)
{
    ++static_cast<TCursor *>(cur)->Pos;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor *cur)
{
    const auto *c = static_cast<TCursor *>(cur);
    return c->Pos >= c->Rows.size();
}

int Column(sqlite3_vtab_cursor *base, sqlite3_context *ctx, int col)
{
    const auto *cur = static_cast<TCursor *>(base);
    const auto &row = cur->Rows.at(cur->Pos);
    const size_t c = static_cast<size_t>(col);
    if (c < row.size())
        sqlite3_result_value(ctx, row[c].get());
    else if (c - row.size() < cur->Args.size())
        sqlite3_result_value(ctx, cur->Args[c - row.size()].get());
    else
        sqlite3_result_null(ctx);
    return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor *cur, sqlite3_int64 *rowid)
{
    *rowid = static_cast<sqlite3_int64>(static_cast<TCursor *>(cur)->Pos) + 1;
    return SQLITE_OK;
}

const sqlite3_module &Module()
{
    static const sqlite3_module m = [] {
        sqlite3_module mod{};
        mod.iVersion = 0;
        mod.xCreate = nullptr; // eponymous only: exists on every connection, cannot be CREATEd
        mod.xConnect = Connect;
        mod.xBestIndex = BestIndex;
        mod.xDisconnect = Disconnect;
        mod.xDestroy = Disconnect;
        mod.xOpen = Open;
        mod.xClose = Close;
        mod.xFilter = Filter;
        mod.xNext = Next;
        mod.xEof = Eof;
        mod.xColumn = Column;
        mod.xRowid = Rowid;
        return mod;
    }();
    return m;
}

const bool registered = [] {
    TServerObjects::AddSqliteInstaller(QStringLiteral("server.tablefunctions"), [](sqlite3 *handle) {
        TTableFunctions::Install(handle, TTableFunctions::All());
    });
    return true;
}();

} // namespace

const QList<TTableFunction> &TTableFunctions::All()
{
    static const QList<TTableFunction> all = BuildAll();
    return all;
}

void TTableFunctions::Install(sqlite3 *handle, const QList<TTableFunction> &functions)
{
    for (const TTableFunction &f : functions) {
        // The connection owns its copy of the definition and frees it when it closes.
        auto *copy = new TTableFunction(f);
        const int rc = sqlite3_create_module_v2(handle, f.Name.toUtf8().constData(), &Module(), copy,
                                                [](void *p) { delete static_cast<TTableFunction *>(p); });
        if (rc != SQLITE_OK)
            throw EDatabaseError(QStringLiteral("Не вдалося зареєструвати табличну функцію %1: %2")
                                     .arg(f.Name, QString::fromUtf8(sqlite3_errstr(rc))));
    }
}
