#pragma once
// Which teaching years a rating may be computed for: the years the program offers for the
// database (from 2008-2009 up to the year of the server's date). A run for any other text would
// write a row of zeros for every person under that text.
#include <QDate>
#include <QSqlDatabase>
#include <QString>

// True when the text is a teaching year of the list for that date.
bool IsRatingYear(const QString &year, const QDate &serverDate);
// The server's date on db (the connection a run or procedure works on).
QDate RatingServerDate(const QSqlDatabase &db);
// Throws EKelvaroError with a Ukrainian message when the year is not one of the database's.
void RequireRatingYear(const QSqlDatabase &db, const QString &year);
