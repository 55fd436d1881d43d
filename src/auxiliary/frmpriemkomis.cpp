/*
 * Lists the rated persons of the current training period through the search base. PersonsChanged
 * enables the set-coefficient action only while the grid is open on a person row. SetKoef opens
 * TfrmKUnloading for that row, either through a runner installed by SetEditorRunner or modally.
 * Afterwards it recomputes the person's rating and repeats the search, so the grid shows the new
 * coefficients and rating.
 */
#include "frmpriemkomis.h"
#include "corrections.h"
#include "frmkunloading.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

TfrmPriemKomis::TEditorRunner &EditorRunner()
{
    // A function-local static, so there is one runner for the program, built on first use; an
    // empty runner selects the modal path.
    static TfrmPriemKomis::TEditorRunner runner;
    return runner;
}

QList<TGridColumn> Columns()
{
    const auto text = TColumnKind::ckText;
    const auto number = TColumnKind::ckNumber;
    const auto optional = TColumnKind::ckOptionalNumber;
    // Field names must match what SearchRated selects, since SetKoef reads Person_ID, FIO and the
    // three Kpk columns by name. The Kpk columns use the optional-number kind, in line with the
    // null values the editor shows as empty boxes.
    return {
        {.Caption = QStringLiteral("Person_ID"), .Field = QStringLiteral("Person_ID"), .Kind = text, .Visible = false},
        {.Caption = QStringLiteral("ПІП"), .Field = QStringLiteral("FIO"), .Kind = text, .Width = 230},
        {.Caption = QStringLiteral("Посада"), .Field = QStringLiteral("T_PPU"), .Kind = text, .Width = 150},
        {.Caption = QStringLiteral("Кафедра"), .Field = QStringLiteral("__SP"), .Kind = text, .Width = 180},
        {.Caption = QStringLiteral("R(н-м)"), .Field = QStringLiteral("R_n_m"), .Kind = number, .Width = 60},
        {.Caption = QStringLiteral("R(н-і)"), .Field = QStringLiteral("R_n_i"), .Kind = number, .Width = 60},
        {.Caption = QStringLiteral("R(о-в)"), .Field = QStringLiteral("R_o_v"), .Kind = number, .Width = 60},
        {.Caption = QStringLiteral("R"), .Field = QStringLiteral("R"), .Kind = number, .Width = 60},
        {.Caption = QStringLiteral("K(н-м)"), .Field = QStringLiteral("Kpk_nm"), .Kind = optional, .Width = 60},
        {.Caption = QStringLiteral("К(н-і)"), .Field = QStringLiteral("Kpk_ni"), .Kind = optional, .Width = 60},
        {.Caption = QStringLiteral("К(о-в)"), .Field = QStringLiteral("Kpk_ov"), .Kind = optional, .Width = 60},
        {.Caption = QStringLiteral("Навч. рік"), .Field = QStringLiteral("Teach_years"), .Kind = text, .Width = 80},
    };
}

} // namespace

void TfrmPriemKomis::SetEditorRunner(TEditorRunner runner)
{
    EditorRunner() = std::move(runner);
}

TfrmPriemKomis::TfrmPriemKomis(QWidget *parent) : TfrmPersonSearch(Columns(), parent)
{
    setObjectName(QStringLiteral("frmPriemKomis"));
    acSetKoef = new QAction(QStringLiteral("Встановити коефіцієнт розвантаження"), this);
    acSetKoef->setObjectName(QStringLiteral("acSetKoef"));
    acClose = new QAction(QStringLiteral("Закрити"), this);
    acClose->setObjectName(QStringLiteral("acClose"));
    acClose->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(acClose);
    btnSetKoef = new QPushButton(acSetKoef->text(), this);
    btnSetKoef->setObjectName(QStringLiteral("btnSetKoef"));
    btnClose = new QPushButton(acClose->text(), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With auto-default off, neither button becomes the dialog's default button when it takes
    // focus.
    for (QPushButton *b : {btnSetKoef, btnClose})
        b->setAutoDefault(false);
    connect(btnSetKoef, &QPushButton::clicked, acSetKoef, &QAction::trigger);
    connect(btnClose, &QPushButton::clicked, acClose, &QAction::trigger);
    // Keeps the button's enabled state in step with the action, so PersonsChanged only has to set
    // the action.
    connect(acSetKoef, &QAction::changed, this, [this] { btnSetKoef->setEnabled(acSetKoef->isEnabled()); });
    connect(acSetKoef, &QAction::triggered, this, &TfrmPriemKomis::SetKoef);
    connect(acClose, &QAction::triggered, this, &QDialog::reject);
    // A double-click goes through the action, and SetKoef checks isEnabled itself, so a
    // double-click with no person row does nothing.
    connect(grdPersons, &QAbstractItemView::doubleClicked, acSetKoef, &QAction::trigger);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSetKoef);
    buttons->addWidget(btnClose);
    MainLayout()->addLayout(buttons);
    acSetKoef->setEnabled(false);
    resize(1100, 560);
}

void TfrmPriemKomis::OpenPersons(TQuery &query, const QString &surnamePart)
{
    TCorrectionStore::SearchRated(query, surnamePart, GetPeriodGenerator().GetTrainingPeriod());
}

void TfrmPriemKomis::PersonsChanged()
{
    acSetKoef->setEnabled(grdPersons->IsOpen() && CurrentPersonId() >= 0);
}

void TfrmPriemKomis::SetKoef()
{
    // Guards direct calls while no person row is current.
    if (!acSetKoef->isEnabled())
        return;
    // The rights are checked again before anything is written.
    if (!RequireRoles(rlAdmin, this))
        return;
    // Read before the editor runs, because the Search at the end reloads the grid; the same id is
    // used for both rating runs.
    const int personId = CurrentPersonId();
    const QString year = GetPeriodGenerator().GetTrainingPeriod();
    std::unique_ptr<TfrmKUnloading> editor(CreateForm<TfrmKUnloading>(this));
    try {
        {
            TBusyScope busy(QStringLiteral("Підготовка даних"));
            editor->PersonId = personId;
            editor->Knm = grdPersons->CurrentValue(QStringLiteral("Kpk_nm"));
            editor->Kni = grdPersons->CurrentValue(QStringLiteral("Kpk_ni"));
            editor->Kov = grdPersons->CurrentValue(QStringLiteral("Kpk_ov"));
            editor->lblFio->setText(grdPersons->CurrentValue(QStringLiteral("FIO")).toString());
            CalcRating(personId, year);
        }
        // The runner's int result is not checked: the rating is recomputed and the list reloaded
        // whether or not the editor saved anything.
        if (EditorRunner())
            EditorRunner()(editor.get());
        else
            RunModal(editor.get());
        TBusyScope busy(QStringLiteral("Перерахунок рейтингу"));
        CalcRating(personId, year);
        // Reloads with the current surname text, so the edited row shows its new coefficients and
        // rating.
        Search();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}
