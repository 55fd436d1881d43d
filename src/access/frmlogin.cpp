/*
 * Runs the login dialog. It fills the editable login box from the remembered logins and focuses
 * the password when a login is already there. On "Вхід" it passes both texts to RunLogin. A failed
 * or throwing login marks the session inactive and keeps the dialog open. A successful one clears
 * the password, remembers the login, stores the data-entry-expired flag in the session, shows any
 * warning or person message and accepts. The two links open the registration and password-recovery
 * dialogs modally, registration only while its cut-off check allows it.
 */
#include "frmlogin.h"
#include "frmrecoverpass.h"
#include "frmregistration.h"
#include "linklabel.h"
#include "login.h"
#include "loginprocess.h"
#include "modalrunner.h"
#include "person.h"
#include "rememberedlogins.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/settings.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

QString TfrmLogin::SupportAddress()
{
    // Reads section "Login", key "SupportAddress" from the settings; the literal is the value used
    // when the key is absent.
    return OpenRegistrySettings()->ReadString(QStringLiteral("Login"), QStringLiteral("SupportAddress"),
                                              QStringLiteral("kelvaro-support@university.local"));
}

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Авторизація"));

    auto *lblTitle = new QLabel(QStringLiteral("Авторизація користувача"), this);
    QFont tf = lblTitle->font();
    tf.setPointSize(12);
    tf.setBold(true);
    lblTitle->setFont(tf);
    lblTitle->setAlignment(Qt::AlignCenter);

    cbbLogin = new QComboBox(this);
    cbbLogin->setObjectName(QStringLiteral("cbbLogin"));
    cbbLogin->setEditable(true);
    // NoInsert keeps a typed login out of the item list; only logins from TRememberedLogins become
    // items, and Remember is what makes a new one appear next time.
    cbbLogin->setInsertPolicy(QComboBox::NoInsert);
    edtPass = new QLineEdit(this);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);

    auto *grid = new QGridLayout;
    auto *lblLogin = new QLabel(QStringLiteral("Логін"), this);
    auto *lblPass = new QLabel(QStringLiteral("Пароль"), this);
    lblLogin->setBuddy(cbbLogin);
    lblPass->setBuddy(edtPass);
    grid->addWidget(lblLogin, 0, 0);
    grid->addWidget(cbbLogin, 0, 1);
    grid->addWidget(lblPass, 1, 0);
    grid->addWidget(edtPass, 1, 1);
    grid->setColumnStretch(1, 1);

    lblRegistration = new TLinkLabel(QStringLiteral("Реєстрація"), this);
    lblRegistration->setObjectName(QStringLiteral("lblRegistration"));
    lblForgotPass = new TLinkLabel(QStringLiteral("Забули пароль?"), this);
    lblForgotPass->setObjectName(QStringLiteral("lblForgotPass"));
    auto *links = new QHBoxLayout;
    links->addWidget(lblRegistration);
    links->addStretch();
    links->addWidget(lblForgotPass);

    lblNote = new QLabel(QStringLiteral("Новим користувачам: після реєстрації для активації облікового запису "
                                        "надішліть на адресу %1 прізвище, ім'я та по батькові, кафедру, "
                                        "факультет і логін.")
                             .arg(SupportAddress()),
                         this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lblNote->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btnEnter = new QPushButton(QStringLiteral("Вхід"), this);
    btnEnter->setObjectName(QStringLiteral("btnEnter"));
    btnEnter->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnEnter);
    buttons->addWidget(btnClose);

    auto *main = new QVBoxLayout(this);
    main->addWidget(lblTitle);
    main->addLayout(grid);
    main->addLayout(links);
    main->addWidget(lblNote);
    main->addLayout(buttons);
    setMinimumWidth(380);

    connect(btnEnter, &QPushButton::clicked, this, &TfrmLogin::acLoginExecute);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(lblRegistration, &TLinkLabel::clicked, this, &TfrmLogin::RegistrationClick);
    connect(lblForgotPass, &TLinkLabel::clicked, this, &TfrmLogin::ForgotPassClick);

    // The remembered list is read once, when the dialog is built; LastUser becomes the box text
    // even when it is not among the items.
    const TRememberedLogins remembered;
    cbbLogin->addItems(remembered.Users());
    cbbLogin->setCurrentText(remembered.LastUser());
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base show so the focus request applies to a visible window: a prefilled login
    // sends the cursor straight to the password.
    if (!cbbLogin->currentText().isEmpty())
        edtPass->setFocus();
    else
        cbbLogin->setFocus();
}

void TfrmLogin::acLoginExecute()
{
    const QString login = cbbLogin->currentText();
    const QString password = edtPass->text();
    TLoginResult result;
    try {
        result = RunLogin(login, password);
    } catch (const EKelvaroError &e) {
        // An exception from RunLogin also clears the current person, which a plain unsuccessful
        // result does not, so nothing half-loaded survives a thrown error.
        GetSession().SetActiveSeanse(false);
        CurrentPerson().Clear();
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
        return;
    }
    if (!result.Success()) {
        GetSession().SetActiveSeanse(false);
        ShowMessageDialog(result.Message, mtError, {QStringLiteral("OK")}, this);
        return;
    }
    // The password is cleared only on success; after a failure it stays in the field for
    // correction.
    edtPass->clear();
    try {
        TRememberedLogins().Remember(login);
    } catch (const EKelvaroError &e) {
        // Not remembering the login does not stop the session.
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtWarning, {QStringLiteral("OK")}, this);
    }
    // The flag is stored whether true or false, so a value from an earlier login does not linger.
    GetSession().SetTime4Active(result.DataEntryExpired);
    if (result.DataEntryExpired)
        ShowMessageDialog(LoginTexts::Time4(), mtWarning, {QStringLiteral("OK")}, this);
    if (result.Outcome == TLoginOutcome::loPerson)
        ShowMessageDialog(result.Message, mtInformation, {QStringLiteral("OK")}, this);
    accept();
}

void TfrmLogin::RegistrationClick()
{
    const TCutOffChecks &cut = CutOffChecks();
    // RegistrationExpired is an optional callable: an empty one means no cut-off, and it is
    // invoked only when set.
    if (cut.RegistrationExpired && cut.RegistrationExpired()) {
        ShowMessageDialog(LoginTexts::RegistrationClosed(), mtWarning, {QStringLiteral("OK")}, this);
        return;
    }
    TfrmRegistration frm(this);
    RunModal(&frm);
}

void TfrmLogin::ForgotPassClick()
{
    TfrmRecoverPass frm(this);
    // The recovery window is titled after this one, e.g. "Авторизація. Відновлення паролю".
    frm.setWindowTitle(windowTitle() + QStringLiteral(". ") + frm.windowTitle());
    RunModal(&frm);
}
