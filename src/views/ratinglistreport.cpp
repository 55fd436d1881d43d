/*
 * Builds the report definitions of the staff and head ranked lists and, at static initialisation,
 * registers one generic definition per window. The generic definition has no page or scope of its
 * own. Its LoadData fills in "general" and "university" where those keys are absent, then
 * ForParams parses them into a per-list definition taken from the ListDefinition cache. That
 * definition's LoadData turns the parameters into a TListRequest, prepares and opens the list's
 * query and passes it to ListReportData. Variants lists the per-list definitions: nine for staff
 * and six for heads, because the department scope is left out for heads.
 */
#include "ratinglistreport.h"
#include "db/errors.h"
#include "db/query.h"
#include "ui/busyscope.h"

namespace {
const QString kPage = QStringLiteral("page"), kScope = QStringLiteral("scope"), kSubdivision = QStringLiteral("subdivision"),
              kOrder = QStringLiteral("order"), kPost = QStringLiteral("post"), kAge = QStringLiteral("age");

// Reads a 1-based entry number from trimmed text; non-numeric, empty or out-of-range text throws
// with the key and upper bound, so with count 7 "8" throws and " 3 " gives 3, and callers subtract
// 1 to index the list.
int NumberParam(const TReportParams &params, const QString &key, int count)
{
    bool ok = false;
    const int n = params.value(key).trimmed().toInt(&ok);
    if (!ok || n < 1 || n > count)
        throw EKelvaroError(QStringLiteral("Параметр %1: очікується число від 1 до %2").arg(key).arg(count));
    return n;
}
} // namespace

TRatingListDefinition::TRatingListDefinition(TListKind kind, TListPage page, TListScope scope, bool generic)
    : FKind(kind), FPage(page), FScope(scope), FGeneric(generic)
{
}

QString TRatingListDefinition::Name() const
{
    return FKind == TListKind::lkStaff ? QStringLiteral("TFormRejtingList") : QStringLiteral("TFormR_ZK");
}

QString TRatingListDefinition::Caption() const
{
    const QString window = FKind == TListKind::lkStaff ? QStringLiteral("Рейтинг-лист НППів кафедри")
                                                       : QStringLiteral("Рейтинг-лист зав. каф.");
    if (FGeneric)
        return window;
    // A per-list caption names the window, then the page and scope, while the generic one shows
    // only the window's caption.
    return QStringLiteral("%1: %2, %3").arg(window, ListPageCaption(FPage), ListScopeCaption(FScope));
}

QList<TReportParam> TRatingListDefinition::Params() const
{
    const bool staff = FKind == TListKind::lkStaff;
    // The upper bounds in the post and age texts are taken from PostKinds and AgeBands, so the
    // help follows those lists' sizes.
    return {YearParam(),
            {kPage, QStringLiteral("general, post або age (сторінка)"), true},
            {kScope, staff ? QStringLiteral("university, faculty або department") : QStringLiteral("university або faculty"), true},
            {kSubdivision, QStringLiteral("ідентифікатор факультету чи кафедри; для university — інституту (пусто: весь університет)"), false},
            {kOrder, QStringLiteral("none, surname або rating (впорядкування)"), false},
            {kPost, QStringLiteral("номер посади від 1 до %1 (для page=post)").arg(PostKinds(FKind).size()), false},
            {kAge, QStringLiteral("номер вікової групи від 1 до %1 (для page=age)").arg(AgeBands().size()), false}};
}

TReportDefinitionPtr TRatingListDefinition::ForParams(const TReportParams &params) const
{
    TListPage page;
    TListScope scope;
    if (!ParseListPage(params.value(kPage), &page))
        throw EKelvaroError(QStringLiteral("Параметр page: general, post або age"));
    // A head list is refused the department scope with the same message as an unknown scope text.
    if (!ParseListScope(params.value(kScope), &scope) || (FKind == TListKind::lkHeads && scope == TListScope::lsDepartment))
        throw EKelvaroError(FKind == TListKind::lkStaff ? QStringLiteral("Параметр scope: university, faculty або department")
                                                        : QStringLiteral("Параметр scope: university або faculty"));
    // The returned definition keeps no parameters; the caller must pass them again to its
    // LoadData.
    return ListDefinition(FKind, page, scope);
}

