/*
 * Offers four mutually exclusive radio choices with ids 0 to 3 in the dialog's button group and
 * writes the checked one through TAccessRights. Ids 1 to 3 are stored as the rating access value;
 * 0 withdraws it by storing null. An error from the write is shown and suppresses the success
 * message.
 */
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

TFormDostup::TFormDostup(int aPersonID, QWidget *parent)
    : TPersonDialog(aPersonID, QStringLiteral("FormDostup"), QStringLiteral("Надання доступу"), parent),
      FPersonID(aPersonID)
{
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
    Choices()->addButton(rbDepartment, 1);
    Choices()->addButton(rbFaculty, 2);
    Choices()->addButton(rbInstitute, 3);
    Choices()->addButton(rbDeny, 0);

    Body()->addWidget(gbGrant);
    Body()->addWidget(gbDeny);
    connect(btnSave, &QPushButton::clicked, this, &TFormDostup::SaveClick);
}

void TFormDostup::SaveClick()
{
    // checkedId is -1 while no button is checked.
    const int choice = Choices()->checkedId();
    if (choice < 0)
        return; // nothing chosen: nothing changes, no message
    // The right is checked again just before the write.
    if (!RequireRoles(rlAdmin, this))
        return;
    try {
        // Example: choice 2 stores 2. Choice 0 passes an invalid QVariant, which SetRatingAccess
        // stores as null.
        FRights.SetRatingAccess(FPersonID, choice == 0 ? QVariant() : QVariant(choice));
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
        return;
    }
    ShowMessageDialog(choice == 0 ? QStringLiteral("Доступ знято") : QStringLiteral("Доступ надано"), mtInformation,
                      {QStringLiteral("OK")}, this);
}
