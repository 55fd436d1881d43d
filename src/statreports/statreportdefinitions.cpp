/*
 * Puts the statistical reports into the report registry. A static initialiser registers a
 * definition for each report, pairing a window name, caption, folder, template and parameter list
 * with a loader. The loader parses TReportParams text and calls the matching data function.
 * Department ratings and histograms use subclasses whose ForParams or Variants yield definitions
 * for their other templates. StatReportDefinition resolves a name to the definition actually
 * printed. Bad parameters throw EKelvaroError with a message meant for the user.
 */
#include "statreportdefinitions.h"
#include "db/errors.h"

namespace {
const QString kFolder = QStringLiteral("Reports-FR");

// The value is trimmed first. Any text toInt rejects throws with the key and the raw text, so
// callers check contains first when the parameter is optional.
int IntParam(const TReportParams &params, const QString &key)
{
    bool ok = false;
    const int v = params.value(key).trimmed().toInt(&ok);
    if (!ok)
        throw EKelvaroError(QStringLiteral("Параметр %1 має бути цілим числом: %2").arg(key, params.value(key)));
    return v;
}

// ---- Department ratings: one template per direction and range.
TWorkKind KindOf(const TReportParams &params)
{
    // A missing kind defaults to nm. The trimmed text must equal a WorkKindKey exactly, so 'NM'
    // throws.
    const QString v = params.value(KindKey, QStringLiteral("nm")).trimmed();
    for (TWorkKind k : {TWorkKind::wkNM, TWorkKind::wkNI, TWorkKind::wkOV})
        if (v == WorkKindKey(k))
            return k;
    throw EKelvaroError(QStringLiteral("Параметр kind: nm, ni або ov"));
}

TRange RangeOf(const TReportParams &params)
{
    const QString v = params.value(RangeKey, QStringLiteral("all")).trimmed();
    for (TRange r : {TRange::rgAll, TRange::rgMax, TRange::rgMin})
        if (v == RangeKeyOf(r))
            return r;
    throw EKelvaroError(QStringLiteral("Параметр range: all, max або min"));
}

TReportData LoadDepartmentRating(const TReportParams &params)
{
    const TRange range = RangeOf(params);
    int count = 0;
    if (range != TRange::rgAll) {
        // A limited range needs a count of at least 1: a missing key gives 0 and throws here, and
        // a non-number throws earlier, in IntParam.
        count = params.contains(CountKey) ? IntParam(params, CountKey) : 0;
        if (count < 1)
            throw EKelvaroError(range == TRange::rgMax ? QStringLiteral("Введіть будь-ласка кількість максимальних бальних оцінок")
                                                       : QStringLiteral("Введіть будь-ласка кількість мінімальних бальних оцінок"));
    }
    // For rgAll the count stays 0, and DepartmentRatingData does not bind it.
    return DepartmentRatingData(params.value(YearKey), KindOf(params), range, count);
}

QList<TReportParam> DepartmentRatingParams()
{
    return {YearParam(),
            {KindKey, QStringLiteral("вид роботи: nm (навчально-методична), ni (науково-інноваційна), ov (організаційно-виховна)"), false},
            {RangeKey, QStringLiteral("діапазон: all (всі), max (максимальних), min (мінімальних)"), false},
            {CountKey, QStringLiteral("кількість кафедр для max і min"), false}};
}

// Every variant shares the window name, caption, parameters and loader; only the template differs.
// The loader derives the statement from the same params again.
TReportDefinitionPtr DepartmentRatingVariantDefinition(int variant)
{
    return std::make_shared<TSimpleReportDefinition>(QStringLiteral("TFormZvit3"),
                                                     QStringLiteral("Рейтинговий список кафедр за напрямами роботи"), kFolder,
                                                     DepartmentRatingTemplate(variant), DepartmentRatingParams(), LoadDepartmentRating);
}

class TDepartmentRatingDefinition : public TSimpleReportDefinition {
public:
    TDepartmentRatingDefinition()
        : TSimpleReportDefinition(QStringLiteral("TFormZvit3"), QStringLiteral("Рейтинговий список кафедр за напрямами роботи"),
                                  kFolder, DepartmentRatingTemplate(0), DepartmentRatingParams(), LoadDepartmentRating)
    {
    }
    // Picks the variant from kind and range, e.g. ni with min gives 7 and Zvit3_7.fr3. Invalid
    // kind or range text throws here, before any loading.
    TReportDefinitionPtr ForParams(const TReportParams &params) const override
    {
        return DepartmentRatingVariantDefinition(DepartmentRatingVariant(KindOf(params), RangeOf(params)));
    }
    // Variants 1 to 8; variant 0 is this definition's own template.
    QList<TReportDefinitionPtr> Variants() const override
    {
        QList<TReportDefinitionPtr> list;
        for (int v = 1; v < 9; ++v)
            list << DepartmentRatingVariantDefinition(v);
        return list;
    }
};

// ---- Participation
TReportData LoadParticipation(const TReportParams &params)
{
    QDate dates[2];
    const QString keys[2] = {FromKey, ToKey};
    // Empty text leaves an invalid date without an error. Text that neither date form accepts
    // throws with the key and the text.
    for (int i = 0; i < 2; ++i) {
        const QString text = params.value(keys[i]).trimmed();
        dates[i] = ParseReportDate(text);
        if (!text.isEmpty() && !dates[i].isValid())
            throw EKelvaroError(QStringLiteral("Параметр %1: дата дд.мм.рррр: %2").arg(keys[i], text));
    }
    return ParticipationData(dates[0], dates[1]);
}

// ---- Histograms
QList<TReportParam> HistogramParams(const THistogramSpec &spec)
{
    // The step is required; the faculty and post scopes also add a required choice id.
    QList<TReportParam> params{YearParam(), {StepKey, QStringLiteral("крок, ціле число від 1"), true}};
    if (spec.Scope == THistogramScope::hsFaculty)
        params << TReportParam{ChoiceKey, QStringLiteral("ідентифікатор факультету (ID_SP)"), true};
    else if (spec.Scope == THistogramScope::hsPost)
        params << TReportParam{ChoiceKey, QStringLiteral("ідентифікатор посади (Id_DPPU_2)"), true};
    return params;
}

TReportData LoadHistogram(const THistogramSpec &spec, const TReportParams &params)
{
    const QString year = params.value(YearKey);
    QList<THistogramBin> bins;
    std::optional<double> highest;
    // Without a step (a template check) the data sets come without rows.
    if (params.contains(StepKey)) {
        const std::optional<int> step = ParseWholeNumber(params.value(StepKey));
        if (!step)
            throw EKelvaroError(QStringLiteral("Введіть будь-ласка крок"));
        // The highest rating bounds the bins. With no rated person the bins stay empty, so the
        // sets come back without rows.
        highest = HighestRating(year);
        bins = HistogramBins(highest, *step);
    }
    int choice = -1;
    QString choiceText;
    // Only windows with a pick list read the choice. An id that matches no list entry still
    // filters the query, but leaves choiceText empty.
    if (!spec.ChoiceLabel.isEmpty() && params.contains(ChoiceKey)) {
        choice = IntParam(params, ChoiceKey);
        for (const TNamedId &c : HistogramChoices(spec.Scope))
            if (c.ID == choice)
                choiceText = c.Name;
    }
    return HistogramData(spec, year, bins, highest, choice, choiceText);
}

// Uses the same loader and parameters as the main definition, with another template; this serves
// the Word export.
TReportDefinitionPtr HistogramDefinition(const THistogramSpec &spec, const QString &templateName)
{
    return std::make_shared<TSimpleReportDefinition>(spec.WindowName, spec.Caption, kFolder, templateName, HistogramParams(spec),
                                                     [spec](const TReportParams &p) { return LoadHistogram(spec, p); });
}

class THistogramDefinition : public TSimpleReportDefinition {
public:
    explicit THistogramDefinition(const THistogramSpec &spec)
        : TSimpleReportDefinition(spec.WindowName, spec.Caption, kFolder, spec.TemplateName, HistogramParams(spec),
                                  [spec](const TReportParams &p) { return LoadHistogram(spec, p); }),
          FSpec(spec)
    {
    }
    QList<TReportDefinitionPtr> Variants() const override
    {
        // A spec without its own Word template offers no variants.
        if (FSpec.RtfTemplateName.isEmpty())
            return {};
        return {HistogramDefinition(FSpec, FSpec.RtfTemplateName)};
    }

private:
    THistogramSpec FSpec;
};

// Runs once at initialisation. Zvit12 reads the current year each time it loads, so ages follow
// the day the report runs.
const bool registered = [] {
    const QList<TReportParam> year{YearParam()};
    TReportRegistry::Register(std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TFormZvit1"), QStringLiteral("Кількісна відомість зареєстрованих користувачів"), kFolder,
        QStringLiteral("Zvit1.fr3"), year, [](const TReportParams &p) { return RegisteredUsersData(p.value(YearKey)); }));
    TReportRegistry::Register(std::make_shared<TDepartmentRatingDefinition>());
    TReportRegistry::Register(std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TFormZvit5"), QStringLiteral("Статистика участі НПП в АІС \"Кельваро\" за період"), kFolder,
        QStringLiteral("Zvit5.fr3"),
        QList<TReportParam>{{FromKey, QStringLiteral("дата початку періоду, дд.мм.рррр"), true},
                            {ToKey, QStringLiteral("дата кінця періоду (включно), дд.мм.рррр"), true}},
        LoadParticipation));
    TReportRegistry::Register(std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TFormZvit6"), QStringLiteral("Рейтинговий список завідувачів кафедр"), kFolder, QStringLiteral("Zvit6.fr3"),
        year, [](const TReportParams &p) { return HeadsData(p.value(YearKey)); }));
    for (const THistogramSpec &spec : HistogramSpecs())
        TReportRegistry::Register(std::make_shared<THistogramDefinition>(spec));
    TReportRegistry::Register(std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TFormZvit12"), QStringLiteral("Діаграма за віком"), kFolder, QStringLiteral("Zvit12.fr3"), year,
        [](const TReportParams &p) { return AgeAveragesData(p.value(YearKey), AgeBins(), QDate::currentDate().year()); }));
    return true;
}();
} // namespace

