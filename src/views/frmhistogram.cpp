/*
 * Shows rating histograms as horizontal bar charts in dialogs. THistogramView holds the bars,
 * pages through them with FPager and rebuilds the whole chart on each change. It prints the
 * current page through the report registered under its window name, saves it as PNG or SVG, and
 * exports every bar to a spreadsheet. TFrmHistogram adds a year box and, for faculty and
 * department kinds, a subdivision choice, then loads bars with LoadHistogram when the build button
 * is clicked. Two subclasses preset and restrict the subdivision by the user's roles on the first
 * show, and TForm_Gisogramu puts two average histograms on tabs.
 */
#include "frmhistogram.h"
#include "histogramreport.h"
#include "reportoutput.h"
#include "access/person.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "dictionaries/subdivisioninfo.h"
#include "dictionaries/subdivisiontree.h"
#include "ui/formats.h"
#include "ui/gridexport.h"
#include "ui/messagedialog.h"
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString kMissing = QStringLiteral("Не введенні усі дані");

// No year is preselected, so the current text stays empty and Build reports missing input until
// the user picks one.
QComboBox *YearCombo(QWidget *parent, const QString &accessible)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(QStringLiteral("cbTeachYear"));
    cb->setAccessibleName(accessible);
    QStringList years;
    GetPeriodGenerator().GetPeriodList(years);
    cb->addItems(years);
    cb->setCurrentIndex(-1); // nothing preselected
    cb->setMinimumWidth(120);
    return cb;
}

QPushButton *Button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// The subdivision tree window; on OK the chosen subdivision, otherwise none.
std::optional<TSubdivisionName> AskSubdivision(QWidget *parent)
{
    // The dialog is owned here and deleted on return, accepted or not.
    std::unique_ptr<TfrmSubdivision> tree(new TfrmSubdivision(parent));
    if (tree->exec() != QDialog::Accepted)
        return std::nullopt;
    return ReadSubdivision(tree->SubdivisionID());
}
} // namespace

// ---------------------------------------------------------------------------------------------------

THistogramView::THistogramView(const QString &windowName, QWidget *parent) : QWidget(parent), FWindowName(windowName)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FView = new QChartView(this);
    FView->setObjectName(QStringLiteral("chHistogram"));
    FView->setAccessibleName(QStringLiteral("Гістограма"));
    FView->setRenderHint(QPainter::Antialiasing);
    FView->setMinimumHeight(420);
    layout->addWidget(FView, 1);
    auto *row = new QHBoxLayout;
    btnPrev = Button(QStringLiteral("Назад"), QStringLiteral("btnPrev"), this);
    lblPage = new QLabel(QStringLiteral("1 сторінка  "), this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    btnNext = Button(QStringLiteral("Вперед"), QStringLiteral("btnNext"), this);
    btnPrint = Button(QStringLiteral("Друкувати"), QStringLiteral("btnPrint"), this);
    btnSave = Button(QStringLiteral("Зберегти діаграму"), QStringLiteral("btnSaveChart"), this);
    btnExport = Button(QStringLiteral("Експорт даних"), QStringLiteral("btnExportData"), this);
    row->addWidget(btnPrev);
    row->addWidget(lblPage);
    row->addWidget(btnNext);
    row->addStretch(1);
    row->addWidget(btnPrint);
    row->addWidget(btnSave);
    row->addWidget(btnExport);
    layout->addLayout(row);
    connect(btnPrev, &QPushButton::clicked, this, &THistogramView::PrevPage);
    connect(btnNext, &QPushButton::clicked, this, &THistogramView::NextPage);
    connect(btnPrint, &QPushButton::clicked, this, &THistogramView::Print);
    connect(btnSave, &QPushButton::clicked, this, &THistogramView::SaveChart);
    connect(btnExport, &QPushButton::clicked, this, &THistogramView::ExportData);
    // Ends with Clear so the view starts with an empty chart, and print, save and export stay
    // disabled until bars arrive.
    Clear();
}

