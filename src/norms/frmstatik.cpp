/*
 * Extended statistics dialog for one kind's survey values. TFormStatik2 is built the same way but
 * with its own caption and object name. Calculate takes the secondary list from TSurvey::Values
 * when Secondary() holds and the main list otherwise. It counts votes per distinct value into the
 * grid and a bar chart, and shows the last pass of the outlier rejection as text. Print puts that
 * text on the left third of a landscape page and scales the chart into the remaining two thirds.
 */
#include "frmstatik.h"
#include "normstatistics.h"
#include "survey.h"
#include "db/errors.h"
#include "ui/formats.h"
#include "ui/messagedialog.h"
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {
// Rounds to two decimals before formatting, so 3.14159 is shown as FormatFloat renders 3.14.
QString Two(double v)
{
    return KelvaroFormats::FormatFloat(NormStatistics::RoundTo(v, 2));
}
} // namespace

TFormStatik::TFormStatik(TCategory category, int kind, const QString &kindName, QWidget *parent)
    : TfrmBase(parent), FCategory(category), FKind(kind), FKindName(kindName)
{
    // Setup builds all widgets and connections inside the base constructor.
    Setup(QStringLiteral("Опитування: розширена статистика №1"));
}

TFormStatik2::TFormStatik2(TCategory category, int kind, const QString &kindName, QWidget *parent)
    : TFormStatik(category, kind, kindName, parent)
{
    // Setup already set the №1 title and the FormStatik object name, so these lines overwrite
    // them.
    setWindowTitle(QStringLiteral("Опитування: розширена статистика №2"));
    setObjectName(QStringLiteral("FormStatik2"));
}

TFormStatik *CreateStatik(bool secondary, TCategory category, int kind, const QString &kindName, QWidget *parent)
{
    if (secondary)
        return CreateForm<TFormStatik2>(category, kind, kindName, parent);
    return CreateForm<TFormStatik>(category, kind, kindName, parent);
}

void TFormStatik::Setup(const QString &caption)
{
    setObjectName(QStringLiteral("FormStatik"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *kind = new QLabel(FKindName, this);
    kind->setWordWrap(true);
    QFont f = kind->font();
    f.setBold(true);
    kind->setFont(f);
    layout->addWidget(kind);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    FResults = new QLabel(this);
    FResults->setObjectName(QStringLiteral("lblResults"));
    // The results text can be selected with the mouse for copying.
    FResults->setTextInteractionFlags(Qt::TextSelectableByMouse);
    left->addWidget(FResults);
    FGrid = new QTableWidget(0, 3, this);
    FGrid->setObjectName(QStringLiteral("grVariants"));
    FGrid->setAccessibleName(QStringLiteral("Варіанти голосування"));
    FGrid->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Варіант голосування"), QStringLiteral("Кількість голосуючих")});
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->verticalHeader()->hide();
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    left->addWidget(FGrid, 1);
    body->addLayout(left, 2);
    FChart = new QChartView(this);
    FChart->setObjectName(QStringLiteral("chVariants"));
    FChart->setAccessibleName(QStringLiteral("Діаграма варіантів голосування"));
    FChart->setRenderHint(QPainter::Antialiasing);
    FChart->setMinimumWidth(420);
    body->addWidget(FChart, 3);
    layout->addLayout(body, 1);
    auto *buttons = new QHBoxLayout;
    btnCalculate = new QPushButton(QStringLiteral("Обрахувати"), this);
    btnPrint = new QPushButton(QStringLiteral("Друкувати"), this);
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    buttons->addStretch(1);
    for (QPushButton *b : {btnCalculate, btnPrint, btnClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(1000, 620);
    connect(btnCalculate, &QPushButton::clicked, this, &TFormStatik::Calculate);
    connect(btnPrint, &QPushButton::clicked, this, &TFormStatik::Print);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormStatik::Calculate()
{
    std::vector<double> values;
    try {
        const auto both = TSurvey(FCategory).Values(FKind);
        values = Secondary() ? both.second : both.first;
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
        return;
    }
    // QMap keeps its keys sorted, so grid rows and bars run in ascending value. Equal values share
    // one row: {5, 7, 5} gives 5→2 and 7→1.
    QMap<double, int> counts;
    for (double v : values)
        ++counts[v];
    // The statistics shown come from the last entry of Passes.
    const TRejectionResult r = NormStatistics::RejectOutliers(values);
    const TSampleStats &s = r.Passes.last();
    // The comparison prints "<" when A is below the bound, for example A = 4.2 against a bound of
    // 6.0. When A equals or exceeds the bound, it prints "≥".
    const QString comparison = Two(s.MaxDiff) + (s.MaxDiff < s.Bound ? QStringLiteral(" < ") : QStringLiteral(" ≥ "))
        + Two(s.Bound);
    FResults->setText(QStringList{QStringLiteral("1) Кількість елементів у виборці: %1").arg(s.Count),
                                  QStringLiteral("2) Середнє значення величини <Х>: ") + Two(s.Mean),
                                  QStringLiteral("3) Дисперсія σ^2: ") + Two(s.Variance),
                                  QStringLiteral("4) Середнє квадратичне відхилення σ: ") + Two(s.Deviation),
                                  QStringLiteral("5) Критерій \"3-х стандартів\": ") + Two(s.Bound),
                                  QStringLiteral("6) Найти по абсолютній величині різницю - А: ") + Two(s.MaxDiff),
                                  QStringLiteral("7) Порівняння А із СКВ*3: ") + comparison}
                          .join(QLatin1Char('\n')));
    FGrid->setRowCount(counts.size());
    auto *set = new QBarSet(QStringLiteral("Кількість голосуючих"));
    QStringList categories;
    int row = 0, most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it, ++row) {
        const QString value = KelvaroFormats::FormatFloat(it.key());
        FGrid->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        FGrid->setItem(row, 1, new QTableWidgetItem(value));
        FGrid->setItem(row, 2, new QTableWidgetItem(QString::number(it.value())));
        *set << it.value();
        categories << value;
        most = std::max(most, it.value());
    }
    auto *chart = new QChart;
    auto *series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(QStringLiteral("Варіант голосування"));
    auto *y = new QValueAxis;
    // The axis range is at least 0..1, so an empty sample still gets a valid axis, and "%d" keeps
    // the vote labels whole.
    y->setRange(0, std::max(1, most));
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(QStringLiteral("Кількість голосуючих"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->legend()->hide();
    // QChartView releases the chart it replaces rather than freeing it, so the old chart is
    // deleted after the swap.
    QChart *old = FChart->chart();
    FChart->setChart(chart);
    delete old;
}

void TFormStatik::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter p(&printer);
    const QRect page = p.viewport();
    const QRect text(page.left(), page.top(), page.width() / 3, page.height());
    // save and restore keep the translate and scale below from leaking into later painting on this
    // page.
    p.save();
    // The scale fits the chart's on-screen width into two thirds of the page. For a page 9000 wide
    // and a chart 900 px wide, it is 6000/900 ≈ 6.67; max(1, …) keeps a zero-width view from
    // dividing by zero.
    const double scale = double(page.width() * 2 / 3) / std::max(1, FChart->width());
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FResults->text());
    p.translate(page.left() + page.width() / 3, page.top());
    p.scale(scale, scale);
    FChart->render(&p);
    p.restore();
}
