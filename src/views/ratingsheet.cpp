/*
 * Loads the rating sheet of one person for one teaching year and registers one report definition
 * for each of the four sheet windows. LoadRatingSheet runs nine queries: the person's current
 * posts, the records of the NAVMET, NAUINOV and ORGVYX categories, each category's column pair
 * from REJTING_NPP, the total R, and the department and head ratings. Each result is named by the
 * window's entry in SheetNames, so the same queries feed four templates under different data set
 * names. The three record statements come from one text with the table substituted, and the
 * floating values of the rating sets are rounded to two decimals before they reach a template.
 */
#include "ratingsheet.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "rating/ratingengine.h"

namespace {

// Temp0 is the teaching year passed to the age function and Temp1 the person. One row comes per
// post with Actuality 0, ordered by Posada_ID. Outer joins keep a post that lacks a rate,
// subdivision or level, and POSADA joins the three levels with null parts replaced by empty text.
const QString &sqlSheetHeader = KELVARO_SQL(
    "Views.RatingSheet.Header",
    "SELECT DOSU_1.__SP, DOSU_1.Code__SP, PERSON.Surname + ' ' + PERSON.Name + ' ' + PERSON.Patronymic AS FIO,"
    " STAVKA.Stavka_name, dbo.GetYearAtEndOfTeachYear(PERSON.Birth_date, :Temp0) as DATA,"
    " (case when (DPPU_1.__STPP is null) then '' else DPPU_1.__STPP end)+ (case when (DPPU_2.__SPPP is null) then ''"
    " else DPPU_2.__SPPP end)+ (case when (DPPU_3.__SSDP is null) then '' else DPPU_3.__SSDP end) as POSADA,"
    " DPPU_1.CodeT_PPU + ' ' + DPPU_2.CodePTPPU + ' ' + DPPU_3.Code__SDPU AS KOD"
    " FROM PERSON INNER JOIN POSADA ON PERSON.Person_ID = POSADA.Person_ID"
    " LEFT OUTER JOIN STAVKA ON POSADA.Id_Stavka = STAVKA.Stavka_ID"
    " LEFT OUTER JOIN DOSU_1 ON POSADA.DOSU_1_ID_SP = DOSU_1.ID_SP"
    " LEFT OUTER JOIN DPPU_1 ON POSADA.Id_DPPU_1 = DPPU_1.Id_DPPU_1"
    " LEFT OUTER JOIN DPPU_2 ON POSADA.Id_DPPU_2 = DPPU_2.Id_DPPU_2"
    " LEFT OUTER JOIN DPPU_3 ON POSADA.Id_DPPU_3 = DPPU_3.Id_DPPU_3"
    " WHERE (PERSON.Person_ID = :Temp1) and (POSADA.Actuality = 0) ORDER BY POSADA.Posada_ID");

// The records of one category. The kind's tree position is read per kind (a kind may sit at several
// places of the tree) and the post is not joined, so each record is listed once.
QString RecordsText(const QString &t)
{
    // "@" stands for the category table.
    QString s = QStringLiteral(
        "SELECT @.Id_@, (SELECT MIN(@_2.Id_Tree) FROM @_2 WHERE @_2.Id_@_1 = @.Id_@_1) AS Id_Tree,"
        " rank() over(ORDER BY @.Id_@_1) as rank, ISNULL(@.Id_SubTree, '') AS Id_SubTree, @.Teach_years,"
        " ISNULL(@.Work_kind_@, '') AS Work_kind_@,"
        " (case when (@.Work_kind is not null) and (@.Name_Work_kind is not null) then @.Work_kind + '; ' + @.Name_Work_kind"
        " when (@.Work_kind is not null) then @.Work_kind else @.Name_Work_kind end) AS Work_kind, @.Time,"
        " (CASE WHEN (@.Quantity IS NULL) THEN '' ELSE ltrim(str(@.Quantity)) END) + (CASE WHEN (@.Quantity_Percent IS"
        " NULL) THEN '' ELSE ' [' + ltrim(str(@.Quantity_Percent)) + '%]' END) AS Quantity, @.Result"
        " FROM @ WHERE (@.Person_ID = :Temp1) and (@.Teach_years = :Temp2)"
        " ORDER BY Id_Tree, len(@.Id_SubTree), @.Id_SubTree, @.Work_kind");
    // Every '@' is replaced, including inside names, so "NAVMET" gives NAVMET.Id_NAVMET, NAVMET_2
    // and Work_kind_NAVMET. Rows sort by tree position, then by subtree length before its text, so
    // a subtree "2" comes before "10".
    return s.replace(u'@', t);
}

// Each category's statement is built from the shared text while the file's statics initialise and
// is registered under its own name.
const QString &sqlNavMet = TStatementCatalogue::Register(QStringLiteral("Views.RatingSheet.NAVMET"), RecordsText(QStringLiteral("NAVMET")));
const QString &sqlNauiNov = TStatementCatalogue::Register(QStringLiteral("Views.RatingSheet.NAUINOV"), RecordsText(QStringLiteral("NAUINOV")));
const QString &sqlOrgVyx = TStatementCatalogue::Register(QStringLiteral("Views.RatingSheet.ORGVYX"), RecordsText(QStringLiteral("ORGVYX")));

// Each of these three reads one category's column pair of REJTING_NPP for the person and year; a
// person without a row there gives an empty data set.
const QString &sqlNavMetR = KELVARO_SQL("Views.RatingSheet.NavMetR",
    "SELECT REJTING_NPP.R_n_m, REJTING_NPP.K_n_m FROM REJTING_NPP WHERE (REJTING_NPP.Id_Person = :Temp1) and (REJTING_NPP.Teach_years = :Temp2)");
const QString &sqlNauiNovR = KELVARO_SQL("Views.RatingSheet.NauiNovR",
    "SELECT REJTING_NPP.R_n_i, REJTING_NPP.K_n_i FROM REJTING_NPP WHERE (REJTING_NPP.Id_Person = :Temp1) and (REJTING_NPP.Teach_years = :Temp2)");
const QString &sqlOrgVyxR = KELVARO_SQL("Views.RatingSheet.OrgVyxR",
    "SELECT REJTING_NPP.R_o_v, REJTING_NPP.K_o_v FROM REJTING_NPP WHERE (REJTING_NPP.Id_Person = :Temp1) and (REJTING_NPP.Teach_years = :Temp2)");
const QString &sqlRejtings = KELVARO_SQL("Views.RatingSheet.R",
    "SELECT REJTING_NPP.R FROM REJTING_NPP WHERE (REJTING_NPP.Id_Person = :Temp1) and (REJTING_NPP.Teach_years = :Temp2)");
// Both year conditions are in WHERE, so a row is returned only when both rating tables have the
// year; ISNULL then shows a null rating there as 0.
const QString &sqlRkaf = KELVARO_SQL("Views.RatingSheet.Rkaf",
    "SELECT ISNULL(REJTING_KAF.R_kaf,0) as R_kaf, ISNULL(REJTING_ZAVKAF.R_zavkaf,0) as R_zavkaf FROM PERSON"
    " LEFT OUTER JOIN REJTING_ZAVKAF ON PERSON.Person_ID = REJTING_ZAVKAF.Id_Person"
    " LEFT OUTER JOIN REJTING_KAF ON PERSON.Person_ID = REJTING_KAF.Id_Person"
    " WHERE (PERSON.Person_ID = :Temp1) and (REJTING_KAF.Teach_years = :Temp2) and (REJTING_ZAVKAF.Teach_years = :Temp2)");

// The header statement uses Temp0 and Temp1 and the others Temp1 and Temp2, so each year parameter
// is bound only when its text occurs; the person is always Temp1, and the set is named for the
// template.
TReportDataSet Load(const QString &sql, const QString &name, int personId, const QString &year)
{
    TQuery q(sql);
    if (sql.contains(QStringLiteral(":Temp0")))
        q.Param(QStringLiteral("Temp0"), year);
    q.Param(QStringLiteral("Temp1"), personId);
    if (sql.contains(QStringLiteral(":Temp2")))
        q.Param(QStringLiteral("Temp2"), year);
    q.Open();
    return TReportDataSet::FromQuery(name, q);
}

// Ratings and fulfilment coefficients are stored unrounded; the sheet shows them to two decimals,
// as the rating panel does.
TReportDataSet Rounded(TReportDataSet set)
{
    // Only non-null double or float values are replaced, so integers, texts and nulls pass
    // unchanged; for example 12.341 becomes 12.34.
    for (QVector<QVariant> &row : set.Rows)
        for (QVariant &v : row)
            if (!v.isNull() && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float))
                v = double(RoundTo2(v.toDouble()));
    return set;
}

