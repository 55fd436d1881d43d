/*
 * Supplies the program's current date and time by asking the database server, and derives the
 * teaching year from that date. TServerInfo caches the date after the first successful read, while
 * the time is fetched on every call. TPeriodGenerator caches the teaching year computed from the
 * cached date, and both objects are process-wide singletons reached through GetServerInfo and
 * GetPeriodGenerator. RefreshServerDate clears both caches together, so the next request re-reads
 * the date and recomputes the year from it.
 */
#include "serverinfo.h"
#include "errors.h"
#include "statementcatalogue.h"
#include <QRegularExpression>

namespace {
// T-SQL style 104 formats the date as dd.mm.yyyy on the server, which is the exact layout parsed
// below, so the workstation's locale plays no part.
const QString &sqlCurrentDate =
    KELVARO_SQL("ServerInfo.CurrentDate", " SELECT CONVERT(VARCHAR(10), GETDATE(), 104) as CurrentDate");
// Style 108 gives hh:mi:ss, for example "09:05:00".
const QString &sqlCurrentTime =
    KELVARO_SQL("ServerInfo.CurrentTime", " SELECT CONVERT(VARCHAR(10), GETDATE(), 108) as CurrentTime");

// Message for a query that returns no row; GetServerTime reuses it too.
const QString kNoDate = QStringLiteral("Неможливо завантажити поточну дату із сервера");
} // namespace

QDate TServerInfo::GetServerDate()
{
    // The cache is set only at the end of a successful read, so a call that throws leaves it unset
    // and the next call asks the server again.
    if (FisDataLoad)
        return FServerDate;
    FQuery.SetSQL(sqlCurrentDate);
    FQuery.Open();
    if (FQuery.Eof())
        throw EDatabaseError(kNoDate);
    const QString text = FQuery.FieldByName(QStringLiteral("CurrentDate")).toString().trimmed();
    FQuery.Close();
    // Parsing is strict, so "05.09.2017" becomes 5 September 2017 and any other layout gives an
    // invalid date, which is reported with the text received.
    const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        throw EDatabaseError(QStringLiteral("Сервер повернув неправильну дату: \"%1\"").arg(text));
    FServerDate = d;
    FisDataLoad = true;
    return FServerDate;
}

QTime TServerInfo::GetServerTime()
{
    FQuery.SetSQL(sqlCurrentTime);
    FQuery.Open();
    if (FQuery.Eof())
        throw EDatabaseError(kNoDate);
    const QString text = FQuery.FieldByName(QStringLiteral("CurrentTime")).toString().trimmed();
    FQuery.Close();
    // Two layouts are tried in turn; text that fits neither falls back to the workstation clock
    // rather than throwing.
    QTime t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    return t.isValid() ? t : QTime::currentTime();
}

void TServerInfo::Refresh()
{
    // Only the date cache is cleared; TPeriodGenerator keeps its year until its own Refresh, which
    // RefreshServerDate calls alongside this one.
    FisDataLoad = false;
}

TServerInfo &GetServerInfo()
{
    static TServerInfo info;
    return info;
}

QString TPeriodGenerator::PeriodFor(const QDate &date)
{
    const int y = date.year();
    // The year turns on 1 September, so 31 August 2017 gives start 2016 and "2016-2017", while 1
    // September 2017 gives "2017-2018".
    const int start = date >= QDate(y, 9, 1) ? y : y - 1;
    return QStringLiteral("%1-%2").arg(start).arg(start + 1);
}

QStringList TPeriodGenerator::PeriodListFor(const QDate &date)
{
    QStringList list;
    // Adds one entry per year whose 1 September has been reached, so 15 October 2010 gives
    // 2008-2009, 2009-2010 and 2010-2011; a date before 1 September 2008 gives an empty list.
    for (int y = FirstYear; QDate(y, 9, 1) <= date; ++y)
        list << QStringLiteral("%1-%2").arg(y).arg(y + 1);
    return list;
}

bool TPeriodGenerator::IsTeachYear(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{4})$"));
    const auto m = re.match(text);
    // Needs two four-digit numbers where the second is exactly one more, so "2017-2019" or "17-18"
    // is rejected.
    return m.hasMatch() && m.captured(2).toInt() == m.captured(1).toInt() + 1;
}

QString TPeriodGenerator::PreviousPeriod(const QString &period)
{
    if (!IsTeachYear(period))
        return {};
    // After validation the first four characters are the start year, so "2017-2018" yields
    // 2016-2017.
    const int y = period.left(4).toInt();
    return QStringLiteral("%1-%2").arg(y - 1).arg(y);
}

QString TPeriodGenerator::GetTrainingPeriod()
{
    if (FIsCalculated)
        return FPeriod;
    // An exception from the server read propagates and leaves FIsCalculated false.
    FPeriod = PeriodFor(GetServerInfo().GetServerDate());
    FIsCalculated = true;
    return FPeriod;
}

void TPeriodGenerator::GetPeriodList(QStringList &List)
{
    const QDate d = GetServerInfo().GetServerDate();
    List = PeriodListFor(d);
}

TPeriodGenerator &GetPeriodGenerator()
{
    static TPeriodGenerator generator;
    return generator;
}

void RefreshServerDate()
{
    GetServerInfo().Refresh();
    GetPeriodGenerator().Refresh();
}
