/*
 * Stores and replays how a kind form computed a record's points. InputsJson and NormsJson write
 * the trace as two JSON objects, and FromStored reads them back together with the stored
 * expressions. TKindReplayer keeps one evaluator per form name. It loads the trace's values,
 * replaces the norm variables with values from the given lookup, and recomputes Time when there is
 * a Time expression. It then computes the result by one of three paths: the scientific formula,
 * the result rule, or the stored Result.
 */
#include "kindtrace.h"
#include "kindevaluator.h"
#include "db/errors.h"
#include <QJsonArray>
#include <cmath>

namespace {
// A Null field is written as JSON null, which NullableOf reads back as nullopt.
QJsonValue Nullable(const std::optional<double> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

std::optional<double> NullableOf(const QJsonValue &v)
{
    // Anything other than a number, a missing key included, reads as Null.
    if (v.isDouble())
        return v.toDouble();
    return std::nullopt;
}

// The names the scientific formula reads. Recompute defines them before any expression compiles,
// so a formula that uses them always finds them.
const char *const kFormulaVars[] = {"TimeNI", "QuantityNI", "QuantityPercentNI"};
} // namespace

QJsonObject TKindTrace::InputsJson() const
{
    QJsonObject vars;
    for (const auto &[name, value] : Vars)
        vars.insert(QString::fromStdString(name), value);
    QJsonObject o{{QStringLiteral("inputs"), Inputs},
                  {QStringLiteral("fields"),
                   QJsonObject{{QStringLiteral("Time"), Nullable(Time)},
                               {QStringLiteral("Quantity"), Nullable(Quantity)},
                               {QStringLiteral("Share"), Nullable(Share)},
                               {QStringLiteral("Result"), Nullable(Result)}}},
                  {QStringLiteral("vars"), vars}};
    // formulaVars is written only when there are any; FromStored reads a missing array as empty.
    if (!FormVars.isEmpty()) {
        QJsonArray fv;
        for (const auto &[name, expr] : FormVars)
            fv.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("expr"), expr}});
        o.insert(QStringLiteral("formulaVars"), fv);
    }
    return o;
}

QJsonObject TKindTrace::NormsJson() const
{
    QJsonObject o;
    for (const auto &[name, source] : NormSources) {
        const auto it = Vars.find(name);
        o.insert(QString::fromStdString(name),
                 QJsonObject{{QStringLiteral("kind"), source.first},
                             {QStringLiteral("column"), source.second},
                             {QStringLiteral("value"), it == Vars.end() ? 0.0 : it->second}});
    }
    return o;
}

TKindTrace TKindTrace::FromStored(const QString &form, int kind, const QJsonObject &inputs, const QJsonObject &norms,
                                  const QString &normExpr, const QString &resultExpr, TCategory category)
{
    // vars and fields must be objects. inputs may be missing and then reads as an empty object.
    if (!inputs.value(QStringLiteral("vars")).isObject() || !inputs.value(QStringLiteral("fields")).isObject())
        throw EKelvaroError(QStringLiteral("збережені дані форми неповні (немає значень або полів запису)"));
    TKindTrace t;
    t.Form = form;
    t.Kind = kind;
    t.Inputs = inputs.value(QStringLiteral("inputs")).toObject();
    const QJsonObject vars = inputs.value(QStringLiteral("vars")).toObject();
    for (auto it = vars.begin(); it != vars.end(); ++it) {
        // Every stored value must be a number, so the replayer never gets a value that could not
        // be bound to a parser variable.
        if (!it.value().isDouble())
            throw EKelvaroError(QStringLiteral("значення \"%1\" не є числом").arg(it.key()));
        t.Vars[it.key().toStdString()] = it.value().toDouble();
    }
    const QJsonObject fields = inputs.value(QStringLiteral("fields")).toObject();
    t.Time = NullableOf(fields.value(QStringLiteral("Time")));
    t.Quantity = NullableOf(fields.value(QStringLiteral("Quantity")));
    t.Share = NullableOf(fields.value(QStringLiteral("Share")));
    t.Result = NullableOf(fields.value(QStringLiteral("Result")));
    t.TimeExpr = normExpr;
    // For the scientific-innovative category the stored result expression is the formula, which
    // sends Recompute down the formula path.
    if (category == TCategory::NauiNov)
        t.Formula = resultExpr;
    else
        t.ResultExpr = resultExpr;
    for (const QJsonValue &v : inputs.value(QStringLiteral("formulaVars")).toArray()) {
        const QJsonObject o = v.toObject();
        t.FormVars.append({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("expr")).toString()});
    }
    for (auto it = norms.begin(); it != norms.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const int column = o.value(QStringLiteral("column")).toInt();
        // A norm entry without a column reads as 0 and is rejected here.
        if (column != 1 && column != 2)
            throw EKelvaroError(QStringLiteral("норматив \"%1\" не вказує стовпця").arg(it.key()));
        t.NormSources[it.key().toStdString()] = {o.value(QStringLiteral("kind")).toInt(), column};
    }
    return t;
}

