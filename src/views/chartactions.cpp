// The main-window actions of the rating histograms.
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "frmhistogram.h"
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

const TRoleSet kUniversityRoles = rlRespInstitute | rlRector | rlAdmin | rlAdminNMV;
const TRoleSet kFacultyRoles = rlRespFaculty | rlRespInstitute | rlDean | rlRector | rlAdmin | rlAdminNMV;
const TRoleSet kDepartmentRoles = kFacultyRoles | rlRespDepartment | rlHeadDepartment;
const TRoleSet kAverageRoles = rlRector | rlAdmin | rlAdminNMV;

const bool registered = [] {
    TActionHandlers::Register(QStringLiteral("Action13"), [](QWidget *w) { Open<TFormGrafOrnat>(w, kUniversityRoles); });
    TActionHandlers::Register(QStringLiteral("Action14"), [](QWidget *w) { Open<TFormGrafAll>(w, kFacultyRoles); });
    TActionHandlers::Register(QStringLiteral("Action15"), [](QWidget *w) { Open<TFormGrafCaf>(w, kDepartmentRoles); });
    TActionHandlers::Register(QStringLiteral("Action35"), [](QWidget *w) { Open<TForm_Gisogramu>(w, kAverageRoles); });
    return true;
}();
} // namespace
