#pragma once
// The generic kind form: its inputs, norm, result, completeness and composed texts come from a
// catalogue entry (see data/kinds/*.json). Expressions (norms, conditions, results, caps) are
// muParser text over named values:
//   T1, T2        the kind's norms passed by the tree      Time, Quantity, Share   record fields
//   Kind          the kind identifier                      R<n>_1, R<n>_2          parameter row n
//   <radio id>    chosen item index, -1 for none           filled_<id>, ticked_<id>, num_<id>
// A result rule gives Null when any record field it reads is Null. Text rules that are absent, or
// a "choose" without a matching branch and without "else", leave the record's text as it is.
#include "categorybase.h"
#include "kindbuilder.h"
#include "kindevaluator.h"
#include "kindpreset.h"
#include "kindtexts.h"
#include "kindtrace.h"
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class TDatePicker;
class TRadioGroup;
class TDBTeachDirections;
class TDBTeachSpecialitys;
class TDBTuitions;

class TKindEngine;

// What data cannot say: a named hook runs C++ at fixed points of the form's life.
struct TKindHook {
    std::function<void(TKindEngine &)> OnBuilt;
    std::function<void(TKindEngine &)> OnReset;
    // Extra variables for expressions, refreshed before each evaluation.
    std::function<void(TKindEngine &, std::map<std::string, double> &)> Variables;
    QStringList VariableNames;
};
class TKindHooks {
public:
    static bool Register(const QString &name, TKindHook hook);
    static const TKindHook *Find(const QString &name);
};

class TKindEngine : private TKindTextSource {
public:
    TKindEngine(TfrmCategoryBase *form, QJsonObject spec);
    ~TKindEngine() override;
    TKindEngine(const TKindEngine &) = delete;
    TKindEngine &operator=(const TKindEngine &) = delete;

    // Creates the controls and reads the data the form needs at creation.
    void Build();
    // The node's presets, after the kind's catalogue entry.
    void ApplyPresets(const TKindNode &node);

    void Calculate();
    // setEmptyName: called with an empty text before the checks (a short warning names nothing)
    // and with the label of an input the form's own checks found unset. Throws EKelvaroError when
    // saving was refused (RefuseSaving).
    bool IsAllNotComplete(const std::function<void(const QString &)> &setEmptyName);
    // A hook found the data behind the points wrong: the form shows it but refuses to save until
    // the next reset clears it.
    void RefuseSaving(const QString &why);
    // The text of an input's label, empty when it has none.
    QString LabelTextOf(const QString &inputId) const;
    void BeforeSave();
    void AfterReset();
    void OnShow();
    void ShowNorm();
    QString FormulaText() const;
    void InitFormulaVariables(IFormula &f);
    QString FormulaReadable(QString text) const;
    // What the points of the record as it stands were computed from: the inputs as the form holds
    // them, every value the expressions read, the norms and where they came from, the expressions.
    TKindTrace Trace();

    TfrmCategoryBase *Form() const { return FForm; }
    const QJsonObject &Spec() const { return FSpec; }
    QWidget *Widget(const QString &id) const;
    double pTime1() const { return FpTime1; }
    double pTime2() const { return FpTime2; }
    QString pNote() const { return FpNote; }

    // Every expression of the entry, compiled against the form's variables; a list of
    // "expression: error" for those that do not compile.
    QStringList CheckExpressions();
    // Every text template with a place count different from its argument count.
    QStringList CheckTemplates() const;

    double Evaluate(const QString &expr);
    bool Condition(const QJsonValue &cond) override;
    // A text rule: nullopt = keep; a Null QVariant = Null; otherwise the text.
    std::optional<QVariant> EvalText(const QJsonValue &rule);

private:
    void InputChanged(const QString &id);
    void SafeInputChanged(const QString &id);
    void ApplyNorm();
    void UpdateDynamic();
    void FillSpecialties(int level);
    void LoadParamRows(const QString &when);
    void RefreshVariables(std::map<std::string, double> &vars);
    // What composed texts read.
    QString ItemText(const QString &radioId) const override;
    QString InputText(const QString &id) const override;
    QString DateText(const QString &id) const override;
    QString CaptionText(const QString &id) const override;
    QString LabelText(const QString &id) const override { return LabelTextOf(id); }
    QString VarText(const QString &name) const override;
    QString NoteText();

    TfrmCategoryBase *FForm;
    QJsonObject FSpec;
    const TKindHook *FHook = nullptr;
    TKindWidgets FW;
    QStringList FNormOn;
    double FpTime1 = 0;
    double FpTime2 = 0;
    QString FpNote;
    QString FNodeName; // the double-clicked node's name, for texts ({"var": "nodeName"})
    int FKind = 0;
    QHash<int, std::pair<double, double>> FRows;
    QHash<int, QString> FRowNotes;
    TKindEvaluator FEval;
    TKindTextComposer FTexts;
    TKindBuilder FBuilder;
    QJsonObject FPresetTexts;
    QHash<QString, QString> FPresetLabels;
    int FSpecList = -1; // 0 directions, 1 specialist, 2 master
    bool FUpdating = false;
    QHash<QString, int> FHeightWithout;
    QString FRefusal;
    QString FChangeError;
    QString FTimeExpr;          // the expression that last set Time; empty when something else did
    bool FNormsFromNode = false; // T1 and T2 are the kind row's norms
};

// Builds the generic form of a catalogue entry of the category (the catalogue compiled in).
// Throws EKelvaroError when the catalogue has no entry of that name.
TfrmCategoryBase *CreateKindForm(TCategory category, const QString &formId, QWidget *parent = nullptr);
// The engine behind a form made by CreateKindForm, nullptr for any other form.
TKindEngine *KindEngineOf(QWidget *form);
