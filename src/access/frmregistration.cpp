/*
 * Builds and runs the three-page registration dialog: passport data, education and workplace,
 * switched by the page buttons or "Назад"/"Далі" through ShowPage. Leaving the first page forward
 * and saving both pass through CheckFirstPage, which rejects a taken login, differing passwords
 * and an unset sex. Dictionary combos are filled at construction, and their change handlers
 * cascade: the degree enables the specialty picker, the post type enables the subtype, and one
 * subtype enables the scope of activity. Specialty and workplace are chosen in tree dialogs, or
 * through pickers installed with SetPickers, and kept as FSpecialtiesID and FSubdivisionID.
 * SaveClick assembles a TPerson and TRegistrationData for SaveRegistration, and reject asks for
 * confirmation until a save succeeded.
 */
#include "frmregistration.h"
#include "person.h"
#include "registration.h"
#include "modalrunner.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/serverinfo.h"
#include "ui/busyscope.h"
#include "dictionaries/specialtytree.h"
#include "dictionaries/subdivisioninfo.h"
#include "dictionaries/subdivisiontree.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Text put into the specialty edit when no degree is chosen.
const QString kNotChosen = QStringLiteral("-= Не обрано =-");

TfrmRegistration::TPicker &SpecialtyPicker()
{
    // Function-local statics shared by every registration dialog; an empty picker means the tree
    // dialog is used, a set one replaces it entirely.
    static TfrmRegistration::TPicker picker;
    return picker;
}

TfrmRegistration::TPicker &SubdivisionPicker()
{
    static TfrmRegistration::TPicker picker;
    return picker;
}

std::optional<int> PickSpecialty(QWidget *parent)
{
    // An installed picker's result, nullopt for a cancel included, is returned as it is.
    if (SpecialtyPicker())
        return SpecialtyPicker()(parent);
    TfrmTreeSpecialties frm(parent);
    // Anything but Accepted gives nullopt, which the callers treat as nothing picked.
    if (RunModal(&frm) != QDialog::Accepted)
        return std::nullopt;
    return frm.SpecialtyID();
}

std::optional<int> PickSubdivision(QWidget *parent)
{
    if (SubdivisionPicker())
        return SubdivisionPicker()(parent);
    TfrmSubdivision frm(parent);
    if (RunModal(&frm) != QDialog::Accepted)
        return std::nullopt;
    return frm.SubdivisionID();
}

// A caption with the red star of a mandatory field.
QLabel *Caption(const QString &text, bool mandatory, QWidget *parent)
{
    // The label is put into rich-text mode so that the star's span renders as styling.
    auto *l = new QLabel(mandatory ? text + QStringLiteral("<span style=\"color:red\">*</span>") : text, parent);
    l->setTextFormat(Qt::RichText);
    return l;
}

QLabel *Hint(const QString &text, QWidget *parent)
{
    // Italic gray text under a field, used for the example rows of the form.
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: gray"));
    return l;
}

QLineEdit *ReadOnlyEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // Read-only edits hold values that only a picker fills, such as the specialty and workplace
    // names and the fields derived from them.
    e->setReadOnly(true);
    return e;
}

template <typename TDict>
void FillCombo(QComboBox *box, TDict &dict)
{
    // Clearing first makes a refill replace the items instead of appending to them.
    box->clear();
    // GetNameList is called with a null list before List() is read; each element's Name becomes
    // the item text and its Id the item data that SelectedID returns.
    dict.GetNameList(static_cast<QStringList *>(nullptr));
    const auto &list = dict.List();
    for (int i = 0; i < list.Count(); ++i)
        box->addItem(list.GetElement(i)->Name(), list.GetElement(i)->Id());
}
} // namespace

void TfrmRegistration::SetPickers(TPicker specialty, TPicker subdivision)
{
    // Both pickers are replaced at once; passing empty function objects brings the tree dialogs
    // back.
    SpecialtyPicker() = std::move(specialty);
    SubdivisionPicker() = std::move(subdivision);
}

