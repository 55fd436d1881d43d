// The main-window actions of the manual ratings.
#include "access/actionwindow.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "frmmanualrating.h"
#include <memory>

namespace {
// Registers three main-window action names at static initialisation; each handler opens its window
// and passes the roles allowed to open it.
const bool registered = [] {
    TActionHandlers::Register(QStringLiteral("Action6"),
                              [](QWidget *w) { OpenActionWindow<TFormRejting_NPP>(w, rlHeadDepartment | rlDean | rlRector | rlUser); });
    // The department average and head rating windows are opened by the department head role only,
    // unlike Action6.
    TActionHandlers::Register(QStringLiteral("Action16"), [](QWidget *w) { OpenActionWindow<TFormRejting_SA>(w, rlHeadDepartment); });
    TActionHandlers::Register(QStringLiteral("Action17"), [](QWidget *w) { OpenActionWindow<TFormRejting_ZAV_KAF>(w, rlHeadDepartment); });
    return true;
}();
} // namespace
