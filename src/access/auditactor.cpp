// The audit trail records who writes: the logged-in person and the window in front. The data layer
// below knows neither, so the session installs where they come from.
#include "audit/auditlog.h"
#include "person.h"
#include <QApplication>
#include <QWidget>

namespace {

const bool installed = [] {
    SetAuditActorProvider([] {
        TAuditActor actor;
        const TPerson &p = CurrentPerson();
        actor.Login = p.FLogin;
        actor.PersonId = p.FPersonID;
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                w = QApplication::activeWindow();
            if (w)
                actor.Source = QString::fromLatin1(w->metaObject()->className());
        }
        return actor;
    });
    return true;
}();

} // namespace
