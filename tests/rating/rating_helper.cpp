/*
 * Sets up the rating-test databases and fills them. On a server run it makes a test database on
 * the server; otherwise it makes a fresh SQLite file whose schema is brought up by
 * TSchema::Upgrade. GenerateUniversity first relaxes the rating tables' unique keys, then inserts
 * a seeded random university inside one transaction, using statements prepared once and bound by
 * position. DumpRatingTables turns the rating tables back into comparable text lines.
 * TRecordingSink logs every sink call in order as text. Every random value comes from one
 * generator drawn in a fixed order, so the same spec gives the same rows.
 */
#include "rating_helper.h"
#include "db/transaction.h"
#include "db/connector.h"
#include "db/errors.h"
#include "server/schema.h"
#include "common/testdb.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Binds values by position, so the statement must use "?" placeholders, one for each value in
// order. Any failure throws EDatabaseError carrying the statement text.
void ExecOn(QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    // Without values the text goes as it is: the server prepares no DDL.
    if (values.isEmpty()) {
        if (!q.exec(sql))
            throw EDatabaseError(q.lastError().text(), {}, sql);
        return;
    }
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text(), {}, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw EDatabaseError(q.lastError().text(), {}, sql);
}

namespace {
QString ServerDatabaseName(const QString &path)
{
    // completeBaseName drops only the last suffix, so "/tmp/x/My-Rating.db" becomes "My-Rating"
    // and then "my-rating".
    QString name = QFileInfo(path).completeBaseName().toLower();
    // Each character outside [a-z0-9_] becomes "_", so "my-rating" becomes "my_rating" and
    // "a.b.db" ends as "a_b".
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return name;
}
} // namespace

QSqlDatabase CreateRatingDatabase(const QString &path, const QString &connectionName)
{
    // The test run's server: a database of the program named after the file, from the template.
    if (TestOnServer())
        return CreateNamedTestDatabase(QFileInfo(path).absolutePath(), ServerDatabaseName(path), connectionName);
    // Deleting any earlier file first means the schema upgrade starts from an empty database.
    QFile::remove(path);
    TConnectionInfo info;
    info.FKind = TSqlEngine::seSQLite;
    info.FServer = path;
    QSqlDatabase db = TConnector::OpenNamed(info, connectionName);
    TSchema::Upgrade(db);
    return db;
}

QSqlDatabase CreateSharedRatingDatabase(const QString &path, QString *where)
{
    if (TestOnServer()) {
        const QString uri = CreateTestDatabase(QFileInfo(path).absolutePath());
        if (where)
            *where = uri;
        // On a server run the shared connection already points at the new database, and no schema
        // upgrade is run here.
        return Connector().Database();
    }
    if (where)
        *where = path;
    Connector().OpenEmbedded(path);
    QSqlDatabase db = Connector().Database();
    TSchema::Upgrade(db);
    return db;
}

QSqlDatabase OpenRatingDatabase(const QString &path, const QString &connectionName)
{
    // Opens without upgrading the schema, so CreateRatingDatabase must already have been called
    // with the same path.
    if (TestOnServer())
        return OpenNamedTestDatabase(QFileInfo(path).absolutePath(), ServerDatabaseName(path), connectionName);
    TConnectionInfo info;
    info.FServer = path;
    return TConnector::OpenNamed(info, connectionName);
}

namespace {
// Prepares the statement once in the constructor, which throws if preparation fails. Each Exec
// call rebinds the values and runs it again, so one object inserts many rows.
class TPrepared {
public:
    TPrepared(QSqlDatabase &db, const QString &sql) : FQuery(db)
    {
        if (!FQuery.prepare(sql))
            throw EDatabaseError(FQuery.lastError().text(), {}, sql);
    }
    void Exec(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            FQuery.bindValue(i, values[i]);
        if (!FQuery.exec())
            throw EDatabaseError(FQuery.lastError().text(), {}, FQuery.lastQuery());
    }

private:
    QSqlQuery FQuery;
};
} // namespace

