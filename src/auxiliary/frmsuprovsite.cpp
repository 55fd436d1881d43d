/*
 * A window that looks persons up by surname and shows, for the chosen person, the site-support
 * point rows of every year; an admin can set points through an editor dialog or delete a row. The
 * base search class fills grdPersons through OpenPersons and reports selection through
 * PersonsChanged. PersonsChanged reloads grdPoints only when the person differs from
 * FPointsPerson, and each reload ends in UpdateRemove, which keeps the delete action in step with
 * the grid's current row. Setting points always recomputes the person's rating for the current
 * training period and then reloads the rows. A process-wide editor runner, when set, takes the
 * place of the modal run of the editor.
 */
#include "frmsuprovsite.h"
#include "corrections.h"
#include "frmsupportsitepoints.h"
#include "querygrid.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "rating/ratingserver.h"
#include "ui/busyscope.h"
#include "ui/messagedialog.h"
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// A function-local static shared by every window; it starts empty, so SetKoef falls back to
// RunModal until SetEditorRunner installs a runner.
TfrmSuprovSite::TEditorRunner &EditorRunner()
{
    static TfrmSuprovSite::TEditorRunner runner;
    return runner;
}

// Person_ID is hidden but present, since the base class reads the person's identifier from the
// grid.
QList<TGridColumn> PersonColumns()
{
    return {
        {.Caption = QStringLiteral("Person_ID"), .Field = QStringLiteral("Person_ID"), .Visible = false},
        {.Caption = QStringLiteral("ПІП"), .Field = QStringLiteral("FIO"), .Width = 280},
        {.Caption = QStringLiteral("Посада"), .Field = QStringLiteral("T_PPU"), .Width = 200},
        {.Caption = QStringLiteral("Кафедра"), .Field = QStringLiteral("__SP"), .Width = 240},
    };
}

// Id is hidden; UpdateRemove and Remove read it to know which row to delete, and Remove compares
// TeachYears with the current period.
QList<TGridColumn> PointColumns()
{
    const auto number = TColumnKind::ckNumber;
    return {
        {.Caption = QStringLiteral("Id"), .Field = QStringLiteral("Id"), .Visible = false},
        {.Caption = QStringLiteral("Сайт інституу/факультету"), .Field = QStringLiteral("InstSitePoint"), .Kind = number, .Width = 200},
        {.Caption = QStringLiteral("Сайт Кафедри"), .Field = QStringLiteral("CafSitePoint"), .Kind = number, .Width = 120},
        {.Caption = QStringLiteral("Сайт тематичного проекту"), .Field = QStringLiteral("ThemSitePoint"), .Kind = number, .Width = 200},
        {.Caption = QStringLiteral("Навчальний рік"), .Field = QStringLiteral("TeachYears"), .Width = 110},
    };
}

// The button mirrors the action: a click triggers it, and each change signal from the action
// copies its enabled state. So the constructor disables the actions only after the buttons exist,
// and the buttons follow. Without setAutoDefault(false) a focused button could become the dialog's
// default button and answer Enter.
QPushButton *ButtonFor(QAction *action, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(action->text(), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
    return b;
}

} // namespace

void TfrmSuprovSite::SetEditorRunner(TEditorRunner runner)
{
    // Affects every window, including ones already open, because the runner is one static.
    EditorRunner() = std::move(runner);
}

TfrmSuprovSite::TfrmSuprovSite(QWidget *parent) : TfrmPersonSearch(PersonColumns(), parent)
{
    setObjectName(QStringLiteral("frmSuprovSite"));
    grdPoints = new TQueryGrid(QStringLiteral("grdPoints"), QStringLiteral("Бали за супроводження сайту"), PointColumns(), this);
    MainLayout()->addWidget(grdPoints, 1);

    acSetKoef = new QAction(QStringLiteral("Встановити бали"), this);
    acSetKoef->setObjectName(QStringLiteral("acSetKoef"));
    actRemove = new QAction(QStringLiteral("Видалити бали"), this);
    actRemove->setObjectName(QStringLiteral("actRemove"));
    acClose = new QAction(QStringLiteral("Закрити"), this);
    acClose->setObjectName(QStringLiteral("acClose"));
    // The action is added to the window so that Escape works even though no menu or toolbar shows
    // it.
    acClose->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(acClose);
    btnSetKoef = ButtonFor(acSetKoef, "btnSetKoef", this);
    btnRemove = ButtonFor(actRemove, "btnRemove", this);
    btnClose = ButtonFor(acClose, "btnClose", this);
    connect(acSetKoef, &QAction::triggered, this, &TfrmSuprovSite::SetKoef);
    connect(actRemove, &QAction::triggered, this, &TfrmSuprovSite::Remove);
    connect(acClose, &QAction::triggered, this, &QDialog::reject);
    // Double-clicking in either grid goes through the action rather than calling SetKoef directly.
    connect(grdPersons, &QAbstractItemView::doubleClicked, acSetKoef, &QAction::trigger);
    connect(grdPoints, &QAbstractItemView::doubleClicked, acSetKoef, &QAction::trigger);
    // The delete action follows the points grid's current row, which also changes after every
    // reload or clear.
    connect(grdPoints, &TQueryGrid::CurrentRowChanged, this, &TfrmSuprovSite::UpdateRemove);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSetKoef);
    buttons->addWidget(btnRemove);
    buttons->addWidget(btnClose);
    MainLayout()->addLayout(buttons);
    // Both start disabled: no person is selected yet. The change signal this emits disables the
    // mirrored buttons.
    acSetKoef->setEnabled(false);
    actRemove->setEnabled(false);
    resize(900, 600);
}