// One definition per sheet window: the template folder is fixed, and the template, name and
// caption are taken from the window.
class TSheetDefinition : public TReportDefinition {
public:
    explicit TSheetDefinition(TSheetWindow window) : FWindow(window) {}
    QString Name() const override { return SheetWindowName(FWindow); }
    QString Caption() const override { return SheetCaption(FWindow); }
    QString TemplateFolder() const override { return QStringLiteral("Reports-FR"); }
    QString TemplateName() const override { return SheetTemplate(FWindow); }
    QList<TReportParam> Params() const override
    {
        return {YearParam(), {QStringLiteral("person"), QStringLiteral("ідентифікатор працівника (Person_ID)"), true}};
    }
    TReportData LoadData(const TReportParams &params) const override
    {
        bool ok = false;
        const QString text = params.value(QStringLiteral("person")).trimmed();
        // No person: the sheet's data sets, empty (what the template is checked against).
        const int person = text.isEmpty() ? -1 : text.toInt(&ok);
        // Only a non-empty text that is not an integer is refused; the year is passed on trimmed
        // and is not checked here.
        if (!text.isEmpty() && !ok)
            throw EKelvaroError(QStringLiteral("Параметр person: очікується ідентифікатор працівника (число)"));
        return LoadRatingSheet(FWindow, person, params.value(YearKey).trimmed());
    }

private:
    TSheetWindow FWindow;
};

