/*
 * A shared base window for statistical reports. It shows a title, an optional academic-year list,
 * an input area that subclasses fill through Inputs(), and print, DOC and PDF buttons. Each button
 * runs Output, which calls the virtual CheckInputs, Params and LoadData in that order. It then
 * builds the report definition from the window's report name and sends the data out in the chosen
 * format. Subclasses add inputs and override those methods. TFormZvit3 keeps its chosen range in a
 * file-level variable across windows, and the histogram windows build bins that appear as one line
 * of text.
 */
#include "frmstatreport.h"
#include "statreportdefinitions.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "ui/messagedialog.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

namespace {
const QString kChooseYear = QStringLiteral("Оберіть будь-ласка навчальний рік");
const QString kEnterStep = QStringLiteral("Введіть будь-ласка крок");
// The last range button clicked in any TFormZvit3 window during this run, or -1 for none. Only
// idClicked sets it, so setChecked calls do not.
int gLastRange = -1;
// Three radio buttons of a group box, numbered from 0 in the button group and in their object names.
QButtonGroup *RadioGroup(QGroupBox *box, const QString &namePrefix, const QStringList &texts, QRadioButton *(&buttons)[3],
                         const std::function<void(QRadioButton *, int)> &place)
{
    // Creates exactly three buttons whose group ids match their object-name suffixes, for example
    // "rbKind0" to "rbKind2". The place callback puts each button into the caller's layout.
    auto *group = new QButtonGroup(box->parentWidget());
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QRadioButton(texts[i], box);
        buttons[i]->setObjectName(namePrefix + QString::number(i));
        group->addButton(buttons[i], i);
        place(buttons[i], i);
    }
    return group;
}
} // namespace

// ---------------------------------------------------------------------------------------------------

TFormStatReport::TFormStatReport(const QString &reportName, const QString &title, bool withYear, QWidget *parent)
    : TfrmBase(parent), FReportName(reportName)
{
    // The object name doubles as the report name that Output passes to StatReportDefinition.
    setObjectName(reportName);
    setWindowTitle(QStringLiteral("Звіт"));
    auto *layout = new QVBoxLayout(this);
    lblTitle = Label(title, QStringLiteral("lblTitle"), this);
    QFont f = lblTitle->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    lblTitle->setFont(f);
    lblTitle->setWordWrap(true);
    lblTitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblTitle);
    // The year row is built only when withYear is true. Year, CheckInputs and Params test
    // cbTeachYear before using it.
    if (withYear) {
        auto *row = new QHBoxLayout;
        cbTeachYear = new QComboBox(this);
        cbTeachYear->setObjectName(QStringLiteral("cbTeachYear"));
        cbTeachYear->setAccessibleName(QStringLiteral("Навчальний рік"));
        QStringList years;
        GetPeriodGenerator().GetPeriodList(years);
        cbTeachYear->addItems(years);
        cbTeachYear->setCurrentIndex(-1);
        cbTeachYear->setMinimumWidth(120);
        QLabel *za = Label(QStringLiteral("За"), QStringLiteral("lblTeachYear"), this);
        za->setBuddy(cbTeachYear);
        row->addWidget(za);
        row->addWidget(cbTeachYear);
        row->addWidget(Label(QStringLiteral("навчальний рік"), QStringLiteral("lblTeachYear2"), this));
        row->addStretch(1);
        layout->addLayout(row);
    }
    // Subclasses add their rows here through Inputs(). The stretch below keeps the buttons at the
    // bottom.
    FInputs = new QVBoxLayout;
    layout->addLayout(FInputs);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    btnPrint = Button(QStringLiteral("Друкувати"), QStringLiteral("btnPrint"), this);
    btnExportDoc = Button(QStringLiteral("Експорт в DOC"), QStringLiteral("btnExportDoc"), this);
    btnExportPdf = Button(QStringLiteral("Експорт в PDF"), QStringLiteral("btnExportPdf"), this);
    btnClose = Button(QStringLiteral("Закрити"), QStringLiteral("btnClose"), this);
    for (QPushButton *b : {btnPrint, btnExportDoc, btnExportPdf})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnPrint, &QPushButton::clicked, this, [this] { Output(TReportOutput::roPreview); });
    connect(btnExportDoc, &QPushButton::clicked, this, [this] { Output(TReportOutput::roRtf); });
    connect(btnExportPdf, &QPushButton::clicked, this, [this] { Output(TReportOutput::roPdf); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(520);
}

// Runs only on the first show, after the subclass constructor has added its inputs. It finds the
// last tab-focusable input inside the window, then chains Print, DOC, PDF and Close after it in
// that order. With no such input the tab order is left as it is.
void TFormStatReport::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    if (FTabOrderSet)
        return;
    FTabOrderSet = true;
    // The window's own inputs were added after the buttons: Tab reaches the buttons last.
    QWidget *last = nullptr;
    // The focus chain is circular, so the walk stops on returning to the window itself or on a
    // null widget.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus && w != btnPrint && w != btnExportDoc && w != btnExportPdf && w != btnClose
            && isAncestorOf(w))
            last = w;
    if (!last)
        return;
    for (QPushButton *b : {btnPrint, btnExportDoc, btnExportPdf, btnClose}) {
        setTabOrder(last, b);
        last = b;
    }
}

