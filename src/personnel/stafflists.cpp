/*
 * Builds the personnel search windows on TFormStaffSearch, each with its own list kind, title,
 * grid columns and extra buttons, plus the dialog that changes a person's actuality. Button
 * handlers read the selected row's keys through CurrentValue and ask for confirmation. Where they
 * write, they check the admin role at that moment, call TStaffAccounts and refresh the grid.
 * Errors from TStaffAccounts arrive as EKelvaroError and are shown in a dialog instead of
 * propagating.
 */
#include "stafflists.h"
#include "staffaccounts.h"
#include "access/accessrights.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
TGridColumn Col(const char *caption, const char *field, int width = 80, TColumnKind kind = TColumnKind::ckText)
{
    // Width defaults to 80 and kind to plain text; caption and field are read as UTF-8 literals.
    TGridColumn c;
    c.Caption = QString::fromUtf8(caption);
    c.Field = QString::fromUtf8(field);
    c.Width = width;
    c.Kind = kind;
    return c;
}

// The person a row speaks of; -1 (with a notice) when the result is empty.
int RowPerson(TFormStaffSearch *form)
{
    // A null Person_ID is taken to mean there is no current row.
    const QVariant id = form->CurrentValue(QStringLiteral("Person_ID"));
    if (id.isNull()) {
        ShowMessageDialog(QStringLiteral("Не обрано жодного запису"), mtInformation, {QStringLiteral("OK")}, form);
        return -1;
    }
    return id.toInt();
}

int KeyOrNone(const QVariant &v)
{
    // Turns a null key into the -1 that TStaffAccounts treats as "no such row".
    return v.isNull() ? -1 : v.toInt();
}
} // namespace

void ResetPasswordOfRow(TFormStaffSearch *form)
{
    // Connected to buttons in three windows. The role is checked first, then a row must be
    // selected. The person key serves only as that check; the login comes from Id_aut.
    if (!RequireRoles(rlAdmin, form) || RowPerson(form) < 0)
        return;
    const int loginID = KeyOrNone(form->CurrentValue(QStringLiteral("Id_aut")));
    const QString login = form->CurrentValue(QStringLiteral("Login")).toString();
    if (loginID < 0) {
        ShowWarning(QStringLiteral("В особи немає облікового запису"), form);
        return;
    }
    // Confirmation comes before the write; Login names the account in both the question and the
    // result.
    if (!AskWarning(QStringLiteral("Скинути пароль облікового запису \"%1\"?").arg(login), form))
        return;
    try {
        TStaffAccounts accounts;
        const QString password = accounts.ResetPassword(loginID);
        // The password shown here is the only plain copy; the database keeps only its hash.
        ShowMessageDialog(QStringLiteral("Новий пароль облікового запису \"%1\": %2\n"
                                         "Передайте його власнику: більше він показаний не буде.")
                              .arg(login, password),
                          mtInformation, {QStringLiteral("OK")}, form);
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), form);
    }
}

TFormFind::TFormFind(QWidget *parent)
    : TFormStaffSearch(TStaffList::slAccess, QStringLiteral("Користувач.Пошук"),
                       {Col("№", "rank", 25), Col("ПІП", "FIO", 120), Col("Посада", "T_PPU", 230),
                        Col("Місце праці", "__SP", 130), Col("Вид доступу", "Tip_Dostup", 140),
                        Col("Доступ за посадою", "Dostup_posada", 0)},
                       parent)
{
    setObjectName(QStringLiteral("FormFind"));
    btnGrant = AddAction(QStringLiteral("Надати доступ"), QStringLiteral("btnGrant"));
    btnGrantByPost = AddAction(QStringLiteral("Тип доступу"), QStringLiteral("btnGrantByPost"));
    // Both access buttons share this helper: it needs a selected row, opens the given dialog for
    // that person, then refreshes so the grid shows the changed access.
    auto open = [this](void (*show)(QWidget *, int)) {
        const int person = RowPerson(this);
        if (person < 0)
            return;
        show(this, person);
        Refresh();
    };
    connect(btnGrant, &QPushButton::clicked, this, [open] { open(ShowFormDostup); });
    connect(btnGrantByPost, &QPushButton::clicked, this, [open] { open(ShowDostupPosada); });
}

