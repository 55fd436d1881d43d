/*
 * Builds the main window's rating panel (six read-only value fields, a refresh button and an
 * explanation button) and the category pie beside it, both hidden until used. Values reach the
 * fields by three paths: the engine through TPanelRatingSink, RecalcAndShowRating after the server
 * recomputes, and the stored rating read back when TRatingNotice reports a recalculation, clearing
 * or deletion. Each path clears the pie and rebuilds it from the three category values, or from
 * the field texts in GraphActive. TDeferredRatingSink records only the latest values and replays
 * them to its target on Apply. A file-level pointer tracks the last panel built, so callers
 * without a panel reach that one.
 */
#include "ratingpanel.h"
#include "access/actionhandlers.h"
#include "db/analytics.h"
#include "access/person.h"
#include "db/errors.h"
#include "activities/ratingnotice.h"
#include "db/serverinfo.h"
#include "ratingserver.h"
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A function-local static QPointer, so it reads as null once the panel it points to is destroyed,
// even before the destructor runs its own check.
QPointer<TRatingPanel> &CurrentPanel()
{
    static QPointer<TRatingPanel> panel;
    return panel;
}

// The order is load-bearing: indices 0-2 are the categories that feed the pie, 3 is the total, 4
// the department and 5 the head; the constructor, ShowRatingValues and PanelView all index by
// position.
const char *const fieldNames[] = {"fc_edtRnm", "fc_edtRni", "fc_edtRov", "fc_edtRnpp", "fc_edtRkaf", "fc_edtRzk"};

// A decimal text of the panel ("1,5", "17.2") as a number; empty or unreadable reads as 0.
double FieldNumber(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}
} // namespace

const QList<TCategorySlice> &CategorySlices()
{
    // Same order as fieldNames 0-2, so slice i is drawn from field i.
    static const QList<TCategorySlice> slices = {
        {QStringLiteral("навчально-методична"), QColor(104, 164, 144)},
        {QStringLiteral("науково-інноваційна"), QColor(68, 102, 163)},
        {QStringLiteral("організаційно-виховна"), QColor(243, 156, 53)},
    };
    return slices;
}

const QString &TRatingPanel::ChartTitle()
{
    static const QString title = QStringLiteral("Діаграма коефіцієнтів виконання за напрямками");
    return title;
}

