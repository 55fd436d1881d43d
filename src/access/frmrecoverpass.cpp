/*
 * Implements password recovery in two steps. SearchClick validates the mandatory fields, asks the
 * database throttle whether this name-and-birth-date key may try again, looks up the matching
 * logins through TPasswordReset and records success or failure. The matches go into FFound and the
 * table, and the new-password group is enabled only when there are some. SetPassClick then sets
 * the password of the selected match. FFound, the table rows and the enabled group form one state
 * that ForgetFound resets whenever a proved field changes, so a password can only be set for
 * logins found with the data now in the fields.
 */
#include "frmrecoverpass.h"
#include "loginthrottle.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "ui/busyscope.h"
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QLabel *Caption(const QString &text, bool mandatory, QWidget *parent)
{
    // A mandatory caption gets a red star appended as an HTML span, which is why the label is put
    // into rich-text mode.
    auto *l = new QLabel(mandatory ? text + QStringLiteral("<span style=\"color:red\">*</span>") : text, parent);
    l->setTextFormat(Qt::RichText);
    return l;
}
} // namespace


const TMandatoryFields &TfrmRecoverPass::MandatoryFields()
{
    // Keys must equal the objectName values set in the constructor; the birth date is not listed
    // and may keep its start value.
    static const TMandatoryFields fields = {
        {QStringLiteral("edtLastName"), TMandatoryAttr(true, false, QStringLiteral("Прізвище"))},
        {QStringLiteral("edtFirstName"), TMandatoryAttr(true, false, QStringLiteral("Ім’я"))},
        {QStringLiteral("edtMiddleName"), TMandatoryAttr(true, false, QStringLiteral("По-батькові"))},
        {QStringLiteral("edtRestoreStr"), TMandatoryAttr(true, false, QStringLiteral("Секретне речення"))},
    };
    return fields;
}

