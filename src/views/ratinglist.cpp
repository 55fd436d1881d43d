/*
 * Builds the statements, parameters and printed data for the rating lists of staff and of heads of
 * departments. Shape composes a statement from kind, page, scope, order and an institute flag, and
 * records which value each extra Temp parameter takes. During static initialisation every allowed
 * shape is stored in the statement catalogue under its Key. PrepareListQuery later fetches the
 * text by that key and rebuilds the shape only to learn the parameter order. The rest supplies age
 * bands, post kinds, code and id lookups, grid columns, template names, and parsing of page, scope
 * and order names.
 */
#include "ratinglist.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"

namespace {

// The values a list binds, in the order of its Temp parameters after Temp0 and Temp1 (the year).
enum class TSlot { sYear, sSubdivision, sCodeT, sCodePT, sCodeSD, sLow, sHigh };

// Slots[i] names the value that :Temp(i+2) binds in Text.
struct TListShape {
    QString Text;
    QList<TSlot> Slots; // Temp2, Temp3, ...
};

// These are the columns after the rank expression. :Temp0 is the year that GetYearAtEndOfTeachYear
// uses to compute the age column DATA.
const QString kSelect = QStringLiteral(
    " as rank, PERSON.Surname + ' ' + PERSON.Name+ ' ' + PERSON.Patronymic AS FIO,"
    " PERSON.Surname + ' ' + CAST(PERSON.Name as varchar(1))+ '.' + CAST(PERSON.Patronymic as varchar(1))+'.' AS FIO2,"
    " DOSU_1.__SPA, DOSU_1.__SP, STAVKA.Stavka_name,"
    " (case when (DPPU_1.__STPP is null) then '' else DPPU_1.__STPP end)+ (case when (DPPU_2.__SPPP is null) then ''"
    " else DPPU_2.__SPPP end)+ (case when (DPPU_3.__SSDP is null) then '' else DPPU_3.__SSDP end) as POSADA,"
    " dbo.GetYearAtEndOfTeachYear(PERSON.Birth_date, :Temp0) as DATA,"
    " REJTING_NPP.R_n_m, REJTING_NPP.R_n_i, REJTING_NPP.R_o_v,");

// Staff lists start from PERSON. Heads lists start from DPPU_2 and add an inner join on
// REJTING_ZAVKAF, so a person appears in them only with a row there. DOSU_2 is joined in faculty
// and department scope and for the institute filter.
QString Sources(TListKind kind, bool withDosu2)
{
    const QString dosu2 = withDosu2 ? QStringLiteral(" INNER JOIN DOSU_2 ON DOSU_1.ID_SP = DOSU_2.ID_SP") : QString();
    if (kind == TListKind::lkStaff)
        return QStringLiteral(" FROM PERSON INNER JOIN REJTING_NPP ON PERSON.Person_ID = REJTING_NPP.Id_Person"
                              " INNER JOIN POSADA ON PERSON.Person_ID = POSADA.Person_ID"
                              " INNER JOIN STAVKA ON POSADA.Id_Stavka = STAVKA.Stavka_ID"
                              " INNER JOIN DOSU_1 ON POSADA.DOSU_1_ID_SP = DOSU_1.ID_SP")
            + dosu2
            + QStringLiteral(" INNER JOIN DPPU_1 ON POSADA.Id_DPPU_1 = DPPU_1.Id_DPPU_1"
                             " INNER JOIN DPPU_2 ON POSADA.Id_DPPU_2 = DPPU_2.Id_DPPU_2"
                             " INNER JOIN DPPU_3 ON POSADA.Id_DPPU_3 = DPPU_3.Id_DPPU_3");
    return QStringLiteral(" FROM DPPU_2 INNER JOIN POSADA ON DPPU_2.Id_DPPU_2 = POSADA.Id_DPPU_2"
                          " INNER JOIN DPPU_1 ON POSADA.Id_DPPU_1 = DPPU_1.Id_DPPU_1"
                          " INNER JOIN DPPU_3 ON POSADA.Id_DPPU_3 = DPPU_3.Id_DPPU_3"
                          " INNER JOIN DOSU_1 ON POSADA.DOSU_1_ID_SP = DOSU_1.ID_SP")
        + dosu2
        + QStringLiteral(" INNER JOIN STAVKA ON POSADA.Id_Stavka = STAVKA.Stavka_ID"
                         " INNER JOIN PERSON ON POSADA.Person_ID = PERSON.Person_ID"
                         " INNER JOIN REJTING_NPP ON PERSON.Person_ID = REJTING_NPP.Id_Person"
                         " INNER JOIN REJTING_ZAVKAF ON PERSON.Person_ID = REJTING_ZAVKAF.Id_Person");
}

TListShape Shape(TListKind kind, TListPage page, TListScope scope, TListOrder order, bool withInstitute)
{
    const bool university = scope == TListScope::lsUniversity;
    const bool heads = kind == TListKind::lkHeads;
    TListShape s;
    QStringList conditions;
    // Heads lists match REJTING_NPP's year exactly and require post code 134 and a positive head
    // rating. Staff lists match the year with Like and require a positive R.
    if (heads)
        conditions << QStringLiteral("(REJTING_NPP.Teach_years = :Temp1)") << QStringLiteral("(DPPU_2.CodePTPPU = 134)")
                   << QStringLiteral("(REJTING_ZAVKAF.R_zavkaf > 0)") << QStringLiteral("(POSADA.Actuality = 0)");
    else
        conditions << QStringLiteral("(REJTING_NPP.Teach_years Like :Temp1)") << QStringLiteral("(REJTING_NPP.R > 0)")
                   << QStringLiteral("(POSADA.Actuality = 0)");
    // add appends the slot before numbering, so "#" becomes that slot's Temp number; the first
    // slot gets :Temp2.
    auto add = [&](const QString &text, TSlot slot) {
        s.Slots << slot;
        conditions << QString(text).replace(QStringLiteral("#"), QStringLiteral(":Temp%1").arg(s.Slots.size() + 1));
    };
    auto subdivision = [&] {
        if (scope == TListScope::lsDepartment)
            add(QStringLiteral("(DOSU_1.ID_SP Like #)"), TSlot::sSubdivision);
        else if (scope == TListScope::lsFaculty)
            add(QStringLiteral("(DOSU_2.ID_SPP Like #)"), TSlot::sSubdivision);
    };
    auto selection = [&] {
        if (page == TListPage::lpPost) {
            add(QStringLiteral("(DPPU_1.CODET_PPU Like #)"), TSlot::sCodeT);
            add(QStringLiteral("(DPPU_2.CODEPTPPU Like #)"), TSlot::sCodePT);
            add(QStringLiteral("(DPPU_3.Code__SDPU Like #)"), TSlot::sCodeSD);
        } else if (page == TListPage::lpAge) {
            // The age range takes two slots at once, numbered from the size after both are
            // appended. If a department subdivision already holds slot 0, the range binds :Temp3
            // and :Temp4.
            s.Slots << TSlot::sLow << TSlot::sHigh;
            conditions << QStringLiteral("(year(getdate()) - year(PERSON.Birth_date) between :Temp%1 and :Temp%2)")
                              .arg(s.Slots.size())
                              .arg(s.Slots.size() + 1);
        }
    };
    // The call order fixes the Temp numbers and must match Slots: subdivision, then post or age,
    // then the heads' year, then the institute.
    if (!university)
        subdivision();
    selection();
    if (heads) {
        // Only the heads' post list of a faculty compares REJTING_ZAVKAF's year with "="; every
        // other heads list uses Like.
        const bool equal = page == TListPage::lpPost && scope == TListScope::lsFaculty;
        add(equal ? QStringLiteral("(REJTING_ZAVKAF.Teach_years = #)") : QStringLiteral("(REJTING_ZAVKAF.Teach_years Like #)"),
            TSlot::sYear);
    }
    // The institute filter exists only in university scope and binds the same request value as a
    // subdivision.
    if (university && withInstitute)
        add(heads && page == TListPage::lpPost ? QStringLiteral("(DOSU_2.ID_INST = #)") : QStringLiteral("(DOSU_2.ID_INST Like #)"),
            TSlot::sSubdivision);
    // Both kinds alias the rating as R, so the R column in ListColumns fits either list.
    const QString rating = heads ? QStringLiteral(" REJTING_ZAVKAF.R_zavkaf as R, REJTING_ZAVKAF.Teach_years")
                                 : QStringLiteral(" REJTING_NPP.R, REJTING_NPP.Teach_years");
    s.Text = QStringLiteral("SELECT ") + RankExpression(kind, page, scope, order) + kSelect + rating
        + Sources(kind, !university || withInstitute) + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" and "))
        // The grid shows the list in rank order; ties keep the server's order.
        + QStringLiteral(" ORDER BY rank");
    return s;
}

