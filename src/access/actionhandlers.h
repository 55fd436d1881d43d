#pragma once
// Main-window actions are declared by the shell (caption, shortcut, menus, role rules); the windows
// behind them live in the subsystems. A subsystem registers the handler of each action it serves
// from a static initialiser; the shell shows an action only when its handler is registered, so the
// menus never offer a window that does not exist.
#include <QString>
#include <functional>

class QWidget;

class TActionHandlers {
public:
    // mainWindow: the main window (parent for the opened window).
    using THandler = std::function<void(QWidget *mainWindow)>;
    static bool Register(const QString &actionName, THandler handler);
    static THandler Find(const QString &actionName);
    static bool Has(const QString &actionName) { return static_cast<bool>(Find(actionName)); }
};
