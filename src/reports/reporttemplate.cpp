/*
 * Turns a report template's HTML-with-mustache text into filled report parts. FromText splits the
 * text once into page settings, title, header, footer and body. Render first refuses forbidden
 * tags (through Lint) and self-nested data-set sections (through SectionProblem). It then builds
 * one mustache data tree from the report's variables, texts and data sets and fills each part
 * under a byte limit. Lint walks the tags with a stack of open sections to report unknown names,
 * unbalanced sections, forbidden tags and bad chart sources. Before both filling and checking,
 * field spellings are aligned to the template's, and table captions are gathered from the unfilled
 * source.
 */
#include "reporttemplate.h"
#include "db/errors.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>
#include <kainjow/mustache.hpp>

namespace mu = kainjow::mustache;

// MarginsMm is read as millimetres, and Size and Orientation pass into the layout unchanged.
QPageLayout TPageSetup::Layout() const
{
    return QPageLayout(QPageSize(Size), Orientation, MarginsMm, QPageLayout::Millimeter);
}

// WithFields in the RTF writer splits header and footer text on exactly these two strings, so the
// tokens and that splitting must stay in step.
QString TReportTemplate::PageToken()
{
    return QStringLiteral("\uE000P\uE000");
}

QString TReportTemplate::PagesToken()
{
    return QStringLiteral("\uE000N\uE000");
}

// The text after the six-character prefix splits on semicolons: the first part is the data set and
// the rest are key=value pairs. Unknown keys are ignored, and a part without '=' yields an empty
// value. Example: "chart:frSet;label=Name;value=Score" gives DataSet frSet, LabelField Name,
// ValueField Score and Horizontal false. Only "horizontal", compared case-sensitively, sets
// Horizontal. chart is written only when true is returned.
bool TChartRef::Parse(const QString &source, TChartRef *chart)
{
    if (!source.startsWith(QStringLiteral("chart:")))
        return false;
    const QStringList parts = source.mid(6).split(u';');
    TChartRef c;
    c.Source = source;
    c.DataSet = parts.value(0).trimmed();
    for (int i = 1; i < parts.size(); ++i) {
        const int eq = parts[i].indexOf(u'=');
        const QString key = parts[i].left(eq).trimmed();
        const QString value = eq < 0 ? QString() : parts[i].mid(eq + 1).trimmed();
        if (key == QStringLiteral("label"))
            c.LabelField = value;
        else if (key == QStringLiteral("value"))
            c.ValueField = value;
        else if (key == QStringLiteral("title"))
            c.Title = value;
        else if (key == QStringLiteral("orientation"))
            c.Horizontal = value == QStringLiteral("horizontal");
    }
    // A chart without a data set, label field or value field is refused; title and orientation may
    // be left out.
    if (c.DataSet.isEmpty() || c.LabelField.isEmpty() || c.ValueField.isEmpty())
        return false;
    *chart = c;
    return true;
}

