/*
 * Builds and runs the report builder's counting statement and shapes its result for the "Zvit7"
 * template. At static initialisation it registers the kind-tree and faculty statements, plus one
 * count statement per shape the builder can produce. BuildCountStatement turns fields and filters
 * into SQL with named parameters, and LoadBuilderReport runs it and adds the caption, field and
 * filter data sets and variables. LoadKindTree flattens a category's hierarchy breadth-first, and
 * ParseFieldParam checks headless "category:kind" items against those trees. A category index from
 * 0 to 2 picks from kCountFunctions and kTables in parallel, so both lists keep the drop-down's
 * order.
 */
#include "reportbuilder.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/settings.h"
#include "db/statementcatalogue.h"
#include "dictionaries/dictionaries.h"
#include "reports/reportdefinition.h"
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>

namespace {

// Count functions of the categories, by drop-down index; only these names reach the statement.
const char *const kCountFunctions[] = {"Kilkist_robit1", "Kilkist_robit2", "Kilkist_robit3"};
// Same index order as kCountFunctions; BuilderCategoryTable and LoadKindTree index it by category.
const char *const kTables[] = {"NAUINOV", "NAVMET", "ORGVYX"};

// The whole current tree of a category in one statement (table names from the list above).
QString KindTreeSql(const QString &t)
{
    // Example: "NAVMET" gives kind table NAVMET_1, hierarchy table NAVMET_2 and parent column
    // Id_NAVMETT_1.
    QString parent = t;
    parent.append(t.back()); // the parent column doubles the table name's last letter
    return QStringLiteral("SELECT k.Id_T_1 AS ID, k.Work_kind, t.Id_P_1 AS ParentID FROM T_2 t "
                          "INNER JOIN T_1 k ON k.Id_T_1 = t.Id_T_1 WHERE k.ActualityType = 0 "
                          "ORDER BY t.Id_Tree, k.Id_T_1")
        .replace(QStringLiteral("T_"), t + QStringLiteral("_"))
        .replace(QStringLiteral("Id_P_1"), QStringLiteral("Id_") + parent + QStringLiteral("_1"));
}

// LoadKindTree picks one of these three registered texts by category index.
const QString &sqlTreeNI = TStatementCatalogue::Register(QStringLiteral("Zvit7.KindsNAUINOV"), KindTreeSql(QStringLiteral("NAUINOV")));
const QString &sqlTreeNM = TStatementCatalogue::Register(QStringLiteral("Zvit7.KindsNAVMET"), KindTreeSql(QStringLiteral("NAVMET")));
const QString &sqlTreeOV = TStatementCatalogue::Register(QStringLiteral("Zvit7.KindsORGVYX"), KindTreeSql(QStringLiteral("ORGVYX")));

// FacultiesForReports reads its columns by position: id, name, then the short name.
const QString &sqlFaculties = KELVARO_SQL(
    "Zvit7.Faculties",
    "SELECT DOSU_1.ID_SP, DOSU_1.__SP, DOSU_1.__SPA FROM DOSU_1 INNER JOIN DOSU_2 ON DOSU_2.ID_SP = DOSU_1.ID_SP "
    "WHERE DOSU_2.ID_SPP IN (1, 2) AND DOSU_1.Topicality = 0 ORDER BY DOSU_1.__SP");

// Column is the person-view column compared, Param the bound parameter name, Variable the template
// flag set to 1 or 0.
struct TFilterColumn {
    const char *Column;
    const char *Param;
    const char *Variable;
};
// In the order of fi1 … fi4.
const TFilterColumn kFilterColumns[] = {
    {"z.__SP", "Department", "fi1"}, {"z.__ZV", "Rank", "fi2"}, {"z.__SN", "Degree", "fi3"}, {"z.PTPPU", "Post", "fi4"}};

// The pointers point into f, so the list must not outlive the filters; its index i matches
// kFilterColumns[i].
QList<const std::optional<QString> *> FilterValues(const TReportFilters &f)
{
    return {&f.Department, &f.Rank, &f.Degree, &f.Post};
}

// The statement's shape for fields categories and filters, with placeholder kinds, so the catalogue
// holds one representative per shape the builder produces.
const bool shapesRegistered = [] {
    // Three placeholder fields, one per category, so all three count functions appear; the kind
    // ids are only bound values.
    const QList<TReportField> two = {{1, 0, {}}, {2, 1, {}}, {3, 2, {}}};
    TReportFilters all;
    // Every filter is switched on with an empty name, so the filtered shape carries all four AND
    // clauses.
    all.Department = all.Rank = all.Degree = all.Post = QString();
    TStatementCatalogue::Register(QStringLiteral("Zvit7.Count"), BuildCountStatement(two, {}).Sql);
    TStatementCatalogue::Register(QStringLiteral("Zvit7.CountFiltered"), BuildCountStatement(two, all).Sql);
    return true;
}();

template <class D>
QStringList NamesOf(D &dictionary)
{
    // Fills the dictionary's list before it is read.
    dictionary.GetNameList(nullptr);
    QStringList names;
    for (int i = 0; i < dictionary.List().Count(); ++i) {
        const auto *e = dictionary.List().GetElement(i);
        // The entry with id -1 is the dictionary's placeholder and is not offered.
        if (e->Id() != -1)
            names << e->Name();
    }
    return names;
}

} // namespace

