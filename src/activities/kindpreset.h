#pragma once
// What a kind of the tree sets on the form that serves it. One catalogue entry serves several kinds;
// each kind's preset says which of the node's values the form takes (norms, note), which record
// fields it fills from the node's names or fixed texts, the caption, relabelled inputs and texts.
#include "records.h"
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

// What the tree passes from the double-clicked node.
struct TKindNode {
    int Id = 0;
    QString Name;
    double Time1 = 0;
    double Time2 = 0;
    QString Note;
    QString ParentName;
    QString GrandParentName;
};

struct TKindPreset {
    // The entry's preset for a kind, empty when none names it; the last one naming it wins.
    static QJsonObject EntryFor(const QJsonObject &spec, int kind);
    // What the node sets on a form of the catalogue entry spec.
    static TKindPreset For(const QJsonObject &spec, const TKindNode &node);

    int Kind = 0;
    QString NodeName;
    std::optional<std::pair<double, double>> Norms; // T1 and T2, unless the preset keeps the form's
    std::optional<QString> Note;
    QList<std::pair<TRecordField, QVariant>> Fields; // in the order they are set
    std::optional<QString> Caption;
    QList<std::pair<QString, QString>> Labels; // input id, label text
    QJsonObject Texts;                         // text rules that replace the entry's own
};