namespace {

// Tag names match in any case and '.' crosses line breaks, so elements spread over several lines
// are still found.
const QRegularExpression::PatternOptions kHtmlOpts =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// Takes the first <tag>...</tag> out of text and returns its inner HTML.
QString TakeElement(QString &text, const QString &tag)
{
    // The lazy match ends at the first closing tag, so with nested elements of the same tag the
    // inner close ends the match. The opening tag may carry attributes. When the element is
    // absent, the result is empty and text is left unchanged.
    const QRegularExpression re(QStringLiteral("<%1\\b[^>]*>(.*?)</%1\\s*>").arg(tag), kHtmlOpts);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    const QString inner = m.captured(1);
    text.remove(m.capturedStart(), m.capturedLength());
    return inner;
}

// Applies semicolon-separated key=value pairs onto page, with keys in any case, and stops at the
// first bad pair with its message in error. Pairs before the bad one are already applied. Example:
// "size=A4; margins=15,10,15,10" sets A4 with left 15, top 10, right 15 and bottom 10 mm.
bool ParsePage(const QString &content, TPageSetup *page, QString *error)
{
    for (const QString &part : content.split(u';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(u'=');
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QStringLiteral("size")) {
            // Only these four names are accepted, and the value is lower-cased before lookup, so
            // "A4" and "a4" both work.
            static const QMap<QString, QPageSize::PageSizeId> sizes = {
                {QStringLiteral("a3"), QPageSize::A3}, {QStringLiteral("a4"), QPageSize::A4},
                {QStringLiteral("a5"), QPageSize::A5}, {QStringLiteral("letter"), QPageSize::Letter}};
            if (!sizes.contains(value.toLower())) {
                *error = QStringLiteral("невідомий розмір сторінки \"%1\"").arg(value);
                return false;
            }
            page->Size = sizes.value(value.toLower());
        } else if (key == QStringLiteral("orientation")) {
            if (value.compare(QStringLiteral("landscape"), Qt::CaseInsensitive) == 0)
                page->Orientation = QPageLayout::Landscape;
            else if (value.compare(QStringLiteral("portrait"), Qt::CaseInsensitive) == 0)
                page->Orientation = QPageLayout::Portrait;
            else {
                *error = QStringLiteral("невідома орієнтація сторінки \"%1\"").arg(value);
                return false;
            }
        } else if (key == QStringLiteral("margins")) {
            const QStringList m = value.split(u',');
            QList<double> mm;
            // Each value must be a number from 0 to 100. A count other than four is refused only
            // after every value has passed this check.
            for (const QString &x : m) {
                bool ok = false;
                const double v = x.trimmed().toDouble(&ok);
                if (!ok || v < 0 || v > 100) {
                    *error = QStringLiteral("невірні поля сторінки \"%1\"").arg(value);
                    return false;
                }
                mm << v;
            }
            if (mm.size() != 4) {
                *error = QStringLiteral("невірні поля сторінки \"%1\"").arg(value);
                return false;
            }
            // left, top, right, bottom
            page->MarginsMm = QMarginsF(mm[0], mm[1], mm[2], mm[3]);
        } else {
            *error = QStringLiteral("невідомий параметр сторінки \"%1\"").arg(key);
            return false;
        }
    }
    return true;
}

// The mustache library works on std::string, which receives the UTF-8 bytes from toStdString.
std::string Std(const QString &s)
{
    return s.toStdString();
}

// A data set's field names are case-insensitive (TReportDataSet::FieldIndex), and a server returns
// unquoted column names in lower case; the renderer looks names up exactly, so each field takes the
// spelling the template gives it.
TReportData WithTemplateNames(const TReportData &data, const QString &source)
{
    // Collects the names of plain tags and of section-opening tags ({{name}}, {{#name}},
    // {{^name}}). Closing tags and tags whose name starts with another sign do not match. When a
    // template spells a name two ways, the later spelling wins. Only data-set fields are renamed.
    // Example: a field "rank" from the server with {{Rank}} in the template becomes "Rank", and
    // fields the template never names keep their spelling.
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\s*[#^]?\\s*([^\\s{}#^/&!>=]+)\\s*\\}\\}"));
    QHash<QString, QString> spelling;
    for (auto it = tag.globalMatch(source); it.hasNext();) {
        const QString name = it.next().captured(1);
        spelling.insert(name.toLower(), name);
    }
    TReportData aligned = data;
    for (TReportDataSet &set : aligned.DataSets)
        for (QString &field : set.Fields)
            field = spelling.value(field.toLower(), field);
    return aligned;
}

// The header caption of each field a table shows: a table whose header row has a cell per column
// and whose body row, inside a data set's section, prints one field per cell.
QMap<QString, QMap<QString, QString>> TableCaptions(const QString &source)
{
    static const QRegularExpression table(QStringLiteral("<table\\b.*?</table\\s*>"), kHtmlOpts);
    static const QRegularExpression head(QStringLiteral("<thead\\b[^>]*>(.*?)</thead\\s*>"), kHtmlOpts);
    static const QRegularExpression section(QStringLiteral("\\{\\{\\s*#\\s*([^\\s{}]+)\\s*\\}\\}(.*?)\\{\\{\\s*/\\s*\\1\\s*\\}\\}"), kHtmlOpts);
    static const QRegularExpression cell(QStringLiteral("<t([hd])\\b([^>]*)>(.*?)</t\\1\\s*>"), kHtmlOpts);
    static const QRegularExpression field(QStringLiteral("^\\{\\{\\s*([^\\s{}#^/&!>=]+)\\s*\\}\\}$"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    auto cells = [](const QString &html) {
        QList<QPair<QString, QString>> out; // attributes, inner text
        for (auto it = cell.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out << qMakePair(m.captured(2), m.captured(3));
        }
        return out;
    };
    QMap<QString, QMap<QString, QString>> out;
    // For each table that has a thead, the first data-set section after the head supplies the body
    // row. The section's closing tag must repeat its name. Head cells and body cells pair by
    // position, so a table whose counts differ is skipped.
    for (auto t = table.globalMatch(source); t.hasNext();) {
        const QString html = t.next().captured(0);
        const QRegularExpressionMatch h = head.match(html);
        if (!h.hasMatch())
            continue;
        const QRegularExpressionMatch body = section.match(html, h.capturedEnd());
        if (!body.hasMatch())
            continue;
        const auto heads = cells(h.captured(1));
        const auto rows = cells(body.captured(2));
        if (heads.size() != rows.size())
            continue;
        // Keys are lower case. Tables that use the same data set merge into one map, and the map
        // entry is created even when no caption qualifies.
        QMap<QString, QString> &captions = out[body.captured(1).toLower()];
        for (int i = 0; i < heads.size(); ++i) {
            // Pairing stops at the first head cell with a colspan, because the head cells after it
            // no longer line up with body cells.
            if (heads[i].first.contains(QStringLiteral("colspan"), Qt::CaseInsensitive))
                break;
            const QString caption = QTextDocumentFragment::fromHtml(heads[i].second).toPlainText().simplified();
            // A body cell counts only when, with its HTML tags stripped, it is exactly one
            // {{field}} tag. A caption that is empty or still holds a tag is skipped. Example: a
            // th "Rank" over a td holding a bold {{rank}} gives captions["set"]["rank"] = "Rank".
            const QRegularExpressionMatch f = field.match(QString(rows[i].second).remove(tags).trimmed());
            if (f.hasMatch() && !caption.isEmpty() && !caption.contains(QStringLiteral("{{")))
                captions.insert(f.captured(1).toLower(), caption);
        }
    }
    return out;
}

} // namespace

// The page meta tag is parsed and cut out first. Then the title is read but left in the body, and
// then the first header and footer are cut out; what remains is the body. The meta tag must give
// name before content, both in double quotes. A page-setting fault keeps the defaults for the
// settings after it and is stored in FError instead of being thrown. FSource keeps the untouched
// text for Lint, SectionProblem, Render and TableCaptions.
TReportTemplate TReportTemplate::FromText(const QString &text)
{
    TReportTemplate t;
    t.FSource = text;
    QString body = text;
    const QRegularExpression meta(
        QStringLiteral("<meta\\s+name=\"kelvaro-page\"\\s+content=\"([^\"]*)\"\\s*/?>"), kHtmlOpts);
    const QRegularExpressionMatch m = meta.match(body);
    if (m.hasMatch()) {
        QString error;
        if (!ParsePage(m.captured(1), &t.FPage, &error))
            t.FError = error;
        body.remove(m.capturedStart(), m.capturedLength());
    }
    const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"), kHtmlOpts);
    const QRegularExpressionMatch tm = title.match(body);
    if (tm.hasMatch())
        t.FTitle = tm.captured(1).trimmed();
    t.FHeader = TakeElement(body, QStringLiteral("header"));
    t.FFooter = TakeElement(body, QStringLiteral("footer"));
    t.FBody = body;
    return t;
}

// Open sections are tracked in order. A closing tag removes only the innermost open section and
// only when the names match; any other closing tag is passed over here, and Lint reports it.
// Repeating a plain variable's section inside itself is allowed, but a data set's is not. Example:
// {{#set}}…{{#set}} with set a data set is refused. With KMaxSectionDepth 6, the seventh nested
// opening returns the depth message.
QString TReportTemplate::SectionProblem(const QString &source, const TReportData &data)
{
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\s*([#^/])\\s*([^\\s{}]+)\\s*\\}\\}"));
    QStringList open;
    for (auto it = tag.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2);
        if (m.captured(1) == QStringLiteral("/")) {
            if (!open.isEmpty() && open.last() == name)
                open.removeLast();
            continue;
        }
        // A data set's section inside its own section repeats the whole set for every row.
        if (data.DataSet(name) && open.contains(name, Qt::CaseInsensitive))
            return QStringLiteral("секцію {{%1%2}} вкладено в секцію того самого набору даних").arg(m.captured(1), name);
        open << name;
        if (open.size() > KMaxSectionDepth)
            return QStringLiteral("секції вкладено глибше за %1 рівнів ({{%2%3}})").arg(KMaxSectionDepth).arg(m.captured(1), name);
    }
    return {};
}

TRenderedReport TReportTemplate::Render(const TReportData &given, size_t maxBytes) const
{
    // Lint runs with empty data, so unknown names do not stop a render. Only the forbidden-tag
    // messages begin with this word, so unbalanced sections are left to the mustache parser.
    const QStringList problems = Lint({});
    for (const QString &p : problems)
        if (p.startsWith(QStringLiteral("заборонено")))
            throw EKelvaroError(p);
    const QString nesting = SectionProblem(FSource, given);
    if (!nesting.isEmpty())
        throw EKelvaroError(nesting);
    const TReportData data = WithTemplateNames(given, FSource);
    mu::data root;
    for (const TReportVariable &v : data.Variables)
        root.set(Std(v.Name), Std(ReportValueText(v.Value)));
    for (auto it = data.Texts.cbegin(); it != data.Texts.cend(); ++it)
        root.set(Std(it.key()), Std(it.value()));
    for (const TReportDataSet &s : data.DataSets) {
        mu::data rows{mu::data::type::list};
        for (int r = 0; r < s.Rows.size(); ++r) {
            mu::data row;
            for (int c = 0; c < s.Fields.size(); ++c)
                row.set(Std(s.Fields[c]), Std(ReportValueText(s.Rows[r].value(c))));
            // RowNo counts from 1 within each data set.
            row.set("RowNo", std::to_string(r + 1));
            // Each repeated group becomes a list of Field/Value pairs in the group's field order,
            // with values read by field name through Value(r, f) rather than by column index.
            for (auto g = s.Repeats.cbegin(); g != s.Repeats.cend(); ++g) {
                mu::data cells{mu::data::type::list};
                for (const QString &f : g.value()) {
                    mu::data cell;
                    cell.set("Field", Std(f));
                    cell.set("Value", Std(ReportValueText(s.Value(r, f))));
                    cells.push_back(cell);
                }
                row.set(Std(g.key()), cells);
            }
            rows.push_back(row);
        }
        root.set(Std(s.Name), rows);
        // The count is the row count as text, so an empty set prints "0" while its {{#set}}
        // section prints nothing.
        root.set(Std(s.Name + QStringLiteral("_Count")), std::to_string(s.Rows.size()));
    }
    root.set("Page", Std(PageToken()));
    root.set("Pages", Std(PagesToken()));

    // The output is counted as it grows: a template whose sections multiply (one data set inside
    // another) stops at the limit instead of filling the memory.
    struct TTooLong {};
    // Each part is parsed and filled on its own against the same data tree. The sink throws
    // TTooLong as soon as the next piece would pass maxBytes of UTF-8, which leaves the library's
    // render and becomes the message shown. The limit applies to each part separately, not to
    // their sum. Example: the default 96 << 20 bytes shows as "96" MB.
    auto render = [&root, maxBytes](const QString &text) {
        mu::mustache tmpl{Std(text)};
        if (!tmpl.is_valid())
            throw EKelvaroError(QString::fromStdString(tmpl.error_message()));
        std::string out;
        try {
            tmpl.render(root, [&out, maxBytes](const std::string &piece) {
                if (out.size() + piece.size() > maxBytes)
                    throw TTooLong();
                out += piece;
            });
        } catch (const TTooLong &) {
            throw EKelvaroError(QStringLiteral("звіт за шаблоном перевищує %1 МБ; перевірте вкладені секції шаблону")
                                    .arg(QString::number(double(maxBytes) / (1 << 20), 'g', 3)));
        }
        // Validity is checked again after filling, and any error message the library then holds is
        // thrown.
        if (!tmpl.is_valid())
            throw EKelvaroError(QString::fromStdString(tmpl.error_message()));
        return QString::fromStdString(out);
    };
    TRenderedReport r;
    // The title goes where plain text belongs (document properties, window captions): the escaped
    // HTML the template yields is read back to its text.
    r.Title = QTextDocumentFragment::fromHtml(render(FTitle)).toPlainText().simplified();
    r.Header = render(FHeader);
    r.Body = render(FBody);
    r.Footer = render(FFooter);
    r.Page = FPage;
    // Captions are read from the unfilled source, so they are found even for tables whose sections
    // produced no rows.
    r.Captions = TableCaptions(FSource);
    return r;
}

// Walks every tag of the source in order with a stack of open sections. Each frame holds the names
// valid inside it: a data-set section brings its fields, repeat groups and RowNo, and a repeat
// group brings Field and Value. A name is known when it is global or belongs to any open frame, so
// outer rows' fields remain usable in inner sections. Names are checked only when some data is
// given.
QStringList TReportTemplate::Lint(const TReportData &given) const
{
    const TReportData data = WithTemplateNames(given, FSource);
    // With no data only the tags themselves are checked (as Render does before filling).
    const bool checkNames = !data.DataSets.isEmpty() || !data.Variables.isEmpty() || !data.Texts.isEmpty();
    QStringList problems;
    QSet<QString> globals = {QStringLiteral("Page"), QStringLiteral("Pages")};
    for (const TReportVariable &v : data.Variables)
        globals << v.Name;
    for (auto it = data.Texts.cbegin(); it != data.Texts.cend(); ++it)
        globals << it.key();
    QSet<QString> groups;
    for (const TReportDataSet &s : data.DataSets) {
        globals << s.Name << s.Name + QStringLiteral("_Count");
        for (auto g = s.Repeats.cbegin(); g != s.Repeats.cend(); ++g)
            groups << g.key();
    }

    QList<QPair<QString, QSet<QString>>> stack;
    auto known = [&](const QString &name) {
        if (globals.contains(name))
            return true;
        for (const auto &frame : stack)
            if (frame.second.contains(name))
                return true;
        return false;
    };
    // Group 1 catches the third brace of a triple tag, group 2 the tag kind and group 3 the name.
    // The lazy name ends each tag at its first closing braces.
    const QRegularExpression tag(QStringLiteral("\\{\\{(\\{?)\\s*([#^/&!>=]?)\\s*(.*?)\\s*\\}?\\}\\}"),
                                 QRegularExpression::DotMatchesEverythingOption);
    for (auto it = tag.globalMatch(FSource); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString kind = m.captured(2);
        const QString name = m.captured(3);
        if (kind == QStringLiteral("!"))
            continue;
        if (!m.captured(1).isEmpty() || kind == QStringLiteral("&")) {
            problems << QStringLiteral("заборонено виводити значення без екранування: %1").arg(m.captured(0));
            continue;
        }
        if (kind == QStringLiteral(">") || kind == QStringLiteral("=")) {
            problems << QStringLiteral("заборонено тег %1").arg(m.captured(0));
            continue;
        }
        if (kind == QStringLiteral("/")) {
            // A closing tag must name the innermost open section. On a mismatch the stack is left
            // as it was, so {{#a}}{{#b}}{{/a}} also reports both a and b as not closed.
            if (stack.isEmpty() || stack.last().first != name)
                problems << QStringLiteral("секція {{/%1}} не відкрита").arg(name);
            else
                stack.removeLast();
            continue;
        }
        if (checkNames && !known(name))
            problems << QStringLiteral("невідоме ім'я {{%1}}").arg(name);
        if (kind == QStringLiteral("#") || kind == QStringLiteral("^")) {
            QSet<QString> fields;
            if (const TReportDataSet *s = data.DataSet(name)) {
                for (const QString &f : s->Fields)
                    fields << f;
                for (auto g = s->Repeats.cbegin(); g != s->Repeats.cend(); ++g)
                    fields << g.key();
                fields << QStringLiteral("RowNo");
            } else if (groups.contains(name)) {
                // A repeated group of an enclosing row (names inside a data set section are its own).
                fields << QStringLiteral("Field") << QStringLiteral("Value");
            }
            stack << qMakePair(name, fields);
        }
    }
    for (const auto &frame : stack)
        problems << QStringLiteral("секція {{#%1}} не закрита").arg(frame.first);

    // Only double-quoted src attributes that start with chart: are checked. Their fields are
    // looked up through FieldIndex, which ignores case.
    const QRegularExpression chart(QStringLiteral("src=\"(chart:[^\"]*)\""));
    for (auto it = chart.globalMatch(FSource); it.hasNext();) {
        const QString src = it.next().captured(1);
        TChartRef c;
        if (!TChartRef::Parse(src, &c)) {
            problems << QStringLiteral("невірна діаграма \"%1\"").arg(src);
            continue;
        }
        if (!checkNames)
            continue;
        const TReportDataSet *s = data.DataSet(c.DataSet);
        if (!s)
            problems << QStringLiteral("діаграма: невідомий набір даних \"%1\"").arg(c.DataSet);
        else
            for (const QString &f : {c.LabelField, c.ValueField})
                if (s->FieldIndex(f) < 0)
                    problems << QStringLiteral("діаграма: набір \"%1\" не має поля \"%2\"").arg(c.DataSet, f);
    }
    // The page-setting fault from FromText is listed after all tag and chart problems.
    if (!FError.isEmpty())
        problems << FError;
    return problems;
}