// Registration goes through SheetDefinition, so the registry and other callers share the same
// cached instances.
const bool registered = [] {
    for (TSheetWindow w : {TSheetWindow::swPerson, TSheetWindow::swCafedra, TSheetWindow::swFacultet, TSheetWindow::swUniversity})
        TReportRegistry::Register(SheetDefinition(w));
    return true;
}();

} // namespace

// The braces fill TSheetNames in member order, which LoadRatingSheet reads as header, then each
// category's records and rating pair, then R and Rkaf; the four windows differ only in suffixes.
TSheetNames SheetNames(TSheetWindow window)
{
    const QString p = QStringLiteral("frxDBDataset_");
    switch (window) {
    case TSheetWindow::swPerson:
        return {p + "Q_Person1", p + "NAVMET_Per1", p + "NAVMET_Per2", p + "NAUINOV_Per1", p + "NAUINOV_Per2",
                p + "ORGVYX_Per1", p + "ORGVYX_Per2", p + "Rejtings", p + "Rkaf"};
    case TSheetWindow::swCafedra:
        return {p + "Q_Person2", p + "NAVMET_Caf1", p + "NAVMET_Caf2", p + "NAUINOV_Caf1", p + "NAUINOV_Caf2",
                p + "ORGVYX_Caf1", p + "ORGVYX_Caf2", p + "Rejtings_Caf", p + "Rkaf_Caf"};
    case TSheetWindow::swFacultet:
        return {p + "Q_Person3", p + "NAVMET_Fak1", p + "NAVMET_Fak2", p + "NAUINOV_Fak1", p + "NAUINOV_Fak2",
                p + "ORGVYX_Fak1", p + "ORGVYX_Fak2", p + "Rejtings_Fak", p + "Rkaf_Fak"};
    case TSheetWindow::swUniversity:
        return {p + "Q_Person4", p + "NAVMET_1", p + "NAVMET_2", p + "NAUINOV_1", p + "NAUINOV_2",
                p + "ORGVYX_1", p + "ORGVYX_2", p + "Rejtings1", p + "Rkaf1"};
    }
    // Reached only for a value outside the four windows, giving an empty result.
    return {};
}

