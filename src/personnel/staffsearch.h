#pragma once
// The staff searches of the personnel windows: one statement per window and search mode, each
// ordered by the full name and numbered by rank, and the found-count notice they share.
#include "db/query.h"
#include <QString>
#include <QVariant>

enum class TStaffList {
    slDelete,      // the deletion window: personal data, login, ratings
    slAccess,      // the access-rights search: rating responsibility and access by position
    slActuality,   // the account-state search: rating, rate, account state and the rows to change
    slDepartment,  // the registered staff of a chosen department
    slOwnDepartment // the staff of the user's own department (no logins)
};

enum class TStaffSearchMode { smSurname, smDepartment };

class TStaffSearch {
public:
    // The canonical statement of a list and mode; its one parameter is Temp1.
    static const QString &Statement(TStaffList list, TStaffSearchMode mode);
    // True when the list may be searched that way (the department lists have no surname search).
    static bool HasMode(TStaffList list, TStaffSearchMode mode);
    // The bound value: the typed surname followed by "%", or the department identifier.
    static QVariant SearchValue(TStaffSearchMode mode, const QString &surname, int departmentID);
    // Runs the search into query.
    static void Run(TQuery &query, TStaffList list, TStaffSearchMode mode, const QString &surname, int departmentID);
};

// "Пошук успішно завершено. Всього знайдено - N запис/записа/записів".
QString FoundCountText(int count);
