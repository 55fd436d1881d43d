/*
 * Builds texts from catalogue rules by walking the JSON rule and reading form values through a
 * TKindTextSource. Compose works at the rule level: keep, Null, a plain string, or choose
 * branches. Anything else goes to ArgText, which acts on the first key it recognises and recurses
 * into Template for fmt or concat. Template fills each "%s" of a format in turn from its args.
 * CheckTemplates is a static pass over a whole entry that lists formats whose place count differs
 * from their argument count.
 */
#include "kindtexts.h"
#include "db/errors.h"
#include <QJsonArray>
#include <functional>

// Counts only literal "%s" places; for example, "%s (%s)" gives 2.
int TKindTextComposer::PlaceCount(const QString &fmt) { return int(fmt.count(QStringLiteral("%s"))); }

QString TKindTextComposer::ArgText(const QJsonValue &arg)
{
    if (arg.isString())
        return arg.toString();
    const QJsonObject o = arg.toObject();
    // Keys are tested in this fixed order, so an object that holds several of them is read by the
    // first match; fmt or concat wins over when.
    if (o.contains(QStringLiteral("fmt")) || o.contains(QStringLiteral("concat")))
        return Template(o);
    // Only the branch that the condition selects is composed; the other branch's sources are never
    // read.
    if (o.contains(QStringLiteral("when")))
        return FSource.Condition(o.value(QStringLiteral("when"))) ? ArgText(o.value(QStringLiteral("then")))
                                                                  : ArgText(o.value(QStringLiteral("else")));
    if (o.contains(QStringLiteral("const")))
        return o.value(QStringLiteral("const")).toString();
    if (o.contains(QStringLiteral("item")))
        return FSource.ItemText(o.value(QStringLiteral("item")).toString());
    if (o.contains(QStringLiteral("text")))
        return FSource.InputText(o.value(QStringLiteral("text")).toString());
    if (o.contains(QStringLiteral("trimmed")))
        return FSource.InputText(o.value(QStringLiteral("trimmed")).toString()).trimmed();
    if (o.contains(QStringLiteral("date")))
        return FSource.DateText(o.value(QStringLiteral("date")).toString());
    if (o.contains(QStringLiteral("caption")))
        return FSource.CaptionText(o.value(QStringLiteral("caption")).toString());
    if (o.contains(QStringLiteral("label")))
        return FSource.LabelText(o.value(QStringLiteral("label")).toString());
    if (o.contains(QStringLiteral("var")))
        return FSource.VarText(o.value(QStringLiteral("var")).toString());
    // An object with none of the keys ends here. So does a value that is neither a string nor an
    // object, such as a number, because toObject turns it into an empty object.
    throw EKelvaroError(QStringLiteral("Каталог форм: невідомий аргумент тексту"));
}

QString TKindTextComposer::Template(const QJsonValue &tpl)
{
    const QJsonObject o = tpl.toObject();
    if (o.contains(QStringLiteral("concat"))) {
        QString r;
        for (const QJsonValue &a : o.value(QStringLiteral("concat")).toArray())
            r += ArgText(a);
        return r;
    }
    const QString fmt = o.value(QStringLiteral("fmt")).toString();
    const QJsonArray args = o.value(QStringLiteral("args")).toArray();
    QString r;
    int argIndex = 0;
    int from = 0;
    for (;;) {
        // Only "%s" is a place; any other percent sequence is copied as it stands.
        const int at = fmt.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        r += fmt.mid(from, at - from);
        // For fmt "%s-%s", args ["a"] throws at the second place, while args ["a","b","c"] give
        // "a-b" and the surplus argument is ignored.
        if (argIndex >= args.size())
            throw EKelvaroError(QStringLiteral("Каталог форм: формату \"%1\" бракує аргументів").arg(fmt));
        r += ArgText(args.at(argIndex++));
        // Steps past the two characters of "%s".
        from = at + 2;
    }
    r += fmt.mid(from);
    return r;
}

std::optional<QVariant> TKindTextComposer::Compose(const QJsonValue &rule)
{
    // A rule key that is missing from the JSON arrives as undefined and keeps the current text.
    if (rule.isUndefined())
        return std::nullopt;
    if (rule.isNull())
        return QVariant();
    if (rule.isString())
        return QVariant(rule.toString());
    const QJsonObject o = rule.toObject();
    // keep is checked before choose, so an object that has both keeps the text.
    if (o.value(QStringLiteral("keep")).toBool())
        return std::nullopt;
    if (o.contains(QStringLiteral("choose"))) {
        for (const QJsonValue &b : o.value(QStringLiteral("choose")).toArray()) {
            const QJsonObject bo = b.toObject();
            // The first branch whose condition holds wins, and later branches' conditions are not
            // evaluated.
            if (FSource.Condition(bo.value(QStringLiteral("when"))))
                return Compose(bo.value(QStringLiteral("then")));
        }
        // No branch holds and no "else": the text is Null, never the previous record's value.
        if (!o.contains(QStringLiteral("else")))
            return QVariant();
        return Compose(o.value(QStringLiteral("else")));
    }
    // Any other object is read as a text argument, so an object with no known key throws.
    return QVariant(ArgText(o));
}

QStringList TKindTextComposer::CheckTemplates(const QJsonObject &spec)
{
    QStringList bad;
    std::function<void(const QJsonValue &)> walk = [&](const QJsonValue &v) {
        if (v.isArray()) {
            for (const QJsonValue &x : v.toArray())
                walk(x);
            return;
        }
        if (!v.isObject())
            return;
        const QJsonObject o = v.toObject();
        if (o.contains(QStringLiteral("fmt"))) {
            const QString fmt = o.value(QStringLiteral("fmt")).toString();
            const int args = int(o.value(QStringLiteral("args")).toArray().size());
            // Only the counts are compared. The walk below still descends into this object's
            // values, so nested formats inside args are checked too.
            if (PlaceCount(fmt) != args)
                bad << QStringLiteral("%1: %2 місць, %3 аргументів").arg(fmt).arg(PlaceCount(fmt)).arg(args);
        }
        for (auto it = o.begin(); it != o.end(); ++it)
            walk(it.value());
    };
    walk(spec);
    return bad;
}
