#pragma once
// The catalogue of the main window's actions and the one table of who may see and run them. The
// menus, tool bars and the guard that privileged windows run when they open all read it, so what a
// person sees and what they may run cannot drift apart.
#include "access/roles.h"
#include <QKeySequence>
#include <QList>
#include <QSet>
#include <QString>

class QWidget;

struct TActionDef {
    QString Name;
    QString Caption;
    QString MenuText; // when the menu item shows another text than the caption
    QKeySequence Shortcut;
    QString IconName; // freedesktop theme name
};

class TMainActions {
public:
    static const QList<TActionDef> &Catalogue();
    static const TActionDef *Find(const QString &name);

    // Menus, sub-menus and tool bars, with their member actions in order ("-" for a separator,
    // "menu:<name>" for a sub-menu).
    struct TContainer {
        QString Name;
        QString Caption;
        QStringList Items;
    };
    static const QList<TContainer> &MainMenu();   // top-level menus in order
    static const QList<TContainer> &SubMenus();   // sub-menus of the main menu
    static const QList<TContainer> &PopupMenu();  // the pop-up menu's sub-menus
    static const QList<TContainer> &PopupSubMenus();
    static const QList<TContainer> &ToolBars();   // in order: tbUser, tbGraph, tbRating, tbRatingList, tbWork

    // What every window shows before a login and after every login.
    static QSet<QString> BaseItems();
    // Actions, menus, tool bars and panel parts (btnRefreshRating, HeadFields) the role set shows
    // beyond the base items.
    static QSet<QString> RoleItems(TRoleSet roles);
    // True when an action may run for the role set: a base action or one the role set shows.
    static bool IsAllowed(const QString &actionName, TRoleSet roles);

    // Actions that are refused while the data-entry cut-off holds.
    static const QStringList &DataEntryActions();

    // True for the set roles of administrators and the empty sets (no personal rating).
    static bool IsSetRole(TRoleSet roles);
};

// The guard of privileged windows: runs when the window is opened and before each write, against
// the role set captured at login. A refusal shows a warning and returns false.
bool RequireAction(const QString &actionName, QWidget *parent = nullptr);

// The post caption under the greeting, from the role set, the leading position (group and
// position) and the post sub-type.
QString PostCaption(TRoleSet roles, int accessSubTypeExt, int accessExt, int postSubType);
// The caption of the current person.
QString GetPostCaption();
