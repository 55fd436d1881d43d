/*
 * Builds the main window from the action tables: one QAction per catalogue entry, then menus,
 * pop-up menus, tool bars, a client area with greeting, rating panel and log, and a four-panel
 * status bar. At start everything is hidden except the base items. After a successful login,
 * AfterLogin shows the base items plus the role's items, and only those a window can serve;
 * CloseSeanse returns to the start state. Every triggered action, shortcut and menu proxy ends in
 * RunAction. RunAction handles the shell actions itself and gates everything else by
 * RequireAction, the action's enabled state and CheckBeforeOpen, then opens a built-in dialog or
 * the registered handler. The Create steps must run in the order shown, because menus and bars
 * look up actions that CreateActions has already stored.
 */
#include "mainwindow.h"
#include "diagnostics/exceptionmanager.h"

#include "db/datapaths.h"
#include "cutoffs.h"
#include "dmglobal.h"
#include "helpwindow.h"
#include "mainactions.h"
#include "statusmsgform.h"
#include "time4form.h"
#include "access/actionhandlers.h"
#include "access/login.h"
#include "access/person.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/serverinfo.h"
#include "rating/ratingpanel.h"
#include "ui/connectorwindows.h"
#include "ui/formats.h"
#include "db/connector.h"
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Used as the window title and drawn faintly on the client background.
const QString DesignCaption = QStringLiteral("Кельваро");
// The first log line. It is written again on every login and logout so the log always starts from
// it.
const QString LogConnected = QStringLiteral("1. З’єднання із БД здійснилось успішно;");

// A function-local static holding the callable that shows the login. By default it opens the
// standard login dialog; SetLoginRunner can replace it, and the callable's bool result decides
// whether AfterLogin runs.
TfrmMain::TLoginRunner &LoginRunner()
{
    static TfrmMain::TLoginRunner runner = [](QWidget *parent) { return ShowLoginDialog(parent); };
    return runner;
}

// The client area's background: a soft gradient with the program's name, stretched to the window.
class TBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The font grows with the window height, with a floor of 20 px. For example, a height of 720
    // gives 40 px, while a height of 300 gives 16, raised to 20. The name is drawn bottom-left
    // with a 20 px inset, in a colour with alpha 40 so it stays faint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(226, 234, 244));
        p.fillRect(rect(), g);
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(qMax(20, height() / 18));
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(68, 102, 163, 40));
        p.drawText(rect().adjusted(20, 0, 0, -20), Qt::AlignLeft | Qt::AlignBottom, DesignCaption);
    }
};

} // namespace

// Passing an empty runner restores the default login dialog instead of leaving an empty callable.
void TfrmMain::SetLoginRunner(TLoginRunner runner)
{
    LoginRunner() = runner ? std::move(runner) : TLoginRunner([](QWidget *parent) { return ShowLoginDialog(parent); });
}

// Actions that the window itself serves. ApplyVisibility counts them as served even without a
// registered handler. Some of them, such as the cut-off dialogs and the system message, still pass
// through RequireAction in RunAction.
bool TfrmMain::IsShellAction(const QString &name)
{
    static const QSet<QString> shell = {
        QStringLiteral("acUserAuthorization"), QStringLiteral("acCloseSeanse"), QStringLiteral("acSystemMessage"),
        QStringLiteral("acTimeCH"), QStringLiteral("acTimeCHQuestion"), QStringLiteral("acTimeCHReg"),
        QStringLiteral("acHelp"), QStringLiteral("acAbout"), QStringLiteral("acExit"),
        QStringLiteral("acConnectToServer"), QStringLiteral("acConfigureConnection")};
    return shell.contains(name);
}

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent), TFormBase(this)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(DesignCaption);
    // Closing the window does not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The login consults the cut-offs kept in the main parameters.
    SetCutOffChecks({[] { return TTime4().IsExpired(); }, [] { return TRegTime4().IsExpired(); }});

    // Must come first: BuildMenu and CreateToolBars fetch actions from FActions by name and
    // silently skip any name not yet there.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateClientArea();
    CreateStatusBar();

    // F1 opens the help and Ctrl+Q connects anew even though no role shows their menu items.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // Calls OpenHelp directly, bypassing RunAction and its rights check.
    connect(help, &QShortcut::activated, this, [this] { OpenHelp(this); });
    auto *reconnect = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this);
    // Goes through RunAction, which handles acConnectToServer before any rights check.
    connect(reconnect, &QShortcut::activated, this, [this] { RunAction(QStringLiteral("acConnectToServer")); });

    // Window creation: base construction (caption), then everything hidden but the base actions.
    FormCreate();
    FTime4Active = false;
    FTime4QuestionActive = false;
    SetAllMenusVisible(this, false);
    ShowBaseActions();

    const QDate today = ServerDate();
    FStatusPanels[0]->setText(QStringLiteral("© Кельваро, 2008–%1").arg(today.isValid() ? today.year() : 2008));
    FStatusPanels[1]->setText(QStringLiteral("Версія - %1").arg(GetFileVersion(QCoreApplication::applicationFilePath())));
    FStatusPanels[3]->setText(QStringLiteral("Дата: ") + KelvaroFormats::FormatDate(today));
    // Shows the system message kept on the server. The message line stays hidden when that text is
    // blank.
    ChangeStatus(TStatusMessage(this).StatusMsg());
}

