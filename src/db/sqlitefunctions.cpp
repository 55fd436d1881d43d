/*
 * Extends a SQLite connection with T-SQL-style scalar functions, a Unicode-aware like, upper and
 * lower, and two Ukrainian collations, and passes the installer to TServerObjects when this file
 * is initialised. All ordering goes through per-thread state: two Ukrainian QCollators checked
 * once against a known letter sequence, replaced by the Primary weight table when that check fails
 * or the thread forces it. LIKE folds pattern and text to code points, compiles the pattern into
 * items and ranges, and keeps the compiled form as SQLite aux data. The exported helpers run the
 * same comparison, matching, STR and age code for C++ callers.
 */
#include "sqlitefunctions.h"
#include "errors.h"
#include "serverobjects.h"
#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>

// These run once per row, so the hot paths (collations, like) reuse per-thread buffers instead of
// allocating, and the collator, which is slow to build, is built once per thread.

namespace {

// ---- text helpers ---------------------------------------------------------------------------

QString ArgText(sqlite3_value *v)
{
    // sqlite3_value_text is called before sqlite3_value_bytes so the byte count is that of the
    // UTF-8 form; a NULL value gives an empty string.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void ResultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because u is destroyed when
    // this function returns.
    sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

void ResultError(sqlite3_context *ctx, const QString &message)
{
    const QByteArray u = message.toUtf8();
    sqlite3_result_error(ctx, u.constData(), u.size());
}

// Decodes UTF-8 into code points, case-folded when asked; reuses out's storage.
void Decode(const unsigned char *s, int n, std::u32string &out, bool fold)
{
    out.clear();
    int i = 0;
    while (i < n) {
        char32_t c = s[i];
        int extra = 0;
        // The lead byte sets how many continuation bytes follow and keeps only its payload bits; a
        // stray continuation byte in lead position passes through as its own value. Example: ґ is
        // D2 91, so D2 gives 0x12 with one extra byte, then (0x12 << 6) | 0x11 = 0x491.
        if (c >= 0xF0) { c &= 0x07; extra = 3; }
        else if (c >= 0xE0) { c &= 0x0F; extra = 2; }
        else if (c >= 0xC0) { c &= 0x1F; extra = 1; }
        ++i;
        // A sequence cut short at n stops here with the bits read so far; continuation bytes are
        // taken without checking their 10xxxxxx prefix.
        for (int k = 0; k < extra && i < n; ++k, ++i)
            c = (c << 6) | (s[i] & 0x3F);
        out.push_back(fold ? QChar::toCaseFolded(c) : c);
    }
}

// ---- Ukrainian order ------------------------------------------------------------------------

// Primary weights of the alphabet table: punctuation and blanks, then digits, then Cyrillic in
// Ukrainian order (the Russian letters where they usually stand), then Latin, then the rest. This
// is the order the Ukrainian collator of the system gives when there is one.
uint32_t Primary(char32_t folded)
{
    static const std::u32string alphabet = U"абвгґдеёєжзиіїйклмнопрстуфхцчшщъыьэюя";
    // The argument must already be folded, since only lower-case a..z reach the Latin band. Bands:
    // 0x100000 plus code point for other characters, 0x200000 for ASCII digits, 0x300000 for the
    // alphabet by position, 0x400000 for other Cyrillic-block characters, 0x500000 for Latin,
    // 0x600000 for other letters and numbers. Example: ґ is at position 4, giving 0x300004,
    // between г (0x300003) and д (0x300005).
    if (folded >= U'0' && folded <= U'9')
        return 0x200000u + (folded - U'0');
    if (folded >= 0x400 && folded <= 0x4FF) {
        const auto pos = alphabet.find(folded);
        if (pos != std::u32string::npos)
            return 0x300000u + static_cast<uint32_t>(pos);
        return 0x400000u + folded;
    }
    if (folded >= U'a' && folded <= U'z')
        return 0x500000u + (folded - U'a');
    if (QChar::isLetterOrNumber(folded))
        return 0x600000u + folded;
    return 0x100000u + folded;
}

int CompareTable(const std::u32string &a, const std::u32string &b, bool caseInsensitive)
{
    // Letters are compared by primary weight only, so case plays no part here; the first differing
    // weight decides, then the shorter text sorts first, so аб comes before абв.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint32_t pa = Primary(QChar::toCaseFolded(a[i]));
        const uint32_t pb = Primary(QChar::toCaseFolded(b[i]));
        if (pa != pb)
            return pa < pb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Equal weights and equal length: UKR_CI stops here and reports the texts equal.
    if (caseInsensitive)
        return 0;
    // Same letters: lower case first, then code points, so distinct texts never compare equal.
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) {
            // Example: абв against Абв has equal weights, and at index 0 only а is lower case, so
            // абв sorts first.
            const bool la = QChar::isLower(a[i]);
            const bool lb = QChar::isLower(b[i]);
            if (la != lb)
                return la ? -1 : 1;
            return a[i] < b[i] ? -1 : 1;
        }
    return 0;
}

bool CollatorOrdersUkrainian(const QCollator &c)
{
    // Ґ, Є, І and Ї lie outside the А..Я code-point run, so a collator ordering by code point,
    // with no Ukrainian rules, fails one of these adjacent pairs.
    static const char16_t *const ordered[] = {u"Г", u"Ґ", u"Д", u"Е", u"Є", u"Ж", u"И", u"І", u"Ї", u"Й", u"Ь", u"Ю"};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i)
        if (c.compare(QStringView(ordered[i]), QStringView(ordered[i + 1])) >= 0)
            return false;
    // The last line requires '1' before 'А' and 'Я' before 'A', the band order Primary gives.
    return c.compare(QStringView(u"1"), QStringView(u"А")) < 0 && c.compare(QStringView(u"Я"), QStringView(u"A")) < 0;
}

