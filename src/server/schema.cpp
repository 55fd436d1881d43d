/*
 * Derives the expected schema by running every migration on a throwaway in-memory SQLite database
 * and keeps it for the process. It then uses it to check a live database. Upgrade applies the
 * migrations on SQLite. On PostgreSQL and SQL Server it runs the engine's bundled script in
 * GO-separated batches, and only when the database has no schema yet. Check gathers version,
 * integrity, object, column and duplicate-key problems into a list instead of throwing. SyncKeys
 * realigns PostgreSQL sequences after keys are written explicitly.
 */
#include "schema.h"
#include "migrations.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/serverobjects.h"
#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

// What the migrations produce, read back from a scratch in-memory database: the one source of truth
// for Check and Tables, so they can never drift from the scripts.
struct TExpectedSchema {
    // A QMap keeps the names sorted, so Tables() returns them in name order.
    QMap<QString, QStringList> Tables; // name → columns, names as the scripts spell them
    QStringList Views;
    QStringList Indexes;
};

// Keys the program reads one row per (unique indexes since version 5). Listed here as well, so a
// database made before that version still gets its doubles reported.
struct TUniqueKey {
    const char *Table;
    const char *First;
    const char *Second; // nullptr: a one-column key
};

// Key columns are compared without regard to case against the names each engine reports.
const TUniqueKey UniqueKeys[] = {
    {"REJTING_NPP", "Id_Person", "Teach_years"},   {"REJTING_KAF", "Id_Person", "Teach_years"},
    {"REJTING_ZAVKAF", "Id_Person", "Teach_years"}, {"STAVKA_KAF", "DOSU_1_ID_SP", "Teach_years"},
    {"SupportSite", "PersonId", "TeachYears"},      {"OPNAVMET", "Person_ID", "Id_NAVMET_1"},
    {"OPNAUINOV", "Person_ID", "Id_NAUINOV_1"},     {"OPORGVYX", "Person_ID", "Id_ORGVYX_1"},
};

// One problem per key with doubles; a table that is missing is reported elsewhere.
void CheckUniqueKeys(QSqlDatabase &db, const QMap<QString, QString> &present, QStringList &problems)
{
    for (const TUniqueKey &k : UniqueKeys) {
        const QString table = QString::fromLatin1(k.Table);
        // Looks the table up by its lower-case name, the form in which Check fills present.
        if (present.value(table.toLower()) != QLatin1String("table"))
            continue;
        QString columns = QString::fromLatin1(k.First);
        // Rows with NULL in any key column are left out of the count.
        QString notNull = columns + QStringLiteral(" IS NOT NULL");
        if (k.Second) {
            columns += QStringLiteral(", ") + QString::fromLatin1(k.Second);
            notNull += QStringLiteral(" AND ") + QString::fromLatin1(k.Second) + QStringLiteral(" IS NOT NULL");
        }
        // Names come from the fixed list above. The text is one that every engine takes.
        QSqlQuery q(db);
        // The inner query keeps one row per repeated key value, holding its row count. The outer
        // query counts those values and their surplus rows. For example, value A in 3 rows and B
        // in 2 gives 2 values and 5 - 2 = 3 extra rows. coalesce turns the NULL sum of no groups
        // into 0.
        if (!q.exec(QStringLiteral("SELECT count(*), coalesce(sum(n) - count(*), 0) FROM (SELECT count(*) AS n FROM %1 "
                                   "WHERE %2 GROUP BY %3 HAVING count(*) > 1) doubles")
                        .arg(table, notNull, columns)) ||
            !q.next()) {
            // A failed query is reported for this key only, and the remaining keys are still
            // checked.
            problems << QStringLiteral("Не вдалося перевірити повтори в таблиці %1: %2").arg(table, q.lastError().text());
            continue;
        }
        if (q.value(0).toLongLong() > 0)
            problems << QStringLiteral("У таблиці %1 повторюється ключ (%2): %3 значень, зайвих рядків %4")
                            .arg(table, columns)
                            .arg(q.value(0).toLongLong())
                            .arg(q.value(1).toLongLong());
    }
}

bool IsServer(QSqlDatabase &db) { return EngineOf(db) != TSqlEngine::seSQLite; }
bool IsPostgres(QSqlDatabase &db) { return EngineOf(db) == TSqlEngine::sePostgres; }

// Lists a table's columns in their defined order, and an empty list for a table that does not
// exist. PostgreSQL gets the name lower-cased, because it folds unquoted names to lower case.
// SQLite's table_info returns the column name in its second field.
QStringList ReadColumns(QSqlDatabase &db, const QString &table)
{
    QStringList cols;
    QSqlQuery q(db);
    if (IsServer(db)) {
        q.prepare(IsPostgres(db) ? QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                                  "current_schema() AND table_name = lower(?) ORDER BY ordinal_position")
                                 : QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = "
                                                  "SCHEMA_NAME() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
        q.addBindValue(table);
        if (!q.exec())
            throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode());
        while (q.next())
            cols << q.value(0).toString();
        return cols;
    }
    // The name comes from sqlite_master or from our own list, never from outside input.
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode());
    while (q.next())
        cols << q.value(1).toString();
    return cols;
}

