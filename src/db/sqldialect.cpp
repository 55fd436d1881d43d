#include "sqldialect.h"
#include "sqltokenizer.h"
#include "errors.h"
#include <QHash>
#include <QMutex>
#include <QSet>
#include <sqlite3.h>

// The rewrite works on tokens, never on raw text, so strings, quoted names and parameters are
// never touched by accident. Each rule is a pass over one statement; a rule set is the ordered
// list of passes for an engine. SQL Server needs none; a PostgreSQL set can reuse most passes
// with its own function spellings.

namespace {
using TTok = TSqlToken;
using namespace SqlTok;

constexpr QLatin1StringView L(const char *s) { return QLatin1StringView(s); }

// ---------------------------------------------------------------------------------------------
// Shared state: text columns, overrides and the cache.

struct TState {
    QMutex Lock;
    QSet<QString> TextColumns; // lower case
    QHash<QString, QString> Overrides[3];
    QHash<QString, std::shared_ptr<const TSqlTranslation>> Cache[3];
};

TState &State()
{
    static TState s;
    static const bool filled = [] {
        // Name columns of the staff and subdivision tables that the statements concatenate.
        for (const char *n : {"surname", "name", "patronymic", "fio", "fio2", "__sp", "__zv", "__sn", "t_ppu",
                              "ptppu", "__sdpu", "__stpp", "__sppp", "__szsk", "work_kind", "teach_years",
                              "teachyears", "login"})
            s.TextColumns.insert(QString::fromLatin1(n));
        return true;
    }();
    Q_UNUSED(filled);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Token helpers.

bool IsKeyword(const TTok &t)
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char *w : {"select", "from", "where", "and", "or", "not", "as", "on", "join", "inner", "left",
                              "right", "full", "outer", "cross", "group", "order", "by", "having", "union", "all",
                              "distinct", "top", "when", "then", "else", "end", "case", "is", "like", "in",
                              "between", "exists", "insert", "into", "values", "update", "set", "delete", "asc",
                              "desc", "limit", "offset", "over", "partition", "escape", "collate", "with",
                              "create", "table", "drop", "except", "intersect", "declare", "exec", "execute",
                              "percent", "glob", "using", "natural"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return t.Kind == TTok::tkWord && words.contains(t.Text.toLower());
}

// Makes a token disappear from the output without shifting indices.
void Blank(TTok &t)
{
    t.Kind = TTok::tkSpace;
    t.Text.clear();
}

// Replaces tokens [from, to] with repl in one copy of the vector.
void Splice(TSqlTokens &t, int from, int to, const TSqlTokens &repl)
{
    TSqlTokens out;
    out.reserve(t.size() - (to - from + 1) + repl.size());
    out += t.mid(0, from);
    out += repl;
    out += t.mid(to + 1);
    t = std::move(out);
}

QString Text(const TSqlTokens &t, int from, int to) { return TSqlTokenizer::Join(t, from, to).trimmed(); }

// Argument ranges [first, last) of the call whose '(' is at open and ')' at close.
QList<QPair<int, int>> Arguments(const TSqlTokens &t, int open, int close)
{
    QList<QPair<int, int>> args;
    int depth = 0;
    int start = open + 1;
    for (int j = open + 1; j < close; ++j) {
        if (t[j].IsSymbol(L("(")))
            ++depth;
        else if (t[j].IsSymbol(L(")")))
            --depth;
        else if (depth == 0 && t[j].IsSymbol(L(","))) {
            args.append({start, j});
            start = j + 1;
        }
    }
    if (start < close || !args.isEmpty())
        args.append({start, close});
    return args;
}

// The significant tokens of a range, as indices.
QList<int> Significant(const TSqlTokens &t, int from, int to)
{
    QList<int> s;
    for (int j = from; j < to; ++j)
        if (t[j].Significant())
            s << j;
    return s;
}

bool IsPlainName(const QString &s)
{
    if (s.isEmpty() || !(s[0].isLetter() || s[0] == QLatin1Char('_')))
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

// A target type as written in CAST/CONVERT: base name and optional (p[, s]).
struct TTypeSpec {
    QString Base; // lower case
    int P = -1;
    int S = -1;
    bool Max = false;
};

bool ParseType(const TSqlTokens &t, int from, int to, TTypeSpec &spec)
{
    const QList<int> s = Significant(t, from, to);
    if (s.isEmpty() || (t[s[0]].Kind != TTok::tkWord && t[s[0]].Kind != TTok::tkQuotedName))
        return false;
    spec.Base = t[s[0]].Name().toLower();
    int k = 1;
    if (k < s.size() && t[s[k]].IsSymbol(L("("))) {
        ++k;
        if (k < s.size() && t[s[k]].IsWord(L("max"))) {
            spec.Max = true;
            ++k;
        } else if (k < s.size() && t[s[k]].Kind == TTok::tkNumber) {
            spec.P = t[s[k]].Text.toInt();
            ++k;
            if (k + 1 < s.size() && t[s[k]].IsSymbol(L(",")) && t[s[k + 1]].Kind == TTok::tkNumber) {
                spec.S = t[s[k + 1]].Text.toInt();
                k += 2;
            }
        }
        if (k >= s.size() || !t[s[k]].IsSymbol(L(")")))
            return false;
        ++k;
    }
    return k == s.size();
}

bool IsTextType(const QString &base)
{
    return base == L("varchar") || base == L("nvarchar") || base == L("char") || base == L("nchar")
        || base == L("text") || base == L("ntext");
}
bool IsIntType(const QString &base)
{
    return base == L("int") || base == L("integer") || base == L("bigint") || base == L("smallint")
        || base == L("tinyint") || base == L("bit");
}
bool IsDateType(const QString &base)
{
    return base == L("datetime") || base == L("smalldatetime") || base == L("datetime2") || base == L("date");
}

// The SQLite form of CAST(x AS type) as a template whose %1 stands for x (see Fill); empty when the
// cast can stay as it is. Only numbers of ours are pasted in; x is never scanned for placeholders.
// The PostgreSQL form: T-SQL's types that it lacks get their equivalents; the rest stays.
QString PgCastFor(const TTypeSpec &type)
{
    if (IsTextType(type.Base)) {
        // varchar(n) truncates to n as T-SQL does.
        if (type.P > 0)
            return QStringLiteral("CAST(%1 AS varchar(") + QString::number(type.P) + QStringLiteral("))");
        return QStringLiteral("CAST(%1 AS text)");
    }
    if (type.Base == L("tinyint") || type.Base == L("bit"))
        return QStringLiteral("CAST(%1 AS smallint)");
    if (type.Base == L("float"))
        return QStringLiteral("CAST(%1 AS double precision)");
    if (type.Base == L("datetime") || type.Base == L("smalldatetime") || type.Base == L("datetime2"))
        return QStringLiteral("CAST(%1 AS timestamp(0))");
    return {};
}

QString CastFor(const TTypeSpec &type, bool pg)
{
    if (pg)
        return PgCastFor(type);
    if (IsTextType(type.Base))
        // SQLite ignores the declared length; T-SQL truncates to it (used to take initials).
        return type.P > 0 ? QStringLiteral("substr(%1, 1, ") + QString::number(type.P) + QLatin1Char(')')
                          : QStringLiteral("CAST(%1 AS TEXT)");
    if (type.Base == L("numeric") || type.Base == L("decimal")) {
        // SQLite keeps every digit; T-SQL rounds to the scale.
        if (type.S > 0)
            return QStringLiteral("round(%1, ") + QString::number(type.S) + QLatin1Char(')');
        return QStringLiteral("CAST(round(%1) AS INTEGER)");
    }
    if (IsIntType(type.Base))
        return QStringLiteral("CAST(%1 AS INTEGER)");
    if (type.Base == L("float") || type.Base == L("real"))
        return QStringLiteral("CAST(%1 AS REAL)");
    if (type.Base == L("date"))
        return QStringLiteral("date(%1)");
    if (IsDateType(type.Base))
        return QStringLiteral("datetime(%1)");
    return {};
}

// The tokens of [from, to) without blanks at either end.
TSqlTokens Slice(const TSqlTokens &t, int from, int to)
{
    while (from < to && t[from].Kind == TTok::tkSpace)
        ++from;
    while (to > from && t[to - 1].Kind == TTok::tkSpace)
        --to;
    return t.mid(from, to - from);
}

// Builds the tokens of a template of ours: %1..%9 are replaced by the argument tokens as they are,
// so an argument is copied once and never tokenized or searched for placeholders again (a '%1'
// inside a string literal of the statement stays what it is).
TSqlTokens Fill(const QString &templ, const QList<TSqlTokens> &args)
{
    TSqlTokens out;
    int start = 0;
    for (int i = 0; i + 1 < templ.size(); ++i) {
        const QChar c = templ[i + 1];
        if (templ[i] != QLatin1Char('%') || c < QLatin1Char('1') || c > QLatin1Char('9'))
            continue;
        const int n = c.unicode() - '1';
        if (n >= args.size())
            continue;
        out += TSqlTokenizer::Tokenize(templ.mid(start, i - start));
        out += args[n];
        start = i + 2;
        ++i;
    }
    out += TSqlTokenizer::Tokenize(templ.mid(start));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Passes.

// Drops comments (they could hide tokens from the parsers below); the text keeps a blank.
void PassComments(TSqlTokens &t)
{
    for (TTok &k : t)
        if (k.Kind == TTok::tkComment) {
            k.Kind = TTok::tkSpace;
            k.Text = QStringLiteral(" ");
        }
}

// Words PostgreSQL reserves (as names of columns or tables they must be quoted). Names the program
// uses are created unquoted, i.e. in lower case, so a quoted one is written in lower case too.
bool IsPgReserved(const QString &name)
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char *w : {"all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "both",
                              "case", "cast", "check", "collate", "column", "constraint", "create", "current_catalog",
                              "current_date", "current_role", "current_time", "current_timestamp", "current_user",
                              "default", "deferrable", "desc", "distinct", "do", "else", "end", "except", "false",
                              "fetch", "for", "foreign", "from", "grant", "group", "having", "in", "initially",
                              "intersect", "into", "lateral", "leading", "limit", "localtime", "localtimestamp", "not",
                              "null", "offset", "on", "only", "or", "order", "placing", "primary", "references",
                              "returning", "select", "session_user", "some", "symmetric", "table", "then", "to",
                              "trailing", "true", "union", "unique", "user", "using", "variadic", "when", "where",
                              "window", "with", "authorization", "binary", "collation", "concurrently", "cross",
                              "current_schema", "freeze", "full", "ilike", "inner", "is", "isnull", "join", "left",
                              "like", "natural", "notnull", "outer", "overlaps", "right", "similar", "tablesample",
                              "verbose", "between", "time", "timestamp", "position", "value", "values", "year",
                              "month", "day", "hour", "minute", "second", "char", "character", "varchar", "int",
                              "integer", "float", "real", "numeric", "decimal", "boolean", "bit", "nchar", "none",
                              "out", "overlay", "precision", "row", "setof", "substring", "trim", "xmlattributes"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words.contains(name.toLower());
}

void PassNames(TSqlTokens &t, TSqlEngine engine)
{
    const bool pg = engine == TSqlEngine::sePostgres;
    for (int i = 0; i < t.size(); ++i) {
        TTok &k = t[i];
        if (k.Kind == TTok::tkQuotedName && k.Text.startsWith(QLatin1Char('['))) {
            const QString name = k.Name();
            const QByteArray utf8 = name.toUtf8();
            if (pg) {
                // A plain name goes unquoted (case-insensitive, as everywhere in the program); a
                // reserved word as a lower-case quoted name; anything else (an alias with blanks)
                // keeps its spelling in double quotes.
                const bool plain = IsPlainName(name) && !IsPgReserved(name);
                QString quoted = IsPlainName(name) ? name.toLower() : name;
                quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                k.Kind = plain ? TTok::tkWord : TTok::tkQuotedName;
                k.Text = plain ? name : QLatin1Char('"') + quoted + QLatin1Char('"');
            } else if (IsPlainName(name) && !sqlite3_keyword_check(utf8.constData(), utf8.size())) {
                // A keyword or a name with blanks keeps its brackets: SQLite reads them as a name, while
                // a "quoted" name that matches no column would silently become a string.
                k.Kind = TTok::tkWord;
                k.Text = name;
            }
        } else if (k.Kind == TTok::tkString && !k.Text.startsWith(QLatin1Char('\''))) {
            k.Text.remove(0, 1); // N'..'
        } else if (k.Kind == TTok::tkGlobal) {
            if (k.Text.compare(L("@@IDENTITY"), Qt::CaseInsensitive) == 0
                || k.Text.compare(L("@@SCOPE_IDENTITY"), Qt::CaseInsensitive) == 0) {
                k.Kind = TTok::tkWord;
                // The key the last insert of this session drew from its identity sequence; on the server
                // Null before any insert (lastval() would fail and abort the open transaction).
                k.Text = pg ? QStringLiteral("tsql_identity()") : QStringLiteral("last_insert_rowid()");
            } else if (!pg && k.Text.compare(L("@@ROWCOUNT"), Qt::CaseInsensitive) == 0) {
                k.Kind = TTok::tkWord;
                k.Text = QStringLiteral("changes()");
            }
        }
    }
    // dbo.x, db.dbo.x and db..x name the default schema of a server database: one file here.
    for (int i = 0; i < t.size(); ++i) {
        if (!t[i].IsWord(L("dbo")))
            continue;
        const int dot = Next(t, i);
        if (dot < 0 || !t[dot].IsSymbol(L(".")))
            continue;
        const int before = Prev(t, i);
        if (before >= 0 && t[before].IsSymbol(L("."))) {
            const int db = Prev(t, before);
            if (db >= 0 && (t[db].Kind == TTok::tkWord || t[db].Kind == TTok::tkQuotedName)) {
                Blank(t[db]);
                Blank(t[before]);
            }
        }
        Blank(t[i]);
        Blank(t[dot]);
    }
    for (int i = 0; i + 2 < t.size(); ++i) {
        if ((t[i].Kind == TTok::tkWord || t[i].Kind == TTok::tkQuotedName) && t[i + 1].IsSymbol(L("."))
            && t[i + 2].IsSymbol(L("."))) {
            Blank(t[i]);
            Blank(t[i + 1]);
            Blank(t[i + 2]);
        }
    }
    // Server collations: the case-sensitive ones are what the default (SQLite BINARY, PostgreSQL's
    // deterministic collations) already does.
    for (int i = 0; i < t.size(); ++i) {
        if (!t[i].IsWord(L("COLLATE")))
            continue;
        const int n = Next(t, i);
        if (n < 0 || t[n].Kind != TTok::tkWord)
            continue;
        const QString c = t[n].Text.toUpper();
        if (c.contains(L("_CI_")) || c.endsWith(L("_CI"))) {
            t[n].Text = pg ? QStringLiteral("ukr_ci") : QStringLiteral("UKR_CI");
        } else if (c.contains(L("_CS_")) || c.endsWith(L("_CS")) || c.contains(L("_BIN"))) {
            Blank(t[i]);
            Blank(t[n]);
        }
    }
    // INSERT t(...) -> INSERT INTO t(...)
    for (int i = 0; i < t.size(); ++i) {
        if (!t[i].IsWord(L("INSERT")))
            continue;
        const int n = Next(t, i);
        if (n >= 0 && (t[n].Kind == TTok::tkWord || t[n].Kind == TTok::tkQuotedName) && !t[n].IsWord(L("INTO"))
            && !t[n].IsWord(L("OR"))) {
            t.insert(i + 1, TTok{TTok::tkWord, QStringLiteral("INTO")});
            t.insert(i + 1, TTok{TTok::tkSpace, QStringLiteral(" ")});
        }
    }
}

// Function-call rewrites, innermost first: scanning from the right means every call's arguments
// are already rewritten when it is reached, and generated text is never scanned again.
// T-SQL counts boundaries crossed by DATEDIFF, not completed periods. %1 is the start, %2 the end.
QString DateDiffFor(const QString &part, bool pg)
{
    if (pg) {
        const QString y1 = QStringLiteral("CAST(date_part('year', CAST(%1 AS timestamp)) AS integer)");
        const QString y2 = QStringLiteral("CAST(date_part('year', CAST(%2 AS timestamp)) AS integer)");
        const QString m1 = QStringLiteral("CAST(date_part('month', CAST(%1 AS timestamp)) AS integer)");
        const QString m2 = QStringLiteral("CAST(date_part('month', CAST(%2 AS timestamp)) AS integer)");
        if (part == L("year") || part == L("yy") || part == L("yyyy"))
            return QLatin1Char('(') + y2 + QStringLiteral(" - ") + y1 + QLatin1Char(')');
        if (part == L("month") || part == L("mm") || part == L("m"))
            return QStringLiteral("((") + y2 + QStringLiteral(" - ") + y1 + QStringLiteral(") * 12 + ") + m2
                + QStringLiteral(" - ") + m1 + QLatin1Char(')');
        if (part == L("day") || part == L("dd") || part == L("d"))
            return QStringLiteral("(CAST(%2 AS date) - CAST(%1 AS date))");
        if (part == L("second") || part == L("ss") || part == L("s"))
            return QStringLiteral("CAST(date_part('epoch', date_trunc('second', CAST(%2 AS timestamp)) - "
                                  "date_trunc('second', CAST(%1 AS timestamp))) AS integer)");
        return {};
    }
    if (part == L("year") || part == L("yy") || part == L("yyyy"))
        return QStringLiteral("(CAST(strftime('%Y', %2) AS INTEGER) - CAST(strftime('%Y', %1) AS INTEGER))");
    if (part == L("month") || part == L("mm") || part == L("m"))
        return QStringLiteral("((CAST(strftime('%Y', %2) AS INTEGER) - CAST(strftime('%Y', %1) AS INTEGER)) * 12"
                              " + CAST(strftime('%m', %2) AS INTEGER) - CAST(strftime('%m', %1) AS INTEGER))");
    if (part == L("day") || part == L("dd") || part == L("d"))
        return QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)");
    if (part == L("second") || part == L("ss") || part == L("s"))
        return QStringLiteral("(CAST(strftime('%s', %2) AS INTEGER) - CAST(strftime('%s', %1) AS INTEGER))");
    return {};
}

// PostgreSQL spellings of T-SQL functions the embedded engine gets as registered C++ functions
// (sqlitefunctions.cpp). Empty when the call stays as written.
QString PgFunctionFor(const QString &name, int argc)
{
    if (argc == 1 && (name == L("year") || name == L("month") || name == L("day")))
        return QStringLiteral("CAST(date_part('") + name + QStringLiteral("', CAST(%1 AS timestamp)) AS integer)");
    if (argc == 1 && name == L("len"))
        return QStringLiteral("length(rtrim(CAST(%1 AS text)))"); // T-SQL ignores trailing blanks
    // round(double, places) does not exist; numeric rounds halves away from zero as T-SQL does.
    if (argc == 2 && name == L("round"))
        return QStringLiteral("CAST(round(CAST(%1 AS numeric), %2) AS double precision)");
    if (argc == 2 && name == L("charindex"))
        return QStringLiteral("strpos(%2, %1)");
    if (argc == 3 && name == L("iif"))
        return QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END");
    if (argc == 0 && name == L("newid"))
        return QStringLiteral("gen_random_uuid()");
    return {};
}

void PassCalls(TSqlTokens &t, TSqlEngine engine)
{
    const bool pg = engine == TSqlEngine::sePostgres;
    const qsizetype sizeLimit = qMax<qsizetype>(200000, t.size() * 64);
    for (int i = t.size() - 1; i >= 0; --i) {
        if (t[i].Kind != TTok::tkWord)
            continue;
        const int open = Next(t, i);
        if (open < 0 || !t[open].IsSymbol(L("(")))
            continue;
        const int prev = Prev(t, i);
        if (prev >= 0 && t[prev].IsSymbol(L(".")))
            continue; // a qualified name such as x.isnull(...) is not ours
        const QString name = t[i].Text.toLower();
        if (name == L("isnull")) {
            // SQLite parses ISNULL as a postfix operator and PostgreSQL has no such function.
            t[i].Text = QStringLiteral("coalesce");
            continue;
        }
        const int close = Close(t, open);
        if (close < 0)
            continue;
        const auto args = Arguments(t, open, close);
        auto arg = [&](int k) { return Slice(t, args[k].first, args[k].second); };
        TSqlTokens out;
        bool rewritten = true;
        if (name == L("getdate") && args.isEmpty()) {
            out = Fill(pg ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now','localtime')"), {});
        } else if (pg && !PgFunctionFor(name, args.size()).isEmpty()) {
            QList<TSqlTokens> values;
            for (int k = 0; k < args.size(); ++k)
                values << arg(k);
            out = Fill(PgFunctionFor(name, args.size()), values);
        } else if (name == L("cast") && args.size() == 1) {
            int as = -1;
            int depth = 0;
            for (int j = open + 1; j < close; ++j) {
                if (t[j].IsSymbol(L("(")))
                    ++depth;
                else if (t[j].IsSymbol(L(")")))
                    --depth;
                else if (depth == 0 && t[j].IsWord(L("AS")))
                    as = j;
            }
            TTypeSpec type;
            const QString templ = as > 0 && ParseType(t, as + 1, close, type) ? CastFor(type, pg) : QString();
            rewritten = !templ.isEmpty();
            if (rewritten)
                out = Fill(templ, {Slice(t, open + 1, as)});
        } else if (name == L("convert") && (args.size() == 2 || args.size() == 3)) {
            TTypeSpec type;
            if (!ParseType(t, args[0].first, args[0].second, type))
                continue;
            const TSqlTokens x = arg(1);
            const QList<int> xs = Significant(t, args[1].first, args[1].second);
            const bool bareParam = xs.size() == 1 && t[xs[0]].Kind == TTok::tkParam;
            int style = -1;
            if (args.size() == 3) {
                const QList<int> st = Significant(t, args[2].first, args[2].second);
                if (st.size() != 1 || t[st[0]].Kind != TTok::tkNumber)
                    continue;
                style = t[st[0]].Text.toInt();
            }
            QString templ;
            if (IsTextType(type.Base)) {
                if (style < 0)
                    templ = CastFor(type, pg);
                else if (bareParam && (style == 104 || style == 108))
                    // bound already formatted; T-SQL ignores the style for text
                    templ = pg ? QStringLiteral("CAST(%1 AS text)") : QStringLiteral("%1");
                else if (style == 104)
                    templ = pg ? QStringLiteral("to_char(CAST(%1 AS timestamp), 'DD.MM.YYYY')")
                               : QStringLiteral("strftime('%d.%m.%Y', %1)");
                else if (style == 108)
                    templ = pg ? QStringLiteral("to_char(CAST(%1 AS timestamp), 'HH24:MI:SS')")
                               : QStringLiteral("strftime('%H:%M:%S', %1)");
            } else if (IsDateType(type.Base)) {
                // The schema of each engine defines tsql_date104 (text "dd.mm.yyyy" or a date).
                if (style == 104)
                    templ = QStringLiteral("tsql_date104(%1)");
                else if (style < 0)
                    templ = CastFor(type, pg);
            } else if (style < 0) {
                templ = CastFor(type, pg);
            }
            // Any other style stays CONVERT, so the engine refuses it instead of guessing.
            rewritten = !templ.isEmpty();
            if (rewritten)
                out = Fill(templ, {x});
        } else if (name == L("datediff") && args.size() == 3) {
            const QString part = Text(t, args[0].first, args[0].second).toLower();
            const QString templ = DateDiffFor(part, pg);
            rewritten = !templ.isEmpty();
            if (rewritten)
                out = Fill(templ, {arg(1), arg(2)});
        } else {
            rewritten = false;
        }
        if (!rewritten)
            continue;
        Splice(t, i, close, out);
        // A rule that repeats an argument (month) doubles it per nesting level.
        if (t.size() > sizeLimit)
            throw EDatabaseError(QStringLiteral("Запит занадто складний для перетворення: вкладені виклики "
                                                "функцій розростаються понад межу"));
    }
}

// End of the statement or subquery that starts at i: the ')' closing its level, or the end.
int ScopeEnd(const TSqlTokens &t, int i)
{
    int depth = 0;
    for (int j = i; j < t.size(); ++j) {
        if (t[j].IsSymbol(L("(")))
            ++depth;
        else if (t[j].IsSymbol(L(")")) && --depth < 0)
            return j;
        else if (depth == 0 && t[j].IsSymbol(L(";")))
            return j;
    }
    return t.size();
}

// SELECT [DISTINCT] TOP n ... -> SELECT ... LIMIT n
void PassTop(TSqlTokens &t)
{
    for (int i = t.size() - 1; i >= 0; --i) {
        if (!t[i].IsWord(L("SELECT")))
            continue;
        int top = Next(t, i);
        if (top >= 0 && (t[top].IsWord(L("DISTINCT")) || t[top].IsWord(L("ALL"))))
            top = Next(t, top);
        if (top < 0 || !t[top].IsWord(L("TOP")))
            continue;
        int n = Next(t, top);
        int last = n;
        if (n >= 0 && t[n].IsSymbol(L("("))) {
            last = Close(t, n);
            const QList<int> inner = last > 0 ? Significant(t, n + 1, last) : QList<int>();
            if (inner.size() != 1)
                continue;
            n = inner[0];
        }
        if (n < 0 || (t[n].Kind != TTok::tkNumber && t[n].Kind != TTok::tkParam))
            continue;
        const int after = Next(t, last);
        if (after >= 0 && (t[after].IsWord(L("PERCENT")) || t[after].IsWord(L("WITH"))))
            continue; // no LIMIT equivalent: leave it for the engine to refuse
        const QString count = t[n].Text;
        for (int j = top; j <= last; ++j)
            Blank(t[j]);
        if (last + 1 < t.size() && t[last + 1].Kind == TTok::tkSpace)
            Blank(t[last + 1]);
        const int end = ScopeEnd(t, last + 1);
        int at = end;
        while (at > 0 && t[at - 1].Kind == TTok::tkSpace)
            --at;
        t.insert(at, TTok{TTok::tkNumber, count});
        t.insert(at, TTok{TTok::tkSpace, QStringLiteral(" ")});
        t.insert(at, TTok{TTok::tkWord, QStringLiteral("LIMIT")});
        t.insert(at, TTok{TTok::tkSpace, QStringLiteral(" ")});
    }
}

// SELECT ... INTO t FROM ... -> CREATE TABLE t AS SELECT ... FROM ...
void PassSelectInto(TSqlTokens &t)
{
    const int first = Next(t, -1);
    if (first < 0 || !t[first].IsWord(L("SELECT")))
        return;
    int depth = 0;
    for (int j = first + 1; j < t.size(); ++j) {
        if (t[j].IsSymbol(L("(")))
            ++depth;
        else if (t[j].IsSymbol(L(")")))
            --depth;
        else if (depth == 0 && t[j].IsWord(L("FROM")))
            return;
        else if (depth == 0 && t[j].IsWord(L("INTO"))) {
            const int name = Next(t, j);
            if (name < 0 || (t[name].Kind != TTok::tkWord && t[name].Kind != TTok::tkQuotedName))
                return;
            const QString table = t[name].Text;
            Blank(t[j]);
            Blank(t[name]);
            const TSqlTokens head = TSqlTokenizer::Tokenize(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" AS "));
            for (int k = head.size() - 1; k >= 0; --k)
                t.insert(first, head[k]);
            return;
        }
    }
}

// "SELECT K0 = f1.Kilkist" names a column in T-SQL; everywhere else it is a comparison.
void PassAliasEquals(TSqlTokens &t)
{
    for (int i = 0; i < t.size(); ++i) {
        if (!t[i].IsWord(L("SELECT")))
            continue;
        int from = Next(t, i);
        if (from >= 0 && (t[from].IsWord(L("DISTINCT")) || t[from].IsWord(L("ALL"))))
            from = Next(t, from);
        if (from < 0)
            continue;
        // Items of the select list at this level.
        int depth = 0;
        int itemStart = from;
        auto handleItem = [&](int b, int e) {
            const QList<int> s = Significant(t, b, e);
            if (s.size() < 3 || !t[s[1]].IsSymbol(L("=")))
                return;
            const TTok &alias = t[s[0]];
            if (!((alias.Kind == TTok::tkWord && !IsKeyword(alias)) || alias.Kind == TTok::tkQuotedName))
                return;
            const QString name = alias.Text;
            for (int j = s[0]; j <= s[1]; ++j)
                Blank(t[j]);
            if (s[1] + 1 < t.size() && t[s[1] + 1].Kind == TTok::tkSpace)
                Blank(t[s[1] + 1]);
            t[s.last()].Text += QStringLiteral(" AS ") + name;
        };
        for (int j = from; j <= t.size(); ++j) {
            if (j == t.size()) {
                handleItem(itemStart, j);
                break;
            }
            const TTok &k = t[j];
            if (k.IsSymbol(L("(")))
                ++depth;
            else if (k.IsSymbol(L(")"))) {
                if (--depth < 0) {
                    handleItem(itemStart, j);
                    break;
                }
            } else if (depth == 0 && k.IsSymbol(L(","))) {
                handleItem(itemStart, j);
                itemStart = j + 1;
            } else if (depth == 0 && (k.IsWord(L("FROM")) || k.IsWord(L("INTO")) || k.IsWord(L("WHERE"))
                                      || k.IsWord(L("UNION")) || k.IsWord(L("ORDER")) || k.IsWord(L("GROUP"))
                                      || k.IsSymbol(L(";")))) {
                handleItem(itemStart, j);
                break;
            }
        }
    }
}

// UPDATE t SET t.c = .. FROM t WHERE .. : the FROM only repeats the target, and SQLite allows no
// qualified column in SET.
void PassUpdateFrom(TSqlTokens &t)
{
    const int upd = Next(t, -1);
    if (upd < 0 || !t[upd].IsWord(L("UPDATE")))
        return;
    const int target = Next(t, upd);
    if (target < 0 || t[target].Kind != TTok::tkWord)
        return;
    const QString name = t[target].Text;
    int depth = 0;
    bool inSet = false;
    bool itemStart = false;
    for (int j = target + 1; j < t.size(); ++j) {
        TTok &k = t[j];
        if (!k.Significant())
            continue;
        if (k.IsSymbol(L("("))) {
            ++depth;
        } else if (k.IsSymbol(L(")"))) {
            --depth;
        } else if (depth == 0 && k.IsWord(L("SET"))) {
            inSet = true;
            itemStart = true;
            continue;
        } else if (depth == 0 && (k.IsWord(L("WHERE")) || k.IsSymbol(L(";")))) {
            break;
        } else if (depth == 0 && k.IsWord(L("FROM"))) {
            inSet = false;
            const int n = Next(t, j);
            const int after = n >= 0 ? Next(t, n) : -1;
            if (n >= 0 && t[n].Kind == TTok::tkWord && t[n].Text.compare(name, Qt::CaseInsensitive) == 0
                && (after < 0 || t[after].IsWord(L("WHERE")) || t[after].IsSymbol(L(";")))) {
                Blank(t[j]);
                Blank(t[n]);
            }
            break;
        } else if (inSet && depth == 0 && k.IsSymbol(L(","))) {
            itemStart = true;
            continue;
        } else if (inSet && itemStart && k.Kind == TTok::tkWord && k.Text.compare(name, Qt::CaseInsensitive) == 0) {
            const int dot = Next(t, j);
            if (dot >= 0 && t[dot].IsSymbol(L("."))) {
                Blank(k);
                Blank(t[dot]);
            }
        }
        itemStart = false;
    }
}

bool IsJoinWord(const TTok &k) { return k.IsWord(L("JOIN")); }

// A LEFT JOIN B RIGHT JOIN C ON x ON y -> A LEFT JOIN (B RIGHT JOIN C ON x) ON y.
// Every JOIN except CROSS waits for its ON; ONs match the most recent waiting JOIN. A JOIN whose
// right side saw another JOIN before its own ON has a nested right side, which gets brackets.
void PassNestedJoins(TSqlTokens &t)
{
    struct TJoin {
        int RightStart;
        bool Nested;
    };
    QList<QList<TJoin>> levels;
    levels.append(QList<TJoin>());
    for (int j = 0; j < t.size(); ++j) {
        const TTok &k = t[j];
        if (k.IsSymbol(L("("))) {
            levels.append(QList<TJoin>());
        } else if (k.IsSymbol(L(")"))) {
            if (levels.size() > 1)
                levels.removeLast();
        } else if (IsJoinWord(k)) {
            const int before = Prev(t, j);
            const int first = before >= 0 && t[before].IsWord(L("OUTER")) ? Prev(t, before) : before;
            if (first >= 0 && (t[first].IsWord(L("CROSS")) || t[first].IsWord(L("NATURAL"))))
                continue;
            auto &stack = levels.last();
            if (!stack.isEmpty())
                stack.last().Nested = true;
            const int right = Next(t, j);
            if (right >= 0)
                stack.append({right, false});
        } else if (k.IsWord(L("ON"))) {
            auto &stack = levels.last();
            if (stack.isEmpty())
                continue;
            const TJoin join = stack.takeLast();
            if (join.Nested) {
                const int last = Prev(t, j);
                t[join.RightStart].Text.prepend(QLatin1Char('('));
                t[last].Text.append(QLatin1Char(')'));
            }
        }
    }
}

// Index of the '(' that the ')' at close closes; -1 when unbalanced.
int OpenOf(const TSqlTokens &t, int close)
{
    int depth = 0;
    for (int j = close; j >= 0; --j) {
        if (t[j].IsSymbol(L(")")))
            ++depth;
        else if (t[j].IsSymbol(L("(")) && --depth == 0)
            return j;
    }
    return -1;
}

// First token of the operand that ends at last: a name (a.b.c), a literal, a parameter, a call or a
// bracketed expression; -1 when it is none of these.
int OperandStart(const TSqlTokens &t, int last)
{
    if (last < 0)
        return -1;
    if (t[last].IsSymbol(L(")"))) {
        const int open = OpenOf(t, last);
        if (open < 0)
            return -1;
        const int fn = Prev(t, open);
        return fn >= 0 && t[fn].Kind == TTok::tkWord && !IsKeyword(t[fn]) ? fn : open;
    }
    const TTok &k = t[last];
    if (k.Kind == TTok::tkParam || k.Kind == TTok::tkNumber || k.Kind == TTok::tkString)
        return last;
    if (!(k.Kind == TTok::tkQuotedName || (k.Kind == TTok::tkWord && !IsKeyword(k))))
        return -1;
    int start = last;
    while (true) {
        const int dot = Prev(t, start);
        if (dot < 0 || !t[dot].IsSymbol(L(".")))
            break;
        const int n = Prev(t, dot);
        if (n < 0 || !(t[n].Kind == TTok::tkWord || t[n].Kind == TTok::tkQuotedName))
            break;
        start = n;
    }
    return start;
}

// x LIKE y -> CAST(x AS text) COLLATE "ukr" ILIKE y. PostgreSQL has no LIKE on numbers (the
// statements match ids with LIKE), none on the case-insensitive name collation, and its LIKE
// respects case where the server's name collation does not.
void PassLikePg(TSqlTokens &t)
{
    for (int i = t.size() - 1; i >= 0; --i) {
        if (!t[i].IsWord(L("LIKE")))
            continue;
        int last = Prev(t, i);
        if (last >= 0 && t[last].IsWord(L("NOT")))
            last = Prev(t, last);
        const int start = OperandStart(t, last);
        if (start < 0)
            continue;
        t[i].Text = QStringLiteral("ILIKE");
        const TSqlTokens tail = TSqlTokenizer::Tokenize(QStringLiteral(" AS text) COLLATE \"ukr\""));
        for (int k = tail.size() - 1; k >= 0; --k)
            t.insert(last + 1, tail[k]);
        t.insert(start, TTok{TTok::tkSymbol, QStringLiteral("(")});
        t.insert(start, TTok{TTok::tkWord, QStringLiteral("CAST")});
    }
}

// Code columns hold text (a code may have leading zeros) that statements compare with a number, as
// in "CodePTPPU = 134". SQL Server converts on the fly; PostgreSQL refuses text = integer, so the
// number is compared as the text it stands for.
void PassTextCodesPg(TSqlTokens &t)
{
    static const QSet<QString> codes = [] {
        QSet<QString> s;
        for (const char *c : {"codeptppu", "codet_ppu", "code__sdpu", "code__sp", "code__zv", "code__sn", "code__npro",
                              "code__srok", "dk__gnzd", "dkg_szsk"})
            s.insert(QString::fromLatin1(c));
        return s;
    }();
    auto isCode = [&](int j) {
        return j >= 0 && (t[j].Kind == TTok::tkWord || t[j].Kind == TTok::tkQuotedName)
            && codes.contains(t[j].Name().toLower());
    };
    for (int i = 0; i < t.size(); ++i) {
        if (!(t[i].IsSymbol(L("=")) || t[i].IsSymbol(L("<>")) || t[i].IsSymbol(L("!="))))
            continue;
        const int before = Prev(t, i);
        const int after = Next(t, i);
        if (after < 0 || before < 0)
            continue;
        if (isCode(before) && t[after].Kind == TTok::tkNumber)
            t[after] = TTok{TTok::tkString, QLatin1Char('\'') + t[after].Text + QLatin1Char('\'')};
        else if (isCode(after) && t[before].Kind == TTok::tkNumber)
            t[before] = TTok{TTok::tkString, QLatin1Char('\'') + t[before].Text + QLatin1Char('\'')};
    }
}

// SQL Server sorts NULLs first ascending and last descending; PostgreSQL the other way round. Every
// ORDER BY item says it explicitly, so lists with missing values keep their order.
void PassNullOrderPg(TSqlTokens &t)
{
    QList<QPair<int, bool>> marks; // insert after index; true: NULLS LAST
    for (int i = 0; i < t.size(); ++i) {
        if (!t[i].IsWord(L("ORDER")))
            continue;
        const int by = Next(t, i);
        if (by < 0 || !t[by].IsWord(L("BY")))
            continue;
        int depth = 0;
        int lastSig = -1;
        bool explicitNulls = false;
        auto finish = [&] {
            if (lastSig >= 0 && !explicitNulls)
                marks.append({lastSig, t[lastSig].IsWord(L("DESC"))});
            lastSig = -1;
            explicitNulls = false;
        };
        int j = by + 1;
        for (; j < t.size(); ++j) {
            const TTok &k = t[j];
            if (!k.Significant())
                continue;
            if (k.IsSymbol(L("(")) || k.IsWord(L("CASE"))) {
                ++depth;
            } else if (k.IsSymbol(L(")")) || k.IsWord(L("END"))) {
                if (--depth < 0)
                    break;
            } else if (depth == 0 && k.IsSymbol(L(","))) {
                finish();
                continue;
            } else if (depth == 0
                       && (k.IsWord(L("LIMIT")) || k.IsWord(L("OFFSET")) || k.IsWord(L("FOR")) || k.IsWord(L("ROWS"))
                           || k.IsWord(L("RANGE")) || k.IsWord(L("UNION")) || k.IsWord(L("EXCEPT"))
                           || k.IsWord(L("INTERSECT")) || k.IsSymbol(L(";")))) {
                break;
            } else if (depth == 0 && k.IsWord(L("NULLS"))) {
                explicitNulls = true;
            }
            lastSig = j;
        }
        finish();
        i = by;
    }
    std::sort(marks.begin(), marks.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &m : marks) {
        t.insert(m.first + 1, TTok{TTok::tkWord, m.second ? QStringLiteral("LAST") : QStringLiteral("FIRST")});
        t.insert(m.first + 1, TTok{TTok::tkSpace, QStringLiteral(" ")});
        t.insert(m.first + 1, TTok{TTok::tkWord, QStringLiteral("NULLS")});
        t.insert(m.first + 1, TTok{TTok::tkSpace, QStringLiteral(" ")});
    }
}

// ---- '+' chains ---------------------------------------------------------------------------

class TConcat {
public:
    TConcat(TSqlTokens &t, const QSet<QString> &textColumns) : T(t), Cols(textColumns) {}

    // Rewrites every chain in [from, to); true when the range is one expression that yields text.
    bool Range(int from, int to)
    {
        bool anyText = false;
        int items = 0;
        int j = from;
        while (true) {
            j = NextSig(j, to);
            if (j >= to)
                break;
            if (StartsOperand(j)) {
                j = Chain(j, to, anyText);
                ++items;
            } else {
                ++items; // a delimiter: the range is not a single expression
                ++j;
            }
        }
        return items == 1 && anyText;
    }

private:
    struct TTerm {
        int First;
        int Last;
        bool Text;
        bool Multi; // joined by * / %: needs brackets next to ||
    };

    int NextSig(int j, int to) const
    {
        while (j < to && !T[j].Significant())
            ++j;
        return j;
    }

    bool StartsOperand(int j) const
    {
        const TTok &k = T[j];
        switch (k.Kind) {
        case TTok::tkString:
        case TTok::tkNumber:
        case TTok::tkParam:
        case TTok::tkVariable:
        case TTok::tkGlobal:
        case TTok::tkQuotedName:
            return true;
        case TTok::tkWord:
            return !IsKeyword(k) || k.IsWord(L("CASE")) || k.IsWord(L("NULL"));
        case TTok::tkSymbol:
            return k.Text == L("(") || k.Text == L("-") || k.Text == L("+");
        default:
            return false;
        }
    }

    // Parses one operand at j; returns the index after it. Each operand is parsed (and its chains
    // rewritten) once: the result is kept by start index, which the rewrite never shifts (it only
    // changes token texts), so asking again about a nested argument costs nothing.
    int Operand(int j, int to, bool &text)
    {
        if (const auto it = FOperands.constFind(j); it != FOperands.constEnd() && it->first <= to) {
            text = it->second;
            return it->first;
        }
        const int end = ParseOperand(j, to, text);
        FOperands.insert(j, {end, text});
        return end;
    }

    int ParseOperand(int j, int to, bool &text)
    {
        text = false;
        const TTok &k = T[j];
        if (k.IsSymbol(L("-")) || k.IsSymbol(L("+"))) {
            const int n = NextSig(j + 1, to);
            if (n >= to || !StartsOperand(n))
                return j + 1;
            bool inner = false;
            const int end = Operand(n, to, inner);
            return end; // a signed value is a number
        }
        if (k.IsSymbol(L("("))) {
            const int close = Close(T, j);
            if (close < 0 || close >= to)
                return to;
            text = Range(j + 1, close) || HasConcat(j + 1, close);
            return close + 1;
        }
        if (k.IsWord(L("CASE"))) {
            const int end = CaseEnd(T, j, to);
            if (end < 0)
                return to;
            Range(j + 1, end);
            text = CaseIsText(j + 1, end);
            return end + 1;
        }
        if (k.Kind == TTok::tkString) {
            text = true;
            return j + 1;
        }
        if (k.Kind == TTok::tkWord || k.Kind == TTok::tkQuotedName) {
            const int open = NextSig(j + 1, to);
            if (k.Kind == TTok::tkWord && open < to && T[open].IsSymbol(L("(")) && !k.IsWord(L("NULL"))) {
                const int close = Close(T, open);
                if (close < 0 || close >= to)
                    return to;
                Range(open + 1, close);
                text = CallIsText(k.Text.toLower(), open, close);
                int end = close + 1;
                const int over = NextSig(end, to);
                if (over < to && T[over].IsWord(L("OVER"))) {
                    const int o = NextSig(over + 1, to);
                    if (o < to && T[o].IsSymbol(L("("))) {
                        const int oc = Close(T, o);
                        if (oc > 0 && oc < to) {
                            Range(o + 1, oc);
                            end = oc + 1;
                        }
                    }
                }
                return end;
            }
            // name(.name)*
            int last = j;
            while (true) {
                const int dot = NextSig(last + 1, to);
                if (dot >= to || !T[dot].IsSymbol(L(".")))
                    break;
                const int n = NextSig(dot + 1, to);
                if (n >= to || (T[n].Kind != TTok::tkWord && T[n].Kind != TTok::tkQuotedName
                                && !T[n].IsSymbol(L("*"))))
                    break;
                last = n;
            }
            text = Cols.contains(T[last].Name().toLower());
            return last + 1;
        }
        return j + 1;
    }

    int Term(int j, int to, TTerm &term)
    {
        term = {j, j, false, false};
        int end = Operand(j, to, term.Text);
        term.Last = end - 1;
        while (true) {
            const int op = NextSig(end, to);
            if (op >= to || !(T[op].IsSymbol(L("*")) || T[op].IsSymbol(L("/")) || T[op].IsSymbol(L("%"))))
                break;
            const int n = NextSig(op + 1, to);
            if (n >= to || !StartsOperand(n))
                break;
            bool ignored = false;
            end = Operand(n, to, ignored);
            term.Last = end - 1;
            term.Multi = true;
            term.Text = false;
        }
        return end;
    }

    int Chain(int j, int to, bool &chainText)
    {
        QList<TTerm> terms;
        QList<int> plus;
        TTerm term;
        int end = Term(j, to, term);
        terms << term;
        while (true) {
            const int op = NextSig(end, to);
            if (op >= to || !(T[op].IsSymbol(L("+")) || T[op].IsSymbol(L("-")) || T[op].IsSymbol(L("||"))))
                break;
            const int n = NextSig(op + 1, to);
            if (n >= to || !StartsOperand(n))
                break;
            if (T[op].IsSymbol(L("+")))
                plus << op;
            end = Term(n, to, term);
            terms << term;
        }
        bool text = false;
        for (const TTerm &x : terms)
            text = text || x.Text;
        if (text && !plus.isEmpty()) {
            for (int op : plus)
                T[op].Text = QStringLiteral("||");
            // || binds tighter than * and / in SQLite.
            for (const TTerm &x : terms)
                if (x.Multi) {
                    T[x.First].Text.prepend(QLatin1Char('('));
                    T[x.Last].Text.append(QLatin1Char(')'));
                }
        }
        chainText = text || HasConcat(j, end);
        return end;
    }

    bool HasConcat(int from, int to) const
    {
        int depth = 0;
        for (int j = from; j < to; ++j) {
            if (T[j].IsSymbol(L("(")))
                ++depth;
            else if (T[j].IsSymbol(L(")")))
                --depth;
            else if (depth == 0 && T[j].IsSymbol(L("||")))
                return true;
        }
        return false;
    }

    // True when a THEN or ELSE branch of the CASE body [from, to) yields text.
    bool CaseIsText(int from, int to)
    {
        int depth = 0;
        for (int j = from; j < to; ++j) {
            const TTok &k = T[j];
            if (k.IsSymbol(L("(")) || k.IsWord(L("CASE")))
                ++depth;
            else if (k.IsSymbol(L(")")) || k.IsWord(L("END")))
                --depth;
            else if (depth == 0 && (k.IsWord(L("THEN")) || k.IsWord(L("ELSE")))) {
                int e = j + 1;
                int d = 0;
                for (; e < to; ++e) {
                    if (T[e].IsSymbol(L("(")) || T[e].IsWord(L("CASE")))
                        ++d;
                    else if (T[e].IsSymbol(L(")")) || T[e].IsWord(L("END")))
                        --d;
                    else if (d == 0 && (T[e].IsWord(L("WHEN")) || T[e].IsWord(L("ELSE"))))
                        break;
                }
                if (ExprIsText(j + 1, e))
                    return true;
                j = e - 1;
            }
        }
        return false;
    }

    // Whether the already rewritten expression [from, to) yields text; read-only.
    bool ExprIsText(int from, int to)
    {
        const int s = NextSig(from, to);
        if (s >= to)
            return false;
        if (HasConcat(from, to))
            return true;
        bool text = false;
        if (const auto it = FOperands.constFind(s); it != FOperands.constEnd() && it->first <= to)
            return it->second;
        // Not parsed yet (not expected: callers ask after parsing the range): ask a copy, since
        // parsing rewrites nested chains and this query must not.
        TSqlTokens copy = T;
        TConcat probe(copy, Cols);
        probe.Operand(s, to, text);
        return text;
    }

    bool CallIsText(const QString &name, int open, int close)
    {
        static const QSet<QString> textFunctions = [] {
            QSet<QString> s;
            for (const char *f : {"substr", "substring", "strftime", "ltrim", "rtrim", "trim", "upper", "lower",
                                  "str", "replace", "printf", "format", "char", "nchar", "left", "right", "concat", "quote", "replicate", "space", "stuff"})
                s.insert(QString::fromLatin1(f));
            return s;
        }();
        if (textFunctions.contains(name))
            return true;
        if (name == L("coalesce") || name == L("ifnull") || name == L("isnull")) {
            for (const auto &a : Arguments(T, open, close))
                if (ExprIsText(a.first, a.second))
                    return true;
            return false;
        }
        if (name == L("cast")) {
            for (int j = close - 1; j > open; --j)
                if (T[j].IsWord(L("AS"))) {
                    TTypeSpec type;
                    return ParseType(T, j + 1, close, type) && IsTextType(type.Base);
                }
        }
        return false;
    }

    TSqlTokens &T;
    const QSet<QString> &Cols;
    QHash<int, QPair<int, bool>> FOperands; // start -> (end, yields text)
};

void PassConcat(TSqlTokens &t, const QSet<QString> &textColumns)
{
    TConcat c(t, textColumns);
    c.Range(0, t.size());
}

// ---------------------------------------------------------------------------------------------
// Batches: declare/set of variables, several statements in one text.

bool StartsStatement(const TSqlTokens &t, int j, const QString &currentFirst)
{
    const TTok &k = t[j];
    if (k.Kind != TTok::tkWord)
        return false;
    const int prev = Prev(t, j);
    if (prev >= 0 && (t[prev].IsWord(L("ON")) || t[prev].IsWord(L("FOR")) || t[prev].IsWord(L("OF"))))
        return false;
    if (k.IsWord(L("DELETE")) || k.IsWord(L("UPDATE")) || k.IsWord(L("INSERT")) || k.IsWord(L("DROP"))
        || k.IsWord(L("TRUNCATE")) || k.IsWord(L("DECLARE")) || k.IsWord(L("EXEC")) || k.IsWord(L("EXECUTE"))
        || k.IsWord(L("ALTER")))
        return true;
    if (currentFirst == L("with") && !k.IsWord(L("DECLARE")))
        return false; // a common table expression leads into its statement
    if (k.IsWord(L("CREATE")))
        return currentFirst != L("create");
    if (k.IsWord(L("SET"))) {
        const int n = Next(t, j);
        return n >= 0 && t[n].Kind == TTok::tkVariable;
    }
    if (k.IsWord(L("SELECT"))) {
        if (currentFirst == L("insert") || currentFirst == L("create"))
            return false;
        return !(prev >= 0 && (t[prev].IsWord(L("UNION")) || t[prev].IsWord(L("ALL")) || t[prev].IsWord(L("EXCEPT"))
                               || t[prev].IsWord(L("INTERSECT")) || t[prev].IsSymbol(L("("))));
    }
    return false;
}

QList<TSqlTokens> SplitBatch(const TSqlTokens &t)
{
    QList<TSqlTokens> parts;
    TSqlTokens current;
    QString first;
    int depth = 0;
    for (int j = 0; j < t.size(); ++j) {
        const TTok &k = t[j];
        if (k.IsSymbol(L("(")))
            ++depth;
        else if (k.IsSymbol(L(")")))
            --depth;
        if (depth == 0 && k.IsSymbol(L(";"))) {
            parts << current;
            current.clear();
            first.clear();
            continue;
        }
        if (depth == 0 && k.Significant() && !first.isEmpty() && StartsStatement(t, j, first)) {
            parts << current;
            current.clear();
            first.clear();
        }
        if (first.isEmpty() && k.Significant())
            first = k.Text.toLower();
        current << k;
    }
    parts << current;
    QList<TSqlTokens> out;
    for (const TSqlTokens &p : parts)
        if (!Significant(p, 0, p.size()).isEmpty())
            out << p;
    return out;
}

// Folds variables into the statements: "declare @a real set @a = :Temp1 delete .. where x = @a"
// becomes "delete .. where x = :Temp1". The parameter keeps its own type, so no id goes through
// a float.
QList<TSqlTokens> FoldVariables(const QList<TSqlTokens> &parts)
{
    QHash<QString, QString> values; // lower-case name -> expression text
    auto substitute = [&](TSqlTokens p) {
        for (TTok &k : p)
            if (k.Kind == TTok::tkVariable) {
                auto it = values.constFind(k.Text.toLower());
                if (it != values.constEnd()) {
                    const TSqlTokens e = TSqlTokenizer::Tokenize(it.value());
                    const bool single = Significant(e, 0, e.size()).size() == 1;
                    k.Kind = TTok::tkWord;
                    k.Text = single ? it.value() : QLatin1Char('(') + it.value() + QLatin1Char(')');
                }
            }
        return p;
    };
    auto assign = [&](const TSqlTokens &p, int var, int from, int to) {
        const TSqlTokens e = substitute(p.mid(from, to - from));
        values.insert(p[var].Text.toLower(), TSqlTokenizer::Join(e).trimmed());
    };
    QList<TSqlTokens> out;
    for (const TSqlTokens &p : parts) {
        const QList<int> s = Significant(p, 0, p.size());
        if (p[s[0]].IsWord(L("DECLARE"))) {
            // DECLARE @a type [= expr] [, @b type [= expr]]
            const auto items = Arguments(p, s[0], p.size());
            for (const auto &item : items) {
                const QList<int> is = Significant(p, item.first, item.second);
                if (is.isEmpty() || p[is[0]].Kind != TTok::tkVariable)
                    continue;
                for (int q = 1; q < is.size(); ++q)
                    if (p[is[q]].IsSymbol(L("="))) {
                        assign(p, is[0], is[q] + 1, item.second);
                        break;
                    }
            }
            continue;
        }
        if (p[s[0]].IsWord(L("SET")) && s.size() >= 3 && p[s[1]].Kind == TTok::tkVariable && p[s[2]].IsSymbol(L("="))) {
            assign(p, s[1], s[2] + 1, p.size());
            continue;
        }
        TSqlTokens done = substitute(p);
        // A variable nobody set would reach SQLite as an unbound parameter, i.e. NULL, and a
        // statement would quietly match nothing; as a bracketed name it fails with "no such column".
        for (TTok &k : done)
            if (k.Kind == TTok::tkVariable) {
                k.Kind = TTok::tkQuotedName;
                k.Text = QLatin1Char('[') + k.Text + QLatin1Char(']');
            }
        out << done;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// EXEC [dbo.]Name arg, arg ...

bool ParseExec(const TSqlTokens &t, TSqlTranslation &tr)
{
    const QList<int> s = Significant(t, 0, t.size());
    if (s.isEmpty() || !(t[s[0]].IsWord(L("EXEC")) || t[s[0]].IsWord(L("EXECUTE"))))
        return false;
    int k = 1;
    QString name;
    while (k < s.size() && (t[s[k]].Kind == TTok::tkWord || t[s[k]].Kind == TTok::tkQuotedName)) {
        name = t[s[k]].Name();
        ++k;
        if (k < s.size() && t[s[k]].IsSymbol(L(".")))
            ++k;
        else
            break;
    }
    if (name.isEmpty())
        return false;
    QStringList args;
    int argStart = k;
    for (int q = k; q <= s.size(); ++q) {
        if (q < s.size() && !t[s[q]].IsSymbol(L(",")) && !t[s[q]].IsSymbol(L(";")))
            continue;
        const bool end = q == s.size() || t[s[q]].IsSymbol(L(";"));
        if (end && q < s.size() && q + 1 != s.size())
            return false; // something after the call
        if (q == argStart && end && args.isEmpty())
            break; // no arguments
        QList<int> a = s.mid(argStart, q - argStart);
        // "@Name = value": the value, in call order.
        if (a.size() >= 3 && t[a[0]].Kind == TTok::tkVariable && t[a[1]].IsSymbol(L("=")))
            a = a.mid(2);
        QString arg;
        if (a.size() == 1 && t[a[0]].Kind == TTok::tkParam)
            arg = t[a[0]].Text;
        else if (a.size() == 1 && t[a[0]].Kind == TTok::tkNumber)
            arg = t[a[0]].Text;
        else if (a.size() == 2 && t[a[0]].IsSymbol(L("-")) && t[a[1]].Kind == TTok::tkNumber)
            arg = QLatin1Char('-') + t[a[1]].Text;
        else if (a.size() == 1 && t[a[0]].Kind == TTok::tkString)
            arg = t[a[0]].Text.startsWith(QLatin1Char('\'')) ? t[a[0]].Text : t[a[0]].Text.mid(1);
        else if (a.size() == 1 && t[a[0]].IsWord(L("NULL")))
            arg = QStringLiteral("NULL");
        else
            return false; // not a form we can pass on: the engine will refuse the text itself
        args << arg;
        argStart = q + 1;
        if (q < s.size() && t[s[q]].IsSymbol(L(";")))
            break;
    }
    tr.Kind = TSqlTranslation::tkProcedure;
    tr.Procedure = name;
    tr.Arguments = args;
    return true;
}

// ---------------------------------------------------------------------------------------------

template <TSqlEngine E> void PassNamesFor(TSqlTokens &t) { PassNames(t, E); }
template <TSqlEngine E> void PassCallsFor(TSqlTokens &t) { PassCalls(t, E); }

struct TRuleSet {
    using TPass = void (*)(TSqlTokens &);
    QList<TPass> Passes;      // in order, per statement
    bool ConcatToPipes = false; // '+' chains that build text become ||
    bool ProceduresInClient = false; // EXEC runs a C++ procedure
};

const TRuleSet *RulesFor(TSqlEngine engine)
{
    static const TRuleSet sqlite{
        {PassComments, PassNamesFor<TSqlEngine::seSQLite>, PassCallsFor<TSqlEngine::seSQLite>, PassSelectInto, PassTop,
         PassAliasEquals, PassUpdateFrom, PassNestedJoins},
        true,
        true};
    // The server procedures keep their one C++ implementation here as well (see docs/architecture.md).
    static const TRuleSet postgres{
        {PassComments, PassNamesFor<TSqlEngine::sePostgres>, PassCallsFor<TSqlEngine::sePostgres>, PassSelectInto,
         PassTop, PassAliasEquals, PassUpdateFrom, PassNestedJoins, PassLikePg, PassNullOrderPg, PassTextCodesPg},
        true,
        true};
    switch (engine) {
    case TSqlEngine::seSQLite:
        return &sqlite;
    case TSqlEngine::seSqlServer:
        return nullptr; // canonical text
    case TSqlEngine::sePostgres:
        return &postgres;
    }
    return nullptr;
}
// The deepest nesting of brackets and CASE .. END in the statement.
int NestingDepth(const TSqlTokens &t)
{
    int depth = 0;
    int deepest = 0;
    for (const TTok &k : t) {
        if (k.IsSymbol(L("(")) || k.IsWord(L("CASE")))
            deepest = qMax(deepest, ++depth);
        else if (k.IsSymbol(L(")")) || k.IsWord(L("END")))
            --depth;
    }
    return deepest;
}
} // namespace

TSqlTranslation TSqlDialect::Rewrite(const QString &canonical, TSqlEngine engine)
{
    TSqlTranslation tr;
    QSet<QString> columns;
    {
        TState &s = State();
        QMutexLocker g(&s.Lock);
        const QString o = s.Overrides[static_cast<int>(engine)].value(canonical);
        if (!o.isEmpty()) {
            tr.Statements << o;
            return tr;
        }
        columns = s.TextColumns;
    }
    const TRuleSet *rules = RulesFor(engine);
    if (!rules) {
        tr.Statements << canonical;
        return tr;
    }
    TSqlTokens tokens = TSqlTokenizer::Tokenize(canonical);
    // The parsers below recurse once per level; a bound keeps a hostile or broken text from
    // exhausting the stack. The statements of the program nest a few levels.
    if (NestingDepth(tokens) > MaxNesting)
        throw EDatabaseError(QStringLiteral("Запит містить забагато вкладених дужок (більше %1 рівнів)")
                                 .arg(MaxNesting),
                             {}, canonical.left(200));
    if (rules->ProceduresInClient) {
        TSqlTokens probe = tokens;
        PassComments(probe);
        PassNames(probe, engine);
        if (ParseExec(probe, tr))
            return tr;
    }
    const QList<TSqlTokens> parts = FoldVariables(SplitBatch(tokens));
    for (TSqlTokens p : parts) {
        for (auto pass : rules->Passes)
            pass(p);
        if (rules->ConcatToPipes)
            PassConcat(p, columns);
        const QString text = TSqlTokenizer::Join(p).trimmed();
        if (!text.isEmpty())
            tr.Statements << text;
    }
    if (tr.Statements.isEmpty())
        tr.Statements << canonical;
    return tr;
}

std::shared_ptr<const TSqlTranslation> TSqlDialect::Translate(const QString &canonical, TSqlEngine engine)
{
    TState &s = State();
    {
        QMutexLocker guard(&s.Lock);
        auto &c = s.Cache[static_cast<int>(engine)];
        auto it = c.constFind(canonical);
        if (it != c.constEnd())
            return it.value();
    }
    // Rewriting outside the lock: two threads may both rewrite a new text; the results are equal.
    auto t = std::make_shared<const TSqlTranslation>(Rewrite(canonical, engine));
    QMutexLocker guard(&s.Lock);
    s.Cache[static_cast<int>(engine)].insert(canonical, t);
    return t;
}

QStringList TSqlDialect::ParameterNames(const QString &statement)
{
    QStringList names;
    QSet<QString> seen;
    for (const TSqlToken &k : TSqlTokenizer::Tokenize(statement))
        if (k.Kind == TSqlToken::tkParam) {
            const QString name = k.Text.mid(1);
            if (!seen.contains(name)) {
                seen.insert(name);
                names << name;
            }
        }
    return names;
}

void TSqlDialect::SetTextColumns(const QStringList &names)
{
    TState &s = State();
    QMutexLocker g(&s.Lock);
    s.TextColumns.clear();
    for (const QString &n : names)
        s.TextColumns.insert(n.toLower());
    for (auto &c : s.Cache)
        c.clear();
}

QStringList TSqlDialect::TextColumns()
{
    TState &s = State();
    QMutexLocker g(&s.Lock);
    QStringList l(s.TextColumns.begin(), s.TextColumns.end());
    l.sort();
    return l;
}

void TSqlDialect::SetOverride(const QString &canonical, TSqlEngine engine, const QString &text)
{
    TState &s = State();
    QMutexLocker g(&s.Lock);
    if (text.isEmpty())
        s.Overrides[static_cast<int>(engine)].remove(canonical);
    else
        s.Overrides[static_cast<int>(engine)].insert(canonical, text);
    s.Cache[static_cast<int>(engine)].remove(canonical);
}
