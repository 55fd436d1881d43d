/*
 * Splits T-SQL text into tokens by looking at the current character and the one after it, so every
 * character lands in exactly one token. Join glues the token texts back together. The only change
 * is a one-blank space token that Tokenize inserts where a number runs straight into a name.
 * TSqlToken::Name strips the delimiters the tokenizer kept. The SqlTok helpers walk the vector:
 * they skip spaces and comments, or count nesting depth to find the matching ')' or END.
 */
#include "sqltokenizer.h"

namespace {
// '$' may continue a name but not start one, so "$x" becomes a one-character symbol followed by
// the word "x".
bool IsNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('#'); }
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') || c == QLatin1Char('$');
}
} // namespace

QString TSqlToken::Name() const
{
    switch (Kind) {
    case tkQuotedName: {
        const QChar close = Text.startsWith(QLatin1Char('[')) ? QLatin1Char(']') : QLatin1Char('"');
        // An unterminated name loses only its opening character ("[ab" gives "ab"), and a doubled
        // closer stands for one character: "[a]]b]" gives "a]b".
        QString inner = Text.mid(1, Text.endsWith(close) ? Text.size() - 2 : Text.size() - 1);
        return inner.replace(QString(2, close), QString(close));
    }
    case tkString: {
        // The N or n prefix makes the quote the second character. The size check keeps a lone "'"
        // token, whose only quote is the opener, from losing anything more. For example,
        // "N'it''s'" gives "it's".
        const int start = Text.startsWith(QLatin1Char('\'')) ? 1 : 2;
        QString inner = Text.mid(start, Text.endsWith(QLatin1Char('\'')) && Text.size() > start
                                            ? Text.size() - start - 1 : Text.size() - start);
        return inner.replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    case tkParam:
        // Only parameters lose their sigil; variables and globals keep their '@' through the
        // default branch.
        return Text.mid(1);
    default:
        return Text;
    }
}

TSqlTokens TSqlTokenizer::Tokenize(const QString &sql)
{
    TSqlTokens out;
    const int n = sql.size();
    int i = 0;
    auto push = [&](TSqlToken::TKind kind, int from, int to) {
        out.append(TSqlToken{kind, sql.mid(from, to - from)});
    };
    // Every branch advances i by at least one, so the loop ends. Past the end, c1 is a null QChar,
    // which matches none of the characters tested below.
    while (i < n) {
        const QChar c = sql[i];
        const QChar c1 = i + 1 < n ? sql[i + 1] : QChar();
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            push(TSqlToken::tkSpace, start, i);
        } else if (c == QLatin1Char('-') && c1 == QLatin1Char('-')) {
            // The line comment stops before the '\n', so the newline becomes the start of the next
            // space token.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            push(TSqlToken::tkComment, start, i);
        } else if (c == QLatin1Char('/') && c1 == QLatin1Char('*')) {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            push(TSqlToken::tkComment, start, i);
        } else if (c == QLatin1Char('\'') || ((c == QLatin1Char('N') || c == QLatin1Char('n')) && c1 == QLatin1Char('\''))) {
            i += c == QLatin1Char('\'') ? 1 : 2;
            while (i < n) {
                if (sql[i] == QLatin1Char('\'')) {
                    // A doubled quote is an escaped quote, not the end: 'it''s' stays one token.
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(TSqlToken::tkString, start, i);
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    if (i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(TSqlToken::tkQuotedName, start, i);
        } else if (c == QLatin1Char(':') && c1 == QLatin1Char(':')) {
            i += 2;
            push(TSqlToken::tkSymbol, start, i);
        } else if (c == QLatin1Char(':') && (c1.isLetter() || c1 == QLatin1Char('_'))) {
            i += 1;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_')))
                ++i;
            push(TSqlToken::tkParam, start, i);
        } else if (c == QLatin1Char('@')) {
            const bool global = c1 == QLatin1Char('@');
            // A lone '@' with no name characters after it still becomes a variable token whose
            // text is "@".
            i += global ? 2 : 1;
            while (i < n && IsNameChar(sql[i]))
                ++i;
            push(global ? TSqlToken::tkGlobal : TSqlToken::tkVariable, start, i);
        } else if (c.isDigit() || (c == QLatin1Char('.') && c1.isDigit())) {
            if (c == QLatin1Char('0') && (c1 == QLatin1Char('x') || c1 == QLatin1Char('X'))) {
                i += 2;
                // "0x" with no hex digits after it is still a number token.
                while (i < n && (sql[i].isDigit() || QStringLiteral("abcdefABCDEF").contains(sql[i])))
                    ++i;
            } else {
                while (i < n && sql[i].isDigit())
                    ++i;
                if (i < n && sql[i] == QLatin1Char('.')) {
                    ++i;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
                // An exponent only when digits follow; "2end" is a number then a word.
                if (i + 1 < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E'))) {
                    int j = i + 1;
                    if (j < n && (sql[j] == QLatin1Char('+') || sql[j] == QLatin1Char('-')))
                        ++j;
                    if (j < n && sql[j].isDigit()) {
                        i = j;
                        while (i < n && sql[i].isDigit())
                            ++i;
                    }
                }
            }
            push(TSqlToken::tkNumber, start, i);
            // T-SQL reads "26and" as 26 followed by AND; other engines reject it, so a blank goes in.
            if (i < n && IsNameStart(sql[i]))
                out.append(TSqlToken{TSqlToken::tkSpace, QStringLiteral(" ")});
        } else if (IsNameStart(c)) {
            while (i < n && IsNameChar(sql[i]))
                ++i;
            push(TSqlToken::tkWord, start, i);
        } else {
            // Any other character becomes a one-character symbol, including parentheses, commas
            // and non-ASCII punctuation.
            static const char *const two[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||", "==", "<<", ">>"};
            int len = 1;
            for (const char *op : two)
                if (c == QLatin1Char(op[0]) && c1 == QLatin1Char(op[1])) {
                    len = 2;
                    break;
                }
            i += len;
            push(TSqlToken::tkSymbol, start, i);
        }
    }
    return out;
}

QString TSqlTokenizer::Join(const TSqlTokens &tokens) { return Join(tokens, 0, tokens.size()); }

QString TSqlTokenizer::Join(const TSqlTokens &tokens, int from, int to)
{
    QString s;
    // The range is clamped to the vector, so from >= to, or a from past the end, gives an empty
    // string.
    for (int i = qMax(0, from); i < to && i < tokens.size(); ++i)
        s += tokens[i].Text;
    return s;
}

namespace SqlTok {
int Next(const TSqlTokens &t, int i, int limit)
{
    // A negative limit means the whole vector. Passing i = -1 finds the first significant token.
    const int end = limit < 0 ? t.size() : qMin(limit, static_cast<int>(t.size()));
    for (int j = i + 1; j < end; ++j)
        if (t[j].Significant())
            return j;
    return -1;
}

int Prev(const TSqlTokens &t, int i)
{
    for (int j = i - 1; j >= 0; --j)
        if (t[j].Significant())
            return j;
    return -1;
}

int Close(const TSqlTokens &t, int open)
{
    int depth = 0;
    // The count includes the token at open, which must be the '('. Parentheses inside strings,
    // comments or quoted names are other token kinds and are not counted. For example, "f((a),b)"
    // from the first '(' goes to depth 1, 2, 1, 0 and returns the last ')'.
    for (int j = open; j < t.size(); ++j) {
        if (t[j].IsSymbol(QLatin1StringView("(")))
            ++depth;
        else if (t[j].IsSymbol(QLatin1StringView(")")) && --depth == 0)
            return j;
    }
    return -1;
}

int CaseEnd(const TSqlTokens &t, int i, int limit)
{
    int depth = 0;
    const int end = limit < 0 ? t.size() : qMin(limit, static_cast<int>(t.size()));
    for (int j = i; j < end; ++j) {
        // IsWord ignores case, so "case" and "End" count too. A nested CASE raises the depth, so
        // the END returned is the one that belongs to the CASE at i.
        if (t[j].IsWord(QLatin1StringView("CASE")))
            ++depth;
        else if (t[j].IsWord(QLatin1StringView("END")) && --depth == 0)
            return j;
    }
    return -1;
}
} // namespace SqlTok
