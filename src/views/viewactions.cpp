// The main-window actions of the rating lists and views.
#include "access/actionwindow.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "frmratinglist.h"
#include "frmratingsheet.h"
#include <memory>

namespace {

// Roles that may open the staff rating list. The head list below is the same set without
// rlRespDepartment and rlHeadDepartment.
const TRoleSet kStaffListRoles = rlRespDepartment | rlRespFaculty | rlRespInstitute | rlHeadDepartment | rlDean | rlRector
    | rlAdmin | rlAdminNMV;
const TRoleSet kHeadListRoles = rlRespFaculty | rlRespInstitute | rlDean | rlRector | rlAdmin | rlAdminNMV;

// Registration runs once, while this file's statics are initialised. The bool only exists to make
// the lambda run. Each handler opens its window only for the role set it passes to
// OpenActionWindow.
const bool registered = [] {
    TActionHandlers::Register(QStringLiteral("Action12"), [](QWidget *w) { OpenActionWindow<TFormRejtingList>(w, kStaffListRoles); });
    TActionHandlers::Register(QStringLiteral("Action21"), [](QWidget *w) { OpenActionWindow<TFormR_ZK>(w, kHeadListRoles); });
    // The personal view is open to rlHeadDepartment and rlUser, while the department and faculty
    // views need a responsibility or management role.
    TActionHandlers::Register(QStringLiteral("Action19"),
                              [](QWidget *w) { OpenActionWindow<TFormRejting_View_Person>(w, rlHeadDepartment | rlUser); });
    TActionHandlers::Register(QStringLiteral("Action20"), [](QWidget *w) {
        OpenActionWindow<TFormRejting_View_Cafedra>(w, rlRespDepartment | rlRespFaculty | rlRespInstitute | rlHeadDepartment | rlDean | rlRector);
    });
    TActionHandlers::Register(QStringLiteral("Action1"), [](QWidget *w) {
        OpenActionWindow<TFormRejting_View_Facultet>(w, rlRespFaculty | rlRespInstitute | rlDean | rlRector);
    });
    TActionHandlers::Register(QStringLiteral("Action11"),
                              [](QWidget *w) { OpenActionWindow<TFormViewRejting>(w, rlRector | rlAdmin | rlAdminNMV); });
    return true;
}();

} // namespace
