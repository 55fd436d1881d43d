/*
 * Provides a base dialog for manually entered ratings and three forms built on it: the department
 * head's rating, a teacher's rating, and a department average with a member grid. The base builds
 * a bold title, a form of labelled boxes, a tool row and Save/Close buttons. Subclasses add their
 * fields and tools in their constructors and supply LoadValues, SaveValues and Recalc. On the
 * first show, the base stores the person and period and calls LoadValues. Save calls SaveValues,
 * and a successful save refreshes the rating panel. Entry points catch EKelvaroError and show it,
 * so the subclass methods may throw.
 */
#include "frmmanualrating.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "activities/recordviews/gridmodel.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "views/frmratingsheet.h"
#include "views/gridsettings.h"
#include "manualrating.h"
#include "rating/ratingpanel.h"
#include "ui/busyscope.h"
#include "ui/formats.h"
#include "ui/gridexport.h"
#include "ui/messagedialog.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kSaved = QStringLiteral("Дані були успішно записані");

// A value read from the database as it is stored; a missing one shows "0".
QString ValueText(const std::optional<double> &v)
{
    // The head form uses this; the teacher form uses its own lambda, which shows a missing value
    // as an empty box instead.
    return v ? KelvaroFormats::FormatFloat(*v) : QStringLiteral("0");
}
} // namespace

TFormManualRating::TFormManualRating(const QString &objectName, const QString &caption, const QString &header,
                                     QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(header, this);
    title->setObjectName(QStringLiteral("lblHeader"));
    QFont f = title->font();
    f.setBold(true);
    // Example: a default 9 pt font becomes 10.8 pt.
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    root->addWidget(title);
    FBody = new QWidget(this);
    FForm = new QFormLayout(FBody);
    // With zero margins, the form's rows line up with the title and tool row of the root layout.
    FForm->setContentsMargins(0, 0, 0, 0);
    root->addWidget(FBody);
    edtYear = AddField("edtYear", QStringLiteral("Навчальний рік:"));
    edtFIO = AddField("edtFIO", QStringLiteral("Викладач:"));
    edtDepartment = AddField("edtDepartment", QStringLiteral("Кафедра:"));
    // The root layout order is title (0), form body (1), tool row (2), Save/Close row (3).
    // TFormRejting_SA inserts its grid at index 2.
    FTools = new QHBoxLayout;
    root->addLayout(FTools);
    auto *buttons = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("Зберегти"), this);
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnSave, btnClose})
        b->setAccessibleName(b->text());
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);
    // The lambda drops Save's result because Save already shows any error.
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFormManualRating::~TFormManualRating() = default;

QLineEdit *TFormManualRating::AddField(const char *name, const QString &label, bool readOnly)
{
    auto *e = new QLineEdit(FBody);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    // The accessible name is the label with every colon removed, so "Кафедра:" becomes "Кафедра".
    e->setAccessibleName(QString(label).remove(u':'));
    FForm->addRow(label, e);
    return e;
}

QPushButton *TFormManualRating::AddButton(const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption);
    // Buttons go into the tool row above Save/Close, in the order they are added.
    FTools->addWidget(b);
    return b;
}

void TFormManualRating::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // The base's showing step clears the edit boxes; the values come after it.
    if (FShown)
        return;
    FShown = true;
    Load(CurrentPerson().FPersonID, GetPeriodGenerator().GetTrainingPeriod());
}

