#pragma once
// SQL functions and collations installed on every embedded (SQLite) connection, so the statements
// behave as they do on the server.
//
// Functions
//   len(x)                      characters of x without trailing blanks (NULL stays NULL)
//   str(x [, length [, dec]])   number as right-aligned text, length 10 and 0 decimals by default,
//                               rounded half away from zero; '*' x length when it does not fit
//   year(d)                     year of a date text (yyyy-MM-dd...); NULL stays NULL
//   round(x, n)                 also for negative n: round(15,-1) = 20, round(14,-1) = 10
//   getdate()                   local time as 'yyyy-MM-dd HH:mm:ss' (the form dates are bound in)
//   tsql_date104(t)             'dd.mm.yyyy[ hh:mm[:ss]]' text -> 'yyyy-MM-dd HH:mm:ss'; bad text is an error
//   GetYearAtEndOfTeachYear(birth, 'YYYY-YYYY')
//                               the person's age in full years on 31 August of the second year of
//                               the teaching year (the day the year ends); NULL in -> NULL out
//   like(pattern, text [, esc]) LIKE for every alphabet: case-insensitive (Unicode case folding),
//                               % and _, and the server's [abc] / [a-z] / [^a] classes; a '[' with
//                               no closing ']' is an ordinary character
//   upper(x), lower(x)          for every alphabet, not only ASCII
//
// Collations (for the schema: declare them on the text columns, e.g. "Surname TEXT COLLATE UKR")
//   UKR      Ukrainian alphabetical order: А Б В Г Ґ Д Е Є Ж З И І Ї Й К ... Ь Ю Я; digits first,
//            then Cyrillic, then Latin; case decides only between otherwise equal texts (lower case first).
//            Use it on columns that are sorted and compared case-sensitively.
//   UKR_CI   the same order, but texts differing only in case are equal: use it on name columns
//            that '=' and ORDER BY treat like the server's case-insensitive collation.
// Both use the system's Ukrainian collator (ICU) when it orders Ґ, Є, І, Ї correctly, and a fixed
// alphabet table otherwise, so no locale package is needed.
#include <QDate>
#include <QString>

struct sqlite3;

namespace TSqliteFunctions {
// Registers everything above on the connection; throws EDatabaseError when SQLite refuses.
void Install(sqlite3 *db);

// The comparisons behind the collations and like(), for C++ code that must agree with them.
int CompareUkrainian(QStringView a, QStringView b, bool caseInsensitive);
bool LikeMatch(QStringView pattern, QStringView text, QChar escape = QChar());
QString TsqlStr(double value, int length = 10, int decimals = 0);
// Age in full years on 31 August of endYear.
int AgeAtEndOfTeachYear(const QDate &birth, int endYear);

enum TOrderSource { osCollator, osAlphabetTable };
TOrderSource OrderSource();
// Tests: use the alphabet table even where the collator works (affects the calling thread only).
void ForceAlphabetTable(bool on);
} // namespace TSqliteFunctions
