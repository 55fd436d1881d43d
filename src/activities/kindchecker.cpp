/*
 * Gathers the expression strings of a catalogue entry, reports those the evaluator cannot compile,
 * and leaves template checks to the text composer. Expressions walks the JSON recursively. A
 * string counts as an expression when the key nearest above it is in a fixed list, and array items
 * inherit their array's key.
 */
#include "kindchecker.h"
#include "kindtexts.h"
#include "db/errors.h"
#include <QJsonArray>
#include <functional>

QStringList TKindCatalogueChecker::Expressions(const QJsonObject &spec)
{
    QStringList r;
    // Declared as a std::function so the lambda can call itself for nested objects and arrays.
    std::function<void(const QJsonValue &, const QString &)> walk = [&](const QJsonValue &v, const QString &key) {
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it)
                walk(it.value(), it.key());
        } else if (v.isArray()) {
            for (const QJsonValue &x : v.toArray())
                walk(x, key);
        } else if (v.isString()) {
            static const QStringList exprKeys{QStringLiteral("expr"), QStringLiteral("when"), QStringLiteral("visibleWhen"),
                                              QStringLiteral("enabledWhen"), QStringLiteral("emptyWhen"),
                                              QStringLiteral("failWhen"), QStringLiteral("cap"), QStringLiteral("result"),
                                              QStringLiteral("time")};
            if (exprKeys.contains(key))
                r << v.toString();
        }
    };
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        // Only each preset's "texts" are walked, starting with no key. Other preset fields are
        // never collected, and only expression keys nested inside the texts are.
        if (it.key() == u"presets") {
            for (const QJsonValue &p : it.value().toArray())
                walk(p.toObject().value(QStringLiteral("texts")), QString());
            continue;
        }
        walk(it.value(), it.key());
    }
    // An expression used in several places is compiled and reported once.
    r.removeDuplicates();
    return r;
}

QStringList TKindCatalogueChecker::CheckExpressions(const QJsonObject &spec, TKindEvaluator &evaluator)
{
    QStringList bad;
    for (const QString &e : Expressions(spec)) {
        try {
            // A failure is collected as a message and checking goes on with the next expression.
            // Exceptions of other types are not caught here.
            evaluator.Compile(e);
        } catch (const EKelvaroError &err) {
            bad << err.Message();
        }
    }
    return bad;
}

QStringList TKindCatalogueChecker::CheckTemplates(const QJsonObject &spec) { return TKindTextComposer::CheckTemplates(spec); }
