/*
 * Helpers the benchmarks share: command-line numbers with checked defaults, a database server, a
 * copy of the embedded university on it, and duplicate removal. The server is either one named by
 * the environment or a private cluster started in a state folder and stopped when its owning
 * TBenchServer is destroyed. The intended order is Start, then CopyUniversity once into a template
 * database, then FreshCopy before each measured run. FreshCopy recreates the run's database from
 * that template. OpenShared points the process-wide connector at one of the copies.
 */
#include "serverbench.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/transaction.h"
#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <cstdlib>

namespace {
// What GenerateUniversity (and the lists benchmark) fill, parents first.
const char *const kTables[] = {"DPPU_1", "DPPU_2", "DPPU_3", "STAVKA", "DOSU_1", "DOSU_2", "PERSON", "AUTORIZACIA",
                               "POSADA", "STAVKA_KAF", "NAVMET", "NAUINOV", "ORGVYX", "REJTING_NPP", "REJTING_KAF",
                               "REJTING_ZAVKAF"};

// Prepares, binds the values by position and executes. On any failure it throws EDatabaseError
// carrying the server's message and the first 200 characters of the SQL.
void Exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text(), {}, sql.left(200));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw EDatabaseError(q.lastError().text(), {}, sql.left(200));
}

} // namespace

TBenchArguments::TBenchArguments(const QString &description)
{
    FParser.setApplicationDescription(description);
    FParser.addHelpOption();
}

// The option takes a value shown as "n" and defaults to the fallback's text. FNumbers holds the
// fallback until Process replaces it with the parsed value.
void TBenchArguments::AddNumber(const QString &name, const QString &description, int fallback)
{
    FParser.addOption(QCommandLineOption(name, description + QStringLiteral(" (default %1)").arg(fallback),
                                         QStringLiteral("n"), QString::number(fallback)));
    FNumbers.insert(name, fallback);
}

void TBenchArguments::AddSwitch(const QString &name, const QString &description)
{
    FParser.addOption(QCommandLineOption(name, description));
}

void TBenchArguments::Process(const QCoreApplication &app)
{
    // QCommandLineParser::process handles --help and rejects unknown options before any number is
    // checked.
    FParser.process(app);
    for (auto it = FNumbers.begin(); it != FNumbers.end(); ++it) {
        bool ok = false;
        const int v = FParser.value(it.key()).toInt(&ok);
        // Every number must parse and be at least 1, so "--repeat 0" or "--repeat x" ends the
        // process with status 2. This also guarantees the benchmark's medians never see an empty
        // run list.
        if (!ok || v < 1) {
            fprintf(stderr, "--%s: a positive whole number, not \"%s\"\n", qPrintable(it.key()),
                    qPrintable(FParser.value(it.key())));
            ::exit(2);
        }
        it.value() = v;
    }
}

// A non-empty environment variable selects an existing cluster that is not owned. Otherwise a
// private cluster is started with its state file in the given folder and is owned, so the
// destructor stops it. On failure the message goes to *why, which must not be null, and the result
// is empty.
std::optional<TBenchServer> TBenchServer::Start(const QString &stateFolder, QString *why)
{
    try {
        if (!qEnvironmentVariableIsEmpty("KELVARO_TEST_PG"))
            return TBenchServer(TPgTestCluster::FromEnvironment(), false);
        return TBenchServer(TPgTestCluster::StartOwn(QDir(stateFolder).filePath(QStringLiteral("pgcluster.env")),
                                                     QStringLiteral(KELVARO_ADMIN_PATH)),
                            true);
    } catch (const EKelvaroError &e) {
        *why = e.Message();
        return std::nullopt;
    }
}

// The moved-from object gives up ownership, so only one of the two ever stops the cluster.
TBenchServer::TBenchServer(TBenchServer &&other) noexcept : FCluster(other.FCluster), FOwn(other.FOwn)
{
    other.FOwn = false;
}

TBenchServer::~TBenchServer()
{
    if (!FOwn)
        return;
    try {
        // Errors while stopping are swallowed, so that no exception leaves the destructor.
        FCluster.StopOwn();
    } catch (const EKelvaroError &) {
        // the folder is a temporary one; a server left running dies with the machine's next clean-up
    }
}

