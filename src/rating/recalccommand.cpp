// kelvaro-admin recalc: the full recalculation of one teaching year without the window, by the
// one-pass method, with a progress line on a terminal and a summary at the end.
#include "db/admincommand.h"
#include "db/admindatabase.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "ratingrun.h"
#include "ratingyear.h"
#include "server/demouniversity.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace {
const char *const kUsage = "Використання: kelvaro-admin recalc --db FILE|URI --year YYYY-YYYY [--heads]\n";

// The engine's messages have nobody to confirm them here: they are counted for the summary.
class TCountingSink : public IRatingSink {
public:
    void Message(TMsgDlgType, const QString &text) override { ++FCounts[text]; }
    QMap<QString, int> FCounts;
};

int AdminRecalc(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QStringList unknown = a.Unknown({QStringLiteral("db"), QStringLiteral("year"), QStringLiteral("heads")});
    if (!unknown.isEmpty()) {
        ctx.Err << "Невідомий параметр: --" << unknown.first() << "\n" << kUsage;
        return 2;
    }
    const QString path = a.Value(QStringLiteral("db"));
    const QString year = a.Value(QStringLiteral("year"));
    if (!a.Positional().isEmpty()) {
        ctx.Err << "Зайвий аргумент: " << a.Positional().first() << "\n" << kUsage;
        return 2;
    }
    // "--heads extra" would read "extra" as the flag's value: the flag takes none.
    if (a.Flag(QStringLiteral("heads")) && !a.Value(QStringLiteral("heads")).isEmpty()) {
        ctx.Err << "Параметр --heads не має значення, зайвий аргумент: " << a.Value(QStringLiteral("heads")) << "\n"
                << kUsage;
        return 2;
    }
    if (path.isEmpty() || year.isEmpty()) {
        ctx.Err << kUsage;
        return 2;
    }
    if (!TPeriodGenerator::IsTeachYear(year)) {
        ctx.Err << "Навчальний рік має вигляд РРРР-РРРР, наприклад 2018-2019: " << year << "\n";
        return 2;
    }
    if (!TAdminDatabase::IsUri(path) && !QFileInfo(path).isFile()) {
        ctx.Err << "Файл бази даних не знайдено: " << path << "\n";
        return 1;
    }
    const QString connection = QStringLiteral("kelvaro.recalc");
    int rc = 0;
    try {
        QSqlDatabase db = TAdminDatabase::Open(path, connection, false);
        // A year outside the database's list would get a row of zeros for every person.
        RequireRatingYear(db, year);
        const bool heads = a.Flag(QStringLiteral("heads"));
        QElapsedTimer timer;
        timer.start();
        const QList<int> persons = LoadRunList(heads ? TRunKind::rkHeads : TRunKind::rkAllUsers, db);
        const bool terminal = isatty(fileno(stdout));
        QElapsedTimer sinceLine;
        sinceLine.start();
        TCountingSink sink;
        const TRunResult r = RunRating(TRunMethod::rmFast, persons, [&](int index, int personId) {
            if (terminal && (sinceLine.elapsed() >= 100 || index + 1 == persons.size())) {
                ctx.Out << "\rОбробка запису: " << index + 1 << "/" << persons.size() << " [PersonID:" << personId
                        << "]   ";
                ctx.Out.flush();
                sinceLine.restart();
            }
            return year;
        }, sink, db);
        if (terminal)
            ctx.Out << "\n";
        ctx.Out << "Рейтинг перерахований: " << year << (heads ? " (завідувачі кафедр)" : "") << "\n"
                << "  осіб: " << r.Processed << "\n"
                << "  кафедр: " << r.DepartmentRows << "\n"
                << "  завідувачів: " << r.HeadRows << "\n"
                << "  секунд: " << QString::number(timer.elapsed() / 1000.0, 'f', 3) << "\n";
        for (auto it = sink.FCounts.constBegin(); it != sink.FCounts.constEnd(); ++it)
            ctx.Out << "  повідомлень \"" << it.key().trimmed() << "\": " << it.value() << "\n";
    } catch (const EKelvaroError &e) {
        ctx.Err << "Помилка: " << e.Message() << "\n";
        rc = 1;
    }
    TConnector::CloseNamed(connection);
    return rc;
}

// A new demo university gets the ratings an administrator would compute: every person, then the
// heads, for each of its years.
const bool demoRatings = [] {
    TDemoUniversity::SetRatingStep([](QSqlDatabase &db, const QStringList &years) {
        TCountingSink sink;
        int persons = 0, departments = 0, heads = 0;
        for (const QString &year : years)
            for (TRunKind kind : {TRunKind::rkAllUsers, TRunKind::rkHeads}) {
                const TRunResult r = RunRating(TRunMethod::rmFast, LoadRunList(kind, db),
                                               [&](int, int) { return year; }, sink, db);
                if (kind == TRunKind::rkAllUsers)
                    persons += r.Processed;
                departments += r.DepartmentRows;
                heads += r.HeadRows;
            }
        return QStringLiteral("%1 років, %2 осіб, %3 рядків кафедр, %4 рядків завідувачів")
            .arg(years.size()).arg(persons).arg(departments).arg(heads);
    });
    return true;
}();

const bool registered = TAdminCommands::Register(
    {QStringLiteral("recalc"), QStringLiteral("recalc --db FILE|URI --year YYYY-YYYY [--heads]"), AdminRecalc});
} // namespace
