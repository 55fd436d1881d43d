// The main-window actions of the survey, the norm computation, the norm viewer and the user counter.
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "frmcountusers.h"
#include "frmopall.h"
#include "frmopall2.h"
#include <memory>

namespace {
template <class T>
void Open(QWidget *mainWindow, TRoleSet roles)
{
    // The menus show these by role; the window checks the login's roles again.
    if (!RequireRoles(roles, mainWindow))
        return;
    std::unique_ptr<T> form(CreateForm<T>(mainWindow));
    RunModal(form.get());
}

// Every logged-in member of the staff may propose norms.
const TRoleSet kSurveyRoles = rlUser | rlHeadDepartment | rlDean | rlRector | rlRespDepartment | rlRespFaculty
    | rlRespInstitute | rlAdmin | rlAdminNMV | rlSuperUser4;

const bool registered = [] {
    TActionHandlers::Register(QStringLiteral("Action2"), [](QWidget *w) { Open<TFormOPALL>(w, kSurveyRoles); });
    TActionHandlers::Register(QStringLiteral("Action3"), [](QWidget *w) { Open<TFormOPALL_2>(w, rlAdmin); });
    TActionHandlers::Register(QStringLiteral("acAdministrate"), [](QWidget *w) { Open<TAdmin>(w, rlAdmin); });
    TActionHandlers::Register(QStringLiteral("acRepCountUser"),
                              [](QWidget *w) { Open<Tcount_users>(w, rlRector | rlAdmin); });
    return true;
}();
} // namespace
