// kelvaro-admin replay and explain: the check that every record's points follow from what its form
// held and its norms, and one person's rating taken apart, for scripts and for disputes.
#include "explain.h"
#include "replay.h"
#include "db/admincommand.h"
#include "db/adminscope.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include <QJsonDocument>

namespace {

// The usage text is printed after each argument error of its command.
const char *const kReplayUsage = "Використання: kelvaro-admin replay --db FILE|URI --year РРРР-РРРР [--category NAVMET|ORGVYX|NAUINOV]\n";
const char *const kExplainUsage = "Використання: kelvaro-admin explain --db FILE|URI --person ID --year РРРР-РРРР [--json]\n";

// The shared checks of both commands (a repeated option is refused before any command runs): known
// options, a database that exists and a teaching year. 0 when fine, else the exit code (messages written).
int CheckCommon(TAdminContext &ctx, const TAdminArgs &a, const QStringList &known, const char *usage)
{
    // Only the first unknown option is named, and the exit code is 2.
    const QStringList unknown = a.Unknown(known);
    if (!unknown.isEmpty()) {
        ctx.Err << "Невідомий параметр: --" << unknown.first() << "\n" << usage;
        return 2;
    }
    // Extra positional arguments, or a missing or empty --db, get the usage text alone.
    if (!a.Positional().isEmpty() || a.Value(QStringLiteral("db")).isEmpty()) {
        ctx.Err << usage;
        return 2;
    }
    const QString year = a.Value(QStringLiteral("year"));
    // The year format is checked before the database is touched, so a malformed year never opens
    // the file.
    if (!TPeriodGenerator::IsTeachYear(year)) {
        ctx.Err << "Навчальний рік має вигляд РРРР-РРРР (наприклад, 2017-2018): " << year << "\n" << usage;
        return 2;
    }
    // Exists writes its own message to ctx.Err, which is why nothing more is printed here.
    if (!TAdminScope(a.Value(QStringLiteral("db")), TAdminScope::TAccess::Read).Exists(ctx.Err))
        return 2;
    return 0;
}

// A missing value prints as "—", and a present one uses comma decimals, for example 2.5 as "2,5".
QString Points(std::optional<double> v) { return TExplain::NumberText(v); }

// Exit codes: 2 for a wrong argument, including a year without records; 1 for mismatches,
// unreplayable records or a database error; 0 when every record matches.
int AdminReplay(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    if (const int rc = CheckCommon(ctx, a, {QStringLiteral("db"), QStringLiteral("year"), QStringLiteral("category")},
                                   kReplayUsage))
        return rc;
    // When --category is absent, only stays empty and every category is replayed.
    std::optional<TCategory> only;
    if (a.Flag(QStringLiteral("category"))) {
        TCategory c;
        if (!CategoryFromTable(a.Value(QStringLiteral("category")), c)) {
            ctx.Err << "Невідома категорія: " << a.Value(QStringLiteral("category")) << "\n" << kReplayUsage;
            return 2;
        }
        only = c;
    }
    const QString year = a.Value(QStringLiteral("year"));
    TAdminScope scope(a.Value(QStringLiteral("db")), TAdminScope::TAccess::Read);
    try {
        // Opening happens inside the try, so an EKelvaroError raised while opening also ends with
        // exit code 1.
        scope.Open();
        if (!TProvenanceReplay::YearHasRecords(year)) {
            ctx.Err << "За навчальний рік " << year << " немає жодного запису\n";
            return 2;
        }
        TProvenanceReplay replay;
        const TReplayReport r = replay.Run(year, only);
        for (const TReplayMismatch &m : r.Mismatches)
            ctx.Out << "Розбіжність: " << TProvenanceReplay::RecordName(m.Category, m.Key) << " (особа " << m.Person
                    << ", вид " << m.Kind << "): збережено " << Points(m.Stored) << ", відтворено " << Points(m.Recomputed)
                    << "\n";
        for (const TReplayProblem &p : r.Problems)
            ctx.Out << "Не відтворено: " << p.Message << "\n";
        ctx.Out << "Перевірено: " << r.Checked << "; розбіжностей: " << r.Mismatches.size()
                << "; не відтворено: " << r.Problems.size() << "; untraced (без походження): " << r.Untraced << "\n";
        // Untraced records are only counted. They never change the exit code.
        return r.Mismatches.isEmpty() && r.Problems.isEmpty() ? 0 : 1;
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        return 1;
    }
}

int AdminExplain(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    if (const int rc = CheckCommon(
            ctx, a, {QStringLiteral("db"), QStringLiteral("person"), QStringLiteral("year"), QStringLiteral("json")},
            kExplainUsage))
        return rc;
    bool ok = false;
    // toInt fails on text such as "12x", and 0 or a negative code is refused as well, all with
    // exit code 2.
    const int person = a.Value(QStringLiteral("person")).toInt(&ok);
    if (!ok || person <= 0) {
        ctx.Err << "Код особи має бути додатним цілим числом: " << a.Value(QStringLiteral("person")) << "\n" << kExplainUsage;
        return 2;
    }
    // --json is a switch; given with a value, it is refused.
    const bool json = a.Flag(QStringLiteral("json"));
    if (json && !a.Value(QStringLiteral("json")).isEmpty()) {
        ctx.Err << "Параметр --json не має значення: " << a.Value(QStringLiteral("json")) << "\n" << kExplainUsage;
        return 2;
    }
    TAdminScope scope(a.Value(QStringLiteral("db")), TAdminScope::TAccess::Read);
    try {
        scope.Open();
        const QString year = a.Value(QStringLiteral("year"));
        // An unknown person or a year without records is a wrong argument.
        if (!TExplain::PersonExists(person)) {
            ctx.Err << "Особу з кодом " << person << " не знайдено\n";
            return 2;
        }
        if (!TProvenanceReplay::YearHasRecords(year)) {
            ctx.Err << "За навчальний рік " << year << " немає жодного запису\n";
            return 2;
        }
        const TExplanation x = TExplain::Person(person, year);
        if (json)
            ctx.Out << QString::fromUtf8(QJsonDocument(x.ToJson()).toJson(QJsonDocument::Indented));
        else
            ctx.Out << x.ToText();
        return 0;
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        return 1;
    }
}

// Both commands are added to the command table during static initialisation, each with its name,
// usage line and handler.
const bool registeredReplay = TAdminCommands::Register(
    {QStringLiteral("replay"), QStringLiteral("replay --db FILE|URI --year РРРР-РРРР [--category NAVMET|ORGVYX|NAUINOV]"),
     AdminReplay, false});
const bool registeredExplain = TAdminCommands::Register(
    {QStringLiteral("explain"), QStringLiteral("explain --db FILE|URI --person ID --year РРРР-РРРР [--json]"), AdminExplain,
     false});
} // namespace
