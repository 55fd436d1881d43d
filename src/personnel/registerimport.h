#pragma once
// The external staff register's own tables (SenvitSubdivisions, SenvitEmployees) loaded from a
// UTF-8 CSV file. The file is checked whole first: one bad row and nothing is imported.
#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

struct TRegisterRow {
    int Line = 0;
    int ID = 0;
    QString FIO, Position;
    int SubdivisionID = 0;
    QString Subdivision;
    QVariant DOSU1Id; // the department of this system the unit corresponds to; null when none
    QString ChangeStatus;
    QString ChangeDate; // yyyy-MM-dd or empty
};

struct TRegisterImportResult {
    int Employees = 0;
    int Subdivisions = 0;
    int TiesCleared = 0; // persons whose employee is no longer in the register
};

class TRegisterImport {
public:
    // The header line the file must start with.
    static QString Header();
    // Parses the file; on any fault returns false with one message per bad line ("Рядок N: ...").
    static bool Parse(const QByteArray &content, QList<TRegisterRow> &rows, QStringList &errors);
    // Replaces the register's tables with the rows in one transaction; ties to employees that are
    // gone are cleared. Throws EKelvaroError (nothing changed) on failure.
    static TRegisterImportResult Import(QSqlDatabase db, const QList<TRegisterRow> &rows);
};
