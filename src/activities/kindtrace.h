#pragma once
// What a kind form used to compute a record's points, and the same computation again from it. The
// form fills a trace at save (TKindEngine::Trace); replaying it with the norms of a norm set goes
// through the kind evaluator the forms use, so a stored record can be checked and explained.
#include "kindinfo.h"
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class TKindEvaluator;

struct TKindTrace {
    QString Form;
    int Kind = 0;
    // input id -> {"kind", "text", and per widget "index" / "checked" / "date" / "value"}
    QJsonObject Inputs;
    // Every value the expressions may read, as the form held it at save.
    std::map<std::string, double> Vars;
    // The record's fields (Null: nothing entered).
    std::optional<double> Time, Quantity, Share, Result;
    // The expression that gave Time; empty when Time is kept as the form had it.
    QString TimeExpr;
    // Result rule of teaching-methodological and organisational-educational forms.
    QString ResultExpr;
    // Scientific-innovative forms: the formula and the values the form adds to it.
    QString Formula;
    QList<QPair<QString, QString>> FormVars; // name, expression
    // Norm variable -> kind row and column (1: Time_1, 2: Time_2) of the category's kind table.
    std::map<std::string, std::pair<int, int>> NormSources;

    // The stored form of a trace: inputs (with fields, values and formula values) and norms.
    QJsonObject InputsJson() const;
    QJsonObject NormsJson() const;
    QString ResultExpression() const { return Formula.isEmpty() ? ResultExpr : Formula; }
    // Throws EKelvaroError when the stored text is not a trace.
    static TKindTrace FromStored(const QString &form, int kind, const QJsonObject &inputs, const QJsonObject &norms,
                                 const QString &normExpr, const QString &resultExpr, TCategory category);
};

// A norm of a kind row: nullopt when the row or the value is missing (counts 0, as the form's
// lookup of a missing parameter row does).
using TNormLookup = std::function<std::optional<double>(int kind, int column)>;

class TKindReplayer {
public:
    TKindReplayer();
    ~TKindReplayer();
    TKindReplayer(const TKindReplayer &) = delete;
    TKindReplayer &operator=(const TKindReplayer &) = delete;

    struct TOutcome {
        std::optional<double> Time;
        std::optional<double> Result;
        std::map<std::string, double> Norms; // the norm values put in
    };
    // The points of the trace with the given norms. Throws EKelvaroError when an expression does
    // not compile or reads a value the trace does not hold.
    TOutcome Recompute(const TKindTrace &trace, const TNormLookup &norms);

private:
    TKindEvaluator &EvaluatorFor(const TKindTrace &trace);
    std::map<QString, std::unique_ptr<TKindEvaluator>> FEvaluators;
};

// The id an input of a catalogue entry gets in its form (a share without one is "mc_sePercent").
QString EntryInputId(const QJsonObject &input);

// Whether two point values are the same (stored values went through a REAL column).
bool SamePoints(std::optional<double> a, std::optional<double> b);