const TMandatoryFields &TfrmRegistration::MandatoryFields()
{
    // Keys must equal the objectName values set in the constructor. Sex and the scope of activity
    // are not listed: CheckFirstPage and SaveClick check them separately.
    static const TMandatoryFields fields = {
        {QStringLiteral("edtPassOne"), TMandatoryAttr(true, false, QStringLiteral("Пароль 1"))},
        {QStringLiteral("edtPassTwo"), TMandatoryAttr(true, false, QStringLiteral("Пароль 2"))},
        {QStringLiteral("edtLogin"), TMandatoryAttr(true, false, QStringLiteral("Логін"))},
        {QStringLiteral("edtFirstName"), TMandatoryAttr(true, false, QStringLiteral("Ім’я"))},
        {QStringLiteral("edtLastName"), TMandatoryAttr(true, false, QStringLiteral("Прізвище"))},
        {QStringLiteral("edtMiddleName"), TMandatoryAttr(true, false, QStringLiteral("По бітькові"))},
        {QStringLiteral("edtRestoreStr"), TMandatoryAttr(true, false, QStringLiteral("Секретне речення"))},
        {QStringLiteral("cboxAcademicRank"), TMandatoryAttr(true, false, QStringLiteral("Вчене звання"))},
        {QStringLiteral("cboxScientificDegrees"), TMandatoryAttr(true, false, QStringLiteral("Наукова ступінь"))},
        {QStringLiteral("edtSpecialty"), TMandatoryAttr(true, false, QStringLiteral("Спеціальність"))},
        {QStringLiteral("edtPhone"), TMandatoryAttr(true, false, QStringLiteral("Контактний телефон"))},
        {QStringLiteral("cBoxPostType"), TMandatoryAttr(true, false, QStringLiteral("Посада"))},
        {QStringLiteral("cBoxPostSubType"), TMandatoryAttr(true, false, QStringLiteral("Підтип посади"))},
        {QStringLiteral("edtPost"), TMandatoryAttr(true, false, QStringLiteral("Місце роботи"))},
        {QStringLiteral("cBoxRate"), TMandatoryAttr(true, false, QStringLiteral("Ставка"))},
    };
    return fields;
}