// Per-thread ordering state: the two collators and Usable are set once, Forced is changed by
// ForceAlphabetTable, and the buffers let Collate reuse storage across calls.
struct TThreadCollation {
    std::optional<QCollator> Sensitive;
    std::optional<QCollator> Insensitive;
    bool Usable = false;
    bool Forced = false;
    QString A, B;          // reused decode buffers
    std::u32string UA, UB; // for the table
};

TThreadCollation &Collation()
{
    // Built on a thread's first call and kept for its lifetime, so each thread has its own
    // collators and its own Forced flag.
    thread_local TThreadCollation t = [] {
        TThreadCollation c;
        const QLocale uk(QLocale::Ukrainian, QLocale::Ukraine);
        c.Sensitive.emplace(uk);
        c.Sensitive->setCaseSensitivity(Qt::CaseSensitive);
        c.Insensitive.emplace(uk);
        c.Insensitive->setCaseSensitivity(Qt::CaseInsensitive);
        // Usable only when both the case-sensitive and the case-insensitive collator pass the
        // order check; otherwise the table serves both.
        c.Usable = CollatorOrdersUkrainian(*c.Sensitive) && CollatorOrdersUkrainian(*c.Insensitive);
        return c;
    }();
    return t;
}

int CompareViews(QStringView a, QStringView b, bool ci)
{
    TThreadCollation &c = Collation();
    if (c.Usable && !c.Forced) {
        const int r = (ci ? *c.Insensitive : *c.Sensitive).compare(a, b);
        // Results are reduced to -1, 0 or 1. A case-insensitive tie stays 0; a case-sensitive tie
        // falls to a code-unit comparison, so texts the collator calls equal but that differ still
        // get an order.
        if (r != 0 || ci)
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    // Table path: the views are widened to code points in the thread's reusable buffers and ranked
    // by CompareTable.
    c.UA.clear();
    c.UB.clear();
    for (char32_t ch : a.toUcs4())
        c.UA.push_back(ch);
    for (char32_t ch : b.toUcs4())
        c.UB.push_back(ch);
    return CompareTable(c.UA, c.UB, ci);
}

// Fills out keeping its capacity, so a sort does not allocate per comparison.
void ToUtf16(const std::u32string &in, QString &out)
{
    out.resize(0);
    for (char32_t c : in) {
        // Code points above 0xFFFF become a surrogate pair, as UTF-16 requires.
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
}

int Collate(void *ci, int na, const void *pa, int nb, const void *pb)
{
    // Identical bytes are equal under both collations, so they are answered without decoding.
    if (na == nb && std::memcmp(pa, pb, na) == 0)
        return 0;
    TThreadCollation &c = Collation();
    // The user data is sCiTag for UKR_CI and null for UKR, which selects case-insensitive or
    // case-sensitive comparison.
    const bool insensitive = ci != nullptr;
    if (c.Usable && !c.Forced) {
        // Collator path: UTF-8 is decoded to code points and then rebuilt as UTF-16 in the
        // per-thread buffers before the collator compares them.
        Decode(static_cast<const unsigned char *>(pa), na, c.UA, false);
        Decode(static_cast<const unsigned char *>(pb), nb, c.UB, false);
        ToUtf16(c.UA, c.A);
        ToUtf16(c.UB, c.B);
        return CompareViews(c.A, c.B, insensitive);
    }
    Decode(static_cast<const unsigned char *>(pa), na, c.UA, false);
    Decode(static_cast<const unsigned char *>(pb), nb, c.UB, false);
    return CompareTable(c.UA, c.UB, insensitive);
}

// ---- LIKE -----------------------------------------------------------------------------------

struct TLikeItem {
    // Char matches one code point, One is '_', Any is '%', Class is a bracket set whose members
    // are Ranges[ClassFirst .. ClassFirst + ClassCount).
    enum TKind { Char, One, Any, Class } Kind;
    char32_t C = 0;
    int ClassFirst = 0; // into TLikePattern::Ranges
    int ClassCount = 0;
    bool Negated = false;
};

struct TLikePattern {
    std::u32string Source; // folded pattern, to recognise a cached compile
    char32_t Escape = 0;
    std::vector<TLikeItem> Items;
    std::vector<std::pair<char32_t, char32_t>> Ranges;
};

// Turns a folded pattern into items; runs of '%' collapse into one Any, and a '[' with no usable
// closing ']' is a literal. out is cleared and refilled, so one TLikePattern can be compiled into
// repeatedly.
void CompileLike(const std::u32string &p, char32_t escape, TLikePattern &out)
{
    out.Source = p;
    out.Escape = escape;
    out.Items.clear();
    out.Ranges.clear();
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        // An escape followed by any character makes that character literal, '%', '_' and '['
        // included; an escape at the very end is handled like an ordinary character.
        if (escape && c == escape && i + 1 < p.size()) {
            out.Items.push_back({TLikeItem::Char, p[++i]});
        } else if (c == U'%') {
            // Collapsing '%%' to one Any keeps a single backtrack point for the run in MatchLike.
            if (out.Items.empty() || out.Items.back().Kind != TLikeItem::Any)
                out.Items.push_back({TLikeItem::Any});
        } else if (c == U'_') {
            out.Items.push_back({TLikeItem::One});
        } else if (c == U'[' && i + 2 < p.size() && p.find(U']', i + 2) != std::u32string::npos) {
            // A class; the first character after '[' (or '[^') is always a member, so "[]]" holds ']'.
            const size_t close = p.find(U']', p[i + 1] == U'^' ? i + 3 : i + 2);
            // With '^' the search starts one place later, so in [^]a] the first ']' is a member;
            // no ']' there makes the '[' a literal and the rest is read as ordinary characters.
            if (close == std::u32string::npos) {
                out.Items.push_back({TLikeItem::Char, c});
                continue;
            }
            TLikeItem item{TLikeItem::Class};
            size_t k = i + 1;
            // '^' right after '[' negates the set rather than being a member.
            if (p[k] == U'^' && k + 1 < close) {
                item.Negated = true;
                ++k;
            }
            item.ClassFirst = static_cast<int>(out.Ranges.size());
            for (; k < close; ++k) {
                // x-y becomes a range when both ends lie inside the brackets; a '-' first or last
                // is a member. Example: [a-c-] gives ranges a..c and -..-. A reversed range such
                // as z-a matches nothing.
                if (k + 2 < close && p[k + 1] == U'-')
                    out.Ranges.push_back({p[k], p[k + 2]}), k += 2;
                else
                    out.Ranges.push_back({p[k], p[k]});
            }
            item.ClassCount = static_cast<int>(out.Ranges.size()) - item.ClassFirst;
            out.Items.push_back(item);
            // Skips to ']'; the loop's increment then moves past it.
            i = close;
        } else {
            out.Items.push_back({TLikeItem::Char, c});
        }
    }
}

bool ItemMatches(const TLikePattern &p, const TLikeItem &item, char32_t c)
{
    switch (item.Kind) {
    case TLikeItem::Char:
        return item.C == c;
    case TLikeItem::One:
        return true;
    case TLikeItem::Class: {
        bool in = false;
        for (int r = item.ClassFirst; r < item.ClassFirst + item.ClassCount && !in; ++r)
            in = c >= p.Ranges[r].first && c <= p.Ranges[r].second;
        // Negated inverts the membership test for [^...].
        return in != item.Negated;
    }
    // MatchLike handles Any before calling here, so this case yields false.
    case TLikeItem::Any:
        break;
    }
    return false;
}

// Greedy match with one backtrack point per '%': linear in practice, never exponential.
bool MatchLike(const TLikePattern &p, const std::u32string &s)
{
    // starP is the latest '%' item and starS the text position just past what it swallows; npos
    // means no '%' seen yet.
    size_t pi = 0, si = 0;
    size_t starP = std::string::npos, starS = 0;
    const size_t pn = p.Items.size();
    while (si < s.size()) {
        if (pi < pn && p.Items[pi].Kind == TLikeItem::Any) {
            starP = pi++;
            starS = si;
        } else if (pi < pn && ItemMatches(p, p.Items[pi], s[si])) {
            ++pi;
            ++si;
        } else if (starP != std::string::npos) {
            // Mismatch after a '%': let it swallow one more character and retry the items after
            // it. Example: a%c against abc tries c against b, fails, then matches c at index 2.
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // Trailing '%' items match the empty rest, so % matches empty text, while an empty pattern
    // matches only empty text.
    while (pi < pn && p.Items[pi].Kind == TLikeItem::Any)
        ++pi;
    return pi == pn;
}

void LikeFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A NULL pattern, text or escape gives NULL.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    char32_t escape = 0;
    // argv[0] is the pattern and argv[1] the text, the order in which SQLite calls like for X LIKE
    // Y; a third argument comes from ESCAPE.
    if (argc == 3) {
        thread_local std::u32string e;
        // The escape is folded like the pattern so the two compare equal; an empty or longer
        // escape is an error.
        Decode(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]), e, true);
        if (e.size() != 1)
            return ResultError(ctx, QStringLiteral("ESCAPE має бути одним символом"));
        escape = e[0];
    }
    thread_local std::u32string pattern, text;
    // Both sides are case-folded, so this like ignores case for all scripts, not only ASCII.
    Decode(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]), pattern, true);
    Decode(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]), text, true);
    // A bound or literal pattern is compiled once per statement and kept as SQLite's aux data.
    const auto *cached = static_cast<const TLikePattern *>(sqlite3_get_auxdata(ctx, 0));
    // The cache is used only when its pattern and escape both equal this row's, since a
    // non-constant pattern or escape can change between rows.
    if (cached && cached->Source == pattern && cached->Escape == escape)
        return sqlite3_result_int(ctx, MatchLike(*cached, text) ? 1 : 0);
    // On a miss the pattern is compiled into per-thread scratch, used, and only then copied for
    // SQLite to keep.
    thread_local TLikePattern scratch;
    CompileLike(pattern, escape, scratch);
    sqlite3_result_int(ctx, MatchLike(scratch, text) ? 1 : 0);
    // SQLite may free the copy at once when the pattern is not constant; it is not used after this.
    sqlite3_set_auxdata(ctx, 0, new TLikePattern(scratch), [](void *p) { delete static_cast<TLikePattern *>(p); });
}