TRatingPanel::TRatingPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RatingPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    FPanel = new QFrame(this);
    FPanel->setObjectName(QStringLiteral("Panel2"));
    FPanel->setFrameShape(QFrame::StyledPanel);
    auto *panelLayout = new QVBoxLayout(FPanel);
    FGroup = new QGroupBox(QStringLiteral("Коефіцієнти:"), FPanel);
    FGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(FGroup);

    struct TRow {
        const char *Label;
        const char *Sub;
        const char *LabelName;
        const char *SubName;
        bool Head;
        const char *Accessible;
    };
    // The six rows pair with fieldNames by index; the two rows marked Head (department and head)
    // are gathered into FHeadWidgets so SetHeadFieldsVisible can hide label, subscript and field
    // together.
    const TRow rows[] = {
        {"R", "(н-м)", "Label1", "Label2", false, "R(н-м): рейтинг навчально-методичної роботи"},
        {"R", "(н-і)", "Label3", "Label4", false, "R(н-і): рейтинг науково-інноваційної роботи"},
        {"R", "(о-в)", "Label5", "Label6", false, "R(о-в): рейтинг організаційно-виховної роботи"},
        {"R", "", "Label7", "Label8", false, "R: загальний рейтинг"},
        {"R", "каф", "Label13", "Label17", true, "R каф: рейтинг кафедри"},
        {"R", "зк", "Label14", "Label18", true, "R зк: рейтинг завідувача кафедри"},
    };
    for (int i = 0; i < 6; ++i) {
        auto *label = new QLabel(QString::fromUtf8(rows[i].Label), FGroup);
        label->setObjectName(QLatin1String(rows[i].LabelName));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto *sub = new QLabel(QString::fromUtf8(rows[i].Sub), FGroup);
        sub->setObjectName(QLatin1String(rows[i].SubName));
        auto *edit = new QLineEdit(FGroup);
        // The object name is the key that Field() looks up with findChild, so renaming here breaks
        // SetField and FieldText.
        edit->setObjectName(QLatin1String(fieldNames[i]));
        edit->setReadOnly(true);
        edit->setAccessibleName(QString::fromUtf8(rows[i].Accessible));
        edit->setAlignment(Qt::AlignRight);
        edit->setMinimumWidth(90);
        grid->addWidget(label, i, 0, Qt::AlignRight);
        grid->addWidget(sub, i, 1, Qt::AlignLeft | Qt::AlignBottom);
        grid->addWidget(edit, i, 2);
        if (rows[i].Head)
            FHeadWidgets << label << sub << edit;
    }
    grid->setColumnStretch(2, 1);
    panelLayout->addWidget(FGroup);
    FRefresh = new QPushButton(QStringLiteral("Перерахувати"), FPanel);
    FRefresh->setObjectName(QStringLiteral("btnRefreshRating"));
    panelLayout->addWidget(FRefresh);
    connect(FRefresh, &QPushButton::clicked, this, &TRatingPanel::RefreshClicked);
    // The explanation window lives above this library; it is reached through its action handler.
    FExplain = new QPushButton(QStringLiteral("Чому стільки балів?"), FPanel);
    FExplain->setObjectName(QStringLiteral("btnExplainRating"));
    panelLayout->addWidget(FExplain);
    connect(FExplain, &QPushButton::clicked, this, [this] {
        // When no handler is registered under that name, the click does nothing.
        if (const auto open = TActionHandlers::Find(QStringLiteral("acExplainPoints")))
            open(window());
    });
    outer->addWidget(FPanel);

    FSeries = new QPieSeries();
    FSeries->setObjectName(QStringLiteral("Series1"));
    FChart = new QChart();
    FChart->setTitle(ChartTitle());
    FChart->addSeries(FSeries);
    QFont titleFont = FChart->titleFont();
    titleFont.setPointSizeF(9);
    titleFont.setBold(true);
    FChart->setTitleFont(titleFont);
    // The legend lists the three categories down the left, where their long labels fit whole.
    FChart->legend()->setAlignment(Qt::AlignLeft);
    FChart->legend()->setMinimumWidth(185);
    QFont legendFont = FChart->legend()->font();
    legendFont.setPointSizeF(8);
    FChart->legend()->setFont(legendFont);
    FChart->setMargins(QMargins(4, 4, 4, 4));
    FChart->setAnimationOptions(QChart::NoAnimation);
    FChartView = new QChartView(FChart, this);
    FChartView->setObjectName(QStringLiteral("Chart1"));
    FChartView->setRenderHint(QPainter::Antialiasing);
    // Small enough that a head's panel and the pie fit under every tool bar at 1366x768.
    FChartView->setMinimumSize(360, 200);
    outer->addWidget(FChartView, 1);

    // Both parts start hidden; PanelView shows the frame, and the first drawing of values or of
    // the pie shows the chart.
    FPanel->hide();
    FChartView->hide();
    // A newer panel replaces an older one here, so Current() always returns the last one built.
    CurrentPanel() = this;

    // A form or the record list changed the person's records and the server recomputed the rating.
    connect(&TRatingNotice::Instance(), &TRatingNotice::RatingRecalculated, this,
            [this](int personId, const QString &year) { ShowStoredRating(personId, year); });
    connect(&TRatingNotice::Instance(), &TRatingNotice::RatingCleared, this,
            [this](int personId, const QString &year) { ShowAfterClearing(personId, year); });
    connect(&TRatingNotice::Instance(), &TRatingNotice::RatingDeleted, this,
            [this](int personId) { ShowDeleted(personId); });
}

TRatingPanel::~TRatingPanel()
{
    // The check keeps the destruction of an older panel from clearing the pointer to a newer one.
    if (CurrentPanel() == this)
        CurrentPanel() = nullptr;
}

TRatingPanel *TRatingPanel::Current() { return CurrentPanel(); }

QWidget *TRatingPanel::Panel2() const { return FPanel; }

QWidget *TRatingPanel::Chart1() const { return FChartView; }

QLineEdit *TRatingPanel::Field(const QString &name) const { return FGroup->findChild<QLineEdit *>(name); }

void TRatingPanel::SetField(const QString &name, const QString &text)
{
    if (QLineEdit *e = Field(name))
        e->setText(text);
}