// wkOV breaks out to the final return, which also answers 'ov' for any value outside the enum.
QString WorkKindKey(TWorkKind kind)
{
    switch (kind) {
    case TWorkKind::wkNM: return QStringLiteral("nm");
    case TWorkKind::wkNI: return QStringLiteral("ni");
    case TWorkKind::wkOV: break;
    }
    return QStringLiteral("ov");
}

QString RangeKeyOf(TRange range)
{
    switch (range) {
    case TRange::rgAll: return QStringLiteral("all");
    case TRange::rgMax: return QStringLiteral("max");
    case TRange::rgMin: break;
    }
    return QStringLiteral("min");
}

QDate ParseReportDate(const QString &text)
{
    // Tries dd.MM.yyyy first, then ISO yyyy-MM-dd. Empty or unreadable text gives an invalid date.
    QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(text, Qt::ISODate);
    return d;
}

TReportDefinitionPtr StatReportDefinition(const QString &name, const TReportParams &params, bool wordExport)
{
    // An unknown name throws. A null ForParams result keeps the registered definition.
    TReportDefinitionPtr def = TReportRegistry::Find(name);
    if (!def)
        throw EKelvaroError(QStringLiteral("Невідомий звіт: %1").arg(name));
    if (TReportDefinitionPtr specific = def->ForParams(params))
        def = specific;
    // For Word export, a histogram with its own Word template replaces whatever definition was
    // chosen above.
    if (wordExport)
        if (const THistogramSpec *spec = FindHistogramSpec(name); spec && !spec->RtfTemplateName.isEmpty())
            def = HistogramDefinition(*spec, spec->RtfTemplateName);
    return def;
}
