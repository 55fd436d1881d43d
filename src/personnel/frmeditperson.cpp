/*
 * A three-tab dialog that shows one person's card (passport, education and place of work) and
 * saves each tab separately through FStore. Reload loads FCard, refills the pick lists, copies the
 * card into the inputs and locks every tab. EditTab unlocks one tab after a confirmation, and that
 * tab's save or cancel ends in Reload again. The Build methods create the widgets, and TabButtons
 * fills the btnEdit, btnSave and btnCancel arrays, so the constructor must build the tabs before
 * connecting signals. FSpecialtyID holds a specialty picked in the tree dialog until the next
 * Reload or degree change; -1 means none was picked.
 */
#include "frmeditperson.h"
#include "access/frmaudithistory.h"
#include "stafflists.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "db/errors.h"
#include "dictionaries/specialtytree.h"
#include "ui/messagedialog.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Creates a line edit owned by parent with an object name and an accessible name. The readOnly
// flag is used for fields that are filled only by code.
QLineEdit *Edit(const QString &name, const QString &accessible, QWidget *parent, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    e->setReadOnly(readOnly);
    return e;
}

QComboBox *Combo(const QString &name, const QString &accessible, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setAccessibleName(accessible);
    return c;
}

// Clears the box first, then stores each item's ID as its data, so Select and Chosen work by ID
// rather than by row.
void Fill(QComboBox *box, const QList<TPickItem> &items)
{
    box->clear();
    for (const TPickItem &i : items)
        box->addItem(i.Name, i.ID);
}

// findData returns -1 for an ID that is not in the list, and index -1 leaves the box with no
// selection. For example, a card whose rank is not among the filled items shows an empty rank box.
void Select(QComboBox *box, int id)
{
    box->setCurrentIndex(box->findData(id));
}

int Chosen(const QComboBox *box)
{
    // Returns -1 when nothing is selected, and the savers pass that on as "none". Otherwise it
    // returns the item's stored ID.
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

void Notice(const QString &text, QWidget *parent)
{
    ShowMessageDialog(text, mtInformation, {QStringLiteral("OK")}, parent);
}

// Shown in all four specialty fields when the card has no degree or the user chooses none.
const QString kNone = QStringLiteral("---Немає---");
} // namespace

TFormEditPerson::TFormEditPerson(int aPersonID, QWidget *parent) : TfrmBase(parent), FPersonID(aPersonID)
{
    setObjectName(QStringLiteral("FormEditPerson"));
    setWindowTitle(QStringLiteral("Користувач.Редагування"));
    // The tab indices 0, 1 and 2 are the same numbers that TabButtons and SetTabEditing use for
    // passport, education and work.
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->addTab(BuildPassport(), QStringLiteral("Паспортні дані:"));
    pcMain->addTab(BuildEducation(), QStringLiteral("Освітні дані:"));
    pcMain->addTab(BuildWork(), QStringLiteral("Дані місця роботи:"));

    btnPrev = new QPushButton(QStringLiteral("Назад"), this);
    btnNext = new QPushButton(QStringLiteral("Вперед"), this);
    btnRefresh = new QPushButton(QStringLiteral("Обновити"), this);
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnHistory = new QPushButton(QStringLiteral("Історія змін"), this);
    btnHistory->setObjectName(QStringLiteral("btnHistory"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnPrev);
    bottom->addWidget(btnNext);
    bottom->addStretch();
    bottom->addWidget(btnHistory);
    bottom->addWidget(btnRefresh);
    bottom->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(pcMain);
    main->addLayout(bottom);

    // Both page buttons clamp to the range 0..2, so Back on the first tab and Forward on the last
    // tab stay where they are.
    connect(btnPrev, &QPushButton::clicked, this, [this] { pcMain->setCurrentIndex(qMax(0, pcMain->currentIndex() - 1)); });
    connect(btnNext, &QPushButton::clicked, this, [this] { pcMain->setCurrentIndex(qMin(2, pcMain->currentIndex() + 1)); });
    connect(btnRefresh, &QPushButton::clicked, this, &TFormEditPerson::Reload);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHistory, &QPushButton::clicked, this, [this] {
        // The title is the three name fields joined with spaces. simplified() collapses the gap
        // left by an empty part, so surname "A", an empty name and patronymic "B" give "A B".
        ShowPersonHistory(FPersonID, QStringLiteral("%1 %2 %3").arg(edtSurname->text(), edtName->text(), edtPatronymic->text()).simplified(),
                          this);
    });
    // btnSave, btnEdit and btnCancel were assigned by TabButtons during the addTab calls above;
    // connecting before those calls would use unset pointers.
    connect(btnSave[0], &QPushButton::clicked, this, &TFormEditPerson::SavePassport);
    connect(btnSave[1], &QPushButton::clicked, this, &TFormEditPerson::SaveEducation);
    connect(btnSave[2], &QPushButton::clicked, this, &TFormEditPerson::SavePost);
    for (int t = 0; t < 3; ++t) {
        connect(btnEdit[t], &QPushButton::clicked, this, [this, t] { EditTab(t); });
        // Cancel simply reloads the card, which drops unsaved input and locks every tab, not only
        // this one.
        connect(btnCancel[t], &QPushButton::clicked, this, &TFormEditPerson::Reload);
    }
    // activated is emitted only when the user picks an item, not when Reload calls Select.
    // Reloading therefore never clears the specialty fields through DegreeChosen.
    connect(cbDegree, &QComboBox::activated, this, &TFormEditPerson::DegreeChosen);
    connect(cbPostSubType, &QComboBox::activated, this, &TFormEditPerson::PostSubTypeChosen);
    connect(btnSpecialty, &QPushButton::clicked, this, &TFormEditPerson::ChooseSpecialty);
    resize(760, 520);
    // The card is loaded here and again in showEvent.
    Reload();
}

