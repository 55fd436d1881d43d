#pragma once
// Shared by the kind-form tests: a test database with a logged-in person, recorded dialogs, and
// small steps that drive a kind form the way a user does.
#include "activities/kindengine.h"
#include "ui/messagedialog.h"
#include <QList>
#include <QString>
#include <QStringList>

// Creates the database in dir and makes its first staff member the current person.
void PrepareKindsDatabase(const QString &dir);

class TDialogRecorder {
public:
    TDialogRecorder();
    ~TDialogRecorder();
    QList<TShownMessage> Messages;
    QStringList Texts() const;
};

// Steps, one per string: "rg:<id>=<index>", "text:<id>=<text>", "tick:<id>", "spin:<id>=<n>",
// "combo:<id>=<index>", "type:<id>=<keys>" (typed key by key).
void Drive(TfrmCategoryBase *form, const QStringList &steps);

// Saves the form and counts the rows its category's table gained.
struct TSaveOutcome {
    bool Saved = false;
    int RowsAdded = 0;
};
TSaveOutcome SaveCounting(TfrmCategoryBase *form, TCategory category);

// The share a form shows after a successful save driven by steps: 100 in the teaching and
// organisational forms and where a scientific-innovative entry says "resetShare"; otherwise the
// share last typed ("spin:mc_sePercent=<n>"), 100 when none was.
int ShareAfterSave(TCategory category, const QString &formId, const QStringList &steps);

// A tree node as the kind tree passes it to a form (titles are fixed test texts).
TKindNode MakeNode(int kind, double t1, double t2, const QString &grandParentName = {});

// A form of the category's catalogue with the tree's presets, shown offscreen.
TfrmCategoryBase *OpenKindForm(TCategory category, const QString &formId, const TKindNode &node);
inline TfrmCategoryBase *OpenNMForm(const QString &formId, const TKindNode &node)
{
    return OpenKindForm(TCategory::NavMet, formId, node);
}
