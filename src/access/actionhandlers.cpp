/*
 * Registrations made from other files' static initialisers reach a function-local map that is
 * built on first use. A repeated name replaces the earlier handler; an unknown name yields an
 * empty handler.
 */
#include "actionhandlers.h"
#include <QHash>

namespace {
QHash<QString, TActionHandlers::THandler> &Handlers()
{
    static QHash<QString, TActionHandlers::THandler> h;
    return h;
}
} // namespace

bool TActionHandlers::Register(const QString &actionName, THandler handler)
{
    Handlers().insert(actionName, std::move(handler));
    return true;
}

TActionHandlers::THandler TActionHandlers::Find(const QString &actionName)
{
    return Handlers().value(actionName);
}
