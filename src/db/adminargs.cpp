/*
 * Keeps the sub-command registry and parses option lists. Register appends to a function-local
 * static and returns a bool, so a module can register from a static initializer. All returns a
 * sorted copy. Run refuses options repeated against the command's Repeatable list before calling
 * the command.
 */
#include "admincommand.h"
#include <QMutex>

namespace {
QList<TAdminCommand> &Registry()
{
    static QList<TAdminCommand> list;
    return list;
}
} // namespace

bool TAdminCommands::Register(const TAdminCommand &command)
{
    // Nothing checks for a name already registered; duplicates are both kept.
    Registry().append(command);
    return true;
}

QList<TAdminCommand> TAdminCommands::All()
{
    QList<TAdminCommand> list = Registry();
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.Name < b.Name; });
    return list;
}

int TAdminCommands::Run(const TAdminCommand &command, TAdminContext &ctx)
{
    const QStringList repeated = TAdminArgs(ctx.Args).Repeated(command.Repeatable);
    if (!repeated.isEmpty()) {
        ctx.Err << "Параметр --" << repeated.first() << " вказано більше одного разу; вкажіть його один раз.\n"
                << "Використання: kelvaro-admin " << command.Usage << "\n";
        return 2;
    }
    return command.Run(ctx);
}

TAdminArgs::TAdminArgs(const QStringList &args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            const int eq = a.indexOf(QLatin1Char('='));
            if (eq > 0) {
                // An "=" splits name and value: "--db=a.db" gives ("db", "a.db").
                FOptions.append({a.mid(2, eq - 2), a.mid(eq + 1)});
            } else if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"))) {
                FOptions.append({a.mid(2), args[i + 1]});
                ++i;
            } else {
                FOptions.append({a.mid(2), QString()});
            }
        } else {
            FPositional << a;
        }
    }
}

QString TAdminArgs::Value(const QString &name, const QString &fallback) const
{
    // The first occurrence wins when an option was given more than once.
    for (const auto &o : FOptions)
        if (o.first == name)
            return o.second;
    return fallback;
}

QStringList TAdminArgs::Values(const QString &name) const
{
    QStringList r;
    for (const auto &o : FOptions)
        if (o.first == name)
            r << o.second;
    return r;
}

bool TAdminArgs::Flag(const QString &name) const
{
    for (const auto &o : FOptions)
        if (o.first == name)
            return true;
    return false;
}

QStringList TAdminArgs::Unknown(const QStringList &known) const
{
    QStringList r;
    for (const auto &o : FOptions)
        if (!known.contains(o.first))
            r << o.first;
    return r;
}

// With --param a --param b --db x --db y and allowed {param}, the result is {db}; a third --db
// would still name db once.
QStringList TAdminArgs::Repeated(const QStringList &allowed) const
{
    QStringList seen, r;
    for (const auto &o : FOptions) {
        if (seen.contains(o.first) && !allowed.contains(o.first) && !r.contains(o.first))
            r << o.first;
        seen << o.first;
    }
    return r;
}
