#pragma once
// Checks of a catalogue entry that need no window: its expressions compile against the names
// the form defines, and its text templates have as many arguments as places.
#include "kindevaluator.h"
#include <QJsonObject>
#include <QStringList>

class TKindCatalogueChecker {
public:
    // Every expression of the entry (norms, conditions, results, caps, preset texts' conditions).
    static QStringList Expressions(const QJsonObject &spec);
    // "expression: error" for each expression that does not compile with the evaluator's names.
    static QStringList CheckExpressions(const QJsonObject &spec, TKindEvaluator &evaluator);
    static QStringList CheckTemplates(const QJsonObject &spec);
};