// Builds the catalogue key for a shape. Staff, general page, university, rating order with the
// institute filter gives "Views.StaffList.General.University.Institute.Rating". The arrays are
// indexed by enum value, so their order must follow the enums.
QString Key(TListKind kind, TListPage page, TListScope scope, TListOrder order, bool withInstitute)
{
    static const char *pages[] = {"General", "Post", "Age"};
    static const char *scopes[] = {"University", "Faculty", "Department"};
    static const char *orders[] = {"None", "Surname", "Rating"};
    return QStringLiteral("Views.%1.%2.%3%4.%5")
        .arg(kind == TListKind::lkStaff ? QStringLiteral("StaffList") : QStringLiteral("HeadList"))
        .arg(QLatin1String(pages[int(page)]), QLatin1String(scopes[int(scope)]))
        .arg(withInstitute && scope == TListScope::lsUniversity ? QStringLiteral(".Institute") : QString())
        .arg(QLatin1String(orders[int(order)]));
}

// Every shape a list can take is in the statement catalogue.
const bool registered = [] {
    for (TListKind kind : {TListKind::lkStaff, TListKind::lkHeads})
        for (TListPage page : {TListPage::lpGeneral, TListPage::lpPost, TListPage::lpAge})
            for (TListScope scope : {TListScope::lsUniversity, TListScope::lsFaculty, TListScope::lsDepartment}) {
                // Heads lists have no department scope, so no statement is registered for it.
                if (kind == TListKind::lkHeads && scope == TListScope::lsDepartment)
                    continue;
                for (TListOrder order : {TListOrder::loNone, TListOrder::loSurname, TListOrder::loRating})
                    for (bool inst : {false, true}) {
                        // The institute variant exists only for the university. The loops register
                        // 36 staff and 27 heads statements, 63 in all.
                        if (inst && scope != TListScope::lsUniversity)
                            continue;
                        TStatementCatalogue::Register(Key(kind, page, scope, order, inst),
                                                      Shape(kind, page, scope, order, inst).Text);
                    }
            }
    return true;
}();

