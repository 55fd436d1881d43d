#include "db/admincommand.h"
#include "db/adminscope.h"
#include "db/connector.h"
#include "db/errors.h"
#include "demouniversity.h"
#include "embeddeddatabase.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <unistd.h>

// kelvaro-admin demo: fills a new embedded database with a demo university and hands out the
// generated logins once (stdout or --logins FILE, created with owner-only permissions).
namespace {
bool ReadInt(const TAdminArgs &a, const QString &name, qint64 &value, TAdminContext &ctx)
{
    if (!a.Flag(name))
        return true;
    bool ok = false;
    const qint64 v = a.Value(name).toLongLong(&ok);
    if (!ok || v < 0) {
        ctx.Err << "Помилка: значення --" << name << " має бути невід'ємним цілим числом\n";
        return false;
    }
    value = v;
    return true;
}

int AdminDemo(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QString path = a.Value(QStringLiteral("db"));
    const QStringList known = {QStringLiteral("db"),    QStringLiteral("staff"), QStringLiteral("years"),
                               QStringLiteral("seed"),  QStringLiteral("records"), QStringLiteral("year"),
                               QStringLiteral("logins")};
    const QStringList unknown = a.Unknown(known);
    if (path.isEmpty() || !unknown.isEmpty() || !a.Positional().isEmpty()) {
        if (!unknown.isEmpty())
            ctx.Err << "Невідомий параметр: --" << unknown.first() << "\n";
        ctx.Err << "Використання: kelvaro-admin demo --db FILE|URI [--staff N] [--years N] [--records N] [--seed N] "
                   "[--year YYYY-YYYY] [--logins FILE]\n";
        return 2;
    }
    TDemoOptions o;
    qint64 staff = o.Staff, years = o.Years, records = o.RecordsPerYear, seed = static_cast<qint64>(o.Seed);
    if (!ReadInt(a, QStringLiteral("staff"), staff, ctx) || !ReadInt(a, QStringLiteral("years"), years, ctx) ||
        !ReadInt(a, QStringLiteral("records"), records, ctx) || !ReadInt(a, QStringLiteral("seed"), seed, ctx))
        return 2;
    o.Staff = static_cast<int>(std::min<qint64>(staff, 1000000));
    o.Years = static_cast<int>(std::min<qint64>(years, 1000));
    o.RecordsPerYear = static_cast<int>(std::min<qint64>(records, 100000));
    o.Seed = static_cast<quint64>(seed);
    o.LastYear = a.Value(QStringLiteral("year"));

    try {
        TDemoUniversity::CheckOptions(o);
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        return 2;
    }
    // The logins file is opened before any work, so a bad path costs nothing; it must be new.
    QFile loginsFile;
    const QString loginsPath = a.Value(QStringLiteral("logins"));
    if (!loginsPath.isEmpty()) {
        // A missing folder is a typo more often than a wish: it is never created here.
        if (!QFileInfo(QFileInfo(loginsPath).absolutePath()).isDir()) {
            ctx.Err << "Помилка: папки для файлу логінів не існує: " << QFileInfo(loginsPath).absolutePath() << "\n";
            return 1;
        }
        loginsFile.setFileName(loginsPath);
        if (!loginsFile.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            ctx.Err << "Помилка: не вдалося створити файл логінів " << loginsPath << " (" << loginsFile.errorString()
                    << "); файл не повинен існувати\n";
            return 1;
        }
    }
    TAdminScope scope(path, TAdminScope::TAccess::Create, QStringLiteral("kelvaro.admin.demo"));
    try {
        QElapsedTimer timer;
        timer.start();
        QSqlDatabase db = scope.Open();
        TEmbeddedDatabase::Prepare(db);
        // The passwords exist nowhere else: they are written out (and on disk) before the staff are
        // committed, so no moment leaves staff whose passwords are lost. A failed commit removes them.
        const TDemoResult r = TDemoUniversity::Generate(db, o, [&](const TDemoResult &result) {
            QTextStream fileOut(&loginsFile);
            QTextStream &out = loginsFile.isOpen() ? fileOut : ctx.Out;
            for (const TDemoLogin &l : result.Logins)
                out << l.Login << '\t' << l.Password << '\t' << l.Role << '\n';
            out.flush();
            if (!loginsFile.isOpen())
                return;
            if (loginsFile.error() != QFileDevice::NoError || !loginsFile.flush() || ::fsync(loginsFile.handle()) != 0)
                throw EKelvaroError(QStringLiteral("Помилка запису файлу логінів: %1").arg(loginsFile.errorString()));
        });
        ctx.Err << "Демонстраційний університет створено за " << timer.elapsed() << " мс: " << r.Subdivisions
                << " підрозділів, " << r.Persons << " осіб, " << r.Posts << " посад, " << r.Records
                << " записів за " << r.TeachYears.join(QStringLiteral(", ")) << "\n";
        // The staff and their handed-out passwords are committed: a failing rating run keeps them
        // (the logins file stays) and is reported on its own.
        int rc = 0;
        if (const auto &rate = TDemoUniversity::RatingStep()) {
            try {
                timer.restart();
                const QString summary = rate(db, r.TeachYears);
                ctx.Err << "Рейтинги обчислено за " << timer.elapsed() << " мс: " << summary << "\n";
            } catch (const EKelvaroError &e) {
                ctx.Err << "Помилка обчислення рейтингів: " << e.Message() << "\n";
                rc = 1;
            }
        }
        db = QSqlDatabase();
        scope.Close();
        if (loginsFile.isOpen())
            ctx.Err << "Логіни і паролі записано у " << loginsPath << "\n";
        return rc;
    } catch (const EKelvaroError &e) {
        scope.Close();
        if (loginsFile.isOpen()) {
            loginsFile.close();
            loginsFile.remove();
        }
        ctx.Err << "Помилка: " << e.Message() << "\n";
        return 1;
    }
}

const bool registered = TAdminCommands::Register(
    {QStringLiteral("demo"),
     QStringLiteral("demo --db FILE|URI [--staff N] [--years N] [--records N] [--seed N] [--year YYYY-YYYY] [--logins FILE]"),
     AdminDemo});
} // namespace
