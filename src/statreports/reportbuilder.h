#pragma once
// The report builder's model without a window: the chosen fields (a leaf kind of one category each),
// the four filters, the statement that counts each person's records of every field, and the report
// data of the "Zvit7.fr3" template.
#include "db/sqlengine.h"
#include "reports/reportdata.h"
#include "views/histogramdata.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <optional>

class QSqlDriver;
class TQuery;

// The categories in the order of the builder's drop-down: index 0 scientific-innovative, 1
// teaching-methodological, 2 organisational-educational.
QStringList BuilderCategoryNames();
// The kind table of a category index ("NAUINOV", "NAVMET", "ORGVYX"); empty for an unknown index.
QString BuilderCategoryTable(int category);

struct TReportField {
    int KindId = 0;
    int Category = 0; // index of the drop-down
    QString Title;    // the node texts from the top level down, joined by "/"
    bool operator==(const TReportField &o) const { return KindId == o.KindId && Category == o.Category; }
};

class TReportFieldList {
public:
    // Adds the field unless one with the same kind and category is there; false when it was.
    bool Add(const TReportField &field);
    void Clear() { FFields.clear(); }
    const QList<TReportField> &Fields() const { return FFields; }
    bool IsEmpty() const { return FFields.isEmpty(); }
    int Count() const { return static_cast<int>(FFields.size()); }

private:
    QList<TReportField> FFields;
};

// A switched-on filter holds the chosen name; an empty optional is a filter that is off.
struct TReportFilters {
    std::optional<QString> Department; // DOSU_1.__SP
    std::optional<QString> Rank;       // DVZ.__ZV
    std::optional<QString> Degree;     // DSN.__SN
    std::optional<QString> Post;       // DPPU_2.PTPPU
};

struct TBuiltStatement {
    QString Sql;
    QVariantHash Params;
};

// The counting statement: one row per person of the person view (its columns first), then K0 … K<n-1>,
// the number of the person's records of each field (0 for none); persons with no record of any field
// are left out, so an empty list gives no rows. qualifier: pasted before each server object
// ("[Name].dbo."), empty for the connection's own database.
TBuiltStatement BuildCountStatement(const QList<TReportField> &fields, const TReportFilters &filters,
                                    const QString &qualifier = {});

// The qualifier of the server objects on the shared connection: on SQL Server the second database
// named in the settings ("Reports"/"SecondDatabase", quoted by the driver) with the dbo schema;
// elsewhere, or when the setting is empty, none.
QString ServerObjectQualifier();
// The same for a given engine, driver and setting; throws EKelvaroError for a name that is not a
// plain database name (letters, digits, "_", "-", blanks).
QString ServerObjectQualifier(TSqlEngine engine, const QSqlDriver *driver, const QString &databaseName);

// Runs the statement on the shared connection and returns the report's data: the data set
// "frxDBDataset1" (with the count columns captioned by the field titles and offered as the repeated
// group "Counts"), the variables FieldList<i>, Count and fi1 … fi4.
TReportData LoadBuilderReport(const QList<TReportField> &fields, const TReportFilters &filters);

// The parameters of the headless report: "Fields" = "category:kindId" items separated by commas,
// "Department", "Rank", "Degree", "Post" = names of the filters that are on. Field titles are read
// from the kind trees; a repeated item counts once. Throws EKelvaroError with a Ukrainian message for
// an item that is malformed, unknown or not a leaf.
QList<TReportField> ParseFieldParam(const QString &text);

// One kind of a category tree as the builder shows it.
struct TBuilderKind {
    int Id = 0;
    QString Name;
    int Parent = -1;
    QList<int> Children; // indexes into the list
};
// Every current kind of the category that hangs below the top level (parent -1), in tree order:
// each node after its parent, siblings in the order of the hierarchy table. One statement per call.
QList<TBuilderKind> LoadKindTree(int category);
// The title of the kind at index i: the names from the top level down, joined by "/".
QString KindTitle(const QList<TBuilderKind> &kinds, int index);

// The pick lists of the filters: faculties and institutes (the subdivisions directly below 1 and 2;
// their departments come from DepartmentsOf), and the names of the rank, degree and post subtype
// dictionaries without their placeholder.
QList<TSubdivisionName> FacultiesForReports();
QStringList RankNames();
QStringList DegreeNames();
QStringList PostNames();