TfrmRecoverPass::TfrmRecoverPass(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRecoverPass"));
    setWindowTitle(QStringLiteral("Відновлення паролю"));

    auto *form = new QFormLayout;
    edtLastName = new QLineEdit(this);
    edtLastName->setObjectName(QStringLiteral("edtLastName"));
    edtFirstName = new QLineEdit(this);
    edtFirstName->setObjectName(QStringLiteral("edtFirstName"));
    edtMiddleName = new QLineEdit(this);
    edtMiddleName->setObjectName(QStringLiteral("edtMiddleName"));
    dtBirthDate = new QDateEdit(this);
    dtBirthDate->setObjectName(QStringLiteral("dtBirthDate"));
    dtBirthDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtBirthDate->setCalendarPopup(true);
    // The date always holds some value, so the start date takes part in the search key and the
    // lookup unless the user changes it.
    dtBirthDate->setDate(QDate(1980, 1, 1));
    edtRestoreStr = new QLineEdit(this);
    edtRestoreStr->setObjectName(QStringLiteral("edtRestoreStr"));
    edtRestoreStr->setEchoMode(QLineEdit::Password);
    form->addRow(Caption(QStringLiteral("Прізвище"), true, this), edtLastName);
    form->addRow(Caption(QStringLiteral("Ім'я"), true, this), edtFirstName);
    form->addRow(Caption(QStringLiteral("По-батькові"), true, this), edtMiddleName);
    form->addRow(Caption(QStringLiteral("Дата народження"), false, this), dtBirthDate);
    form->addRow(Caption(QStringLiteral("Секретне речення"), true, this), edtRestoreStr);

    // Two read-only columns, login and active/passive state; row i shows FFound[i], which
    // SetPassClick relies on to map the current row back to a LoginID.
    grdLogins = new QTableWidget(0, 2, this);
    grdLogins->setObjectName(QStringLiteral("grdLogins"));
    grdLogins->setHorizontalHeaderLabels({QStringLiteral("Логін"), QStringLiteral("Активний/Пасивний")});
    grdLogins->horizontalHeader()->setStretchLastSection(true);
    grdLogins->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLogins->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLogins->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLogins->setMinimumHeight(90);

    gbNewPass = new QGroupBox(QStringLiteral("Новий пароль"), this);
    auto *passForm = new QFormLayout(gbNewPass);
    edtNewPassOne = new QLineEdit(gbNewPass);
    edtNewPassOne->setObjectName(QStringLiteral("edtNewPassOne"));
    edtNewPassOne->setEchoMode(QLineEdit::Password);
    edtNewPassTwo = new QLineEdit(gbNewPass);
    edtNewPassTwo->setObjectName(QStringLiteral("edtNewPassTwo"));
    edtNewPassTwo->setEchoMode(QLineEdit::Password);
    btnSetPass = new QPushButton(QStringLiteral("Змінити пароль"), gbNewPass);
    btnSetPass->setObjectName(QStringLiteral("btnSetPass"));
    btnSetPass->setAutoDefault(false);
    passForm->addRow(QStringLiteral("Новий пароль"), edtNewPassOne);
    passForm->addRow(QStringLiteral("Повторіть пароль"), edtNewPassTwo);
    passForm->addRow(QString(), btnSetPass);
    // Stays disabled until a search finds at least one login.
    gbNewPass->setEnabled(false);

    btnSearch = new QPushButton(QStringLiteral("&Пошук"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("&Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnClose);

    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(grdLogins);
    main->addWidget(gbNewPass);
    main->addLayout(buttons);
    setMinimumWidth(420);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmRecoverPass::SearchClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSetPass, &QPushButton::clicked, this, &TfrmRecoverPass::SetPassClick);
    // textEdited fires only for user edits, not for programmatic changes; the date uses
    // dateChanged, which fires on any change of the date.
    for (QLineEdit *e : {edtLastName, edtFirstName, edtMiddleName, edtRestoreStr})
        connect(e, &QLineEdit::textEdited, this, &TfrmRecoverPass::ForgetFound);
    connect(dtBirthDate, &QDateEdit::dateChanged, this, &TfrmRecoverPass::ForgetFound);
}

void TfrmRecoverPass::ForgetFound()
{
    // Also clears the typed new passwords, so nothing entered for one match carries over to
    // another.
    FFound.clear();
    grdLogins->setRowCount(0);
    edtNewPassOne->clear();
    edtNewPassTwo->clear();
    gbNewPass->setEnabled(false);
}

void TfrmRecoverPass::SearchClick()
{
    if (!CheckMandatoryFields(this, MandatoryFields()))
        return;
    // Old results are dropped before the throttle check, so a refused or failing search leaves an
    // empty table and a disabled group.
    ForgetFound();
    // The failures are counted per person named, in the database: closing the window or the
    // program does not reset them.
    const QString key = TLoginThrottle::ResetKey(edtLastName->text(), edtFirstName->text(), edtMiddleName->text(),
                                                 dtBirthDate->date());
    TLoginThrottle throttle;
    QVector<TResetCandidate> found;
    // Disabled to block repeated clicks while the query runs; every return path below enables it
    // again.
    btnSearch->setEnabled(false);
    try {
        // A positive value is the wait reported by the throttle and goes into the warning; zero
        // lets the search run.
        if (const int wait = throttle.Attempt(TThrottleScope::Reset, key); wait > 0) {
            btnSearch->setEnabled(true);
            ShowMessageDialog(LoginTexts::TooManyResets().arg(wait), mtWarning, {QStringLiteral("OK")}, this);
            return;
        }
        {
            // The inner block ends the busy indicator before the throttle is updated and any
            // dialog is shown.
            TBusyScope busy(QStringLiteral("Пошук користувача"));
            found = FReset.Find(edtLastName->text(), edtFirstName->text(), edtMiddleName->text(),
                                dtBirthDate->date(), edtRestoreStr->text());
        }
        // A mismatch of any field gives the same neutral report; the search was counted as failed
        // before it ran.
        if (found.isEmpty())
            throttle.Failed(TThrottleScope::Reset, key);
        else
            throttle.Success(TThrottleScope::Reset, key);
    } catch (const EKelvaroError &e) {
        btnSearch->setEnabled(true);
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
        return;
    }
    btnSearch->setEnabled(true);
    // Results are stored only after the whole try block succeeded; an exception leaves FFound
    // empty from the earlier ForgetFound.
    FFound = found;
    grdLogins->setRowCount(found.size());
    for (int i = 0; i < found.size(); ++i) {
        grdLogins->setItem(i, 0, new QTableWidgetItem(found[i].Login));
        grdLogins->setItem(i, 1, new QTableWidgetItem(found[i].Active ? QStringLiteral("Активний")
                                                                      : QStringLiteral("Пасивний")));
    }
    // Selecting the first row gives SetPassClick a valid currentRow even if the user never clicks
    // the table.
    if (!found.isEmpty())
        grdLogins->selectRow(0);
    gbNewPass->setEnabled(!found.isEmpty());
    // Shown for zero matches too, where it is the only sign that nothing matched.
    ShowMessageDialog(QStringLiteral("Знайдено %1 записів").arg(found.size()), mtInformation,
                      {QStringLiteral("OK")}, this);
}

void TfrmRecoverPass::SetPassClick()
{
    const int row = grdLogins->currentRow();
    // Guards against an empty result and a current row outside FFound, e.g. currentRow -1 when
    // nothing is selected.
    if (FFound.isEmpty() || row < 0 || row >= FFound.size()) {
        ShowMessageDialog(QStringLiteral("Оберіть обліковий запис у таблиці"), mtWarning, {QStringLiteral("OK")},
                          this);
        return;
    }
    if (edtNewPassOne->text().isEmpty()) {
        ShowMessageDialog(QStringLiteral("Введіть новий пароль"), mtWarning, {QStringLiteral("OK")}, this);
        edtNewPassOne->setFocus();
        return;
    }
    // On a mismatch both fields are emptied so the pair is retyped together.
    if (edtNewPassOne->text() != edtNewPassTwo->text()) {
        ShowMessageDialog(QStringLiteral("Введенні паролі відрізняються, спробуйте ще раз"), mtError,
                          {QStringLiteral("OK")}, this);
        edtNewPassOne->clear();
        edtNewPassTwo->clear();
        edtNewPassOne->setFocus();
        return;
    }
    try {
        // The chosen row indexes FFound in table order; on an error the dialog and the found match
        // stay for another try.
        FReset.SetPassword(FFound[row].LoginID, edtNewPassOne->text());
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
        return;
    }
    // Drops the found logins and the typed passwords before accepting.
    ForgetFound();
    ShowMessageDialog(QStringLiteral("Пароль змінено. Тепер ви можете авторизуватися з новим паролем."),
                      mtInformation, {QStringLiteral("OK")}, this);
    accept();
}
