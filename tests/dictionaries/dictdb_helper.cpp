#include "dictdb_helper.h"
#include "db/connector.h"
#include "db/errors.h"
#include "server/schema.h"
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

void CreateDictionaryDatabase(const QString &dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("dictionaries.db"));
    Connector().Close();
    QFile::remove(path);
    Connector().OpenEmbedded(path);
    QSqlDatabase db = Connector().Database();
    TSchema::Upgrade(db);

    QFile fixture(QStringLiteral(KELVARO_FIXTURES "/dictionaries.sql"));
    if (!fixture.open(QIODevice::ReadOnly))
        throw EKelvaroError(QStringLiteral("fixture not found: ") + fixture.fileName());
    QString statement;
    for (const QString &line : QString::fromUtf8(fixture.readAll()).split(QLatin1Char('\n'))) {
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
}

TMessageRecorder::TMessageRecorder()
{
    SetMessageRunner([this](const TShownMessage &m) {
        Messages << m;
        return Answer;
    });
}

TMessageRecorder::~TMessageRecorder() { SetMessageRunner({}); }
