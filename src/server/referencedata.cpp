/*
 * Turns two tab-separated resource files into reference rows and writes them into empty tables.
 * ReadLines drops blank and '#' lines and CR endings. ParseKinds checks every kind row, and
 * ParseDictionaries groups rows under '@' header lines. Kinds and Dictionaries parse each file
 * once and keep the result. Load writes into every table that is still empty within one immediate
 * transaction, and Check reports the tables that are still empty.
 */
#include "referencedata.h"
#include "db/query.h"
#include "db/errors.h"
#include "db/transaction.h"
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

// Q_INIT_RESOURCE may not be used inside a namespace, so this wrapper stands outside the anonymous
// one below.
static void InitReferenceResources()
{
    // The resources live in a static library; make sure they are registered before the first read.
    Q_INIT_RESOURCE(referencedata);
}

namespace {

QStringList ReadLines(const QString &resource)
{
    InitReferenceResources();
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        throw EKelvaroError(QStringLiteral("Не знайдено вбудований файл довідкових даних %1").arg(resource));
    const QString text = QString::fromUtf8(f.readAll());
    QStringList lines;
    // Splitting on '\n' and then chopping a trailing '\r' reads files with either LF or CRLF
    // endings the same way.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        lines << line;
    }
    return lines;
}

QVariant ParseNumber(const QString &text, const QString &where)
{
    if (text.isEmpty() || text == QLatin1String("\\N"))
        return QVariant();
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        throw EKelvaroError(QStringLiteral("Помилка у довідкових даних (%1): \"%2\" не є числом").arg(where, text));
    return v;
}

// Each data line holds seven fields: category, kind code, parent code or P, Time1, Time2, title
// and note. A parent must appear on an earlier line of the same category, so a file that lists a
// child before its parent is refused.
QList<TKindRow> ParseKinds()
{
    QList<TKindRow> rows;
    QHash<QString, int> siblings; // "category parent" -> children so far
    QHash<QString, bool> seen;
    const QStringList lines = ReadLines(QStringLiteral(":/reference/kinds.tsv"));
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char('\t'));
        // The number is the position among the kept data lines, not the physical line of the file,
        // because comment and blank lines are skipped.
        const QString where = QStringLiteral("kinds.tsv, рядок даних %1").arg(i + 1);
        if (f.size() != 7)
            throw EKelvaroError(QStringLiteral("Помилка у довідкових даних (%1): очікується 7 полів").arg(where));
        TKindRow r;
        r.Category = f[0];
        if (!TReferenceData::Categories().contains(r.Category))
            throw EKelvaroError(QStringLiteral("Помилка у довідкових даних (%1): невідома категорія %2").arg(where, r.Category));
        bool ok = false;
        r.Id = f[1].toInt(&ok);
        if (!ok)
            throw EKelvaroError(QStringLiteral("Помилка у довідкових даних (%1): неправильний код виду").arg(where));
        const QString key = r.Category + QLatin1Char(' ') + QString::number(r.Id);
        if (seen.contains(key))
            throw EKelvaroError(QStringLiteral("Помилка у довідкових даних (%1): код %2 повторюється").arg(where, key));
        seen.insert(key, true);
        // A "P" row is a parameter row: it stays out of the tree, keeps ParentId -1 and TreeOrder
        // 0, and its code still counts for duplicates.
        if (f[2] == QLatin1String("P")) {
            r.InTree = false;
        } else {
            r.ParentId = f[2].toInt(&ok);
            if (!ok)
                throw EKelvaroError(QStringLiteral("Помилка у довідкових даних (%1): неправильний батьківський код").arg(where));
            // A parent of -1 marks the top of the tree, so it needs no earlier line.
            if (r.ParentId != -1 && !seen.contains(r.Category + QLatin1Char(' ') + QString::number(r.ParentId)))
                throw EKelvaroError(QStringLiteral("Помилка у довідкових даних (%1): батьківський вид %2 ще не описано").arg(where).arg(r.ParentId));
            // Counters run per category and parent. For example, two NAVMET rows under parent 5
            // get 1 and 2, and all top rows share the counter "NAVMET -1".
            r.TreeOrder = ++siblings[r.Category + QLatin1Char(' ') + QString::number(r.ParentId)];
        }
        r.Time1 = ParseNumber(f[3], where);
        r.Time2 = ParseNumber(f[4], where);
        r.Title = f[5];
        r.Note = f[6];
        rows << r;
    }
    return rows;
}

