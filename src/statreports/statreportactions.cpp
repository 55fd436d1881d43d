// The main-window actions of the statistical report windows.
#include "access/actionhandlers.h"
#include "access/actionwindow.h"
#include "frmstatreport.h"

namespace {
// kAdmins adds rlAdminNMV to rlAdmin, so the windows registered with it also open for that role.
// Those given kAdmin open for rlAdmin alone.
const TRoleSet kAdmins = rlAdmin | rlAdminNMV;
const TRoleSet kAdmin = rlAdmin;

// Registers the action name with a handler that opens window T for the given widget through
// OpenActionWindow. The roles are captured by value in the lambda.
template <class T>
void Reg(const char *action, TRoleSet roles)
{
    TActionHandlers::Register(QString::fromLatin1(action), [roles](QWidget *w) { OpenActionWindow<T>(w, roles); });
}

// Runs once, during dynamic initialisation of this file, so every action below is registered. The
// bool only exists to force the lambda to execute.
const bool registered = [] {
    Reg<TFormZvit1>("Action46", kAdmins);
    Reg<TFormZvit3>("Action48", kAdmins);
    Reg<TFormZvit5>("Action50", kAdmin);
    Reg<TFormZvit6>("Action51", kAdmins);
    Reg<TFormZvit10>("Action55", kAdmin);
    Reg<TFormZvit9>("Action56", kAdmin);
    Reg<TFormZvit11>("Action8", kAdmin);
    Reg<TFormZvit11_1>("Action9", kAdmin);
    Reg<TFormZvit12>("Action10", kAdmin);
    return true;
}();
} // namespace
