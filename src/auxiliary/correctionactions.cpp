// The main-window actions of the administrators' corrections and the professional-training dictionary.
#include "frmpriemkomis.h"
#include "frmproftraining.h"
#include "frmsuprovsite.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include <memory>

namespace {

template <class T>
void Open(QWidget *mainWindow)
{
    // The menus show these to administrators; the window checks the login's roles again.
    if (!RequireRoles(rlAdmin, mainWindow))
        return;
    std::unique_ptr<T> form(CreateForm<T>(mainWindow));
    RunModal(form.get());
}

const bool registered = [] {
    TActionHandlers::Register(QStringLiteral("acPriemKomis"), [](QWidget *w) { Open<TfrmPriemKomis>(w); });
    TActionHandlers::Register(QStringLiteral("actSuprovSite"), [](QWidget *w) { Open<TfrmSuprovSite>(w); });
    TActionHandlers::Register(QStringLiteral("acDictionaryProfTraining"), [](QWidget *w) { Open<TForm29>(w); });
    return true;
}();

} // namespace
