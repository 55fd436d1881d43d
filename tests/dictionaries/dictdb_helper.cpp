/*
 * Builds a test database from the schema and the dictionary fixture, and captures shown messages
 * for tests. Fixture statements run one by one on the shared connection, and the first failure
 * throws with its text. TMessageRecorder installs a message runner when constructed and removes it
 * when destroyed.
 */
#include "dictdb_helper.h"
#include "common/testdb.h"
#include "db/connector.h"
#include "db/errors.h"
#include "server/schema.h"
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

void CreateDictionaryDatabase(const QString &dir)
{
    CreateSchemaOnlyTestDatabase(dir);
    QSqlDatabase db = Connector().Database();

    QFile fixture(QStringLiteral(KELVARO_FIXTURES "/dictionaries.sql"));
    if (!fixture.open(QIODevice::ReadOnly))
        throw EKelvaroError(QStringLiteral("fixture not found: ") + fixture.fileName());
    QString statement;
    for (const QString &line : QString::fromUtf8(fixture.readAll()).split(QLatin1Char('\n'))) {
        // Whole-line comments are dropped, and lines gather until one ends with ';'. Text after
        // the last ';' is never run.
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        statement += line + QLatin1Char('\n');
        if (!line.trimmed().endsWith(QLatin1Char(';')))
            continue;
        QSqlQuery q(db);
        if (!q.exec(statement))
            throw EKelvaroError(q.lastError().text() + QStringLiteral(": ") + statement);
        statement.clear();
    }
    // The fixture writes its own keys: what the tests add next must not collide with them.
    TSchema::SyncKeys(db);
}

TMessageRecorder::TMessageRecorder()
{
    // The runner reads Answer at each message, so a test may change Answer after construction.
    SetMessageRunner([this](const TShownMessage &m) {
        Messages << m;
        return Answer;
    });
}

TMessageRecorder::~TMessageRecorder() { SetMessageRunner({}); }
