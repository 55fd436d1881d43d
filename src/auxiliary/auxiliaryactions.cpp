// The main-window action of the user counter.
#include "access/actionwindow.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "frmcountusers.h"
#include <memory>

namespace {
// Runs once during static initialization; the bool exists only so the registration has a variable
// to initialize. The counter window is opened with rlRector | rlAdmin.
const bool registered = [] {
    TActionHandlers::Register(QStringLiteral("acRepCountUser"),
                              [](QWidget *w) { OpenActionWindow<Tcount_users>(w, rlRector | rlAdmin); });
    return true;
}();
} // namespace
