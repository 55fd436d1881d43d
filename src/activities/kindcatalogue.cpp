/*
 * Loads a category's kind catalogue from its JSON resource, checks it, and keeps one parsed
 * catalogue per category for the whole process. FromJson turns the "dispatch" object, which maps a
 * form name to a list of kind numbers, into a map from kind to form. It stores the forms by unique
 * id in file order and resolves every "extends" chain at once, so a bad chain fails at load time.
 * Get serves the cache and loads a category on first use, while Install and Forget replace or drop
 * an entry. Form and Resolve return entries merged with their ancestors.
 */
#include "kindcatalogue.h"
#include "db/errors.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The path is built from the category's table name in lower case. A table "Abc" gives
// ":/kinds/abc.json".
QString ResourceOf(TCategory c)
{
    return QStringLiteral(":/kinds/") + CategoryTable(c).toLower() + QStringLiteral(".json");
}

} // namespace

TKindCatalogue TKindCatalogue::FromJson(TCategory category, const QByteArray &json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // A syntax error or a root that is not an object stops the load. The message gives the
    // category's table, Qt's error text and the byte offset.
    if (doc.isNull() || !doc.isObject())
        throw EKelvaroError(QStringLiteral("Каталог форм %1 пошкоджений: %2 (позиція %3)")
                                .arg(CategoryTable(category), err.errorString())
                                .arg(err.offset));
    TKindCatalogue c;
    c.FCategory = category;
    const QJsonObject root = doc.object();
    const QJsonObject dispatch = root.value(QStringLiteral("dispatch")).toObject();
    // A kind number listed under two forms ends up with the form whose key comes later in the
    // object's iteration order.
    for (auto it = dispatch.begin(); it != dispatch.end(); ++it) {
        for (const QJsonValue &k : it.value().toArray())
            c.FDispatch.insert(k.toInt(), it.key());
    }
    for (const QJsonValue &v : root.value(QStringLiteral("forms")).toArray()) {
        const QJsonObject f = v.toObject();
        const QString id = f.value(QStringLiteral("id")).toString();
        // A form without an id, or with an id already seen, stops the load instead of silently
        // replacing the earlier entry.
        if (id.isEmpty() || c.FForms.contains(id))
            throw EKelvaroError(QStringLiteral("Каталог форм %1: форма без імені або повторена: %2")
                                    .arg(CategoryTable(category), id));
        c.FForms.insert(id, f);
        c.FOrder << id;
    }
    // Every chain is resolved once here, so a broken one stops the catalogue, not a form later.
    for (const QString &id : std::as_const(c.FOrder))
        c.Resolve(id, {});
    return c;
}

namespace {
// The cache is a function-local static, created on first use and shared by Get, Install and
// Forget.
QMap<int, TKindCatalogue> &Cache()
{
    static QMap<int, TKindCatalogue> cache;
    return cache;
}
} // namespace

const TKindCatalogue &TKindCatalogue::Get(TCategory category)
{
    const int key = int(category);
    auto it = Cache().find(key);
    // If loading throws, nothing is cached, so the next Get for that category tries again.
    if (it == Cache().end())
        it = Cache().insert(key, FromJson(category, CompiledJson(category)));
    return *it;
}

QByteArray TKindCatalogue::CompiledJson(TCategory category)
{
    QFile f(ResourceOf(category));
    if (!f.open(QIODevice::ReadOnly))
        throw EKelvaroError(QStringLiteral("Не знайдено каталог форм ") + f.fileName());
    return f.readAll();
}

void TKindCatalogue::Install(const TKindCatalogue &catalogue) { Cache().insert(int(catalogue.FCategory), catalogue); }

void TKindCatalogue::Forget(TCategory category) { Cache().remove(int(category)); }

// An unknown id gives an empty object, which CreateKindForm reports as a form not yet described.
QJsonObject TKindCatalogue::Form(const QString &formId) const
{
    return FForms.contains(formId) ? Resolve(formId, {}) : QJsonObject();
}

// Takes the chain by value, so each call sees only the path that led to it. For a→b→a the message
// lists "a → b → a".
QJsonObject TKindCatalogue::Resolve(const QString &formId, QStringList chain) const
{
    auto broken = [&](const QString &what) {
        return EKelvaroError(QStringLiteral("Каталог форм %1: форма %2: %3").arg(CategoryTable(FCategory), formId, what));
    };
    // The id is appended before throwing so the message repeats it at the end of the path.
    const bool cycle = chain.contains(formId);
    chain << formId;
    if (cycle)
        throw broken(QStringLiteral("розширює сама себе (") + chain.join(QStringLiteral(" → ")) + u')');
    const QJsonObject f = FForms.value(formId);
    const QString parent = f.value(QStringLiteral("extends")).toString();
    if (parent.isEmpty())
        return f;
    if (!FForms.contains(parent))
        throw broken(QStringLiteral("розширює невідому форму ") + parent);
    // The ancestor is fully merged first, then this entry's keys are laid over it, so the nearest
    // entry wins.
    QJsonObject merged = Resolve(parent, chain);
    // Lists named "append<Key>" extend the ancestor's list; every other key replaces its value.
    static const QString append = QStringLiteral("append");
    for (auto it = f.begin(); it != f.end(); ++it) {
        // "appendInputs" names the list "inputs". Its items follow the ancestor's, and when the
        // ancestor has no such list the result holds only the appended items.
        if (it.key().startsWith(append)) {
            QString key = it.key().mid(append.size());
            if (key.isEmpty() || !it.value().isArray())
                throw broken(QStringLiteral("ключ \"%1\" не називає списку, який продовжує").arg(it.key()));
            key[0] = key[0].toLower();
            QJsonArray a = merged.value(key).toArray();
            for (const QJsonValue &v : it.value().toArray())
                a.append(v);
            merged.insert(key, a);
        } else {
            merged.insert(it.key(), it.value());
        }
    }
    // The merged entry no longer names a parent, so resolving it again returns it unchanged.
    merged.remove(QStringLiteral("extends"));
    return merged;
}
