/*
 * Stores one provenance row per record: its category, person, year, kind, form, inputs and norms
 * as compact JSON, norm version, expressions, result, program version, login and server time.
 * Write is registered with the provenance sink during static initialisation, so callers reach it
 * through the sink. Inside one transaction it fills gaps from the record itself, resolves the norm
 * version, deletes any earlier row for the record and inserts the new one.
 */
#include "provenancewriter.h"
#include "normversions.h"
#include "access/person.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include "activities/records.h"
#include "ui/frmbase.h"
#include <QJsonDocument>

namespace {

// Reads the person, teaching year and kind of one record of the category's table, for entries that
// lack them.
#define KELVARO_RECORD_FACTS(C)                                                                                \
    KELVARO_SQL("Provenance.RecordFacts" #C,                                                                   \
                "SELECT Person_ID, Teach_years, Id_" #C "_1 AS Kind FROM " #C " WHERE Id_" #C " = :Key")

const QString &sqlFactsNavMet = KELVARO_RECORD_FACTS(NAVMET);
const QString &sqlFactsOrgVyx = KELVARO_RECORD_FACTS(ORGVYX);
const QString &sqlFactsNauiNov = KELVARO_RECORD_FACTS(NAUINOV);

const QString &sqlForget =
    KELVARO_SQL("Provenance.Forget", "DELETE FROM Provenance WHERE Category = :Category AND Id_Record = :Key");
const QString &sqlInsert = KELVARO_SQL(
    "Provenance.Insert",
    "INSERT INTO Provenance (Category, Id_Record, Person_ID, Teach_years, Id_Kind, FormName, Inputs, Norms, "
    "Id_NormVersion, NormExpr, ResultExpr, Result, ProgramVersion, Login, Made) VALUES (:Category, :Key, :Person, "
    ":Year, :Kind, :Form, :Inputs, :Norms, :Version, :NormExpr, :ResultExpr, :Result, :Program, :Login, GETDATE())");

const QString &FactsOf(TCategory c)
{
    switch (c) {
    case TCategory::NavMet: return sqlFactsNavMet;
    case TCategory::OrgVyx: return sqlFactsOrgVyx;
    case TCategory::NauiNov: break;
    }
    return sqlFactsNauiNov;
}

QString Compact(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// Running this during static initialisation installs Write as the sink's handler; the flag itself
// is never read.
const bool installed = [] {
    TProvenanceSink::Install(&TProvenanceWriter::Write);
    return true;
}();

} // namespace

void TProvenanceWriter::Write(const TProvenanceEntry &entry)
{
    TCategory category;
    // The entry's category text must name a known category table; anything else is refused before
    // anything is written.
    if (!CategoryFromTable(entry.Category, category))
        throw EKelvaroError(QStringLiteral("Походження балів: невідома категорія \"%1\"").arg(entry.Category));
    TTransaction tx(Connector().Database());
    TProvenanceEntry e = entry;
    // A missing year, a zero kind or a null person each triggers the lookup. All three are then
    // taken from the record's row, replacing what the entry carried.
    if (e.TeachYears.isEmpty() || e.Kind == 0 || IsNullValue(e.PersonId)) {
        // A hand correction knows only the record: the rest is the record's own.
        TQuery facts(FactsOf(category));
        facts.Param(QStringLiteral("Key"), e.RecordKey);
        facts.Open();
        if (facts.Eof())
            throw EKelvaroError(QStringLiteral("Походження балів: запис %1 №%2 не знайдено").arg(e.Category).arg(e.RecordKey));
        e.PersonId = facts.FieldByName(QStringLiteral("Person_ID"));
        e.TeachYears = facts.FieldByName(QStringLiteral("Teach_years")).toString();
        e.Kind = facts.FieldByName(QStringLiteral("Kind")).toInt();
    }
    // The version is resolved before the row is written, because the row stores its key; this may
    // itself insert a new norm version.
    const int version = TNormVersions::ForUse(category, e.Norms);
    // Deleting first keeps at most one provenance row per category and record, so a recomputed
    // record replaces its earlier row instead of adding another.
    TQuery forget(sqlForget);
    forget.Param(QStringLiteral("Category"), e.Category).Param(QStringLiteral("Key"), e.RecordKey);
    forget.ExecSQL();
    const QString login = CurrentPerson().FLogin;
    TQuery insert(sqlInsert);
    // A null result is bound as a typed null of double, and any other result is converted to
    // double.
    insert.Param(QStringLiteral("Category"), e.Category)
        .Param(QStringLiteral("Key"), e.RecordKey)
        .Param(QStringLiteral("Person"), e.PersonId)
        .Param(QStringLiteral("Year"), e.TeachYears)
        .Param(QStringLiteral("Kind"), e.Kind)
        .Param(QStringLiteral("Form"), e.Form)
        .Param(QStringLiteral("Inputs"), Compact(e.Inputs))
        .Param(QStringLiteral("Norms"), Compact(e.Norms))
        .Param(QStringLiteral("Version"), version)
        .Param(QStringLiteral("NormExpr"), e.NormExpr)
        .Param(QStringLiteral("ResultExpr"), e.ResultExpr)
        .Param(QStringLiteral("Result"), IsNullValue(e.Result) ? QVariant(QMetaType::fromType<double>()) : QVariant(e.Result.toDouble()))
        .Param(QStringLiteral("Program"), ProgramVersion())
        .Param(QStringLiteral("Login"), login.isEmpty() ? QStringLiteral("kelvaro-admin") : login);
    insert.ExecSQL();
    tx.Commit();
}
