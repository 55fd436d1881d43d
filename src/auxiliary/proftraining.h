#pragma once
// Which specialties (specialist and master levels) and training directions (bachelor level) each
// department teaches.
#include <QList>
#include <QString>

class TQuery;

struct TNamedId {
    int Id = -1;
    QString Name;
};

enum class TTrainingLevel { tlSpecialistMaster, tlBachelor };

class TProfTrainingStore {
public:
    // Drop-down contents, sorted by name, without the dictionaries' placeholder.
    static QList<TNamedId> Departments();
    static QList<TNamedId> Specialties();
    static QList<TNamedId> Directions();

    // The department's specialties (__SROK, __SShRO, __MShRO) and directions (__NPRO, __KNPR).
    static void DepartmentSpecialties(TQuery &query, int departmentId);
    static void DepartmentDirections(TQuery &query, int departmentId);

    // Adds an entry; the key is the database's. Returns the number of rows written. The placeholder
    // (identifier -1) as the department or the entry is refused with EKelvaroError.
    static int Add(int departmentId, TTrainingLevel level, int entryId);
};
