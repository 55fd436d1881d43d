#include "testdb.h"
#include "db/connector.h"
#include "server/demouniversity.h"
#include "server/embeddeddatabase.h"
#include <QDir>
#include <QFile>

QString CreateTestDatabase(const QString &dir, bool demo)
{
    const QString path = QDir(dir).filePath(QStringLiteral("kelvaro-test.db"));
    Connector().Close();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    TEmbeddedDatabase::Create(path);
    if (demo) {
        TDemoOptions options;
        options.Staff = 40;
        options.Years = 2;
        options.RecordsPerYear = 8;
        options.Seed = 1;
        options.HashCost = TPasswordHashCost::Minimal;
        QSqlDatabase db = Connector().Database();
        TDemoUniversity::Generate(db, options);
    }
    return path;
}