void TfrmSuprovSite::OpenPersons(TQuery &query, const QString &surnamePart)
{
    TCorrectionStore::SearchCurrent(query, surnamePart);
}

void TfrmSuprovSite::PersonsChanged()
{
    // A negative CurrentPersonId means no person is selected.
    acSetKoef->setEnabled(grdPersons->IsOpen() && CurrentPersonId() >= 0);
    // Re-selecting the same person does not query the points again.
    if (CurrentPersonId() != FPointsPerson)
        ReloadPoints();
}

void TfrmSuprovSite::ReloadPoints()
{
    // The person is recorded before querying, so it stays recorded even when the query throws. The
    // grid has then lost its old rows, and it is not queried again for this person until another
    // person is chosen.
    FPointsPerson = CurrentPersonId();
    try {
        // With no person the grid is emptied rather than queried.
        if (FPointsPerson < 0)
            grdPoints->Clear();
        else
            grdPoints->Reload([this](TQuery &q) { TCorrectionStore::SiteRows(q, FPointsPerson); });
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // Runs after an error too, so the delete action never stays enabled on a cleared grid.
    UpdateRemove();
}

void TfrmSuprovSite::UpdateRemove()
{
    // CurrentValue gives a null QVariant when there is no current row, so this covers an empty
    // grid as well as a row without Id.
    actRemove->setEnabled(grdPoints->IsOpen() && !grdPoints->CurrentValue(QStringLiteral("Id")).isNull());
}

void TfrmSuprovSite::SetKoef()
{
    // Setting points is for admins only; RequireRoles is given the window so it can report a
    // refusal.
    if (!RequireRoles(rlAdmin, this))
        return;
    const int personId = CurrentPersonId();
    if (personId < 0) {
        ShowError(QStringLiteral("Оберіть користувача для якого будуть встановлені бали."), this);
        return;
    }
    // The unique_ptr deletes the editor when SetKoef returns, even though the window is its
    // parent.
    std::unique_ptr<TfrmSupportSitePoints> editor(CreateForm<TfrmSupportSitePoints>(this));
    editor->PersonId = personId;
    try {
        // The editor's result is ignored: the rating is recomputed and the rows reloaded whether
        // it was accepted or cancelled.
        if (EditorRunner())
            EditorRunner()(editor.get());
        else
            RunModal(editor.get());
        // The busy scope lasts through the rating calculation and the reload, until the end of the
        // try block.
        TBusyScope busy(QStringLiteral("Перерахунок рейтингу"));
        CalcRating(personId, GetPeriodGenerator().GetTrainingPeriod());
        ReloadPoints();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TfrmSuprovSite::Remove()
{
    // Remove is public and can be called directly, so it checks the action's state itself rather
    // than relying on the disabled button.
    if (!actRemove->isEnabled())
        return;
    if (!RequireRoles(rlAdmin, this))
        return;
    const QVariant id = grdPoints->CurrentValue(QStringLiteral("Id"));
    if (id.isNull()) {
        ShowError(QStringLiteral("Поле Id пусте. Не вдається видалити запис"), this);
        return;
    }
    // The row's year is compared as text with the current training period; a row of another year
    // needs a Yes in the dialog before it goes.
    const QString year = grdPoints->CurrentValue(QStringLiteral("TeachYears")).toString();
    // A past year's points go only after a question; the current year's at once.
    if (year != GetPeriodGenerator().GetTrainingPeriod()
        && ShowMessageDialog(QStringLiteral("Ви дійсно бажаєте видалити запис за ") + year + QStringLiteral(" нівчальний рік"),
                             mtError, {QStringLiteral("Yes"), QStringLiteral("No")}, this)
            != mrYes)
        return;
    try {
        // Deletes by the hidden Id column's value.
        TCorrectionStore::RemoveSiteRow(id.toInt());
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // Reloads even after a failed delete, so the grid shows what the database holds.
    ReloadPoints();
}
