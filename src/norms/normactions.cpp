// The main-window actions of the survey, the norm computation and the norm viewer.
#include "access/actionwindow.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "frmopall.h"
#include "frmopall2.h"
#include <memory>

namespace {
// Every logged-in member of the staff may propose norms.
const TRoleSet kSurveyRoles = rlUser | rlHeadDepartment | rlDean | rlRector | rlRespDepartment | rlRespFaculty
    | rlRespInstitute | rlAdmin | rlAdminNMV | rlSuperUser4;

const bool registered = [] {
    TActionHandlers::Register(QStringLiteral("Action2"), [](QWidget *w) { OpenActionWindow<TFormOPALL>(w, kSurveyRoles); });
    TActionHandlers::Register(QStringLiteral("Action3"), [](QWidget *w) { OpenActionWindow<TFormOPALL_2>(w, rlAdmin); });
    TActionHandlers::Register(QStringLiteral("acAdministrate"), [](QWidget *w) { OpenActionWindow<TAdmin>(w, rlAdmin); });
    return true;
}();
} // namespace
