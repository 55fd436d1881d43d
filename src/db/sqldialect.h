#pragma once
// Canonical statements are T-SQL. SQL Server receives them unchanged; for the other engines the
// dialect rewrites them once per (statement, engine) and caches the result.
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
    static TSqlTranslation Rewrite(const QString &canonical, TSqlEngine engine);
    // Names of the :Name parameters a statement uses, in order of first appearance, no duplicates.
    static QStringList ParameterNames(const QString &statement);
};