void AllowDuplicateRatingRows(QSqlDatabase &db)
{
    const QList<QPair<QString, QString>> keys = {
        {QStringLiteral("REJTING_NPP_PersonYear"), QStringLiteral("REJTING_NPP (Id_Person, Teach_years)")},
        {QStringLiteral("REJTING_KAF_PersonYear"), QStringLiteral("REJTING_KAF (Id_Person, Teach_years)")},
        {QStringLiteral("REJTING_ZAVKAF_PersonYear"), QStringLiteral("REJTING_ZAVKAF (Id_Person, Teach_years)")},
        {QStringLiteral("STAVKA_KAF_SubdivisionYear"), QStringLiteral("STAVKA_KAF (DOSU_1_ID_SP, Teach_years)")}};
    for (const auto &[name, columns] : keys) {
        // IF EXISTS and IF NOT EXISTS make the pair repeatable, so a second call on the same
        // database changes nothing.
        ExecOn(db, QStringLiteral("DROP INDEX IF EXISTS UX_") + name);
        ExecOn(db, QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1 ON %2").arg(name, columns));
    }
}

void GenerateUniversity(QSqlDatabase &db, const TUniversitySpec &spec)
{
    // Must run before the inserts below, because the duplicate REJTING_NPP row would otherwise
    // break the unique key.
    AllowDuplicateRatingRows(db);
    QRandomGenerator rnd(spec.Seed);
    auto chance = [&](double p) { return rnd.generateDouble() < p; };
    // half(n) draws from 0 to n/2 in steps of 0.5. For example, half(40) gives one of 0, 0.5, …
    // 20.
    auto half = [&](int maxHalves) { return 0.5 * rnd.bounded(maxHalves + 1); };

    // Commit is reached only if no insert before it throws.
    TTransaction tx(db);
    {
        // Rows the database may hold already (reference data) are kept; the statements are the same on
        // every engine.
        TPrepared postKind(db, QStringLiteral("INSERT INTO DPPU_2 (Id_DPPU_2, PTPPU) SELECT CAST(? AS INTEGER), CAST(? AS "
                                              "VARCHAR(255)) WHERE NOT EXISTS (SELECT 1 FROM DPPU_2 WHERE Id_DPPU_2 = ?)"));
        // The id is bound twice: once as the value and once for the NOT EXISTS check. Kinds 1, 5
        // and 6 are the ones posts use below.
        for (const auto &[id, name] : {std::pair{1, "викладач"}, {5, "завідувач кафедри"}, {6, "в.о. завідувача кафедри"}})
            postKind.Exec({id, QString::fromUtf8(name), id});
        const int firstDept = 100;
        // Department ids run from 100 upward. With 6 departments they are 100 to 105.
        TPrepared dept(db, QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA) SELECT CAST(? AS INTEGER), CAST(? AS "
                                          "VARCHAR(255)), CAST(? AS VARCHAR(255)) WHERE NOT EXISTS (SELECT 1 FROM DOSU_1 WHERE ID_SP = ?)"));
        for (int d = 0; d < spec.Departments; ++d)
            dept.Exec({firstDept + d, QStringLiteral("Кафедра %1").arg(d + 1), QStringLiteral("К%1").arg(d + 1), firstDept + d});

        TPrepared person(db, QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic) VALUES (?,?,?,?)"));
        TPrepared login(db, QStringLiteral("INSERT INTO AUTORIZACIA (Login, Password, Person_ID, Actuality) "
                                           "VALUES (?, '', ?, ?)"));
        TPrepared post(db, QStringLiteral("INSERT INTO POSADA (Person_ID, Id_DPPU_2, DOSU_1_ID_SP, Actuality) "
                                          "VALUES (?, ?, ?, ?)"));
        // Persons are numbered from 1; departments are filled in turn, so each has members.
        QList<int> homeDept;
        for (int p = 1; p <= spec.Staff; ++p) {
            person.Exec({p, QStringLiteral("Прізвище%1").arg(p), QStringLiteral("Ім'я"), QStringLiteral("По батькові")});
            // Round robin: with 6 departments, person 1 goes to 100, person 6 to 105 and person 7
            // back to 100. So person p ≤ Departments is the first member of department 99+p.
            homeDept << firstDept + (p - 1) % spec.Departments;
        }
        // Logins in shuffled order, so the run order (by login key) differs from the person order.
        QList<int> order;
        for (int p = 1; p <= spec.Staff; ++p)
            order << p;
        for (int i = order.size() - 1; i > 0; --i)
            order.swapItemsAt(i, static_cast<int>(rnd.bounded(i + 1)));
        for (int p : order)
            login.Exec({QStringLiteral("user%1").arg(p), p, chance(spec.InactiveLoginShare) ? 1 : 0});
        // Heads: the first person of each department; acting heads in every third department.
        for (int p = 1; p <= spec.Staff; ++p) {
            const int d = homeDept[p - 1];
            const bool firstOfDept = p <= spec.Departments;
            const bool headless = spec.HeadlessDepartment && d == firstDept + spec.Departments - 1;
            // Skipped persons draw no random numbers, which also shapes every later draw.
            if (spec.PersonsWithoutPost && p % 37 == 0)
                continue; // no post at all
            if (spec.PersonsWithoutPost && p % 41 == 0) {
                post.Exec({p, 1, QVariant(), 0}); // a post without department
                continue;
            }
            const int idx = d - firstDept;
            // With the defaults (6 departments): persons 1 to 4 are heads (kind 5). Person 5 is
            // not, because department 104 is the acting-only one. Person 6 is not, because
            // department 105 is headless. Persons 7, 10 and 11 get kind 6. Everyone else gets kind
            // 1. Person 37 has no post, and person 41 has a post with a NULL department.
            const bool actingOnly = spec.ActingHeads && spec.Departments > 5 && idx == 4;
            int kind = 1;
            if (firstOfDept && !headless && !actingOnly)
                kind = 5;
            else if (spec.ActingHeads && p > spec.Departments && p <= 2 * spec.Departments && (idx % 3 == 0 || actingOnly))
                kind = 6;
            post.Exec({p, kind, d, 0});
            if (p == 2 && spec.Departments > 3)
                post.Exec({p, 5, firstDept + 3, 0}); // a second head post: two heads in one department
            // chance is evaluated first, so it consumes a draw even when there is only one
            // department.
            if (chance(spec.SecondPostShare) && spec.Departments > 1) {
                int d2 = firstDept + static_cast<int>(rnd.bounded(spec.Departments));
                if (d2 == d)
                    d2 = firstDept + (d2 - firstDept + 1) % spec.Departments;
                post.Exec({p, 1, d2, chance(spec.FormerPostShare) ? 1 : 0});
            }
        }

        TPrepared stavka(db, QStringLiteral("INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) VALUES (?,?,?)"));
        for (const QString &y : spec.Years)
            for (int d = 0; d < spec.Departments; ++d) {
                if (d % 5 == 4)
                    continue; // no rate total
                // Departments with d%5 == 4 get no row. Those with d%7 == 3 get 0. The rest get
                // 2.5 to 17.0 in steps of 0.5, since bounded(30) gives 0 to 29.
                stavka.Exec({firstDept + d, y, d % 7 == 3 ? 0.0 : 2.5 + 0.5 * rnd.bounded(30)});
            }

        TPrepared navmet(db, QStringLiteral("INSERT INTO NAVMET (Teach_years, Person_ID, Result) VALUES (?,?,?)"));
        TPrepared nauinov(db, QStringLiteral("INSERT INTO NAUINOV (Teach_years, Person_ID, Result) VALUES (?,?,?)"));
        TPrepared orgvyx(db, QStringLiteral("INSERT INTO ORGVYX (Teach_years, Person_ID, Result) VALUES (?,?,?)"));
        TPrepared *rec[3] = {&navmet, &nauinov, &orgvyx};
        TPrepared npp(db, QStringLiteral("INSERT INTO REJTING_NPP (Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R) "
                                         "VALUES (?,?,?,?,?,?)"));
        TPrepared kaf(db, QStringLiteral("INSERT INTO REJTING_KAF (Id_Person, Teach_years, R_kaf) VALUES (?,?,?)"));
        TPrepared zk(db, QStringLiteral("INSERT INTO REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (?,?,?)"));
        for (const QString &y : spec.Years) {
            for (int p = 1; p <= spec.Staff; ++p) {
                for (int r = 0; r < spec.RecordsPerYear; ++r) {
                    const QVariant result = r == 0 && p % 11 == 0 ? QVariant() : QVariant(half(40));
                    // r%3 spreads the records over NAVMET, NAUINOV and ORGVYX in turn: 6 records
                    // per year give 2 each. Only the first record (a NAVMET row) of persons
                    // divisible by 11 has a NULL result.
                    rec[r % 3]->Exec({y, p, result});
                }
                if (chance(spec.StaleRatingShare)) {
                    const double stale = half(200);
                    // A member without posts of the year's heads keeps an R of NULL now and then.
                    npp.Exec({p, y, 0.0, 0.0, 0.0, p % 13 == 0 ? QVariant() : QVariant(stale)});
                    // With the defaults these are persons 17, 34 and 51, and only when their stale
                    // draw succeeded.
                    if (p % 17 == 0 && p > 2 * spec.Departments)
                        npp.Exec({p, y, 1.0, 1.0, 1.0, half(20)}); // a duplicate row of the pair
                }
            }
            // Some heads already have department and head rows for the year.
            for (int d = 0; d < spec.Departments; d += 2) {
                // Person ids d+1 for even d. With 6 departments these are persons 1, 3 and 5, the
                // first members of departments 100, 102 and 104.
                kaf.Exec({d + 1, y, half(50)});
                zk.Exec({d + 1, y, half(50)});
            }
        }
        // The server hands out keys from counters, which explicit keys do not move.
        if (TestOnServer())
            ExecOn(db, QStringLiteral("SELECT kelvaro_sync_keys()"));
        tx.Commit();
    }
}

