/*
 * Builds and runs the modal dialog in which an administrator edits the system message held by a
 * TStatusMessage. The memo is filled from the stored message, a flag records any edit, and Save
 * writes through the status object only after the rights check. Every way of closing the window
 * passes through done, which offers to save changed text first. Execute checks the same right
 * before it builds the window, so a user without it never sees the window.
 */
#include "statusmsgform.h"
#include "mainactions.h"
#include "ui/messagedialog.h"
#include "ui/frmbase.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString ActionName = QStringLiteral("acSystemMessage");
}

TfrmStatusMsg::TfrmStatusMsg(QWidget *parent, std::function<void(const QString &)> changeStatus)
    : QDialog(parent), FStatus(this), memMsg(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmStatusMsg"));
    setWindowTitle(QStringLiteral("Системне повідомлення"));
    auto *header = new QLabel(QStringLiteral("Системне повідомлення"), this);
    QFont hf = header->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 2);
    header->setFont(hf);
    auto *lbl = new QLabel(QStringLiteral("Текст повідомлення"), this);
    memMsg->setObjectName(QStringLiteral("memMsg"));
    auto *btnSave = new QPushButton(QStringLiteral("&Зберегти"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto *btnClear = new QPushButton(QStringLiteral("&Очистити"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    auto *btnClose = new QPushButton(QStringLiteral("&Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnClose);
    auto *l = new QVBoxLayout(this);
    l->addWidget(header);
    l->addWidget(lbl);
    l->addWidget(memMsg, 1);
    l->addLayout(buttons);
    resize(480, 300);

    // The status object's change hook passes on the memo's current text rather than re-reading the
    // stored message; when no changeStatus was given it does nothing.
    FStatus.onStatusChange = [this, changeStatus] {
        if (changeStatus)
            changeStatus(memMsg->toPlainText());
    };
    memMsg->setPlainText(FStatus.StatusMsg());
    // The flag is reset after the memo is loaded, and the edit tracker is connected only below, so
    // the loaded text never counts as an edit.
    FIsDataChange = false;
    connect(memMsg, &QPlainTextEdit::textChanged, this, [this] { FIsDataChange = true; });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnClear, &QPushButton::clicked, memMsg, &QPlainTextEdit::clear);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmStatusMsg::Save()
{
    // Unchanged text counts as a successful save: closing an untouched window neither checks
    // rights nor writes.
    if (!FIsDataChange)
        return true;
    if (!RequireAction(ActionName, this))
        return false;
    if (!FStatus.SetStatusMsg(memMsg->toPlainText()))
        return false;
    // Cleared only after a successful write, so a refused or failed save leaves the text marked as
    // changed.
    FIsDataChange = false;
    return true;
}

void TfrmStatusMsg::done(int result)
{
    // The close button, Escape and the title-bar close all reach done through reject, so every way
    // out offers to save changed text.
    if (FIsDataChange && AskYesNo(QStringLiteral("Зберегти зміни?"), this))
        Save();
    QDialog::done(result);
}

void TfrmStatusMsg::Execute(QWidget *parent, std::function<void(const QString &)> changeStatus)
{
    // The right is checked here before the window is built, and Save checks it again.
    if (!RequireAction(ActionName, parent))
        return;
    TfrmStatusMsg frm(parent, std::move(changeStatus));
    if (parent)
        PrefixCaption(&frm, parent->windowTitle());
    frm.exec();
}
