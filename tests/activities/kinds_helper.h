#pragma once
// Shared by the kind-form tests: a test database with a logged-in person, recorded dialogs, and
// small steps that drive a kind form the way a user does.
#include "activities/kindengine.h"
#include "activities/kindinfo.h"
#include "ui/messagedialog.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// Creates the test database (in dir when embedded) and makes its first staff member the current
// person; returns what CreateTestDatabase returned.
QString PrepareKindsDatabase(const QString &dir);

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

// The warning of a save refused for empty mandatory fields, and the same naming the first of them.
extern const QString kEmptyFieldsWarning;
QString NamedWarning(const QString &label);

// The text of the form's line edit id.
QString BoxText(QWidget *form, const QString &id);

// Gives every parameter row the category's catalogue reads norms of its own (Time_1 100 + n,
// Time_2 500 + n): in the reference data many rows share a norm, and a form reading the wrong row
// would pass. Returns how many rows it changed.
int GiveParamRowsOwnNorms(TCategory category);
// "R<n>.<1|2>" or "R<n>.<1|2>*<factor>": that norm of parameter row n of the category, read from
// the database (times the factor), as the form shows points; anything else is returned as is.
QString ExpectedPoints(TCategory category, const QString &value);

// A table of norms and points: the kind (its form is the one the tree opens), the tree's T1 and T2,
// the steps, then the norm box and the points as the form shows them (see ExpectedPoints).
void AddNormColumns();
// Opens the form of the current row's kind under a node of that grandparent, drives it and checks
// its norm box and points. Returns the form for further checks.
std::unique_ptr<TfrmCategoryBase> CheckNormAndPoints(TCategory category, const QString &grandParentName = {});

// A table of parameter-row branches: the kind, the steps that choose a branch, and the norm the form
// must then show ("R<n>.<1|2>", see ExpectedPoints). Fixed here rather than read from the catalogue,
// so a slip in a form's norm expression (one row for another) fails. Needs GiveParamRowsOwnNorms.
void AddNormRowColumns();
void CheckNormRow(TCategory category, const QString &grandParentName = {});

// What a save should do: refuse, showing the warnings joined by '|' (the row is then unused), or add one row whose
// headings, variant, description, subtree mark and result are row, in the category's column order.
// An empty text stands for an empty or absent value; "<null>" as result for no points at all.
// Saves form (driven by steps, which tell the share the next entry starts with) and checks it.
void CheckSave(TfrmCategoryBase *form, TCategory category, int kind, const QStringList &steps, const TDialogRecorder &dialogs,
               const QString &warning, const QStringList &row);

// A tree node as the kind tree passes it to a form (titles are fixed test texts).
TKindNode MakeNode(int kind, double t1, double t2, const QString &grandParentName = {});

// A form of the category's catalogue with the tree's presets, shown offscreen.
TfrmCategoryBase *OpenKindForm(TCategory category, const QString &formId, const TKindNode &node);
inline TfrmCategoryBase *OpenNMForm(const QString &formId, const TKindNode &node)
{
    return OpenKindForm(TCategory::NavMet, formId, node);
}
