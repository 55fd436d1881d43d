/*
 * Evaluates the formula text with muParser. Execute turns each bound variable into a double, then
 * defines the constants nil, True, False and Pi and binds each variable by address. It evaluates
 * the expression and rewraps parser errors as EKelvaroError carrying the parser's message.
 */
#include "formula.h"
#include "formats.h"
#include "db/errors.h"
#include <muParser.h>
#include <cmath>
#include <vector>

TFormula::TFormula(QString formulaText) : FFormula(std::move(formulaText)) {}

namespace {
double VariableValue(const QString &name, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? 1.0 : 0.0;
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return 0.0;
        bool ok = false;
        const double v = KelvaroFormats::ParseFloat(text, &ok);
        if (!ok)
            throw EKelvaroError(QStringLiteral("Значення змінної \"%1\" не є числом: \"%2\"").arg(name, text));
        return v;
    }
    default: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            throw EKelvaroError(QStringLiteral("Значення змінної \"%1\" не є числом").arg(name));
        return v;
    }
    }
}
} // namespace

QVariant TFormula::Execute()
{
    if (FFormula.trimmed().isEmpty())
        return {};
    // The variables live in their own storage; the parser refers to them by address.
    std::vector<double> values;
    values.reserve(FDictionaryScope.size());
    // This runs outside the try block, so a variable that is no number throws its own message, not
    // the formula-error one.
    for (auto it = FDictionaryScope.cbegin(); it != FDictionaryScope.cend(); ++it)
        values.push_back(VariableValue(it.key(), it.value()));
    try {
        mu::Parser parser;
        parser.DefineConst("nil", 0.0);
        parser.DefineConst("True", 1.0);
        parser.DefineConst("False", 0.0);
        parser.DefineConst("Pi", Pi);
        int i = 0;
        // Both loops walk the same QMap in key order, so the i-th name is bound to the i-th value.
        // The vector is not resized after filling, so these addresses stay valid during Eval.
        for (auto it = FDictionaryScope.cbegin(); it != FDictionaryScope.cend(); ++it, ++i)
            parser.DefineVar(it.key().toStdString(), &values[static_cast<size_t>(i)]);
        parser.SetExpr(FFormula.toStdString());
        const double result = parser.Eval();
        // Division by zero gives infinity rather than a parser error, so "1/0" is rejected here.
        if (!std::isfinite(result))
            throw EKelvaroError(QStringLiteral("Результат формули не є скінченним числом"));
        return result;
    } catch (const mu::Parser::exception_type &e) {
        throw EKelvaroError(QStringLiteral("Помилка у формулі: %1").arg(QString::fromStdString(e.GetMsg())));
    }
}
