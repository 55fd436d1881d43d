/*
 * Runs a kind form built from a catalogue entry. It holds the merged entry, builds the widgets
 * through TKindBuilder, and evaluates the entry's expressions with a TKindEvaluator whose
 * variables RefreshVariables fills from record fields, norm rows, inputs and an optional named
 * hook. Signals from the inputs come back through SafeInputChanged to InputChanged. That method
 * applies caps, specialty lists, bindings to record fields and the norm, and then UpdateDynamic
 * re-evaluates visibility, enabling, captions and the note. While FUpdating is set, input changes
 * and dynamic updates are ignored, so programmatic widget changes do not feed back. Build must run
 * first so that every variable exists before an expression compiles; presets, resets, validation,
 * texts before saving and a trace of the points follow.
 */
#include "kindengine.h"
#include "kindcatalogue.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "ui/busyscope.h"
#include "dictionaries/dictionaries.h"
#include "dictionaries/dictionaryelements.h"
#include "ui/controls.h"
#include "ui/formats.h"
#include "ui/formula.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>
#include "kindchecker.h"
#include "kindbuilder.h"
#include <cmath>

namespace {

// Hooks are kept by name in a function-local registry. A form whose entry names a hook finds it at
// construction.
QHash<QString, TKindHook> &Hooks()
{
    static QHash<QString, TKindHook> h;
    return h;
}

// These names are always defined by Build and always refreshed by RefreshVariables, whatever the
// entry contains.
const char *const kFixedVars[] = {"T1", "T2", "Time", "Quantity", "Share", "Kind", "Result"};


// Maps a "texts" target to the record field it fills. An unknown target gives nullopt, and
// BeforeSave turns that into an error.
std::optional<TRecordField> TargetField(const QString &target)
{
    if (target == u"heading") return TRecordField::Heading;
    if (target == u"heading2") return TRecordField::Heading2;
    if (target == u"variant") return TRecordField::WorkKind;
    if (target == u"description") return TRecordField::NameWorkKind;
    if (target == u"idSubTree") return TRecordField::IdSubTree;
    return std::nullopt;
}

// A record value as a number for expressions; nullopt when it is Null or text that is no number.
std::optional<double> NumberOf(const QVariant &v)
{
    if (IsNullValue(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = KelvaroFormats::ParseFloat(v.toString(), &ok);
        if (!ok)
            return std::nullopt;
        return d;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

// The placeholder row the dictionaries put first ("-= Не визначено =-") is no choice.
bool IsPlaceholder(const QWidget *w)
{
    auto *c = qobject_cast<const QComboBox *>(w);
    // A combo with no current item (index -1) is not a placeholder; it counts as unfilled by its
    // index instead.
    return c && c->currentIndex() >= 0 && c->currentText() == UndefinedName();
}

} // namespace

// Always returns true. A second registration under the same name replaces the first.
bool TKindHooks::Register(const QString &name, TKindHook hook)
{
    Hooks().insert(name, std::move(hook));
    return true;
}

const TKindHook *TKindHooks::Find(const QString &name)
{
    auto it = Hooks().constFind(name);
    return it == Hooks().constEnd() ? nullptr : &it.value();
}

// An entry naming an unregistered hook stops construction. "norm.on" lists the events ("create",
// "presets", "reset") and input ids after which the norm is computed again.
TKindEngine::TKindEngine(TfrmCategoryBase *form, QJsonObject spec) : FForm(form), FSpec(std::move(spec)), FTexts(*this),
      FBuilder(form, FSpec, FW, [this](const QString &id) { SafeInputChanged(id); })
{
    // The evaluator asks for fresh values through this callback, so expressions always see the
    // current widgets and record.
    FEval.OnRefresh = [this](std::map<std::string, double> &vars) { RefreshVariables(vars); };
    const QString hook = FSpec.value(QStringLiteral("hook")).toString();
    if (!hook.isEmpty()) {
        FHook = TKindHooks::Find(hook);
        if (!FHook)
            throw EKelvaroError(QStringLiteral("Не зареєстровано обробник форми: ") + hook);
    }
    for (const QJsonValue &v : FSpec.value(QStringLiteral("norm")).toObject().value(QStringLiteral("on")).toArray())
        FNormOn << v.toString();
}

TKindEngine::~TKindEngine() = default;

// Looks in the recorded inputs first, then in the groups, and finally searches the form's
// descendants by object name.
QWidget *TKindEngine::Widget(const QString &id) const
{
    for (const TKindInput &i : FW.Inputs)
        if (i.Id == id)
            return i.Widget;
    if (auto *g = FW.Groups.value(id))
        return g;
    return FForm->findChild<QWidget *>(id);
}

void TKindEngine::Build()
{
    // The flag keeps signals raised while the widgets are being made from reaching InputChanged or
    // UpdateDynamic.
    FUpdating = true;
    // Rows read at creation are loaded before building, and rows read later still get their
    // variables here, so every R<n>_ name is known.
    LoadParamRows(QStringLiteral("create"));
    FBuilder.Build();

    // Every name an expression may use exists before the first one compiles.
    for (const char *n : kFixedVars)
        FEval.Define(n);
    // Each row n defines R<n>_1 and R<n>_2; row 12 gives R12_1 and R12_2.
    for (auto it = FRows.cbegin(); it != FRows.cend(); ++it) {
        FEval.Define("R" + std::to_string(it.key()) + "_1", 0);
        FEval.Define("R" + std::to_string(it.key()) + "_2", 0);
    }
    for (const TKindInput &i : FW.Inputs) {
        const std::string id = i.Id.toStdString();
        // A radio group starts at -1, meaning nothing chosen, matching ItemIndex before any
        // choice.
        if (i.Kind == u"radio")
            FEval.Define(id, -1);
        FEval.Define("filled_" + id, 0);
        FEval.Define("num_" + id, 0);
        if (i.Kind == u"date")
            FEval.Define("ticked_" + id, 0);
    }
    if (FHook)
        for (const QString &n : FHook->VariableNames)
            FEval.Define(n.toStdString(), 0);
    // The first norm is computed while updates are still blocked, before the hook's OnBuilt sees
    // the form.
    if (FNormOn.contains(QStringLiteral("create")))
        ApplyNorm();
    // The flag is cleared before OnBuilt and UpdateDynamic, because UpdateDynamic returns at once
    // while it is set.
    FUpdating = false;
    if (FHook && FHook->OnBuilt)
        FHook->OnBuilt(*this);
    UpdateDynamic();
    FBuilder.NameInputs();
    FForm->FitWindow();
}

void TKindEngine::LoadParamRows(const QString &when)
{
    const QJsonObject pr = FSpec.value(QStringLiteral("paramRows")).toObject();
    if (pr.isEmpty())
        return;
    const QString at = pr.value(QStringLiteral("at")).toString(QStringLiteral("create"));
    // When rows are read at another time, creation still enters them at zero so expressions naming
    // them compile.
    if (at != when) {
        // Rows read at each reset still need their variables at creation.
        if (when == u"create")
            for (const QJsonValue &r : pr.value(QStringLiteral("rows")).toArray())
                FRows.insert(r.toInt(), {0, 0});
        return;
    }
    // The busy indicator stays for the whole read and ends when the scope leaves, also on an
    // exception.
    TBusyScope busy(pr.value(QStringLiteral("busy")).toString(QStringLiteral("Завантаження балів")));
    TDBKindInfo reader(FForm->Category());
    for (const QJsonValue &r : pr.value(QStringLiteral("rows")).toArray()) {
        // Each row id is read from the category's kind information: its two times become R<n>_1
        // and R<n>_2, and its note becomes R<n>_note.
        const TKindInfo i = reader.GetInfoByID(r.toInt());
        FRows.insert(r.toInt(), {i.Time1, i.Time2});
        FRowNotes.insert(r.toInt(), i.Note);
    }
}

// ---- presets ----------------------------------------------------------------------------------

void TKindEngine::ApplyPresets(const TKindNode &node)
{
    // The preset chosen for the tree node gives the kind number, node name, optional norms, note,
    // record fields, caption, labels and texts.
    const TKindPreset preset = TKindPreset::For(FSpec, node);
    FKind = preset.Kind;
    FNodeName = preset.NodeName;
    // Norms from the node become T1 and T2. FNormsFromNode stays true from then on, since nothing
    // here clears it.
    if (preset.Norms) {
        FpTime1 = preset.Norms->first;
        FpTime2 = preset.Norms->second;
        FNormsFromNode = true;
    }
    // A preset that sets Time records "T1" as the expression behind it only when the node gave the
    // norms, so Trace has something to explain Time with.
    for (const auto &[field, value] : preset.Fields)
        if (field == TRecordField::Time)
            FTimeExpr = FNormsFromNode ? QStringLiteral("T1") : QString();
    if (preset.Note)
        FpNote = *preset.Note;
    for (const auto &[field, value] : preset.Fields)
        FForm->SetField(field, value);
    if (preset.Caption)
        FForm->lblFrmCaption()->setText(*preset.Caption);
    // Preset labels are remembered so that UpdateDynamic does not overwrite them with the entry's
    // evaluated label rules.
    for (const auto &[id, text] : preset.Labels) {
        FPresetLabels.insert(id, text);
        for (TKindInput &i : FW.Inputs)
            if (i.Id == id && i.Label)
                i.Label->setText(text);
    }
    FPresetTexts = preset.Texts;
    // The norm is recomputed only when "norm.on" lists "presets". Either way the dynamic parts
    // follow the new kind and texts.
    if (FNormOn.contains(QStringLiteral("presets")))
        ApplyNorm();
    UpdateDynamic();
}

// ---- expressions ------------------------------------------------------------------------------

void TKindEngine::RefreshVariables(std::map<std::string, double> &vars)
{
    // Record fields that are Null or not numbers read as 0 here. Calculate, by contrast, keeps
    // them Null.
    vars["T1"] = FpTime1;
    vars["T2"] = FpTime2;
    vars["Kind"] = FKind;
    vars["Time"] = NumberOf(FForm->Field(TRecordField::Time)).value_or(0);
    vars["Quantity"] = NumberOf(FForm->Field(TRecordField::Quantity)).value_or(0);
    vars["Share"] = NumberOf(FForm->Field(TRecordField::QuantityPercent)).value_or(0);
    vars["Result"] = NumberOf(FForm->Field(TRecordField::Result)).value_or(0);
    for (auto it = FRows.cbegin(); it != FRows.cend(); ++it) {
        vars["R" + std::to_string(it.key()) + "_1"] = it.value().first;
        vars["R" + std::to_string(it.key()) + "_2"] = it.value().second;
    }
    for (const TKindInput &i : FW.Inputs) {
        const std::string id = i.Id.toStdString();
        if (auto *rg = qobject_cast<TRadioGroup *>(i.Widget))
            vars[id] = rg->ItemIndex();
        // filled_<id> is 1 for any text that is not just whitespace, and num_<id> is the parsed
        // number or 0 when the text is no number.
        const QString text = InputText(i.Id);
        vars["filled_" + id] = text.trimmed().isEmpty() ? 0 : 1;
        bool ok = false;
        const double n = KelvaroFormats::ParseFloat(text, &ok);
        vars["num_" + id] = ok ? n : 0;
        // For a date, filled_ follows the tick, overriding the text test above, because a date
        // picker always formats some date.
        if (auto *d = qobject_cast<TDatePicker *>(i.Widget)) {
            vars["ticked_" + id] = d->Checked() ? 1 : 0;
            vars["filled_" + id] = d->Checked() ? 1 : 0;
        }
        // A combo counts as filled only with a real choice: not the empty index and not the
        // dictionary's placeholder row.
        if (auto *c = qobject_cast<QComboBox *>(i.Widget))
            vars["filled_" + id] = c->currentIndex() >= 0 && !IsPlaceholder(c) ? 1 : 0;
    }
    // The hook runs last, so its values can replace any set above.
    if (FHook && FHook->Variables)
        FHook->Variables(*this, vars);
}

double TKindEngine::Evaluate(const QString &expr) { return FEval.Evaluate(expr); }

// A condition is true when absent or null. A boolean counts as itself and a string is an
// expression that must be non-zero. An object holds "not" or "textEquals", and anything else is an
// error.
bool TKindEngine::Condition(const QJsonValue &cond)
{
    if (cond.isUndefined() || cond.isNull())
        return true;
    if (cond.isBool())
        return cond.toBool();
    if (cond.isString())
        return Evaluate(cond.toString()) != 0;
    const QJsonObject o = cond.toObject();
    if (o.contains(QStringLiteral("not")))
        return !Condition(o.value(QStringLiteral("not")));
    if (o.contains(QStringLiteral("textEquals"))) {
        // "textEquals" is a pair [input id, text], compared exactly with the input's current text.
        const QJsonArray a = o.value(QStringLiteral("textEquals")).toArray();
        return InputText(a.at(0).toString()) == a.at(1).toString();
    }
    throw EKelvaroError(QStringLiteral("Каталог форм: невідома умова"));
}

// ---- texts ------------------------------------------------------------------------------------

QString TKindEngine::ItemText(const QString &radioId) const
{
    // Gives the caption of the chosen button, or empty text when nothing is chosen or the id is no
    // radio group.
    for (const TKindInput &i : FW.Inputs) {
        if (i.Id != radioId)
            continue;
        auto *rg = qobject_cast<TRadioGroup *>(i.Widget);
        if (!rg || rg->ItemIndex() < 0)
            return {};
        const QJsonValue other = i.Spec.value(QStringLiteral("otherItem"));
        // When "otherItem" is the chosen index, the text comes from the box named by "otherInput".
        // With otherItem 3 and the fourth button chosen, that box's text is used.
        if (!other.isUndefined() && other.toInt() == rg->ItemIndex())
            return InputText(i.Spec.value(QStringLiteral("otherInput")).toString());
        return rg->Button(rg->ItemIndex())->text();
    }
    return {};
}

// The widget type decides where the text comes from. A combo with no selection gives empty text, a
// date is formatted whether or not it is ticked, and a note gives its label text.
QString TKindEngine::InputText(const QString &id) const
{
    QWidget *w = Widget(id);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        return m->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentIndex() < 0 ? QString() : c->currentText();
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return QString::number(s->value());
    if (auto *d = qobject_cast<TDatePicker *>(w))
        return KelvaroFormats::FormatDate(d->Date());
    if (qobject_cast<TRadioGroup *>(w))
        return ItemText(id);
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return {};
}

QString TKindEngine::DateText(const QString &id) const
{
    auto *d = qobject_cast<TDatePicker *>(Widget(id));
    return d ? KelvaroFormats::FormatDate(d->Date()) : QString();
}

QString TKindEngine::CaptionText(const QString &id) const
{
    QWidget *w = Widget(id);
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return {};
}

// Names that text templates may use: the preset note, the node name, T1 and T2 as points, and
// R<n>_note, where "R7_note" gives row 7's note. Any other name gives empty text.
QString TKindEngine::VarText(const QString &v) const
{
    if (v == u"pNote")
        return FpNote;
    if (v == u"nodeName")
        return FNodeName;
    if (v == u"T1")
        return PointsText(FpTime1);
    if (v == u"T2")
        return PointsText(FpTime2);
    static const QRegularExpression rowNote(QStringLiteral("^R(\\d+)_note$"));
    const auto m = rowNote.match(v);
    if (m.hasMatch())
        return FRowNotes.value(m.captured(1).toInt());
    return {};
}

std::optional<QVariant> TKindEngine::EvalText(const QJsonValue &rule) { return FTexts.Compose(rule); }

// ---- behaviour --------------------------------------------------------------------------------

void TKindEngine::SafeInputChanged(const QString &id)
{
    // A change comes from a control's signal: an error must not unwind through the event loop.
    // The change is abandoned and the result box keeps what it showed.
    // Until a later change computes again, the record holds the values from before the failed one:
    // saving stays refused meanwhile.
    try {
        InputChanged(id);
        FChangeError.clear();
    } catch (const EKelvaroError &e) {
        // The message is kept so IsAllNotComplete refuses to save until a later change succeeds
        // and clears it.
        FChangeError = e.Message();
        ShowError(QStringLiteral("Помилка: ") + e.Message(), FForm);
    }
}

void TKindEngine::InputChanged(const QString &id)
{
    // Changes made while the engine itself updates widgets are ignored.
    if (FUpdating)
        return;
    const TKindInput *input = nullptr;
    // If ids repeat, the last matching input is used.
    for (const TKindInput &i : FW.Inputs)
        if (i.Id == id)
            input = &i;
    if (!input)
        return;
    const QJsonObject &in = input->Spec;
    // A capped box: a value above the cap is replaced by the cap.
    if (in.contains(QStringLiteral("cap"))) {
        auto *e = qobject_cast<QLineEdit *>(input->Widget);
        bool ok = false;
        const double v = KelvaroFormats::ParseFloat(e->text(), &ok);
        const double cap = Evaluate(in.value(QStringLiteral("cap")).toString());
        // With a cap of 40, typing 55 sets the text to "40". That fires this method again, and
        // since 40 is not above 40 the second pass goes on.
        if (ok && v > cap) {
            e->setText(KelvaroFormats::FormatFloat(cap));
            return; // the change of the text comes back here
        }
    }
    // Choosing a level in a radio group that carries "lists" refills the specialty combo for that
    // level.
    if (input->Kind == u"radio" && in.contains(QStringLiteral("lists")))
        FillSpecialties(qobject_cast<TRadioGroup *>(input->Widget)->ItemIndex());
    if (id == u"mc_cbSpecName") {
        auto *c = qobject_cast<QComboBox *>(input->Widget);
        auto *code = qobject_cast<QLineEdit *>(Widget(QStringLiteral("fc_edtCod")));
        const int idx = c->currentIndex();
        QString shifr;
        // The combo's index matches the order FillSpecialties added the names, so the same index
        // reads the code from the dictionary FSpecList names. No selection clears the code.
        if (idx >= 0) {
            if (FSpecList == 0)
                shifr = FW.Directions->GetShifrByIndex(idx);
            else if (FSpecList == 1)
                shifr = FW.Specialist->GetShifrByIndex(idx);
            else if (FSpecList == 2)
                shifr = FW.Master->GetShifrByIndex(idx);
        }
        if (code)
            code->setText(shifr);
    }
    // A spin box's value is bound as it is. Other inputs are parsed, with 0 when that fails, and
    // "numeric": "int" truncates toward zero, so 7.9 becomes 7 and -2.5 becomes -2. Only Quantity
    // and QuantityPercent are recognised.
    const QString bind = in.value(QStringLiteral("bind")).toString();
    if (!bind.isEmpty()) {
        QVariant v;
        if (auto *s = qobject_cast<QSpinBox *>(input->Widget)) {
            v = double(s->value());
        } else {
            const QString text = InputText(id);
            bool ok = false;
            double d = KelvaroFormats::ParseFloat(text, &ok);
            if (!ok)
                d = 0;
            v = in.value(QStringLiteral("numeric")).toString() == u"int" ? QVariant(double(qint64(d))) : QVariant(d);
        }
        if (bind == u"Quantity")
            FForm->SetField(TRecordField::Quantity, v);
        else if (bind == u"QuantityPercent")
            FForm->SetField(TRecordField::QuantityPercent, v);
    }
    // The norm is recomputed only after inputs listed in "norm.on". The dynamic parts follow every
    // change.
    if (FNormOn.contains(id))
        ApplyNorm();
    UpdateDynamic();
}

// Refills the specialty combo from the dictionary that the level radio's "lists" names for the
// chosen index.
void TKindEngine::FillSpecialties(int level)
{
    auto *combo = qobject_cast<QComboBox *>(Widget(QStringLiteral("mc_cbSpecName")));
    if (!combo)
        return;
    const TKindInput *rg = nullptr;
    for (const TKindInput &i : FW.Inputs)
        if (i.Spec.contains(QStringLiteral("lists")))
            rg = &i;
    const QJsonArray lists = rg ? rg->Spec.value(QStringLiteral("lists")).toArray() : QJsonArray();
    // An index of -1, or one past the end of "lists", leaves the combo empty and FSpecList at -1,
    // so no code is looked up.
    const QString list = level >= 0 && level < lists.size() ? lists.at(level).toString() : QString();
    // The previous flag is restored at the end, so clearing and filling the combo do not reach
    // InputChanged, even when called during another update.
    const bool was = FUpdating;
    FUpdating = true;
    combo->clear();
    FSpecList = -1;
    QStringList names;
    if (list == u"directions") {
        FSpecList = 0;
        FW.Directions->GetNameList(&names);
    } else if (list == u"specialist") {
        FSpecList = 1;
        FW.Specialist->GetNameList(&names, ftParentID);
    } else if (list == u"master") {
        FSpecList = 2;
        FW.Master->GetNameList(&names, ftOwnerID);
    }
    combo->addItems(names);
    combo->setCurrentIndex(-1);
    if (auto *code = qobject_cast<QLineEdit *>(Widget(QStringLiteral("fc_edtCod"))))
        code->clear();
    // The combo's label changes with the level when "specLabels" has an entry at that index;
    // otherwise it keeps its text.
    const QJsonArray specLabels = rg ? rg->Spec.value(QStringLiteral("specLabels")).toArray() : QJsonArray();
    if (level >= 0 && level < specLabels.size())
        for (const TKindInput &i : FW.Inputs)
            if (i.Id == u"mc_cbSpecName" && i.Label)
                i.Label->setText(specLabels.at(level).toString());
    FUpdating = was;
}

// Sets Time from the entry's norm, or clears it when "emptyWhen" holds.
void TKindEngine::ApplyNorm()
{
    const QJsonObject norm = FSpec.value(QStringLiteral("norm")).toObject();
    if (norm.isEmpty())
        return;
    if (norm.contains(QStringLiteral("emptyWhen")) && Condition(norm.value(QStringLiteral("emptyWhen")))) {
        // With an empty Time there is no expression behind it, so Trace will report none.
        FTimeExpr.clear();
        FForm->SetField(TRecordField::Time, QString(QLatin1String("")));
        return;
    }
    const QString expr = norm.value(QStringLiteral("expr")).toString();
    const double time = Evaluate(expr);
    // The expression is kept so Trace can later show how Time was reached, as long as it still
    // gives the same value.
    FTimeExpr = expr;
    FForm->SetField(TRecordField::Time, time);
}

void TKindEngine::Calculate()
{
    const QString result = FSpec.value(QStringLiteral("result")).toString();
    if (result.isEmpty())
        return;
    // Any Null operand gives a Null result (left out of the insert, shown as "0").
    const auto v = FEval.EvaluateNullable(result, {{"Time", NumberOf(FForm->Field(TRecordField::Time))},
                                                   {"Quantity", NumberOf(FForm->Field(TRecordField::Quantity))},
                                                   {"Share", NumberOf(FForm->Field(TRecordField::QuantityPercent))}});
    // A Null result is written as an invalid QVariant, not as 0.
    FForm->SetField(TRecordField::Result, v ? QVariant(*v) : QVariant());
}

// Returns true when something is missing. A pending refusal or change error throws instead. Checks
// run in order: the validators first (the first one whose "failWhen" holds shows its message),
// then the mandatory inputs whose "when" holds.
bool TKindEngine::IsAllNotComplete(const std::function<void(const QString &)> &setEmptyName)
{
    // The empty-field name is cleared first, so a name from an earlier check never survives.
    setEmptyName(QString());
    // A known fault of the data behind the points: saving would store wrong points.
    if (!FRefusal.isEmpty())
        throw EKelvaroError(FRefusal);
    if (!FChangeError.isEmpty())
        throw EKelvaroError(FChangeError);
    const bool shortWarning = FSpec.value(QStringLiteral("shortWarning")).toBool();
    for (const QJsonValue &v : FSpec.value(QStringLiteral("validators")).toArray()) {
        const QJsonObject o = v.toObject();
        if (Condition(o.value(QStringLiteral("failWhen")))) {
            ShowWarning(o.value(QStringLiteral("message")).toString(), FForm);
            return true;
        }
    }
    for (const QJsonValue &v : FSpec.value(QStringLiteral("mandatory")).toArray()) {
        const QJsonObject m = v.toObject();
        if (!Condition(m.value(QStringLiteral("when"))))
            continue;
        QWidget *w = Widget(m.value(QStringLiteral("input")).toString());
        if (!w)
            throw EKelvaroError(QStringLiteral("Каталог форм: невідоме обов’язкове поле ")
                                + m.value(QStringLiteral("input")).toString());
        // "shortWarning" in the entry flips the default, so mandatory inputs are checked without
        // notifying unless they say otherwise.
        const bool notify = m.value(QStringLiteral("notify")).toBool(!shortWarning);
        // A true answer from either check means the input counts as empty, and the rest are not
        // checked.
        if (notify ? FForm->CheckAndNotify(w) : FForm->CheckMC(w)) {
            // A radio group without a caption of its own is named by the group that holds it.
            if (notify && FForm->EmptyFieldsName().trimmed().isEmpty())
                for (QWidget *p = w; p && p != FForm; p = p->parentWidget())
                    if (auto *g = qobject_cast<QGroupBox *>(p); g && !g->title().trimmed().isEmpty()) {
                        setEmptyName(g->title());
                        break;
                    }
            return true;
        }
        // The dictionaries' placeholder row is no choice.
        if (IsPlaceholder(w)) {
            if (notify)
                setEmptyName(LabelTextOf(m.value(QStringLiteral("input")).toString()));
            return true;
        }
    }
    return false;
}

// Fills the record's text fields from the entry's "texts" and the preset's texts, with the
// preset's rule winning when both have a target.
void TKindEngine::BeforeSave()
{
    const QJsonObject texts = FSpec.value(QStringLiteral("texts")).toObject();
    QStringList targets = texts.keys();
    for (const QString &k : FPresetTexts.keys())
        if (!targets.contains(k))
            targets << k;
    for (const QString &target : targets) {
        const auto field = TargetField(target);
        // An unknown target throws. Targets handled before it have already been written.
        if (!field)
            throw EKelvaroError(QStringLiteral("Каталог форм: невідоме поле тексту ") + target);
        const QJsonValue rule = FPresetTexts.contains(target) ? FPresetTexts.value(target) : texts.value(target);
        // A rule that gives no value leaves its field as it was.
        if (const auto v = EvalText(rule))
            FForm->SetField(*field, *v);
    }
}

QString TKindEngine::NoteText()
{
    // Without a "noteText" rule, or when the rule gives nothing, the note is the preset's note.
    const QJsonValue rule = FSpec.value(QStringLiteral("noteText"));
    if (rule.isUndefined())
        return FpNote;
    const auto v = EvalText(rule);
    return v ? v->toString() : FpNote;
}

void TKindEngine::UpdateDynamic()
{
    if (FUpdating)
        return;
    const bool was = FUpdating;
    FUpdating = true;
    bool resized = false;
    int shownHeight = -1;   // the window's height before a group appeared, restored when it goes
    for (const QJsonValue &gv : FSpec.value(QStringLiteral("groups")).toArray()) {
        const QJsonObject g = gv.toObject();
        const QString gid = g.value(QStringLiteral("id")).toString();
        QGroupBox *box = FW.Groups.value(gid);
        if (!box)
            continue;
        if (g.contains(QStringLiteral("visibleWhen"))) {
            const bool vis = Condition(g.value(QStringLiteral("visibleWhen")));
            // Only a change of state acts: a box already in the wanted state is left alone and
            // does not resize the window.
            if (box->isHidden() == vis) {
                // With "resizesWindow", showing stores the current height, for example 400 px.
                // Hiding later takes that 400 back and passes it to FitWindow.
                const bool resizes = g.value(QStringLiteral("resizesWindow")).toBool();
                if (resizes && vis)
                    FHeightWithout.insert(gid, FForm->height());
                else if (resizes && FHeightWithout.contains(gid))
                    shownHeight = FHeightWithout.take(gid);
                box->setVisible(vis);
                resized = resized || resizes;
            }
        }
        // Only captions given as objects are text rules; string captions were set once when the
        // group was built.
        if (g.value(QStringLiteral("caption")).isObject())
            if (const auto t = EvalText(g.value(QStringLiteral("caption"))))
                box->setTitle(t->toString());
    }
    // Each entry input may have its note text, enabling, group caption, label and visibility
    // recomputed. A label set by the preset is left alone.
    for (const QJsonValue &iv : FSpec.value(QStringLiteral("inputs")).toArray()) {
        const QJsonObject in = iv.toObject();
        const QString id = in.value(QStringLiteral("id")).toString();
        QWidget *w = Widget(id);
        if (!w)
            continue;
        if (in.value(QStringLiteral("kind")).toString() == u"note")
            if (const auto t = EvalText(in.value(QStringLiteral("text"))))
                static_cast<QLabel *>(w)->setText(t->toString());
        if (in.contains(QStringLiteral("enabledWhen")))
            w->setEnabled(Condition(in.value(QStringLiteral("enabledWhen"))));
        if (in.value(QStringLiteral("caption")).isObject() && qobject_cast<QGroupBox *>(w))
            if (const auto t = EvalText(in.value(QStringLiteral("caption"))))
                static_cast<QGroupBox *>(w)->setTitle(t->toString());
        if (in.value(QStringLiteral("label")).isObject() && !FPresetLabels.contains(id))
            for (const TKindInput &i : FW.Inputs)
                if (i.Id == id && i.Label)
                    if (const auto t = EvalText(in.value(QStringLiteral("label"))))
                        i.Label->setText(t->toString());
        if (in.contains(QStringLiteral("visibleWhen"))) {
            const bool vis = Condition(in.value(QStringLiteral("visibleWhen")));
            // The label is shown and hidden with its input, and any change marks the window for
            // refitting.
            if (w->isHidden() == vis) {
                w->setVisible(vis);
                for (const TKindInput &i : FW.Inputs)
                    if (i.Id == id && i.Label)
                        i.Label->setVisible(vis);
                resized = true;
            }
        }
    }
    // The note box is rewritten only when its text differs, so a cursor or selection in it is not
    // disturbed.
    if (auto *note = qobject_cast<QPlainTextEdit *>(Widget(QStringLiteral("fc_memNote")))) {
        const QString t = NoteText();
        if (note->toPlainText() != t)
            note->setPlainText(t);
    }
    FUpdating = was;
    if (resized) {
        // The window follows its optional groups: shown, it has its full height; hidden, it is
        // shorter by the group.
        FForm->FitWindow(shownHeight);
    }
    FBuilder.NameInputs();
}

// Shows Time as points in the norm box, whose id defaults to fc_edtTime.
void TKindEngine::ShowNorm()
{
    if (auto *e = qobject_cast<QLineEdit *>(Widget(FSpec.value(QStringLiteral("normBox")).toString(QStringLiteral("fc_edtTime")))))
        e->setText(PointsText(FForm->Field(TRecordField::Time)));
}

void TKindEngine::RefuseSaving(const QString &why) { FRefusal = why; }

QString TKindEngine::LabelTextOf(const QString &inputId) const
{
    for (const TKindInput &i : FW.Inputs)
        if (i.Id == inputId && i.Label)
            return i.Label->text();
    return {};
}

void TKindEngine::AfterReset()
{
    // A refusal belongs to the record just saved, so the next entry starts without one.
    FRefusal.clear();
    LoadParamRows(QStringLiteral("reset"));
    // The share starts again at 100, except in scientific-innovative forms, which keep the typed
    // share for the next entry unless their entry says otherwise.
    const bool resetShare = FForm->Category() != TCategory::NauiNov || FSpec.value(QStringLiteral("resetShare")).toBool();
    // The flag keeps resetting the spin boxes from passing through InputChanged.
    FUpdating = true;
    if (resetShare)
        for (const TKindInput &i : FW.Inputs)
            if (auto *s = qobject_cast<QSpinBox *>(i.Widget))
                s->setValue(100);
    FUpdating = false;
    // The share is written from the spin box even when its value did not change.
    for (const TKindInput &i : FW.Inputs)
        if (i.Kind == u"share")
            if (auto *s = qobject_cast<QSpinBox *>(i.Widget))
                FForm->SetField(TRecordField::QuantityPercent, double(s->value()));
    // Each "onReset" action with "time" sets Time from its expression and records it for Trace.
    for (const QJsonValue &a : FSpec.value(QStringLiteral("onReset")).toArray()) {
        const QJsonObject o = a.toObject();
        if (o.contains(QStringLiteral("time"))) {
            const QString expr = o.value(QStringLiteral("time")).toString();
            const double time = Evaluate(expr);
            FTimeExpr = expr;
            FForm->SetField(TRecordField::Time, time);
        }
    }
    if (FNormOn.contains(QStringLiteral("reset")))
        ApplyNorm();
    // The information box gets the entry's fixed "info" text again after every reset.
    if (auto *info = qobject_cast<QPlainTextEdit *>(Widget(QStringLiteral("fc_memInfo"))))
        info->setPlainText(FSpec.value(QStringLiteral("info")).toString());
    if (FHook && FHook->OnReset)
        FHook->OnReset(*this);
    UpdateDynamic();
    // The form is told its values changed once everything, hook included, is in place.
    FForm->onValueChangeData(FForm);
}

void TKindEngine::OnShow()
{
    // On show, the entry can ask for a value-change pass and an information message.
    const QJsonObject s = FSpec.value(QStringLiteral("onShow")).toObject();
    if (s.value(QStringLiteral("valueChange")).toBool())
        FForm->onValueChangeData(FForm);
    if (s.contains(QStringLiteral("info")))
        ShowInformation(s.value(QStringLiteral("info")).toString(), FForm);
}

QString TKindEngine::FormulaText() const
{
    return FSpec.value(QStringLiteral("formula")).toString();
}

void TKindEngine::InitFormulaVariables(IFormula &f)
{
    for (const QJsonValue &v : FSpec.value(QStringLiteral("formVars")).toArray()) {
        const QJsonObject o = v.toObject();
        f.AddOrSet(o.value(QStringLiteral("name")).toString(), Evaluate(o.value(QStringLiteral("expr")).toString()));
    }
}

// Every occurrence of each variable name with a "readable" form is replaced, ignoring case, in
// formVars order.
QString TKindEngine::FormulaReadable(QString text) const
{
    for (const QJsonValue &v : FSpec.value(QStringLiteral("formVars")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.contains(QStringLiteral("readable")))
            text.replace(o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("readable")).toString(),
                         Qt::CaseInsensitive);
    }
    return text;
}

// ---- provenance ---------------------------------------------------------------------------------

TKindTrace TKindEngine::Trace()
{
    TKindTrace t;
    t.Form = FForm->objectName();
    t.Kind = FKind;
    // The variables are refreshed first so the snapshot matches the current widgets and record.
    RefreshVariables(FEval.Variables());
    t.Vars = FEval.Variables();
    t.Time = NumberOf(FForm->Field(TRecordField::Time));
    t.Quantity = NumberOf(FForm->Field(TRecordField::Quantity));
    t.Share = NumberOf(FForm->Field(TRecordField::QuantityPercent));
    t.Result = NumberOf(FForm->Field(TRecordField::Result));
    // The entry's own inputs; the norm, note and information boxes only show what the form computed.
    QSet<QString> entered;
    // Notes are left out; each other entry input is matched by the id EntryInputId gives it.
    for (const QJsonValue &v : FSpec.value(QStringLiteral("inputs")).toArray())
        if (v.toObject().value(QStringLiteral("kind")).toString() != u"note")
            entered.insert(EntryInputId(v.toObject()));
    for (const TKindInput &i : FW.Inputs) {
        if (!entered.contains(i.Id))
            continue;
        QJsonObject in{{QStringLiteral("kind"), i.Kind}};
        QWidget *w = i.Widget;
        if (auto *rg = qobject_cast<TRadioGroup *>(w)) {
            in.insert(QStringLiteral("index"), rg->ItemIndex());
            in.insert(QStringLiteral("text"), ItemText(i.Id));
        } else if (auto *d = qobject_cast<TDatePicker *>(w)) {
            in.insert(QStringLiteral("checked"), d->Checked());
            in.insert(QStringLiteral("date"), d->Date().toString(Qt::ISODate));
        } else if (auto *sb = qobject_cast<QSpinBox *>(w)) {
            in.insert(QStringLiteral("value"), sb->value());
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            in.insert(QStringLiteral("index"), c->currentIndex());
            in.insert(QStringLiteral("text"), InputText(i.Id));
        } else if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable()) {
            in.insert(QStringLiteral("checked"), b->isChecked());
        } else {
            in.insert(QStringLiteral("text"), InputText(i.Id));
        }
        t.Inputs.insert(i.Id, in);
    }
    // The expression that set Time explains it only while it still gives Time (a hook or the
    // user may have set it since).
    if (!FTimeExpr.isEmpty()) {
        const std::optional<double> again = FEval.Evaluate(FTimeExpr);
        if (SamePoints(again, t.Time))
            t.TimeExpr = FTimeExpr;
    }
    // Node norms are traced to the kind's own row only when they came from the node and the kind
    // is known (not 0).
    if (FNormsFromNode && FKind != 0) {
        t.NormSources["T1"] = {FKind, 1};
        t.NormSources["T2"] = {FKind, 2};
    }
    // Each parameter row is the source of its own two variables, for example row 12 of R12_1 and
    // R12_2.
    for (auto it = FRows.cbegin(); it != FRows.cend(); ++it) {
        t.NormSources["R" + std::to_string(it.key()) + "_1"] = {it.key(), 1};
        t.NormSources["R" + std::to_string(it.key()) + "_2"] = {it.key(), 2};
    }
    // Scientific-innovative forms are explained by their formula and form variables, and the
    // others by their result expression.
    if (FForm->Category() == TCategory::NauiNov) {
        t.Formula = FormulaText();
        for (const QJsonValue &v : FSpec.value(QStringLiteral("formVars")).toArray()) {
            const QJsonObject o = v.toObject();
            t.FormVars.append({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("expr")).toString()});
        }
    } else {
        t.ResultExpr = FSpec.value(QStringLiteral("result")).toString();
    }
    return t;
}