QStringList DumpRatingTables(QSqlDatabase &db)
{
    QStringList rows;
    // Each query starts with a table tag and orders by the key, so two dumps of equal data compare
    // line by line.
    const QString queries[] = {
        QStringLiteral("SELECT 'NPP', Id_Rejting, Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R, K_n_m, K_n_i, K_o_v, "
                       "Kpk_nm FROM REJTING_NPP ORDER BY Id_Rejting"),
        QStringLiteral("SELECT 'KAF', Id_kaf, Id_Person, Teach_years, R_kaf FROM REJTING_KAF ORDER BY Id_kaf"),
        QStringLiteral("SELECT 'ZK', Id_zavkaf, Id_Person, Teach_years, R_zavkaf FROM REJTING_ZAVKAF ORDER BY Id_zavkaf"),
    };
    for (const QString &sql : queries) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw EDatabaseError(q.lastError().text(), {}, sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                if (v.isNull())
                    cells << QStringLiteral("NULL");
                else if (v.typeId() == QMetaType::Double)
                    cells << QString::number(v.toDouble(), 'g', 17);
                else
                    cells << v.toString();
            }
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows;
}

void TRecordingSink::ShowCategories(long double nm, long double ni, long double ov, long double r)
{
    // Uses arg's default formatting rather than 17 digits, so categories are recorded at lower
    // precision than kaf and zk values.
    Events << QStringLiteral("cat %1 %2 %3 %4").arg(double(nm)).arg(double(ni)).arg(double(ov)).arg(double(r));
}

void TRecordingSink::ShowDepartment(long double rkaf)
{
    Events << QStringLiteral("kaf %1").arg(QString::number(double(rkaf), 'g', 17));
}

void TRecordingSink::ShowHead(long double rzk)
{
    Events << QStringLiteral("zk %1").arg(QString::number(double(rzk), 'g', 17));
}

void TRecordingSink::Message(TMsgDlgType kind, const QString &text)
{
    // The message goes both into Events, keeping its place among the show calls with its kind as a
    // number, and into Messages as bare text.
    Events << QStringLiteral("msg %1 %2").arg(int(kind)).arg(text);
    Messages << text;
}