QString TRatingPanel::FieldText(const QString &name) const
{
    const QLineEdit *e = Field(name);
    return e ? e->text() : QString();
}

void TRatingPanel::ClearAllFields()
{
    for (const char *n : fieldNames)
        SetField(QLatin1String(n), QString());
}

void TRatingPanel::SetHeadFieldsVisible(bool visible)
{
    for (QWidget *w : FHeadWidgets)
        w->setVisible(visible);
}

void TRatingPanel::SetRefreshButtonVisible(bool visible) { FRefresh->setVisible(visible); }

void TRatingPanel::ClearSeries() { FSeries->clear(); }

void TRatingPanel::SetChartVisible(bool visible) { FChartView->setVisible(visible); }

void TRatingPanel::AddCategorySlice(const QString &label, const QColor &colour, long double value)
{
    // The test is exact: only a value of 0 becomes 0.00001, so the category keeps a visible legend
    // entry and slice, while tiny non-zero values are drawn as they are.
    const double v = value == 0.0L ? 0.00001 : static_cast<double>(value);
    QPieSlice *slice = FSeries->append(label, v);
    slice->setColor(colour);
    slice->setBorderColor(colour.darker(130));
}

void TRatingPanel::ShowRatingValues(long double nm, long double ni, long double ov, long double sum, long double kaf,
                                    long double zavKaf)
{
    ClearSeries();
    SetChartVisible(true);
    // Ordered like fieldNames, so the loop below sends only nm, ni and ov to the pie.
    const long double values[] = {nm, ni, ov, sum, kaf, zavKaf};
    for (int i = 0; i < 6; ++i)
        SetField(QLatin1String(fieldNames[i]), RatingText(values[i]));
    const auto &slices = CategorySlices();
    for (int i = 0; i < 3; ++i)
        AddCategorySlice(slices[i].Label, slices[i].Colour, values[i]);
}

void TRatingPanel::PanelView()
{
    // Only the four personal fields are emptied; the department and head fields keep their
    // previous text until new values arrive.
    for (int i = 0; i < 4; ++i)
        SetField(QLatin1String(fieldNames[i]), QString());
    FPanel->show();
    // Exempt roles still see the panel, but no recomputation is requested for them.
    if (!IsRatingExemptRoleSet(CurrentPerson().AccessType))
        RefreshCurrentRating(this);
}

void TRatingPanel::ShowStoredRating(int personId, const QString &year)
{
    // Only the logged-in person's own rating of the current year belongs on the panel.
    if (personId == -1 || year.isEmpty() || personId != CurrentPerson().FPersonID
        || IsRatingExemptRoleSet(CurrentPerson().AccessType) || year != GetPeriodGenerator().GetTrainingPeriod())
        return;
    // The method runs from a notice signal, so a read error becomes a dialog instead of leaving
    // the slot.
    try {
        const TRatingRow r = GetRating(personId, year);
        ShowRatingValues(r.NM, r.NI, r.OV, r.Sum, r.Caf, r.ZavCaf);
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
    }
}

void TRatingPanel::ShowAfterClearing(int personId, const QString &year)
{
    if (personId != CurrentPerson().FPersonID)
        return;
    // Order matters: fields are emptied first, ShowStoredRating may refill them or return early,
    // then GraphActive draws the pie from whatever text the fields now hold.
    ClearAllFields();
    FPanel->show();
    ShowStoredRating(personId, year);
    GraphActive();
}

void TRatingPanel::ShowDeleted(int personId)
{
    if (personId != CurrentPerson().FPersonID)
        return;
    ClearAllFields();
    SetChartVisible(false);
}

void RecalcAndShowRating(int personId, const QString &year, TRatingPanel *panel)
{
    // An empty result means nothing was recomputed; the function returns before touching the panel
    // or flushing analytics.
    const std::optional<TRatingRow> r = RecalcRating(personId, year);
    if (!r)
        return;
    // Without a given or current panel, the values are recomputed but not shown; the analytics
    // flush still runs.
    if (!panel)
        panel = TRatingPanel::Current();
    if (panel)
        panel->ShowRatingValues(r->NM, r->NI, r->OV, r->Sum, r->Caf, r->ZavCaf);
    // The refresh timings go out once the rating is shown.
    FlushAnalyticsQuietly();
}

void RefreshCurrentRating(TRatingPanel *panel)
{
    RecalcAndShowRating(CurrentPerson().FPersonID, GetPeriodGenerator().GetTrainingPeriod(), panel);
}