void TFormEditPerson::showEvent(QShowEvent *event)
{
    // The window base empties the inputs when it is shown: the person is read after that.
    TfrmBase::showEvent(event);
    Reload();
}

QWidget *TFormEditPerson::TabButtons(int tab)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    btnEdit[tab] = new QPushButton(QStringLiteral("Редагувати"), w);
    btnSave[tab] = new QPushButton(QStringLiteral("Змінити"), w);
    btnCancel[tab] = new QPushButton(QStringLiteral("Відміна"), w);
    // The suffixes are 1-based, so tab 0 gets btnEdit1, btnSave1 and btnCancel1.
    const QString suffix = QString::number(tab + 1);
    btnEdit[tab]->setObjectName(QStringLiteral("btnEdit") + suffix);
    btnSave[tab]->setObjectName(QStringLiteral("btnSave") + suffix);
    btnCancel[tab]->setObjectName(QStringLiteral("btnCancel") + suffix);
    l->addStretch();
    l->addWidget(btnEdit[tab]);
    l->addWidget(btnSave[tab]);
    l->addWidget(btnCancel[tab]);
    return w;
}

QWidget *TFormEditPerson::BuildPassport()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout;
    edtLogin = Edit(QStringLiteral("edtLogin"), QStringLiteral("Логін"), page);
    edtPassword = Edit(QStringLiteral("edtPassword"), QStringLiteral("Пароль"), page);
    edtPassword2 = Edit(QStringLiteral("edtPassword2"), QStringLiteral("Повторіть пароль"), page);
    for (QLineEdit *e : {edtPassword, edtPassword2}) {
        e->setEchoMode(QLineEdit::Password);
        // The stored password is never shown: an empty box keeps it.
        e->setPlaceholderText(QStringLiteral("залиште порожнім, щоб не змінювати"));
    }
    edtPhrase = Edit(QStringLiteral("edtPhrase"), QStringLiteral("Секретне речення"), page);
    // The secret phrase is masked too, and Reload always clears it, so the stored phrase is never
    // shown.
    edtPhrase->setEchoMode(QLineEdit::Password);
    edtPhrase->setPlaceholderText(QStringLiteral("Приклад: дівоче прізвище матері"));
    edtPhrase->setToolTip(QStringLiteral("Приклад: дівоче прізвище матері"));
    edtSurname = Edit(QStringLiteral("edtSurname"), QStringLiteral("Прізвище"), page);
    edtName = Edit(QStringLiteral("edtName"), QStringLiteral("Ім’я"), page);
    edtPatronymic = Edit(QStringLiteral("edtPatronymic"), QStringLiteral("По-батькові"), page);
    rbMale = new QRadioButton(QStringLiteral("- чоловік"), page);
    rbFemale = new QRadioButton(QStringLiteral("- жінка"), page);
    // No code path re-enables these buttons, so sex is display-only on this form.
    rbMale->setEnabled(false);
    rbFemale->setEnabled(false);
    auto *sex = new QHBoxLayout;
    sex->addWidget(rbMale);
    sex->addWidget(rbFemale);
    sex->addStretch();
    dtBirth = new QDateEdit(page);
    dtBirth->setObjectName(QStringLiteral("dtBirth"));
    dtBirth->setAccessibleName(QStringLiteral("Дата народження"));
    dtBirth->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtBirth->setCalendarPopup(true);
    edtPhone = Edit(QStringLiteral("edtPhone"), QStringLiteral("Контактний телефон"), page);
    // In this Qt mask, 9 takes an optional digit, 0 a required digit, and _ fills the blanks. The
    // text is 14 characters long, which is what setMaxLength allows.
    edtPhone->setInputMask(QStringLiteral("\\(999\\)000-00-00;_"));
    edtPhone->setMaxLength(14);
    form->addRow(QStringLiteral("Логін"), edtLogin);
    form->addRow(QStringLiteral("Пароль"), edtPassword);
    form->addRow(QStringLiteral("Повторіть пароль"), edtPassword2);
    form->addRow(QStringLiteral("Секретне речення"), edtPhrase);
    form->addRow(QStringLiteral("Прізвище"), edtSurname);
    form->addRow(QStringLiteral("Ім’я"), edtName);
    form->addRow(QStringLiteral("По-батькові"), edtPatronymic);
    form->addRow(QStringLiteral("Стать:"), sex);
    form->addRow(QStringLiteral("Дата народження"), dtBirth);
    form->addRow(QStringLiteral("Контактний телефон"), edtPhone);
    auto *l = new QVBoxLayout(page);
    l->addLayout(form);
    l->addStretch();
    l->addWidget(TabButtons(0));
    return page;
}