QList<TReportDefinitionPtr> TRatingListDefinition::Variants() const
{
    QList<TReportDefinitionPtr> list;
    // Only the generic definition has variants; a per-list definition returns an empty list.
    if (!FGeneric)
        return list;
    // Pages form the outer loop and scopes the inner one, so variants come out grouped by page.
    for (TListPage page : {TListPage::lpGeneral, TListPage::lpPost, TListPage::lpAge})
        for (TListScope scope : {TListScope::lsUniversity, TListScope::lsFaculty, TListScope::lsDepartment})
            if (FKind == TListKind::lkStaff || scope != TListScope::lsDepartment)
                list << ListDefinition(FKind, page, scope);
    return list;
}

TListRequest TRatingListDefinition::RequestOf(const TReportParams &params) const
{
    TListRequest r;
    r.Kind = FKind;
    r.Page = FPage;
    r.Scope = FScope;
    r.Year = params.value(YearKey).trimmed();
    r.SubdivisionID = params.value(kSubdivision).trimmed();
    // The subdivision is only checked to be an integer; the trimmed text itself goes into the
    // request.
    if (!r.SubdivisionID.isEmpty()) {
        bool ok = false;
        r.SubdivisionID.toInt(&ok);
        if (!ok)
            throw EKelvaroError(QStringLiteral("Параметр subdivision: очікується ідентифікатор підрозділу (число)"));
    }
    // Faculty and department scopes need a subdivision, while the university scope accepts an
    // empty one as the whole university.
    if (FScope != TListScope::lsUniversity && r.SubdivisionID.isEmpty())
        throw EKelvaroError(FScope == TListScope::lsFaculty ? QStringLiteral("Оберіть будь-ласка навчальний рік або факультет")
                                                            : QStringLiteral("Оберіть будь-ласка навчальний рік або кафедру"));
    // An empty order text keeps the request's default loNone.
    if (!params.value(kOrder).trimmed().isEmpty() && !ParseListOrder(params.value(kOrder), &r.Order))
        throw EKelvaroError(QStringLiteral("Параметр order: none, surname або rating"));
    // The post number picks from this kind's PostKinds, and its codes are read from the database
    // while the request is built; other pages ignore the post and age parameters.
    if (FPage == TListPage::lpPost) {
        const TPostKind &kind = PostKinds(FKind).at(NumberParam(params, kPost, PostKinds(FKind).size()) - 1);
        r.Post = LookupPostCodes(kind);
    } else if (FPage == TListPage::lpAge) {
        // NumberParam has already checked the range, so AgeBand receives a valid zero-based index.
        const TAge &band = AgeBand(NumberParam(params, kAge, AgeBands().size()) - 1);
        r.LowAge = band.LowAge();
        r.HighAge = band.HighAge();
    }
    return r;
}

TReportData TRatingListDefinition::LoadData(const TReportParams &params) const
{
    if (FGeneric) {
        // Without a page and scope: the window's first list, the whole university.
        TReportParams p = params;
        // Only absent keys are filled in; values given by the caller are kept and parsed by
        // ForParams.
        if (!p.contains(kPage))
            p.insert(kPage, QStringLiteral("general"));
        if (!p.contains(kScope))
            p.insert(kScope, QStringLiteral("university"));
        // The completed parameters go on, so RequestOf of the per-list definition reads the same
        // page and scope.
        return ForParams(p)->LoadData(p);
    }
    const TListRequest r = RequestOf(params);
    TQuery q;
    // The statement and bindings must be set before Open, because PrepareListQuery leaves opening
    // to the caller.
    PrepareListQuery(q, r);
    q.Open();
    return ListReportData(r, q);
}

TReportDefinitionPtr ListDefinition(TListKind kind, TListPage page, TListScope scope)
{
    // One shared definition per kind, page and scope, created on first request; the key gives each
    // enum its own decimal digit, so heads (1), age (2) and faculty (1) give 121.
    static QMap<int, TReportDefinitionPtr> cache;
    const int key = int(kind) * 100 + int(page) * 10 + int(scope);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, std::make_shared<TRatingListDefinition>(kind, page, scope));
    return *it;
}

namespace {
// Runs once while the translation unit initialises; only the two generic definitions are
// registered, and per-list ones are reached through ForParams and Variants.
const bool registered = [] {
    TReportRegistry::Register(std::make_shared<TRatingListDefinition>(TListKind::lkStaff, TListPage::lpGeneral,
                                                                      TListScope::lsUniversity, true));
    TReportRegistry::Register(std::make_shared<TRatingListDefinition>(TListKind::lkHeads, TListPage::lpGeneral,
                                                                      TListScope::lsUniversity, true));
    return true;
}();
} // namespace
