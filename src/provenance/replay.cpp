/*
 * Recomputes stored points from provenance and reports what no longer agrees. Run reads every
 * record of a year per category, joined with its provenance row if it has one. It counts records
 * without a row and passes each traced row to Replay. Replay takes hand-entered points as given;
 * otherwise CheckFits tests the row against the current kind catalogue, and the trace is rebuilt
 * and recomputed with the norms of the row's own norm version. Norm rows and form input
 * definitions are read once per object and cached.
 */
#include "replay.h"
#include "activities/kindcatalogue.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

// The LEFT JOIN keeps records without provenance, whose p.Id_Provenance is then null; only
// provenance rows whose Category equals the table name join. Run reads columns by position: 0 key,
// 1 person, 2 stored result, 3 provenance key, 4 kind, 5 form, 6 inputs, 7 norms, 8 version, 9 and
// 10 the expressions.
#define KELVARO_REPLAY_STATEMENT(C)                                                                            \
    KELVARO_SQL("Provenance.Replay" #C,                                                                        \
                "SELECT t.Id_" #C " AS RecordKey, t.Person_ID, t.Result AS Stored, p.Id_Provenance, p.Id_Kind, " \
                "p.FormName, p.Inputs, p.Norms, p.Id_NormVersion, p.NormExpr, p.ResultExpr FROM " #C " t "      \
                "LEFT JOIN Provenance p ON p.Category = '" #C "' AND p.Id_Record = t.Id_" #C " "                \
                "WHERE t.Teach_years = :Year")

const QString &sqlReplayNavMet = KELVARO_REPLAY_STATEMENT(NAVMET);
const QString &sqlReplayOrgVyx = KELVARO_REPLAY_STATEMENT(ORGVYX);
const QString &sqlReplayNauiNov = KELVARO_REPLAY_STATEMENT(NAUINOV);
// The same year is bound three times under separate names, one for each subquery.
const QString &sqlYear = KELVARO_SQL("Provenance.YearHasRecords",
                                     "SELECT (SELECT COUNT(*) FROM NAVMET WHERE Teach_years = :Y1) + "
                                     "(SELECT COUNT(*) FROM ORGVYX WHERE Teach_years = :Y2) + "
                                     "(SELECT COUNT(*) FROM NAUINOV WHERE Teach_years = :Y3) AS N");

const QString &ReplayOf(TCategory c)
{
    switch (c) {
    case TCategory::NavMet: return sqlReplayNavMet;
    case TCategory::OrgVyx: return sqlReplayOrgVyx;
    case TCategory::NauiNov: break;
    }
    return sqlReplayNauiNov;
}

// A value that does not convert to a number gives nullopt rather than 0.
std::optional<double> Number(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QJsonObject Object(const QString &text, bool &ok)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(text.toUtf8(), &e);
    // A parse error or a top-level array both clear ok, and the returned object is then empty.
    ok = e.error == QJsonParseError::NoError && d.isObject();
    return d.object();
}

} // namespace

TProvenanceReplay::TProvenanceReplay() = default;
TProvenanceReplay::~TProvenanceReplay() = default;

QString TProvenanceReplay::RecordName(const QString &category, qint64 key)
{
    return QStringLiteral("%1 №%2").arg(category).arg(key);
}

bool TProvenanceReplay::YearHasRecords(const QString &year)
{
    TQuery q(sqlYear);
    q.Param(QStringLiteral("Y1"), year).Param(QStringLiteral("Y2"), year).Param(QStringLiteral("Y3"), year);
    q.Open();
    return !q.Eof() && q.Field(0).toInt() > 0;
}

const TNormRows &TProvenanceReplay::RowsOf(int version)
{
    // Each norm version is read from the database once per object and kept in FRows.
    auto it = FRows.find(version);
    if (it == FRows.end())
        it = FRows.insert(version, TNormVersions::Rows(version));
    return *it;
}

void TProvenanceReplay::CheckFits(TCategory category, const TStoredProvenance &row)
{
    // Input definitions are cached under table, slash and form name. A form absent from the
    // catalogue caches an empty map, which the check below refuses. So is a row of kind 7 saved
    // with form A once the catalogue sends kind 7 to form B; kind 0 skips that test.
    const QString key = CategoryTable(category) + QLatin1Char('/') + row.Form;
    auto it = FForms.find(key);
    if (it == FForms.end()) {
        const TKindCatalogue &cat = TKindCatalogue::Get(category);
        QHash<QString, QJsonObject> byId;
        if (cat.HasForm(row.Form))
            for (const QJsonValue &v : cat.Form(row.Form).value(QStringLiteral("inputs")).toArray())
                byId.insert(EntryInputId(v.toObject()), v.toObject());
        it = FForms.insert(key, byId);
    }
    // A kind the tree no longer sends to this form, or a form no longer described.
    if (it->isEmpty() || (row.Kind != 0 && TKindCatalogue::Get(category).FormForKind(row.Kind) != row.Form))
        throw EKelvaroError(QStringLiteral("вид роботи %1 (форма %2) більше не описаний у каталозі").arg(row.Kind).arg(row.Form));
    const QHash<QString, QJsonObject> &inputs = *it;
    const QJsonObject stored = row.Inputs.value(QStringLiteral("inputs")).toObject();
    // Each stored input must still exist in the form with the same kind; inputs the form has but
    // the row lacks are not checked.
    for (auto s = stored.begin(); s != stored.end(); ++s) {
        const auto in = inputs.constFind(s.key());
        const QJsonObject held = s.value().toObject();
        if (in == inputs.constEnd() || in->value(QStringLiteral("kind")).toString() != held.value(QStringLiteral("kind")).toString())
            throw EKelvaroError(QStringLiteral("поле \"%1\" більше не належить формі %2").arg(s.key(), row.Form));
        if (held.value(QStringLiteral("kind")).toString() == u"radio") {
            // A missing index reads as -1 and passes; an index at or past the item count fails,
            // for example index 3 with 3 items.
            const int index = held.value(QStringLiteral("index")).toInt(-1);
            const int items = int(in->value(QStringLiteral("items")).toArray().size());
            if (index >= items)
                throw EKelvaroError(QStringLiteral("вибір %1 поля \"%2\" більше не існує у формі %3 (варіантів: %4)")
                                        .arg(index)
                                        .arg(s.key(), row.Form)
                                        .arg(items));
        }
    }
}

