/*
 * Loads the bars of the rating histograms, reads subdivision names, splits bars into pages and
 * renders them as SVG. LoadHistogram picks one of five statements by kind and binds the year, plus
 * the subdivision for the kinds that need it. It then reads one label column and one value column
 * per row. THistogramPager keeps the whole list and hands out 30-bar pages numbered by their place
 * in it. HistogramSvg draws whatever list it is given, and the subdivision lookups share
 * OneSubdivision.
 */
#include "histogramdata.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "ui/formats.h"
#include <algorithm>

namespace {
// This is the shared head of the three person statements. Each row is a person with a positive
// rating for year :Temp1 on a post row with Actuality 0, labelled by full name plus the department
// abbreviation in brackets. Each kind appends its own filter and the descending rating order.
#define KELVARO_PERSON_BARS                                                                                          \
    "SELECT PERSON.Surname + ' ' + PERSON.Name + ' ' + PERSON.Patronymic + ' ' + '(' + DOSU_1.__SPA + ')' AS FIO, " \
    "DOSU_1.__SP, DOSU_2.ID_SP, DOSU_2.ID_SPP, POSADA.DOSU_1_ID_SP, POSADA.Id_Stavka, REJTING_NPP.Teach_years, "   \
    "REJTING_NPP.R FROM PERSON INNER JOIN POSADA ON POSADA.Person_ID = PERSON.Person_ID "                          \
    "INNER JOIN DOSU_1 ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP "                                                     \
    "INNER JOIN REJTING_NPP ON REJTING_NPP.Id_Person = PERSON.Person_ID "                                          \
    "INNER JOIN DOSU_2 ON DOSU_2.ID_SP = DOSU_1.ID_SP "                                                            \
    "WHERE (REJTING_NPP.Teach_years = :Temp1) and (REJTING_NPP.R > 0) AND (POSADA.Actuality = 0) "

const QString &sqlUniversity = KELVARO_SQL("Histogram.University", KELVARO_PERSON_BARS "ORDER BY REJTING_NPP.R DESC");
// Faculty bars filter on DOSU_2.ID_SPP and department bars on DOSU_1.ID_SP; both bind the
// subdivision as :Temp2.
const QString &sqlFaculty =
    KELVARO_SQL("Histogram.Faculty", KELVARO_PERSON_BARS "AND (DOSU_2.ID_SPP = :Temp2) ORDER BY REJTING_NPP.R DESC");
const QString &sqlDepartment =
    KELVARO_SQL("Histogram.Department", KELVARO_PERSON_BARS "AND (DOSU_1.ID_SP = :Temp2) ORDER BY REJTING_NPP.R DESC");
// Each bar is a faculty or institute (a subdivision below the top-level 1 or 2): the average of its
// departments' ratings, one decimal.
const QString &sqlFacultyAverages = KELVARO_SQL(
    "Histogram.FacultyAverages",
    "SELECT ROUND(AVG(rejting_kafedr.rejting), 1) AS r, dosu_1.__sp FROM rejting_kafedr "
    "INNER JOIN dosu_2 ON dosu_2.id_sp = rejting_kafedr.id_spp "
    "INNER JOIN dosu_2 faculty ON faculty.id_sp = dosu_2.id_spp "
    "INNER JOIN dosu_1 ON dosu_1.id_sp = faculty.id_sp "
    "WHERE ((faculty.id_spp = 2) OR (faculty.id_spp = 1)) AND (rejting_kafedr.Teach_years = :temp) "
    "GROUP BY dosu_1.__sp ORDER BY r");
// Every post row of a department's members counts, current or not.
const QString &sqlDepartmentAverages = KELVARO_SQL(
    "Histogram.DepartmentAverages",
    "SELECT ROUND(AVG(REJTING_NPP.R), 1) AS rejting, SUM(REJTING_NPP.R) AS total, DOSU_1.__SP AS kafedra "
    "FROM DOSU_1 INNER JOIN DOSU_2 ON DOSU_2.ID_SP = DOSU_1.ID_SP "
    "INNER JOIN POSADA ON POSADA.DOSU_1_ID_SP = DOSU_1.ID_SP "
    "INNER JOIN PERSON ON PERSON.Person_ID = POSADA.Person_ID "
    "INNER JOIN REJTING_NPP ON REJTING_NPP.Id_Person = PERSON.Person_ID "
    "WHERE (DOSU_2.ID_SPP = :temp) AND (REJTING_NPP.Teach_years = :temp2) GROUP BY DOSU_1.__SP ORDER BY rejting");
const QString &sqlSubdivision =
    KELVARO_SQL("Histogram.Subdivision", " SELECT ID_SP, __SP, __SPA from DOSU_1 where ID_SP = :Temp1");
const QString &sqlParent = KELVARO_SQL(
    "Histogram.Parent",
    "SELECT DOSU_1.ID_SP, DOSU_1.__SP, DOSU_1.__SPA FROM DOSU_2 INNER JOIN DOSU_1 ON DOSU_1.ID_SP = DOSU_2.ID_SPP "
    "WHERE DOSU_2.ID_SP = :Temp1");
const QString &sqlDepartments = KELVARO_SQL(
    "Histogram.Departments",
    "SELECT DOSU_1.ID_SP, DOSU_1.__SP, DOSU_1.__SPA FROM DOSU_1 INNER JOIN DOSU_2 ON DOSU_1.ID_SP = DOSU_2.ID_SP "
    "WHERE (DOSU_2.ID_SPP = :Temp1) AND DOSU_1.Topicality = 0 ORDER BY DOSU_1.__SP");

// Reads only the first row. An empty result gives no value, so callers can tell a missing id from
// a blank name.
std::optional<TSubdivisionName> OneSubdivision(const QString &sql, int id)
{
    TQuery q(sql);
    q.Param(QStringLiteral("Temp1"), id).Open();
    if (q.IsEmpty())
        return std::nullopt;
    return TSubdivisionName{q.Field(0).toInt(), q.Field(1).toString(), q.Field(2).toString()};
}

// Labels and titles are escaped, so names containing "<" or "&" keep the SVG well-formed.
QString Escaped(const QString &s)
{
    return s.toHtmlEscaped();
}
} // namespace

