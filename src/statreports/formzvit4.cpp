/*
 * The statistical report No. 4 window. The user picks a year, a scope (whole, faculty or
 * department), the kinds, the worker groups and a range. Go checks these inputs with Zvit4Problem
 * and reloads the grid through OpenZvit4. On success it stores the options in FShown. Column
 * hiding, Print and Export all follow FShown, so they describe the rows in the grid even when the
 * inputs have been changed since. Print and Export are enabled only after a successful Go and are
 * disabled again after a failed one.
 */
#include "formzvit4.h"
#include "reportbuilder.h"
#include "auxiliary/querygrid.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "ui/gridexport.h"
#include "ui/messagedialog.h"
#include "views/gridsettings.h"
#include "views/reportoutput.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds the grid columns once, from the Zvit4Fields of a default TZvit4Options. Kind columns are
// later hidden rather than rebuilt.
QList<TGridColumn> GridColumns()
{
    TZvit4Options all;
    QList<TGridColumn> columns;
    for (const QString &f : Zvit4Fields(all)) {
        TGridColumn c;
        c.Field = f;
        c.Caption = Zvit4Caption(f);
        const bool number = f.startsWith(QLatin1Char('R'));
        c.Kind = number ? TColumnKind::ckNumber : TColumnKind::ckText;
        // A field starting with 'R' is numeric and gets 90. Text fields ending in "__SP" get 220,
        // except those starting with "Code", so "Code__SP" gets 130. All other text fields get
        // 130.
        c.Width = number ? 90 : f.endsWith(QStringLiteral("__SP")) && !f.startsWith(QStringLiteral("Code")) ? 220 : 130;
        columns << c;
    }
    return columns;
}

// Shows a warning with the "Помилка: " prefix. It is used for each database error of the window.
void Warn(const QString &text, QWidget *parent)
{
    ShowWarning(QStringLiteral("Помилка: ") + text, parent);
}

} // namespace

