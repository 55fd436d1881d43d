/*
 * Turns a double-clicked tree node and a catalogue entry into the preset that a kind form applies.
 * EntryFor finds the entry's preset that names the kind. For reads that preset's switches and name
 * sources and fills in the norms, the note, the record fields in the order they are set, the
 * caption, the relabelled inputs and the replacement texts. The kind identifier is always the
 * first field.
 */
#include "kindpreset.h"
#include <QJsonArray>

QJsonObject TKindPreset::EntryFor(const QJsonObject &spec, int kind)
{
    QJsonObject preset;
    for (const QJsonValue &v : spec.value(QStringLiteral("presets")).toArray()) {
        const QJsonObject p = v.toObject();
        // Every preset is scanned to the end, so when two presets list the same kind, the later
        // one replaces the earlier.
        for (const QJsonValue &k : p.value(QStringLiteral("kinds")).toArray())
            if (k.toInt() == kind)
                preset = p;
    }
    return preset;
}

TKindPreset TKindPreset::For(const QJsonObject &spec, const TKindNode &node)
{
    const QJsonObject preset = EntryFor(spec, node.Id);
    // A name source is a fixed {"text": ...} or one of the node's names.
    auto nameOf = [&node](const QJsonValue &src) -> std::optional<QString> {
        if (src.isObject())
            return src.toObject().value(QStringLiteral("text")).toString();
        const QString s = src.toString();
        if (s == u"node") return node.Name;
        if (s == u"parent") return node.ParentName;
        if (s == u"grandparent") return node.GrandParentName;
        return std::nullopt;
    };
    TKindPreset r;
    r.Kind = node.Id;
    r.NodeName = node.Name;
    r.Fields.append({TRecordField::KindId, node.Id});
    // pTime and note default to true, so a kind that no preset names (an empty object) still takes
    // the node's norms and note.
    if (preset.value(QStringLiteral("pTime")).toBool(true))
        r.Norms = std::pair{node.Time1, node.Time2};
    if (preset.value(QStringLiteral("note")).toBool(true))
        r.Note = node.Note;
    // Time is filled from the node's Time1 when the preset's time is "node" or when the whole
    // entry sets treeNorm.
    if (preset.value(QStringLiteral("time")).toString() == u"node" || spec.value(QStringLiteral("treeNorm")).toBool())
        r.Fields.append({TRecordField::Time, node.Time1});
    const std::pair<const char *, TRecordField> names[] = {
        {"heading", TRecordField::Heading}, {"heading2", TRecordField::Heading2}, {"variant", TRecordField::WorkKind}};
    for (const auto &[key, field] : names)
        if (auto text = nameOf(preset.value(QLatin1String(key))))
            r.Fields.append({field, *text});
    if (preset.contains(QStringLiteral("headingLabel"))) {
        const QJsonValue hl = preset.value(QStringLiteral("headingLabel"));
        // A headingLabel given as a plain string that names no node level becomes the caption text
        // itself.
        r.Caption = nameOf(hl).value_or(hl.toString());
    }
    if (preset.contains(QStringLiteral("idSubTree")))
        r.Fields.append({TRecordField::IdSubTree, preset.value(QStringLiteral("idSubTree")).toString()});
    const QJsonObject labels = preset.value(QStringLiteral("labels")).toObject();
    for (auto it = labels.begin(); it != labels.end(); ++it)
        r.Labels.append({it.key(), it.value().toString()});
    r.Texts = preset.value(QStringLiteral("texts")).toObject();
    return r;
}