// Finds a post's three codes by its three names across every combination of DPPU_1, DPPU_2 and
// DPPU_3. The third name of row −1 compares as empty text.
const QString &sqlPostCodes = KELVARO_SQL(
    "Views.RatingList.PostCodes",
    "SELECT     DPPU_1.CodeT_PPU,DPPU_2.CodePTPPU,DPPU_3.Code__SDPU,"
    "DPPU_1.CodeT_PPU + ' ' + DPPU_2.CodePTPPU + ' ' + DPPU_3.Code__SDPU AS KOD"
    " FROM DPPU_1 CROSS JOIN DPPU_2 CROSS JOIN DPPU_3 WHERE (DPPU_1.T_PPU = :Temp1) and"
    " (DPPU_2.PTPPU = :Temp2) and ((CASE WHEN DPPU_3.Id_DPPU_3 = -1 THEN '' ELSE DPPU_3.__SDPU END) = :Temp3)");

// Bound and compared with "=": a name is a value, not a pattern (apostrophes, "_" and "%" are common).
const QString &sqlSubdivisionByName =
    KELVARO_SQL("Views.RatingList.SubdivisionByName", " SELECT DOSU_1.ID_SP FROM  DOSU_1 WHERE DOSU_1.__SP = :Temp1");

} // namespace

// Band 20..29, for example, reads "20...29 років".
QString TAge::ToString() const
{
    return QStringLiteral("%1...%2 років").arg(FLowAge).arg(FHighAge);
}

const QList<TAge> &AgeBands()
{
    // Built once: seven bands from 20...29 up to 80...89.
    static const QList<TAge> bands = [] {
        QList<TAge> list;
        for (int low = 20; low < 89; low += 10)
            list << TAge(low, low + 9);
        return list;
    }();
    return bands;
}

const TAge &AgeBand(int index)
{
    // An index outside 0..6 throws EKelvaroError.
    if (index < 0 || index >= AgeBands().size())
        throw EKelvaroError(QStringLiteral("Индекс выходит за диапазон значений"));
    return AgeBands().at(index);
}

