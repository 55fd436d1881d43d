/*
 * A dialog of three number boxes for one correction, with Save and Close actions. StoredText(i)
 * gives each box's stored value and WriteBoxes writes the boxes. Changed compares the two, which
 * drives whether Save is enabled and whether closing with unsaved edits asks first. After a
 * successful save the boxes are reset to the stored text and the dialog is accepted.
 */
#include "frmcorrectionedit.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCorrectionEdit::TfrmCorrectionEdit(const std::array<TBox, 3> &boxes, QWidget *parent)
    : TfrmBase(parent), FMain(new QVBoxLayout(this))
{
    auto *form = new QFormLayout;
    for (int i = 0; i < 3; ++i) {
        FBoxes[i] = new QLineEdit(this);
        FBoxes[i]->setObjectName(QString::fromLatin1(boxes[i].Name));
        FBoxes[i]->setAccessibleName(boxes[i].Caption);
        InstallNumberKeyFilter(FBoxes[i]);
        form->addRow(boxes[i].Caption, FBoxes[i]);
        // Every edit re-evaluates Changed, so typing back the stored text disables Save again.
        connect(FBoxes[i], &QLineEdit::textChanged, this, &TfrmCorrectionEdit::UpdateSave);
    }
    FMain->addLayout(form);

    acSave = new QAction(QStringLiteral("&Зберегти"), this);
    acSave->setObjectName(QStringLiteral("acSave"));
    acClose = new QAction(QStringLiteral("Закрити"), this);
    acClose->setObjectName(QStringLiteral("acClose"));
    // Escape goes through acClose, reject and the done override, so it also asks about unsaved
    // edits; addAction makes the shortcut work on the dialog.
    acClose->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(acClose);
    btnSave = new QPushButton(acSave->text(), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(acClose->text(), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With autoDefault off, Enter in a box does not press either button.
    btnSave->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, acSave, &QAction::trigger);
    connect(btnClose, &QPushButton::clicked, acClose, &QAction::trigger);
    // The button mirrors the action's enabled state, because it is wired to the action only
    // through clicked.
    connect(acSave, &QAction::changed, this, [this] { btnSave->setEnabled(acSave->isEnabled()); });
    connect(acSave, &QAction::triggered, this, [this] { Save(); });
    connect(acClose, &QAction::triggered, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    FMain->addStretch();
    FMain->addLayout(buttons);
    // Save stays disabled until a box differs from its stored text.
    acSave->setEnabled(false);
}

bool TfrmCorrectionEdit::Changed() const
{
    for (int i = 0; i < 3; ++i)
        if (FBoxes[i]->text() != StoredText(i))
            return true;
    return false;
}

bool TfrmCorrectionEdit::Save()
{
    // A false from WriteBoxes, or an EKelvaroError, keeps the dialog open with the typed values.
    // On success the boxes are set to StoredText so Changed is false, and QDialog::done is called
    // directly, skipping the override's question.
    try {
        if (!WriteBoxes())
            return false;
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        return false;
    }
    for (int i = 0; i < 3; ++i)
        FBoxes[i]->setText(StoredText(i));
    QDialog::done(QDialog::Accepted);
    return true;
}

void TfrmCorrectionEdit::ResetContent()
{
    TfrmBase::ResetContent();
    for (int i = 0; i < 3; ++i)
        FBoxes[i]->setText(StoredText(i));
    UpdateSave();
}

void TfrmCorrectionEdit::done(int result)
{
    // Any close other than Accepted with unsaved edits asks Yes, No or Cancel. Yes saves and
    // returns, leaving the dialog open if the save fails. No closes as asked. Cancel, or
    // dismissing the question, keeps the dialog open.
    if (result != QDialog::Accepted && Changed()) {
        switch (ShowMessageDialog(QStringLiteral("Зберегти змінені дані?"), mtWarning,
                                  {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")}, this)) {
        case mrYes:
            Save();
            return;
        case mrNo:
            break;
        default:
            return;
        }
    }
    QDialog::done(result);
}

void TfrmCorrectionEdit::UpdateSave()
{
    acSave->setEnabled(Changed());
}
