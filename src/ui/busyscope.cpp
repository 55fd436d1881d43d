/*
 * Shows the waiting indicator while a scope is alive.
 */
#include "busyscope.h"
#include "infowindow.h"

TBusyScope::TBusyScope(const QString &text) { ShowInfo(text); }

TBusyScope::~TBusyScope() { HideInfo(); }

void TBusyScope::SetText(const QString &text) { ShowInfo(text); }
