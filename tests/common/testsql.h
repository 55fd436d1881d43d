#pragma once
// Test helpers over the shared connection: statements with positional values bound as :p0, :p1, ...
#include <QString>
#include <QVariant>
#include <QVariantList>

void ExecSql(const QString &sql, const QVariantList &values = {});
// A schema change a test makes (DROP VIEW, ALTER TABLE ...), sent as it is on the shared connection:
// the server cannot prepare DDL, and it is no statement of the program's to translate. Throws.
void ExecDdl(const QString &sql);
// The first column of the first row; Null when there is no row.
QVariant ScalarSql(const QString &sql, const QVariantList &values = {});

// A stored date and time in the embedded file's text form ("yyyy-MM-dd HH:mm:ss"): the server returns
// a timestamp where the embedded file returns that text.
QString StoredDateTimeText(const QVariant &value);
// Whether a stored value is a floating-point number, not text (a decimal comma) nor an integer.
bool StoredAsReal(const QVariant &value);