TExpectedSchema BuildExpected()
{
    TExpectedSchema s;
    // A fresh UUID in the connection name keeps this scratch connection from clashing with any
    // other connection, including one left by an earlier call.
    const QString name = QStringLiteral("kelvaro.schema.reference.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The inner scope destroys the db handle before removeDatabase, which must not run while a
        // QSqlDatabase still refers to the connection. The catch block clears the handle for the
        // same reason.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw EDatabaseError(db.lastError().text());
        try {
            TServerObjects::InstallSqlite(db);
            TMigrations::Apply(db, TMigrations::All());
            QSqlQuery q(db);
            // SQLite's own objects, including its automatic indexes, and SchemaVersion are
            // excluded. DatabaseVersion covers SchemaVersion instead.
            if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view', 'index') "
                                       "AND name NOT LIKE 'sqlite_%' AND name <> 'SchemaVersion' ORDER BY name")))
                throw EDatabaseError(q.lastError().text());
            QList<QPair<QString, QString>> objects;
            while (q.next())
                objects.append({q.value(0).toString(), q.value(1).toString()});
            for (const auto &o : objects) {
                if (o.first == QLatin1String("view"))
                    s.Views << o.second;
                else if (o.first == QLatin1String("index"))
                    s.Indexes << o.second;
                else
                    s.Tables.insert(o.second, ReadColumns(db, o.second));
            }
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return s;
}

const TExpectedSchema &Expected()
{
    // Built on first use, at the cost of running every migration once. If the build throws, the
    // next call tries again.
    static const TExpectedSchema s = BuildExpected();
    return s;
}

} // namespace

int TSchema::CodeVersion()
{
    // All() is in ascending order, so its last entry is the newest version.
    return TMigrations::All().last().Version;
}

// SQLite reads the version through TMigrations. A server first checks that SchemaVersion exists,
// so a database without a schema gives 0 instead of an error. PostgreSQL looks the table up by its
// lower-case name.
int TSchema::DatabaseVersion(QSqlDatabase &db)
{
    if (!IsServer(db))
        return TMigrations::Version(db);
    QSqlQuery q(db);
    const QString exists = IsPostgres(db)
        ? QStringLiteral("SELECT CASE WHEN to_regclass('schemaversion') IS NULL THEN 0 ELSE 1 END")
        : QStringLiteral("SELECT CASE WHEN OBJECT_ID('SchemaVersion', 'U') IS NULL THEN 0 ELSE 1 END");
    if (!q.exec(exists) || !q.next())
        throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode());
    if (q.value(0).toInt() == 0)
        return 0;
    // coalesce makes an existing but empty SchemaVersion read as 0.
    if (!q.exec(QStringLiteral("SELECT coalesce(max(Version), 0) FROM SchemaVersion")) || !q.next())
        throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode());
    return q.value(0).toInt();
}

static void InitSchemaResources()
{
    // The script lives in a static library's resources; register them before the first read.
    Q_INIT_RESOURCE(schemascripts);
}

// PostgreSQL gets its own script and every other engine gets the SQL Server one. SQLite is
// refused, because it is built by migrations.
QString TSchema::ServerScript(TSqlEngine engine)
{
    InitSchemaResources();
    QFile f(engine == TSqlEngine::sePostgres ? QStringLiteral(":/sql/postgresql/schema.sql")
                                             : QStringLiteral(":/sql/mssql/schema.sql"));
    if (engine == TSqlEngine::seSQLite || !f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Сценарій схеми для %1 не знайдено в програмі").arg(SqlEngineName(engine)));
    return QString::fromUtf8(f.readAll());
}

// Example: "A\nGO\nB" gives "A\n" and "B\n". A GO line matches in any case and with surrounding
// spaces. Empty batches are dropped, and a script without GO lines stays one batch.
QStringList TSchema::ScriptBatches(const QString &script)
{
    // SQL Server scripts separate batches by a line holding only GO; a PostgreSQL script is one batch.
    QStringList batches;
    QString current;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        if (line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            if (!current.trimmed().isEmpty())
                batches << current;
            current.clear();
            continue;
        }
        current += line + QLatin1Char('\n');
    }
    if (!current.trimmed().isEmpty())
        batches << current;
    return batches;
}

