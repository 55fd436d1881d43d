// Main-window actions served by the access windows.
#include "actionhandlers.h"
#include "frmregistration.h"
#include "login.h"
#include "loginprocess.h"
#include "modalrunner.h"
#include "ui/messagedialog.h"

namespace {
// "Реєстрація" of the main window: closed once the data-entry cut-off has passed.
void OpenRegistration(QWidget *mainWindow)
{
    const TCutOffChecks &cut = CutOffChecks();
    if (cut.DataEntryExpired && cut.DataEntryExpired()) {
        ShowMessageDialog(LoginTexts::RegistrationClosed(), mtWarning, {QStringLiteral("OK")}, mainWindow);
        return;
    }
    TfrmRegistration frm(mainWindow);
    if (mainWindow && !mainWindow->windowTitle().isEmpty())
        frm.setWindowTitle(mainWindow->windowTitle() + QStringLiteral(". ") + frm.windowTitle());
    RunModal(&frm);
}

const bool registered = TActionHandlers::Register(QStringLiteral("acUserRegistration"), OpenRegistration);
} // namespace