TfrmRegistration::TfrmRegistration(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRegistration"));
    setWindowTitle(QStringLiteral("Користувач.Реєстрація"));

    auto *lblTitle = new QLabel(QStringLiteral("Реєстрація користувача в системі \"Кельваро\""), this);
    QFont tf = lblTitle->font();
    tf.setPointSize(12);
    tf.setBold(true);
    lblTitle->setFont(tf);
    lblTitle->setAlignment(Qt::AlignCenter);

    // Page buttons
    const QString pageNames[3] = {QStringLiteral("Паспортні дані:"), QStringLiteral("Освітні дані:"),
                                  QStringLiteral("Дані місця роботи:")};
    auto *pageBar = new QHBoxLayout;
    // Flat checkable buttons act as tabs; ShowPage keeps exactly one of them checked, the one of
    // the current page.
    for (int i = 0; i < 3; ++i) {
        btnPage[i] = new QPushButton(pageNames[i], this);
        btnPage[i]->setObjectName(QStringLiteral("btnPage%1").arg(i + 1));
        btnPage[i]->setFlat(true);
        btnPage[i]->setCheckable(true);
        btnPage[i]->setAutoDefault(false);
        pageBar->addWidget(btnPage[i]);
    }

    Pages = new QStackedWidget(this);

    // Page 1: passport data
    auto *p1 = new QWidget(Pages);
    // Each page is a widget with its own form layout, added to Pages in order so its index matches
    // its btnPage entry.
    auto *f1 = new QFormLayout(p1);
    edtLogin = new QLineEdit(p1);
    edtLogin->setObjectName(QStringLiteral("edtLogin"));
    edtPassOne = new QLineEdit(p1);
    edtPassOne->setObjectName(QStringLiteral("edtPassOne"));
    edtPassOne->setEchoMode(QLineEdit::Password);
    edtPassTwo = new QLineEdit(p1);
    edtPassTwo->setObjectName(QStringLiteral("edtPassTwo"));
    edtPassTwo->setEchoMode(QLineEdit::Password);
    auto *gbSex = new QWidget(p1);
    auto *sexLayout = new QHBoxLayout(gbSex);
    sexLayout->setContentsMargins(0, 0, 0, 0);
    rbMale = new QRadioButton(QStringLiteral("- чоловік"), gbSex);
    rbMale->setObjectName(QStringLiteral("rbMale"));
    rbFemale = new QRadioButton(QStringLiteral("- жінка"), gbSex);
    rbFemale->setObjectName(QStringLiteral("rbFemale"));
    sexLayout->addWidget(rbMale);
    sexLayout->addWidget(rbFemale);
    sexLayout->addStretch();
    edtLastName = new QLineEdit(p1);
    edtLastName->setObjectName(QStringLiteral("edtLastName"));
    edtFirstName = new QLineEdit(p1);
    edtFirstName->setObjectName(QStringLiteral("edtFirstName"));
    edtMiddleName = new QLineEdit(p1);
    edtMiddleName->setObjectName(QStringLiteral("edtMiddleName"));
    edtRestoreStr = new QLineEdit(p1);
    edtRestoreStr->setObjectName(QStringLiteral("edtRestoreStr"));
    dtBirthDate = new QDateEdit(p1);
    dtBirthDate->setObjectName(QStringLiteral("dtBirthDate"));
    dtBirthDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtBirthDate->setCalendarPopup(true);
    // The birth date always has a value; SaveClick judges it with IsBirthDateAcceptable against
    // the server date.
    dtBirthDate->setDate(QDate(1980, 1, 1));
    edtEmail = new QLineEdit(p1);
    edtEmail->setObjectName(QStringLiteral("edtEmail"));
    edtPhone = new QLineEdit(p1);
    edtPhone->setObjectName(QStringLiteral("edtPhone"));
    edtPhone->setMaxLength(20);
    // Digits, parentheses and hyphens only, at most 20 characters as with setMaxLength, e.g.
    // (044)123-45-67; an empty text also passes the validator and is caught by the mandatory
    // check.
    edtPhone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9()\\-]{0,20}")),
                                                           edtPhone));
    edtAddress = new QLineEdit(p1);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    f1->addRow(Caption(QStringLiteral("Логін"), true, p1), edtLogin);
    f1->addRow(Caption(QStringLiteral("Пароль"), true, p1), edtPassOne);
    f1->addRow(Caption(QStringLiteral("Повторіть пароль"), true, p1), edtPassTwo);
    f1->addRow(Caption(QStringLiteral("Стать"), true, p1), gbSex);
    f1->addRow(Caption(QStringLiteral("Прізвище"), true, p1), edtLastName);
    f1->addRow(Caption(QStringLiteral("Ім’я"), true, p1), edtFirstName);
    f1->addRow(Caption(QStringLiteral("По батькові"), true, p1), edtMiddleName);
    f1->addRow(Caption(QStringLiteral("Секретне речення"), true, p1), edtRestoreStr);
    f1->addRow(QString(), Hint(QStringLiteral("Приклад: дівоче прізвище матері"), p1));
    f1->addRow(Caption(QStringLiteral("Дата народження"), false, p1), dtBirthDate);
    f1->addRow(Caption(QStringLiteral("E-mail"), false, p1), edtEmail);
    f1->addRow(Caption(QStringLiteral("Контактний телефон"), true, p1), edtPhone);
    f1->addRow(QString(), Hint(QStringLiteral("Приклад: (044)123-45-67"), p1));
    f1->addRow(Caption(QStringLiteral("Адреса"), false, p1), edtAddress);
    Pages->addWidget(p1);

    // Page 2: education
    auto *p2 = new QWidget(Pages);
    auto *f2 = new QFormLayout(p2);
    cboxScientificDegrees = new QComboBox(p2);
    cboxScientificDegrees->setObjectName(QStringLiteral("cboxScientificDegrees"));
    edtSpecialty = ReadOnlyEdit(p2, QStringLiteral("edtSpecialty"));
    btnSpecialty = new QPushButton(QStringLiteral("..."), p2);
    btnSpecialty->setObjectName(QStringLiteral("btnSpecialty"));
    btnSpecialty->setAutoDefault(false);
    auto *specRow = new QHBoxLayout;
    specRow->addWidget(edtSpecialty, 1);
    specRow->addWidget(btnSpecialty);
    edtSpecialtyAbbr = ReadOnlyEdit(p2, QStringLiteral("edtSpecialtyAbbr"));
    edtGroupSpecialties = ReadOnlyEdit(p2, QStringLiteral("edtGroupSpecialties"));
    edtBranchScience = ReadOnlyEdit(p2, QStringLiteral("edtBranchScience"));
    cboxAcademicRank = new QComboBox(p2);
    cboxAcademicRank->setObjectName(QStringLiteral("cboxAcademicRank"));
    f2->addRow(Caption(QStringLiteral("Наукова ступінь"), true, p2), cboxScientificDegrees);
    QLabel *specialtyLabel = Caption(QStringLiteral("Спеціальність"), true, p2);
    // The buddy links the caption to the read-only edit rather than to the button beside it,
    // because the row is a layout and not one widget.
    specialtyLabel->setBuddy(edtSpecialty);
    edtSpecialty->setAccessibleName(QStringLiteral("Спеціальність"));
    f2->addRow(specialtyLabel, specRow);
    f2->addRow(Caption(QStringLiteral("Скорочення"), false, p2), edtSpecialtyAbbr);
    f2->addRow(Caption(QStringLiteral("Група спеціальностей"), false, p2), edtGroupSpecialties);
    f2->addRow(Caption(QStringLiteral("Галузь науки"), false, p2), edtBranchScience);
    f2->addRow(Caption(QStringLiteral("Вчене звання"), true, p2), cboxAcademicRank);
    Pages->addWidget(p2);

    // Page 3: workplace
    auto *p3 = new QWidget(Pages);
    auto *f3 = new QFormLayout(p3);
    cBoxPostType = new QComboBox(p3);
    cBoxPostType->setObjectName(QStringLiteral("cBoxPostType"));
    cBoxPostSubType = new QComboBox(p3);
    cBoxPostSubType->setObjectName(QStringLiteral("cBoxPostSubType"));
    cBoxScopeActivity = new QComboBox(p3);
    cBoxScopeActivity->setObjectName(QStringLiteral("cBoxScopeActivity"));
    edtPost = ReadOnlyEdit(p3, QStringLiteral("edtPost"));
    btnPost = new QPushButton(QStringLiteral("..."), p3);
    btnPost->setObjectName(QStringLiteral("btnPost"));
    btnPost->setAutoDefault(false);
    auto *postRow = new QHBoxLayout;
    postRow->addWidget(edtPost, 1);
    postRow->addWidget(btnPost);
    edtPostCode = ReadOnlyEdit(p3, QStringLiteral("edtPostCode"));
    cBoxRate = new QComboBox(p3);
    cBoxRate->setObjectName(QStringLiteral("cBoxRate"));
    f3->addRow(Caption(QStringLiteral("Посада"), true, p3), cBoxPostType);
    f3->addRow(Caption(QStringLiteral("Підтип посади"), true, p3), cBoxPostSubType);
    f3->addRow(Caption(QStringLiteral("Сфера діяльності"), false, p3), cBoxScopeActivity);
    QLabel *postLabel = Caption(QStringLiteral("Місце роботи"), true, p3);
    postLabel->setBuddy(edtPost);
    edtPost->setAccessibleName(QStringLiteral("Місце роботи"));
    f3->addRow(postLabel, postRow);
    f3->addRow(Caption(QStringLiteral("Код"), false, p3), edtPostCode);
    f3->addRow(Caption(QStringLiteral("Ставка"), true, p3), cBoxRate);
    Pages->addWidget(p3);

    btnBack = new QPushButton(QStringLiteral("Назад"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(QStringLiteral("Далі"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnSave = new QPushButton(QStringLiteral("Зберегти"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With no auto-default button, Enter in a field does not trigger saving or a page change.
    for (QPushButton *b : {btnBack, btnNext, btnSave, btnClose})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto *main = new QVBoxLayout(this);
    main->addWidget(lblTitle);
    main->addLayout(pageBar);
    main->addWidget(Pages);
    main->addLayout(buttons);
    setMinimumWidth(560);

    // Only leaving page 0 for a later page is checked; moves between pages 1 and 2, or back to
    // page 0, go straight to ShowPage.
    for (int i = 0; i < 3; ++i)
        connect(btnPage[i], &QPushButton::clicked, this, [this, i] {
            // Leaving the first page forward goes through its checks, as "Далі" does.
            if (Pages->currentIndex() == 0 && i > 0 && !CheckFirstPage()) {
                // ShowPage(0) also unchecks the clicked button, which toggled its own checked
                // state when clicked.
                ShowPage(0);
                return;
            }
            ShowPage(i);
        });
    connect(btnNext, &QPushButton::clicked, this, &TfrmRegistration::NextClick);
    connect(btnBack, &QPushButton::clicked, this, &TfrmRegistration::BackClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmRegistration::SaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmRegistration::reject);
    connect(btnSpecialty, &QPushButton::clicked, this, &TfrmRegistration::SpecialtyClick);
    connect(btnPost, &QPushButton::clicked, this, &TfrmRegistration::PostClick);

    // Dictionaries are loaded before the change handlers are connected, so filling the combos and
    // setting their start indexes fires no handler; DegreeChanged is then called once by hand to
    // set up the specialty state for the start degree.
    LoadDictionaries();
    connect(cboxScientificDegrees, &QComboBox::currentIndexChanged, this, &TfrmRegistration::DegreeChanged);
    connect(cBoxPostType, &QComboBox::currentIndexChanged, this, &TfrmRegistration::PostTypeChanged);
    connect(cBoxPostSubType, &QComboBox::currentIndexChanged, this, &TfrmRegistration::PostSubTypeChanged);
    DegreeChanged(cboxScientificDegrees->currentIndex());
    // The subtype and scope combos start disabled because the post type starts with no item
    // selected.
    cBoxPostSubType->setEnabled(false);
    cBoxScopeActivity->setEnabled(false);
    ShowPage(0);
}

void TfrmRegistration::LoadDictionaries()
{
    TBusyScope busy(QStringLiteral("Завантаження довідника \"Наукова ступінь\""));
    FillCombo(cboxScientificDegrees, FDegrees);
    // The degree starts at the index reported for id -1, the value DegreeChanged treats as no
    // degree; the rank starts at id 0, and the other combos start with no item.
    cboxScientificDegrees->setCurrentIndex(FDegrees.GetIndexByID(-1));
    busy.SetText(QStringLiteral("Завантаження довідника \"Вчене звання\""));
    FillCombo(cboxAcademicRank, FRanks);
    cboxAcademicRank->setCurrentIndex(FRanks.GetIndexByID(0));
    busy.SetText(QStringLiteral("Завантаження довідника \"Ставка\""));
    FillCombo(cBoxRate, FRates);
    cBoxRate->setCurrentIndex(-1);
    busy.SetText(QStringLiteral("Завантаження довідника \"Посад\""));
    FillCombo(cBoxPostType, FPostTypes);
    cBoxPostType->setCurrentIndex(-1);
    busy.SetText(QStringLiteral("Завантаження довідника \"Підтип посад\""));
    FillCombo(cBoxPostSubType, FPostSubTypes);
    cBoxPostSubType->setCurrentIndex(-1);
    busy.SetText(QStringLiteral("Завантаження довідника \"сфера діяльності\""));
    FillCombo(cBoxScopeActivity, FScopes);
    cBoxScopeActivity->setCurrentIndex(-1);
}

int TfrmRegistration::SelectedID(const QComboBox *box) const
{
    // -1 means no item is selected; otherwise the item data is converted with toInt.
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

void TfrmRegistration::ShowPage(int index)
{
    Pages->setCurrentIndex(index);
    for (int i = 0; i < 3; ++i)
        btnPage[i]->setChecked(i == index);
    // Back is enabled from page 1 on and Next up to page 1, page 2 being the last.
    btnBack->setEnabled(index > 0);
    btnNext->setEnabled(index < 2);
}

void TfrmRegistration::DegreeChanged(int)
{
    // With no degree, the specialty and its derived fields are reset and the picker is disabled;
    // choosing a degree only enables the picker and keeps any specialty already picked.
    const bool none = SelectedID(cboxScientificDegrees) == -1;
    btnSpecialty->setEnabled(!none);
    if (none) {
        FSpecialtiesID = -1;
        edtSpecialty->setText(kNotChosen);
        edtSpecialtyAbbr->clear();
        edtGroupSpecialties->clear();
        edtBranchScience->clear();
    }
}

void TfrmRegistration::PostTypeChanged(int)
{
    // Enabled only for a chosen post type with a non-negative id. Resetting the subtype to -1
    // fires PostSubTypeChanged when the index actually changes, which disables and clears the
    // scope too.
    cBoxPostSubType->setEnabled(SelectedID(cBoxPostType) >= 0 && cBoxPostType->currentIndex() >= 0);
    cBoxPostSubType->setCurrentIndex(-1);
    cBoxScopeActivity->setCurrentIndex(-1);
}

void TfrmRegistration::PostSubTypeChanged(int)
{
    // Only subtype id 2 enables the scope of activity; SaveClick then requires a scope for that
    // subtype.
    cBoxScopeActivity->setEnabled(cBoxPostSubType->currentIndex() >= 0 && SelectedID(cBoxPostSubType) == 2);
    cBoxScopeActivity->setCurrentIndex(-1);
}

void TfrmRegistration::ShowSpecialty(int specialtyID)
{
    // Loads the specialty by id, then its group by the specialty's group id, then the branch by
    // the group's branch id; a missing group or branch just leaves those fields empty.
    TDBSpecialties specialties;
    specialties.LoadFiltered(specialtyID);
    // A missing specialty throws before any field changes, so the previous selection and
    // FSpecialtiesID stay as they were.
    if (specialties.List().Count() == 0)
        throw EKelvaroError(QStringLiteral("Обрану спеціальність не знайдено"));
    const TSpecialties *s = specialties.List().GetElement(0);
    TDBGroupSpecialties groups;
    groups.LoadFiltered(s->GroupSpecialtiesID());
    const TGroupSpecialties *g = groups.List().Count() ? groups.List().GetElement(0) : nullptr;
    QString branchName;
    if (g) {
        TDBBranchScience branches;
        branches.LoadFiltered(g->BranchScienceID());
        if (branches.List().Count())
            branchName = branches.List().GetElement(0)->Name();
    }
    FSpecialtiesID = specialtyID;
    edtSpecialty->setText(s->Name());
    edtSpecialtyAbbr->setText(s->Abbr1());
    edtGroupSpecialties->setText(g ? g->Name() : QString());
    edtBranchScience->setText(branchName);
}

void TfrmRegistration::SpecialtyClick()
{
    const std::optional<int> id = PickSpecialty(this);
    if (!id)
        return;
    try {
        // Errors from the lookups are shown, and the dialog stays open and usable.
        ShowSpecialty(*id);
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
    }
}

void TfrmRegistration::PostClick()
{
    const std::optional<int> id = PickSubdivision(this);
    // The previous workplace is cleared before the result is checked, so cancelling the picker or
    // an unknown id leaves no workplace chosen.
    FSubdivisionID = -1;
    edtPost->clear();
    edtPostCode->clear();
    if (!id)
        return;
    // A null result leaves FSubdivisionID at -1 and both edits empty.
    const std::unique_ptr<TSubdivision> info = TSubdivisionInfo().GetSubdivInfoByID(*id);
    if (!info)
        return;
    FSubdivisionID = *id;
    edtPost->setText(info->Name());
    edtPostCode->setText(info->Code());
}

bool TfrmRegistration::CheckFirstPage()
{
    try {
        // The login is looked up in the database first; a database error is reported and counts as
        // failing the page.
        if (TPerson().isLoginExist(edtLogin->text())) {
            ShowMessageDialog(RegistrationTexts::LoginUsed(), mtError, {QStringLiteral("OK")}, this);
            // ShowPage(0) brings the first page back when the check runs from a later page during
            // SaveClick.
            ShowPage(0);
            edtLogin->setFocus();
            return false;
        }
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
        return false;
    }
    // Only equality is compared, so two empty passwords pass this page; emptiness is left to the
    // mandatory check in SaveClick.
    if (edtPassOne->text() != edtPassTwo->text()) {
        ShowMessageDialog(RegistrationTexts::PasswordsDiffer(), mtError, {QStringLiteral("OK")}, this);
        edtPassOne->clear();
        edtPassTwo->clear();
        ShowPage(0);
        edtPassOne->setFocus();
        return false;
    }
    if (!rbMale->isChecked() && !rbFemale->isChecked()) {
        ShowMessageDialog(RegistrationTexts::ChooseSex(), mtError, {QStringLiteral("OK")}, this);
        ShowPage(0);
        return false;
    }
    return true;
}

void TfrmRegistration::NextClick()
{
    const int page = Pages->currentIndex();
    // Only page 0 is validated before moving on; pages 1 and 2 move freely.
    if (page == 0 && !CheckFirstPage())
        return;
    if (page < 2)
        ShowPage(page + 1);
}

void TfrmRegistration::BackClick()
{
    if (Pages->currentIndex() > 0)
        ShowPage(Pages->currentIndex() - 1);
}

void TfrmRegistration::SaveClick()
{
    // Order matters: mandatory fields first, then the first-page checks with their database
    // lookup, then the scope rule, then the birth date, which needs the server date.
    if (!CheckMandatoryFields(this, MandatoryFields()) || !CheckFirstPage())
        return;
    if (SelectedID(cBoxPostSubType) == 2 && SelectedID(cBoxScopeActivity) < 0) {
        ShowMessageDialog(RegistrationTexts::ChooseScope(), mtWarning, {QStringLiteral("OK")}, this);
        return;
    }
    try {
        // The birth date is judged against the server's date, not the local clock.
        if (!IsBirthDateAcceptable(dtBirthDate->date(), GetServerInfo().GetServerDate())) {
            ShowMessageDialog(RegistrationTexts::WrongBirthDate(), mtError, {QStringLiteral("OK")}, this);
            return;
        }
        TPerson person;
        person.FLogin = edtLogin->text();
        person.FPassword = edtPassOne->text();
        person.FRestoreStr = edtRestoreStr->text();
        person.FLastName = edtLastName->text();
        person.FFirstName = edtFirstName->text();
        person.FMiddleName = edtMiddleName->text();
        person.FBirthDate = dtBirthDate->date();
        person.FEmail = edtEmail->text();
        person.FTelephon = edtPhone->text();
        person.FAddress = edtAddress->text();
        // Sex is stored as 1 for male and 2 for female; CheckFirstPage has already ensured one of
        // them is checked.
        person.FSex = rbMale->isChecked() ? 1 : 2;
        person.FAcademicRankID = SelectedID(cboxAcademicRank);
        person.FScientificDegreesID = SelectedID(cboxScientificDegrees);
        // The picked ids go in as ShowSpecialty and PostClick kept them, -1 when nothing was
        // picked.
        person.FSpecialtiesID = FSpecialtiesID;
        person.FSubdivisionID = FSubdivisionID;

        TRegistrationData data;
        data.ScientificDegreesID = SelectedID(cboxScientificDegrees);
        data.SpecialtiesID = FSpecialtiesID;
        data.PostTypeID = SelectedID(cBoxPostType);
        data.PostSubTypeID = SelectedID(cBoxPostSubType);
        data.ScopeActivityID = SelectedID(cBoxScopeActivity);
        data.SubdivisionID = FSubdivisionID;
        // RateID is assigned only when a rate is chosen; otherwise it keeps the value
        // TRegistrationData gives it.
        if (cBoxRate->currentIndex() >= 0)
            data.RateID = cBoxRate->currentData();
        SaveRegistration(person, data);
    } catch (const ERegistrationAborted &) {
        // ERegistrationAborted ends the save silently, with no message and without closing.
        return;
    } catch (const EKelvaroError &e) {
        // Nothing was written; the typed data stays in the window for another try.
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
        return;
    }
    // With FSaved set, ConfirmClose returns true without asking from now on.
    FSaved = true;
    ShowMessageDialog(RegistrationTexts::Saved(), mtInformation, {QStringLiteral("OK")}, this);
    accept();
}

bool TfrmRegistration::ConfirmClose()
{
    if (FSaved)
        return true;
    // Closes only on a Yes answer; any other answer keeps the dialog open.
    return ShowMessageDialog(
               QStringLiteral("Всі внесені дані не будуть збережені.\r\nВи дійсно бажаєте закрити дане вікно?"),
               mtWarning, {QStringLiteral("Yes"), QStringLiteral("No")}, this) == mrYes;
}

// Overriding reject sends the Close button and the Escape key through ConfirmClose.
void TfrmRegistration::reject()
{
    if (ConfirmClose())
        QDialog::reject();
}
