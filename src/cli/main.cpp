#include "db/admincommand.h"
#include <QCoreApplication>

// kelvaro-admin: every sub-command is registered by the module that owns it.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    const QList<TAdminCommand> commands = TAdminCommands::All();
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    for (const auto &c : commands) {
        if (name == c.Name) {
            TAdminContext ctx{args, out, err};
            const int rc = c.Run(ctx);
            out.flush();
            err.flush();
            return rc;
        }
    }
    if (!name.isEmpty() && name != QLatin1String("help") && name != QLatin1String("--help"))
        err << "Невідома команда: " << name << "\n";
    err << "kelvaro-admin: адміністрування бази даних Кельваро\n\nКоманди:\n";
    for (const auto &c : commands)
        err << "  kelvaro-admin " << c.Usage << "\n";
    return name.isEmpty() || name == QLatin1String("help") || name == QLatin1String("--help") ? 0 : 2;
}
