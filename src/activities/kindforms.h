#pragma once
#include <QShowEvent>
#include <type_traits>
// The generic kind form on each category's custom base: one class per category, built from a
// catalogue entry by TKindEngine. The window's object name is the entry's form name.
#include "kindengine.h"
#include "db/errors.h"
#include "ui/messagedialog.h"

template <class Base>
class TKindForm : public Base {
public:
    TKindForm(const QJsonObject &spec, const QString &formId, QWidget *parent)
        : Base(parent), FEngine(this, spec)
    {
        this->setObjectName(formId);
        FEngine.Build();
        if constexpr (std::is_base_of_v<TfrmNICustomBase, Base>) {
            this->OnInitCustomFormulaVariables = [this](IFormula &f) { FEngine.InitFormulaVariables(f); };
            this->OnCustomFormulaToHRF = [this](QString &t) { t = FEngine.FormulaReadable(t); };
        }
    }

    TKindEngine &Engine() { return FEngine; }

    void Calculate() override
    {
        if constexpr (std::is_base_of_v<TfrmNICustomBase, Base>)
            Base::Calculate();
        else
            FEngine.Calculate();
    }
    bool isAllNotComplete() override
    {
        return FEngine.IsAllNotComplete([this](const QString &name) { this->FEmptyFieldsName = name; });
    }
    void onBeforeSaveData(QObject *) override { FEngine.BeforeSave(); }
    void onValueChangeData(QObject *sender) override
    {
        Base::onValueChangeData(sender);
        FEngine.ShowNorm();
    }
    void ResetContent() override
    {
        // Reached from the showing event and after a save: an error is shown, never thrown on.
        try {
            Base::ResetContent();
            FEngine.AfterReset();
        } catch (const EKelvaroError &e) {
            ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        }
    }
    QString GetFormulaText() const override { return FEngine.FormulaText(); }
    std::optional<TKindTrace> TraceForSave() override { return FEngine.Trace(); }

protected:
    void showEvent(QShowEvent *event) override
    {
        const bool first = !FShown && !event->spontaneous();
        Base::showEvent(event);
        if (first) {
            FShown = true;
            // Styling on showing changes fonts; the window takes the size its inputs now need,
            // as far as the screen allows.
            this->FitWindow();
            try {
                FEngine.OnShow();
            } catch (const EKelvaroError &e) {
                ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
            }
        }
    }

private:
    TKindEngine FEngine;
    bool FShown = false;
};

using TfrmNMKindForm = TKindForm<TfrmNMCustomBase>;
using TfrmOVKindForm = TKindForm<TfrmOVCustomBase>;
using TfrmNIKindForm = TKindForm<TfrmNICustomBase>;