TProvenanceReplay::TReplayed TProvenanceReplay::Replay(const TStoredProvenance &row)
{
    TCategory category;
    if (!CategoryFromTable(row.Category, category))
        throw EKelvaroError(QStringLiteral("невідома категорія \"%1\"").arg(row.Category));
    TReplayed r;
    // An empty form marks points entered by hand. No formula is replayed, and the number under
    // "fields"."Result" in the stored inputs is the outcome, or nullopt when that value is not a
    // number.
    if (row.Form.isEmpty()) {
        // Points entered by hand: what was entered is what the record must hold.
        r.Manual = true;
        r.Trace.Kind = row.Kind;
        r.Trace.Inputs = row.Inputs.value(QStringLiteral("manual")).toObject();
        const QJsonValue v = row.Inputs.value(QStringLiteral("fields")).toObject().value(QStringLiteral("Result"));
        r.Trace.Result = v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
        r.Outcome.Result = r.Trace.Result;
        return r;
    }
    // CheckFits runs first, so a row that no longer fits the catalogue is reported as a problem
    // instead of being recomputed against a changed form.
    CheckFits(category, row);
    r.Trace = TKindTrace::FromStored(row.Form, row.Kind, row.Inputs, row.Norms, row.NormExpr, row.ResultExpr, category);
    const TNormRows &rows = RowsOf(row.NormVersion);
    // Norms come from the row's own version, not from the current kind table; a kind missing from
    // that version gives nullopt for either column.
    r.Outcome = FReplayer.Recompute(r.Trace, [&rows](int kind, int column) -> std::optional<double> {
        const auto it = rows.constFind(kind);
        if (it == rows.constEnd())
            return std::nullopt;
        return column == 1 ? it->first : it->second;
    });
    return r;
}

TReplayReport TProvenanceReplay::Run(const QString &year, std::optional<TCategory> only)
{
    TReplayReport report;
    for (TCategory c : {TCategory::NavMet, TCategory::OrgVyx, TCategory::NauiNov}) {
        if (only && *only != c)
            continue;
        const QString table = CategoryTable(c);
        TQuery q(ReplayOf(c));
        q.Param(QStringLiteral("Year"), year);
        q.Open();
        for (int i = 0; i < q.RecordCount(); ++i) {
            const qint64 key = q.Value(i, 0).toLongLong();
            // Column 3 is the provenance key; null means the record was never traced, so it is
            // counted but not compared.
            if (q.Value(i, 3).isNull()) {
                ++report.Untraced;
                continue;
            }
            // Checked counts every traced record, including those that end in a problem.
            ++report.Checked;
            TStoredProvenance row;
            row.Category = table;
            row.Key = key;
            row.Kind = q.Value(i, 4).toInt();
            row.Form = q.Value(i, 5).toString();
            bool okInputs = false, okNorms = false;
            row.Inputs = Object(q.Value(i, 6).toString(), okInputs);
            row.Norms = Object(q.Value(i, 7).toString(), okNorms);
            row.NormVersion = q.Value(i, 8).toInt();
            row.NormExpr = q.Value(i, 9).toString();
            row.ResultExpr = q.Value(i, 10).toString();
            const std::optional<double> stored = Number(q.Value(i, 2));
            try {
                if (!okInputs || !okNorms)
                    throw EKelvaroError(QStringLiteral("збережені дані пошкоджені (не JSON)"));
                const TReplayed r = Replay(row);
                if (!SamePoints(stored, r.Outcome.Result))
                    report.Mismatches.append({table, key, q.Value(i, 1).toInt(), row.Kind, stored, r.Outcome.Result});
            } catch (const EKelvaroError &e) {
                // Only EKelvaroError is caught here, so one unreplayable record becomes a problem
                // without stopping the run; other exceptions leave Run.
                report.Problems.append({table, key, RecordName(table, key) + QStringLiteral(": ") + e.Message()});
            }
        }
    }
    return report;
}
