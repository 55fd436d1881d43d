/*
 * Builds parameterised INSERT and UPDATE statements from a record object's column table, binds
 * them and runs them on the generator's query. Audited tables go through the audited write instead
 * of a plain execute. Generation walks the record's properties in column order and keeps only
 * non-Null values as column/value pairs. Each parameter is named after its column, so Execute
 * binds the list by those names. Routers own a typed record, check the person before inserting,
 * and execute with list checks. TDataManager executes records set by descendants without those
 * checks. The file also registers a representative insert and update for each category table at
 * start-up.
 */
#include "sqlgenerator.h"
#include "audit/auditedwrite.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"

void TDataInfos::Add(const QString &colName, const QVariant &value)
{
    // Each call appends, and a repeated column name is not merged.
    FItems.push_back(std::make_unique<TDataInfo>(TDataInfo{colName, value}));
}

TDataInfo *TDataInfos::GetElement(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[size_t(index)].get();
}

TSQLGenerator::~TSQLGenerator()
{
    FSQLInsertInfo.DataInfos->Clear();
    FSQLUpdateInfo.DataInfos->Clear();
    FSQLDeleteInfo.DataInfos->Clear();
}

QString TSQLGenerator::TableName() const
{
    // The base generator has no table, so every generator that executes must override this.
    // GenerateInsertSQL and GenerateUpdateSQL call it last, after the value list is built.
    throw EKelvaroError(QStringLiteral("Метод повинен бути перегружений в дочірньому класі (TSQLGenerator.TableName)"));
}

namespace {

const QString &sqlPersonExists = KELVARO_SQL("Activities.PersonExists",
    " SELECT COUNT(*) AS Cnt FROM PERSON WHERE Person_ID = :PersonID");

} // namespace

bool RecordPersonExists(const QVariant &personId)
{
    bool ok = false;
    const int id = personId.toInt(&ok);
    // Null, non-integer and non-positive IDs give false without a query. For example, "abc" and 0
    // both do.
    if (IsNullValue(personId) || !ok || id <= 0)
        return false;
    TQuery q;
    q.SetSQL(sqlPersonExists);
    q.Param(QStringLiteral("PersonID"), id);
    q.Open();
    // The first field is the count, so any matching PERSON row gives true.
    return q.Field(0).toInt() > 0;
}

QString NoRecordPersonMessage()
{
    return QStringLiteral("Запис неможливий: поточний користувач не пов’язаний з працівником, що має посаду. "
                          "Переглядати записи можна, вносити нові — ні. Зверніться будь ласка до адміністрації.");
}

void RequireRecordPerson(const QVariant &personId)
{
    if (!RecordPersonExists(personId))
        throw EKelvaroError(NoRecordPersonMessage());
}

namespace {

QString ClassNameOf(const TRecordObject *r)
{
    return r ? r->ClassName() : QStringLiteral("nil");
}

} // namespace

bool TSQLGenerator::GenerateInsertSQL()
{
    // No record, or a record without class info, throws. The message names the record's class, or
    // "nil".
    const TRecordClassInfo *info = FSQLStruct ? FSQLStruct->ClassInfo() : nullptr;
    if (!info)
        throw EKelvaroError(QStringLiteral("Не визначений клас.(") + ClassNameOf(FSQLStruct) + QStringLiteral(")"));
    TDataInfos &list = *FSQLInsertInfo.DataInfos;
    list.Clear();
    // Example: columns A, B, C holding 5, Null, "x" give two pairs. The statement becomes "INSERT
    // INTO T( A, C) VALUES( :A, :C)". A non-Null primary key is inserted like any other column.
    for (int i = 0; i < info->Count; ++i) {
        const QVariant v = FSQLStruct->PropertyValue(i);
        if (!IsNullValue(v))
            list.Add(QString::fromLatin1(info->Columns[i].FieldName), v);
    }
    // An all-Null record throws rather than producing an insert with no columns.
    if (list.Count() == 0)
        throw EKelvaroError(QStringLiteral("Не сформовано жодного поля"));
    QString columns;
    QString values;
    for (int i = 0; i < list.Count(); ++i) {
        columns += QStringLiteral(" %1,").arg(list.GetElement(i)->ColName);
        values += QStringLiteral(" :%1,").arg(list.GetElement(i)->ColName);
    }
    columns.chop(1);
    values.chop(1);
    FSQLInsertInfo.SQL = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(TableName(), columns, values);
    return true;
}

bool TSQLGenerator::GenerateUpdateSQL()
{
    const TRecordClassInfo *info = FSQLStruct ? FSQLStruct->ClassInfo() : nullptr;
    if (!info)
        throw EKelvaroError(QStringLiteral("Не визначений клас (") + ClassNameOf(FSQLStruct) + QStringLiteral(")"));
    TDataInfos &list = *FSQLUpdateInfo.DataInfos;
    list.Clear();
    QString keyColumn;
    QVariant keyValue;
    // The primary key is kept apart from the set list. If several key columns hold values, the
    // last one in column order is used.
    for (int i = 0; i < info->Count; ++i) {
        const QVariant v = FSQLStruct->PropertyValue(i);
        if (IsNullValue(v))
            continue;
        const QString column = QString::fromLatin1(info->Columns[i].FieldName);
        if (info->Columns[i].isPrimaryKey) {
            keyColumn = column;
            keyValue = v;
        } else {
            list.Add(column, v);
        }
    }
    // A statement without a key or without a column to set would only be refused by the server
    // (or, worse, match nothing silently); say which it is instead.
    if (keyColumn.isEmpty())
        throw EKelvaroError(QStringLiteral("Не задано значення ключового поля запису (TSQLGenerator.GenerateUpdateSQL)"));
    if (list.Count() == 0)
        throw EKelvaroError(QStringLiteral("Не сформовано жодного поля"));
    QString assignments;
    for (int i = 0; i < list.Count(); ++i)
        assignments += QStringLiteral(" %1=:%1,").arg(list.GetElement(i)->ColName);
    assignments.chop(1);
    const QString condition = QStringLiteral(" %1 = :%1").arg(keyColumn);
    // The key is appended after the set columns so it is bound with them. With key ID = 7 and Name
    // = "x", the result is "UPDATE T SET  Name=:Name WHERE  ID = :ID" with the list Name, ID.
    list.Add(keyColumn, keyValue);
    FSQLUpdateInfo.SQL = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(TableName(), assignments, condition);
    return true;
}

