/*
 * Adds entries that pair a department with a specialty or a training direction. The three combo
 * boxes are filled once, on first show. Picking a department reloads both grids with what it
 * already has. The level radio buttons decide which of the specialty and direction boxes is
 * enabled and which one Save reads. Save checks the fields and the admin role, adds the entry,
 * then reloads the grids so the new entry appears.
 */
#include "frmproftraining.h"
#include "querygrid.h"
#include "access/person.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QComboBox *Combo(const char *name, const QString &accessible, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setAccessibleName(accessible);
    // Not editable, so only listed items can be chosen; the 40-character minimum width keeps long
    // names readable.
    c->setEditable(false);
    c->setMinimumContentsLength(40);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

void Fill(QComboBox *box, const QList<TNamedId> &items)
{
    box->clear();
    for (const TNamedId &item : items)
        box->addItem(item.Name, item.Id);
    // Index -1 leaves nothing selected, so Save's currentIndex checks catch an untouched box.
    box->setCurrentIndex(-1);
}

} // namespace

TForm29::TForm29(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("Form29"));
    auto *main = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    cbDepartment = Combo("cbDepartment", QStringLiteral("Підрозділ"), this);
    top->addRow(QStringLiteral("Підрозділ"), cbDepartment);
    main->addLayout(top);

    auto *levels = new QHBoxLayout;
    rbSpecialist = new QRadioButton(QStringLiteral("спеціаліст, магістр"), this);
    rbSpecialist->setObjectName(QStringLiteral("rbSpecialist"));
    rbBachelor = new QRadioButton(QStringLiteral("бакалавр"), this);
    rbBachelor->setObjectName(QStringLiteral("rbBachelor"));
    levels->addWidget(rbSpecialist);
    levels->addWidget(rbBachelor);
    levels->addStretch();
    main->addLayout(levels);

    auto *training = new QGroupBox(QStringLiteral("Фахова підготовка"), this);
    auto *trainingRows = new QFormLayout(training);
    cbSpecialty = Combo("cbSpecialty", QStringLiteral("Спеціальність"), training);
    cbDirection = Combo("cbDirection", QStringLiteral("Напрям підготовки"), training);
    trainingRows->addRow(QStringLiteral("Спеціальність"), cbSpecialty);
    trainingRows->addRow(QStringLiteral("Напрям підготовки"), cbDirection);
    // Both start disabled because no level is checked yet; LevelChosen enables the box matching
    // the level picked.
    cbSpecialty->setEnabled(false);
    cbDirection->setEnabled(false);
    main->addWidget(training);

    grdSpecialties = new TQueryGrid(QStringLiteral("grdSpecialties"), QStringLiteral("Спеціальності підрозділу"),
                                    {{.Caption = QStringLiteral("Спеціальність"), .Field = QStringLiteral("__SROK"), .Width = 300},
                                     {.Caption = QStringLiteral("Скорочено"), .Field = QStringLiteral("__SShRO"), .Width = 150},
                                     {.Caption = QStringLiteral("Магістр"), .Field = QStringLiteral("__MShRO"), .Width = 150}},
                                    this);
    grdDirections = new TQueryGrid(QStringLiteral("grdDirections"), QStringLiteral("Напрями підготовки підрозділу"),
                                   {{.Caption = QStringLiteral("Напрям підготовки"), .Field = QStringLiteral("__NPRO"), .Width = 300},
                                    {.Caption = QStringLiteral("Скорочено"), .Field = QStringLiteral("__KNPR"), .Width = 150}},
                                   this);
    main->addWidget(grdSpecialties, 1);
    main->addWidget(grdDirections, 1);

    btnSave = new QPushButton(QStringLiteral("Зберегти"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnSave->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    main->addLayout(buttons);

    // Both buttons are connected; LevelChosen reads both states, so either toggle gives the same
    // result.
    connect(rbSpecialist, &QRadioButton::toggled, this, &TForm29::LevelChosen);
    connect(rbBachelor, &QRadioButton::toggled, this, &TForm29::LevelChosen);
    // activated fires only on a user's choice, so Fill resetting the index to -1 does not reload
    // the grids.
    connect(cbDepartment, qOverload<int>(&QComboBox::activated), this, &TForm29::ShowDepartment);
    connect(btnSave, &QPushButton::clicked, this, &TForm29::Save);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 620);
}

void TForm29::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // Filled on the first show only; FLoaded keeps later shows from refilling the combos and
    // clearing the user's choices.
    if (!FLoaded) {
        FLoaded = true;
        Load();
    }
}

void TForm29::Load()
{
    try {
        // One failure skips the remaining fills, so the later boxes may stay empty.
        Fill(cbDepartment, TProfTrainingStore::Departments());
        Fill(cbSpecialty, TProfTrainingStore::Specialties());
        Fill(cbDirection, TProfTrainingStore::Directions());
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TForm29::LevelChosen()
{
    cbSpecialty->setEnabled(rbSpecialist->isChecked());
    cbDirection->setEnabled(rbBachelor->isChecked());
}

void TForm29::ShowDepartment()
{
    const QVariant id = cbDepartment->currentData();
    try {
        // An invalid id means no department is selected, as right after Fill; both grids are then
        // emptied rather than queried.
        if (!id.isValid()) {
            grdSpecialties->Clear();
            grdDirections->Clear();
            return;
        }
        grdSpecialties->Reload([&](TQuery &q) { TProfTrainingStore::DepartmentSpecialties(q, id.toInt()); });
        grdDirections->Reload([&](TQuery &q) { TProfTrainingStore::DepartmentDirections(q, id.toInt()); });
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TForm29::Save()
{
    // With neither level checked there is no entry, and the next check reports that as an empty
    // required field.
    QComboBox *entry = rbSpecialist->isChecked() ? cbSpecialty : rbBachelor->isChecked() ? cbDirection : nullptr;
    if (cbDepartment->currentIndex() < 0 || !entry || entry->currentIndex() < 0) {
        ShowWarning(QStringLiteral("Збереження є неможливим, існують пусті обов’язкові поля"), this);
        // The grids are refreshed even on refusal, so they match the department box.
        ShowDepartment();
        return;
    }
    // The role check comes after the field check, so incomplete input is reported before rights
    // are asked for.
    if (!RequireRoles(rlAdmin, this))
        return;
    try {
        // The level stored follows the checked radio button: the specialty box means specialist or
        // master, the direction box means bachelor.
        TProfTrainingStore::Add(cbDepartment->currentData().toInt(),
                                entry == cbSpecialty ? TTrainingLevel::tlSpecialistMaster : TTrainingLevel::tlBachelor,
                                entry->currentData().toInt());
        ShowInformation(QStringLiteral("Дані були успішно записані"), this);
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // Runs after success or failure, so the grids show what the store now holds.
    ShowDepartment();
}