QStringList BuilderCategoryNames()
{
    return {QStringLiteral("Науково-інноваційна діяльність"), QStringLiteral("Навчально-методична діяльність"),
            QStringLiteral("Організаційно-виховна діяльність")};
}

QString BuilderCategoryTable(int category)
{
    // Checked before indexing kTables; callers treat the empty result as an unknown category.
    if (category < 0 || category > 2)
        return {};
    return QString::fromLatin1(kTables[category]);
}

bool TReportFieldList::Add(const TReportField &field)
{
    // Equality ignores Title, so the same kind and category under another title still counts as
    // present.
    if (FFields.contains(field))
        return false;
    FFields << field;
    return true;
}

TBuiltStatement BuildCountStatement(const QList<TReportField> &fields, const TReportFilters &filters,
                                    const QString &qualifier)
{
    TBuiltStatement s;
    QString select = QStringLiteral("SELECT z.*");
    QString from = QStringLiteral(" FROM %1View_Zvit7 z").arg(qualifier);
    QStringList any;
    // Example: kinds 5 (category 0) and 7 (category 2) give K0 from Kilkist_robit1(:Kind1) f1 and
    // K1 from Kilkist_robit3(:Kind2) f2, Kind1=5, Kind2=7. Aliases count from 1 while K columns
    // count from 0, which LoadBuilderReport relies on.
    for (int k = 1; k <= fields.size(); ++k) {
        const TReportField &f = fields.at(k - 1);
        // Only the category chooses text pasted into the statement; kind ids go in as parameters.
        if (f.Category < 0 || f.Category > 2)
            throw EKelvaroError(QStringLiteral("Невідома категорія поля: %1").arg(f.Category));
        const QString alias = QStringLiteral("f%1").arg(k);
        const QString param = QStringLiteral("Kind%1").arg(k);
        select += QStringLiteral(", COALESCE(%1.Kilkist, 0) AS K%2").arg(alias).arg(k - 1);
        // Every count joins the person row itself: a chain of outer joins between the counts gives
        // a person two rows when one count in the middle of the chain is missing.
        from += QStringLiteral(" LEFT OUTER JOIN %1%2(:%3) %4 ON %4.Person_ID = z.Person_ID")
                    .arg(qualifier, QString::fromLatin1(kCountFunctions[f.Category]), param, alias);
        // A person is kept when at least one count join found a row.
        any << alias + QStringLiteral(".Person_ID IS NOT NULL");
        s.Params.insert(param, f.KindId);
    }
    // Without fields nobody has a record of a chosen kind: no rows, but the person columns.
    QString where = QStringLiteral(" WHERE (") + (any.isEmpty() ? QStringLiteral("1 = 0") : any.join(QStringLiteral(" OR ")))
        + QLatin1Char(')');
    const auto values = FilterValues(filters);
    for (int i = 0; i < 4; ++i) {
        if (!values[i]->has_value())
            continue;
        // Equality, not LIKE: a name holding "%" or "_" must match only itself.
        where += QStringLiteral(" AND (%1 = :%2)").arg(QString::fromLatin1(kFilterColumns[i].Column),
                                                      QString::fromLatin1(kFilterColumns[i].Param));
        // Filter names are bound as parameters; only the fixed column and parameter names from
        // kFilterColumns enter the text.
        s.Params.insert(QString::fromLatin1(kFilterColumns[i].Param), **values[i]);
    }
    // Person_ID breaks ties between equal names, so the row order is fixed.
    s.Sql = select + from + where + QStringLiteral(" ORDER BY z.FIO COLLATE Ukrainian_CI_AS, z.Person_ID");
    return s;
}

QString ServerObjectQualifier(TSqlEngine engine, const QSqlDriver *driver, const QString &databaseName)
{
    const QString name = databaseName.trimmed();
    // Other engines, or an empty or blank setting, use the connection's own database without a
    // prefix.
    if (engine != TSqlEngine::seSqlServer || name.isEmpty())
        return {};
    // The driver leaves a name that already starts or ends with a quote as it is, and splits it at
    // dots: only plain names are taken.
    static const QRegularExpression plain(QStringLiteral("^[\\p{L}\\p{N}_ -]+$"));
    // A name holding a dot, quote or bracket is rejected with an error instead of being quoted.
    if (!plain.match(name).hasMatch())
        throw EKelvaroError(QStringLiteral("Неприпустима назва другої бази даних у налаштуваннях (Reports/SecondDatabase): %1").arg(name));
    // Example: "Reports2" becomes the driver's quoted form of that name followed by ".dbo.".
    return driver->escapeIdentifier(name, QSqlDriver::TableName) + QStringLiteral(".dbo.");
}