QLabel *TFormStatReport::Label(const QString &text, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton *TFormStatReport::Button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The text is not limited here. Subclasses check it with ParseWholeNumber in CheckInputs.
QLineEdit *TFormStatReport::NumberEdit(const QString &name, const QString &accessible, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    e->setMaximumWidth(80);
    return e;
}

QString TFormStatReport::Year() const
{
    // Gives an empty string when the window has no year list.
    return cbTeachYear ? cbTeachYear->currentText() : QString();
}

bool TFormStatReport::CheckInputs()
{
    // A year is required only when the window has a year list.
    if (cbTeachYear && cbTeachYear->currentIndex() < 0) {
        ShowInformation(kChooseYear, this);
        return false;
    }
    return true;
}

TReportParams TFormStatReport::Params() const
{
    TReportParams p;
    if (cbTeachYear)
        p.insert(YearKey, Year());
    return p;
}

// The default loads through the definition. TFormZvit12 overrides this.
TReportData TFormStatReport::LoadData(const TReportDefinition &definition, const TReportParams &params) const
{
    return definition.LoadData(params);
}

// Returns true only when the report was sent out. It returns false when CheckInputs fails, or when
// building, loading or output throws; the error is shown in a dialog. A missing template's message
// is shown without the "Помилка: " prefix.
bool TFormStatReport::Output(TReportOutput output)
{
    if (!CheckInputs())
        return false;
    try {
        const TReportParams params = Params();
        // The last argument is true only for DOC export (roRtf).
        const TReportDefinitionPtr def = StatReportDefinition(FReportName, params, output == TReportOutput::roRtf);
        OutputReport(this, *def, LoadData(*def, params), output);
        return true;
    } catch (const ETemplateMissing &e) {
        ShowError(e.Message(), this);
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------

TFormZvit1::TFormZvit1(QWidget *parent)
    : TFormStatReport(QStringLiteral("TFormZvit1"), QStringLiteral("Кількісна відомість зареєстрованих користувачів"), true, parent)
{
    // Adds a "За:" period list with a single entry below the year row. The base Params supplies
    // the year.
    auto *row = new QHBoxLayout;
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    cbPeriod->setAccessibleName(QStringLiteral("За:"));
    cbPeriod->addItem(QStringLiteral("1 навчальний рік"));
    QLabel *l = Label(QStringLiteral("За:"), QStringLiteral("lblPeriod"), this);
    l->setBuddy(cbPeriod);
    row->addWidget(l);
    row->addWidget(cbPeriod);
    row->addStretch(1);
    Inputs()->addLayout(row);
}

// ---------------------------------------------------------------------------------------------------

TFormZvit3::TFormZvit3(QWidget *parent)
    : TFormStatReport(QStringLiteral("TFormZvit3"), QStringLiteral("Рейтинговий список кафедр за напрямами роботи"), true, parent)
{
    auto *kinds = new QGroupBox(QStringLiteral("Вид роботи:"), this);
    kinds->setObjectName(QStringLiteral("gbKind"));
    auto *kl = new QVBoxLayout(kinds);
    FKinds = RadioGroup(kinds, QStringLiteral("rbKind"),
                        {QStringLiteral("навчально-методична"), QStringLiteral("науково-інноваційна"),
                         QStringLiteral("організаційно-виховна")},
                        rbKind, [kl](QRadioButton *b, int) { kl->addWidget(b); });
    auto *ranges = new QGroupBox(QStringLiteral("Діапазон виводу значень:"), this);
    ranges->setObjectName(QStringLiteral("gbRange"));
    auto *rl = new QGridLayout(ranges);
    // Ranges sit in grid column 0, rows 0 to 2. The maximum-count edit is beside row 1 and the
    // minimum-count edit beside row 2, matching the ids that CheckInputs and Params read (1 for
    // maximum, 2 for minimum).
    FRanges = RadioGroup(ranges, QStringLiteral("rbRange"),
                         {QStringLiteral("всі"), QStringLiteral("максимальних бальних оцінок"),
                          QStringLiteral("мінімальних бальних оцінок")},
                         rbRange, [rl](QRadioButton *b, int i) { rl->addWidget(b, i, 0); });
    edtMaxCount = NumberEdit(QStringLiteral("edtMaxCount"), QStringLiteral("Кількість максимальних бальних оцінок"), ranges);
    edtMinCount = NumberEdit(QStringLiteral("edtMinCount"), QStringLiteral("Кількість мінімальних бальних оцінок"), ranges);
    rl->addWidget(edtMaxCount, 1, 1);
    rl->addWidget(edtMinCount, 2, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(kinds);
    row->addWidget(ranges);
    Inputs()->addLayout(row);
    connect(FRanges, &QButtonGroup::idClicked, this, [](int id) { gLastRange = id; });
    // Called so a new window reselects the range chosen in an earlier window.
    ResetContent();
}

int TFormZvit3::LastRange()
{
    return gLastRange;
}

void TFormZvit3::ForgetLastRange()
{
    // Resets the shared range, so the next window starts with no range chosen.
    gLastRange = -1;
}

void TFormZvit3::ResetContent()
{
    TFormStatReport::ResetContent();
    // The range stays chosen from an earlier window of this run.
    if (gLastRange >= 0)
        rbRange[gLastRange]->setChecked(true);
}

// Checks the year first, then that both a kind and a range are chosen. Last, it checks that the
// count for range 1 or 2 is a whole number. For example, range 1 with "abc" in the maximum-count
// edit asks for that count.
bool TFormZvit3::CheckInputs()
{
    if (!TFormStatReport::CheckInputs())
        return false;
    if (FKinds->checkedId() < 0 || FRanges->checkedId() < 0) {
        ShowWarning(QStringLiteral("Виберіть вид роботи та діапазон виводу значень"), this);
        return false;
    }
    if (FRanges->checkedId() == 1 && !ParseWholeNumber(edtMaxCount->text())) {
        ShowInformation(QStringLiteral("Введіть будь-ласка кількість максимальних бальних оцінок"), this);
        return false;
    }
    if (FRanges->checkedId() == 2 && !ParseWholeNumber(edtMinCount->text())) {
        ShowInformation(QStringLiteral("Введіть будь-ласка кількість мінімальних бальних оцінок"), this);
        return false;
    }
    return true;
}

// The count is sent only for the maximum or minimum range, using the trimmed text of the matching
// edit. For example, range 2 with " 5 " gives CountKey "5".
TReportParams TFormZvit3::Params() const
{
    TReportParams p = TFormStatReport::Params();
    const auto kind = static_cast<TWorkKind>(FKinds->checkedId());
    const auto range = static_cast<TRange>(FRanges->checkedId());
    p.insert(KindKey, WorkKindKey(kind));
    p.insert(RangeKey, RangeKeyOf(range));
    if (range != TRange::rgAll)
        p.insert(CountKey, (range == TRange::rgMax ? edtMaxCount : edtMinCount)->text().trimmed());
    return p;
}

// ---------------------------------------------------------------------------------------------------

TFormZvit5::TFormZvit5(QWidget *parent)
    : TFormStatReport(QStringLiteral("TFormZvit5"), QStringLiteral("Статистика участі НПП в АІС \"Кельваро\" за період"), false,
                      parent)
{
    auto *row = new QHBoxLayout;
    const QDate today = TFormBase::ServerDate();
    // September 1 of the current academic year, taken from the server date. From September to
    // December it uses that date's year, and from January to August the year before. For example,
    // a March date of year Y gives September 1 of Y-1.
    const QDate yearStart(today.month() >= 9 ? today.year() : today.year() - 1, 9, 1);
    auto dateEdit = [this](const QString &name, const QString &accessible, const QDate &value) {
        auto *d = new QDateEdit(value, this);
        d->setObjectName(name);
        d->setAccessibleName(accessible);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
        return d;
    };
    dtFrom = dateEdit(QStringLiteral("dtFrom"), QStringLiteral("З"), yearStart);
    dtTo = dateEdit(QStringLiteral("dtTo"), QStringLiteral("По"), today);
    QLabel *from = Label(QStringLiteral("З"), QStringLiteral("lblFrom"), this);
    QLabel *to = Label(QStringLiteral("По"), QStringLiteral("lblTo"), this);
    from->setBuddy(dtFrom);
    to->setBuddy(dtTo);
    row->addWidget(from);
    row->addWidget(dtFrom);
    row->addWidget(to);
    row->addWidget(dtTo);
    row->addStretch(1);
    Inputs()->addLayout(row);
}

// Replaces the base parameters, since this window has no year list. Both dates are sent as
// dd.MM.yyyy text.
TReportParams TFormZvit5::Params() const
{
    return {{FromKey, dtFrom->date().toString(QStringLiteral("dd.MM.yyyy"))},
            {ToKey, dtTo->date().toString(QStringLiteral("dd.MM.yyyy"))}};
}

// ---------------------------------------------------------------------------------------------------

TFormZvit6::TFormZvit6(QWidget *parent)
    : TFormStatReport(QStringLiteral("TFormZvit6"), QStringLiteral("Рейтинговий список завідувачів кафедр"), true, parent)
{
}

// ---------------------------------------------------------------------------------------------------

namespace {
const THistogramSpec &SpecOf(const QString &windowName)
{
    // Every histogram window name must have a spec. Q_ASSERT checks this only in debug builds.
    const THistogramSpec *s = FindHistogramSpec(windowName);
    Q_ASSERT(s);
    return *s;
}

// One line however many bins: their number, the first and the last.
QString BinsText(const QList<THistogramBin> &bins)
{
    // No bins gives "not set". One bin gives its label, and several give their count with the
    // first and last labels.
    if (bins.isEmpty())
        return QStringLiteral("Інтервали не задані");
    if (bins.size() == 1)
        return QStringLiteral("Інтервалів: 1 — %1").arg(BinLabel(bins.first()));
    return QStringLiteral("Інтервалів: %1 — від %2 до %3").arg(bins.size()).arg(BinLabel(bins.first()), BinLabel(bins.last()));
}
} // namespace

TFormZvitHistogram::TFormZvitHistogram(const QString &windowName, QWidget *parent)
    : TFormStatReport(windowName, SpecOf(windowName).Caption, true, parent), FSpec(SpecOf(windowName))
{
    auto *row = new QHBoxLayout;
    edtStep = NumberEdit(QStringLiteral("edtStep"), QStringLiteral("Крок"), this);
    QLabel *step = Label(QStringLiteral("Крок"), QStringLiteral("lblStep"), this);
    step->setBuddy(edtStep);
    btnSet = Button(QStringLiteral("Задати"), QStringLiteral("btnSet"), this);
    btnClear = Button(QStringLiteral("Очистити"), QStringLiteral("btnClear"), this);
    row->addWidget(step);
    row->addWidget(edtStep);
    row->addWidget(btnSet);
    row->addWidget(btnClear);
    row->addStretch(1);
    Inputs()->addLayout(row);
    lblBins = Label(BinsText({}), QStringLiteral("lblBins"), this);
    Inputs()->addWidget(lblBins);
    // The choice row appears when the spec has a ChoiceLabel or a FixedChoice. Only a ChoiceLabel
    // adds a combo box, filled from HistogramChoices with the ids as item data and no choice made.
    // With only a FixedChoice, the label shows that fixed text.
    if (!FSpec.ChoiceLabel.isEmpty() || !FSpec.FixedChoice.isEmpty()) {
        auto *choice = new QHBoxLayout;
        QLabel *l = Label(FSpec.ChoiceLabel.isEmpty() ? FSpec.FixedChoice : FSpec.ChoiceLabel, QStringLiteral("lblChoice"), this);
        choice->addWidget(l);
        if (!FSpec.ChoiceLabel.isEmpty()) {
            cbChoice = new QComboBox(this);
            cbChoice->setObjectName(QStringLiteral("cbChoice"));
            cbChoice->setAccessibleName(FSpec.ChoiceLabel);
            cbChoice->setMinimumWidth(320);
            for (const TNamedId &c : HistogramChoices(FSpec.Scope))
                cbChoice->addItem(c.Name, c.ID);
            cbChoice->setCurrentIndex(-1);
            l->setBuddy(cbChoice);
            choice->addWidget(cbChoice, 1);
        }
        // The combo box already takes the row's stretch, so the spacer stretches only when the row
        // holds just the label.
        choice->addStretch(cbChoice ? 0 : 1);
        Inputs()->addLayout(choice);
    }
    connect(btnSet, &QPushButton::clicked, this, &TFormZvitHistogram::SetBins);
    connect(btnClear, &QPushButton::clicked, this, &TFormZvitHistogram::ClearBins);
}

// Calls the base CheckInputs, so only the year is required here, not the choice. It then builds
// bins from the year's highest rating and the whole-number step. If HighestRating or HistogramBins
// throws, FBins and the label keep their earlier values.
bool TFormZvitHistogram::SetBins()
{
    if (!TFormStatReport::CheckInputs())
        return false;
    const std::optional<int> step = ParseWholeNumber(edtStep->text());
    if (!step) {
        ShowInformation(kEnterStep, this);
        return false;
    }
    try {
        FBins = HistogramBins(HighestRating(Year()), *step);
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        return false;
    }
    ShowBins();
    return true;
}

void TFormZvitHistogram::ClearBins()
{
    // Empties the bins and the step together, then updates the label.
    FBins.clear();
    edtStep->clear();
    ShowBins();
}

void TFormZvitHistogram::ShowBins()
{
    lblBins->setText(BinsText(FBins));
}

// Requires the year, a whole-number step and, when the combo box exists, a choice. Whether bins
// have been set is not checked.
bool TFormZvitHistogram::CheckInputs()
{
    if (!TFormStatReport::CheckInputs())
        return false;
    if (!ParseWholeNumber(edtStep->text())) {
        ShowInformation(kEnterStep, this);
        return false;
    }
    if (cbChoice && cbChoice->currentIndex() < 0) {
        ShowInformation(FSpec.ChoiceMessage, this);
        return false;
    }
    return true;
}

TReportParams TFormZvitHistogram::Params() const
{
    TReportParams p = TFormStatReport::Params();
    p.insert(StepKey, edtStep->text().trimmed());
    // The chosen item's id is sent as decimal text.
    if (cbChoice)
        p.insert(ChoiceKey, QString::number(cbChoice->currentData().toInt()));
    return p;
}

// ---------------------------------------------------------------------------------------------------

TFormZvit12::TFormZvit12(QWidget *parent)
    : TFormStatReport(QStringLiteral("TFormZvit12"), QStringLiteral("Діаграма за віком"), true, parent)
{
    auto *row = new QHBoxLayout;
    btnSet = Button(QStringLiteral("Задати"), QStringLiteral("btnSet"), this);
    btnClear = Button(QStringLiteral("Очистити"), QStringLiteral("btnClear"), this);
    row->addWidget(btnSet);
    row->addWidget(btnClear);
    row->addStretch(1);
    Inputs()->addLayout(row);
    lblBins = Label(BinsText({}), QStringLiteral("lblBins"), this);
    Inputs()->addWidget(lblBins);
    connect(btnSet, &QPushButton::clicked, this, [this] {
        // Age bins come from AgeBins, not from a typed step.
        FBins = AgeBins();
        ShowBins();
    });
    connect(btnClear, &QPushButton::clicked, this, [this] {
        FBins.clear();
        ShowBins();
    });
}

void TFormZvit12::ShowBins()
{
    lblBins->setText(BinsText(FBins));
}

TReportData TFormZvit12::LoadData(const TReportDefinition &, const TReportParams &params) const
{
    // Ignores the definition and builds the data from the year parameter, the current FBins and
    // the server's current year. Empty FBins are passed on as they are.
    return AgeAveragesData(params.value(YearKey), FBins, TFormBase::ServerDate().year());
}
