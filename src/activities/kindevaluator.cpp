/*
 * Compiles each form expression once into its own muParser bound to the shared variable map, then
 * evaluates it on demand. ParserFor caches parsers by expression text. Evaluate first lets
 * OnRefresh bring the values up to date and rejects results that are not finite. EvaluateNullable
 * gives nullopt when a Null operand is one the expression reads. Every variable must be in FVars
 * before an expression first compiles, because the parser binds each name to its map entry at that
 * moment.
 */
#include "kindevaluator.h"
#include "db/errors.h"
#include <muParser.h>
#include <cmath>

TKindEvaluator::TKindEvaluator() = default;
TKindEvaluator::~TKindEvaluator() = default;

mu::Parser &TKindEvaluator::ParserFor(const QString &expr)
{
    auto it = FParsers.find(expr);
    if (it != FParsers.end())
        return *it->second;
    auto p = std::make_unique<mu::Parser>();
    try {
        // The parser keeps the address of each map value, and std::map nodes stay in place when
        // entries are added, so later value updates through FVars reach every compiled parser.
        for (auto &v : FVars)
            p->DefineVar(v.first, &v.second);
        p->SetExpr(expr.toStdString());
        p->Eval(); // compiles; unknown names and syntax errors surface here
    } catch (const mu::Parser::exception_type &e) {
        throw EKelvaroError(QStringLiteral("Помилка у виразі форми \"%1\": %2")
                                .arg(expr, QString::fromStdString(e.GetMsg())));
    }
    // An expression is cached only after it compiles and evaluates, so a failing expression is
    // never stored and fails again on every later call.
    return *FParsers.emplace(expr, std::move(p)).first->second;
}

void TKindEvaluator::Compile(const QString &expr) { ParserFor(expr); }

double TKindEvaluator::Evaluate(const QString &expr)
{
    mu::Parser &p = ParserFor(expr);
    if (OnRefresh)
        OnRefresh(FVars);
    double v = 0;
    try {
        v = p.Eval();
    } catch (const mu::Parser::exception_type &e) {
        throw EKelvaroError(QStringLiteral("Помилка у виразі форми \"%1\": %2").arg(expr, QString::fromStdString(e.GetMsg())));
    }
    // Infinity or NaN (a division by zero in a norm or a cap) would be shown and stored as points.
    if (!std::isfinite(v))
        throw EKelvaroError(QStringLiteral("Вираз форми \"%1\" не дає скінченного числа (можливо, ділення на нуль). "
                                           "Бали не підраховано, збереження неможливе.")
                                .arg(expr));
    return v;
}

std::optional<double> TKindEvaluator::EvaluateNullable(const QString &expr,
                                                       const std::map<std::string, std::optional<double>> &operands)
{
    auto it = FUsed.find(expr);
    if (it == FUsed.end()) {
        std::set<std::string> names;
        for (const auto &v : ParserFor(expr).GetUsedVar())
            names.insert(v.first);
        it = FUsed.emplace(expr, std::move(names)).first;
    }
    // For example, operands {"Quantity": nullopt} with an expression that reads Quantity give
    // nullopt without any evaluation. A Null operand that the expression does not read is ignored.
    for (const auto &[name, value] : operands)
        if (!value && it->second.count(name))
            return std::nullopt;
    return Evaluate(expr);
}
