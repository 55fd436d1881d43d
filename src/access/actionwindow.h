#pragma once
// How a main-window action opens its window: the menus show the action by role, and the login's
// roles are checked again here, whatever path reached it; then the window runs modally and is freed.
#include "modalrunner.h"
#include "person.h"
#include "ui/frmbase.h"
#include <memory>

template <class T>
void OpenActionWindow(QWidget *mainWindow, TRoleSet roles)
{
    if (!RequireRoles(roles, mainWindow))
        return;
    std::unique_ptr<T> form(CreateForm<T>(mainWindow));
    RunModal(form.get());
}
