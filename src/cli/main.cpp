/*
 * Chooses QGuiApplication only when argv[1] names a registered command with NeedsGui, because the
 * kind of application must be settled before it is constructed. In that case the offscreen
 * platform is set unless QT_QPA_PLATFORM is already given. The command named is run with the
 * remaining arguments. With no name or a help request the usage is printed and 0 returned; an
 * unknown name also prints the usage but returns 2.
 */
#include "audit/auditlog.h"
#include "db/admincommand.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

// kelvaro-admin: every sub-command is registered by the module that owns it.
int main(int argc, char *argv[])
{
    // The registry, sorted by name, which also orders the usage list.
    const QList<TAdminCommand> commands = TAdminCommands::All();
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    bool needsGui = false;
    for (const auto &c : commands)
        needsGui = needsGui || (c.Name == first && c.NeedsGui);
    if (needsGui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = needsGui ? std::make_unique<QGuiApplication>(argc, argv)
                                                     : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Drops the program name; the first argument left is the command name and the rest go to the
    // command.
    QStringList args = app->arguments().mid(1);
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    for (const auto &c : commands) {
        if (name == c.Name) {
            TAdminContext ctx{args, out, err};
            // The audit trail names the command that wrote.
            const TAuditSource source(QStringLiteral("kelvaro-admin ") + c.Name);
            const int rc = TAdminCommands::Run(c, ctx);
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
