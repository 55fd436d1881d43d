// Main-window actions served by the personnel windows.
#include "frmeditperson.h"
#include "frmlinkperson.h"
#include "frmstavka.h"
#include "stafflists.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include <memory>

namespace {

// The window checks the roles captured at login before it opens, whatever path led to it.
template <class T>
void Open(TRoleSet roles, QWidget *mainWindow)
{
    if (!RequireRoles(roles, mainWindow))
        return;
    std::unique_ptr<T> form(CreateForm<T>(mainWindow));
    RunModal(form.get());
}

// roles: those the main window shows the action to.
template <class T>
void Register(const char *action, TRoleSet roles)
{
    TActionHandlers::Register(QString::fromLatin1(action), [roles](QWidget *w) { Open<T>(roles, w); });
}

const TRoleSet kCardRoles = rlUser | rlHeadDepartment | rlDean | rlRector | rlRespDepartment | rlRespFaculty
    | rlRespInstitute;

// The card always shows the signed-in person.
void OpenCard(QWidget *mainWindow)
{
    if (!RequireRoles(kCardRoles, mainWindow))
        return;
    std::unique_ptr<TFormEditPerson> form(CreateForm<TFormEditPerson>(CurrentPerson().FPersonID, mainWindow));
    RunModal(form.get());
}

const bool registered = [] {
    TActionHandlers::Register(QStringLiteral("acUserEdit"), OpenCard);
    Register<TFormDelete>("acUserDelete", rlAdmin);
    Register<TFormFind>("acAllowAccess", rlAdmin);
    Register<TFormFindActual>("acDiscardAccess", rlAdmin);
    Register<TFormFindEmployees>("Action52", rlAdmin | rlAdminNMV);
    Register<TFormEmployees>("Action38", rlRespDepartment | rlHeadDepartment);
    Register<TFormStavka>("Action39", rlRespDepartment | rlHeadDepartment);
    Register<TfrmStavkaKaf>("acStavkaKaf", rlAdmin);
    Register<TfrmLinkPerson>("actSenvit", rlAdmin);
    Register<TfrmLinkPersonNPP>("actSenvitNPP", rlAdmin);
    Register<TfrmLinkPersonSenvitRating>("acSenvitRationg", rlAdmin);
    return true;
}();

} // namespace
