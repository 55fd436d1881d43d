#include "testsql.h"
#include "db/query.h"

namespace {
void Bind(TQuery &q, const QVariantList &values)
{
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

QVariant ScalarSql(const QString &sql, const QVariantList &values)
{
    TQuery q(sql);
    Bind(q, values);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Field(0);
}
