#pragma once
// The expressions of a kind form: muParser text over named numbers. Every name an expression uses
// is defined before it compiles; the values are refreshed before each evaluation.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace mu { class Parser; }

class TKindEvaluator {
public:
    using TVariables = std::map<std::string, double>;

    TKindEvaluator();
    ~TKindEvaluator();
    TKindEvaluator(const TKindEvaluator &) = delete;
    TKindEvaluator &operator=(const TKindEvaluator &) = delete;

    // Called before each evaluation to bring the values up to date.
    std::function<void(TVariables &)> OnRefresh;

    void Define(const std::string &name, double value = 0) { FVars[name] = value; }
    TVariables &Variables() { return FVars; }

    // Compiles once; throws EKelvaroError naming the expression when it does not compile.
    void Compile(const QString &expr);
    // Throws EKelvaroError when the value is not finite (a division by zero would become points).
    double Evaluate(const QString &expr);
    // Any Null operand the expression reads gives Null (nullopt); the others are evaluated.
    std::optional<double> EvaluateNullable(const QString &expr,
                                           const std::map<std::string, std::optional<double>> &operands);

private:
    mu::Parser &ParserFor(const QString &expr);
    TVariables FVars;
    std::map<QString, std::unique_ptr<mu::Parser>> FParsers;
    // The names each expression reads (asking the parser re-reads the expression every time).
    std::map<QString, std::set<std::string>> FUsed;
};
