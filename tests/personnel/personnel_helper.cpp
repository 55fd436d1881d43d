#include "personnel_helper.h"
#include "access/person.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include <QSqlError>
#include <QSqlQuery>

QVariant Scalar(const QString &sql, const QVariantHash &params)
{
    TQuery q(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.Param(it.key(), it.value());
    q.Open();
    return q.Eof() ? QVariant() : q.Field(0);
}

void Exec(const QString &sql, const QVariantHash &params)
{
    TQuery q(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.Param(it.key(), it.value());
    q.ExecSQL();
}

int Insert(const QString &sql, const QVariantHash &params)
{
    Exec(sql, params);
    return Scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
}

int Count(const QString &table, const QString &where, int key)
{
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :Key").arg(table, where), {{"Key", key}}).toInt();
}

TMessageLog::TMessageLog(int answer)
{
    SetMessageRunner([this, answer](const TShownMessage &m) {
        Shown << m;
        return answer;
    });
}

TMessageLog::~TMessageLog()
{
    SetMessageRunner({});
}

QStringList TMessageLog::Texts() const
{
    QStringList t;
    for (const TShownMessage &m : Shown)
        t << m.Text;
    return t;
}

void LogInAs(TRoleSet roles, int personID)
{
    TPerson &p = CurrentPerson();
    p.Clear();
    p.FPersonID = personID;
    p.AccessType = roles;
    p.LoginAccessType = roles;
    GetSession().SetActiveSeanse(true);
}

void ExecRaw(const QString &sql)
{
    QSqlQuery q(Connector().Database());
    if (!q.exec(sql))
        throw EKelvaroError(q.lastError().text());
}