TFormZvit4::TFormZvit4(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("FormZvit4"));
    setWindowTitle(QStringLiteral("Звіт"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Статистичний звіт №4"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    auto *inputs = new QHBoxLayout;
    layout->addLayout(inputs);

    auto *where = new QGridLayout;
    auto *yearLabel = new QLabel(QStringLiteral("За"), this);
    FYear = new QComboBox(this);
    FYear->setObjectName(QStringLiteral("cbYear"));
    FYear->setAccessibleName(QStringLiteral("Навчальний рік"));
    QStringList years;
    GetPeriodGenerator().GetPeriodList(years);
    FYear->addItems(years);
    // No year is chosen at first. Zvit4Problem reports a missing year when Go is pressed.
    FYear->setCurrentIndex(-1);
    yearLabel->setBuddy(FYear);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(FYear);
    yearRow->addWidget(new QLabel(QStringLiteral("навчальний рік"), this));
    yearRow->addStretch(1);
    where->addWidget(yearLabel, 0, 0);
    where->addLayout(yearRow, 0, 1);

    auto *scopeLabel = new QLabel(QStringLiteral("По:"), this);
    FScope = new QComboBox(this);
    FScope->setObjectName(QStringLiteral("cbScope"));
    FScope->setAccessibleName(QStringLiteral("По"));
    // ScopeChanged reads the scope as an index: 0 enables neither list, 1 the faculty list, 2 both
    // lists.
    FScope->addItems(Zvit4ScopeNames());
    scopeLabel->setBuddy(FScope);
    where->addWidget(scopeLabel, 1, 0);
    where->addWidget(FScope, 1, 1);
    auto *facultyLabel = new QLabel(QStringLiteral("Факультет:"), this);
    FFaculty = new QComboBox(this);
    FFaculty->setObjectName(QStringLiteral("cbFaculty"));
    FFaculty->setAccessibleName(QStringLiteral("Факультет"));
    FFaculty->setMinimumContentsLength(30);
    FFaculty->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    facultyLabel->setBuddy(FFaculty);
    where->addWidget(facultyLabel, 2, 0);
    where->addWidget(FFaculty, 2, 1);
    auto *departmentLabel = new QLabel(QStringLiteral("Кафедра:"), this);
    FDepartment = new QComboBox(this);
    FDepartment->setObjectName(QStringLiteral("cbDepartment"));
    FDepartment->setAccessibleName(QStringLiteral("Кафедра"));
    FDepartment->setMinimumContentsLength(30);
    FDepartment->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    departmentLabel->setBuddy(FDepartment);
    where->addWidget(departmentLabel, 3, 0);
    where->addWidget(FDepartment, 3, 1);
    inputs->addLayout(where, 2);

    // Creates one checkbox per name, all checked, named prefix plus a 1-based number, such as
    // "chkKind1". The boxes array needs room for names.size() pointers, and FKinds and FGroups
    // hold three.
    auto checkGroup = [this](const QString &caption, const QStringList &names, const QString &prefix, QCheckBox **boxes) {
        auto *box = new QGroupBox(caption, this);
        auto *l = new QVBoxLayout(box);
        for (int i = 0; i < names.size(); ++i) {
            boxes[i] = new QCheckBox(names[i], box);
            boxes[i]->setObjectName(prefix + QString::number(i + 1));
            boxes[i]->setAccessibleName(names[i]);
            boxes[i]->setChecked(true);
            l->addWidget(boxes[i]);
        }
        return box;
    };
    inputs->addWidget(checkGroup(QStringLiteral("Види робіт:"), Zvit4KindNames(), QStringLiteral("chkKind"), FKinds));
    inputs->addWidget(checkGroup(QStringLiteral("Групи працівників:"), Zvit4GroupNames(), QStringLiteral("chkGroup"), FGroups));
    auto *rangeBox = new QGroupBox(QStringLiteral("Діапазон:"), this);
    auto *rangeLayout = new QVBoxLayout(rangeBox);
    // The button ids match the list positions, and the first range starts checked. Options clamps
    // checkedId into 0..2.
    FRange = new QButtonGroup(this);
    const QStringList ranges = Zvit4RangeNames();
    for (int i = 0; i < ranges.size(); ++i) {
        auto *r = new QRadioButton(ranges[i], rangeBox);
        r->setObjectName(QStringLiteral("rbRange%1").arg(i + 1));
        r->setAccessibleName(QStringLiteral("Діапазон: ") + ranges[i]);
        r->setChecked(i == 0);
        FRange->addButton(r, i);
        rangeLayout->addWidget(r);
    }
    rangeBox->setToolTip(QStringLiteral("Мінімальні: рейтинг нижче середнього; Середнє: рейтинг не нижче середнього"));
    inputs->addWidget(rangeBox);

    auto *actions = new QHBoxLayout;
    auto *btnGo = new QPushButton(QStringLiteral("go"), this);
    btnGo->setObjectName(QStringLiteral("btnGo"));
    btnGo->setAccessibleName(QStringLiteral("Сформувати"));
    FCount = new QLabel(this);
    FCount->setObjectName(QStringLiteral("lblCount"));
    actions->addWidget(btnGo);
    actions->addWidget(FCount, 1);
    layout->addLayout(actions);

    FGrid = new TQueryGrid(QStringLiteral("grdZvit4"), QStringLiteral("Рейтинги НПП"), GridColumns(), this);
    // Column widths are remembered under the window's object name, which is set at the top of the
    // constructor.
    RememberColumnWidths(FGrid, objectName());
    layout->addWidget(FGrid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FbtnPrint = new QPushButton(QStringLiteral("Друкувати"), this);
    FbtnPrint->setObjectName(QStringLiteral("btnPrint"));
    FbtnExport = new QPushButton(QStringLiteral("Експорт в Excel/CSV"), this);
    FbtnExport->setObjectName(QStringLiteral("btnExport"));
    auto *btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnGo, FbtnPrint, FbtnExport, btnClose})
        b->setAutoDefault(false);
    // Print and Export stay off until Go has filled the grid.
    FbtnPrint->setEnabled(false);
    FbtnExport->setEnabled(false);
    buttons->addWidget(FbtnPrint);
    buttons->addWidget(FbtnExport);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(FScope, &QComboBox::currentIndexChanged, this, &TFormZvit4::ScopeChanged);
    // Connected before the faculty list is filled. The first addItem therefore runs FacultyChosen,
    // and the reset to -1 empties the department list.
    connect(FFaculty, &QComboBox::currentIndexChanged, this, &TFormZvit4::FacultyChosen);
    connect(btnGo, &QPushButton::clicked, this, [this] { Go(); });
    connect(FbtnPrint, &QPushButton::clicked, this, &TFormZvit4::Print);
    connect(FbtnExport, &QPushButton::clicked, this, &TFormZvit4::Export);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // A failed faculty load shows a warning, and the window still opens with an empty faculty
    // list.
    try {
        for (const TSubdivisionName &s : FacultiesForReports())
            FFaculty->addItem(s.Name, s.Id);
    } catch (const EKelvaroError &e) {
        Warn(e.Message(), this);
    }
    FFaculty->setCurrentIndex(-1);
    // FScope got its items before the connection was made, so no signal fired. The call applies
    // the enable state for its initial index.
    ScopeChanged();
    resize(1200, 660);
}

