#pragma once
// Every canonical statement of the program is registered here under a name, so that one test can
// prepare all of them against the schema of each engine. A module declares its statements at
// namespace scope:
//   const QString &sqlCurrentDate = KELVARO_SQL("ServerInfo.CurrentDate",
//       " SELECT CONVERT(VARCHAR(10), GETDATE(), 104) as CurrentDate");
// Statements assembled at run time register each variant they can produce (or a representative
// one per shape) with TStatementCatalogue::Register as well.
#include <QList>
#include <QString>

struct TStatementEntry {
    QString Name;
    QString Text;
};

class TStatementCatalogue {
public:
    // Returns a reference to the stored text, valid for the whole run. A second registration
    // under the same name must carry the same text.
    static const QString &Register(const QString &name, const QString &canonicalText);
    static QList<TStatementEntry> All();
    static QString Find(const QString &name);
};

#define KELVARO_SQL(name, text) TStatementCatalogue::Register(QStringLiteral(name), QStringLiteral(text))
