#pragma once
// The program's fixed number and date formats, independent of the workstation's locale: dates
// "dd.MM.yyyy", times "H:mm" and "H:mm:ss", decimal comma. Every window shows and parses through
// these helpers so that a workstation set to another locale behaves the same.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace KelvaroFormats {

inline const QString DateFormat = QStringLiteral("dd.MM.yyyy");
inline const QString ShortTimeFormat = QStringLiteral("H:mm");
inline const QString LongTimeFormat = QStringLiteral("H:mm:ss");
inline constexpr QChar DateSeparator = u'.';
inline constexpr QChar TimeSeparator = u':';
inline constexpr QChar DecimalSeparator = u',';

// Installs the fixed formats as the program's default locale (decimal comma, no digit grouping),
// so spin boxes and number displays of every window follow them. Called once at start-up.
void Apply();

// The locale the program formats numbers with (decimal comma, no group separator).
QLocale Locale();

QString FormatDate(const QDate &date);
QString FormatShortTime(const QTime &time);
QString FormatLongTime(const QTime &time);
// Accepts exactly "dd.MM.yyyy"; an invalid QDate otherwise.
QDate ParseDate(const QString &text);

// Shortest text of the number with the decimal comma ("1,5", "117", "-0,25").
QString FormatFloat(double value);
// Parses a number typed with the decimal comma (a point is accepted as well, pasted text often
// has it); surrounding blanks are ignored. ok is false for anything else, including the empty text.
double ParseFloat(const QString &text, bool *ok = nullptr);

// Reads a date column whatever form the driver hands it in: a date, a date-time, ISO text
// ("2018-09-01", "2018-09-01 00:00:00", "2018-09-01T00:00:00") or the program's "dd.MM.yyyy".
QDate DateFromVariant(const QVariant &value);

} // namespace KelvaroFormats
