#pragma once
// The message dialogs every layer uses, with Ukrainian titles and button captions. Lives at the
// bottom of the tree so that record classes and windows of any subsystem can report through it.
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Dialog kinds as the rest of the program numbers them.
enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Standard results: OK 1, Cancel 2, Abort 3, Retry 4, Ignore 5, Yes 6, No 7 (and All 8, NoToAll 9,
// YesToAll 10, Help 11, Close 12).
enum TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrHelp = 11, mrClose = 12
};

// Buttons by their standard names: "OK", "Cancel", "Yes", "No", ...
using TMsgDlgButtons = QStringList;

// Translates a key of the captions table ("mtWarning", "Yes", "lsError", ...), case-insensitively;
// a key missing from the table is returned as it is.
QString TranslateCaption(const QString &key);

int ShowMessageDialog(const QString &text, TMsgDlgType kind, const TMsgDlgButtons &buttons,
                      QWidget *parent = nullptr);
// The same dialog whose buttons take the given captions, in their order.
int ShowQuestionDialog(const QString &text, TMsgDlgType kind, const TMsgDlgButtons &buttons,
                       const QStringList &captions, QWidget *parent = nullptr);

// Shorthands used across the program.
inline void ShowWarning(const QString &text, QWidget *parent = nullptr)
{
    ShowMessageDialog(text, mtWarning, {QStringLiteral("OK")}, parent);
}
inline void ShowError(const QString &text, QWidget *parent = nullptr)
{
    ShowMessageDialog(text, mtError, {QStringLiteral("OK")}, parent);
}
inline void ShowInformation(const QString &text, QWidget *parent = nullptr)
{
    ShowMessageDialog(text, mtInformation, {QStringLiteral("OK")}, parent);
}
inline bool AskYesNo(const QString &text, QWidget *parent = nullptr)
{
    return ShowMessageDialog(text, mtConfirmation, {QStringLiteral("Yes"), QStringLiteral("No")}, parent) == mrYes;
}

// Test seam: when set, dialogs are not shown; the runner receives what would be shown and returns the
// button pressed.
struct TShownMessage {
    QString Title;
    QString Text;
    TMsgDlgType Kind;
    QStringList Buttons;   // standard names
    QStringList Captions;  // as shown
};
using TMessageRunner = std::function<int(const TShownMessage &)>;
void SetMessageRunner(TMessageRunner runner);