void THistogramView::SetBars(const QString &title, const QString &year, QList<THistogramBar> bars)
{
    FTitle = title;
    FYear = year;
    // The pager takes the list by move, and Draw then shows its current page.
    FPager.SetBars(std::move(bars));
    for (QPushButton *b : {btnPrint, btnSave, btnExport})
        b->setEnabled(true);
    Draw();
}

void THistogramView::Clear()
{
    FTitle.clear();
    FYear.clear();
    FPager.SetBars({});
    for (QPushButton *b : {btnPrint, btnSave, btnExport})
        b->setEnabled(false);
    Draw();
}

void THistogramView::NextPage()
{
    FPager.Next();
    Draw();
}

void THistogramView::PrevPage()
{
    FPager.Prev();
    Draw();
}

void THistogramView::Draw()
{
    lblPage->setText(FPager.PageLabel());
    // Arrows follow the page: with 3 pages, page 0 enables only Next and page 2 only Prev; with no
    // pages and page 0 both are off.
    btnPrev->setEnabled(FPager.Page() > 0);
    btnNext->setEnabled(FPager.Page() + 1 < FPager.PageCount());
    const QList<THistogramBar> bars = FPager.PageBars();
    // A new chart is built on every draw; the view releases the previous chart without deleting
    // it, so it is deleted at the end.
    auto *chart = new QChart;
    chart->setTitle(FTitle);
    chart->legend()->hide();
    if (!bars.isEmpty()) {
        auto *set = new QBarSet(QStringLiteral("R"));
        set->setColor(QColor(70, 110, 180));
        QStringList labels;
        double max = 0;
        // Horizontal bars grow from the bottom: the first row goes last so that it is at the top.
        for (auto it = bars.crbegin(); it != bars.crend(); ++it) {
            *set << it->Value;
            labels << it->Label;
            // Example: page bars A, B, C are appended as C, B, A, so A is drawn at the top.
            max = std::max(max, it->Value);
        }
        auto *series = new QHorizontalBarSeries;
        series->append(set);
        series->setBarWidth(0.75);
        series->setLabelsVisible(true);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        series->setLabelsFormat(QStringLiteral("@value"));
        chart->addSeries(series);
        auto *names = new QBarCategoryAxis;
        names->append(labels);
        QFont small = names->labelsFont();
        // Labels are one and a half points smaller than the axis default, but not below 6.5: 9 pt
        // becomes 7.5 and 7 pt becomes 6.5.
        small.setPointSizeF(std::max(6.5, small.pointSizeF() - 1.5));
        names->setLabelsFont(small);
        names->setTruncateLabels(false); // the names are the point of the chart
        set->setLabelFont(small);
        set->setLabelColor(Qt::black);
        auto *values = new QValueAxis;
        // The axis is 12% taller than the longest bar: a maximum of 50 asks for 56 before nice
        // numbers round it, and an all-zero page gets 0 to 1.
        values->setRange(0, max > 0 ? max * 1.12 : 1); // rescaled for each page
        values->applyNiceNumbers();
        values->setLabelFormat(QStringLiteral("%.0f"));
        chart->addAxis(names, Qt::AlignLeft);
        chart->addAxis(values, Qt::AlignBottom);
        series->attachAxis(names);
        series->attachAxis(values);
    }
    QChart *old = FView->chart();
    FView->setChart(chart);
    // Deleted only after setChart, so the view never holds a freed chart.
    delete old;
}

