/*
 * Looks up the named command among all registered admin commands and runs it with string-backed
 * output and error streams. It hands back the exit code and, when asked, the captured text. An
 * unknown name stops the test through qFatal.
 */
#include "adminrun.h"
#include "db/admincommand.h"
#include <QtGlobal>

int RunAdminCommand(const QString &command, const QStringList &args, QString *out, QString *err)
{
    for (const TAdminCommand &c : TAdminCommands::All()) {
        if (c.Name != command)
            continue;
        QString o, e;
        QTextStream os(&o), es(&e);
        TAdminContext ctx{args, os, es};
        const int rc = TAdminCommands::Run(c, ctx);
        os.flush();
        es.flush();
        if (out)
            *out = o;
        if (err)
            *err = e;
        return rc;
    }
    qFatal("no command %s", qPrintable(command));
}
