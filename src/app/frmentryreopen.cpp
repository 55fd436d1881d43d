/*
 * A modal dialog that reopens data entry after the cut-off for one person or one department, with
 * a reason and an end date. The constructor fills two editable combo boxes from the database, and
 * a pair of radio buttons enables one at a time. Save turns the chosen text into a list entry and
 * passes its id to TEntryCutOff::Reopen. Execute checks the acEntryReopen right, then shows the
 * form modally. A handler registered at start-up calls Execute for that action.
 */
#include "frmentryreopen.h"

#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "audit/entrycutoff.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "mainactions.h"
#include "ui/messagedialog.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Column 0 is the id kept as item data and column 1 the text shown; Fill relies on this order.
const QString &sqlPersons = KELVARO_SQL("EntryReopen.Persons",
    "SELECT Person_ID, Surname + ' ' + Name + ' ' + Patronymic AS FIO FROM PERSON ORDER BY Surname, Name, Patronymic");
// Only departments with an id above zero are listed.
const QString &sqlDepartments = KELVARO_SQL("EntryReopen.Departments",
    "SELECT ID_SP, __SP FROM DOSU_1 WHERE ID_SP > 0 ORDER BY __SP");

// Adds one item per row: text from column 1, with column 0 as the item's data.
void Fill(QComboBox *box, const QString &sql)
{
    TQuery q;
    q.SetSQL(sql);
    q.Open();
    for (; !q.Eof(); q.Next())
        box->addItem(q.Field(1).toString(), q.Field(0));
}

} // namespace

TfrmEntryReopen::TfrmEntryReopen(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmEntryReopen"));
    setWindowTitle(QStringLiteral("Повторне відкриття внесення даних"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    FrbPerson = new QRadioButton(QStringLiteral("&Працівник"), this);
    FrbPerson->setObjectName(QStringLiteral("rbPerson"));
    // Person is the default choice, so the department box starts disabled.
    FrbPerson->setChecked(true);
    FcbPerson = new QComboBox(this);
    FcbPerson->setObjectName(QStringLiteral("cbPerson"));
    FcbPerson->setAccessibleName(QStringLiteral("Працівник"));
    FrbDepartment = new QRadioButton(QStringLiteral("&Кафедра"), this);
    FrbDepartment->setObjectName(QStringLiteral("rbDepartment"));
    FcbDepartment = new QComboBox(this);
    FcbDepartment->setObjectName(QStringLiteral("cbDepartment"));
    FcbDepartment->setAccessibleName(QStringLiteral("Кафедра"));
    FcbDepartment->setEnabled(false);
    for (QComboBox *b : {FcbPerson, FcbDepartment}) {
        // Editable, so a long list can be searched by typing. NoInsert keeps typed text out of the
        // list, which lets Save tell a real entry from free text.
        b->setEditable(true);
        b->setInsertPolicy(QComboBox::NoInsert);
        b->setMinimumWidth(420);
    }
    Fill(FcbPerson, sqlPersons);
    Fill(FcbDepartment, sqlDepartments);
    // One handler is enough because the two buttons share a parent and are auto-exclusive, so
    // checking one unchecks the other.
    connect(FrbPerson, &QRadioButton::toggled, this, [this](bool person) {
        FcbPerson->setEnabled(person);
        FcbDepartment->setEnabled(!person);
    });
    form->addRow(FrbPerson, FcbPerson);
    form->addRow(FrbDepartment, FcbDepartment);
    FmmoReason = new QPlainTextEdit(this);
    FmmoReason->setObjectName(QStringLiteral("mmoReason"));
    FmmoReason->setAccessibleName(QStringLiteral("Причина"));
    FmmoReason->setFixedHeight(80);
    form->addRow(QStringLiteral("При&чина:"), FmmoReason);
    FdtUntil = new QDateEdit(this);
    FdtUntil->setObjectName(QStringLiteral("dtUntil"));
    FdtUntil->setAccessibleName(QStringLiteral("Відкрито до"));
    FdtUntil->setCalendarPopup(true);
    FdtUntil->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The default end date is a week after the workstation's today.
    FdtUntil->setDate(QDate::currentDate().addDays(7));
    form->addRow(QStringLiteral("Відкрито &до:"), FdtUntil);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *btnSave = new QPushButton(QStringLiteral("З&берегти"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto *btnClose = new QPushButton(QStringLiteral("&Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    // The dialog closes only on a successful save; after a refusal it stays open with what was
    // entered.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmEntryReopen::Save()
{
    const bool person = FrbPerson->isChecked();
    QComboBox *box = person ? FcbPerson : FcbDepartment;
    // findText's default is an exact, case-sensitive match, so partly typed or altered text gives
    // -1 and is refused.
    const int index = box->findText(box->currentText());
    if (index < 0) {
        ShowWarning(person ? QStringLiteral("Оберіть працівника зі списку.") : QStringLiteral("Оберіть кафедру зі списку."), this);
        box->setFocus();
        return false;
    }
    // With duplicate names, the first matching item's id is used.
    const int id = box->itemData(index).toInt();
    try {
        // Exactly one of the two ids is real; the other is passed as -1.
        TEntryCutOff::Reopen(Connector().Database(), person ? id : -1, person ? -1 : id, FmmoReason->toPlainText(),
                             FdtUntil->date());
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
        return false;
    }
    ShowInformation(QStringLiteral("Внесення даних відкрито до %1").arg(FdtUntil->date().toString(QStringLiteral("dd.MM.yyyy"))),
                    this);
    return true;
}

void TfrmEntryReopen::Execute(QWidget *parent)
{
    if (!RequireAction(QStringLiteral("acEntryReopen"), parent))
        return;
    try {
        // The unique_ptr deletes the form once RunModal returns, or if it throws.
        std::unique_ptr<TfrmEntryReopen> form(CreateForm<TfrmEntryReopen>(parent));
        RunModal(form.get());
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), parent);
    }
}

namespace {
// Registered during static initialisation, so the action gets its handler without any call into
// this form.
const bool registered = TActionHandlers::Register(QStringLiteral("acEntryReopen"), [](QWidget *main) { TfrmEntryReopen::Execute(main); });
}