// ---- scalar functions ----------------------------------------------------------------------

void LenFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Non-text values are read in their text form, so len(123) is 3.
    const auto *s = sqlite3_value_text(argv[0]);
    int n = sqlite3_value_bytes(argv[0]);
    // T-SQL LEN: trailing spaces are not counted, and characters are counted as bytes that are not
    // UTF-8 continuation bytes. Example: ґа with two trailing spaces is D2 91 D0 B0 20 20, trimmed
    // to four bytes with two lead bytes, so 2.
    while (n > 0 && s[n - 1] == ' ')
        --n;
    int chars = 0;
    for (int i = 0; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80)
            ++chars;
    sqlite3_result_int(ctx, chars);
}

void StrFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    // Defaults follow T-SQL STR: length 10, no decimals.
    const int length = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
    const int decimals = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    // A length outside 1..8000 or negative decimals gives NULL.
    if (length <= 0 || length > 8000 || decimals < 0)
        return sqlite3_result_null(ctx);
    ResultText(ctx, TSqliteFunctions::TsqlStr(sqlite3_value_double(argv[0]), length, decimals));
}

bool ParseIsoDate(const QString &s, QDate &d)
{
    // Only the leading yyyy-m-d is read, so a time after it is ignored; QDate then rejects
    // impossible days such as day 30 of month 2.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid();
}