// Rows are sent in the order of kTables, all inside one transaction on the server. The returned
// count is of rows sent, so rows skipped by ON CONFLICT DO NOTHING are counted too.
int TBenchServer::CopyUniversity(const QString &embeddedPath, const QString &name) const
{
    FCluster.RecreateDatabase(name);
    const QString src = QStringLiteral("bench.copy.src"), dst = QStringLiteral("bench.copy.dst");
    int copied = 0;
    {
        TConnectionInfo file;
        file.FServer = embeddedPath;
        QSqlDatabase from = TConnector::OpenNamed(file, src, false);
        QSqlDatabase to = TConnector::OpenNamed(FCluster.ConnectionInfo(name), dst);
        TTransaction tx(to);
        for (const char *table : kTables) {
            QSqlQuery read(from);
            read.setForwardOnly(true);
            if (!read.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))))
                throw EDatabaseError(read.lastError().text());
            const QSqlRecord rec = read.record();
            QStringList columns;
            for (int i = 0; i < rec.count(); ++i)
                columns << rec.fieldName(i);
            // Rows whose keys the template's reference data already holds keep the template's version.
            Exec(to, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            // Caps a statement near 2000 parameters. For example, 12 columns give 166 rows, or
            // 1992 parameters; a table of more than 2000 columns still gets 1 row per statement.
            const int perStatement = std::max(1, 2000 / int(columns.size()));
            // One placeholder group per row, e.g. "(?,?,?)" for three columns.
            const QString tuple = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
            auto insertText = [&](int rows) {
                return QStringLiteral("INSERT INTO %1 (%2) VALUES %3 ON CONFLICT DO NOTHING")
                    .arg(QLatin1String(table), columns.join(QLatin1Char(',')), QStringList(rows, tuple).join(QLatin1Char(',')));
            };
            // The full batches share one prepared statement: preparing a statement of some
            // thousand parameters anew for every batch costs the server more than inserting the rows.
            QSqlQuery full(to);
            if (!full.prepare(insertText(perStatement)))
                throw EDatabaseError(full.lastError().text(), {}, QLatin1String(table));
            QVariantList values;
            int rows = 0;
            // A full batch reuses the prepared statement. A shorter remainder, which happens at
            // most once per table, is prepared on its own through Exec.
            auto flush = [&] {
                if (rows == 0)
                    return;
                if (rows == perStatement) {
                    for (int i = 0; i < values.size(); ++i)
                        full.bindValue(i, values[i]);
                    if (!full.exec())
                        throw EDatabaseError(full.lastError().text(), {}, QLatin1String(table));
                } else {
                    Exec(to, insertText(rows), values);
                }
                copied += rows;
                values.clear();
                rows = 0;
            };
            while (read.next()) {
                for (int i = 0; i < columns.size(); ++i)
                    values << read.value(i);
                if (++rows == perStatement)
                    flush();
            }
            flush();
        }
        // Keys the server hands out go on after the copied ones.
        Exec(to, QStringLiteral("SELECT kelvaro_sync_keys()"));
        // The commit must come before VACUUM, which PostgreSQL refuses inside a transaction block.
        tx.Commit();
        // Statistics and the visibility map now, as the autovacuum daemon leaves a server's tables
        // in the steady state: the copies inherit both, so the planner sees the copied rows and the
        // covering indexes answer without visiting the table from the first measured run on.
        QSqlQuery vacuum(to);
        if (!vacuum.exec(QStringLiteral("VACUUM ANALYZE")))
            throw EDatabaseError(vacuum.lastError().text(), {}, QStringLiteral("VACUUM ANALYZE"));
    }
    // The connections are closed only after the inner block has destroyed their handles.
    TConnector::CloseNamed(src);
    TConnector::CloseNamed(dst);
    return copied;
}

QSqlDatabase TBenchServer::FreshCopy(const QString &from, const QString &name) const
{
    // The connection of that name is closed before its database is recreated, so no session of
    // this process still holds it.
    TConnector::CloseNamed(name);
    FCluster.RecreateDatabase(name, from);
    return TConnector::OpenNamed(FCluster.ConnectionInfo(name), name);
}

int DropDuplicateRatingRows(QSqlDatabase &db)
{
    int dropped = 0;
    for (const auto &[table, key] : {std::pair{"REJTING_NPP", "Id_Rejting"}, {"REJTING_KAF", "Id_kaf"}, {"REJTING_ZAVKAF", "Id_zavkaf"}}) {
        QSqlQuery q(db);
        // For each person and teaching year, only the row with the smallest key survives. With
        // keys 7 and 9 for the same pair, row 9 is deleted.
        if (!q.exec(QStringLiteral("DELETE FROM %1 WHERE %2 NOT IN (SELECT MIN(%2) FROM %1 GROUP BY Id_Person, Teach_years)")
                        .arg(QLatin1String(table), QLatin1String(key))))
            throw EDatabaseError(q.lastError().text());
        dropped += q.numRowsAffected();
    }
    return dropped;
}

void TBenchServer::OpenShared(const QString &database) const
{
    // Sets the shared connector to the server database and empties its connection string before
    // reopening the shared connection.
    Connector().ConnectionInfo() = ConnectionInfo(database);
    Connector().SetConnectionStr(QString());
    Connector().ReopenShared(false);
}