// A line starting with '@' opens a table: its first field is the table name, the remaining fields
// are column names, and a ":n" suffix marks a numeric column. Every following line belongs to the
// last table opened and must have as many fields as it has columns. A data line before any header
// throws.
QList<TDictionaryTable> ParseDictionaries()
{
    QList<TDictionaryTable> tables;
    QList<bool> numeric;
    const QStringList lines = ReadLines(QStringLiteral(":/reference/dictionaries.tsv"));
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char('\t'));
        if (f.first().startsWith(QLatin1Char('@'))) {
            TDictionaryTable t;
            t.Table = f.first().mid(1);
            // The numeric flags are rebuilt for each header, so numeric[c] always refers to the
            // current table's columns.
            numeric.clear();
            for (int c = 1; c < f.size(); ++c) {
                QString col = f[c];
                const bool n = col.endsWith(QLatin1String(":n"));
                if (n)
                    col.chop(2);
                t.Columns << col;
                numeric << n;
            }
            tables << t;
            continue;
        }
        const QString where = QStringLiteral("dictionaries.tsv, рядок даних %1").arg(i + 1);
        if (tables.isEmpty() || f.size() != tables.last().Columns.size())
            throw EKelvaroError(QStringLiteral("Помилка у довідкових даних (%1): кількість полів не відповідає заголовку").arg(where));
        QVariantList row;
        for (int c = 0; c < f.size(); ++c) {
            // In a numeric column \N becomes an untyped null, while in a text column it becomes a
            // null of string type. Any other text is kept as given.
            if (numeric[c])
                row << ParseNumber(f[c], where);
            else if (f[c] == QLatin1String("\\N"))
                row << QVariant(QMetaType(QMetaType::QString));
            else
                row << f[c];
        }
        tables.last().Rows << row;
    }
    return tables;
}

void Exec(QSqlQuery &q, const QString &what)
{
    if (!q.exec())
        throw EDatabaseError(QStringLiteral("Не вдалося записати довідкові дані (%1): %2").arg(what, q.lastError().text()),
                             q.lastError().nativeErrorCode(), q.lastQuery());
}

// Throws when the table cannot be read (for example when it is missing) rather than treating it as
// empty.
bool IsEmpty(QSqlDatabase &db, const QString &table)
{
    // Table names come from our own data files, never from input.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !q.next())
        throw EDatabaseError(QStringLiteral("Не вдалося прочитати таблицю %1: %2").arg(table, q.lastError().text()),
                             q.lastError().nativeErrorCode(), q.lastQuery());
    return q.value(0).toLongLong() == 0;
}

// SQL Server takes an explicit key for an identity column only when told so, one table at a time.
void IdentityInsert(QSqlDatabase &db, const QString &table, bool on)
{
    // The OBJECTPROPERTY guard skips tables without an identity column, because SET
    // IDENTITY_INSERT on such a table is an error.
    if (EngineOf(db) != TSqlEngine::seSqlServer)
        return;
    QSqlQuery q(db);
    const QString sql = QStringLiteral("IF OBJECTPROPERTY(OBJECT_ID('%1'), 'TableHasIdentity') = 1 SET IDENTITY_INSERT %1 %2")
                            .arg(table, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    if (!q.exec(sql))
        throw EDatabaseError(QStringLiteral("Не вдалося підготувати запис у таблицю %1: %2").arg(table, q.lastError().text()),
                             q.lastError().nativeErrorCode(), sql);
}

// Prepares one INSERT with a positional '?' per column and runs it once per row. Values are bound
// by index, so each row's values must follow the order of the columns. Returns the number of rows
// written. With no rows it returns 0 without touching IDENTITY_INSERT.
int InsertRows(QSqlDatabase &db, const QString &table, const QStringList &columns, const QList<QVariantList> &rows)
{
    if (rows.isEmpty())
        return 0;
    IdentityInsert(db, table, true);
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
        throw EDatabaseError(QStringLiteral("Не вдалося підготувати запис у таблицю %1: %2").arg(table, q.lastError().text()),
                             q.lastError().nativeErrorCode(), q.lastQuery());
    for (const QVariantList &row : rows) {
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row[i]);
        Exec(q, table);
    }
    IdentityInsert(db, table, false);
    return static_cast<int>(rows.size());
}

} // namespace

