/*
 * Creates and removes a trigger that aborts a write, in two dialects. On the file engine, the
 * trigger body raises RAISE(ABORT) directly, and an optional WHEN limits it. On PostgreSQL, the
 * trigger calls a plpgsql function named "<name>_fn" that raises, and the condition sits inside
 * that function's body. DropFailingTrigger needs the same name and table so that both the trigger
 * and its function are removed. Every statement goes through Exec, which throws EDatabaseError
 * carrying the SQL when it fails.
 */
#include "testfault.h"
#include "db/errors.h"
#include "db/query.h"
#include <QSqlError>
#include <QSqlQuery>

namespace {
void Exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode(), sql);
}
// Doubles any inner quote, so it's becomes 'it''s'.
QString Quoted(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }
} // namespace

void CreateFailingTrigger(QSqlDatabase db, const QString &name, const QString &event, const QString &table,
                          const QString &message, const QString &condition)
{
    if (EngineOf(db) != TSqlEngine::sePostgres) {
        Exec(db, QStringLiteral("CREATE TRIGGER %1 %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, %5); END")
                     .arg(name, event, table,
                          condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition, Quoted(message)));
        return;
    }
    // The server's triggers call a function; a trigger's WHEN may not hold a subquery, the body may.
    const QString raise = QStringLiteral("RAISE EXCEPTION '%' , %1;").arg(Quoted(message));
    // The function returns OLD for DELETE and NEW otherwise, so rows that fail the condition go
    // through unchanged.
    Exec(db, QStringLiteral("CREATE FUNCTION %1_fn() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                            "%2 IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $body$")
                 .arg(name, condition.isEmpty() ? raise : QStringLiteral("IF %1 THEN %2 END IF;").arg(condition, raise)));
    Exec(db, QStringLiteral("CREATE TRIGGER %1 %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1_fn()").arg(name, event, table));
}

void DropFailingTrigger(QSqlDatabase db, const QString &name, const QString &table)
{
    if (EngineOf(db) != TSqlEngine::sePostgres) {
        Exec(db, QStringLiteral("DROP TRIGGER %1").arg(name));
        return;
    }
    Exec(db, QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    Exec(db, QStringLiteral("DROP FUNCTION %1_fn()").arg(name));
}