void TSQLGenerator::Execute(const TSQLInfoCollection &info, bool checkList, TAuditOp op, const QVariant &key)
{
    FQuery.SetSQL(info.SQL);
    // Parameters are cleared so that only this list's values are bound.
    FQuery.ClearParams();
    if (checkList && !info.DataInfos)
        throw EKelvaroError(QStringLiteral("Не вдалося сформувати список DataInfos"));
    const int count = info.DataInfos->Count();
    for (int i = 0; i < count; ++i) {
        const TDataInfo *d = info.DataInfos->GetElement(i);
        // With checkList a missing element throws, naming the count and index. Without it, the
        // element is skipped.
        if (!d) {
            if (checkList)
                throw EKelvaroError(QStringLiteral("Не вдалося застосувати список параметрів; к-ть:%1; Index: %2")
                                        .arg(count)
                                        .arg(i));
            continue;
        }
        FQuery.Param(d->ColName, d->Value);
    }
    // Audited tables pass the query, table, operation and key to AuditedWrite. Other tables
    // execute directly.
    if (IsAuditedTable(TableName()))
        AuditedWrite(FQuery, TableName(), op, key);
    else
        FQuery.ExecSQL();
}

template <class R>
R *TRecordRouter<R>::Typed(const char *method) const
{
    // The dynamic type of the record is checked. A mismatch throws, naming the calling accessor.
    auto *r = dynamic_cast<R *>(FSQLStruct);
    if (!r)
        throw EKelvaroError(QStringLiteral("Невідповідний клас запису (%1)").arg(QLatin1String(method)));
    return r;
}

TNavMet *TNavmetRouter::NavMet() const { return Typed("TNavmetRouter.NavMet"); }
TOrgVyx *TOrgVyxRouter::OrgVyx() const { return Typed("TOrgVyxRouter.OrgVyx"); }
TNauiNov *TNauiNovRouter::NauiNov() const { return Typed("TNauiNovRouter.NauiNov"); }

bool TDataManager::Save()
{
    // GenerateInsertSQL either returns true or throws, so failures reach the caller as exceptions.
    if (!GenerateInsertSQL())
        return false;
    Execute(FSQLInsertInfo, false);
    return true;
}

bool TDataManager::Update()
{
    if (!GenerateUpdateSQL())
        return false;
    Execute(FSQLUpdateInfo, false);
    return true;
}

bool TDataManager::Remove()
{
    if (!GenerateDeleteSQL())
        return false;
    Execute(FSQLDeleteInfo, false);
    return true;
}

namespace {

// The generated statements take one shape per table: a representative of each (every column
// set) is registered so the statement test prepares it against each engine's schema.
QString Representative(const TRecordClassInfo &info, const QString &table, bool update)
{
    // Every non-key column is included and the key is left out of the insert. Columns ID (key), A
    // and B give "INSERT INTO T( A, B) VALUES( :A, :B)" and "UPDATE T SET  A=:A, B=:B WHERE  ID =
    // :ID".
    QString columns, values, sets, key;
    for (int i = 0; i < info.Count; ++i) {
        const QString c = QString::fromLatin1(info.Columns[i].FieldName);
        if (info.Columns[i].isPrimaryKey) {
            key = c;
            continue;
        }
        columns += QStringLiteral(" %1,").arg(c);
        values += QStringLiteral(" :%1,").arg(c);
        sets += QStringLiteral(" %1=:%1,").arg(c);
    }
    columns.chop(1);
    values.chop(1);
    sets.chop(1);
    if (update)
        return QStringLiteral("UPDATE %1 SET %2 WHERE  %3 = :%3").arg(table, sets, key);
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, columns, values);
}

// Runs during static initialisation and registers the shapes of the three category tables.
const bool registered = [] {
    const std::pair<const TRecordClassInfo *, const char *> tables[] = {
        {&TNavMet::Info, "NAVMET"}, {&TOrgVyx::Info, "ORGVYX"}, {&TNauiNov::Info, "NAUINOV"}};
    for (const auto &[info, table] : tables)
        RegisterGeneratedStatements(*info, QString::fromLatin1(table));
    return true;
}();

} // namespace

void RegisterGeneratedStatements(const TRecordClassInfo &info, const QString &table)
{
    // The table name is appended without a separator, giving names like "Activities.InsertNAVMET".
    TStatementCatalogue::Register(QStringLiteral("Activities.Insert") + table, Representative(info, table, false));
    TStatementCatalogue::Register(QStringLiteral("Activities.Update") + table, Representative(info, table, true));
}
