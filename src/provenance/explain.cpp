/*
 * Takes one person's rating for one teaching year apart. The code reads the name, the stored
 * rating row and every record of the three categories, each left-joined to its provenance row.
 * Each traced record is replayed through TProvenanceReplay to recover inputs, norm values and the
 * recomputed result, and those numbers are substituted into the stored norm and result
 * expressions. Category sums are accumulated from the stored points, not the recomputed ones.
 * TExplanation renders the gathered data either as JSON or as text; both forms share
 * RatingFormulas, and NumberText is the number format also used by the admin commands.
 */
#include "explain.h"
#include "replay.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// #C pastes the table name into the catalogue key, the column names and the Category literal. The
// LEFT JOIN keeps records that have no provenance row; for those, Id_Provenance comes back NULL.
#define KELVARO_EXPLAIN_STATEMENT(C, HEADING)                                                                   \
    KELVARO_SQL("Provenance.Explain" #C,                                                                        \
                "SELECT t.Id_" #C " AS RecordKey, t.Id_" #C "_1 AS Kind, t." HEADING " AS Heading, t.Work_kind, " \
                "t.Name_Work_kind, t.Result, p.Id_Provenance, p.FormName, p.Inputs, p.Norms, p.Id_NormVersion, "  \
                "p.NormExpr, p.ResultExpr, p.ProgramVersion, p.Login, p.Made FROM " #C " t LEFT JOIN Provenance p " \
                "ON p.Category = '" #C "' AND p.Id_Record = t.Id_" #C " "                                        \
                "WHERE t.Person_ID = :Person AND t.Teach_years = :Year ORDER BY t.Id_" #C)

// The heading column is the only part that differs between the three category statements.
const QString &sqlNavMet = KELVARO_EXPLAIN_STATEMENT(NAVMET, "Work_kind_NAVMET");
const QString &sqlOrgVyx = KELVARO_EXPLAIN_STATEMENT(ORGVYX, "Work_kind_ORGVYX");
const QString &sqlNauiNov = KELVARO_EXPLAIN_STATEMENT(NAUINOV, "Work_kind_NAUINOV");
const QString &sqlPerson = KELVARO_SQL("Provenance.ExplainPerson",
                                       "SELECT Surname, Name, Patronymic FROM PERSON WHERE Person_ID = :Person");
// Person reads these columns by position 0 to 6, so their order here must match the Field indices
// there.
const QString &sqlRating = KELVARO_SQL("Provenance.ExplainRating",
                                       "SELECT R_n_m, R_n_i, R_o_v, R, K_n_m, K_n_i, K_o_v FROM REJTING_NPP "
                                       "WHERE Id_Person = :Person AND Teach_years = :Year");

// NULL, invalid and non-numeric values become nullopt: "abc" gives nullopt, "12.5" gives 12.5.
std::optional<double> Number(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// An absent number becomes JSON null, which keeps it apart from a real 0.
QJsonValue Json(std::optional<double> v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

// The tests run in order and the first that applies wins. A radio with an index shows its text and
// its 1-based option, so index 2 with text "X" gives "X (варіант 3)"; index -1 or a non-integer
// index gives "(не обрано)". A date is shown only when checked. After that come a numeric value,
// then a yes/no check, then the plain text.
QString HeldText(const QJsonObject &in)
{
    const QString kind = in.value(QStringLiteral("kind")).toString();
    if (in.contains(QStringLiteral("index")) && kind == u"radio") {
        const int i = in.value(QStringLiteral("index")).toInt(-1);
        return i < 0 ? QStringLiteral("(не обрано)")
                     : QStringLiteral("%1 (варіант %2)").arg(in.value(QStringLiteral("text")).toString()).arg(i + 1);
    }
    if (kind == u"date")
        return in.value(QStringLiteral("checked")).toBool() ? in.value(QStringLiteral("date")).toString()
                                                            : QStringLiteral("(не вказано)");
    if (in.contains(QStringLiteral("value")))
        return QString::number(in.value(QStringLiteral("value")).toDouble());
    if (in.contains(QStringLiteral("checked")))
        return in.value(QStringLiteral("checked")).toBool() ? QStringLiteral("так") : QStringLiteral("ні");
    return in.value(QStringLiteral("text")).toString();
}

} // namespace

// Uses 12 significant digits with a comma as the decimal mark: 2.5 gives "2,5" and 1/3 gives
// "0,333333333333". An absent value gives an em dash.
QString TExplain::NumberText(std::optional<double> v)
{
    if (!v)
        return QStringLiteral("—");
    return QString::number(*v, 'g', 12).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TExplain::WithNumbers(const QString &expr, const std::map<std::string, double> &values)
{
    static const QRegularExpression name(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QString out;
    qsizetype at = 0;
    for (auto it = name.globalMatch(expr); it.hasNext();) {
        const auto m = it.next();
        out += expr.mid(at, m.capturedStart() - at);
        const auto v = values.find(m.captured().toStdString());
        out += v == values.end() ? m.captured() : NumberText(v->second);
        at = m.capturedEnd();
    }
    return out + expr.mid(at);
}

// Checks only the PERSON table, so the year plays no part.
bool TExplain::PersonExists(int personId)
{
    TQuery person(sqlPerson);
    person.Param(QStringLiteral("Person"), personId);
    person.Open();
    return !person.Eof();
}

TExplanation TExplain::Person(int personId, const QString &year)
{
    TExplanation x;
    x.Person = personId;
    x.Year = year;
    TQuery person(sqlPerson);
    person.Param(QStringLiteral("Person"), personId);
    person.Open();
    // Throws when the person is missing, because every later step assumes a name exists.
    if (person.Eof())
        throw EKelvaroError(QStringLiteral("Особу з кодом %1 не знайдено").arg(personId));
    // The parts are joined with spaces and simplified, so a missing patronymic leaves no trailing
    // space.
    x.FIO = QStringList{person.Field(0).toString(), person.Field(1).toString(), person.Field(2).toString()}
                .join(QLatin1Char(' '))
                .simplified();
    TQuery rating(sqlRating);
    rating.Param(QStringLiteral("Person"), personId).Param(QStringLiteral("Year"), year);
    rating.Open();
    // Without a rating row for the year, all seven stored values stay absent and print as "—" or
    // null.
    if (!rating.Eof()) {
        x.RNM = Number(rating.Field(0));
        x.RNI = Number(rating.Field(1));
        x.ROV = Number(rating.Field(2));
        x.R = Number(rating.Field(3));
        x.KNM = Number(rating.Field(4));
        x.KNI = Number(rating.Field(5));
        x.KOV = Number(rating.Field(6));
    }
    TProvenanceReplay replay;
    // Each norm version is fetched from TNormVersions at most once per call.
    QHash<int, TNormVersionInfo> versions;
    // This array's order fixes the order of Records: NAVMET, then ORGVYX, then NAUINOV.
    const std::pair<TCategory, const QString *> cats[] = {
        {TCategory::NavMet, &sqlNavMet}, {TCategory::OrgVyx, &sqlOrgVyx}, {TCategory::NauiNov, &sqlNauiNov}};
    for (const auto &[category, sql] : cats) {
        TQuery q(*sql);
        q.Param(QStringLiteral("Person"), personId).Param(QStringLiteral("Year"), year);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            TExplainedRecord r;
            r.Category = CategoryTable(category);
            r.Key = q.FieldByName(QStringLiteral("RecordKey")).toLongLong();
            r.Kind = q.FieldByName(QStringLiteral("Kind")).toInt();
            QStringList title;
            // Only non-empty trimmed parts are kept, joined with "; ".
            for (const char *f : {"Heading", "Work_kind", "Name_Work_kind"}) {
                const QString t = q.FieldByName(QLatin1String(f)).toString().trimmed();
                if (!t.isEmpty())
                    title << t;
            }
            r.Title = title.join(QStringLiteral("; "));
            r.Points = Number(q.FieldByName(QStringLiteral("Result")));
            // A record without points adds 0 to its category sum.
            const double points = r.Points.value_or(0.0);
            (category == TCategory::NavMet ? x.SumNM : category == TCategory::OrgVyx ? x.SumOV : x.SumNI) += points;
            r.Traced = !q.FieldByName(QStringLiteral("Id_Provenance")).isNull();
            if (r.Traced) {
                TStoredProvenance row;
                row.Category = r.Category;
                row.Key = r.Key;
                row.Kind = r.Kind;
                row.Form = q.FieldByName(QStringLiteral("FormName")).toString();
                // Text that is not a valid JSON object parses to an empty object.
                row.Inputs = QJsonDocument::fromJson(q.FieldByName(QStringLiteral("Inputs")).toString().toUtf8()).object();
                row.Norms = QJsonDocument::fromJson(q.FieldByName(QStringLiteral("Norms")).toString().toUtf8()).object();
                row.NormVersion = q.FieldByName(QStringLiteral("Id_NormVersion")).toInt();
                row.NormExpr = q.FieldByName(QStringLiteral("NormExpr")).toString();
                row.ResultExpr = q.FieldByName(QStringLiteral("ResultExpr")).toString();
                r.Form = row.Form;
                r.Login = q.FieldByName(QStringLiteral("Login")).toString();
                r.ProgramVersion = q.FieldByName(QStringLiteral("ProgramVersion")).toString();
                r.Made = q.FieldByName(QStringLiteral("Made")).toDateTime();
                r.NormExpr = row.NormExpr;
                r.ResultExpr = row.ResultExpr;
                // A version of 0 means none was recorded, and r.Version keeps its default.
                if (row.NormVersion != 0) {
                    if (!versions.contains(row.NormVersion))
                        versions.insert(row.NormVersion, TNormVersions::Info(row.NormVersion));
                    r.Version = versions.value(row.NormVersion);
                }
                // A replay error is stored in Problem for that record alone, so the remaining
                // records are still explained.
                try {
                    const TProvenanceReplay::TReplayed rp = replay.Replay(row);
                    r.Manual = rp.Manual;
                    r.Inputs = rp.Trace.Inputs;
                    r.Recomputed = rp.Outcome.Result;
                    r.Time = rp.Outcome.Time;
                    // A traced norm that the outcome lacks is shown with the value 0.
                    for (const auto &[name, source] : rp.Trace.NormSources)
                        r.Norms.append({QString::fromStdString(name), source.first, source.second,
                                        rp.Outcome.Norms.count(name) ? rp.Outcome.Norms.at(name) : 0.0});
                    // Computed norm values override trace variables of the same name before the
                    // norm expression is filled in.
                    std::map<std::string, double> values = rp.Trace.Vars;
                    for (const auto &[name, v] : rp.Outcome.Norms)
                        values[name] = v;
                    if (!r.NormExpr.isEmpty())
                        r.NormWithNumbers = WithNumbers(r.NormExpr, values);
                    // These names are added only after the norm expression has been filled in, so
                    // only the result expression sees them. Any absent optional value becomes 0.
                    values["Time"] = rp.Outcome.Time.value_or(0.0);
                    values["TimeNI"] = values["Time"];
                    values["QuantityNI"] = rp.Trace.Quantity.value_or(0.0);
                    values["QuantityPercentNI"] = rp.Trace.Share.value_or(0.0);
                    values["Quantity"] = rp.Trace.Quantity.value_or(0.0);
                    values["Share"] = rp.Trace.Share.value_or(0.0);
                    if (!r.ResultExpr.isEmpty())
                        r.ResultWithNumbers = WithNumbers(r.ResultExpr, values);
                } catch (const EKelvaroError &e) {
                    r.Problem = TProvenanceReplay::RecordName(r.Category, r.Key) + QStringLiteral(": ") + e.Message();
                }
            }
            // Every record is appended, whether traced or not.
            x.Records.append(r);
        }
    }
    return x;
}

// For example, SumNM 9 gives "9 × 2/9 = 2" and SumNI 4.5 gives "4,5 × 2/9 = 1". K_o_v simply
// repeats SumOV.
QStringList TExplanation::RatingFormulas() const
{
    auto n = [](double v) { return TExplain::NumberText(v); };
    return {QStringLiteral("R = R_n_m + R_n_i + R_o_v = %1 + %2 + %3 = %4").arg(n(SumNM), n(SumNI), n(SumOV), n(Total())),
            QStringLiteral("K_n_m = R_n_m × 2/9 = %1 × 2/9 = %2").arg(n(SumNM), n(SumNM * 2.0 / 9.0)),
            QStringLiteral("K_n_i = R_n_i × 2/9 = %1 × 2/9 = %2").arg(n(SumNI), n(SumNI * 2.0 / 9.0)),
            QStringLiteral("K_o_v = R_o_v = %1").arg(n(SumOV))};
}

// The computed and stored ratings are placed side by side. An untraced record carries only
// category, record, kind, title, points and traced. A traced record with a Problem still carries
// its other fields, filled as far as the replay got before it failed.
QJsonObject TExplanation::ToJson() const
{
    QJsonArray records;
    for (const TExplainedRecord &r : Records) {
        QJsonArray norms;
        for (const TExplainedNorm &n : r.Norms)
            norms.append(QJsonObject{{QStringLiteral("name"), n.Name},
                                     {QStringLiteral("kind"), n.Kind},
                                     {QStringLiteral("column"), n.Column},
                                     {QStringLiteral("value"), n.Value}});
        QJsonObject o{{QStringLiteral("category"), r.Category},
                      {QStringLiteral("record"), r.Key},
                      {QStringLiteral("kind"), r.Kind},
                      {QStringLiteral("title"), r.Title},
                      {QStringLiteral("points"), Json(r.Points)},
                      {QStringLiteral("traced"), r.Traced}};
        if (r.Traced) {
            o.insert(QStringLiteral("manual"), r.Manual);
            o.insert(QStringLiteral("form"), r.Form);
            o.insert(QStringLiteral("inputs"), r.Inputs);
            o.insert(QStringLiteral("norms"), norms);
            o.insert(QStringLiteral("normVersion"),
                     QJsonObject{{QStringLiteral("id"), r.Version.Id},
                                 {QStringLiteral("number"), r.Version.Number},
                                 {QStringLiteral("from"), r.Version.TeachYearFrom},
                                 {QStringLiteral("made"), r.Version.Made.toString(Qt::ISODate)},
                                 {QStringLiteral("login"), r.Version.Login}});
            o.insert(QStringLiteral("normExpr"), r.NormExpr);
            o.insert(QStringLiteral("normWithNumbers"), r.NormWithNumbers);
            o.insert(QStringLiteral("resultExpr"), r.ResultExpr);
            o.insert(QStringLiteral("resultWithNumbers"), r.ResultWithNumbers);
            o.insert(QStringLiteral("recomputed"), Json(r.Recomputed));
            o.insert(QStringLiteral("login"), r.Login);
            o.insert(QStringLiteral("made"), r.Made.toString(Qt::ISODate));
            o.insert(QStringLiteral("program"), r.ProgramVersion);
            if (!r.Problem.isEmpty())
                o.insert(QStringLiteral("problem"), r.Problem);
        }
        records.append(o);
    }
    return QJsonObject{{QStringLiteral("person"), Person},
                       {QStringLiteral("fio"), FIO},
                       {QStringLiteral("year"), Year},
                       {QStringLiteral("sums"),
                        QJsonObject{{QStringLiteral("R_n_m"), SumNM}, {QStringLiteral("R_n_i"), SumNI}, {QStringLiteral("R_o_v"), SumOV}}},
                       {QStringLiteral("computed"),
                        QJsonObject{{QStringLiteral("R"), Total()},
                                    {QStringLiteral("K_n_m"), SumNM * 2.0 / 9.0},
                                    {QStringLiteral("K_n_i"), SumNI * 2.0 / 9.0},
                                    {QStringLiteral("K_o_v"), SumOV}}},
                       {QStringLiteral("stored"),
                        QJsonObject{{QStringLiteral("R"), Json(R)},
                                    {QStringLiteral("R_n_m"), Json(RNM)},
                                    {QStringLiteral("R_n_i"), Json(RNI)},
                                    {QStringLiteral("R_o_v"), Json(ROV)},
                                    {QStringLiteral("K_n_m"), Json(KNM)},
                                    {QStringLiteral("K_n_i"), Json(KNI)},
                                    {QStringLiteral("K_o_v"), Json(KOV)}}},
                       {QStringLiteral("formulas"), QJsonArray::fromStringList(RatingFormulas())},
                       {QStringLiteral("records"), records}};
}

// The header shows the computed total beside the stored R. For each record the text stops after
// one line when the record is untraced, unreplayable or manual; otherwise it lists the form, its
// inputs, its norms and both formulas.
QString TExplanation::ToText() const
{
    QString t;
    t += QStringLiteral("%1 (код %2), %3 навчальний рік\n").arg(FIO).arg(Person).arg(Year);
    t += QStringLiteral("Рейтинг: %1 (збережено: %2)\n").arg(TExplain::NumberText(Total()), TExplain::NumberText(R));
    for (const QString &f : RatingFormulas())
        t += QStringLiteral("  ") + f + QLatin1Char('\n');
    for (const TExplainedRecord &r : Records) {
        t += QStringLiteral("\n%1 №%2, вид %3: %4 балів\n  %5\n")
                 .arg(r.Category)
                 .arg(r.Key)
                 .arg(r.Kind)
                 .arg(TExplain::NumberText(r.Points), r.Title);
        if (!r.Traced) {
            t += QStringLiteral("  Походження не записано (запис створено без форми або до обліку походження)\n");
            continue;
        }
        if (!r.Problem.isEmpty()) {
            t += QStringLiteral("  Неможливо відтворити: ") + r.Problem + QLatin1Char('\n');
            continue;
        }
        if (r.Manual) {
            t += QStringLiteral("  Бали введено вручну: %1 (%2, %3)\n")
                     .arg(TExplain::NumberText(r.Recomputed), r.Login, r.Made.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
            continue;
        }
        t += QStringLiteral("  Форма %1; збережено %2, %3, версія програми %4\n")
                 .arg(r.Form, r.Login, r.Made.toString(QStringLiteral("dd.MM.yyyy HH:mm")), r.ProgramVersion);
        // QJsonObject iterates its keys in sorted order, so inputs are listed alphabetically.
        for (auto it = r.Inputs.begin(); it != r.Inputs.end(); ++it)
            t += QStringLiteral("    %1 = %2\n").arg(it.key(), HeldText(it.value().toObject()));
        if (!r.Norms.isEmpty()) {
            t += QStringLiteral("  Нормативи (версія %1 від %2, діє з %3, %4):\n")
                     .arg(r.Version.Number)
                     .arg(r.Version.Made.toString(QStringLiteral("dd.MM.yyyy")),
                          r.Version.TeachYearFrom.isEmpty() ? QStringLiteral("початку") : r.Version.TeachYearFrom,
                          r.Version.Login);
            for (const TExplainedNorm &n : r.Norms)
                t += QStringLiteral("    %1 = %2 (вид %3, Time_%4)\n").arg(n.Name, TExplain::NumberText(n.Value)).arg(n.Kind).arg(n.Column);
        }
        // Without a norm expression, only the time taken from the form is shown.
        if (!r.NormExpr.isEmpty())
            t += QStringLiteral("  Норматив = %1 = %2 = %3\n").arg(r.NormExpr, r.NormWithNumbers, TExplain::NumberText(r.Time));
        else
            t += QStringLiteral("  Норматив = %1 (як у формі)\n").arg(TExplain::NumberText(r.Time));
        if (!r.ResultExpr.isEmpty())
            t += QStringLiteral("  Бали = %1 = %2 = %3\n").arg(r.ResultExpr, r.ResultWithNumbers, TExplain::NumberText(r.Recomputed));
    }
    return t;
}