void TFormManualRating::Load(int personId, const QString &year)
{
    // Person and year are stored first because LoadValues, the read buttons and the saves use
    // them. The year box is filled even when the reads below fail.
    FPersonID = personId;
    FYear = year;
    edtYear->setText(year);
    try {
        const TManualHeader h = ReadManualHeader(personId);
        edtFIO->setText(h.FIO);
        edtDepartment->setText(h.Department);
        // LoadValues runs only after the header was read without error.
        LoadValues();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

bool TFormManualRating::Save()
{
    try {
        return SaveValues();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        return false;
    }
}

bool TFormManualRating::ConfirmReplace()
{
    // Only the Yes button confirms; any other way of closing the box counts as No.
    return ShowMessageDialog(QStringLiteral("Ви дійсно бажаєте замінити поточні значення на нові?"), mtConfirmation,
                             {QStringLiteral("Yes"), QStringLiteral("No")}, this) == mrYes;
}

bool TFormManualRating::SaveHeadRatings()
{
    // ConfirmReplace is passed as a callback, so the question appears only if
    // SaveDepartmentRatings calls it. Every result other than msDeclined is reported as saved.
    if (SaveDepartmentRatings(FPersonID, FYear, [this] { return ConfirmReplace(); }) == TManualSave::msDeclined)
        return false;
    ShowInformation(kSaved, this);
    RefreshPanel();
    return true;
}

void TFormManualRating::ShowHeadOnlySave()
{
    // Only the head writes the department's rows; anyone else reads them here.
    const bool head = IsDepartmentHead(FPersonID);
    // Anyone who is not the head can still see the values but cannot press Save. The tooltip
    // explains why, and it is cleared for the head.
    btnSave->setEnabled(head);
    btnSave->setToolTip(head ? QString() : OnlyHeadWritesText());
}

void TFormManualRating::RefreshPanel()
{
    // The panel shows the stored values; recomputing here would overwrite what was just saved.
    if (TRatingPanel *panel = TRatingPanel::Current())
        panel->ShowStoredRating(FPersonID, FYear);
}

// ---------------------------------------------------------------------------------------------------

TFormRejting_ZAV_KAF::TFormRejting_ZAV_KAF(QWidget *parent)
    : TFormManualRating(QStringLiteral("FormRejting_ZAV_KAF"), QStringLiteral("Визначення рейтингу зав.каф."),
                        QStringLiteral("Рейтинг завідувача кафедри"), parent)
{
    // R and R kaf are created editable, so typed values feed Recalc.
    edtR = AddField("edtR", QStringLiteral("Рейтинг НПП (R):"), false);
    edtRkaf = AddField("edtRkaf", QStringLiteral("Рейтинг кафедри (R каф.):"), false);
    edtRzk = AddField("fc_edtRzk", QStringLiteral("Рейтинг зав. кафедри:"));
    btnReadR = AddButton("btnReadR", QStringLiteral("Зчитати R"));
    btnReadRkaf = AddButton("btnReadRkaf", QStringLiteral("Зчитати R каф."));
    btnCalc = AddButton("btnCalc", QStringLiteral("Обрахувати"));
    connect(btnReadR, &QPushButton::clicked, this, [this] {
        try {
            // Each read button fetches both inputs but keeps one, so it replaces only its own box
            // and leaves the other as typed.
            edtR->setText(ValueText(ReadHeadInputs(FPersonID, FYear).R));
        } catch (const EKelvaroError &e) {
            ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        }
    });
    connect(btnReadRkaf, &QPushButton::clicked, this, [this] {
        try {
            edtRkaf->setText(ValueText(ReadHeadInputs(FPersonID, FYear).RKaf));
        } catch (const EKelvaroError &e) {
            ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        }
    });
    connect(btnCalc, &QPushButton::clicked, this, [this] { Recalc(); });
    resize(520, 320);
}

void TFormRejting_ZAV_KAF::LoadValues()
{
    const THeadInputs in = ReadHeadInputs(FPersonID, FYear);
    edtR->setText(ValueText(in.R));
    edtRkaf->setText(ValueText(in.RKaf));
    Recalc();
    ShowHeadOnlySave();
}

void TFormRejting_ZAV_KAF::Recalc()
{
    // The result is computed from the boxes' texts rather than the stored values, so typed inputs
    // count.
    edtRzk->setText(FormatFixed2(HeadRatingOf(ManualFieldValue(edtR->text()), ManualFieldValue(edtRkaf->text()))));
}

bool TFormRejting_ZAV_KAF::SaveValues()
{
    if (!SaveHeadRatings())
        return false;
    // Reloading after the save replaces any typed inputs with the stored ones and computes the
    // result again.
    LoadValues();
    return true;
}

// ---------------------------------------------------------------------------------------------------

TFormRejting_NPP::TFormRejting_NPP(QWidget *parent)
    : TFormManualRating(QStringLiteral("FormRejting_NPP"), QStringLiteral("Визначення рейтингу"),
                        QStringLiteral("Рейтинг науково-педагогічного працівника"), parent)
{
    edtStavka = AddField("edtStavka", QStringLiteral("Частка ставки:"));
    edtRnm = AddField("edtRnm", QStringLiteral("R(н-м):"), false);
    edtRni = AddField("edtRni", QStringLiteral("R(н-і):"), false);
    edtRov = AddField("edtRov", QStringLiteral("R(о-в):"), false);
    edtR = AddField("fc_edtR", QStringLiteral("R= [балів]:"));
    edtR->setAccessibleName(QStringLiteral("R="));
    btnSum = AddButton("btnSum", QStringLiteral("Обрахувати"));
    btnReport = AddButton("btnReport", QStringLiteral("Звіт"));
    connect(btnSum, &QPushButton::clicked, this, [this] { Recalc(); });
    connect(btnReport, &QPushButton::clicked, this, [this] {
        // The report form is deleted when the lambda ends, after RunModal returns.
        std::unique_ptr<TFormRejting_View_Person> view(CreateForm<TFormRejting_View_Person>(this));
        RunModal(view.get());
    });
    resize(520, 380);
}

void TFormRejting_NPP::LoadValues()
{
    // The share of rate comes from the person header; the three category ratings come from the
    // year's data.
    edtStavka->setText(ReadManualHeader(FPersonID).Stavka);
    const TCategoryRatings c = ReadCategoryRatings(FPersonID, FYear);
    // A missing category shows as an empty box rather than 0.
    auto text = [](const std::optional<double> &v) { return v ? KelvaroFormats::FormatFloat(*v) : QString(); };
    edtRnm->setText(text(c.NM));
    edtRni->setText(text(c.NI));
    edtRov->setText(text(c.OV));
    Recalc();
}

void TFormRejting_NPP::Recalc()
{
    // Example: 10.5 + 3 + 0.25 gives 13.75, which FormatFixed2 turns into the total text.
    edtR->setText(FormatFixed2(ManualFieldValue(edtRnm->text()) + ManualFieldValue(edtRni->text())
                               + ManualFieldValue(edtRov->text())));
}

bool TFormRejting_NPP::SaveValues()
{
    // The total is saved as it stands in edtR, so edits to the three inputs count only after the
    // sum is recomputed. LoadValues recomputes it by itself.
    const double value = ManualFieldValue(edtR->text());
    if (SaveManualValue(TManualTable::mtPerson, FPersonID, FYear, value, [this] { return ConfirmReplace(); })
        == TManualSave::msDeclined)
        return false;
    ShowInformation(kSaved, this);
    // The department rating is the engine's (sum / rates), written for the head by the engine alone.
    RefreshPanel();
    return true;
}

// ---------------------------------------------------------------------------------------------------

TFormRejting_SA::TFormRejting_SA(QWidget *parent)
    : TFormManualRating(QStringLiteral("FormRejting_SA"), QStringLiteral("Визначення середнього значення рейтингів"),
                        QStringLiteral("Середнє значення рейтингів викладачів кафедри"), parent)
{
    // The members go between the person and the totals.
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setAccessibleName(QStringLiteral("Рейтинг викладачів кафедри"));
    // Rows are read-only and selected whole. Sorting is on, but the indicator is cleared, so rows
    // start in query order.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSortingEnabled(true);
    Grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    Model = new TGridModel(Grid);
    for (const TListColumn &c : MembersColumns()) {
        TGridColumn gc;
        gc.Field = c.Field;
        gc.Caption = c.Caption;
        // Each column's kind follows its Number flag.
        gc.Kind = c.Number ? TColumnKind::ckNumber : TColumnKind::ckText;
        Model->AddColumn(gc);
    }
    // An empty query and source are attached at the start so that the model has a source before
    // the first load.
    FQuery = std::make_unique<TQuery>();
    FSource = std::make_unique<TQueryRowSource>(FQuery.get());
    Model->SetSource(FSource.get());
    FProxy = new QSortFilterProxyModel(Grid);
    // Sorting uses EditRole data with locale-aware text comparison rather than the displayed
    // strings.
    FProxy->setSortRole(Qt::EditRole);
    FProxy->setSortLocaleAware(true);
    FProxy->setSourceModel(Model);
    Grid->setModel(FProxy);
    // These default widths for the first six columns are set before RememberColumnWidths.
    const int widths[] = {40, 260, 50, 240, 70, 90};
    for (int c = 0; c < int(std::size(widths)); ++c)
        Grid->setColumnWidth(c, widths[c]);
    RememberColumnWidths(Grid, objectName());
    // Index 2 puts the grid after the form body and before the tool row. Stretch 1 gives it the
    // spare height.
    static_cast<QVBoxLayout *>(layout())->insertWidget(2, Grid, 1);
    edtSum = AddField("fc_edtSum", QStringLiteral("Сума рейтингів НПП:"));
    edtAverage = AddField("fc_edtAverage", QStringLiteral("Середній рейтинг викладачів кафедри:"));
    edtRkaf = AddField("fc_edtRkaf", QStringLiteral("Рейтинг кафедри (сума / ставки):"));
    btnExport = AddButton("btnExport", QStringLiteral("Експорт таблиці (CSV, XLSX)"));
    connect(btnExport, &QPushButton::clicked, this, [this] {
        try {
            ExportGrid(Grid, QStringLiteral("Rejting_SA"), this);
        } catch (const EKelvaroError &e) {
            ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        }
    });
    resize(860, 560);
}

TFormRejting_SA::~TFormRejting_SA() = default;

void TFormRejting_SA::LoadValues()
{
    const TDepartmentAverage a = ReadDepartmentAverage(FPersonID, FYear);
    edtDepartment->setText(a.Department);
    edtSum->setText(FormatFixed2(a.Sum));
    edtAverage->setText(FormatFixed2(a.Average()));
    const std::optional<double> rkaf = StoredDepartmentRating(FPersonID, FYear);
    // When no department rating is stored, the box stays empty.
    edtRkaf->setText(rkaf ? FormatFixed2(*rkaf) : QString());
    ShowHeadOnlySave();
    auto q = std::make_unique<TQuery>();
    // A negative department identifier leaves the new query neither prepared nor opened.
    if (a.DepartmentID >= 0) {
        TBusyScope busy(QStringLiteral("Формування переліку..."));
        PrepareMembersQuery(*q, a.DepartmentID, FYear);
        q->Open();
    }
    // The new query is opened before the reset. The query and source are then swapped between
    // BeginReset and EndReset, so views drop their rows before the old query is destroyed. The
    // source is replaced right after because it holds a pointer to the query.
    Model->BeginReset();
    FQuery = std::move(q);
    FSource = std::make_unique<TQueryRowSource>(FQuery.get());
    Model->SetSource(FSource.get());
    Model->EndReset();
    // sort(-1) drops any header sorting so the reloaded rows show in query order.
    FProxy->sort(-1);
}

bool TFormRejting_SA::SaveValues()
{
    // This follows the head form's path: save, then reload the whole view, grid included.
    if (!SaveHeadRatings())
        return false;
    LoadValues();
    return true;
}
