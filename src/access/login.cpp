/*
 * Keeps the cut-off checks in one function-local static that SetCutOffChecks replaces whole. It
 * wraps the login dialog so its result sets the session flag, and CloseSession clears both session
 * flags and the person.
 */
#include "login.h"
#include "frmlogin.h"
#include "modalrunner.h"
#include "person.h"

namespace {
TCutOffChecks &Checks()
{
    static TCutOffChecks checks;
    return checks;
}
} // namespace

void SetCutOffChecks(TCutOffChecks checks)
{
    Checks() = std::move(checks);
}

const TCutOffChecks &CutOffChecks()
{
    return Checks();
}

bool ShowLoginDialog(QWidget *parent)
{
    TfrmLogin frm(parent);
    // With a parent titled "Main", the dialog becomes "Main. " followed by its own title; an
    // untitled or absent parent leaves it unchanged.
    if (parent && !parent->windowTitle().isEmpty())
        frm.setWindowTitle(parent->windowTitle() + QStringLiteral(". ") + frm.windowTitle());
    const bool ok = RunModal(&frm) == QDialog::Accepted;
    GetSession().SetActiveSeanse(ok);
    return ok;
}

void CloseSession()
{
    GetSession().SetActiveSeanse(false);
    GetSession().SetTime4Active(false);
    CurrentPerson().Clear();
}