void TRatingPanel::GraphActive()
{
    ClearSeries();
    SetChartVisible(true);
    const QString a = FieldText(QStringLiteral("fc_edtRnm"));
    const QString b = FieldText(QStringLiteral("fc_edtRni"));
    const QString c = FieldText(QStringLiteral("fc_edtRov"));
    // RatingText writes zero as "0", so three zero categories leave the chart visible but with no
    // slices.
    if (a == QLatin1String("0") && b == QLatin1String("0") && c == QLatin1String("0"))
        return;
    const auto &slices = CategorySlices();
    const QString texts[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        // Unlike AddCategorySlice, a zero value here is not replaced, so one zero category among
        // non-zero ones gets a slice of size 0.
        QPieSlice *slice = FSeries->append(slices[i].Label, FieldNumber(texts[i]));
        slice->setColor(slices[i].Colour);
        slice->setBorderColor(slices[i].Colour.darker(130));
    }
}

void TRatingPanel::RefreshClicked()
{
    // The button is disabled for the whole refresh to block a second click; it is re-enabled on
    // both the normal and the EKelvaroError path, and other exception types propagate.
    FRefresh->setEnabled(false);
    try {
        if (!IsRatingExemptRoleSet(CurrentPerson().AccessType))
            RefreshCurrentRating(this);
    } catch (const EKelvaroError &e) {
        FRefresh->setEnabled(true);
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
        return;
    }
    FRefresh->setEnabled(true);
}

TPanelRatingSink::TPanelRatingSink(TRatingPanel *panel, QWidget *dialogParent) : FPanel(panel), FParent(dialogParent) {}

void TPanelRatingSink::ShowCategories(long double nm, long double ni, long double ov, long double r)
{
    // The QPointer is null once the panel is gone; the engine's values are then dropped without
    // error.
    if (!FPanel)
        return;
    FPanel->SetField(QStringLiteral("fc_edtRnm"), RatingText(nm));
    FPanel->SetField(QStringLiteral("fc_edtRni"), RatingText(ni));
    FPanel->SetField(QStringLiteral("fc_edtRov"), RatingText(ov));
    FPanel->SetField(QStringLiteral("fc_edtRnpp"), RatingText(r));
    // The pie is rebuilt on every call, so a run over several persons leaves the slices of the
    // last person reported.
    FPanel->ClearSeries();
    FPanel->SetChartVisible(true);
    const auto &slices = CategorySlices();
    const long double v[] = {nm, ni, ov};
    for (int i = 0; i < 3; ++i)
        FPanel->AddCategorySlice(slices[i].Label, slices[i].Colour, v[i]);
}

void TPanelRatingSink::ShowDepartment(long double rkaf)
{
    if (FPanel)
        FPanel->SetField(QStringLiteral("fc_edtRkaf"), RatingText(rkaf));
}

void TPanelRatingSink::ShowHead(long double rzk)
{
    if (FPanel)
        FPanel->SetField(QStringLiteral("fc_edtRzk"), RatingText(rzk));
}

void TPanelRatingSink::Message(TMsgDlgType kind, const QString &text)
{
    ShowMessageDialog(text, kind, {QStringLiteral("OK")}, FParent);
}

void TDeferredRatingSink::ShowCategories(long double nm, long double ni, long double ov, long double r)
{
    // Each call overwrites the previous values and sets a flag, so Apply forwards only the kinds
    // of value actually reported, each with its latest numbers.
    FHasCategories = true;
    FNm = nm;
    FNi = ni;
    FOv = ov;
    FR = r;
}

void TDeferredRatingSink::ShowDepartment(long double rkaf)
{
    FHasDepartment = true;
    FKaf = rkaf;
}

void TDeferredRatingSink::ShowHead(long double rzk)
{
    FHasHead = true;
    FZk = rzk;
}

void TDeferredRatingSink::Apply()
{
    // Replays in the engine's step order (categories, department, head); the flags are not reset,
    // so calling Apply again repeats the same values.
    if (FHasCategories)
        FTarget.ShowCategories(FNm, FNi, FOv, FR);
    if (FHasDepartment)
        FTarget.ShowDepartment(FKaf);
    if (FHasHead)
        FTarget.ShowHead(FZk);
}
