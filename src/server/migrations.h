#pragma once
// Numbered, forward-only schema migrations of the embedded database. A migration is never edited
// once released: a change to the schema is a new migration with the next number.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

struct TMigration {
    int Version = 0;
    QString Description;
    QString Script; // SQLite statements separated by ';'
    // Runs after the script, in the same transaction: for a change a fixed script cannot express.
    std::function<void(QSqlDatabase &)> Code = nullptr;
};

// The first norm set of each category whose kind table has rows and that has none yet: the norms as
// they stand, applying from the start. Runs in the caller's transaction; on every engine.
void SeedNormVersions(QSqlDatabase &db);

class TMigrations {
public:
    // The program's migrations in ascending version order.
    static const QList<TMigration> &All();
    // Applied version recorded in SchemaVersion; 0 when the table does not exist.
    static int Version(QSqlDatabase &db);
    // Applies, in order, every migration newer than the database, each in one transaction that also
    // records it in SchemaVersion. A failing migration is rolled back (the database stays at the
    // previous version) and raises EDatabaseError. A database newer than the newest given migration
    // is refused.
    static void Apply(QSqlDatabase &db, const QList<TMigration> &migrations);
    // Splits a script into statements on ';' outside quotes and comments.
    static QStringList SplitScript(const QString &script);
};
