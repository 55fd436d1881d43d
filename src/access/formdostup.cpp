#include "formdostup.h"
#include "person.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormDostup::TFormDostup(int aPersonID, QWidget *parent) : QDialog(parent), FPersonID(aPersonID)
{
    setObjectName(QStringLiteral("FormDostup"));
    setWindowTitle(QStringLiteral("Надання доступу"));
    lblFIO = new QLabel(this);
    lblFIO->setObjectName(QStringLiteral("lblFIO"));
    QFont f = lblFIO->font();
    f.setBold(true);
    lblFIO->setFont(f);

    auto *gbGrant = new QGroupBox(QStringLiteral("Надати доступ до даних НПП:"), this);
    auto *grant = new QVBoxLayout(gbGrant);
    rbDepartment = new QRadioButton(QStringLiteral("Відповідальний за рейтинг по кафедрі"), gbGrant);
    rbFaculty = new QRadioButton(QStringLiteral("Відповідальний за рейтинг по факультету"), gbGrant);
    rbInstitute = new QRadioButton(QStringLiteral("Відповідальний за рейтинг по інституту"), gbGrant);
    grant->addWidget(rbDepartment);
    grant->addWidget(rbFaculty);
    grant->addWidget(rbInstitute);
    auto *gbDeny = new QGroupBox(QStringLiteral("Позбавити доступу до даних НПП:"), this);
    auto *deny = new QVBoxLayout(gbDeny);
    rbDeny = new QRadioButton(QStringLiteral("Заборонити доступ до даних НПП"), gbDeny);
    deny->addWidget(rbDeny);

    // The four choices exclude each other across both groups.
    FChoices = new QButtonGroup(this);
    FChoices->addButton(rbDepartment, 1);
    FChoices->addButton(rbFaculty, 2);
    FChoices->addButton(rbInstitute, 3);
    FChoices->addButton(rbDeny, 0);

    btnSave = new QPushButton(QStringLiteral("Зберегти"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto *main = new QVBoxLayout(this);
    main->addWidget(lblFIO);
    main->addWidget(gbGrant);
    main->addWidget(gbDeny);
    main->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, &TFormDostup::SaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    lblFIO->setText(FRights.PersonFullName(FPersonID));
}

void TFormDostup::SaveClick()
{
    const int choice = FChoices->checkedId();
    if (choice < 0)
        return; // nothing chosen: nothing changes, no message
    // The right is checked again just before the write.
    if (!RequireRoles(rlAdmin, this))
        return;
    try {
        FRights.SetRatingAccess(FPersonID, choice == 0 ? QVariant() : QVariant(choice));
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
        return;
    }
    ShowMessageDialog(choice == 0 ? QStringLiteral("Доступ знято") : QStringLiteral("Доступ надано"), mtInformation,
                      {QStringLiteral("OK")}, this);
}

void TFormDostup::done(int r)
{
    // Closing clears the choices.
    FChoices->setExclusive(false);
    for (QAbstractButton *b : FChoices->buttons())
        b->setChecked(false);
    FChoices->setExclusive(true);
    QDialog::done(r);
}
