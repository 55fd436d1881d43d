// The main-window actions of the rating histograms.
#include "access/actionwindow.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "frmhistogram.h"
#include <memory>

namespace {
// Each role set is handed to OpenActionWindow with its form; the department set extends the
// faculty set with the two department roles.
const TRoleSet kUniversityRoles = rlRespInstitute | rlRector | rlAdmin | rlAdminNMV;
const TRoleSet kFacultyRoles = rlRespFaculty | rlRespInstitute | rlDean | rlRector | rlAdmin | rlAdminNMV;
const TRoleSet kDepartmentRoles = kFacultyRoles | rlRespDepartment | rlHeadDepartment;
const TRoleSet kAverageRoles = rlRector | rlAdmin | rlAdminNMV;

// Runs during static initialization, so the handlers exist before main; the role sets above are
// defined earlier in this file and so are already initialized when it runs.
const bool registered = [] {
    TActionHandlers::Register(QStringLiteral("Action13"), [](QWidget *w) { OpenActionWindow<TFormGrafOrnat>(w, kUniversityRoles); });
    TActionHandlers::Register(QStringLiteral("Action14"), [](QWidget *w) { OpenActionWindow<TFormGrafAll>(w, kFacultyRoles); });
    TActionHandlers::Register(QStringLiteral("Action15"), [](QWidget *w) { OpenActionWindow<TFormGrafCaf>(w, kDepartmentRoles); });
    TActionHandlers::Register(QStringLiteral("Action35"), [](QWidget *w) { OpenActionWindow<TForm_Gisogramu>(w, kAverageRoles); });
    return true;
}();
} // namespace
