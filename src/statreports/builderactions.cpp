// The report builder and report 4: their menu actions and their report definitions, so that
// "kelvaro-admin report --name TForm43" and "--name TFormZvit4" build them without a window.
#include "form43.h"
#include "formzvit4.h"
#include "access/actionhandlers.h"
#include "access/actionwindow.h"
#include "db/errors.h"

namespace {

// The statistical reports menu belongs to the administrator.
const TRoleSet kStatRoles = TRoleSet(rlAdmin);

// Returns nullopt only for an empty value, so the matching filter stays unset; a value of spaces
// is not trimmed and is kept as given.
std::optional<QString> Optional(const TReportParams &p, const QString &key)
{
    const QString v = p.value(key);
    if (v.isEmpty())
        return std::nullopt;
    return v;
}

int IntParam(const TReportParams &p, const QString &key, int def, int low, int high)
{
    const QString v = p.value(key).trimmed();
    if (v.isEmpty())
        return def;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n < low || n > high)
        throw EKelvaroError(QStringLiteral("Параметр %1: очікується ціле число від %2 до %3, отримано \"%4\"")
                                .arg(key).arg(low).arg(high).arg(v));
    return n;
}

// "1,3": the items chosen from a list of three (numbered from 1); empty means all.
void ChoiceParam(const TReportParams &p, const QString &key, bool (&chosen)[3])
{
    const QString v = p.value(key).trimmed();
    if (v.isEmpty())
        return;
    // The caller's defaults survive only an empty value. Otherwise every item is cleared and then
    // the listed ones are set, so "1,3" yields {true, false, true}.
    for (bool &c : chosen)
        c = false;
    // SkipEmptyParts lets "1,,3" and a trailing comma pass, and a repeated number just sets the
    // same item again.
    for (const QString &item : v.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (!ok || n < 1 || n > 3)
            throw EKelvaroError(QStringLiteral("Параметр %1: номери від 1 до 3 через кому, отримано \"%2\"").arg(key, v));
        chosen[n - 1] = true;
    }
}

// Each of the four filters is left unset when its parameter is empty. The Fields text is parsed
// and passed to the builder together with the filters.
TReportData LoadZvit7(const TReportParams &p)
{
    TReportFilters f;
    f.Department = Optional(p, QStringLiteral("Department"));
    f.Rank = Optional(p, QStringLiteral("Rank"));
    f.Degree = Optional(p, QStringLiteral("Degree"));
    f.Post = Optional(p, QStringLiteral("Post"));
    return LoadBuilderReport(ParseFieldParam(p.value(QStringLiteral("Fields"))), f);
}

TReportData LoadZvit4(const TReportParams &p)
{
    TZvit4Options o;
    o.Year = p.value(YearKey);
    o.Scope = TZvit4Scope(IntParam(p, QStringLiteral("Scope"), 0, 0, 2));
    // -1 is both the default and the lowest accepted value, so an absent Faculty or Department
    // passes -1 on to LoadZvit4Report.
    o.FacultyId = IntParam(p, QStringLiteral("Faculty"), -1, -1, INT_MAX);
    o.DepartmentId = IntParam(p, QStringLiteral("Department"), -1, -1, INT_MAX);
    ChoiceParam(p, QStringLiteral("Kinds"), o.Kinds);
    ChoiceParam(p, QStringLiteral("Groups"), o.Groups);
    o.Range = TZvit4Range(IntParam(p, QStringLiteral("Range"), 0, 0, 2));
    return LoadZvit4Report(o);
}

// Runs during static initialisation. The definitions are function-local statics, so the shared_ptr
// gets an empty deleter and the registry never deletes them.
const bool registered = [] {
    TActionHandlers::Register(QStringLiteral("Action53"), [](QWidget *w) { OpenActionWindow<TForm43>(w, kStatRoles); });
    TActionHandlers::Register(QStringLiteral("Action49"), [](QWidget *w) { OpenActionWindow<TFormZvit4>(w, kStatRoles); });
    TReportRegistry::Register(std::shared_ptr<const TReportDefinition>(&Zvit7Definition(), [](const TReportDefinition *) {}));
    TReportRegistry::Register(std::shared_ptr<const TReportDefinition>(&Zvit4Definition(), [](const TReportDefinition *) {}));
    return true;
}();

} // namespace

// Built once on the first call and returned by reference to the same object. Its parameter keys
// must match the ones LoadZvit7 reads.
const TReportDefinition &Zvit7Definition()
{
    static const TSimpleReportDefinition d(
        QStringLiteral("TForm43"), QStringLiteral("Рейтинговий список НППів за видами роботи"), QStringLiteral("Reports-FR"),
        QStringLiteral("Zvit7.fr3"),
        {{QStringLiteral("Fields"),
          QStringLiteral("поля звіту: категорія:код виду через кому (0 науково-інноваційна, 1 навчально-методична, "
                         "2 організаційно-виховна), наприклад 1:12,0:5")},
         {QStringLiteral("Department"), QStringLiteral("фільтр: назва кафедри"), false},
         {QStringLiteral("Rank"), QStringLiteral("фільтр: вчене звання"), false},
         {QStringLiteral("Degree"), QStringLiteral("фільтр: науковий ступінь"), false},
         {QStringLiteral("Post"), QStringLiteral("фільтр: посада"), false}},
        LoadZvit7);
    return d;
}

// The help texts describe the ranges that IntParam and ChoiceParam enforce in LoadZvit4 (Scope and
// Range 0..2, list items 1..3). Keep the two in step when either changes.
const TReportDefinition &Zvit4Definition()
{
    static const TSimpleReportDefinition d(
        QStringLiteral("TFormZvit4"), QStringLiteral("Звіт №4"), QStringLiteral("Reports-FR"), QStringLiteral("Zvit4.fr3"),
        {YearParam(),
         {QStringLiteral("Scope"), QStringLiteral("0 всім факультетам (типово), 1 факультету, 2 кафедрі"), false},
         {QStringLiteral("Faculty"), QStringLiteral("код факультету (для Scope=1)"), false},
         {QStringLiteral("Department"), QStringLiteral("код кафедри (для Scope=2)"), false},
         {QStringLiteral("Kinds"), QStringLiteral("види робіт через кому: 1 н-м, 2 н-і, 3 о-в (типово всі)"), false},
         {QStringLiteral("Groups"),
          QStringLiteral("групи через кому: 1 внутрішні сумісники, 2 штатні, 3 зовнішні сумісники (типово всі)"), false},
         {QStringLiteral("Range"), QStringLiteral("0 всі (типово), 1 нижче середнього, 2 не нижче середнього"), false}},
        LoadZvit4);
    return d;
}