TKindReplayer::TKindReplayer() = default;
TKindReplayer::~TKindReplayer() = default;

TKindEvaluator &TKindReplayer::EvaluatorFor(const TKindTrace &trace)
{
    // One evaluator per form: its expressions compile once for all the records of that form.
    auto &slot = FEvaluators[trace.Form];
    if (!slot)
        slot = std::make_unique<TKindEvaluator>();
    return *slot;
}

TKindReplayer::TOutcome TKindReplayer::Recompute(const TKindTrace &trace, const TNormLookup &norms)
{
    TKindEvaluator &ev = EvaluatorFor(trace);
    // The map persists across records of the same form. This record's Vars overwrite their
    // entries, and try_emplace only adds missing names with 0, so every name a compiled parser is
    // bound to stays present.
    auto &vars = ev.Variables();
    // Every name is defined before an expression compiles; values are set for this record.
    for (const auto &[name, value] : trace.Vars)
        vars[name] = value;
    for (const char *n : kFormulaVars)
        vars.try_emplace(n, 0.0);
    for (const auto &fv : trace.FormVars)
        vars.try_emplace(fv.first.toStdString(), 0.0);
    TOutcome out;
    for (const auto &[name, source] : trace.NormSources) {
        // A missing row or value counts as 0, as it does in the form.
        const double v = norms(source.first, source.second).value_or(0.0);
        vars[name] = v;
        out.Norms[name] = v;
    }
    std::optional<double> time = trace.Time;
    // With a Time expression, the stored Time is replaced by one recomputed from the current
    // norms.
    if (!trace.TimeExpr.isEmpty())
        time = ev.Evaluate(trace.TimeExpr);
    // A Null time is read by expressions as 0.
    vars["Time"] = time.value_or(0.0);
    out.Time = time;
    if (!trace.Formula.isEmpty()) {
        // The scientific-innovative formula: a Null value counts 0, as the form's formula object has it.
        std::vector<std::pair<std::string, double>> values;
        // All form values are evaluated before any is assigned, so each expression sees the
        // variables as they were before this step, not the values of the form values listed before
        // it.
        for (const auto &[name, expr] : trace.FormVars)
            values.emplace_back(name.toStdString(), ev.Evaluate(expr));
        for (const auto &[name, value] : values)
            vars[name] = value;
        vars["TimeNI"] = time.value_or(0.0);
        vars["QuantityNI"] = trace.Quantity.value_or(0.0);
        vars["QuantityPercentNI"] = trace.Share.value_or(0.0);
        out.Result = ev.Evaluate(trace.Formula);
    } else if (!trace.ResultExpr.isEmpty()) {
        // The result rule gives Null when it reads a Null Time, Quantity or Share.
        out.Result = ev.EvaluateNullable(trace.ResultExpr,
                                         {{"Time", time}, {"Quantity", trace.Quantity}, {"Share", trace.Share}});
    } else {
        // No expression to replay: the stored Result is returned as it is.
        out.Result = trace.Result;
    }
    return out;
}

QString EntryInputId(const QJsonObject &input)
{
    const QString id = input.value(QStringLiteral("id")).toString();
    // An input with no id of its own gets the fixed share id only when its kind is "share"; any
    // other such input keeps the empty id.
    if (id.isEmpty() && input.value(QStringLiteral("kind")).toString() == u"share")
        return QStringLiteral("mc_sePercent");
    return id;
}

bool SamePoints(std::optional<double> a, std::optional<double> b)
{
    // Two Nulls are the same; a Null and a number never are.
    if (!a || !b)
        return !a && !b;
    // The tolerance is 1e-9 of |a|, and at least 1e-9. For example, a = 1000 and b = 1000.0000005
    // differ by 5e-7, which is within 1e-6, so they count as the same.
    return std::fabs(*a - *b) <= 1e-9 * std::max(1.0, std::fabs(*a));
}
