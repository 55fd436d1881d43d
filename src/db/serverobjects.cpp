/*
 * Keeps two process-wide registries behind one mutex: named procedures, looked up by lower-cased
 * name, and an ordered list of named SQLite installers. InstallSqlite accepts only an open
 * embedded connection, then runs every installer on its native handle in registration order.
 */
#include "serverobjects.h"
#include "bulkstatement.h"
#include "errors.h"
#include "query.h"
#include <QMap>
#include <QMutex>
#include <sqlite3.h>

namespace {
QMutex &Lock()
{
    static QMutex m;
    return m;
}
QMap<QString, TServerObjects::TProcedure> &Procedures()
{
    static QMap<QString, TServerObjects::TProcedure> p;
    return p;
}
QList<QPair<QString, TServerObjects::TSqliteInstaller>> &Installers()
{
    static QList<QPair<QString, TServerObjects::TSqliteInstaller>> i;
    return i;
}
} // namespace

void TServerObjects::RegisterProcedure(const QString &name, TProcedure proc)
{
    QMutexLocker g(&Lock());
    // Names are lower-cased here and in FindProcedure, which makes lookup case-insensitive;
    // registering the same name again replaces the earlier procedure.
    Procedures().insert(name.toLower(), std::move(proc));
}

TServerObjects::TProcedure TServerObjects::FindProcedure(const QString &name)
{
    QMutexLocker g(&Lock());
    // An unknown name returns a default-constructed, empty std::function, so callers must test it
    // before calling.
    return Procedures().value(name.toLower());
}

void TServerObjects::AddSqliteInstaller(const QString &name, TSqliteInstaller installer)
{
    QMutexLocker g(&Lock());
    auto &list = Installers();
    // Re-registering a name replaces the installer in place and keeps its original position, so
    // installation order stays stable.
    for (auto &p : list)
        if (p.first == name) { p.second = std::move(installer); return; }
    list.append({name, std::move(installer)});
}

void TServerObjects::InstallSqlite(QSqlDatabase &db)
{
    if (!db.isValid() || EngineOf(db) != TSqlEngine::seSQLite)
        throw EDatabaseError(QStringLiteral("Не вдалося отримати дескриптор вбудованої бази даних"));
    sqlite3 *handle = SqliteHandleOf(db);
    if (!handle)
        throw EDatabaseError(QStringLiteral("Вбудована база даних не відкрита"));
    QList<QPair<QString, TSqliteInstaller>> copy;
    {
        QMutexLocker g(&Lock());
        // Installers run on a copy outside the lock, so an installer may itself register
        // procedures or installers without deadlocking on the non-recursive mutex.
        copy = Installers();
    }
    for (const auto &p : copy)
        p.second(handle);
}
