#pragma once
// A lexer for the T-SQL the program writes. It keeps every character (whitespace and comments
// are tokens too), so joining the tokens gives the input back and a rewrite changes only what a
// rule touches.
#include <QString>
#include <QVector>

struct TSqlToken {
    enum TKind {
        tkSpace,      // blanks, tabs, line breaks
        tkComment,    // -- to end of line, /* ... */
        tkWord,       // identifier or keyword
        tkQuotedName, // [name] or "name"
        tkString,     // '...' with '' escapes, also N'...'
        tkNumber,     // 12, 1.5, 2e3, 0x1F
        tkParam,      // :Name
        tkVariable,   // @name
        tkGlobal,     // @@name
        tkSymbol      // operators and punctuation (<= >= <> != :: || as one token)
    };
    TKind Kind = tkSymbol;
    QString Text;

    bool IsWord(QLatin1StringView w) const { return Kind == tkWord && Text.compare(w, Qt::CaseInsensitive) == 0; }
    bool IsSymbol(QLatin1StringView s) const { return Kind == tkSymbol && Text == s; }
    bool Significant() const { return Kind != tkSpace && Kind != tkComment; }
    // The name without brackets, quotes or the N prefix of a string.
    QString Name() const;
};

using TSqlTokens = QVector<TSqlToken>;

class TSqlTokenizer {
public:
    // Never fails: an unterminated string or bracket runs to the end of the text, so the engine
    // reports the error in its own words.
    static TSqlTokens Tokenize(const QString &sql);
    static QString Join(const TSqlTokens &tokens);
    static QString Join(const TSqlTokens &tokens, int from, int to); // [from, to)
};

// Navigation helpers used by the rewrite rules; indices are into the token vector.
namespace SqlTok {
// Next / previous significant token from i (exclusive); -1 when none within [0, limit).
int Next(const TSqlTokens &t, int i, int limit = -1);
int Prev(const TSqlTokens &t, int i);
// Index of the ')' that closes the '(' at open; -1 when unbalanced.
int Close(const TSqlTokens &t, int open);
// Index of the END that closes the CASE at i; -1 when none.
int CaseEnd(const TSqlTokens &t, int i, int limit);
} // namespace SqlTok
