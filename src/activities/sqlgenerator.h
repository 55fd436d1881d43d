#pragma once
// Turns a record object into an INSERT or UPDATE statement from its column table, and the routers
// that own one record of a category and execute those statements on the shared connection.
// Null fields are left out of both statements: an insert leaves them to the server's defaults, an
// update never sets a column to NULL.
#include "records.h"
#include "audit/auditlog.h"
#include "db/coredb.h"
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

struct TDataInfo {
    QString ColName; // column name, also the parameter name
    QVariant Value;
};

// Owning, ordered list of column values.
class TDataInfos {
public:
    void Add(const QString &colName, const QVariant &value);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    // nullptr for a position outside the list.
    TDataInfo *GetElement(int index) const;

private:
    std::vector<std::unique_ptr<TDataInfo>> FItems;
};

// One generated statement and the values bound to its parameters, in list order.
struct TSQLInfoCollection {
    QString SQL;
    std::unique_ptr<TDataInfos> DataInfos = std::make_unique<TDataInfos>();
};

class TSQLGenerator : public TCoreDB {
public:
    TSQLGenerator() = default;
    ~TSQLGenerator() override;

    virtual QString TableName() const;

    bool GenerateInsertSQL();
    bool GenerateUpdateSQL();
    // Rows are deleted by statements of their own; nothing is generated here.
    bool GenerateDeleteSQL() { return false; }

    const TSQLInfoCollection &SQLInsertInfo() const { return FSQLInsertInfo; }
    const TSQLInfoCollection &SQLUpdateInfo() const { return FSQLUpdateInfo; }
    const TSQLInfoCollection &SQLDeleteInfo() const { return FSQLDeleteInfo; }
    TRecordObject *SQLStruct() const { return FSQLStruct; }

protected:
    // Puts the statement into the query, binds its list and executes it. A table that keeps the
    // audit trail is written through the audited path (its audit row and cut-off in the same
    // transaction); key names the row of an update.
    void Execute(const TSQLInfoCollection &info, bool checkList, TAuditOp op = TAuditOp::Insert,
                 const QVariant &key = {});

    // Set by a descendant, which owns the record.
    TRecordObject *FSQLStruct = nullptr;
    TSQLInfoCollection FSQLInsertInfo;
    TSQLInfoCollection FSQLUpdateInfo;
    TSQLInfoCollection FSQLDeleteInfo;
};

// Registers the insert and update shapes the generator produces for a table, so the statement test
// prepares them against each engine's schema.
void RegisterGeneratedStatements(const TRecordClassInfo &info, const QString &table);

// Whether personId names a person of the staff register (PERSON). Activity records belong to a
// person: a login without one (a super-user, a person with no current post) may read but not write.
bool RecordPersonExists(const QVariant &personId);
// The refusal shown when it does not.
QString NoRecordPersonMessage();
// Throws EKelvaroError with that message when the person does not exist.
void RequireRecordPerson(const QVariant &personId);

// A generator that owns a fresh record of class R and executes the category's statements.
template <class R>
class TRecordRouter : public TSQLGenerator {
public:
    TRecordRouter() : FRecord(std::make_unique<R>()) { FSQLStruct = FRecord.get(); }
    ~TRecordRouter() override { FSQLStruct = nullptr; }

    // Inserts the record as a new row; the caller argument of the original interface is not used.
    // Throws EKelvaroError when the record's person is not in the staff register.
    bool Save(void *sender = nullptr)
    {
        Q_UNUSED(sender);
        RequireRecordPerson(FRecord->Get(TRecordField::PersonID));
        if (!GenerateInsertSQL())
            return false;
        Execute(FSQLInsertInfo, true, TAuditOp::Insert);
        return true;
    }
    // Updates the row whose key the record holds.
    bool Update(void *sender = nullptr)
    {
        Q_UNUSED(sender);
        if (!GenerateUpdateSQL())
            return false;
        Execute(FSQLUpdateInfo, true, TAuditOp::Update, FRecord->Get(TRecordField::Key));
        return true;
    }

protected:
    R *Typed(const char *method) const;
    std::unique_ptr<R> FRecord;
};

class TNavmetRouter : public TRecordRouter<TNavMet> {
public:
    QString TableName() const override { return QStringLiteral("NAVMET"); }
    TNavMet *NavMet() const;
};

class TOrgVyxRouter : public TRecordRouter<TOrgVyx> {
public:
    QString TableName() const override { return QStringLiteral("ORGVYX"); }
    TOrgVyx *OrgVyx() const;
};

class TNauiNovRouter : public TRecordRouter<TNauiNov> {
public:
    QString TableName() const override { return QStringLiteral("NAUINOV"); }
    TNauiNov *NauiNov() const;
};

// The general-purpose descendant for other record classes: a descendant supplies the record
// (SetSQLStruct) and the table name.
class TDataManager : public TSQLGenerator {
public:
    virtual bool Update();
    virtual bool Save();
    // Always false: no delete statement is generated.
    virtual bool Remove();

protected:
    void SetSQLStruct(TRecordObject *record) { FSQLStruct = record; }
};