void THistogramView::Print()
{
    try {
        // The report is looked up by the window name, so both tabs of TForm_Gisogramu share one
        // definition.
        const TReportDefinitionPtr def = HistogramDefinition(FWindowName);
        if (!def)
            throw EKelvaroError(QStringLiteral("Звіт не зареєстровано: ") + FWindowName);
        OutputReport(this, *def,
                     HistogramReportData(FTitle.isEmpty() ? def->Caption() : FTitle, FYear, FPager.PageLabel().trimmed(),
                                         FPager.PageBars()),
                     TReportOutput::roPreview);
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void THistogramView::SaveChartTo(const QString &path)
{
    // The format follows the suffix, case-insensitively: "chart.SVG" writes generated SVG of the
    // current page, while anything else, even "chart.jpg", gets a PNG grab of the view.
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QFile f(path);
        // Errors are thrown for SaveChart to report; open and write failures both carry the file's
        // error text.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(HistogramSvg(FTitle, FPager.PageBars()).toUtf8()) < 0)
            throw EKelvaroError(QStringLiteral("Не вдалося записати файл %1: %2").arg(path, f.errorString()));
        return;
    }
    // grab renders the chart view as shown, at its current size.
    if (!FView->grab().save(path, "PNG"))
        throw EKelvaroError(QStringLiteral("Не вдалося записати файл %1").arg(path));
}

void THistogramView::SaveChart()
{
    const QString path =
        AskExportFileName(this, FWindowName, {QStringLiteral("PNG (*.png)"), QStringLiteral("SVG (*.svg)")});
    // An empty path ends the call without a message.
    if (path.isEmpty())
        return;
    try {
        SaveChartTo(path);
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
        return;
    }
    ShowInformation(ExportDoneMessage(), this);
}

void THistogramView::ExportData()
{
    const QString path =
        AskExportFileName(this, FWindowName, {QStringLiteral("Excel (*.xlsx)"), QStringLiteral("CSV (*.csv)")});
    if (path.isEmpty())
        return;
    TExportTable table{QStringLiteral("Гістограма"), {QStringLiteral("№"), QStringLiteral("Назва"), QStringLiteral("Рейтинг")}, {}};
    // Unlike printing and saving, export covers every bar, not just the current page, numbered
    // from 1.
    const QList<THistogramBar> &bars = FPager.Bars();
    for (int i = 0; i < bars.size(); ++i)
        table.Rows << QVector<QVariant>{i + 1, bars[i].Label, bars[i].Value};
    QString error;
    // A ".csv" suffix, in any case, writes CSV; every other path gets an XLSX workbook.
    const bool ok = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? WriteCsv(table, path, &error)
                                                                                : WriteXlsx({table}, path, &error);
    if (!ok) {
        ShowWarning(QStringLiteral("Помилка: ") + error, this);
        return;
    }
    ShowInformation(ExportDoneMessage(), this);
}

// ---------------------------------------------------------------------------------------------------

TFrmHistogram::TFrmHistogram(THistogramKind kind, const QString &windowName, QWidget *parent)
    : TfrmBase(parent), FKind(kind)
{
    // The object name drops the first character of the window name: "TFormGrafAll" becomes
    // "FormGrafAll".
    setObjectName(windowName.mid(1));
    setWindowTitle(QStringLiteral("Гістограма рейтингу"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *yearLabel = new QLabel(QStringLiteral("Навчальний рік"), this);
    cbYear = YearCombo(this, yearLabel->text());
    yearLabel->setBuddy(cbYear);
    row->addWidget(yearLabel);
    row->addWidget(cbYear);
    // Subdivision widgets exist only for kinds that need one; Build and SetSubdivision check
    // edtName before using it.
    if (NeedsSubdivision(kind)) {
        const QString caption = kind == THistogramKind::hkFaculty ? QStringLiteral("Факультет (інститут)")
                                                                  : QStringLiteral("Кафедра");
        auto *nameLabel = new QLabel(caption, this);
        edtName = new QLineEdit(this);
        edtName->setObjectName(QStringLiteral("edtName"));
        edtName->setReadOnly(true);
        edtName->setAccessibleName(caption);
        nameLabel->setBuddy(edtName);
        btnChoose = Button(QStringLiteral("…"), QStringLiteral("btnChoose"), this);
        btnChoose->setAccessibleName(QStringLiteral("Вибрати підрозділ"));
        row->addWidget(nameLabel);
        row->addWidget(edtName, 1);
        row->addWidget(btnChoose);
        if (kind == THistogramKind::hkDepartment) {
            cbDepartment = new QComboBox(this);
            cbDepartment->setObjectName(QStringLiteral("cbDepartment"));
            cbDepartment->setAccessibleName(QStringLiteral("Кафедра факультету"));
            // The department drop-down starts hidden; only TFormGrafCaf's role preset shows it.
            cbDepartment->hide();
            row->addWidget(cbDepartment, 1);
            connect(cbDepartment, &QComboBox::currentIndexChanged, this, [this](int i) {
                // A negative index means no item and leaves the subdivision as it is; otherwise
                // the id comes from the item data.
                if (i >= 0)
                    SetSubdivision(cbDepartment->itemData(i).toInt(), cbDepartment->itemText(i));
            });
        }
        connect(btnChoose, &QPushButton::clicked, this, &TFrmHistogram::ChooseSubdivision);
    } else {
        row->addStretch(1);
    }
    btnBuild = Button(QStringLiteral("Гістограма"), QStringLiteral("btnBuild"), this);
    row->addWidget(btnBuild);
    layout->addLayout(row);
    // The view gets the window name, which it uses to find its print report and passes to the
    // export file dialog.
    FView = new THistogramView(windowName, this);
    layout->addWidget(FView, 1);
    auto *close = Button(QStringLiteral("Закрити"), QStringLiteral("btnClose"), this);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(1240, 700);
    connect(btnBuild, &QPushButton::clicked, this, &TFrmHistogram::Build);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmHistogram::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // Presetting runs only on the first show, and FPreset is set before the call, so a preset that
    // throws is not retried. The failure is shown as a warning and the window stays open.
    if (FPreset)
        return;
    FPreset = true;
    try {
        PresetByRole();
    } catch (const EKelvaroError &e) {
        ShowWarning(e.Message(), this);
    }
}

void TFrmHistogram::SetSubdivision(int id, const QString &name)
{
    FSubdivisionID = id;
    if (edtName)
        edtName->setText(name);
}

void TFrmHistogram::ChooseSubdivision()
{
    // The old chart is cleared first so it never stands beside another subdivision's name.
    // Cancelling the tree stores -1 and an empty name, which Build then reports as missing input.
    FView->Clear();
    try {
        const auto s = AskSubdivision(this);
        SetSubdivision(s ? s->Id : -1, s ? s->Name : QString());
    } catch (const EKelvaroError &e) {
        SetSubdivision(-1, {});
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

TSubdivisionName TFrmHistogram::UserFaculty()
{
    TSubdivisionInfo info;
    const auto own = info.GetSubdivInfoByPersonID(CurrentPerson().FPersonID);
    // The faculty is the parent of the user's own subdivision; failing either step throws.
    const auto faculty = own ? ParentSubdivision(own->Id()) : std::nullopt;
    if (!faculty)
        throw EKelvaroError(QStringLiteral("Помилка завантаження підрозділу."));
    return *faculty;
}

void TFrmHistogram::Build()
{
    const QString year = cbYear->currentText();
    const bool needs = NeedsSubdivision(FKind);
    // Nothing is queried, and nothing converted, without every input.
    if (year.isEmpty() || (needs && (FSubdivisionID < 0 || !edtName || edtName->text().isEmpty()))) {
        ShowInformation(kMissing, this);
        return;
    }
    try {
        QString abbreviation;
        if (needs) {
            // The subdivision's abbreviation goes into the title, or an empty one if it cannot be
            // read. For kinds without a subdivision the stored id is passed to LoadHistogram as it
            // is.
            const auto s = ReadSubdivision(FSubdivisionID);
            abbreviation = s ? s->Abbreviation : QString();
        }
        FView->SetBars(HistogramTitle(FKind, abbreviation), year, LoadHistogram(FKind, year, FSubdivisionID));
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

TFormGrafOrnat::TFormGrafOrnat(QWidget *parent)
    : TFrmHistogram(THistogramKind::hkUniversity, QStringLiteral("TFormGrafOrnat"), parent)
{
}

TFormGrafAll::TFormGrafAll(QWidget *parent) : TFrmHistogram(THistogramKind::hkFaculty, QStringLiteral("TFormGrafAll"), parent)
{
}

void TFormGrafAll::PresetByRole()
{
    const TRoleSet roles = CurrentPerson().AccessType;
    // Deans and faculty-responsible users are fixed to their own faculty; an institute-responsible
    // user gets the chooser back even when also a dean, because that check comes second.
    if (roles & (rlDean | rlRespFaculty)) {
        const TSubdivisionName faculty = UserFaculty();
        SetSubdivision(faculty.Id, faculty.Name);
        btnChoose->hide();
    }
    if (roles & rlRespInstitute)
        btnChoose->show();
}

TFormGrafCaf::TFormGrafCaf(QWidget *parent)
    : TFrmHistogram(THistogramKind::hkDepartment, QStringLiteral("TFormGrafCaf"), parent)
{
}

void TFormGrafCaf::PresetByRole()
{
    const TPerson &person = CurrentPerson();
    // Every user starts on their own department, with the chooser and the drop-down hidden.
    SetSubdivision(person.FCafedraID, person.FCafedra);
    cbDepartment->hide();
    btnChoose->hide();
    // In this order; for a user with several roles the later rule wins.
    const TRoleSet roles = person.AccessType;
    if (roles & (rlAdmin | rlAdminNMV))
        btnChoose->show();
    if (roles & (rlDean | rlRespFaculty)) {
        const TSubdivisionName faculty = UserFaculty();
        // Signals are blocked, so filling and preselecting do not call SetSubdivision.
        // FSubdivisionID stays the user's department until another item is picked, and findData
        // gives -1, no selection, when that department is not among the faculty's.
        const QSignalBlocker block(cbDepartment);
        cbDepartment->clear();
        for (const TSubdivisionName &d : DepartmentsOf(faculty.Id))
            cbDepartment->addItem(d.Name, d.Id);
        cbDepartment->setCurrentIndex(cbDepartment->findData(FSubdivisionID));
        cbDepartment->show();
        edtName->hide();
        btnChoose->hide();
        // The label "Кафедра" now stands for the drop-down: it is its buddy and gives its name.
        for (QLabel *label : findChildren<QLabel *>())
            if (label->buddy() == edtName)
                label->setBuddy(cbDepartment);
        cbDepartment->setAccessibleName(QStringLiteral("Кафедра"));
    }
    // These later rules override the drop-down: an institute-responsible dean gets the name field
    // and chooser back, and a department-responsible one only the name field.
    if (roles & rlRespInstitute) {
        edtName->show();
        btnChoose->show();
        cbDepartment->hide();
    }
    if (roles & rlRespDepartment) {
        edtName->show();
        btnChoose->hide();
        cbDepartment->hide();
    }
}

// ---------------------------------------------------------------------------------------------------

TForm_Gisogramu::TForm_Gisogramu(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("Form_Gisogramu"));
    setWindowTitle(QStringLiteral("Гістограми рейтингів"));
    auto *layout = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("pcPages"));

    // The first page needs only a year; the second also needs a subdivision chosen with btnChoose.
    auto *p1 = new QWidget(FPages);
    auto *l1 = new QVBoxLayout(p1);
    auto *r1 = new QHBoxLayout;
    auto *y1 = new QLabel(QStringLiteral("Навчальний рік"), p1);
    cbYear1 = YearCombo(p1, QStringLiteral("Навчальний рік (по університету)"));
    y1->setBuddy(cbYear1);
    auto *b1 = Button(QStringLiteral("Гістограма"), QStringLiteral("btnBuild1"), p1);
    b1->setAccessibleName(QStringLiteral("Гістограма по університету"));
    r1->addWidget(y1);
    r1->addWidget(cbYear1);
    r1->addStretch(1);
    r1->addWidget(b1);
    l1->addLayout(r1);
    FView1 = new THistogramView(QStringLiteral("TForm_Gisogramu"), p1);
    l1->addWidget(FView1, 1);
    FPages->addTab(p1, QStringLiteral("по університету"));

    auto *p2 = new QWidget(FPages);
    auto *l2 = new QVBoxLayout(p2);
    auto *r2 = new QHBoxLayout;
    auto *n2 = new QLabel(QStringLiteral("Інститут (факультет)"), p2);
    edtName = new QLineEdit(p2);
    edtName->setReadOnly(true);
    edtName->setAccessibleName(n2->text());
    n2->setBuddy(edtName);
    btnChoose = Button(QStringLiteral("…"), QStringLiteral("btnChoose"), p2);
    btnChoose->setAccessibleName(QStringLiteral("Вибрати підрозділ"));
    auto *y2 = new QLabel(QStringLiteral("Навчальний рік"), p2);
    cbYear2 = YearCombo(p2, QStringLiteral("Навчальний рік (по кафедрам)"));
    y2->setBuddy(cbYear2);
    auto *b2 = Button(QStringLiteral("Гістограма"), QStringLiteral("btnBuild2"), p2);
    b2->setAccessibleName(QStringLiteral("Гістограма по кафедрам"));
    r2->addWidget(n2);
    r2->addWidget(edtName, 1);
    r2->addWidget(btnChoose);
    r2->addWidget(y2);
    r2->addWidget(cbYear2);
    r2->addWidget(b2);
    l2->addLayout(r2);
    FView2 = new THistogramView(QStringLiteral("TForm_Gisogramu"), p2);
    l2->addWidget(FView2, 1);
    FPages->addTab(p2, QStringLiteral("по кафедрам інститутів та факультетів"));
    layout->addWidget(FPages, 1);
    auto *close = Button(QStringLiteral("Закрити"), QStringLiteral("btnClose"), this);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(1240, 720);

    connect(b1, &QPushButton::clicked, this, [this] { Build(0); });
    connect(b2, &QPushButton::clicked, this, [this] { Build(1); });
    // Same steps as TFrmHistogram::ChooseSubdivision, applied to the second page's view.
    connect(btnChoose, &QPushButton::clicked, this, [this] {
        FView2->Clear();
        try {
            const auto s = AskSubdivision(this);
            SetSubdivision(s ? s->Id : -1, s ? s->Name : QString());
        } catch (const EKelvaroError &e) {
            SetSubdivision(-1, {});
            ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_Gisogramu::SetSubdivision(int id, const QString &name)
{
    FSubdivisionID = id;
    // Unlike TFrmHistogram's version, edtName always exists here.
    edtName->setText(name);
}

void TForm_Gisogramu::Build(int page)
{
    const QString year = YearBox(page)->currentText();
    // An empty choice is reported, never converted.
    if (year.isEmpty() || (page == 1 && (FSubdivisionID < 0 || edtName->text().isEmpty()))) {
        ShowInformation(kMissing, this);
        return;
    }
    try {
        // Page 0 builds hkFacultyAverages and page 1 hkDepartmentAverages; both pass
        // FSubdivisionID, though page 0 builds without a chosen subdivision.
        const THistogramKind kind = page == 0 ? THistogramKind::hkFacultyAverages : THistogramKind::hkDepartmentAverages;
        // Averages carry no title here, so Print uses the report's caption.
        View(page)->SetBars(QString(), year, LoadHistogram(kind, year, FSubdivisionID));
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}
