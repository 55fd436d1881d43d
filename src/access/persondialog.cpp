/*
 * Builds the common frame of the person dialogs: a bold full-name label, an empty body layout for
 * the dialog's own choices, the Save and Close buttons, and a button group for exclusive choices.
 * Close rejects the dialog; Save is not connected here. Closing in any way goes through done,
 * which unchecks every choice.
 */
#include "persondialog.h"
#include "accessrights.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPersonDialog::TPersonDialog(int aPersonID, const QString &objectName, const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    lblFIO = new QLabel(this);
    lblFIO->setObjectName(QStringLiteral("lblFIO"));
    QFont f = lblFIO->font();
    f.setBold(true);
    lblFIO->setFont(f);
    btnSave = new QPushButton(QStringLiteral("Зберегти"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    // Passing this makes the vertical layout the dialog's own; the body and button layouts added
    // to it are owned through it.
    auto *main = new QVBoxLayout(this);
    main->addWidget(lblFIO);
    FBody = new QVBoxLayout;
    main->addLayout(FBody);
    main->addLayout(buttons);
    FChoices = new QButtonGroup(this);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    TAccessRights names;
    // The name comes from the person key given to the constructor and is set once; it is not
    // refreshed later.
    lblFIO->setText(names.PersonFullName(aPersonID));
}

void TPersonDialog::done(int r)
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is switched
    // off while clearing and switched back on afterwards.
    FChoices->setExclusive(false);
    for (QAbstractButton *b : FChoices->buttons())
        b->setChecked(false);
    FChoices->setExclusive(true);
    QDialog::done(r);
}
