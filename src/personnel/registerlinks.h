#pragma once
// Ties between persons of the rating system and employees of the external staff register
// (PERSON.eEmployees1Id): the two lists of untied people, the ties, and link and unlink.
#include "db/coredb.h"
#include <QList>
#include <QString>
#include <QVariant>

struct TRatingEmployee {
    int ID = -1;
    QString FIO, Position, Staff, Active, Login;
};

struct TRegisterEmployee {
    int ID = -1;
    QString FIO, Position, Caf, ChangeStatus, ChangeDate;
};

// One register employee with the persons tied to it.
struct TRegisterTie {
    TRegisterEmployee Employee;
    QList<TRatingEmployee> Persons;
};

class TRegisterLinks : public TCoreDB {
public:
    // Untied persons of a department, or (department < 0) of any department whose full name
    // contains the text.
    QList<TRatingEmployee> RatingByDepartment(int aDepartmentID);
    QList<TRatingEmployee> RatingByName(const QString &aText);
    // Untied register employees of a department, or of any department whose name contains the text.
    QList<TRegisterEmployee> RegisterByDepartment(int aDepartmentID);
    QList<TRegisterEmployee> RegisterByName(const QString &aText);
    // The ties of a department's persons, or (department < 0) all ties; one query for both levels.
    QList<TRegisterTie> Ties(int aDepartmentID);
    // Ties every person to the employee in one transaction (a person tied elsewhere is re-tied).
    // Nothing happens with no person or no employee.
    void Link(int aEmployeeID, const QList<int> &aPersonIDs);
    // Unties every person tied to the employee.
    void Unlink(int aEmployeeID);
};
