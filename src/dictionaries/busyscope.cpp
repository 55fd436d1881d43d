#include "busyscope.h"
#include <QCursor>
#include <QGuiApplication>

// The shared busy window does not exist below the shell yet; until it does, the wait cursor is the
// indicator and the text is not shown.
TBusyScope::TBusyScope(const QString &text)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SetText(text);
}

TBusyScope::~TBusyScope() { QGuiApplication::restoreOverrideCursor(); }

void TBusyScope::SetText(const QString &) {}