TFormFindActual::TFormFindActual(QWidget *parent)
    : TFormStaffSearch(TStaffList::slActuality, QStringLiteral("Користувач.Пошук зареєстрованих НПП"),
                       {Col("№", "rank", 25), Col("ПІП", "FIO", 120), Col("Дата народження", "Birth_date", 115),
                        Col("Посада", "T_PPU", 230), Col("Місце праці", "__SP", 130), Col("Ставка", "Stavka_name", 60),
                        Col("Логін", "Login", 100), Col("Рейтинг", "R", 70, TColumnKind::ckNumber),
                        Col("Навч. рік", "Teach_years", 80), Col("Актуальність", "Actuality", 100)},
                       parent)
{
    setObjectName(QStringLiteral("FormFindActual"));
    // "Актуальність" is what this window is for: wide enough that every column shows whole
    // (1280 fits a 1366 screen).
    resize(1280, 560);
    btnActuality = AddAction(QStringLiteral("Змінити актуальність"), QStringLiteral("btnActuality"));
    btnResetPassword = AddAction(QStringLiteral("Скинути пароль"), QStringLiteral("btnResetPassword"));
    connect(btnActuality, &QPushButton::clicked, this, [this] {
        const int person = RowPerson(this);
        // The row is checked before the role, so an empty grid shows the no-selection notice even
        // to a non-admin.
        if (person < 0 || !RequireRoles(rlAdmin, this))
            return;
        // A missing post or login key becomes -1, and SetActuality then writes only the row it has
        // a key for.
        TFormActuality frm(person, KeyOrNone(CurrentValue(QStringLiteral("Posada_ID"))),
                           KeyOrNone(CurrentValue(QStringLiteral("Id_aut"))), this);
        RunModal(&frm);
        Refresh();
    });
    connect(btnResetPassword, &QPushButton::clicked, this, [this] { ResetPasswordOfRow(this); });
}

TFormFindEmployees::TFormFindEmployees(QWidget *parent)
    : TFormStaffSearch(TStaffList::slDepartment, QStringLiteral("Користувач.Список зареєстрованих НПП по кафедрах"),
                       {Col("№", "rank", 25), Col("ПІП", "FIO", 160), Col("Посада", "T_PPU", 230),
                        Col("Ставка", "Stavka_name", 60), Col("Логін", "Login", 120),
                        Col("Актуальність", "Actuality", 0)},
                       parent)
{
    setObjectName(QStringLiteral("FormFindEmployees"));
    btnResetPassword = AddAction(QStringLiteral("Скинути пароль"), QStringLiteral("btnResetPassword"));
    // Shown only to admins here; ResetPasswordOfRow still checks the role when it is clicked.
    btnResetPassword->setVisible(CurrentPerson().LoginAccessType.testFlag(rlAdmin));
    connect(btnResetPassword, &QPushButton::clicked, this, [this] { ResetPasswordOfRow(this); });
}

TFormEmployees::TFormEmployees(QWidget *parent)
    : TFormStaffSearch(TStaffList::slOwnDepartment, QStringLiteral("Користувач.Список зареєстрованих на кафедрі НПП"),
                       {Col("№", "rank", 25), Col("ПІП", "FIO", 200), Col("Посада", "T_PPU", 260),
                        Col("Ставка", "Stavka_name", 60), Col("Актуальність", "Actuality", 0)},
                       parent)
{
    setObjectName(QStringLiteral("FormEmployees"));
    // This window always lists the signed-in person's own department, so the department picker is
    // hidden.
    btnPickDepartment->hide();
}

void TFormEmployees::showEvent(QShowEvent *event)
{
    // The base class handles the show first. The department is then set from CurrentPerson on
    // every show.
    TFormStaffSearch::showEvent(event);
    const TPerson &p = CurrentPerson();
    SetDepartment(p.FCafedraID, p.FCafedra);
}

