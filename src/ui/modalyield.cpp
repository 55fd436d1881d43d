/*
 * Hides an informing window while any modal window of the program is shown and shows it again
 * afterwards. An application-wide event filter records each modal top-level window in a guarded
 * list when it is shown. It hides the owner when the list stops being empty and removes entries
 * when windows are hidden or destroyed.
 */
#include "modalyield.h"
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

TModalYield::TModalYield(QWidget *owner) : QObject(owner), FOwner(owner)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool TModalYield::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w == FOwner || !w->isWindow())
        return false;
    // Owner visibility is recorded only when the first modal appears, so nested modals restore the
    // state from before the first one; the owner's own show and hide are excluded above.
    if (event->type() == QEvent::Show && w->isModal()) {
        if (FModals.contains(w))
            return false;
        if (FModals.isEmpty()) {
            FOwnerWasVisible = FOwner->isVisible();
            FOwner->hide();
        }
        FModals << w;
        connect(w, &QObject::destroyed, this, [this, w] { Release(w); });
    } else if (event->type() == QEvent::Hide) {
        Release(w);
    }
    return false;
}

void TModalYield::Release(QWidget *modal)
{
    bool removed = false;
    for (qsizetype i = FModals.size() - 1; i >= 0; --i) {
        if (FModals.at(i).isNull() || FModals.at(i).data() == modal) {
            FModals.removeAt(i);
            removed = true;
        }
    }
    if (removed && FModals.isEmpty() && FOwnerWasVisible)
        FOwner->show();
}
