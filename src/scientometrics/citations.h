#pragma once
// A post's citation figures, one row per current scientometric database, and the list of those
// databases (system ones come with the database; staff may add their own).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

struct TCitationRow {
    QVariant DbId;       // cScientometricDBId; Null for a database typed in but not saved yet
    QVariant CitationId; // cCitationId; Null when the post has no figures in this database yet
    QString DBName;
    QString DocCount;
    QString Citation;
    QString hIndex;
    QString IsSystem;    // "1" for the predefined databases
    bool NeedRemove = false;

    bool System() const { return IsSystem == QLatin1String("1"); }
};

class TCitationStore {
public:
    // Every current database once, with the post's figures where it has any.
    static QList<TCitationRow> Load(int posadaId);
    // Writes the rows in one transaction: rows with a blank name are skipped, a new database is
    // added first, figures are updated or inserted with the change date. A figure that is no whole
    // number is stored as 0; a row without figures that the post never had is not inserted.
    static void Save(int posadaId, const QList<TCitationRow> &rows, const QDateTime &changed);
    // Retires a database and everybody's figures in it.
    static void RetireDatabase(int dbId);
};