QString ServerObjectQualifier()
{
    const QSqlDatabase db = Connector().Database();
    const TSqlEngine engine = EngineOf(db);
    // Other engines return before the settings are opened.
    if (engine != TSqlEngine::seSqlServer)
        return {};
    return ServerObjectQualifier(
        engine, db.driver(), OpenRegistrySettings()->ReadString(QStringLiteral("Reports"), QStringLiteral("SecondDatabase"), {}));
}

TReportData LoadBuilderReport(const QList<TReportField> &fields, const TReportFilters &filters)
{
    // The qualifier is read on every call, so a changed setting applies to the next report.
    const TBuiltStatement s = BuildCountStatement(fields, filters, ServerObjectQualifier());
    TQuery q(s.Sql);
    for (auto it = s.Params.cbegin(); it != s.Params.cend(); ++it)
        q.Param(it.key(), it.value());
    q.Open();
    TReportData data;
    // The template binds its main band by this data set name.
    TReportDataSet set = TReportDataSet::FromQuery(QStringLiteral("frxDBDataset1"), q);
    QMap<QString, QString> captions = {{QStringLiteral("FIO"), QStringLiteral("ПІБ")},
                                       {QStringLiteral("__SP"), QStringLiteral("Підрозділ")},
                                       {QStringLiteral("__ZV"), QStringLiteral("Вчене звання")},
                                       {QStringLiteral("__SN"), QStringLiteral("Науковий ступінь")},
                                       {QStringLiteral("PTPPU"), QStringLiteral("Посада")}};
    QStringList counts;
    // Column K<i> belongs to fields[i] because BuildCountStatement numbers the counts in field
    // order from 0; its caption and FieldList<i> both take the field's title.
    for (int i = 0; i < fields.size(); ++i) {
        const QString k = QStringLiteral("K%1").arg(i);
        counts << k;
        captions.insert(k, fields.at(i).Title);
        data.SetVariable(LocalCategory, QStringLiteral("FieldList%1").arg(i), fields.at(i).Title);
    }
    set.SetCaptions(captions);
    // Lists the count columns so the template can repeat one group per count.
    set.Repeats.insert(QStringLiteral("Counts"), counts);
    data.DataSets << set;

    TReportDataSet titles;
    // One row per field, in field order, with the title only.
    titles.Name = QStringLiteral("frxFieldList");
    titles.Fields = titles.Captions = QStringList{QStringLiteral("Title")};
    for (const TReportField &f : fields)
        titles.Rows << QVector<QVariant>{f.Title};
    data.DataSets << titles;

    data.SetVariable(LocalCategory, QStringLiteral("Count"), static_cast<int>(fields.size()));
    const auto values = FilterValues(filters);
    // fi1 … fi4 are 1 for a filter that is on, otherwise 0, in kFilterColumns order.
    for (int i = 0; i < 4; ++i)
        data.SetVariable(LocalCategory, QString::fromLatin1(kFilterColumns[i].Variable), values[i]->has_value() ? 1 : 0);
    // One row per filter that is on, for the report's heading.
    TReportDataSet shown;
    shown.Name = QStringLiteral("frxFilters");
    shown.Fields = shown.Captions = QStringList{QStringLiteral("Filter"), QStringLiteral("Value")};
    // In kFilterColumns order, so labels[i] names filter i.
    const QStringList labels = {QStringLiteral("Кафедра"), QStringLiteral("Вчене звання"),
                                QStringLiteral("Науковий ступінь"), QStringLiteral("Посада")};
    for (int i = 0; i < 4; ++i)
        if (values[i]->has_value())
            shown.Rows << QVector<QVariant>{labels[i], **values[i]};
    data.DataSets << shown;
    return data;
}

