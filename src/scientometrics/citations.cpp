/*
 * Reads and writes a post's citation figures per scientometric database through named SQL
 * statements. Load joins every current database to the post's current figures, so each current
 * database gives one row whether or not the post has figures in it. Save walks rows of that same
 * shape: it adds databases that have no id yet, then updates or inserts the figures, all inside
 * one transaction committed only after the last row. RetireDatabase marks a database and its
 * figures as no longer current (vcActuality = 1) instead of deleting rows.
 */
#include "citations.h"
#include "db/connector.h"
#include "db/coredb.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"

namespace {

// The LEFT JOIN keeps every current database even when the subquery finds no citation for the
// post; those rows come back with a Null cCitationId and Null figures. The subquery is filtered by
// post and current state before the join, so figures of other posts or retired figures never
// attach to a database row. System databases sort first, then by id.
const QString &sqlLoad = KELVARO_SQL("Scientometrics.LoadCitations",
    " SELECT DB.cScientometricDBId, DB.Name AS DBName, DB.IsSystem, C.cCitationId, C.DocCount, C.Citation, C.hIndex"
    " FROM cScientometricDB DB LEFT JOIN (SELECT Cit.cScientometricDBId, Cit.cCitationId, Cit.CountDoc AS DocCount,"
    " Cit.Citation, Cit.hIndex FROM cCitation Cit WHERE Cit.Posada_ID = :PosadaId AND Cit.vcActuality = 0) C"
    " ON DB.cScientometricDBId = C.cScientometricDBId WHERE DB.vcActuality = :DBActuality"
    " ORDER BY DB.IsSystem DESC, DB.cScientometricDBId");

const QString &sqlAddDatabase = KELVARO_SQL("Scientometrics.AddDatabase",
    "INSERT INTO cScientometricDB(Name, IsSystem) Values(:Name, 0)");

const QString &sqlUpdateCitation = KELVARO_SQL("Scientometrics.UpdateCitation",
    " UPDATE cCitation SET Posada_ID = :Posada_ID, cScientometricDBId = :cScientometricDBId, CountDoc = :CountDoc,"
    " Citation = :Citation, hIndex = :hIndex, vcChangeDate = :vcChangeDate WHERE cCitationId = :cCitationId");

// The change date goes with new figures too, so they reach the citation report.
const QString &sqlInsertCitation = KELVARO_SQL("Scientometrics.InsertCitation",
    " INSERT INTO cCitation(Posada_ID, cScientometricDBId, CountDoc, Citation, hIndex, vcChangeDate)"
    " Values(:Posada_ID, :cScientometricDBId, :CountDoc, :Citation, :hIndex, :vcChangeDate)");

const QString &sqlRetireDatabase = KELVARO_SQL("Scientometrics.RetireDatabase",
    "UPDATE cScientometricDB SET vcActuality = 1 WHERE cScientometricDBId = :Id");
const QString &sqlRetireCitations = KELVARO_SQL("Scientometrics.RetireCitations",
    "UPDATE cCitation SET vcActuality = 1 WHERE cScientometricDBId = :Id");

// Null becomes an empty string rather than "0", so a database without figures shows blank cells
// and Save can tell it apart from an entered zero.
QString Text(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

// Leading and trailing spaces are ignored; anything that is not a whole int, including an empty
// string or a value too large for int, gives 0. For example " 12 " gives 12, while "" and
// "99999999999" both give 0.
int Figure(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Declared only so that Save has an object on which to call GetLastIdentity after inserting a
// database.
class TLastIdentity : public TCoreDB {};

} // namespace

QList<TCitationRow> TCitationStore::Load(int posadaId)
{
    TQuery q(sqlLoad);
    q.Param(QStringLiteral("PosadaId"), posadaId).Param(QStringLiteral("DBActuality"), 0);
    q.Open();
    QList<TCitationRow> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        TCitationRow r;
        r.DbId = q.FieldByName(QStringLiteral("cScientometricDBId"));
        r.CitationId = q.FieldByName(QStringLiteral("cCitationId"));
        r.DBName = Text(q.FieldByName(QStringLiteral("DBName")));
        r.DocCount = Text(q.FieldByName(QStringLiteral("DocCount")));
        r.Citation = Text(q.FieldByName(QStringLiteral("Citation")));
        r.hIndex = Text(q.FieldByName(QStringLiteral("hIndex")));
        r.IsSystem = Text(q.FieldByName(QStringLiteral("IsSystem")));
        rows << r;
    }
    return rows;
}

void TCitationStore::Save(int posadaId, const QList<TCitationRow> &rows, const QDateTime &changed)
{
    TTransaction tx(Connector().Database());
    // Rows are handled in list order, each one adding its database before its figures, so a new
    // database's id is known when its figures are written.
    for (const TCitationRow &r : rows) {
        if (r.DBName.trimmed().isEmpty())
            continue;
        QVariant dbId = r.DbId;
        // A database typed into the grid has no id; it is inserted with IsSystem 0 and its id is
        // read back before the figures can refer to it.
        if (dbId.isNull() || dbId.toString().isEmpty()) {
            TQuery add(sqlAddDatabase);
            add.Param(QStringLiteral("Name"), r.DBName);
            add.ExecSQL();
            TLastIdentity last;
            const int id = last.GetLastIdentity();
            // An id of 0 or less stops the whole save with an error, before Commit is reached.
            if (id <= 0)
                throw EKelvaroError(QStringLiteral("Неможливо визначити ID останнього запису"));
            dbId = id;
        }
        // The citation id, not the database id, chooses update or insert: a newly added database
        // always takes the insert path, and an existing figure row with all cells cleared is
        // updated to zeros.
        const bool update = !r.CitationId.isNull() && !r.CitationId.toString().isEmpty();
        // A database listed for everyone but left blank by this person states nothing: no row, not zeros.
        if (!update && r.DocCount.trimmed().isEmpty() && r.Citation.trimmed().isEmpty() && r.hIndex.trimmed().isEmpty())
            continue;
        TQuery q(update ? sqlUpdateCitation : sqlInsertCitation);
        // Blank or non-numeric figures are written as 0 through Figure; the post id and change
        // date are rewritten on update too.
        q.Param(QStringLiteral("Posada_ID"), posadaId)
            .Param(QStringLiteral("cScientometricDBId"), dbId.toInt())
            .Param(QStringLiteral("CountDoc"), Figure(r.DocCount))
            .Param(QStringLiteral("Citation"), Figure(r.Citation))
            .Param(QStringLiteral("hIndex"), Figure(r.hIndex))
            .Param(QStringLiteral("vcChangeDate"), changed);
        // Only the update statement has a cCitationId parameter, so it is bound only on that path.
        if (update)
            q.Param(QStringLiteral("cCitationId"), r.CitationId.toInt());
        q.ExecSQL();
    }
    // Commit comes after every row, so a failure part-way through throws past it and no commit of
    // the partial work is made here.
    tx.Commit();
}

void TCitationStore::RetireDatabase(int dbId)
{
    TTransaction tx(Connector().Database());
    // Both statements run under one transaction with the same id: the database is retired first,
    // then the figures of every post in it.
    for (const QString *sql : {&sqlRetireDatabase, &sqlRetireCitations}) {
        TQuery q(*sql);
        q.Param(QStringLiteral("Id"), dbId);
        q.ExecSQL();
    }
    tx.Commit();
}