QStringList TReferenceData::Categories()
{
    // Load fills the categories in this order, and Tables lists their tables in this order.
    return {QStringLiteral("NAVMET"), QStringLiteral("ORGVYX"), QStringLiteral("NAUINOV")};
}

const QList<TKindRow> &TReferenceData::Kinds()
{
    // A function-local static is initialised once, even across threads. If ParseKinds throws, the
    // next call tries again.
    static const QList<TKindRow> kinds = ParseKinds();
    return kinds;
}

const QList<TDictionaryTable> &TReferenceData::Dictionaries()
{
    static const QList<TDictionaryTable> tables = ParseDictionaries();
    return tables;
}

// Dictionary tables come first, then each category's kind and tree tables, for example NAVMET_1,
// NAVMET_2.
QStringList TReferenceData::Tables()
{
    QStringList r;
    for (const auto &t : Dictionaries())
        r << t.Table;
    for (const QString &c : Categories())
        r << c + QStringLiteral("_1") << c + QStringLiteral("_2");
    return r;
}

int TReferenceData::Load(QSqlDatabase &db)
{
    const QList<TDictionaryTable> &dictionaries = Dictionaries();
    const QList<TKindRow> &kinds = Kinds();
    // Immediate: the emptiness checks decide what is written, so no other writer may fill a table
    // between them and the inserts.
    TTransaction tx(db, TTransaction::TLock::Immediate);
    int inserted = 0;
    {
        // Each dictionary is judged on its own, so an empty dictionary is filled even when others
        // already hold rows.
        for (const TDictionaryTable &t : dictionaries)
            if (IsEmpty(db, t.Table))
                inserted += InsertRows(db, t.Table, t.Columns, t.Rows);
        for (const QString &c : Categories()) {
            // The kinds and their tree go in together: edges without their kinds would be useless.
            const QString kindTable = c + QStringLiteral("_1");
            const QString treeTable = c + QStringLiteral("_2");
            // If either table of a category already holds rows, the whole category is skipped and
            // existing kinds are never mixed with seeded ones.
            if (!IsEmpty(db, kindTable) || !IsEmpty(db, treeTable))
                continue;
            QList<QVariantList> kindRows, treeRows;
            for (const TKindRow &k : kinds) {
                if (k.Category != c)
                    continue;
                // The values follow the column list passed at the insert below. An empty note is
                // stored as NULL, and ActualityType is always 0.
                kindRows << QVariantList{k.Id, k.Title, k.Time1, k.Time2, k.Note.isEmpty() ? QVariant() : QVariant(k.Note),
                                         k.InTree ? 0 : 1, 0};
                if (k.InTree)
                    treeRows << QVariantList{k.Id, k.ParentId, k.TreeOrder};
            }
            // The parent column repeats the last letter of the category: Id_NAVMETT_1, Id_ORGVYXX_1, ...
            const QString parentColumn = QStringLiteral("Id_") + c + c.right(1) + QStringLiteral("_1");
            inserted += InsertRows(db, kindTable,
                                   {QStringLiteral("Id_") + c + QStringLiteral("_1"), QStringLiteral("Work_kind"),
                                    QStringLiteral("Time_1"), QStringLiteral("Time_2"), QStringLiteral("Note"),
                                    QStringLiteral("InTree"), QStringLiteral("ActualityType")},
                                   kindRows);
            inserted += InsertRows(db, treeTable,
                                   {QStringLiteral("Id_") + c + QStringLiteral("_1"), parentColumn, QStringLiteral("Id_Tree")},
                                   treeRows);
        }
    }
    // The returned count covers every table written, and it is returned only after the single
    // commit succeeds.
    tx.Commit();
    return inserted;
}

// Checks every table from Tables() for rows. An EKelvaroError while reading one table becomes that
// table's problem, so the remaining tables are still checked.
QStringList TReferenceData::Check(QSqlDatabase &db)
{
    QStringList problems;
    for (const QString &table : Tables()) {
        try {
            if (IsEmpty(db, table))
                problems << QStringLiteral("Таблиця %1 не містить довідкових даних (їх відновить kelvaro-admin init)").arg(table);
        } catch (const EKelvaroError &e) {
            problems << e.Message();
        }
    }
    return problems;
}
