#pragma once
// Composed texts of a kind form: the record's texts, captions, labels and notes built from a
// catalogue rule out of what the form shows. A rule is a string, Null, {"keep": true}, a
// {"choose": [{"when", "then"}...], "else"} or a text argument ({"fmt", "args"}, {"concat"},
// {"when", "then", "else"}, {"const"}, {"item"}, {"text"}, {"trimmed"}, {"date"}, {"caption"},
// {"label"}, {"var"}).
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// What a rule reads from the form.
class TKindTextSource {
public:
    virtual ~TKindTextSource() = default;
    virtual QString InputText(const QString &id) const = 0;
    virtual QString ItemText(const QString &radioId) const = 0;
    virtual QString DateText(const QString &id) const = 0;
    virtual QString CaptionText(const QString &id) const = 0;
    virtual QString LabelText(const QString &id) const = 0;
    virtual QString VarText(const QString &name) const = 0;
    virtual bool Condition(const QJsonValue &cond) = 0;
};

class TKindTextComposer {
public:
    explicit TKindTextComposer(TKindTextSource &source) : FSource(source) {}
    // nullopt = keep the text as it is; a Null QVariant = Null; otherwise the text. A "choose"
    // whose branches all fail and that has no "else" gives Null.
    std::optional<QVariant> Compose(const QJsonValue &rule);
    QString ArgText(const QJsonValue &arg);
    QString Template(const QJsonValue &tpl);

    static int PlaceCount(const QString &fmt);
    // Every "fmt" anywhere in the entry whose place count differs from its argument count.
    static QStringList CheckTemplates(const QJsonObject &spec);

private:
    TKindTextSource &FSource;
};
