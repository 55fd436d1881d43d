#pragma once
// The data-entry cut-off (time4 of the first tbl_MainParam row) as the data layer enforces it: from
// that date on no activity record is saved, changed or deleted, unless an administrator opened entry
// again for the record's person or a department of one of the person's posts until an end date. The
// databases refuse the same writes by triggers, so a second program is refused too.
#include <QDate>
#include <QSqlDatabase>
#include <QString>

class TEntryCutOff {
public:
    // The cut-off date; invalid when none is set.
    static QDate CutOff(const QSqlDatabase &db);
    // The server's date, asked afresh.
    static QDate Today(const QSqlDatabase &db);
    // The reopening in force on that date for the person (directly or through a department of one
    // of the person's posts); 0 when there is none.
    static int ReopeningFor(const QSqlDatabase &db, int personId, const QDate &date);
    // 0 when entry is open; the reopening's key when only a reopening lets the person write. Throws
    // EKelvaroError with ClosedMessage when entry is closed for the person.
    static int Require(const QSqlDatabase &db, int personId);
    static QString ClosedMessage(const QDate &cutOff);

    // Opens entry again for a person (departmentId < 0) or a department (personId < 0) until endDate,
    // audited like every write; returns the new key. Throws EKelvaroError for bad input.
    static int Reopen(const QSqlDatabase &db, int personId, int departmentId, const QString &reason,
                      const QDate &endDate);
};