QWidget *TFormEditPerson::BuildEducation()
{
    auto *page = new QWidget;
    auto *gbDegree = new QGroupBox(QStringLiteral("Науковий ступінь*"), page);
    auto *fd = new QFormLayout(gbDegree);
    cbDegree = Combo(QStringLiteral("cbDegree"), QStringLiteral("Науковий ступінь"), gbDegree);
    // These four fields are read-only; only Reload, DegreeChosen and SetSpecialty write them, and
    // the button next to them is the way to change the specialty.
    edtGroup = Edit(QStringLiteral("edtGroup"), QStringLiteral("Група спеціальностей"), gbDegree, true);
    edtSpecialty = Edit(QStringLiteral("edtSpecialty"), QStringLiteral("Спеціальність"), gbDegree, true);
    edtBranch = Edit(QStringLiteral("edtBranch"), QStringLiteral("Галузь науки"), gbDegree, true);
    edtSpecialtyCode = Edit(QStringLiteral("edtSpecialtyCode"), QStringLiteral("Код спеціальності"), gbDegree, true);
    btnSpecialty = new QPushButton(QStringLiteral("…"), gbDegree);
    btnSpecialty->setObjectName(QStringLiteral("btnSpecialty"));
    btnSpecialty->setAccessibleName(QStringLiteral("Обрати спеціальність"));
    auto *spec = new QHBoxLayout;
    spec->addWidget(edtSpecialty, 1);
    spec->addWidget(edtSpecialtyCode);
    spec->addWidget(btnSpecialty);
    fd->addRow(QStringLiteral("Науковий ступінь"), cbDegree);
    fd->addRow(QStringLiteral("Група спеціальностей"), edtGroup);
    fd->addRow(QStringLiteral("Спеціальність"), spec);
    fd->addRow(QStringLiteral("Галузь науки"), edtBranch);
    auto *gbRank = new QGroupBox(QStringLiteral("Вчене звання"), page);
    auto *fr = new QFormLayout(gbRank);
    cbRank = Combo(QStringLiteral("cbRank"), QStringLiteral("Вчене звання"), gbRank);
    fr->addRow(QStringLiteral("Вчене звання"), cbRank);
    auto *l = new QVBoxLayout(page);
    l->addWidget(gbDegree);
    l->addWidget(gbRank);
    l->addStretch();
    l->addWidget(TabButtons(1));
    return page;
}