// Reports x64 when pointers are 8 bytes and x32 otherwise, next to the executable's file version.
QString TfrmMain::GetCaption() const
{
    const QString platform = sizeof(void *) == 8 ? QStringLiteral("x64") : QStringLiteral("x32");
    return QStringLiteral("%1 [Версія - %2] [%3]")
        .arg(DesignCaption, GetFileVersion(QCoreApplication::applicationFilePath()), platform);
}

// One QAction per catalogue entry, parented to the window and keyed by name in FActions.
// Triggering it calls RunAction with a copy of the name, so every path into an action meets the
// same checks.
void TfrmMain::CreateActions()
{
    for (const TActionDef &d : TMainActions::Catalogue()) {
        auto *a = new QAction(dmGlobal().Icon(d.IconName), d.Caption, this);
        a->setObjectName(d.Name);
        if (!d.Shortcut.isEmpty())
            a->setShortcut(d.Shortcut);
        const QString name = d.Name;
        connect(a, &QAction::triggered, this, [this, name] { RunAction(name); });
        FActions.insert(d.Name, a);
    }
}

// Builds a menu recursively from an item list. A "menu:" item looks up its items and caption by
// name in the given tables; an unknown sub-menu name yields an empty sub-menu with an empty
// caption. Plain names missing from FActions are skipped. Every sub-menu built here is stored in
// FMenus under its name.
QMenu *TfrmMain::BuildMenu(const QString &caption, const QStringList &items, const QHash<QString, QStringList> &subMenus,
                           const QHash<QString, QString> &subCaptions, QWidget *parent)
{
    auto *menu = new QMenu(caption, parent);
    for (const QString &item : items) {
        if (item == QLatin1String("-")) {
            menu->addSeparator();
        } else if (item.startsWith(QLatin1String("menu:"))) {
            // Strips the five-character "menu:" prefix, so "menu:miDataCalc" gives "miDataCalc".
            const QString sub = item.mid(5);
            QMenu *m = BuildMenu(subCaptions.value(sub), subMenus.value(sub), subMenus, subCaptions, menu);
            m->setObjectName(sub);
            // The menu action carries the sub-menu's name too, so visibility set by name on the
            // menu action hides or shows the whole sub-menu entry.
            m->menuAction()->setObjectName(sub);
            FMenus.insert(sub, m);
            menu->addMenu(m);
        } else if (QAction *a = FActions.value(item)) {
            // Only entries with MenuText get a proxy; all other actions are added to the menu
            // directly, so the same QAction may also sit on a tool bar.
            const TActionDef *d = TMainActions::Find(item);
            if (d && !d->MenuText.isEmpty()) {
                // The menu item shows another text than the action: a proxy that follows the action.
                auto *proxy = new QAction(a->icon(), d->MenuText, menu);
                proxy->setObjectName(QStringLiteral("mi_") + item);
                proxy->setShortcut(QKeySequence());
                connect(proxy, &QAction::triggered, a, &QAction::trigger);
                connect(a, &QAction::changed, proxy, [a, proxy] {
                    proxy->setVisible(a->isVisible());
                    proxy->setEnabled(a->isEnabled());
                });
                menu->addAction(proxy);
            } else {
                menu->addAction(a);
            }
        }
    }
    return menu;
}