const QList<TPostKind> &PostKinds(TListKind kind)
{
    // Built once: fifteen staff kinds, the three posts in each of the three employment types, then
    // senior lecturer and assistant in each type.
    static const QList<TPostKind> staff = [] {
        const QString shtat = QStringLiteral("Штатний"), inner = QStringLiteral("Сумісник (внутрішній)"),
                      outer = QStringLiteral("Сумісник (зовнішній)");
        QList<TPostKind> list;
        for (const QString &post : {QStringLiteral("завідувач кафедри"), QStringLiteral("професор"), QStringLiteral("доцент")})
            for (const QString &type : {shtat, inner, outer})
                list << TPostKind{type + QStringLiteral(", ") + post, type, post, QString()};
        list << TPostKind{QStringLiteral("Штатний,  викладач, старший"), shtat, QStringLiteral("викладач"), QStringLiteral("старший")}
             << TPostKind{QStringLiteral("Сумісник (внутрішній), викладач, старший"), inner, QStringLiteral("викладач"),
                          QStringLiteral("старший")}
             << TPostKind{QStringLiteral("Сумісник (зовнішній), викладач, старший"), outer, QStringLiteral("викладач"),
                          QStringLiteral("старший")}
             << TPostKind{QStringLiteral("Штатний,  асистент"), shtat, QStringLiteral("асистент"), QString()}
             << TPostKind{QStringLiteral("Сумісник (внутрішній), асистент"), inner, QStringLiteral("асистент"), QString()}
             << TPostKind{QStringLiteral("Сумісник (зовнішній), асистент"), outer, QStringLiteral("асистент"), QString()};
        return list;
    }();
    // Because the loop above has the post outermost, the first three kinds are the
    // head-of-department post in each employment type.
    static const QList<TPostKind> heads = staff.mid(0, 3);
    return kind == TListKind::lkStaff ? staff : heads;
}

TPostCodes LookupPostCodes(const TPostKind &kind)
{
    TQuery q(sqlPostCodes);
    q.Param(QStringLiteral("Temp1"), kind.T_PPU);
    q.Param(QStringLiteral("Temp2"), kind.PTPPU);
    // An empty text, not NULL: a kind without a third part matches the "not defined" row's ''.
    q.Param(QStringLiteral("Temp3"), kind.SDPU.isNull() ? QStringLiteral("") : kind.SDPU);
    q.Open();
    TPostCodes codes;
    // With no matching row, Found stays false and the three codes stay empty.
    if (q.Eof())
        return codes;
    codes.CodeT_PPU = q.FieldByName(QStringLiteral("CodeT_PPU")).toString();
    codes.CodePTPPU = q.FieldByName(QStringLiteral("CodePTPPU")).toString();
    codes.Code__SDPU = q.FieldByName(QStringLiteral("Code__SDPU")).toString();
    codes.Found = true;
    return codes;
}

QString LookupSubdivisionId(const QString &name)
{
    TQuery q(sqlSubdivisionByName);
    q.Param(QStringLiteral("Temp1"), name);
    q.Open();
    // An empty result means no subdivision has that exact name. If several have it, the first
    // row's id is returned.
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("ID_SP")).toString();
}