QWidget *TFormEditPerson::BuildWork()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout;
    edtWork = Edit(QStringLiteral("edtWork"), QStringLiteral("Місце роботи"), page, true);
    edtWorkCode = Edit(QStringLiteral("edtWorkCode"), QStringLiteral("Код"), page, true);
    btnSubdivision = new QPushButton(QStringLiteral("…"), page);
    btnSubdivision->setAccessibleName(QStringLiteral("Обрати місце роботи"));
    btnSubdivision->setEnabled(false); // the place of work is changed by the administration only
    auto *work = new QHBoxLayout;
    work->addWidget(edtWork, 1);
    work->addWidget(btnSubdivision);
    cbRate = Combo(QStringLiteral("cbRate"), QStringLiteral("Ставка"), page);
    form->addRow(QStringLiteral("Місце роботи*"), work);
    form->addRow(QStringLiteral("Код"), edtWorkCode);
    form->addRow(QStringLiteral("Ставка"), cbRate);
    auto *gb = new QGroupBox(QStringLiteral("Тип посади:"), page);
    auto *fp = new QFormLayout(gb);
    cbPostType = Combo(QStringLiteral("cbPostType"), QStringLiteral("Тип посади"), gb);
    cbPostSubType = Combo(QStringLiteral("cbPostSubType"), QStringLiteral("Підтип посади"), gb);
    cbScope = Combo(QStringLiteral("cbScope"), QStringLiteral("Сфера діяльності"), gb);
    fp->addRow(QStringLiteral("Тип посади"), cbPostType);
    fp->addRow(QStringLiteral("Підтип посади"), cbPostSubType);
    fp->addRow(QStringLiteral("Сфера діяльності"), cbScope);
    auto *l = new QVBoxLayout(page);
    l->addLayout(form);
    l->addWidget(gb);
    l->addWidget(new QLabel(QStringLiteral("* Зміна місця роботи заборонена адміністрацією"), page));
    l->addWidget(new QLabel(QStringLiteral("При зміні місця роботи процедури реєстрації необхідно пройти ще раз."), page));
    l->addStretch();
    l->addWidget(TabButtons(2));
    return page;
}

// Must run after FStore.Load, because the sub-type filter reads FCard's current sub-type and
// access extension.
void TFormEditPerson::FillLists()
{
    Fill(cbDegree, FStore.PickList(TPersonCard::plDegree));
    Fill(cbRank, FStore.PickList(TPersonCard::plRank));
    Fill(cbRate, FStore.PickList(TPersonCard::plRate));
    Fill(cbPostType, FStore.PickList(TPersonCard::plPostType));
    Fill(cbScope, FStore.PickList(TPersonCard::plScope));
    // Only an administrator offers the leading sub-types; the card keeps the one the post has.
    const bool admin = CurrentPerson().LoginAccessType.testFlag(rlAdmin);
    // IsPostSubTypeChangeAllowed decides for each sub-type from the card's current one, the
    // candidate, AccessExtID and the admin flag. If the current sub-type is filtered out, Select
    // leaves the box empty.
    QList<TPickItem> subTypes;
    for (const TPickItem &i : FStore.PickList(TPersonCard::plPostSubType))
        if (IsPostSubTypeChangeAllowed(FCard.PostSubTypeID, i.ID, FCard.AccessExtID, admin))
            subTypes << i;
    Fill(cbPostSubType, subTypes);
}