QList<TBuilderKind> LoadKindTree(int category)
{
    const QString table = BuilderCategoryTable(category);
    // Checked before the ternary below, which then only sees 0, 1 or 2.
    if (table.isEmpty())
        throw EKelvaroError(QStringLiteral("Невідома категорія: %1").arg(category));
    TQuery q(category == 0 ? sqlTreeNI : category == 1 ? sqlTreeNM : sqlTreeOV);
    q.Open();
    struct TRow {
        int Id;
        QString Name;
        int Parent;
    };
    // Rows grouped by their ParentID column; the top level is grouped under -1.
    QHash<int, QList<TRow>> byParent;
    for (; !q.Eof(); q.Next())
        byParent[q.Field(2).toInt()] << TRow{q.Field(0).toInt(), q.Field(1).toString(), q.Field(2).toInt()};
    // Breadth-first from the top level, as the tree is drawn level by level; a kind whose parent is
    // not current never shows, and a cycle in the hierarchy cannot loop.
    QList<TBuilderKind> kinds;
    QHash<int, int> indexOfKind;
    QList<int> queue;
    auto addLevel = [&](int parentId, int parentIndex) {
        for (const TRow &r : byParent.value(parentId)) {
            // A kind already placed is skipped, so duplicate rows and cycles add nothing.
            if (indexOfKind.contains(r.Id))
                continue;
            TBuilderKind k;
            k.Id = r.Id;
            k.Name = r.Name;
            k.Parent = parentIndex;
            // The new kind's index is the list size before it is appended, so the parent's
            // Children and the queue use the same number.
            indexOfKind.insert(r.Id, static_cast<int>(kinds.size()));
            if (parentIndex >= 0)
                kinds[parentIndex].Children << static_cast<int>(kinds.size());
            queue << static_cast<int>(kinds.size());
            kinds << k;
        }
    };
    // Example: rows (10,-1), (11,10), (12,10), (13,11) give indexes 0…3 for ids 10…13, parents -1,
    // 0, 0, 1, and Children of index 0 = {1, 2}.
    addLevel(-1, -1);
    // The queue grows while it is walked, so the bound is read again on each pass; each kind is
    // expanded once.
    for (int i = 0; i < queue.size(); ++i)
        addLevel(kinds.at(queue.at(i)).Id, queue.at(i));
    return kinds;
}

QString KindTitle(const QList<TBuilderKind> &kinds, int index)
{
    QStringList names;
    // A parent's index is always lower than its child's, so the walk ends at -1. With the example
    // above, index 3 gives "name10/name11/name13"; an index out of range gives "".
    for (int i = index; i >= 0 && i < kinds.size(); i = kinds.at(i).Parent)
        names.prepend(kinds.at(i).Name);
    return names.join(QLatin1Char('/'));
}

QList<TReportField> ParseFieldParam(const QString &text)
{
    QList<TReportField> fields;
    QHash<int, QList<TBuilderKind>> trees;
    // Example: "0:15, 2:40" gives the items "0:15" and "2:40".
    for (const QString &raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = raw.trimmed();
        const QStringList parts = item.split(QLatin1Char(':'));
        bool okCategory = false, okKind = false;
        // Anything but exactly one ":" leaves okCategory false and throws below.
        const int category = parts.size() == 2 ? parts[0].toInt(&okCategory) : -1;
        const int kind = parts.size() == 2 ? parts[1].toInt(&okKind) : 0;
        if (!okCategory || !okKind || BuilderCategoryTable(category).isEmpty())
            throw EKelvaroError(QStringLiteral("Поле має вигляд категорія:код виду (категорія 0, 1 або 2): %1").arg(item));
        // Each category's tree is loaded at most once per call, however many items use it.
        if (!trees.contains(category))
            trees.insert(category, LoadKindTree(category));
        const QList<TBuilderKind> &tree = trees[category];
        int index = -1;
        // When an id appears more than once, the last match is taken.
        for (int i = 0; i < tree.size(); ++i)
            if (tree[i].Id == kind)
                index = i;
        if (index < 0)
            throw EKelvaroError(QStringLiteral("Вид роботи %1 не знайдено в категорії \"%2\"")
                                    .arg(kind)
                                    .arg(BuilderCategoryNames().at(category)));
        // Only leaves are accepted.
        if (!tree[index].Children.isEmpty())
            throw EKelvaroError(QStringLiteral("Вид роботи %1 має підвиди: до звіту додаються лише кінцеві види").arg(kind));
        TReportField f{kind, category, KindTitle(tree, index)};
        // A repeated item is dropped and the first occurrence keeps its place.
        if (!fields.contains(f))
            fields << f;
    }
    return fields;
}

QList<TSubdivisionName> FacultiesForReports()
{
    TQuery q(sqlFaculties);
    q.Open();
    QList<TSubdivisionName> list;
    for (; !q.Eof(); q.Next())
        list << TSubdivisionName{q.Field(0).toInt(), q.Field(1).toString(), q.Field(2).toString()};
    return list;
}

QStringList RankNames()
{
    // A fresh dictionary on each call, so the names are read again every time.
    TDBAcademicsRanks d;
    return NamesOf(d);
}

QStringList DegreeNames()
{
    TDBScientificDegrees d;
    return NamesOf(d);
}

QStringList PostNames()
{
    TDBPostSubType d;
    return NamesOf(d);
}