bool ParseDate(const QString &s, QDate &d)
{
    // ISO form first, then dd.mm.yyyy; a text valid in neither gives false.
    if (ParseIsoDate(s, d))
        return true;
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    d = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid();
}

void YearFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    QDate d;
    const QString s = ArgText(argv[0]);
    // An unreadable date is an error, not NULL, so the statement fails instead of yielding a
    // silent NULL.
    if (!ParseDate(s, d))
        return ResultError(ctx, QStringLiteral("Неправильна дата: \"%1\"").arg(s));
    sqlite3_result_int(ctx, d.year());
}

void RoundFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // The server takes the places as int: a larger value is an error there, not a wrapped number.
    const sqlite3_int64 places64 = sqlite3_value_int64(argv[1]);
    if (places64 < std::numeric_limits<int>::min() || places64 > std::numeric_limits<int>::max())
        return ResultError(ctx, QStringLiteral("round: кількість знаків %1 поза межами цілого числа").arg(places64));
    const int places = static_cast<int>(places64);
    // INTEGER values keep exact 64-bit arithmetic below instead of passing through double.
    const bool integer = sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER;
    if (places >= 0) {
        // Non-negative places leave an integer unchanged.
        if (integer)
            return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        // The same digits SQLite's own round gives.
        char *text = sqlite3_mprintf("%.*f", qMin(places, 30), sqlite3_value_double(argv[0]));
        // Printing with at most 30 places and parsing back rounds in decimal text; a failed
        // allocation gives 0.0.
        const double r = text ? std::strtod(text, nullptr) : 0.0;
        sqlite3_free(text);
        return sqlite3_result_double(ctx, r);
    }
    // Negative places round to tens, hundreds...: half away from zero, as the server does.
    if (integer) {
        const sqlite3_int64 x = sqlite3_value_int64(argv[0]);
        // Below -18 the power of ten would not fit in 64 bits, so 0 is returned without computing
        // it.
        if (places < -18)
            return sqlite3_result_int64(ctx, 0);
        sqlite3_int64 p = 1;
        for (int i = 0; i < -places; ++i)
            p *= 10;
        // Division truncates toward zero, so rem carries x's sign and its magnitude decides the
        // rounding. Example: 1250 at -2 gives q 12, rem 50, 100 >= 100, so 13 and 1300; -1250
        // gives -1300.
        sqlite3_int64 q = x / p;
        const sqlite3_int64 rem = x % p;
        if ((rem < 0 ? -rem : rem) * 2 >= p)
            q += x < 0 ? -1 : 1;
        sqlite3_int64 r = 0;
        // Rounding up near the end of the range leaves it (the server reports an overflow too).
        if (__builtin_mul_overflow(q, p, &r))
            return ResultError(ctx, QStringLiteral("round: переповнення цілого числа при округленні %1").arg(x));
        return sqlite3_result_int64(ctx, r);
    }
    const double x = sqlite3_value_double(argv[0]);
    // Places below about -308 make p infinite. Example: 1250.0 at -2 is round(12.5) * 100 = 1300,
    // std::round taking halves away from zero.
    const double p = std::pow(10.0, -static_cast<double>(places));
    if (!std::isfinite(p))
        return sqlite3_result_double(ctx, 0.0); // beyond every double's magnitude
    const double r = std::round(x / p) * p;
    // Also reached when x itself is infinite.
    if (!std::isfinite(r))
        return ResultError(ctx, QStringLiteral("round: переповнення при округленні %1").arg(x));
    sqlite3_result_double(ctx, r);
}

void GetDateFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Local time in the yyyy-MM-dd HH:mm:ss text form that SQLite's date functions read.
    ResultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void Date104Fn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // The whole text must be dd.mm.yyyy, optionally followed by hh:mm or hh:mm:ss; surrounding
    // blanks are allowed.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QString s = ArgText(argv[0]);
    const auto m = re.match(s);
    QDateTime dt;
    if (m.hasMatch()) {
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        // Absent time groups capture empty text, which toInt reads as 0, so a bare date means
        // midnight.
        const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (d.isValid() && t.isValid())
            dt = QDateTime(d, t);
    }
    if (!dt.isValid())
        return ResultError(ctx, QStringLiteral("Неправильна дата \"%1\": потрібен формат дд.мм.рррр").arg(s));
    ResultText(ctx, dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void AgeFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    QDate birth;
    const QString b = ArgText(argv[0]);
    if (!ParseDate(b, birth))
        return ResultError(ctx, QStringLiteral("Неправильна дата народження: \"%1\"").arg(b));
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})\\s*-\\s*(\\d{4})\\s*$"));
    const QString y = ArgText(argv[1]);
    const auto m = re.match(y);
    // The teaching year must be two consecutive years written YYYY-YYYY, blanks around '-'
    // allowed; the second year is the one passed on.
    if (!m.hasMatch() || m.captured(2).toInt() != m.captured(1).toInt() + 1)
        return ResultError(ctx, QStringLiteral("Неправильний навчальний рік: \"%1\" (потрібно РРРР-РРРР)").arg(y));
    sqlite3_result_int(ctx, TSqliteFunctions::AgeAtEndOfTeachYear(birth, m.captured(2).toInt()));
}

void CaseFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // upper and lower share this function; the non-null sUpperTag user data marks upper. QString's
    // case mapping covers Cyrillic, unlike SQLite's built-in ASCII-only versions.
    const bool upper = sqlite3_user_data(ctx) != nullptr;
    const QString s = ArgText(argv[0]);
    ResultText(ctx, upper ? s.toUpper() : s.toLower());
}

void Check(sqlite3 *db, int rc, const char *what)
{
    // A failed registration throws at once, leaving those made before it in place on the
    // connection.
    if (rc != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("Не вдалося зареєструвати %1 у вбудованій базі даних: %2")
                                 .arg(QLatin1StringView(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// Only their addresses are used, as non-null user-data markers.
int sUpperTag = 1;
int sCiTag = 1;

// Runs while this file's statics are initialised and hands Install to TServerObjects under this
// name.
const bool registered = [] {
    TServerObjects::AddSqliteInstaller(QStringLiteral("kelvaro.functions"), TSqliteFunctions::Install);
    return true;
}();

} // namespace

namespace TSqliteFunctions {

void Install(sqlite3 *db)
{
    // SQLITE_DETERMINISTIC lets SQLite treat a call as constant for fixed arguments, which also
    // allows these functions in indexes and CHECK constraints.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    Check(db, sqlite3_create_function_v2(db, "len", 1, det, nullptr, LenFn, nullptr, nullptr, nullptr), "len");
    // One registration per argument count, for STR with one, two or three arguments.
    for (int n = 1; n <= 3; ++n)
        Check(db, sqlite3_create_function_v2(db, "str", n, det, nullptr, StrFn, nullptr, nullptr, nullptr), "str");
    Check(db, sqlite3_create_function_v2(db, "year", 1, det, nullptr, YearFn, nullptr, nullptr, nullptr), "year");
    Check(db, sqlite3_create_function_v2(db, "round", 2, det, nullptr, RoundFn, nullptr, nullptr, nullptr), "round");
    // getdate lacks SQLITE_DETERMINISTIC, so SQLite does not treat its result as constant.
    Check(db, sqlite3_create_function_v2(db, "getdate", 0, SQLITE_UTF8, nullptr, GetDateFn, nullptr, nullptr, nullptr),
          "getdate");
    Check(db, sqlite3_create_function_v2(db, "tsql_date104", 1, det, nullptr, Date104Fn, nullptr, nullptr, nullptr),
          "tsql_date104");
    Check(db, sqlite3_create_function_v2(db, "GetYearAtEndOfTeachYear", 2, det, nullptr, AgeFn, nullptr, nullptr,
                                         nullptr),
          "GetYearAtEndOfTeachYear");
    // Replacing like with two and three arguments routes both LIKE and LIKE ... ESCAPE through
    // LikeFn.
    Check(db, sqlite3_create_function_v2(db, "like", 2, det, nullptr, LikeFn, nullptr, nullptr, nullptr), "like");
    Check(db, sqlite3_create_function_v2(db, "like", 3, det, nullptr, LikeFn, nullptr, nullptr, nullptr), "like");
    Check(db, sqlite3_create_function_v2(db, "upper", 1, det, &sUpperTag, CaseFn, nullptr, nullptr, nullptr), "upper");
    Check(db, sqlite3_create_function_v2(db, "lower", 1, det, nullptr, CaseFn, nullptr, nullptr, nullptr), "lower");
    // One callback serves both collations; the sCiTag user data makes UKR_CI case-insensitive.
    Check(db, sqlite3_create_collation_v2(db, "UKR", SQLITE_UTF8, nullptr, Collate, nullptr), "UKR");
    Check(db, sqlite3_create_collation_v2(db, "UKR_CI", SQLITE_UTF8, &sCiTag, Collate, nullptr), "UKR_CI");
}

int CompareUkrainian(QStringView a, QStringView b, bool caseInsensitive)
{
    // Uses the calling thread's collation state, the same one the UKR collations use on that
    // thread.
    return CompareViews(a, b, caseInsensitive);
}

bool LikeMatch(QStringView pattern, QStringView text, QChar escape)
{
    // Each call folds and compiles afresh, without the per-statement cache LikeFn uses.
    std::u32string p, s;
    for (char32_t c : pattern.toUcs4())
        p.push_back(QChar::toCaseFolded(c));
    for (char32_t c : text.toUcs4())
        s.push_back(QChar::toCaseFolded(c));
    TLikePattern compiled;
    // A null QChar means no escape, matching the zero LikeFn uses when ESCAPE is absent.
    CompileLike(p, escape.isNull() ? 0 : QChar::toCaseFolded(escape.unicode()), compiled);
    return MatchLike(compiled, s);
}

QString TsqlStr(double value, int length, int decimals)
{
    // Decimals above 16 are cut to 16.
    decimals = qMin(decimals, 16);
    // Tries the asked decimals first, then fewer, until the text fits. Example: 123.456 with
    // length 5 and 2 decimals: 123.46 is six characters but its three integer digits fit, so one
    // decimal gives 123.5.
    for (int d = decimals; d >= 0; --d) {
        const double p = std::pow(10.0, d);
        const double r = std::round(value * p) / p; // half away from zero
        QString s = QString::number(r, 'f', d);
        // If a value rounding to zero prints with a minus sign, the sign is dropped, so -0.004
        // with 2 decimals gives 0.00.
        if (s == QLatin1String("-0") || (s.startsWith(QLatin1String("-0.")) && r == 0.0))
            s.remove(0, 1);
        if (s.size() <= length)
            return s.rightJustified(length, QLatin1Char(' '));
        // Too long: the server gives up decimals first, then shows stars.
        const int intDigits = s.indexOf(QLatin1Char('.')) < 0 ? s.size() : s.indexOf(QLatin1Char('.'));
        // The integer part, sign included, does not fit even without decimals, so the result is
        // all stars: 123.456 with length 2 gives **.
        if (intDigits > length)
            break;
    }
    return QString(length, QLatin1Char('*'));
}

int AgeAtEndOfTeachYear(const QDate &birth, int endYear)
{
    // Example: born in month 10 of year Y with endYear Y + 7 gives 6; born in month 8 gives 7.
    int age = endYear - birth.year();
    if (birth.month() > 8) // born after 31 August: that birthday is not reached by the end of the year
        --age;
    return age;
}

TOrderSource OrderSource()
{
    // Reports the path of the calling thread only.
    const TThreadCollation &c = Collation();
    return c.Usable && !c.Forced ? osCollator : osAlphabetTable;
}

// Affects only the calling thread, since the flag lives in its thread_local state; other threads
// keep their own choice.
void ForceAlphabetTable(bool on) { Collation().Forced = on; }

} // namespace TSqliteFunctions
