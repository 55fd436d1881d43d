/*
 * Registers the "nauinov" form-engine hook during static initialization and reads a post's
 * scientometric identifiers. When the engine has built a form, the hook connects the radio groups
 * listed under "choiceActions" to reset a spin box or clear a text box, and connects the inputs
 * listed under "valueChangeOn" to the form's value-change handler. Any id that names no usable
 * widget throws. Its variable callback gives formulas the impact factor as an integer. Both
 * TDBScieceInfo readers go through SingleResult, which binds the post as :ID.
 */
#include "common.h"
#include "activities/kindengine.h"
#include "db/errors.h"
#include "db/query.h"
#include "ui/controls.h"
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

// Expects one column aliased Result. Zero rows, several rows and a NULL value all give an empty
// string, so callers cannot tell a missing row from an empty field.
QString SingleResult(const QString &sql, int posadaId)
{
    TQuery q(sql);
    q.Param(QStringLiteral("ID"), posadaId);
    q.Open();
    if (q.RecordCount() != 1)
        return {};
    const QVariant v = q.FieldByName(QStringLiteral("Result"));
    return v.isNull() ? QString() : v.toString();
}

// Inputs that only move formula variables (language coefficient, co-authorship bonus, impact
// factor) write no record field, so they start the value change themselves.
void ConnectValueChanges(TKindEngine &engine)
{
    TfrmCategoryBase *form = engine.Form();
    for (const QJsonValue &v : engine.Spec().value(QStringLiteral("valueChangeOn")).toArray()) {
        QWidget *w = engine.Widget(v.toString());
        // The form is passed as the connection context, so each connection ends when the form is
        // destroyed.
        auto fire = [form] { form->onValueChangeData(form); };
        // A radio group fires on a choice change and a line edit fires on every text change. A
        // null widget or any other widget type falls through both casts and reaches the throw.
        if (auto *rg = qobject_cast<TRadioGroup *>(w))
            QObject::connect(rg, &TRadioGroup::ItemIndexChanged, form, fire);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            QObject::connect(e, &QLineEdit::textChanged, form, fire);
        else
            throw EKelvaroError(QStringLiteral("Каталог форм: немає поля ") + v.toString());
    }
}

// "spin" and "clear" are checked separately, so one action may reset a spin, clear a box, do both
// or do neither. Only "on" is required.
void RunChoiceActions(TKindEngine &engine)
{
    for (const QJsonValue &v : engine.Spec().value(QStringLiteral("choiceActions")).toArray()) {
        const QJsonObject a = v.toObject();
        auto *rg = qobject_cast<TRadioGroup *>(engine.Widget(a.value(QStringLiteral("on")).toString()));
        if (!rg)
            throw EKelvaroError(QStringLiteral("Каталог форм: дія вибору без групи ") + a.value(QStringLiteral("on")).toString());
        if (a.contains(QStringLiteral("spin"))) {
            auto *spin = qobject_cast<QSpinBox *>(engine.Widget(a.value(QStringLiteral("spin")).toString()));
            if (!spin)
                throw EKelvaroError(QStringLiteral("Каталог форм: немає поля ") + a.value(QStringLiteral("spin")).toString());
            // A missing or non-integer "value" resets the spin to 100.
            const int value = a.value(QStringLiteral("value")).toInt(100);
            // Queued behind the engine's own handler, so the norm is chosen before the share moves.
            QObject::connect(rg, &TRadioGroup::ItemIndexChanged, spin, [spin, value] { spin->setValue(value); });
        }
        if (a.contains(QStringLiteral("clear"))) {
            QWidget *box = engine.Widget(a.value(QStringLiteral("clear")).toString());
            // Only memo and line-edit boxes can be cleared. Any other widget aborts the build with
            // the throw.
            if (auto *m = qobject_cast<QPlainTextEdit *>(box))
                QObject::connect(rg, &TRadioGroup::ItemIndexChanged, m, [m] { m->clear(); });
            else if (auto *e = qobject_cast<QLineEdit *>(box))
                QObject::connect(rg, &TRadioGroup::ItemIndexChanged, e, [e] { e->clear(); });
            else
                throw EKelvaroError(QStringLiteral("Каталог форм: немає поля ") + a.value(QStringLiteral("clear")).toString());
        }
    }
}

// The lambda runs while this file's statics are initialized. The bool only forces it to run.
[[maybe_unused]] const bool kRegistered = [] {
    TKindHook h;
    h.VariableNames = {QStringLiteral("int_edtImpact")};
    // A form without edtImpact gets 0 instead of an error.
    h.Variables = [](TKindEngine &engine, std::map<std::string, double> &vars) {
        auto *impact = qobject_cast<QLineEdit *>(engine.Widget(QStringLiteral("edtImpact")));
        vars["int_edtImpact"] = impact ? NauiNovHooks::IntegerOrZero(impact->text()) : 0;
    };
    // Choice actions are connected first. For a radio group that appears in both lists, Qt calls
    // the reset or clear before the form's value change.
    h.OnBuilt = [](TKindEngine &engine) {
        RunChoiceActions(engine);
        ConnectValueChanges(engine);
    };
    return TKindHooks::Register(QString::fromLatin1(NauiNovHooks::kHookName), std::move(h));
}();

} // namespace

int NauiNovHooks::IntegerOrZero(const QString &text)
{
    bool ok = false;
    // The text is trimmed before parsing, so " 12 " gives 12. "2.5", an empty text and an
    // out-of-range number all fail the parse and give 0.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString TDBScieceInfo::GetPrifileGoogleSchByPosadaID(int posadaId)
{
    // vcActuality = 0 limits the query to the post's current rows. SingleResult turns more than
    // one match into an empty result.
    return SingleResult(QStringLiteral(" SELECT d.ProfileGoogleScholar as Result FROM cScientometricData d WHERE (d.Posada_ID =  :ID) AND (vcActuality = 0)"),
                        posadaId);
}

QString TDBScieceInfo::GetORCIDByPosadaID(int posadaId)
{
    return SingleResult(QStringLiteral(" SELECT d.ORCID as Result FROM cScientometricData d WHERE (d.Posada_ID =  :ID) AND (vcActuality = 0)"), posadaId);
}
