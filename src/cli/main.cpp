#include "admincommand.h"
#include <QCoreApplication>
#include <cstdio>

namespace {
const TAdminCommand Commands[] = {
    {"sql", "sql --db FILE [--param NAME=VALUE]... \"STATEMENT\"", AdminSql},
};

int Usage(QTextStream &err)
{
    err << "kelvaro-admin: адміністрування бази даних Кельваро\n\nКоманди:\n";
    for (const auto &c : Commands)
        err << "  kelvaro-admin " << c.Usage << "\n";
    err.flush();
    return 2;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return Usage(err);
    const QString name = args.takeFirst();
    for (const auto &c : Commands) {
        if (name == QLatin1String(c.Name)) {
            TAdminContext ctx{args, out, err};
            const int rc = c.Run(ctx);
            out.flush();
            err.flush();
            return rc;
        }
    }
    err << "Невідома команда: " << name << "\n";
    return Usage(err);
}
