#pragma once
// What the scientific-innovative kind forms need beyond catalogue data: the reader of a post's
// scientometric identifiers, and the "nauinov" hook of the form engine.
//
// The hook adds to the expressions of its entry:
//   int_edtImpact   the impact factor box read as an integer (0 when empty or not an integer)
// and runs the entry's "choiceActions" when a radio group's choice changes:
//   {"on": <radio id>, "spin": <spin id>, "value": <n>}   puts the spin back to n
//   {"on": <radio id>, "clear": <edit or memo id>}        empties the box
// and starts the form's value change when an input listed in "valueChangeOn" changes.
#include <QString>

class TDBScieceInfo {
public:
    // The Google Scholar profile of the post's current scientometric row; empty when there is no
    // row or more than one.
    QString GetPrifileGoogleSchByPosadaID(int posadaId);
    // The ORCID of the post's current scientometric row; empty likewise.
    QString GetORCIDByPosadaID(int posadaId);
};

namespace NauiNovHooks {
// The name the catalogue entries give as "hook".
inline constexpr const char *kHookName = "nauinov";
// The integer value of a text as the impact factor box counts it.
int IntegerOrZero(const QString &text);
} // namespace NauiNovHooks
