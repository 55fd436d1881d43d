/*
 * Binds TScientometricData to the cScientometricData table and loads one post's current row into
 * it. The column table pairs each record property with its database column. Through Info, the same
 * table drives the statements registered when the program starts. The router owns one record and
 * hands it to the SQL generator for as long as the router exists. Load either fills that record
 * field by field or resets it.
 */
#include "scientometricdata.h"
#include "db/errors.h"
#include "db/statementcatalogue.h"
#include "ui/formats.h"

namespace {

// Entries follow the property indices 0 to 7 declared in TScientometricData; only the ID entry
// carries true.
const TDBDescriptionAttr ScientometricColumns[] = {
    {"ID", "cScientometricDataId", true},
    {"PosadaID", "Posada_ID", false},
    {"ORCID", "ORCID", false},
    {"ProfileGoogleScholar", "ProfileGoogleScholar", false},
    {"ReasonORCID", "ReasonORCID", false},
    {"ReasonProfileGoogleScholar", "ReasonProfileGoogleScholar", false},
    {"Actuality", "vcActuality", false},
    {"ChangeDate", "vcChangeDate", false},
};

// Selects only the current row (vcActuality = 0) of the given post. Load reads fields 0 to 7 by
// position, so it relies on the column order of this SELECT.
const QString &sqlLoad = KELVARO_SQL("Scientometrics.LoadData",
    " SELECT [cScientometricDataId], [Posada_ID], [ORCID], [ProfileGoogleScholar], [ReasonORCID],"
    "  [ReasonProfileGoogleScholar], [vcActuality], [vcChangeDate] FROM cScientometricData"
    " WHERE Posada_ID = :PosadaId And vcActuality = 0");

// Runs during static initialisation, before any router exists, and registers the generated
// statements for Info under the table name.
const bool registered = [] {
    RegisterGeneratedStatements(TScientometricData::Info, QStringLiteral("cScientometricData"));
    return true;
}();

} // namespace

const TRecordClassInfo TScientometricData::Info{"TScientometricData", ScientometricColumns,
                                                int(std::size(ScientometricColumns))};

void TScientometricData::Reset()
{
    ClearAll();
    if (OnReset)
        OnReset(*this);
}

// The base holds the record for as long as the router lives. The destructor body clears it before
// FRecord itself is destroyed.
TScientometricDataRouter::TScientometricDataRouter() : FRecord(std::make_unique<TScientometricData>())
{
    SetSQLStruct(FRecord.get());
}

TScientometricDataRouter::~TScientometricDataRouter()
{
    SetSQLStruct(nullptr);
}

void TScientometricDataRouter::Load(int posadaId)
{
    TQuery q(sqlLoad);
    q.Param(QStringLiteral("PosadaId"), posadaId);
    q.Open();
    // Checked before anything is written, so when this error is thrown the record keeps its
    // earlier values.
    if (q.RecordCount() > 1)
        throw EKelvaroError(QStringLiteral("Запит повертає більше одного значення"));
    TScientometricData &r = *FRecord;
    if (q.IsEmpty()) {
        r.Reset();
        return;
    }
    // Null values stay null rather than becoming 0 or an empty string.
    auto integer = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toInt()); };
    auto text = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toString()); };
    r.SetID(integer(q.Field(0)));
    r.SetPosadaID(integer(q.Field(1)));
    r.SetORCID(text(q.Field(2)));
    r.SetProfileGoogleScholar(text(q.Field(3)));
    r.SetReasonORCID(text(q.Field(4)));
    r.SetReasonProfileGoogleScholar(text(q.Field(5)));
    r.SetActuality(integer(q.Field(6)));
    // When DateFromVariant gives an invalid date, the field is set to null instead of holding an
    // invalid QDate.
    const QDate changed = KelvaroFormats::DateFromVariant(q.Field(7));
    r.SetChangeDate(changed.isValid() ? QVariant(changed) : QVariant());
}