// Of the two average kinds, only the departments' averages need a subdivision; the faculty
// averages cover every faculty for the year.
bool NeedsSubdivision(THistogramKind kind)
{
    return kind == THistogramKind::hkFaculty || kind == THistogramKind::hkDepartment
        || kind == THistogramKind::hkDepartmentAverages;
}

QList<THistogramBar> LoadHistogram(THistogramKind kind, const QString &year, int subdivisionId)
{
    TQuery q;
    // The person statements name their columns FIO and R. The average statements use their own
    // aliases, set in the switch below.
    QString label = QStringLiteral("FIO"), value = QStringLiteral("R");
    switch (kind) {
    case THistogramKind::hkUniversity: q.SetSQL(sqlUniversity); break;
    case THistogramKind::hkFaculty: q.SetSQL(sqlFaculty); break;
    case THistogramKind::hkDepartment: q.SetSQL(sqlDepartment); break;
    case THistogramKind::hkFacultyAverages:
        q.SetSQL(sqlFacultyAverages);
        label = QStringLiteral("__sp");
        value = QStringLiteral("r");
        break;
    case THistogramKind::hkDepartmentAverages:
        q.SetSQL(sqlDepartmentAverages);
        label = QStringLiteral("kafedra");
        value = QStringLiteral("rejting");
        break;
    }
    // Parameter names follow each statement. The average statements use lower-case temp and temp2,
    // with the subdivision first for department averages. The person statements bind the year as
    // Temp1 and, except for the university, the subdivision as Temp2.
    if (kind == THistogramKind::hkFacultyAverages) {
        q.Param(QStringLiteral("temp"), year);
    } else if (kind == THistogramKind::hkDepartmentAverages) {
        q.Param(QStringLiteral("temp"), subdivisionId).Param(QStringLiteral("temp2"), year);
    } else {
        q.Param(QStringLiteral("Temp1"), year);
        if (kind != THistogramKind::hkUniversity)
            q.Param(QStringLiteral("Temp2"), subdivisionId);
    }
    q.Open();
    QList<THistogramBar> bars;
    // Rows keep the statement's order: descending rating for persons and ascending averages for
    // the average kinds.
    for (; !q.Eof(); q.Next())
        bars << THistogramBar{q.FieldByName(label).toString(), q.FieldByName(value).toDouble()};
    return bars;
}

std::optional<TSubdivisionName> ReadSubdivision(int id)
{
    return OneSubdivision(sqlSubdivision, id);
}

std::optional<TSubdivisionName> ParentSubdivision(int id)
{
    return OneSubdivision(sqlParent, id);
}

// Lists only the rows with Topicality 0, sorted by name.
QList<TSubdivisionName> DepartmentsOf(int facultyId)
{
    TQuery q(sqlDepartments);
    q.Param(QStringLiteral("Temp1"), facultyId).Open();
    QList<TSubdivisionName> list;
    for (; !q.Eof(); q.Next())
        list << TSubdivisionName{q.Field(0).toInt(), q.Field(1).toString(), q.Field(2).toString()};
    return list;
}

