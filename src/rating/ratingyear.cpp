/*
 * Checks teaching years against the server's clock rather than the client's. RatingServerDate
 * reads the date from the connection as text, and IsRatingYear matches the year against the period
 * list for that date. RequireRatingYear combines both and checks the format first, so a malformed
 * year never costs a query.
 */
#include "ratingyear.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "db/statementcatalogue.h"

namespace {
const QString &sqlServerDate =
    KELVARO_SQL("Rating.ServerDate", " SELECT CONVERT(VARCHAR(10), GETDATE(), 104) as CurrentDate");
}

bool IsRatingYear(const QString &year, const QDate &serverDate)
{
    return TPeriodGenerator::IsTeachYear(year) && TPeriodGenerator::PeriodListFor(serverDate).contains(year);
}

QDate RatingServerDate(const QSqlDatabase &db)
{
    TQuery q(db);
    q.SetSQL(sqlServerDate);
    q.Open();
    const QString text = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("CurrentDate")).toString().trimmed();
    // Style 104 gives dd.mm.yyyy, which this format parses; an empty or unparsable result leaves
    // an invalid date and throws.
    const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        throw EDatabaseError(QStringLiteral("Неможливо завантажити поточну дату із сервера"));
    return d;
}

void RequireRatingYear(const QSqlDatabase &db, const QString &year)
{
    if (!TPeriodGenerator::IsTeachYear(year))
        throw EKelvaroError(
            QStringLiteral("Навчальний рік має вигляд РРРР-РРРР з двох сусідніх років, наприклад 2018-2019: \"%1\"")
                .arg(year));
    const QDate today = RatingServerDate(db);
    if (!IsRatingYear(year, today))
        throw EKelvaroError(QStringLiteral("Навчального року %1 немає в базі даних: рейтинг рахують за роки від "
                                           "%2-%3 до %4")
                                .arg(year)
                                .arg(TPeriodGenerator::FirstYear)
                                .arg(TPeriodGenerator::FirstYear + 1)
                                .arg(TPeriodGenerator::PeriodFor(today)));
}