QString SheetWindowName(TSheetWindow window)
{
    switch (window) {
    case TSheetWindow::swPerson: return QStringLiteral("TFormRejting_View_Person");
    case TSheetWindow::swCafedra: return QStringLiteral("TFormRejting_View_Cafedra");
    case TSheetWindow::swFacultet: return QStringLiteral("TFormRejting_View_Facultet");
    case TSheetWindow::swUniversity: return QStringLiteral("TFormViewRejting");
    }
    return {};
}

QString SheetCaption(TSheetWindow window)
{
    switch (window) {
    case TSheetWindow::swPerson: return QStringLiteral("Рейтинг-лист викладача");
    case TSheetWindow::swCafedra: return QStringLiteral("Рейтинг-лист НПП кафедри");
    case TSheetWindow::swFacultet: return QStringLiteral("Рейтинг-лист НПП факультету");
    case TSheetWindow::swUniversity: return QStringLiteral("Рейтинг-лист НПП  Велд \"Орнат\"");
    }
    return {};
}

QString SheetTemplate(TSheetWindow window)
{
    switch (window) {
    case TSheetWindow::swPerson: return QStringLiteral("Rejting_NORMS_Person2_1.fr3");
    case TSheetWindow::swCafedra: return QStringLiteral("Rejting_NORMS_Cafedra_1.fr3");
    case TSheetWindow::swFacultet: return QStringLiteral("Rejting_NORMS_Facultet_1.fr3");
    case TSheetWindow::swUniversity: return QStringLiteral("Rejting_NORMS_1.fr3");
    }
    return {};
}

TReportData LoadRatingSheet(TSheetWindow window, int personId, const QString &year)
{
    const TSheetNames n = SheetNames(window);
    TReportData data;
    // The sets go in a fixed order: header, then each category's records followed by its rounded
    // rating pair, then the rounded total and Rkaf sets. The record sets are not rounded, so their
    // Quantity and Time keep their text and stored form.
    data.DataSets << Load(sqlSheetHeader, n.Header, personId, year) << Load(sqlNavMet, n.NavMet, personId, year)
                  << Rounded(Load(sqlNavMetR, n.NavMetR, personId, year)) << Load(sqlNauiNov, n.NauiNov, personId, year)
                  << Rounded(Load(sqlNauiNovR, n.NauiNovR, personId, year)) << Load(sqlOrgVyx, n.OrgVyx, personId, year)
                  << Rounded(Load(sqlOrgVyxR, n.OrgVyxR, personId, year)) << Rounded(Load(sqlRejtings, n.Rejtings, personId, year))
                  << Rounded(Load(sqlRkaf, n.Rkaf, personId, year));
    // The year reaches the template twice, as the text of SheetYearObject and as the local
    // variable LTeachYear.
    data.Texts.insert(SheetYearObject, year);
    data.SetVariable(LocalCategory, QStringLiteral("LTeachYear"), year);
    return data;
}

TReportDefinitionPtr SheetDefinition(TSheetWindow window)
{
    // Like the list definitions, each window keeps one shared definition, created the first time
    // it is asked for.
    static QMap<int, TReportDefinitionPtr> cache;
    auto it = cache.find(int(window));
    if (it == cache.end())
        it = cache.insert(int(window), std::make_shared<TSheetDefinition>(window));
    return *it;
}
