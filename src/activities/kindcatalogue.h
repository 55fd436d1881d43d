#pragma once
// The catalogue of kind forms: one resource file per category (data/kinds/<table>.json) with the
// tree's dispatch table (kind identifier -> form name) and the form entries the generic kind form
// is built from. An entry may extend another one; the merged entry is what callers get.
#include "kindinfo.h"
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

class TKindCatalogue {
public:
    // The catalogue compiled into the program. Throws EKelvaroError when the resource is broken.
    static const TKindCatalogue &Get(TCategory category);
    // A catalogue from JSON text (tests, tools). Throws EKelvaroError when it is broken.
    static TKindCatalogue FromJson(TCategory category, const QByteArray &json);

    // The compiled-in JSON text of the category.
    static QByteArray CompiledJson(TCategory category);
    // Get() answers with this catalogue for its category until Forget (tests, tools).
    static void Install(const TKindCatalogue &catalogue);
    static void Forget(TCategory category);

    TCategory Category() const { return FCategory; }
    // Kind identifier -> form name, as the category's tree dispatches.
    const QMap<int, QString> &Dispatch() const { return FDispatch; }
    // The form name a kind opens, empty when the tree has no form for it.
    QString FormForKind(int kind) const { return FDispatch.value(kind); }
    bool HasForm(const QString &formId) const { return FForms.contains(formId); }
    // The entry with its "extends" chain merged in; an empty object when there is none.
    QJsonObject Form(const QString &formId) const;
    QStringList FormIds() const { return FOrder; }

private:
    // The entry merged with its chain; throws EKelvaroError on a cycle, an unknown parent or an
    // "append" key that names no list.
    QJsonObject Resolve(const QString &formId, QStringList chain) const;

    TCategory FCategory = TCategory::NavMet;
    QMap<int, QString> FDispatch;
    QMap<QString, QJsonObject> FForms;
    QStringList FOrder;
};
