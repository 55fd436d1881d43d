#pragma once
// Test helpers over the shared connection: statements with positional values bound as :p0, :p1, ...
#include <QString>
#include <QVariant>
#include <QVariantList>

void ExecSql(const QString &sql, const QVariantList &values = {});
// The first column of the first row; Null when there is no row.
QVariant ScalarSql(const QString &sql, const QVariantList &values = {});
// DDL on the shared connection, sent as it stands: the server prepares no DDL.
void ExecDdl(const QString &sql);
