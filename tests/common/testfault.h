#pragma once
// Test helper: a write made to fail inside the database, to show that what ran before it in the same
// operation is rolled back. The same trigger on every engine the tests run on.
#include <QSqlDatabase>
#include <QString>

// A trigger "name" that aborts "event" ("BEFORE DELETE", "BEFORE UPDATE", "BEFORE INSERT") on each row
// of table with message; with a condition (an SQL expression over NEW or OLD, subqueries allowed)
// only the rows for which it holds.
void CreateFailingTrigger(QSqlDatabase db, const QString &name, const QString &event, const QString &table,
                          const QString &message, const QString &condition = {});
void DropFailingTrigger(QSqlDatabase db, const QString &name, const QString &table);