TFormDelete::TFormDelete(QWidget *parent)
    : TFormStaffSearch(TStaffList::slDelete, QStringLiteral("Користувач.Видалення"),
                       {Col("№", "rank", 25), Col("ПІП", "FIO", 160), Col("Дата народження", "Birth_date", 115),
                        Col("Телефон", "Telephon", 100), Col("Посада", "T_PPU", 200), Col("Місце праці", "__SP", 130),
                        Col("Логін", "Login", 90), Col("R(н-м)", "R_n_m", 60, TColumnKind::ckNumber),
                        Col("R(н-і)", "R_n_i", 60, TColumnKind::ckNumber),
                        Col("R(о-в)", "R_o_v", 60, TColumnKind::ckNumber), Col("R", "R", 60, TColumnKind::ckNumber),
                        Col("R-кафедра", "R_kaf", 70, TColumnKind::ckNumber),
                        Col("R-зав.каф.", "R_zavkaf", 70, TColumnKind::ckNumber), Col("Навч. рік", "Teach_years", 0)},
                       parent)
{
    setObjectName(QStringLiteral("FormDelete"));
    btnDelete = AddAction(QStringLiteral("Видалення"), QStringLiteral("btnDelete"));
    btnResetPassword = AddAction(QStringLiteral("Скинути пароль"), QStringLiteral("btnResetPassword"));
    connect(btnDelete, &QPushButton::clicked, this, &TFormDelete::DeleteCurrent);
    connect(btnResetPassword, &QPushButton::clicked, this, [this] { ResetPasswordOfRow(this); });
}

bool TFormDelete::DeleteCurrent()
{
    // Order: selection, confirmation, role check, then the delete; a non-admin is refused only
    // after answering Yes.
    const int person = RowPerson(this);
    if (person < 0)
        return false;
    const QString question = QStringLiteral("Ви дійсно бажаєте видалити запис - %1. %2?\n"
                                            "Будуть видалені всі записи та рейтинги особи за всі навчальні роки.")
                                 .arg(CurrentValue(QStringLiteral("rank")).toString(),
                                      CurrentValue(QStringLiteral("FIO")).toString());
    if (!AskWarning(question, this))
        return false;
    if (!RequireRoles(rlAdmin, this))
        return false;
    try {
        TStaffAccounts accounts;
        accounts.DeletePerson(person);
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        return false;
    }
    // Refreshes only on success, so the deleted row leaves the grid.
    ShowMessageDialog(QStringLiteral("Запис було успішно видалено"), mtInformation, {QStringLiteral("OK")}, this);
    Refresh();
    return true;
}

TFormActuality::TFormActuality(int aPersonID, int aPosadaID, int aLoginID, QWidget *parent)
    : TPersonDialog(aPersonID, QStringLiteral("FormActuality"), QStringLiteral("Зміна актуальності"), parent),
      FPosadaID(aPosadaID), FLoginID(aLoginID)
{
    // The post and login keys are kept for Save; both radio buttons join Choices(), and Save runs
    // when btnSave is clicked.
    auto *gb = new QGroupBox(QStringLiteral("Зміна актуальності НПП:"), this);
    auto *gbl = new QVBoxLayout(gb);
    rbActual = new QRadioButton(QStringLiteral("Данні актуальні"), gb);
    rbActual->setObjectName(QStringLiteral("rbActual"));
    rbNotActual = new QRadioButton(QStringLiteral("Данні не актуальні"), gb);
    rbNotActual->setObjectName(QStringLiteral("rbNotActual"));
    gbl->addWidget(rbActual);
    gbl->addWidget(rbNotActual);
    Choices()->addButton(rbActual);
    Choices()->addButton(rbNotActual);
    Body()->addWidget(gb);
    setMinimumWidth(360);
    connect(btnSave, &QPushButton::clicked, this, &TFormActuality::Save);
}

bool TFormActuality::Save()
{
    // Neither choice: nothing to change, no notice.
    if (!rbActual->isChecked() && !rbNotActual->isChecked())
        return false;
    if (!RequireRoles(rlAdmin, this))
        return false;
    // Read once, so the stored value and the message shown afterwards agree.
    const bool actual = rbActual->isChecked();
    try {
        TStaffAccounts accounts;
        accounts.SetActuality(FPosadaID, FLoginID, actual);
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        return false;
    }
    ShowMessageDialog(actual ? QStringLiteral("Запис актуальний") : QStringLiteral("Запис не актуальний"),
                      mtInformation, {QStringLiteral("OK")}, this);
    return true;
}

bool AskWarning(const QString &text, QWidget *parent)
{
    // True only when the dialog returns mrYes; closing it any other way counts as No.
    return ShowMessageDialog(text, mtWarning, {QStringLiteral("Yes"), QStringLiteral("No")}, parent) == mrYes;
}
