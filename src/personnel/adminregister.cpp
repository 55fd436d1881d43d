// kelvaro-admin import-register --db FILE|URI --csv FILE: replaces the external staff register's tables
// with the rows of a UTF-8 CSV file; a file with one bad row imports nothing.
#include "registerimport.h"
#include "db/admincommand.h"
#include "db/adminscope.h"
#include "db/boundedfile.h"
#include "db/connector.h"
#include "db/errors.h"
#include <QFileInfo>

namespace {
// Printed to Err, with exit code 2, whenever the arguments do not fit.
const char *const kUsage = "Використання: kelvaro-admin import-register --db FILE|URI --csv FILE\n";
// A register of the whole university is a few megabytes.
constexpr qint64 kMaxCsvBytes = 64 * 1024 * 1024;

// Returns 2 for bad usage. Returns 1 for a missing database, an unreadable or invalid CSV, or an
// import error. Returns 0 after a successful import.
int AdminImportRegister(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QStringList unknown = a.Unknown({QStringLiteral("db"), QStringLiteral("csv")});
    const QString path = a.Value(QStringLiteral("db"));
    const QString csv = a.Value(QStringLiteral("csv"));
    // Unknown options, any positional argument, or an empty --db or --csv value all count as bad
    // usage.
    if (!unknown.isEmpty() || !a.Positional().isEmpty() || path.isEmpty() || csv.isEmpty()) {
        ctx.Err << kUsage;
        return 2;
    }
    TAdminScope scope(path, TAdminScope::TAccess::Write, QStringLiteral("kelvaro.import.register"));
    // The database is checked before the CSV is read, so a wrong path fails without touching the
    // file.
    if (!scope.Exists(ctx.Err))
        return 1;
    QByteArray content;
    QString why;
    // The limit passed is kMaxCsvBytes, which is 64 × 1024 × 1024 = 67 108 864 bytes. On failure,
    // the text in why is printed.
    if (!ReadBoundedFile(csv, kMaxCsvBytes, content, why)) {
        ctx.Err << "Не вдалося прочитати файл " << csv << ": " << why << "\nНічого не імпортовано.\n";
        return 1;
    }
    QList<TRegisterRow> rows;
    QStringList errors;
    // Every parse error is printed, and the database is never opened when any row fails.
    if (!TRegisterImport::Parse(content, rows, errors)) {
        for (const QString &e : errors)
            ctx.Err << e << "\n";
        ctx.Err << "Нічого не імпортовано.\n";
        return 1;
    }
    int rc = 0;
    try {
        // Opening and importing share one try block, so a failure in either is reported the same
        // way with code 1.
        QSqlDatabase db = scope.Open();
        const TRegisterImportResult r = TRegisterImport::Import(db, rows);
        ctx.Out << "Реєстр співробітників імпортовано\n"
                << "  співробітників: " << r.Employees << "\n"
                << "  підрозділів: " << r.Subdivisions << "\n"
                << "  знятих зв’язків із вилученими співробітниками: " << r.TiesCleared << "\n";
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\nНічого не імпортовано.\n";
        rc = 1;
    }
    return rc;
}

// The command is added to TAdminCommands when this namespace-scope constant is initialised.
const bool registered = TAdminCommands::Register(
    {QStringLiteral("import-register"), QStringLiteral("import-register --db FILE|URI --csv FILE (до 64 МБ)"), AdminImportRegister});
} // namespace
