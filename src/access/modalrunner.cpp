/*
 * Keeps one process-wide modal runner: RunModal calls it when one is set, otherwise the dialog's
 * own exec().
 */
#include "modalrunner.h"
#include <QDialog>

namespace {
TModalRunner &Runner()
{
    static TModalRunner runner;
    return runner;
}
} // namespace

void SetModalRunner(TModalRunner runner)
{
    Runner() = std::move(runner);
}

int RunModal(QDialog *dialog)
{
    if (Runner())
        return Runner()(dialog);
    return dialog->exec();
}