// Builds the main menu bar and the pop-up menu, each resolving "menu:" items against its own
// sub-menu table. All top-level menus and sub-menus of both end up in FMenus, so their names must
// not collide.
void TfrmMain::CreateMenus()
{
    QHash<QString, QStringList> subs;
    QHash<QString, QString> subCaptions;
    for (const auto &c : TMainActions::SubMenus()) {
        subs.insert(c.Name, c.Items);
        subCaptions.insert(c.Name, c.Caption);
    }
    for (const auto &c : TMainActions::MainMenu()) {
        QMenu *m = BuildMenu(c.Caption, c.Items, subs, subCaptions, this);
        m->setObjectName(c.Name);
        m->menuAction()->setObjectName(c.Name);
        FMenus.insert(c.Name, m);
        menuBar()->addMenu(m);
    }
    QHash<QString, QStringList> psubs;
    QHash<QString, QString> psubCaptions;
    for (const auto &c : TMainActions::PopupSubMenus()) {
        psubs.insert(c.Name, c.Items);
        psubCaptions.insert(c.Name, c.Caption);
    }
    // The context menu of the client area. Its entries are the pop-up sub-menus, and ShowPopup
    // opens it.
    pMenu = new QMenu(this);
    pMenu->setObjectName(QStringLiteral("pMenu"));
    for (const auto &c : TMainActions::PopupMenu()) {
        QMenu *m = BuildMenu(c.Caption, c.Items, psubs, psubCaptions, pMenu);
        m->setObjectName(c.Name);
        m->menuAction()->setObjectName(c.Name);
        FMenus.insert(c.Name, m);
        pMenu->addMenu(m);
    }
}

// One tool bar per table entry, in table order. Actions missing from FActions are skipped.
void TfrmMain::CreateToolBars()
{
    for (const auto &c : TMainActions::ToolBars()) {
        auto *bar = new QToolBar(c.Caption, this);
        bar->setObjectName(c.Name);
        bar->setIconSize(QSize(TdmGlobal::SmallSize, TdmGlobal::SmallSize));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        for (const QString &item : c.Items)
            if (QAction *a = FActions.value(item))
                bar->addAction(a);
        // Stacked like the bands of a cool bar, so a long bar does not push the others off screen.
        if (!FBars.isEmpty())
            addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        FBars.insert(c.Name, bar);
    }
}

