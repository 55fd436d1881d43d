// kelvaro-admin report: builds a named report without a display, the format chosen by the output
// file's extension; --list prints every report with its parameters.
#include "db/admincommand.h"
#include "db/adminscope.h"
#include "db/connector.h"
#include "db/errors.h"
#include "reportexport.h"
#include <QFileInfo>

namespace {
const char *const kUsage =
    "Використання: kelvaro-admin report --db FILE|URI --name NAME [--year YYYY-YYYY] [--param KEY=VALUE]... --out FILE [--force]\n"
    "              kelvaro-admin report --list\n"
    "Формат за розширенням файлу: .pdf, .rtf, .odt, .xlsx, .csv\n";

// Prints each registered report as name and caption, then its parameters; the year parameter is
// shown as the --year option because the command takes it there rather than through --param.
void List(TAdminContext &ctx)
{
    for (const TReportDefinitionPtr &d : TReportRegistry::All()) {
        ctx.Out << d->Name() << "\t" << d->Caption() << "\n";
        for (const TReportParam &p : d->Params()) {
            const QString option = p.Key == YearKey ? QStringLiteral("--year YYYY-YYYY")
                                                    : QStringLiteral("--param %1=VALUE").arg(p.Key);
            ctx.Out << "    " << option << "\t" << (p.Required ? "обов'язковий" : "необов'язковий") << "; "
                    << p.Description << "\n";
        }
    }
}

int AdminReport(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QStringList unknown = a.Unknown({QStringLiteral("db"), QStringLiteral("name"), QStringLiteral("year"),
                                           QStringLiteral("param"), QStringLiteral("out"), QStringLiteral("list"),
                                           QStringLiteral("force")});
    // Exit code 2 marks a usage problem and 1 a failure at run time (existing output file, missing
    // database, errors while building).
    if (!unknown.isEmpty()) {
        ctx.Err << "Невідомий параметр: --" << unknown.first() << "\n" << kUsage;
        return 2;
    }
    // --list wins over every other option and needs no database, so it returns before the required
    // options are checked.
    if (a.Flag(QStringLiteral("list"))) {
        List(ctx);
        return 0;
    }
    const QString dbPath = a.Value(QStringLiteral("db"));
    const QString name = a.Value(QStringLiteral("name"));
    const QString out = a.Value(QStringLiteral("out"));
    // Positional arguments are refused too: every input must come as a named option.
    if (dbPath.isEmpty() || name.isEmpty() || out.isEmpty() || !a.Positional().isEmpty()) {
        ctx.Err << kUsage;
        return 2;
    }
    const TReportDefinitionPtr named = TReportRegistry::Find(name);
    if (!named) {
        ctx.Err << "Невідомий звіт: " << name << " (перелік: kelvaro-admin report --list)\n";
        return 2;
    }
    TReportParams params;
    if (!a.Value(QStringLiteral("year")).isEmpty())
        params.insert(YearKey, a.Value(QStringLiteral("year")));
    for (const QString &kv : a.Values(QStringLiteral("param"))) {
        // eq <= 0 rejects both a missing '=' and an empty key; the value may be empty, so "k="
        // gives k with an empty text.
        const int eq = kv.indexOf(u'=');
        if (eq <= 0) {
            ctx.Err << "Параметр має вигляд KEY=VALUE: " << kv << "\n";
            return 2;
        }
        params.insert(kv.left(eq), kv.mid(eq + 1));
    }
    // Parameters are checked against the definition before any database or file work; a non-empty
    // text describes the problem.
    const QString problem = named->CheckParams(params);
    if (!problem.isEmpty()) {
        ctx.Err << problem << "\n";
        return 2;
    }
    TReportDefinitionPtr def = named;
    try {
        // A definition may hand back a more specific variant for these parameters; a null pointer
        // keeps the named one, and a refusal here counts as a usage error (exit 2).
        if (TReportDefinitionPtr specific = named->ForParams(params))
            def = specific;
    } catch (const EKelvaroError &e) {
        ctx.Err << e.Message() << "\n";
        return 2;
    }
    TExportFormat format;
    if (!ExportFormatOf(out, &format)) {
        ctx.Err << "Невідомий формат файлу: " << out << " (.pdf, .rtf, .odt, .xlsx, .csv)\n";
        return 2;
    }
    // Checked before the database is touched, so an existing output fails fast; --force only skips
    // this check.
    if (QFileInfo::exists(out) && !a.Flag(QStringLiteral("force"))) {
        ctx.Err << "Файл уже існує: " << out << " (--force, щоб замінити)\n";
        return 1;
    }
    // The database is opened for reading only, and its existence is checked with the error stream
    // at hand before anything is opened.
    TAdminScope scope(dbPath, TAdminScope::TAccess::Read);
    if (!scope.Exists(ctx.Err))
        return 1;
    try {
        // The template first: a missing one is reported before any work on the database.
        const TReportTemplate tmpl = LoadReportTemplate(*def);
        scope.Open();
        TReportData data = def->LoadData(params);
        AddGlobalVariables(data);
        const auto document = PrepareReport(*def, tmpl, data);
        ExportReport(*document, data, format, out);
    } catch (const EKelvaroError &e) {
        // A missing template's message is printed as it stands; every other error gets the
        // "Помилка: " prefix.
        ctx.Err << (dynamic_cast<const ETemplateMissing *>(&e) ? QString() : QStringLiteral("Помилка: ")) << e.Message()
                << "\n";
        return 1;
    }
    ctx.Out << "Звіт " << name << " записано: " << out << "\n";
    return 0;
}

const bool registered = TAdminCommands::Register(
    {QStringLiteral("report"),
     QStringLiteral("report --db FILE|URI --name NAME [--year YYYY-YYYY] [--param KEY=VALUE]... --out FILE | --list"),
     AdminReport, true, {QStringLiteral("param")}});
} // namespace
