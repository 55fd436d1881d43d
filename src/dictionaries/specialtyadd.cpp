/*
 * A dialog that adds a past specialty under a branch of science. On construction it shows the
 * branch name, fills the groups of that branch and the academic ranks, and only then starts
 * tracking user edits in FChanged. Insert or the + button creates a new group through a
 * replaceable text prompt, reloads the groups and selects the new one. Saving checks the mandatory
 * fields, maps the group combo index to a list element, asks the database whether the specialty
 * exists and inserts it. Closing with unsaved changes offers to save first.
 */
#include "specialtyadd.h"
#include "ui/busyscope.h"
#include "ui/messagedialog.h"
#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {
TfrmSpecialtyAdd::TInputQuery &InputQuery()
{
    // The default prompt pre-fills the editor with value, overwrites value with the typed text,
    // and returns whether the user confirmed.
    static TfrmSpecialtyAdd::TInputQuery query = [](QWidget *parent, const QString &caption, const QString &prompt,
                                                    QString &value) {
        bool ok = false;
        value = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
        return ok;
    };
    return query;
}
} // namespace

// Replaces the prompt for every dialog of this class, since the function object is one shared
// static.
void TfrmSpecialtyAdd::SetInputQuery(TInputQuery query) { InputQuery() = std::move(query); }

const TMandatoryFields &TfrmSpecialtyAdd::MandatoryFields()
{
    // The keys repeat the object names given to the widgets in the constructor, so a renamed
    // widget needs the same name here.
    static const TMandatoryFields fields = {
        {QStringLiteral("edtSpecialties"), TMandatoryAttr(true, false, QStringLiteral("Спеціальність"))},
        {QStringLiteral("cboxAcademicsRanks"), TMandatoryAttr(true, false, QStringLiteral("Наукова ступінь"))},
        {QStringLiteral("edtAcademicsRanksAbbr"), TMandatoryAttr(true, false, QStringLiteral("Скорочення спеціаьності"))},
        {QStringLiteral("edtBranchScience"), TMandatoryAttr(true, false, QStringLiteral("Галузь науки"))},
        {QStringLiteral("cboxGroupSpecialties"), TMandatoryAttr(true, false, QStringLiteral("Група спеціальностей"))},
    };
    return fields;
}