QString HistogramTitle(THistogramKind kind, const QString &abbreviation)
{
    // The average kinds fall to default and get an empty title. The abbreviation is used only for
    // a faculty or a department.
    switch (kind) {
    case THistogramKind::hkUniversity:
        return QStringLiteral("Гістограма рейтингу науково-педагогічного персоналу Велд \"Орнат\"");
    case THistogramKind::hkFaculty:
    case THistogramKind::hkDepartment:
        return QStringLiteral("Гістограма рейтингу науково-педагогічного персоналу Орнат ім. Ярвеня Ванторого на ")
            + abbreviation;
    default:
        return {};
    }
}

void THistogramPager::SetBars(QList<THistogramBar> bars)
{
    // Every new list starts on the first page, so the page index stays in range.
    FBars = std::move(bars);
    FPage = 0;
}

int THistogramPager::PageCount() const
{
    // Rounds up and never gives zero. For example, 61 bars give (61 + 29) / 30 = 3 pages, and an
    // empty list still has one page.
    return std::max<int>(1, (FBars.size() + PageSize - 1) / PageSize);
}

bool THistogramPager::Next()
{
    // Stops on the last page. With 61 bars, Next from index 2 returns false and stays there.
    if (FPage + 1 >= PageCount())
        return false;
    ++FPage;
    return true;
}

bool THistogramPager::Prev()
{
    if (FPage == 0)
        return false;
    --FPage;
    return true;
}

QList<THistogramBar> THistogramPager::PageBars() const
{
    QList<THistogramBar> page;
    // Takes the indices from FPage * 30 up to the smaller of the list size and the next page's
    // start. With 61 bars and FPage 2, only index 60 is taken, labelled "61. ...".
    for (int i = FPage * PageSize; i < std::min<int>(FBars.size(), (FPage + 1) * PageSize); ++i)
        page << THistogramBar{QString::number(i + 1) + QStringLiteral(". ") + FBars[i].Label, FBars[i].Value};
    return page;
}

QString THistogramPager::PageLabel() const
{
    return QString::number(FPage + 1) + QStringLiteral(" сторінка  ");
}

QString HistogramSvg(const QString &title, const QList<THistogramBar> &bars)
{
    // Sizes are in pixels: a 50-pixel band for a title (20 without one), 22 per bar, a 380-pixel
    // label column and 70 for the value text.
    const int width = 1000, rowH = 22, top = title.isEmpty() ? 20 : 50, labelW = 380, valueW = 70;
    // At least one row is reserved, so an empty list still gives a valid document. For example, 30
    // bars with a title give 50 + 660 + 20 = 730.
    const int height = top + rowH * std::max<int>(1, bars.size()) + 20;
    double max = 0;
    for (const THistogramBar &b : bars)
        max = std::max(max, b.Value);
    // The largest value fills the bar area. When no value is positive, max becomes 1, so the
    // division below never divides by zero and every bar has zero width.
    if (max <= 0)
        max = 1;
    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                          "font-family=\"sans-serif\" font-size=\"12\">\n"
                          "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n")
               .arg(width)
               .arg(height);
    if (!title.isEmpty())
        svg += QStringLiteral("<text x=\"%1\" y=\"28\" text-anchor=\"middle\" font-size=\"15\">%2</text>\n")
                   .arg(width / 2)
                   .arg(Escaped(title));
    // This leaves 1000 − 380 − 70 − 20 = 530 pixels for bars; a bar at half the largest value is
    // 265 wide.
    const int barArea = width - labelW - valueW - 20;
    for (int i = 0; i < bars.size(); ++i) {
        const int y = top + i * rowH;
        // A negative value gets a zero-width bar, but its number is still printed.
        const int w = int(barArea * std::max(0.0, bars[i].Value) / max);
        // Labels are right-aligned, ending 6 pixels left of the bars, with the baseline 7 pixels
        // above the row's bottom.
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>\n")
                   .arg(labelW - 6)
                   .arg(y + rowH - 7)
                   .arg(Escaped(bars[i].Label));
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#466eb4\"/>\n")
                   .arg(labelW)
                   .arg(y + 3)
                   .arg(w)
                   .arg(rowH - 6);
        // The value text starts 5 pixels after the bar's end, so it moves with the bar's length.
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text>\n")
                   .arg(labelW + w + 5)
                   .arg(y + rowH - 7)
                   .arg(KelvaroFormats::FormatFloat(bars[i].Value));
    }
    svg += QStringLiteral("</svg>\n");
    return svg;
}
