#pragma once
// Every input and grid a screen reader meets has a name. Windows name what has no label where they
// build it; what stands beside a label is named from that label when its window is shown: the label
// whose buddy it is, or the label of its form-layout row (which then becomes its buddy, so the
// label's mnemonic reaches it too).
#include <QList>

class QWidget;

// True for the widgets that take input or show a grid, list or tree (not the parts inside another
// such widget, such as a drop-down's list or a table's header).
bool IsNamedInputKind(const QWidget *widget);
// Names the window's unnamed inputs from their labels; returns the reachable ones still unnamed.
QList<QWidget *> NameInputs(QWidget *window);
// The window's inputs a screen reader can reach (shown, or on another page of a stack or tab
// widget) without an accessible name (what NameInputs could not name).
QList<QWidget *> UnnamedInputs(QWidget *window);
// Runs NameInputs on every window when it is shown (installed once at start-up).
void InstallAccessibleNames();
