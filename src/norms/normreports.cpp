// The survey's summaries as reports, so kelvaro-admin report builds them without a window: the
// stored norm computation of a category, the statistics of one kind's proposals.
#include "kindnormtree.h"
#include "normcomputation.h"
#include "normstatistics.h"
#include "survey.h"
#include "reports/reportdefinition.h"
#include "ui/formats.h"
#include <QMap>

namespace {
// Parameter names shared by the declared report parameters and the lookups in the loaders.
const QString kCategory = QStringLiteral("Category");
const QString kKind = QStringLiteral("Kind");

TReportParam CategoryParam()
{
    return {kCategory, QStringLiteral("напрям роботи: NAVMET, ORGVYX або NAUINOV"), true};
}

// The category of the parameters; false when none is given. A wrong one is an error.
bool CategoryOf(const TReportParams &params, TCategory *c)
{
    if (!params.contains(kCategory))
        return false;
    // Text that CategoryFromTable does not accept ends the report with an error that quotes it; a
    // missing parameter only yields false.
    if (!CategoryFromTable(params.value(kCategory), *c))
        throw EKelvaroError(QStringLiteral("Напрям роботи: NAVMET, ORGVYX або NAUINOV, а не ") + params.value(kCategory));
    return true;
}

int IntParam(const TReportParams &params, const QString &key)
{
    bool ok = false;
    const int v = params.value(key).toInt(&ok);
    // Text such as "12a" or an empty value is rejected rather than read as 0.
    if (!ok)
        throw EKelvaroError(QStringLiteral("Параметр %1 має бути цілим числом: %2").arg(key, params.value(key)));
    return v;
}

QString CategoryName(TCategory c)
{
    // Names come in the drop-down's order, so OrgVyx is the third entry, not the second.
    const QStringList names = NormCategoryNames(); // NavMet, NauiNov, OrgVyx
    return c == TCategory::NavMet ? names[0] : c == TCategory::NauiNov ? names[1] : names[2];
}

TReportData LoadNorms(const TReportParams &params)
{
    TReportDataSet set;
    set.Name = QStringLiteral("frResults");
    set.Fields = {QStringLiteral("Kind"),   QStringLiteral("Work_kind"), QStringLiteral("Time_1"),     QStringLiteral("Xsr_1"),
                  QStringLiteral("Time_2"), QStringLiteral("Xsr_2"),     QStringLiteral("RoundXsr_1"), QStringLiteral("RoundXsr_2")};
    set.Captions = {QStringLiteral("Вид"),           QStringLiteral("Вид роботи"),     QStringLiteral("Поточні бали"),
                    QStringLiteral("Нові бали"),     QStringLiteral("(Поточні бали)"), QStringLiteral("(Нові бали)"),
                    QStringLiteral("Округлено"),     QStringLiteral("(Округлено)")};
    TReportData data;
    TCategory c;
    // Without a category the data set keeps its fields and captions but has no rows, and LCategory
    // is blank.
    if (CategoryOf(params, &c)) {
        for (const TNormRow &r : TNormComputation(c).Results())
            set.Rows << QVector<QVariant>{r.Kind, r.WorkKind, r.Time1, r.Xsr1, r.Time2, r.Xsr2, r.Round1, r.Round2};
        data.SetVariable(LocalCategory, QStringLiteral("LCategory"), CategoryName(c));
    } else {
        data.SetVariable(LocalCategory, QStringLiteral("LCategory"), QString());
    }
    data.DataSets << set;
    return data;
}

TReportData LoadStatistics(const TReportParams &params, bool secondary)
{
    TReportDataSet set;
    set.Name = QStringLiteral("frVariants");
    set.Fields = {QStringLiteral("Variant"), QStringLiteral("Num")};
    set.Captions = {QStringLiteral("Варіант голосування"), QStringLiteral("Кількість голосуючих")};
    std::vector<double> values;
    TCategory c;
    // The kind is read only when a category is given as well; otherwise the statistics describe an
    // empty sample.
    if (CategoryOf(params, &c) && params.contains(kKind)) {
        const auto both = TSurvey(c).Values(IntParam(params, kKind));
        // Values yields the kind's main and secondary proposals as a pair.
        values = secondary ? both.second : both.first;
    }
    // QMap orders by key, so each distinct proposal appears once, ascending, with its count. For
    // example, 3, 5, 3 gives (3, 2) and (5, 1).
    QMap<double, int> counts;
    for (double v : values)
        ++counts[v];
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        set.Rows << QVector<QVariant>{it.key(), it.value()};
    // The last pass describes the kept values. An empty sample still yields one pass with every
    // figure 0, so last() has an element.
    const TSampleStats s = NormStatistics::RejectOutliers(values).Passes.last();
    // Values are rounded to two decimals before formatting, so a mean of 2.675 prints as 2.68.
    auto two = [](double v) { return KelvaroFormats::FormatFloat(NormStatistics::RoundTo(v, 2)); };
    TReportData data;
    data.DataSets << set;
    data.SetVariable(LocalCategory, QStringLiteral("LCaption"),
                     secondary ? QStringLiteral("Опитування: розширена статистика №2")
                               : QStringLiteral("Опитування: розширена статистика №1"));
    data.SetVariable(LocalCategory, QStringLiteral("LKind"), params.value(kKind));
    data.SetVariable(LocalCategory, QStringLiteral("LCount"), s.Count);
    data.SetVariable(LocalCategory, QStringLiteral("LMean"), two(s.Mean));
    data.SetVariable(LocalCategory, QStringLiteral("LVariance"), two(s.Variance));
    data.SetVariable(LocalCategory, QStringLiteral("LDeviation"), two(s.Deviation));
    data.SetVariable(LocalCategory, QStringLiteral("LBound"), two(s.Bound));
    data.SetVariable(LocalCategory, QStringLiteral("LMaxDiff"), two(s.MaxDiff));
    return data;
}

// Registers the norm summary and the two statistics reports. The statistics reports share one
// template and parameter list and differ only in reading the secondary values.
const bool registered = [] {
    TReportRegistry::Register(std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TFormOPALL_2"), QStringLiteral("Дані.Обчислення"), QStringLiteral("Template"),
        QStringLiteral("TFormOPALL_2\\Norms.fr3"), QList<TReportParam>{CategoryParam()}, LoadNorms));
    const QList<TReportParam> statParams{CategoryParam(), {kKind, QStringLiteral("ідентифікатор виду роботи"), true}};
    TReportRegistry::Register(std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TFormStatik"), QStringLiteral("Опитування: розширена статистика №1"), QStringLiteral("Template"),
        QStringLiteral("TFormStatik\\Statik.fr3"), statParams, [](const TReportParams &p) { return LoadStatistics(p, false); }));
    TReportRegistry::Register(std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TFormStatik2"), QStringLiteral("Опитування: розширена статистика №2"), QStringLiteral("Template"),
        QStringLiteral("TFormStatik\\Statik.fr3"), statParams, [](const TReportParams &p) { return LoadStatistics(p, true); }));
    return true;
}();
} // namespace
