// The main-window actions of the administrators' corrections and the professional-training dictionary.
#include "access/actionwindow.h"
#include "frmpriemkomis.h"
#include "frmproftraining.h"
#include "frmsuprovsite.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include <memory>

namespace {

// The three handlers are registered once during static initialization, with the bool serving only
// as the lambda's target. Each window goes through OpenActionWindow with rlAdmin alone, unlike the
// user counter, which also admits rlRector.
const bool registered = [] {
    TActionHandlers::Register(QStringLiteral("acPriemKomis"), [](QWidget *w) { OpenActionWindow<TfrmPriemKomis>(w, rlAdmin); });
    TActionHandlers::Register(QStringLiteral("actSuprovSite"), [](QWidget *w) { OpenActionWindow<TfrmSuprovSite>(w, rlAdmin); });
    // The action acDictionaryProfTraining opens TForm29.
    TActionHandlers::Register(QStringLiteral("acDictionaryProfTraining"), [](QWidget *w) { OpenActionWindow<TForm29>(w, rlAdmin); });
    return true;
}();

} // namespace
