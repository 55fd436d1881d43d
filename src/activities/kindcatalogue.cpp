#include "kindcatalogue.h"
#include "db/errors.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString ResourceOf(TCategory c)
{
    return QStringLiteral(":/kinds/") + CategoryTable(c).toLower() + QStringLiteral(".json");
}

} // namespace

TKindCatalogue TKindCatalogue::FromJson(TCategory category, const QByteArray &json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (doc.isNull() || !doc.isObject())
        throw EKelvaroError(QStringLiteral("Каталог форм %1 пошкоджений: %2 (позиція %3)")
                                .arg(CategoryTable(category), err.errorString())
                                .arg(err.offset));
    TKindCatalogue c;
    c.FCategory = category;
    const QJsonObject root = doc.object();
    const QJsonObject dispatch = root.value(QStringLiteral("dispatch")).toObject();
    for (auto it = dispatch.begin(); it != dispatch.end(); ++it) {
        for (const QJsonValue &k : it.value().toArray())
            c.FDispatch.insert(k.toInt(), it.key());
    }
    for (const QJsonValue &v : root.value(QStringLiteral("forms")).toArray()) {
        const QJsonObject f = v.toObject();
        const QString id = f.value(QStringLiteral("id")).toString();
        if (id.isEmpty() || c.FForms.contains(id))
            throw EKelvaroError(QStringLiteral("Каталог форм %1: форма без імені або повторена: %2")
                                    .arg(CategoryTable(category), id));
        c.FForms.insert(id, f);
        c.FOrder << id;
    }
    return c;
}

const TKindCatalogue &TKindCatalogue::Get(TCategory category)
{
    static QMap<int, TKindCatalogue> cache;
    const int key = int(category);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFile f(ResourceOf(category));
        if (!f.open(QIODevice::ReadOnly))
            throw EKelvaroError(QStringLiteral("Не знайдено каталог форм ") + f.fileName());
        it = cache.insert(key, FromJson(category, f.readAll()));
    }
    return *it;
}

QJsonObject TKindCatalogue::Form(const QString &formId) const
{
    QJsonObject f = FForms.value(formId);
    if (f.isEmpty())
        return f;
    const QString parent = f.value(QStringLiteral("extends")).toString();
    if (parent.isEmpty())
        return f;
    QJsonObject merged = Form(parent);
    // Lists named "append<Key>" extend the ancestor's list; every other key replaces its value.
    for (auto it = f.begin(); it != f.end(); ++it) {
        if (it.key().startsWith(QStringLiteral("append"))) {
            QString key = it.key().mid(6);
            key[0] = key[0].toLower();
            QJsonArray a = merged.value(key).toArray();
            for (const QJsonValue &v : it.value().toArray())
                a.append(v);
            merged.insert(key, a);
        } else {
            merged.insert(it.key(), it.value());
        }
    }
    merged.remove(QStringLiteral("extends"));
    return merged;
}
