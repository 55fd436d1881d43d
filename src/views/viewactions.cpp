// The main-window actions of the rating lists and views.
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "frmmanualrating.h"
#include "frmratinglist.h"
#include "frmratingsheet.h"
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

const TRoleSet kStaffListRoles = rlRespDepartment | rlRespFaculty | rlRespInstitute | rlHeadDepartment | rlDean | rlRector
    | rlAdmin | rlAdminNMV;
const TRoleSet kHeadListRoles = rlRespFaculty | rlRespInstitute | rlDean | rlRector | rlAdmin | rlAdminNMV;

const bool registered = [] {
    TActionHandlers::Register(QStringLiteral("Action12"), [](QWidget *w) { Open<TFormRejtingList>(w, kStaffListRoles); });
    TActionHandlers::Register(QStringLiteral("Action21"), [](QWidget *w) { Open<TFormR_ZK>(w, kHeadListRoles); });
    TActionHandlers::Register(QStringLiteral("Action19"),
                              [](QWidget *w) { Open<TFormRejting_View_Person>(w, rlHeadDepartment | rlUser); });
    TActionHandlers::Register(QStringLiteral("Action20"), [](QWidget *w) {
        Open<TFormRejting_View_Cafedra>(w, rlRespDepartment | rlRespFaculty | rlRespInstitute | rlHeadDepartment | rlDean | rlRector);
    });
    TActionHandlers::Register(QStringLiteral("Action1"), [](QWidget *w) {
        Open<TFormRejting_View_Facultet>(w, rlRespFaculty | rlRespInstitute | rlDean | rlRector);
    });
    TActionHandlers::Register(QStringLiteral("Action11"),
                              [](QWidget *w) { Open<TFormViewRejting>(w, rlRector | rlAdmin | rlAdminNMV); });
    TActionHandlers::Register(QStringLiteral("Action6"),
                              [](QWidget *w) { Open<TFormRejting_NPP>(w, rlHeadDepartment | rlDean | rlRector | rlUser); });
    TActionHandlers::Register(QStringLiteral("Action16"), [](QWidget *w) { Open<TFormRejting_SA>(w, rlHeadDepartment); });
    TActionHandlers::Register(QStringLiteral("Action17"), [](QWidget *w) { Open<TFormRejting_ZAV_KAF>(w, rlHeadDepartment); });
    return true;
}();

} // namespace
