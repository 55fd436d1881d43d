/*
 * Registers the four printable histograms with the report registry and builds their data. Each
 * entry names a chart window class and its histogram kind. Make turns an entry into a definition
 * with a year parameter, an optional subdivision and a page. The definition's loader reads the
 * bars, moves a pager to the requested page and passes that one page to HistogramReportData.
 */
#include "histogramreport.h"
#include "db/errors.h"

namespace {
TReportParam SubdivisionParam(bool required)
{
    return {SubdivisionKey, QStringLiteral("ідентифікатор підрозділу (ID_SP)"), required};
}
TReportParam PageParam()
{
    return {PageKey, QStringLiteral("сторінка гістограми по 30 стовпців, з 1"), false};
}

// An absent key gives the fallback. A value that is not an integer throws an EKelvaroError naming
// the key and its text.
int IntParam(const TReportParams &params, const QString &key, int fallback)
{
    if (!params.contains(key))
        return fallback;
    bool ok = false;
    const int v = params.value(key).toInt(&ok);
    if (!ok)
        throw EKelvaroError(QStringLiteral("Параметр %1 має бути цілим числом: %2").arg(key, params.value(key)));
    return v;
}

TReportData Load(THistogramKind kind, const TReportParams &params)
{
    // One definition serves both average charts: adding a subdivision switches to the averages of
    // that faculty's departments.
    if (kind == THistogramKind::hkFacultyAverages && params.contains(SubdivisionKey))
        kind = THistogramKind::hkDepartmentAverages;
    const QString year = params.value(YearKey);
    const int subdivision = IntParam(params, SubdivisionKey, -1);
    QString abbreviation;
    // An unknown subdivision has no bars; the title then names none.
    if (kind == THistogramKind::hkFaculty || kind == THistogramKind::hkDepartment)
        if (const auto s = ReadSubdivision(subdivision))
            abbreviation = s->Abbreviation;
    THistogramPager pager;
    pager.SetBars(LoadHistogram(kind, year, subdivision));
    const int page = IntParam(params, PageKey, 1);
    // Moves forward one page at a time and stops at the last. With 45 bars, page 5 ends on the
    // second page, labelled "2 сторінка"; a page of 1 or less stays on the first.
    for (int i = 1; i < page && pager.Next();)
        ++i;
    QString title = HistogramTitle(kind, abbreviation);
    // The average kinds have no title of their own, so the printout gets the general one.
    if (title.isEmpty())
        title = QStringLiteral("Гістограми рейтингів");
    // trimmed removes the trailing spaces that PageLabel adds.
    return HistogramReportData(title, year, pager.PageLabel().trimmed(), pager.PageBars());
}

struct TEntry {
    const char *Name;
    THistogramKind Kind;
    bool NeedsSubdivision;
    bool MaySubdivision;
};
// Each entry is looked up by a chart window's class name through HistogramDefinition. The flags
// decide whether a subdivision parameter is offered and whether it is required.
const TEntry kEntries[] = {
    {"TFormGrafOrnat", THistogramKind::hkUniversity, false, false},
    {"TFormGrafAll", THistogramKind::hkFaculty, true, true},
    {"TFormGrafCaf", THistogramKind::hkDepartment, true, true},
    // Without a subdivision the faculty averages, with one the averages of its departments.
    {"TForm_Gisogramu", THistogramKind::hkFacultyAverages, false, true},
};

TReportDefinitionPtr Make(const TEntry &e)
{
    QList<TReportParam> params{YearParam()};
    if (e.MaySubdivision)
        params << SubdivisionParam(e.NeedsSubdivision);
    params << PageParam();
    const THistogramKind kind = e.Kind;
    // The loader captures the kind by value, so each definition keeps its own kind after e is
    // gone.
    return std::make_shared<TSimpleReportDefinition>(
        QString::fromLatin1(e.Name),
        kind == THistogramKind::hkFacultyAverages ? QStringLiteral("Гістограми рейтингів") : QStringLiteral("Гістограма рейтингу"),
        QStringLiteral("Template"), QStringLiteral("Histogram\\Histogram.fr3"), params,
        [kind](const TReportParams &p) { return Load(kind, p); });
}

// Runs during static initialisation and registers all four entries once.
const bool registered = [] {
    for (const TEntry &e : kEntries)
        TReportRegistry::Register(Make(e));
    return true;
}();
} // namespace

TReportData HistogramReportData(const QString &title, const QString &year, const QString &pageLabel,
                                const QList<THistogramBar> &bars)
{
    TReportData data;
    TReportDataSet set;
    set.Name = QStringLiteral("frHistogram");
    // The field names are FIO and R for every kind, including the average charts whose statements
    // use other column names.
    set.Fields = {QStringLiteral("FIO"), QStringLiteral("R")};
    set.Captions = {QStringLiteral("Назва"), QStringLiteral("Рейтинг")};
    for (const THistogramBar &b : bars)
        set.Rows << QVector<QVariant>{b.Label, b.Value};
    data.DataSets << set;
    data.SetVariable(LocalCategory, QStringLiteral("LTitle"), title);
    data.SetVariable(LocalCategory, QStringLiteral("LTeachYear"), year);
    data.SetVariable(LocalCategory, QStringLiteral("LPage"), pageLabel);
    return data;
}

TReportDefinitionPtr HistogramDefinition(const QString &windowName)
{
    return TReportRegistry::Find(windowName);
}