QString RankExpression(TListKind kind, TListPage page, TListScope scope, TListOrder order)
{
    // Heads lists ignore page and scope and rank only by the chosen order.
    if (kind == TListKind::lkHeads) {
        switch (order) {
        case TListOrder::loNone: return QStringLiteral("rank() over(order by PERSON.Person_ID)");
        case TListOrder::loSurname: return QStringLiteral("rank() over(order by PERSON.Surname)");
        case TListOrder::loRating: return QStringLiteral("rank() over(order by REJTING_ZAVKAF.R_zavkaf DESC)");
        }
    }
    // Department age lists swap tie-breakers. With no order they rank by Person_ID, name and
    // patronymic; sorted by surname they rank by surname alone.
    const bool ageDepartment = page == TListPage::lpAge && scope == TListScope::lsDepartment;
    switch (order) {
    case TListOrder::loNone:
        return ageDepartment ? QStringLiteral("rank() over(order by PERSON.Person_ID,PERSON.Name,PERSON.Patronymic)")
                             : QStringLiteral("rank() over(order by PERSON.Person_ID)");
    case TListOrder::loSurname:
        return ageDepartment ? QStringLiteral("rank() over(order by PERSON.Surname)")
                             : QStringLiteral("rank() over(order by PERSON.Surname,PERSON.Name,PERSON.Patronymic)");
    case TListOrder::loRating:
        // The age list of a faculty ranks ascending: the lowest rating has number 1.
        return page == TListPage::lpAge && scope == TListScope::lsFaculty
            ? QStringLiteral("rank() over(order by REJTING_NPP.R)")
            : QStringLiteral("rank() over(order by REJTING_NPP.R DESC)");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString ListStatement(TListKind kind, TListPage page, TListScope scope, TListOrder order, bool withInstitute)
{
    return TStatementCatalogue::Find(Key(kind, page, scope, order, withInstitute));
}

void PrepareListQuery(TQuery &query, const TListRequest &r)
{
    // In university scope, a non-empty SubdivisionID selects the institute variant and is bound as
    // its value.
    const bool withInstitute = r.Scope == TListScope::lsUniversity && !r.SubdivisionID.isEmpty();
    const TListShape shape = Shape(r.Kind, r.Page, r.Scope, r.Order, withInstitute);
    // The query is closed and its parameters cleared before the text changes, so nothing from a
    // previous list stays bound.
    query.Close();
    query.ClearParams();
    query.SetSQL(ListStatement(r.Kind, r.Page, r.Scope, r.Order, withInstitute));
    // The year is bound twice: Temp0 feeds the age column and Temp1 the year condition.
    query.Param(QStringLiteral("Temp0"), r.Year);
    query.Param(QStringLiteral("Temp1"), r.Year);
    for (int i = 0; i < shape.Slots.size(); ++i) {
        QVariant v;
        switch (shape.Slots.at(i)) {
        case TSlot::sYear: v = r.Year; break;
        case TSlot::sSubdivision: v = r.SubdivisionID; break;
        case TSlot::sCodeT: v = r.Post.CodeT_PPU; break;
        case TSlot::sCodePT: v = r.Post.CodePTPPU; break;
        case TSlot::sCodeSD: v = r.Post.Code__SDPU; break;
        case TSlot::sLow: v = r.LowAge; break;
        case TSlot::sHigh: v = r.HighAge; break;
        }
        // Slot i binds :Temp(i+2), matching Shape's numbering. The heads' post list of a faculty
        // binds the subdivision, three codes and the year to Temp2 through Temp6.
        query.Param(QStringLiteral("Temp%1").arg(i + 2), v);
    }
}

// This order sets the columns of both the grid and the frGrid data set.
const QList<TListColumn> &ListColumns()
{
    static const QList<TListColumn> columns = {
        {QStringLiteral("rank"), QStringLiteral("№"), true},
        {QStringLiteral("FIO"), QStringLiteral("ПІБ"), false},
        {QStringLiteral("__SPA"), QStringLiteral("Кафедра"), false},
        {QStringLiteral("POSADA"), QStringLiteral("Посада"), false},
        {QStringLiteral("DATA"), QStringLiteral("Вік"), true},
        {QStringLiteral("R_n_m"), QStringLiteral("R(н-м)"), true},
        {QStringLiteral("R_n_i"), QStringLiteral("R(н-і)"), true},
        {QStringLiteral("R_o_v"), QStringLiteral("R(о-в)"), true},
        {QStringLiteral("R"), QStringLiteral("R-рейтинг"), true},
    };
    return columns;
}

TListNames ListNames(TListKind kind, TListPage page, TListScope scope)
{
    const bool zk = kind == TListKind::lkHeads;
    // Heads templates carry a _ZK suffix, so the heads' general university list prints with
    // "All_instytute_ZK.fr3".
    auto t = [zk](const char *name) { return QString::fromLatin1(name) + (zk ? QStringLiteral("_ZK.fr3") : QStringLiteral(".fr3")); };
    switch (page) {
    case TListPage::lpGeneral:
        switch (scope) {
        case TListScope::lsUniversity: return {"BitBtn6", "ADOQuery3", "DBGrid3", "Edit15", "BitBtn18", "BitBtn28", "BitBtn29", t("All_instytute")};
        case TListScope::lsFaculty: return {"BitBtn4", "ADOQuery2", "DBGrid2", "Edit2", "BitBtn17", "BitBtn27", "BitBtn30", t("All_fakul")};
        case TListScope::lsDepartment: return {"BitBtn3", "ADOQuery1", "DBGrid1", "Edit6", "BitBtn16", "BitBtn25", "BitBtn26", t("All_kafedra")};
        }
        break;
    case TListPage::lpPost:
        switch (scope) {
        case TListScope::lsUniversity: return {"BitBtn5", "ADOQuery4", "DBGrid4", "Edit17", "BitBtn19", "BitBtn31", "BitBtn34", t("POSADA_instytute")};
        case TListScope::lsFaculty: return {"BitBtn8", "ADOQuery5", "DBGrid5", "Edit4", "BitBtn20", "BitBtn32", "BitBtn35", t("posada_fakul")};
        case TListScope::lsDepartment: return {"BitBtn10", "ADOQuery6", "DBGrid6", "Edit8", "BitBtn21", "BitBtn33", "BitBtn36", t("posada_kafedra")};
        }
        break;
    case TListPage::lpAge:
        switch (scope) {
        case TListScope::lsUniversity: return {"BitBtn11", "ADOQuery7", "DBGrid7", "Edit19", "BitBtn22", "BitBtn37", "BitBtn42", t("vik_instytute")};
        case TListScope::lsFaculty: return {"BitBtn12", "ADOQuery8", "DBGrid8", "Edit10", "BitBtn23", "BitBtn38", "BitBtn41", t("vik_fakul")};
        case TListScope::lsDepartment: return {"BitBtn14", "ADOQuery9", "DBGrid9", "Edit12", "BitBtn24", "BitBtn39", "BitBtn40", t("vik_kafedra")};
        }
        break;
    }
    return {};
}

QString ListTemplateFolder(TListKind kind)
{
    return kind == TListKind::lkStaff ? QStringLiteral("Reports-FR\\Rejting_list") : QStringLiteral("Reports-FR\\Rejting_list_ZK");
}

// Builds two data sets: frGrid with ListColumns' fields in order, and the whole query under "fr"
// plus the list's query name, such as "frADOQuery3" for the general university list.
TReportData ListReportData(const TListRequest &request, const TQuery &q)
{
    TReportData data;
    TReportDataSet grid;
    grid.Name = QStringLiteral("frGrid");
    for (const TListColumn &c : ListColumns()) {
        grid.Fields << c.Field;
        grid.Captions << c.Caption;
    }
    QList<int> columns;
    for (const TListColumn &c : ListColumns())
        columns << q.FieldIndex(c.Field);
    for (int r = 0; r < q.RecordCount(); ++r) {
        QVector<QVariant> row;
        // A field the query lacks becomes a null value in its column instead of an error.
        for (int c : columns)
            row << (c < 0 ? QVariant() : q.Value(r, c));
        grid.Rows << row;
    }
    data.DataSets << grid;
    const TListNames names = ListNames(request.Kind, request.Page, request.Scope);
    data.DataSets << TReportDataSet::FromQuery(QStringLiteral("fr") + QString::fromLatin1(names.Query), q);
    data.SetVariable(LocalCategory, QStringLiteral("LTeachYear"), request.Year);
    return data;
}

// Ignores case and surrounding spaces, and the names follow enum order. An unknown name returns
// false and leaves *page untouched.
bool ParseListPage(const QString &text, TListPage *page)
{
    static const QStringList names = {QStringLiteral("general"), QStringLiteral("post"), QStringLiteral("age")};
    const int i = names.indexOf(text.trimmed().toLower());
    if (i < 0)
        return false;
    *page = TListPage(i);
    return true;
}

bool ParseListScope(const QString &text, TListScope *scope)
{
    // Accepts "university", "faculty" or "department" in any case; any other name leaves *scope
    // untouched.
    static const QStringList names = {QStringLiteral("university"), QStringLiteral("faculty"), QStringLiteral("department")};
    const int i = names.indexOf(text.trimmed().toLower());
    if (i < 0)
        return false;
    *scope = TListScope(i);
    return true;
}

bool ParseListOrder(const QString &text, TListOrder *order)
{
    // Accepts "none", "surname" or "rating" in any case; any other name leaves *order untouched.
    static const QStringList names = {QStringLiteral("none"), QStringLiteral("surname"), QStringLiteral("rating")};
    const int i = names.indexOf(text.trimmed().toLower());
    if (i < 0)
        return false;
    *order = TListOrder(i);
    return true;
}

QString ListPageCaption(TListPage page)
{
    switch (page) {
    case TListPage::lpGeneral: return QStringLiteral("Загальний");
    case TListPage::lpPost: return QStringLiteral("По посадах");
    case TListPage::lpAge: return QStringLiteral("По віку");
    }
    return {};
}

QString ListScopeCaption(TListScope scope)
{
    switch (scope) {
    case TListScope::lsUniversity: return QStringLiteral("Університет (Інститут)");
    case TListScope::lsFaculty: return QStringLiteral("Факультет");
    case TListScope::lsDepartment: return QStringLiteral("Кафедра");
    }
    return {};
}
