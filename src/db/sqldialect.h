#pragma once
// Canonical statements are T-SQL. SQL Server receives them unchanged; for the other engines the
// dialect rewrites them once per (statement, engine) and caches the result.
//
// The SQLite rule set (see sqldialect.cpp for the exact output of each rule):
//   tokens   [name] -> name (brackets stay on keywords and names with blanks), N'..' -> '..', dbo. and db.dbo. prefixes
//            dropped, COLLATE <server collation> dropped (_CI_ ones become UKR_CI), @@IDENTITY ->
//            last_insert_rowid(), @@ROWCOUNT -> changes(), INSERT without INTO, 26and -> 26 and
//   calls    ISNULL -> coalesce, GETDATE() -> datetime('now','localtime'), CONVERT styles 104/108,
//            CAST to varchar(n)/numeric(p,s)/datetime, DATEDIFF(year|month|day, a, b)
//   clauses  TOP n -> LIMIT n, SELECT .. INTO t -> CREATE TABLE t AS SELECT, select-list "alias = expr",
//            UPDATE t SET t.c = .. FROM t, nested JOIN .. JOIN .. ON .. ON re-bracketed,
//            '+' chains that build text -> '||'
//   batches  declare/set @variables folded into the statements that use them; one statement each;
//            a variable never set becomes [@name], which the engine refuses
//   EXEC     becomes a procedure call (TSqlTranslation::tkProcedure) run by TServerObjects
// Functions the rewrite relies on (year, len, str, round with negative places, tsql_date104, ...)
// are registered on every embedded connection by sqlitefunctions.cpp.
#include "sqlengine.h"
#include <QString>
#include <QStringList>
#include <memory>

struct TSqlTranslation {
    enum TKind { tkStatements, tkProcedure };
    TKind Kind = tkStatements;
    // One or more statements; several come from a T-SQL batch and run in one transaction.
    QStringList Statements;
    // tkProcedure: the server procedure to run (EXEC name args), dispatched to a registered C++ routine.
    QString Procedure;
    // Procedure arguments as written: ":Name" for a parameter, otherwise a literal (number or 'text').
    QStringList Arguments;
};

class TSqlDialect {
public:
    // Thread-safe; the returned translation is immutable and cached.
    static std::shared_ptr<const TSqlTranslation> Translate(const QString &canonical, TSqlEngine engine);
    // The same rewrite without the cache (tests, the admin tool).
    // Both throw EDatabaseError for a text nested deeper than MaxNesting brackets or CASEs, or one
    // whose rewrite would grow without bound, instead of running out of stack or time.
    static TSqlTranslation Rewrite(const QString &canonical, TSqlEngine engine);
    static constexpr int MaxNesting = 256;
    // Names of the :Name parameters a statement uses, in order of first appearance, no duplicates.
    static QStringList ParameterNames(const QString &statement);

    // Column names (without table prefix, compared case-insensitively) that hold text. A '+' chain
    // with such a column as an operand is concatenation; literals, ISNULL(..,''), CASE with a text
    // branch and CAST(.. AS varchar) are recognised without this list. Changing it clears the cache.
    static void SetTextColumns(const QStringList &names);
    static QStringList TextColumns();

    // A hand-written text for one engine, for a statement no rule fits. It replaces the rewrite of
    // exactly that canonical text; an empty text removes the override.
    static void SetOverride(const QString &canonical, TSqlEngine engine, const QString &text);
};