TfrmSpecialtyAdd::TfrmSpecialtyAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSpecialtyAdd"));
    setWindowTitle(QStringLiteral("Додавання минулих спеціальностей"));
    resize(560, 250);

    edtBranchScience = new QLineEdit(this);
    edtBranchScience->setObjectName(QStringLiteral("edtBranchScience"));
    edtBranchScience->setReadOnly(true);

    cboxGroupSpecialties = new QComboBox(this);
    cboxGroupSpecialties->setObjectName(QStringLiteral("cboxGroupSpecialties"));
    cboxGroupSpecialties->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboxGroupSpecialties->setMinimumContentsLength(20);

    acAddGroupSpecialties = new QAction(QStringLiteral("Додати нову групу спеціальностей"), this);
    acAddGroupSpecialties->setObjectName(QStringLiteral("acAddGroupSpecialties"));
    // WindowShortcut makes Insert work from any widget of the dialog, not only the button.
    acAddGroupSpecialties->setShortcut(QKeySequence(Qt::Key_Insert));
    acAddGroupSpecialties->setShortcutContext(Qt::WindowShortcut);
    addAction(acAddGroupSpecialties);
    connect(acAddGroupSpecialties, &QAction::triggered, this, &TfrmSpecialtyAdd::AddGroupSpecialties);
    btnAddGroupSpecialties = new QPushButton(QStringLiteral("+"), this);
    btnAddGroupSpecialties->setObjectName(QStringLiteral("btnAddGroupSpecialties"));
    btnAddGroupSpecialties->setToolTip(acAddGroupSpecialties->text() + QStringLiteral(" (Insert)"));
    btnAddGroupSpecialties->setAutoDefault(false);
    // Width from the button's height makes it roughly square.
    btnAddGroupSpecialties->setFixedWidth(btnAddGroupSpecialties->sizeHint().height() + 6);
    // The button fires the action, so the click and the Insert key run AddGroupSpecialties the
    // same way.
    connect(btnAddGroupSpecialties, &QPushButton::clicked, acAddGroupSpecialties, &QAction::trigger);

    edtSpecialties = new QLineEdit(this);
    edtSpecialties->setObjectName(QStringLiteral("edtSpecialties"));
    cboxAcademicsRanks = new QComboBox(this);
    cboxAcademicsRanks->setObjectName(QStringLiteral("cboxAcademicsRanks"));
    edtAcademicsRanksAbbr = new QLineEdit(this);
    edtAcademicsRanksAbbr->setObjectName(QStringLiteral("edtAcademicsRanksAbbr"));

    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(cboxGroupSpecialties, 1);
    groupRow->addWidget(btnAddGroupSpecialties);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Галузь науки:"), edtBranchScience);
    form->addRow(QStringLiteral("Група спеціальностей:*"), groupRow);
    form->addRow(QStringLiteral("Спеціальність:*"), edtSpecialties);
    form->addRow(QStringLiteral("Наукова ступінь:*"), cboxAcademicsRanks);
    form->addRow(QStringLiteral("Скорочення:*"), edtAcademicsRanksAbbr);

    btnSave = new QPushButton(QStringLiteral("Зберегти"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Without this, Enter in a line edit would press Save or Close.
    btnSave->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSpecialtyAdd::SaveSpecialty);
    // Connected to the override, so Close asks about unsaved changes just as Escape does.
    connect(btnClose, &QPushButton::clicked, this, &TfrmSpecialtyAdd::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    // Runs before the change signals are connected; otherwise its addItems and setCurrentIndex(-1)
    // would set FChanged.
    LoadDictionaries();

    // Only what the user changes after loading counts as a change.
    const auto markChanged = [this] { FChanged = true; };
    connect(edtSpecialties, &QLineEdit::textChanged, this, markChanged);
    connect(edtAcademicsRanksAbbr, &QLineEdit::textChanged, this, markChanged);
    connect(cboxAcademicsRanks, &QComboBox::currentIndexChanged, this, markChanged);
    // FillGroups and the index change in AddGroupSpecialties fire this signal too, so adding a
    // group counts as a change.
    connect(cboxGroupSpecialties, &QComboBox::currentIndexChanged, this, markChanged);
}

void TfrmSpecialtyAdd::LoadDictionaries()
{
    try {
        // busy lives inside the try block, so stack unwinding removes the busy indicator before
        // the error box appears.
        std::optional<TBusyScope> busy;
        busy.emplace(QStringLiteral("Завантаження довідника \"Галузь науки\""));
        // Loads the whole branch table when it is not loaded yet; -1 leaves the branch edit empty.
        const int branch = FBranchScience.GetIndexByID(BranchScienceID);
        if (branch >= 0)
            edtBranchScience->setText(FBranchScience.BranchScienceList().GetElement(branch)->Name());

        busy->SetText(QStringLiteral("Завантаження довідника \"Група спеціальностей\""));
        FillGroups();

        busy->SetText(QStringLiteral("Завантаження довідника \"Наукова ступінь\""));
        QStringList ranks;
        // Names are appended in list order, so combo index i is element i of the rank list.
        FAcademicsRanks.GetNameList(&ranks, ftNone, -1, -1);
        cboxAcademicsRanks->addItems(ranks);
        // No rank is preselected, so the user must choose one.
        cboxAcademicsRanks->setCurrentIndex(-1);
    } catch (const EKelvaroError &e) {
        // The lists stay empty, so the mandatory check keeps an incomplete specialty from being stored.
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TfrmSpecialtyAdd::FillGroups()
{
    QStringList groups;
    FGroupSpecialties.GetFilteredOwnerNameList(&groups, BranchScienceID);
    // Cleared first so that refilling after an added group does not duplicate rows.
    cboxGroupSpecialties->clear();
    cboxGroupSpecialties->addItems(groups);
    cboxGroupSpecialties->setCurrentIndex(-1);
}

void TfrmSpecialtyAdd::AddGroupSpecialties()
{
    QString answer;
    // The prompt starts empty because answer is empty; a cancelled prompt changes nothing.
    if (!InputQuery()(this, QStringLiteral("Нова група спеціальностей"), QStringLiteral("Група спеціальностей"), answer))
        return;
    answer = answer.trimmed();
    if (answer.isEmpty())
        return;

    std::optional<TBusyScope> busy;
    busy.emplace(QStringLiteral("Перевірка існування групи спеціальностей"));
    int index = -1;
    // The search covers only the loaded list, and its index is also the combo index, so the
    // existing group gets selected.
    if (FGroupSpecialties.isExist(answer, BranchScienceID, index)) {
        // The busy indicator is dropped before the modal message, so it does not stay up while the
        // message waits.
        busy.reset();
        ShowInformation(QStringLiteral("Група спеціальностей: %1 вже присутня в списку").arg(answer), this);
        cboxGroupSpecialties->setCurrentIndex(index);
        return;
    }

    busy->SetText(QStringLiteral("Створення групи спеціальностей"));
    int newID = -1;
    // Add shows its own warning on failure, so this only returns; busy goes away with the scope.
    if (!FGroupSpecialties.Add(answer, BranchScienceID, newID))
        return;
    busy->SetText(QStringLiteral("Оновлення списку групи спеціальностей"));
    // Clears the loaded flag so that FillGroups reads the table again, including the new row.
    FGroupSpecialties.RefreshList();
    FillGroups();
    busy.reset();
    ShowInformation(QStringLiteral("Нова група спеціальностей додана в список"), this);
    // The new row's position in the reloaded list is its combo index; -1 leaves no group selected.
    cboxGroupSpecialties->setCurrentIndex(FGroupSpecialties.GetIndexByID(newID));
}

bool TfrmSpecialtyAdd::SaveSpecialty()
{
    if (!CheckMandatoryFields(this, MandatoryFields()))
        return false;

    const QString name = edtSpecialties->text().trimmed();
    const QString abbr = edtAcademicsRanksAbbr->text().trimmed();
    const int index = cboxGroupSpecialties->currentIndex();
    const int count = FGroupSpecialties.GroupSpecialtiesList().Count();
    // Example: a combo index of 2 with 2 loaded groups throws instead of reading past the list.
    if (index < 0 || index >= count)
        throw EArgumentError(QStringLiteral("Не вдалось визначити групу спеціальностей; Index: %1; ListCount: %2")
                                 .arg(index).arg(count));
    const int group = FGroupSpecialties.GroupSpecialtiesList().GetElement(index)->Id();

    bool saved = false;
    {
        std::optional<TBusyScope> busy;
        busy.emplace(QStringLiteral("Перевірка існування спеціальності"));
        int found = -1;
        // true asks the database, so a specialty stored since the form opened is still found.
        if (FSpecialties.isExist(name, group, found, true)) {
            busy.reset();
            ShowInformation(QStringLiteral("Спеціальнісьт: %1 вже присутня в списку").arg(name), this);
        } else {
            busy->SetText(QStringLiteral("Створення спеціальності"));
            // The one abbreviation is stored as both abbreviations.
            saved = FSpecialties.Add(name, abbr, abbr, group);
            busy.reset();
            if (saved)
                ShowInformation(QStringLiteral("Нова спеціальність успішно збережена"), this);
        }
    }
    // Reached after a duplicate, a failed insert or a save alike, so a later close does not ask
    // again; a failed mandatory check returns earlier and keeps the flag.
    FChanged = false;
    if (saved)
        accept();
    // The result lets reject tell whether the dialog already closed through accept.
    return saved;
}

void TfrmSpecialtyAdd::reject()
{
    // If the user says yes and the save succeeds, accept has already closed the dialog; a no or a
    // failed save falls through and discards the edits.
    if (FChanged && AskYesNo(QStringLiteral("Зберегти зміни?"), this) && SaveSpecialty())
        return;
    QDialog::reject();
}
