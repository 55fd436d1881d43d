/*
 * Builds and runs message boxes with Ukrainian titles and captions from one lookup table. Both
 * public dialog functions turn standard button names into shown captions. Show then picks a title
 * by kind and either hands everything to an installed runner or runs a QMessageBox. In the box
 * each button name maps to a modal result and a role. The answer is the result of the button
 * actually clicked.
 */
#include "messagedialog.h"
#include <QApplication>
#include <QHash>
#include <QPushButton>

namespace {
// Keys are lower case because TranslateCaption lowers the key first: "mtWarning" and "MTWARNING"
// both find "mtwarning".
const QHash<QString, QString> &Captions()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("mtwarning"), QStringLiteral("Увага")},
        {QStringLiteral("mterror"), QStringLiteral("Помилка")},
        {QStringLiteral("mtinformation"), QStringLiteral("Інформація")},
        {QStringLiteral("mtconfirmation"), QStringLiteral("Підтвердження")},
        {QStringLiteral("yes"), QStringLiteral("Так")},
        {QStringLiteral("no"), QStringLiteral("Ні")},
        {QStringLiteral("ok"), QStringLiteral("Так")},
        {QStringLiteral("cancel"), QStringLiteral("Скасувати")},
        {QStringLiteral("abort"), QStringLiteral("Перервати")},
        {QStringLiteral("retry"), QStringLiteral("Повторити")},
        {QStringLiteral("ignore"), QStringLiteral("Ігнорувати")},
        {QStringLiteral("all"), QStringLiteral("Всі")},
        {QStringLiteral("notoall"), QStringLiteral("Ні для всіх")},
        {QStringLiteral("yestoall"), QStringLiteral("Так для всіх")},
        {QStringLiteral("help"), QStringLiteral("Допомога")},
        {QStringLiteral("close"), QStringLiteral("Закрити")},
        {QStringLiteral("lsbegin"), QStringLiteral("Початок:")},
        {QStringLiteral("lsprocess"), QStringLiteral("В процесі:")},
        {QStringLiteral("lsend"), QStringLiteral("Кінець:")},
        {QStringLiteral("lserror"), QStringLiteral("Помилка:")},
        {QStringLiteral("notfound"), QStringLiteral("ОПИС НЕ ЗНАЙДЕНО")},
    };
    return table;
}

int ResultOf(const QString &button)
{
    static const QHash<QString, int> results = {
        {QStringLiteral("ok"), mrOk}, {QStringLiteral("cancel"), mrCancel}, {QStringLiteral("abort"), mrAbort},
        {QStringLiteral("retry"), mrRetry}, {QStringLiteral("ignore"), mrIgnore}, {QStringLiteral("yes"), mrYes},
        {QStringLiteral("no"), mrNo}, {QStringLiteral("all"), mrAll}, {QStringLiteral("notoall"), mrNoToAll},
        {QStringLiteral("yestoall"), mrYesToAll}, {QStringLiteral("help"), mrHelp}, {QStringLiteral("close"), mrClose},
    };
    // Names match case-insensitively; an unknown name such as "Details" gives mrNone, which RoleOf
    // turns into ActionRole.
    return results.value(button.toLower(), mrNone);
}

// The role decides where QMessageBox places the button by platform convention; Retry, Ignore and
// unknown results fall to ActionRole.
QMessageBox::ButtonRole RoleOf(int result)
{
    switch (result) {
    case mrOk: case mrYes: case mrAll: case mrYesToAll: return QMessageBox::AcceptRole;
    case mrNo: case mrNoToAll: return QMessageBox::NoRole;
    case mrCancel: case mrAbort: case mrClose: return QMessageBox::RejectRole;
    case mrHelp: return QMessageBox::HelpRole;
    default: return QMessageBox::ActionRole;
    }
}

TMessageRunner &Runner()
{
    static TMessageRunner runner;
    return runner;
}

int Show(const QString &text, TMsgDlgType kind, const QStringList &buttons, const QStringList &captions,
         QWidget *parent)
{
    // Indexed by kind, so only the four standard kinds reach it; mtCustom takes the application's
    // name instead.
    static const char *const kindKeys[] = {"mtWarning", "mtError", "mtInformation", "mtConfirmation"};
    const QString title = kind == mtCustom ? QApplication::applicationName()
                                           : TranslateCaption(QLatin1String(kindKeys[kind]));
    // An installed runner replaces the box entirely, and its return value is the answer.
    if (Runner())
        return Runner()({title, text, kind, buttons, captions});

    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (kind) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: break;
    }
    // The answer is the button actually pressed: a box closed without a press (the window closed,
    // the session ended) answers mrCancel, not its only button, which would otherwise count as pressed.
    int pressed = mrCancel;
    for (int i = 0; i < buttons.size(); ++i) {
        const int result = ResultOf(buttons[i]);
        QPushButton *b = box.addButton(captions.value(i), RoleOf(result));
        // Each result is captured by value and a click stores it in pressed, read after exec
        // returns. Example: buttons {"Yes","No"} give results 6 and 7 with AcceptRole and NoRole,
        // and clicking the second returns 7.
        QObject::connect(b, &QAbstractButton::clicked, &box, [&pressed, result] { pressed = result; });
    }
    box.exec();
    return pressed;
}
} // namespace

QString TranslateCaption(const QString &key)
{
    return Captions().value(key.toLower(), key);
}

int ShowMessageDialog(const QString &text, TMsgDlgType kind, const TMsgDlgButtons &buttons, QWidget *parent)
{
    // Every caption comes from the table, with the standard name itself as fallback.
    QStringList captions;
    for (const QString &b : buttons)
        captions << TranslateCaption(b);
    return Show(text, kind, buttons, captions, parent);
}

int ShowQuestionDialog(const QString &text, TMsgDlgType kind, const TMsgDlgButtons &buttons,
                       const QStringList &captions, QWidget *parent)
{
    QStringList shown;
    for (int i = 0; i < buttons.size(); ++i)
        shown << (i < captions.size() ? captions[i] : TranslateCaption(buttons[i]));
    return Show(text, kind, buttons, shown, parent);
}

// Passing an empty function turns real dialogs back on, since Show only uses the runner when it is
// set.
void SetMessageRunner(TMessageRunner runner) { Runner() = std::move(runner); }