// After the base class empties the inputs, all three kinds and all three groups are checked again.
void TFormZvit4::ResetContent()
{
    TfrmBase::ResetContent();
    for (int i = 0; i < 3; ++i) {
        FKinds[i]->setChecked(true);
        FGroups[i]->setChecked(true);
    }
}

// Only enables or disables the lists. Choices in disabled lists are kept and still go into
// Options.
void TFormZvit4::ScopeChanged()
{
    const int scope = FScope->currentIndex();
    FFaculty->setEnabled(scope >= 1);
    FDepartment->setEnabled(scope == 2);
}

// The department list is reset to no choice even when loading throws, so an error leaves an empty
// list.
void TFormZvit4::FacultyChosen()
{
    FDepartment->clear();
    if (FFaculty->currentIndex() < 0)
        return;
    try {
        for (const TSubdivisionName &d : DepartmentsOf(FFaculty->currentData().toInt()))
            FDepartment->addItem(d.Name, d.Id);
    } catch (const EKelvaroError &e) {
        Warn(e.Message(), this);
    }
    FDepartment->setCurrentIndex(-1);
}

// Any list with no choice gives the id -1. Scope and range are clamped into 0..2, so a checkedId
// of -1 becomes range 0.
TZvit4Options TFormZvit4::Options() const
{
    TZvit4Options o;
    o.Year = FYear->currentText();
    o.Scope = TZvit4Scope(qBound(0, FScope->currentIndex(), 2));
    o.FacultyId = FFaculty->currentIndex() >= 0 ? FFaculty->currentData().toInt() : -1;
    o.DepartmentId = FDepartment->currentIndex() >= 0 ? FDepartment->currentData().toInt() : -1;
    for (int i = 0; i < 3; ++i) {
        o.Kinds[i] = FKinds[i]->isChecked();
        o.Groups[i] = FGroups[i]->isChecked();
    }
    o.Range = TZvit4Range(qBound(0, FRange->checkedId(), 2));
    return o;
}

// Follows FShown, not the current checkboxes, so the hidden columns match the loaded rows.
void TFormZvit4::ShowKindColumns()
{
    // The first three columns are the kinds' ratings (Zvit4Fields with every kind chosen).
    for (int i = 0; i < 3; ++i)
        FGrid->setColumnHidden(i, !FShown.Kinds[i]);
}

// Returns false when Zvit4Problem gives text or when reloading throws. A failed reload clears the
// count, disables Print and Export, and leaves FShown as it was.
bool TFormZvit4::Go()
{
    const TZvit4Options o = Options();
    const QString problem = Zvit4Problem(o);
    if (!problem.isEmpty()) {
        ShowInformation(problem, this);
        return false;
    }
    try {
        FGrid->Reload([&o](TQuery &q) { OpenZvit4(q, o); });
    } catch (const EKelvaroError &e) {
        FCount->clear();
        FbtnPrint->setEnabled(false);
        FbtnExport->setEnabled(false);
        Warn(e.Message(), this);
        return false;
    }
    // Stored only after a successful reload, so FShown always describes the grid's current rows.
    FShown = o;
    ShowKindColumns();
    FCount->setText(QStringLiteral("Кількість НПП: %1").arg(FGrid->RowCount()));
    FbtnPrint->setEnabled(true);
    FbtnExport->setEnabled(true);
    return true;
}

// Loads the report data again for FShown rather than for the current inputs. The button is enabled
// only after a successful Go.
void TFormZvit4::Print()
{
    try {
        OutputReport(this, Zvit4Definition(), LoadZvit4Report(FShown), TReportOutput::roPreview);
    } catch (const EKelvaroError &e) {
        Warn(e.Message(), this);
    }
}

void TFormZvit4::Export()
{
    // The file name is "Zvit4_" followed by FShown's year text.
    ExportGrid(FGrid, QStringLiteral("Zvit4_") + FShown.Year, this);
}
