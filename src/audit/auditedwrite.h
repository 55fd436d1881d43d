#pragma once
// The one path of an audited write: the statement that changes one row and the audit row that records
// it run in one transaction, so neither is ever kept without the other. Rows of activity records are
// also held to the data-entry cut-off here, whatever window or command writes them.
#include "auditlog.h"
#include "db/query.h"
#include <QVariant>

struct TAuditedTable {
    QString Table;
    QString KeyColumn;
    QString PersonColumn; // the person a row belongs to; empty when rows belong to no one
    bool EntryCutOff = false;
};

// The tables written through AuditedWrite (a fixed list: their names reach SQL text). Throws
// EKelvaroError for another name.
const TAuditedTable &AuditedTable(const QString &table);
bool IsAuditedTable(const QString &table);

struct TAuditedWriteResult {
    int Rows = 0;     // rows the statement changed; 0 writes no audit row
    QVariant Key;     // the row's key (the new identity after an insert)
};

// Runs stmt, an INSERT, UPDATE or DELETE of one row of table (for an update or delete, key names it;
// an insert's key is the identity it generated), with the row's before and after images compared into
// one audit row, all in one transaction (a savepoint inside the caller's). Throws EKelvaroError when
// the cut-off refuses the write, EDatabaseError when the write or its audit row fails; then nothing
// of either is kept.
// markOnly: the statement sets only a reviewer's mark (a head's confirmation), which the cut-off
// does not close.
TAuditedWriteResult AuditedWrite(TQuery &stmt, const QString &table, TAuditOp op, const QVariant &key = {},
                                 bool markOnly = false);

// A row's current image, every column by its lower-case name (empty when there is no such row).
QVariantMap ReadAuditedRow(const QSqlDatabase &db, const TAuditedTable &table, const QVariant &key);
