/*
 * Runs statements on the shared connection through TQuery, binding the i-th value as :p<i>. DDL
 * instead goes through a plain QSqlQuery on Connector().Database() and throws EDatabaseError on
 * failure. The stored-value helpers turn a QDateTime into "yyyy-MM-dd HH:mm:ss" and any other
 * value into its string, so an engine that returns a date type and one that returns text compare
 * alike.
 */
#include "testsql.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QDateTime>

namespace {
void Bind(TQuery &q, const QVariantList &values)
{
    // For example, {5, "x"} binds :p0 = 5 and :p1 = "x".
    for (int i = 0; i < values.size(); ++i)
        q.Param(QStringLiteral("p%1").arg(i), values[i]);
}
} // namespace

void ExecSql(const QString &sql, const QVariantList &values)
{
    TQuery q(sql);
    Bind(q, values);
    q.ExecSQL();
}

void ExecDdl(const QString &sql)
{
    QSqlQuery q(Connector().Database());
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode(), sql);
}

QVariant ScalarSql(const QString &sql, const QVariantList &values)
{
    TQuery q(sql);
    Bind(q, values);
    q.Open();
    // An empty result gives a null QVariant rather than throwing.
    return q.IsEmpty() ? QVariant() : q.Field(0);
}

QString StoredDateTimeText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value.toString();
}

// True only when the driver returned a double.
bool StoredAsReal(const QVariant &value) { return value.typeId() == QMetaType::Double; }