// SQLite is upgraded step by step through the migrations. A server must either already be at
// CodeVersion, which does nothing, or be empty (version 0), which runs the whole script. Any other
// version throws, because there are no server migrations.
void TSchema::Upgrade(QSqlDatabase &db)
{
    if (!IsServer(db)) {
        TMigrations::Apply(db, TMigrations::All());
        return;
    }
    // A server's schema is created whole by its script in one transaction, so a failure leaves the
    // database empty.
    const int version = DatabaseVersion(db);
    if (version == CodeVersion())
        return;
    if (version > CodeVersion())
        throw EDatabaseError(QStringLiteral("База даних має новішу версію схеми (%1), ніж знає ця програма (%2). "
                                            "Оновіть програму Кельваро, щоб працювати з цією базою даних.")
                                 .arg(version)
                                 .arg(CodeVersion()));
    const QString engine = SqlEngineName(EngineOf(db));
    if (version > 0)
        throw EDatabaseError(QStringLiteral("Схема бази даних %1 має версію %2; ця програма створює лише нову "
                                            "схему (версія %3) у порожній базі даних")
                                 .arg(engine)
                                 .arg(version)
                                 .arg(CodeVersion()));
    TTransaction tx(db);
    for (const QString &batch : ScriptBatches(ServerScript(EngineOf(db)))) {
        QSqlQuery q(db);
        if (!q.exec(batch))
            throw EDatabaseError(QStringLiteral("Не вдалося створити схему %1: %2").arg(engine, q.lastError().text()),
                                 q.lastError().nativeErrorCode(), batch.left(200));
    }
    tx.Commit();
}

// Used after rows are written with explicit keys, so that PostgreSQL sequences move past them
// through the server function kelvaro_sync_keys.
void TSchema::SyncKeys(QSqlDatabase &db)
{
    // SQL Server moves an identity past an explicit key by itself.
    if (!IsPostgres(db))
        return;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT kelvaro_sync_keys()")))
        throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode(), q.lastQuery());
}

// Collects every problem it finds. An EKelvaroError stops the remaining checks and adds one final
// problem, so the list may be partial.
QStringList TSchema::Check(QSqlDatabase &db)
{
    QStringList problems;
    try {
        const int v = DatabaseVersion(db);
        if (v == 0)
            problems << QStringLiteral("Схему бази даних не створено (немає таблиці SchemaVersion)");
        else if (v < CodeVersion())
            problems << QStringLiteral("Версія схеми %1 застаріла: програма очікує %2").arg(v).arg(CodeVersion());
        else if (v > CodeVersion())
            problems << QStringLiteral("Версія схеми %1 новіша, ніж знає програма (%2)").arg(v).arg(CodeVersion());

        QSqlQuery q(db);
        // The server keeps its own files sound; the embedded file is checked page by page.
        if (!IsServer(db)) {
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
                problems << QStringLiteral("Перевірка цілісності не виконалась: %1").arg(q.lastError().text());
            while (q.next()) {
                const QString line = q.value(0).toString();
                if (line != QLatin1String("ok"))
                    problems << QStringLiteral("Цілісність: %1").arg(line);
            }
        }

        // Names are lower-cased because each engine reports case differently. The SQL Server query
        // lists only tables and views, and indexes are compared only on SQLite.
        QMap<QString, QString> present; // lower-case name → type
        const QString objects = !IsServer(db)
            ? QStringLiteral("SELECT lower(name), type FROM sqlite_master WHERE type IN ('table', 'view', 'index')")
            : !IsPostgres(db)
            ? QStringLiteral("SELECT lower(name), CASE type WHEN 'U' THEN 'table' ELSE 'view' END FROM sys.objects "
                             "WHERE type IN ('U', 'V') AND schema_id = SCHEMA_ID()")
            : QStringLiteral("SELECT lower(c.relname), CASE c.relkind WHEN 'r' THEN 'table' WHEN 'v' THEN 'view' "
                             "ELSE 'index' END FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v', 'i')");
        if (!q.exec(objects))
            throw EDatabaseError(q.lastError().text());
        while (q.next())
            present.insert(q.value(0).toString(), q.value(1).toString());

        const TExpectedSchema &e = Expected();
        for (auto it = e.Tables.cbegin(); it != e.Tables.cend(); ++it) {
            if (present.value(it.key().toLower()) != QLatin1String("table")) {
                problems << QStringLiteral("Немає таблиці %1").arg(it.key());
                continue;
            }
            // Both sides are lower-cased, so a column differing only in case is not reported.
            QStringList have = ReadColumns(db, it.key());
            for (QString &c : have)
                c = c.toLower();
            for (const QString &c : it.value())
                if (!have.contains(c.toLower()))
                    problems << QStringLiteral("У таблиці %1 немає стовпця %2").arg(it.key(), c);
        }
        for (const QString &view : e.Views)
            if (present.value(view.toLower()) != QLatin1String("view"))
                problems << QStringLiteral("Немає представлення %1").arg(view);
        // An older version misses the newer indexes by design: the version problem says it.
        // The server script names its indexes as the SQL Server one does; its unique keys are checked below.
        if (v == CodeVersion() && !IsServer(db))
            for (const QString &index : e.Indexes)
                if (present.value(index.toLower()) != QLatin1String("index"))
                    problems << QStringLiteral("Немає індексу %1").arg(index);
        // Repeated keys are checked on every engine and at every version, which covers databases
        // made before the unique indexes existed.
        CheckUniqueKeys(db, present, problems);
    } catch (const EKelvaroError &ex) {
        problems << QStringLiteral("Перевірку не завершено: %1").arg(ex.Message());
    }
    return problems;
}

QStringList TSchema::Tables()
{
    // Every table the migrations create except SchemaVersion, in name order.
    return Expected().Tables.keys();
}
