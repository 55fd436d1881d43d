#pragma once
// The program's notion of today comes from the database server, never from the workstation clock.
#include "coredb.h"
#include <QDate>
#include <QTime>

class TServerInfo : public TCoreDB {
public:
    // Read once and kept; Refresh() forgets it so the next call asks the server again (done at each
    // login, so a client left running across 31 August does not file work under the old year).
    QDate GetServerDate();
    QDate ServerDate() { return GetServerDate(); }
    // Always asks the server; the workstation's time when the server's text cannot be read.
    QTime GetServerTime();
    void Refresh();

private:
    bool FisDataLoad = false;
    QDate FServerDate;
};

TServerInfo &GetServerInfo();

// Teaching years: 1 September of Y to 31 August of Y+1, written "Y-(Y+1)"; the first is 2008-2009.
class TPeriodGenerator {
public:
    QString GetTrainingPeriod();
    void GetPeriodList(QStringList &List);
    // Forget the computed year (with TServerInfo::Refresh).
    void Refresh() { FIsCalculated = false; }

    // The rules themselves, for a given date.
    static QString PeriodFor(const QDate &date);
    static QStringList PeriodListFor(const QDate &date);
    // The year before ("2017-2018" gives "2016-2017"); empty for a text that is no teaching year.
    static QString PreviousPeriod(const QString &period);
    static bool IsTeachYear(const QString &text);
    static constexpr int FirstYear = 2008;

private:
    bool FIsCalculated = false;
    QString FPeriod;
};

TPeriodGenerator &GetPeriodGenerator();

// Forgets the server date and the teaching year so both are read again.
void RefreshServerDate();