void TFormEditPerson::Reload()
{
    try {
        // When Load throws, FCard keeps its previous value, and the inputs below are refilled from
        // it. When FillLists throws, the new card is shown against the older lists.
        FCard = FStore.Load(FPersonID);
        FillLists();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // A specialty picked but not saved is forgotten, so a later education save without a new pick
    // sends -1.
    FSpecialtyID = -1;
    // Every reload, including the one after a save, returns to the first tab.
    pcMain->setCurrentIndex(0);
    edtLogin->setText(FCard.Login);
    // The password boxes are emptied because the stored password is never put into them.
    edtPassword->clear();
    edtPassword2->clear();
    edtPhrase->clear();
    edtSurname->setText(FCard.Surname);
    edtName->setText(FCard.Name);
    edtPatronymic->setText(FCard.Patronymic);
    // A person without a stored birth date shows an empty-looking minimum instead of failing.
    dtBirth->setDate(FCard.BirthDate.isValid() ? FCard.BirthDate : dtBirth->minimumDate());
    edtPhone->setText(FCard.Telephon);
    rbMale->setChecked(FCard.SexName == QStringLiteral("Чоловік"));
    // Any SexName other than that exact text, including an empty one, checks the female button.
    rbFemale->setChecked(FCard.SexName != QStringLiteral("Чоловік"));
    Select(cbDegree, FCard.DegreeID);
    Select(cbRank, FCard.RankID);
    // A card whose degree ID is -1 shows kNone in all four specialty fields instead of the stored
    // texts.
    const bool noDegree = FCard.DegreeID == -1;
    edtSpecialty->setText(noDegree ? kNone : FCard.SpecialtyName);
    edtSpecialtyCode->setText(noDegree ? kNone : FCard.SpecialtyCode);
    edtGroup->setText(noDegree ? kNone : FCard.GroupName);
    edtBranch->setText(noDegree ? kNone : FCard.BranchName);
    edtWork->setText(FCard.SubdivisionName);
    edtWorkCode->setText(FCard.SubdivisionCode);
    Select(cbRate, FCard.RateID);
    Select(cbPostType, FCard.PostTypeID);
    Select(cbPostSubType, FCard.PostSubTypeID);
    Select(cbScope, FCard.ScopeID);
    // Locks all three tabs, so every load starts in view mode.
    for (int t = 0; t < 3; ++t)
        SetTabEditing(t, false);
}

// Any tab number other than 0 or 1 is handled as the work tab.
void TFormEditPerson::SetTabEditing(int tab, bool on)
{
    QList<QWidget *> controls;
    if (tab == 0)
        controls = {edtLogin, edtPassword, edtPassword2, edtPhrase, edtSurname, edtName, edtPatronymic, dtBirth, edtPhone};
    else if (tab == 1)
        controls = {cbDegree, cbRank, btnSpecialty};
    else
        controls = {cbRate, cbPostType, cbPostSubType, cbScope};
    for (QWidget *w : controls)
        w->setEnabled(on);
    // After the generic enable, the specialty button is switched off again when no degree is
    // chosen.
    if (tab == 1 && on)
        btnSpecialty->setEnabled(Chosen(cbDegree) != -1);
    // The scope box is usable only while the sub-type shows the same text that PostSubTypeChosen
    // tests for.
    if (tab == 2 && on)
        cbScope->setEnabled(cbPostSubType->currentText() == QStringLiteral("викладач"));
    // Save and Edit are toggled only for this tab, so a tab in edit mode cannot be entered again,
    // while other tabs keep their own state.
    btnSave[tab]->setEnabled(on);
    btnEdit[tab]->setEnabled(!on);
}

// Returns false and leaves the tab locked when the user declines the warning.
bool TFormEditPerson::EditTab(int tab)
{
    if (!AskWarning(QStringLiteral("Ви дійсно бажаєте редагувати вкладку"), this))
        return false;
    SetTabEditing(tab, true);
    return true;
}

void TFormEditPerson::DegreeChosen()
{
    const bool none = Chosen(cbDegree) == -1;
    for (QLineEdit *e : {edtGroup, edtSpecialty, edtBranch, edtSpecialtyCode})
        e->setText(none ? kNone : QString());
    btnSpecialty->setEnabled(!none);
    // Dropped so that a specialty picked under the previous degree is not saved with the new one.
    FSpecialtyID = -1;
}

void TFormEditPerson::PostSubTypeChosen()
{
    if (cbPostSubType->currentText() == QStringLiteral("викладач")) {
        cbScope->setEnabled(true);
    } else {
        // The scope falls back to the first item, or to -1 when the list is empty, so SavePost
        // then sends that item's ID or -1.
        cbScope->setCurrentIndex(cbScope->count() > 0 ? 0 : -1);
        cbScope->setEnabled(false);
    }
}

void TFormEditPerson::ChooseSpecialty()
{
    TfrmTreeSpecialties tree(this);
    // Only an accepted dialog with an ID of zero or above changes anything.
    if (RunModal(&tree) == QDialog::Accepted && tree.SpecialtyID() >= 0)
        SetSpecialty(tree.SpecialtyID());
}

// FSpecialtyID is set only after all texts are loaded. When FStore.Specialty throws, the shown
// texts and the ID stay as they were.
void TFormEditPerson::SetSpecialty(int aSpecialtyID)
{
    try {
        const TSpecialtyTexts t = FStore.Specialty(aSpecialtyID);
        edtSpecialty->setText(t.Name);
        edtSpecialtyCode->setText(t.Code);
        edtGroup->setText(t.Group);
        edtBranch->setText(t.Branch);
        FSpecialtyID = aSpecialtyID;
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

bool TFormEditPerson::NoPerson()
{
    // A super-user's session has no staff record behind it: there is nothing to write to.
    if (FCard.PersonID >= 0)
        return false;
    // Shows the error and returns true so that the calling save stops before any confirmation.
    Fail(QStringLiteral("Обліковий запис не пов’язаний з жодним співробітником, дані не змінено"));
    return true;
}

// Always returns false, so a save can end with return Fail(...).
bool TFormEditPerson::Fail(const QString &message)
{
    ShowError(message, this);
    return false;
}

bool TFormEditPerson::SavePassport()
{
    if (NoPerson())
        return false;
    // Login and the three name parts must hold more than whitespace. Passwords, phrase, birth date
    // and phone are not checked here.
    for (QLineEdit *e : {edtLogin, edtSurname, edtName, edtPatronymic})
        if (e->text().trimmed().isEmpty()) {
            Notice(PersonCardTexts::Incomplete(), this);
            return false;
        }
    if (!AskWarning(QStringLiteral("Ви дійсно бажаєте змінити дані"), this))
        return false;
    // The comparison runs after the confirmation. Two empty boxes are equal and pass, which is the
    // keep-the-password case.
    if (edtPassword->text() != edtPassword2->text()) {
        edtPassword->clear();
        edtPassword2->clear();
        return Fail(PersonCardTexts::PasswordsDiffer());
    }
    try {
        FStore.SavePassport(FCard, edtLogin->text(), edtPassword->text(), edtPhrase->text(), edtSurname->text(),
                            edtName->text(), edtPatronymic->text(), dtBirth->date(), edtPhone->text());
    } catch (const EKelvaroError &e) {
        // The login-taken message is shown bare; every other error is prefixed with "Помилка: ".
        return Fail(e.Message() == PersonCardTexts::LoginUsed() ? e.Message() : QStringLiteral("Помилка: ") + e.Message());
    }
    Notice(PersonCardTexts::Saved(), this);
    // Reloading after a save clears the password boxes again and locks all tabs.
    Reload();
    return true;
}

bool TFormEditPerson::SaveEducation()
{
    if (NoPerson())
        return false;
    if (!AskWarning(QStringLiteral("Ви дійсно бажаєте змінити дані"), this))
        return false;
    try {
        // FSpecialtyID is -1 unless a specialty was picked since the last Reload or degree change.
        FStore.SaveEducation(FCard, Chosen(cbDegree), FSpecialtyID, Chosen(cbRank));
    } catch (const EKelvaroError &e) {
        return Fail(QStringLiteral("Помилка: ") + e.Message());
    }
    Notice(PersonCardTexts::Saved(), this);
    Reload();
    return true;
}

bool TFormEditPerson::SavePost()
{
    if (NoPerson())
        return false;
    if (!AskWarning(QStringLiteral("Ви дійсно бажаєте змінити дані"), this))
        return false;
    try {
        // The admin flag is passed along so the store can apply its own checks on leading
        // sub-types.
        FStore.SavePost(FCard, Chosen(cbRate), Chosen(cbPostType), Chosen(cbPostSubType), Chosen(cbScope),
                        CurrentPerson().LoginAccessType.testFlag(rlAdmin));
    } catch (const EKelvaroError &e) {
        // The admin-only leading-post message is shown bare; every other error is prefixed.
        return Fail(e.Message() == PersonCardTexts::LeadingPostByAdmin() ? e.Message()
                                                                         : QStringLiteral("Помилка: ") + e.Message());
    }
    Notice(PersonCardTexts::PostSaved(), this);
    Reload();
    return true;
}
