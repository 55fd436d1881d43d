#pragma once
// Windows that only inform (the splash, the busy window) must never cover a window that waits for
// input. A TModalYield steps its owner aside while any modal window of the program is shown and
// brings it back when the last one has gone.
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

class TModalYield : public QObject {
    Q_OBJECT
public:
    // owner: the informing window; it becomes the parent of this object.
    explicit TModalYield(QWidget *owner);
    // True while the owner is hidden for a modal window.
    bool Yielding() const { return !FModals.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Release(QWidget *modal);

    QWidget *FOwner;
    QList<QPointer<QWidget>> FModals;
    bool FOwnerWasVisible = false;
};
