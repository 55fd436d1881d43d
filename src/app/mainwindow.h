#pragma once
// The main window: menus, pop-up menu, tool bars and the status line whose actions follow the
// logged-in person's role set, the log panel, the rating panel, and the system message line.
#include "access/roles.h"
#include "ui/frmbase.h"
#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class TRatingPanel;

class TfrmMain : public QMainWindow, public TFormBase {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    QString GetCaption() const override;

    // The message line at the bottom: shown only while the trimmed text is not empty.
    void ChangeStatus(const QString &text);
    // Menu "Користувач" with login and session close, tool bar tbUser, menu "Допомога" with
    // "Про програму" and "Вихід".
    void ShowBaseActions();
    // Enables (true) or disables (false) the data-entry actions.
    void SetLockTime4(bool value);

    // The login action; returns after the login window closed.
    void acUserAuthorizationExecute();
    // Ends the session and returns the window to its state before any login.
    void CloseSeanse();
    // Runs an action by name through the guard and the checks it makes before its window opens.
    void RunAction(const QString &name);
    // The first showing: server date check, teaching years, the login when no session is active.
    // False when the server date is wrong and the window is being closed.
    bool FirstShow();

    QAction *Action(const QString &name) const { return FActions.value(name); }
    QMenu *Menu(const QString &name) const { return FMenus.value(name); }
    QToolBar *ToolBar(const QString &name) const { return FBars.value(name); }
    // Names of the actions a person can see now (visible, in a visible menu or bar; some may be disabled).
    QStringList VisibleActionNames() const;

    bool Time4Active() const { return FTime4Active; }
    bool Time4QuestionActive() const { return FTime4QuestionActive; }
    QString CurrentTeachYear() const { return FCurrentTeachYear; }
    QString PreviousTeachYear() const { return FPreviousTeachYear; }
    QPlainTextEdit *Log() const { return memLog; }
    QLabel *UserInfoLabel() const { return lblUserInfo; }
    QLabel *PostLabel() const { return lblPost; }
    QWidget *MessagePanel() const { return pnlMsgStatus; }
    QLabel *StatusPanel(int index) const { return FStatusPanels.value(index); }
    TRatingPanel *RatingPanel() const { return FRating; }

    // Test seam: what the login action shows instead of the login window.
    using TLoginRunner = std::function<bool(QWidget *)>;
    static void SetLoginRunner(TLoginRunner runner);

    // Shell actions the main window serves itself; the rest come from the handler registry.
    static bool IsShellAction(const QString &name);
    // "Довідка": the help window over the shipped pages.
    static bool OpenHelp(QWidget *parent);
    static QString HelpFile();
    // "З’єднування із сервером": ends the session when the person agrees, then connects anew.
    void ConnectToServerExecute();
    // The desktop session is ending (a termination signal, the session manager's quit): closing
    // asks nothing, as nobody may be there to answer.
    static void SetSessionEnding(bool ending);
    static bool SessionEnding();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Closing by the window manager (Alt+F4, the title bar) asks as "Вихід" does.
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateClientArea();
    void CreateStatusBar();
    void ApplyVisibility(const QSet<QString> &items);
    void AfterLogin();
    // Keeps a window that is not maximized inside the screen's free area.
    void KeepOnScreen();
    void AskExit();
    bool CheckBeforeOpen(const QString &name);
    void ShowPopup(const QPoint &pos);
    QMenu *BuildMenu(const QString &caption, const QStringList &items, const QHash<QString, QStringList> &subMenus,
                     const QHash<QString, QString> &subCaptions, QWidget *parent);

    QHash<QString, QAction *> FActions;
    QHash<QString, QMenu *> FMenus;
    QHash<QString, QToolBar *> FBars;
    QList<QLabel *> FStatusPanels;
    QMenu *pMenu = nullptr;
    QPlainTextEdit *memLog = nullptr;
    QLabel *lblUserInfo = nullptr;
    QLabel *lblPost = nullptr;
    QWidget *pnlMsgStatus = nullptr;
    QLabel *lblInfo = nullptr;
    TRatingPanel *FRating = nullptr;
    bool FTime4Active = false;
    bool FTime4QuestionActive = false;
    bool FFirstShown = false;
    bool FExitConfirmed = false;
    QString FCurrentTeachYear;
    QString FPreviousTeachYear;
};

// Every action, menu item and tool bar of the form whose visibility differs from the wanted one is
// set to it.
void SetAllMenusVisible(QWidget *form, bool visible);

// The about box.
void ShowAbout(QWidget *parent);