// ---- catalogue checks -------------------------------------------------------------------------

QStringList TKindEngine::CheckExpressions() { return TKindCatalogueChecker::CheckExpressions(FSpec, FEval); }

QStringList TKindEngine::CheckTemplates() const { return TKindCatalogueChecker::CheckTemplates(FSpec); }

// ---- factory ----------------------------------------------------------------------------------

#include "kindforms.h"
#include <QShowEvent>

// Makes the form class of the category from the merged entry. An entry missing from the catalogue
// throws. A category not listed in the switch gives nullptr.
TfrmCategoryBase *CreateKindForm(TCategory category, const QString &formId, QWidget *parent)
{
    const TKindCatalogue &cat = TKindCatalogue::Get(category);
    const QJsonObject spec = cat.Form(formId);
    if (spec.isEmpty())
        throw EKelvaroError(QStringLiteral("Форма %1 ще не описана в каталозі").arg(formId));
    switch (category) {
    case TCategory::NavMet: return CreateForm<TfrmNMKindForm>(spec, formId, parent);
    case TCategory::OrgVyx: return CreateForm<TfrmOVKindForm>(spec, formId, parent);
    case TCategory::NauiNov: return CreateForm<TfrmNIKindForm>(spec, formId, parent);
    }
    return nullptr;
}

// Gives the engine of any of the three kind form classes, or nullptr for any other widget.
TKindEngine *KindEngineOf(QWidget *form)
{
    if (auto *f = dynamic_cast<TfrmNMKindForm *>(form))
        return &f->Engine();
    if (auto *f = dynamic_cast<TfrmOVKindForm *>(form))
        return &f->Engine();
    if (auto *f = dynamic_cast<TfrmNIKindForm *>(form))
        return &f->Engine();
    return nullptr;
}