// Lays out the client area: a scrollable left column with greeting, post caption and rating panel;
// a fixed-width log panel on the right; and a message line at the bottom that appears only when
// there is a message.
void TfrmMain::CreateClientArea()
{
    auto *client = new TBackground(this);
    client->setObjectName(QStringLiteral("pnlClient"));
    // A right-click anywhere on the background opens the pop-up menu through ShowPopup.
    client->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(client, &QWidget::customContextMenuRequested, this, &TfrmMain::ShowPopup);

    lblUserInfo = new QLabel(client);
    lblUserInfo->setObjectName(QStringLiteral("lblUserInfo"));
    QFont uf(QStringLiteral("Tahoma"));
    uf.setPointSize(14);
    uf.setBold(true);
    lblUserInfo->setFont(uf);
    lblUserInfo->setWordWrap(true);
    lblPost = new QLabel(client);
    lblPost->setObjectName(QStringLiteral("lblPost"));
    QFont pf(QStringLiteral("Tahoma"));
    pf.setPointSize(11);
    lblPost->setFont(pf);
    lblPost->setWordWrap(true);
    // The greeting and post caption stay hidden until AfterLogin fills and shows them.
    lblUserInfo->hide();
    lblPost->hide();

    // The rating panel. AfterLogin decides its head fields, refresh button and contents;
    // CheckBeforeOpen reads its computed fields.
    FRating = new TRatingPanel(client);
    FRating->setObjectName(QStringLiteral("RatingPanel"));
    FRating->setMaximumWidth(640);

    auto *left = new QVBoxLayout;
    left->addWidget(lblUserInfo);
    left->addWidget(lblPost);
    left->addSpacing(8);
    auto *ratingRow = new QHBoxLayout;
    ratingRow->addWidget(FRating, 1);
    ratingRow->addStretch(0);
    left->addLayout(ratingRow);
    left->addStretch(1);

    // Right-hand log panel.
    auto *side = new QFrame(client);
    side->setObjectName(QStringLiteral("pnlLog"));
    side->setFixedWidth(248);
    side->setFrameShape(QFrame::StyledPanel);
    side->setAutoFillBackground(true);
    auto *title = new QLabel(QStringLiteral("   Рядок стану:"), side);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    memLog = new QPlainTextEdit(side);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    auto *picture = new QLabel(side);
    picture->setObjectName(QStringLiteral("imgLog"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(dmGlobal().Icon(QStringLiteral("x-office-spreadsheet")).pixmap(64, 64));
    auto *sl = new QVBoxLayout(side);
    sl->addWidget(title);
    sl->addWidget(memLog, 1);
    sl->addWidget(picture);

    // The greeting, the panel and the pie scroll when the screen is low (1366x768 with a head's
    // fields and every tool bar), so the window never needs more height than the screen has.
    auto *leftHost = new QWidget;
    leftHost->setObjectName(QStringLiteral("pnlRatingHost"));
    leftHost->setLayout(left);
    auto *scroll = new QScrollArea(client);
    scroll->setObjectName(QStringLiteral("sbRating"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(leftHost);
    // Both the viewport and its widget are left unfilled, so the painted gradient shows through
    // the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    leftHost->setAutoFillBackground(false);
    auto *body = new QHBoxLayout;
    body->addWidget(scroll, 1);
    body->addWidget(side);

    // Bottom message line.
    pnlMsgStatus = new QFrame(client);
    pnlMsgStatus->setObjectName(QStringLiteral("pnlMsgStatus"));
    auto *msgCaption = new QLabel(QStringLiteral("Повідомлення: "), pnlMsgStatus);
    QFont mf = msgCaption->font();
    mf.setBold(true);
    msgCaption->setFont(mf);
    lblInfo = new QLabel(pnlMsgStatus);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    QPalette ip = lblInfo->palette();
    ip.setColor(QPalette::WindowText, QColor(192, 57, 43));
    lblInfo->setPalette(ip);
    auto *ml = new QHBoxLayout(pnlMsgStatus);
    ml->addWidget(msgCaption);
    ml->addWidget(lblInfo, 1);
    pnlMsgStatus->hide();

    auto *root = new QVBoxLayout(client);
    root->addLayout(body, 1);
    root->addWidget(pnlMsgStatus);
    setCentralWidget(client);
}

// Four status panels with minimum widths of 200, 90 and 400 px. The last one has no minimum and
// takes the remaining width through stretch 1. The constructor and later steps write panels 0, 1
// and 3 by index.
void TfrmMain::CreateStatusBar()
{
    const int widths[] = {200, 90, 400, 0};
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(statusBar());
        l->setObjectName(QStringLiteral("stBarPanel%1").arg(i));
        if (widths[i] > 0)
            l->setMinimumWidth(widths[i]);
        if (i == 1)
            l->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(l, i == 3 ? 1 : 0);
        FStatusPanels << l;
    }
}

// Walks every action, menu and tool bar under the form. Separators are skipped, so they keep their
// state. A value is set only where it differs, which avoids extra changed signals that would
// otherwise re-sync every menu proxy.
void SetAllMenusVisible(QWidget *form, bool visible)
{
    for (QAction *a : form->findChildren<QAction *>())
        if (!a->isSeparator() && a->isVisible() != visible)
            a->setVisible(visible);
    for (QMenu *m : form->findChildren<QMenu *>())
        if (m->menuAction()->isVisible() != visible)
            m->menuAction()->setVisible(visible);
    for (QToolBar *t : form->findChildren<QToolBar *>())
        if (t->isVisibleTo(form) != visible)
            t->setVisible(visible);
}

// Shows an action only when the item set names it and it can actually run: either a shell action
// or one with a registered handler. Sub-menus are decided before the menus that contain them,
// because a parent's check counts the sub-menu's menu action among its visible entries.
void TfrmMain::ApplyVisibility(const QSet<QString> &items)
{
    // An action is offered when the role set shows it and a window serves it.
    for (auto it = FActions.cbegin(); it != FActions.cend(); ++it) {
        const bool served = IsShellAction(it.key()) || TActionHandlers::Has(it.key());
        it.value()->setVisible(items.contains(it.key()) && served);
    }
    // A menu or bar the role set shows stays hidden while none of its actions is offered.
    auto hasVisible = [](const QList<QAction *> &actions) {
        for (QAction *a : actions)
            if (!a->isSeparator() && a->isVisible())
                return true;
        return false;
    };
    for (const QString &sub : {QStringLiteral("miUserDelete"), QStringLiteral("miGraphRating"),
                               QStringLiteral("miDataCalc"), QStringLiteral("pmUserDelete")}) {
        QMenu *m = FMenus.value(sub);
        // Pop-up sub-menus ignore the item set and show whenever any action inside is visible.
        // Main-menu sub-menus also need their own name in the set.
        const bool shown = sub.startsWith(QLatin1String("pm")) || items.contains(sub);
        m->menuAction()->setVisible(shown && hasVisible(m->actions()));
    }
    // A top-level menu named in the set still hides when all its entries are hidden. For example,
    // a role granted miData without Action2 or the data sub-menu gets no "Дані" menu.
    for (const auto &c : TMainActions::MainMenu()) {
        QMenu *m = FMenus.value(c.Name);
        m->menuAction()->setVisible(items.contains(c.Name) && hasVisible(m->actions()));
    }
    // Pop-up menus are not listed in RoleItems, so only their contents decide their visibility.
    for (const auto &c : TMainActions::PopupMenu()) {
        QMenu *m = FMenus.value(c.Name);
        m->menuAction()->setVisible(hasVisible(m->actions()));
    }
    // A tool bar named in the set is hidden when none of its actions is visible.
    for (auto it = FBars.cbegin(); it != FBars.cend(); ++it)
        it.value()->setVisible(items.contains(it.key()) && hasVisible(it.value()->actions()));
}

// Makes each base item visible, looking the name up first as an action, then a menu, then a tool
// bar. It also forces the pop-up user menu on, enables login and disables ending the session.
// AfterLogin calls it after ApplyVisibility and then swaps those two enabled states.
void TfrmMain::ShowBaseActions()
{
    for (const QString &name : TMainActions::BaseItems()) {
        if (QAction *a = FActions.value(name))
            a->setVisible(true);
        else if (QMenu *m = FMenus.value(name))
            m->menuAction()->setVisible(true);
        else if (QToolBar *t = FBars.value(name))
            t->setVisible(true);
    }
    FMenus.value(QStringLiteral("pmUser"))->menuAction()->setVisible(true);
    FActions.value(QStringLiteral("acUserAuthorization"))->setEnabled(true);
    FActions.value(QStringLiteral("acCloseSeanse"))->setEnabled(false);
}

// Whitespace-only text counts as empty and hides the message line.
void TfrmMain::ChangeStatus(const QString &text)
{
    lblInfo->setText(text);
    pnlMsgStatus->setVisible(!text.trimmed().isEmpty());
}

// Passing true enables the data-entry actions and false disables them. Only the enabled state
// changes, and RunAction silently refuses a disabled action whichever path triggered it.
void TfrmMain::SetLockTime4(bool value)
{
    for (const QString &name : TMainActions::DataEntryActions())
        if (QAction *a = FActions.value(name))
            a->setEnabled(value);
}

// Returns, in sorted order, the names of actions a person can actually reach. An action qualifies
// only when it is visible and sits in a visible tool bar or in a menu whose chain of menu actions
// is visible. The chain stops at the pop-up menu, or at the window for menu-bar menus, since the
// window is not a QMenu. An action shown only through its proxy counts while that proxy is
// visible.
QStringList TfrmMain::VisibleActionNames() const
{
    QStringList names;
    for (auto it = FActions.cbegin(); it != FActions.cend(); ++it) {
        QAction *a = it.value();
        if (!a->isVisible())
            continue;
        bool reachable = false;
        QList<QObject *> carriers = a->associatedObjects();
        if (const QAction *proxy = findChild<QAction *>(QStringLiteral("mi_") + it.key()); proxy && proxy->isVisible())
            carriers += proxy->associatedObjects();
        for (QObject *o : carriers) {
            if (auto *m = qobject_cast<QMenu *>(o)) {
                // Reachable through a chain of visible menus up to the menu bar or the pop-up menu.
                QMenu *cur = m;
                bool ok = true;
                while (cur && cur != pMenu) {
                    if (!cur->menuAction()->isVisible()) {
                        ok = false;
                        break;
                    }
                    cur = qobject_cast<QMenu *>(cur->parentWidget());
                }
                reachable = reachable || ok;
            } else if (auto *t = qobject_cast<QToolBar *>(o)) {
                reachable = reachable || t->isVisibleTo(const_cast<TfrmMain *>(this));
            }
        }
        if (reachable)
            names << it.key();
    }
    names.sort();
    return names;
}

// Acts once, on the first show that the program itself requested. FirstShow is queued with a zero
// timer, so it runs from the event loop after the window has appeared.
void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (FFirstShown || event->spontaneous())
        return;
    FFirstShown = true;
    FormShow();
    QTimer::singleShot(0, this, [this] { FirstShow(); });
}

// Refuses to run when the server date is invalid or not after the fixed early date in code. It
// closes with FExitConfirmed set, so no exit question is asked. Otherwise it computes the current
// and previous teaching years and opens the login when no session is active.
bool TfrmMain::FirstShow()
{
    const QDate today = ServerDate();
    if (!today.isValid() || today <= QDate(2008, 9, 1)) {
        ShowMessageDialog(QStringLiteral("Помилка! У Вас на комп’ютері системна дата не відповідає сьогоденню,\n\r"
                                         "виправте цю помилку. Програма зараз буде закрита!!!"),
                          mtError, {QStringLiteral("OK")}, this);
        FExitConfirmed = true;
        close();
        return false;
    }
    FCurrentTeachYear = TPeriodGenerator::PeriodFor(today);
    FPreviousTeachYear = TPeriodGenerator::PreviousPeriod(FCurrentTeachYear);
    if (!GetSession().ActiveSeanse())
        RunAction(QStringLiteral("acUserAuthorization"));
    return true;
}

// An active session is ended only after the person agrees; declining leaves it running and opens
// no login. AfterLogin runs only when the login callable returns true and a session is then
// active.
void TfrmMain::acUserAuthorizationExecute()
{
    if (GetSession().ActiveSeanse()) {
        if (!AskYesNo(QStringLiteral("Завершити поточний сеанс роботи?"), this))
            return;
        CloseSeanse();
    }
    // A new login sees today's date and teaching year, not those of the program's start.
    RefreshServerDate();
    const bool ok = LoginRunner()(this);
    if (ok && GetSession().ActiveSeanse())
        AfterLogin();
}

// Switches the window to the logged-in state. It refreshes the teaching years and the date from
// the server, writes the log and greeting, applies the visibility for the base plus role items,
// sets up the rating panel, and applies the data-entry cut-off.
void TfrmMain::AfterLogin()
{
    const TPerson &person = CurrentPerson();
    const TRoleSet roles = person.AccessType;
    FTime4Active = GetSession().Time4Active();
    // The poll cut-off flag is cleared for the new session; CheckBeforeOpen sets it again when the
    // poll cut-off is met.
    FTime4QuestionActive = false;
    const QDate today = ServerDate();
    if (today.isValid()) {
        FCurrentTeachYear = TPeriodGenerator::PeriodFor(today);
        FPreviousTeachYear = TPeriodGenerator::PreviousPeriod(FCurrentTeachYear);
        FStatusPanels[3]->setText(QStringLiteral("Дата: ") + KelvaroFormats::FormatDate(today));
    }

    memLog->setPlainText(LogConnected);
    memLog->appendPlainText(QStringLiteral("2. Авторизація здійснилась успішно;"));
    memLog->appendPlainText(QStringLiteral("3. Сеанс розпочато;"));
    lblUserInfo->setText(
        QStringLiteral("Вітаємо, %1 %2 %3").arg(person.FLastName, person.FFirstName, person.FMiddleName));
    lblUserInfo->show();
    lblPost->show();

    // The same combined set drives both the actions and the panel parts such as HeadFields and
    // btnRefreshRating.
    const QSet<QString> items = TMainActions::BaseItems() | TMainActions::RoleItems(roles);
    ApplyVisibility(items);
    ShowBaseActions();
    FActions.value(QStringLiteral("acUserAuthorization"))->setEnabled(false);
    FActions.value(QStringLiteral("acCloseSeanse"))->setEnabled(true);

    FRating->SetHeadFieldsVisible(items.contains(QStringLiteral("HeadFields")));
    FRating->SetRefreshButtonVisible(items.contains(QStringLiteral("btnRefreshRating")));
    // Exact administrator sets and empty sets have no personal rating, so the rating panel's
    // second part and its chart are hidden. Data entry is never locked for them.
    if (TMainActions::IsSetRole(roles)) {
        FRating->Panel2()->hide();
        FRating->Chart1()->hide();
        if (roles == TRoleSet(rlAdmin))
            lblPost->setText(QStringLiteral("Адміністратор АІС Кельваро"));
        else if (roles == TRoleSet(rlAdminNMV))
            lblPost->setText(QStringLiteral("Адміністратор НМВ"));
        else
            lblPost->clear();
        SetLockTime4(true);
        KeepOnScreen();
        return;
    }
    // A rating-panel failure is shown as a warning, and the login still completes with the lock
    // and post caption applied.
    try {
        FRating->PanelView();
        FRating->GraphActive();
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // While the session reports the cut-off as active, the data-entry actions are disabled.
    SetLockTime4(!FTime4Active);
    lblPost->setText(GetPostCaption());
    KeepOnScreen();
}

// Acts only on a visible, normal window. The inner size is capped to the free area minus the
// frame, which is then clamped into that area. For example, with a 1366x728 free area, a 16x39
// frame and an 1400x800 window, the result is 1350x689. The qMax keeps the allowed range valid
// when the window is still wider than the screen.
void TfrmMain::KeepOnScreen()
{
    // A login shows more (tool bars, the head's fields, the pie): a window that is not maximized is
    // moved and shrunk back into the screen's free area.
    const QScreen *s = screen();
    if (!s || !isVisible() || isMaximized() || isFullScreen())
        return;
    const QRect avail = s->availableGeometry();
    const QRect frame = frameGeometry(), inner = geometry();
    const int extraW = frame.width() - inner.width(), extraH = frame.height() - inner.height();
    const QSize size(qMin(inner.width(), avail.width() - extraW), qMin(inner.height(), avail.height() - extraH));
    resize(size.expandedTo(minimumSizeHint()).boundedTo(QSize(avail.width() - extraW, avail.height() - extraH)));
    const QRect now = frameGeometry();
    move(qBound(avail.left(), now.left(), qMax(avail.left(), avail.right() + 1 - now.width())),
         qBound(avail.top(), now.top(), qMax(avail.top(), avail.bottom() + 1 - now.height())));
}

// Ends the server session, then resets the interface to the pre-login state. The data-entry
// actions are re-enabled and the base items shown again.
void TfrmMain::CloseSeanse()
{
    CloseSession();
    lblPost->clear();
    lblPost->hide();
    lblUserInfo->clear();
    lblUserInfo->hide();
    FRating->Panel2()->hide();
    FRating->Chart1()->hide();
    memLog->setPlainText(LogConnected);
    FTime4Active = false;
    FTime4QuestionActive = false;
    SetAllMenusVisible(this, false);
    SetLockTime4(true);
    ShowBaseActions();
}

// Per-action checks that run after the rights check. Action6 is refused only when all three
// direction coefficients are blank. Action16 needs the staff rating. Action17 needs both the staff
// rating and the department rating. Registration is refused after its cut-off.
bool TfrmMain::CheckBeforeOpen(const QString &name)
{
    auto empty = [this](const char *field) { return FRating->FieldText(QString::fromLatin1(field)).trimmed().isEmpty(); };
    if (name == QLatin1String("Action6") && empty("fc_edtRnm") && empty("fc_edtRni") && empty("fc_edtRov")) {
        ShowWarning(QStringLiteral("Не обраховані усі коефіцієнти виконання за напрямом, підрахунок рейтингу неможливо!"), this);
        return false;
    }
    if (name == QLatin1String("Action16") && empty("fc_edtRnpp")) {
        ShowWarning(QStringLiteral("Не обрахований рейтинг НПП, підрахунок середнього значення рейтингів кафедри неможливо!"), this);
        return false;
    }
    if (name == QLatin1String("Action17") && (empty("fc_edtRnpp") || empty("fc_edtRkaf"))) {
        ShowWarning(QStringLiteral("Не обрахований рейтинг НПП, підрахунок рейтингу завідувача кафедри неможливо!"), this);
        return false;
    }
    if (name == QLatin1String("acUserRegistration") && TTime4(this).IsExpired()) {
        ShowWarning(CutOffTexts::Registration, this);
        return false;
    }
    // Once the poll cut-off is met, AccessType becomes rlNone for the rest of the session. This
    // affects GetPostCaption and anything else that reads AccessType, while RequireAction keeps
    // checking LoginAccessType.
    if (name == QLatin1String("Action2") && TPollTime4(this).IsExpired()) {
        ShowWarning(CutOffTexts::Poll, this);
        FTime4QuestionActive = true;
        // For every later check of this session; the rights captured at login stay as they were.
        CurrentPerson().AccessType = rlNone;
        return false;
    }
    return true;
}

// The single entry point of every action. Login, exit, about, help, connecting and ending the
// session are handled before any rights check. All other actions must pass RequireAction, be
// enabled, and pass CheckBeforeOpen, then open their dialog or registered handler.
void TfrmMain::RunAction(const QString &name)
{
    try {
        if (name == QLatin1String("acUserAuthorization"))
            return acUserAuthorizationExecute();
        if (name == QLatin1String("acExit"))
            return AskExit();
        if (name == QLatin1String("acAbout"))
            return ShowAbout(this);
        if (name == QLatin1String("acHelp")) {
            OpenHelp(this);
            return;
        }
        if (name == QLatin1String("acConnectToServer"))
            return ConnectToServerExecute();
        if (name == QLatin1String("acCloseSeanse")) {
            if (GetSession().ActiveSeanse())
                CloseSeanse();
            return;
        }
        // Everything else needs the rights captured at login, whatever path reached it.
        if (!RequireAction(name, this))
            return;
        // A disabled action is refused without a message. This is what makes the data-entry
        // cut-off hold even when a name reaches RunAction by another path.
        const QAction *a = FActions.value(name);
        if (a && !a->isEnabled())
            return;
        if (!CheckBeforeOpen(name))
            return;
        if (name == QLatin1String("acSystemMessage"))
            return TfrmStatusMsg::Execute(this, [this](const QString &text) { ChangeStatus(text); });
        if (name == QLatin1String("acTimeCH"))
            return TfrmTime4::Execute(this, ttTime4);
        if (name == QLatin1String("acTimeCHQuestion"))
            return TfrmTime4::Execute(this, ttPollTime4P);
        if (name == QLatin1String("acTimeCHReg"))
            return TfrmTime4::Execute(this, ttTime4Reg);
        if (name == QLatin1String("acConfigureConnection")) {
            ChangeConnectionSettings(this);
            return;
        }
        // A name with no built-in dialog and no registered handler does nothing.
        if (const TActionHandlers::THandler handler = TActionHandlers::Find(name))
            handler(this);
    } catch (const std::exception &e) {
        // Whatever the window of the action did not handle itself goes to the exception manager.
        HandleException(e, this);
    }
}

// Sets FExitConfirmed so closeEvent does not ask a second time.
void TfrmMain::AskExit()
{
    if (!AskYesNo(QStringLiteral("Ви дійсно бажаєте вийти із програми?"), this))
        return;
    FExitConfirmed = true;
    close();
}

namespace {
// While set, closeEvent closes without asking; SetSessionEnding controls it.
bool gSessionEnding = false;
}

void TfrmMain::SetSessionEnding(bool ending)
{
    gSessionEnding = ending;
}

bool TfrmMain::SessionEnding()
{
    return gSessionEnding;
}

// Asks before closing unless the exit was already confirmed or the session is ending.
// FExitConfirmed is cleared again so the next close asks afresh. The help window is closed along
// with this one.
void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!FExitConfirmed && !gSessionEnding && !AskYesNo(QStringLiteral("Ви дійсно бажаєте вийти із програми?"), this)) {
        event->ignore();
        return;
    }
    FExitConfirmed = false;
    if (TfrmHelp *help = TfrmHelp::Current())
        help->close();
    QMainWindow::closeEvent(event);
}

// Ends an active session first, but only with consent. If no connection exists afterwards, a
// warning is shown. The date and system message are reloaded only when ConnectToServer returned
// true; a false result with a connection still up leaves them as they were.
void TfrmMain::ConnectToServerExecute()
{
    if (GetSession().ActiveSeanse()) {
        if (!AskYesNo(QStringLiteral("Завершити поточний сеанс роботи?"), this))
            return;
        CloseSeanse();
    }
    const bool connected = Connector().ConnectToServer();
    if (!Connector().isConnected()) {
        ShowWarning(QStringLiteral("З’єднання з сервером немає. Підключіться ще раз (\"З’єднування із сервером\", Ctrl+Q)."), this);
        return;
    }
    if (connected) {
        // Another server may keep another date and another system message.
        RefreshServerDate();
        const QDate today = ServerDate();
        FStatusPanels[3]->setText(QStringLiteral("Дата: ") + KelvaroFormats::FormatDate(today));
        ChangeStatus(TStatusMessage(this).StatusMsg());
    }
}

// Escape without modifiers asks to exit; every other key goes to the base class.
void TfrmMain::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        AskExit();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// The position arrives in the sending widget's coordinates and is mapped to global coordinates for
// the pop-up menu.
void TfrmMain::ShowPopup(const QPoint &pos)
{
    if (auto *w = qobject_cast<QWidget *>(sender()))
        pMenu->popup(w->mapToGlobal(pos));
}

QString TfrmMain::HelpFile() { return TfrmHelp::HelpFile(); }

bool TfrmMain::OpenHelp(QWidget *parent) { return TfrmHelp::Open(parent); }
