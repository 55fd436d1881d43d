#include "sqldialect.h"
#include <QHash>
#include <QMutex>

// Placeholder rewrite: statements pass through unchanged until the rule set lands.
TSqlTranslation TSqlDialect::Rewrite(const QString &canonical, TSqlEngine)
{
    TSqlTranslation t;
    t.Statements << canonical;
    return t;
}

std::shared_ptr<const TSqlTranslation> TSqlDialect::Translate(const QString &canonical, TSqlEngine engine)
{
    static QMutex lock;
    static QHash<QString, std::shared_ptr<const TSqlTranslation>> cache[3];
    QMutexLocker guard(&lock);
    auto &c = cache[static_cast<int>(engine)];
    auto it = c.find(canonical);
    if (it != c.end())
        return it.value();
    auto t = std::make_shared<const TSqlTranslation>(Rewrite(canonical, engine));
    c.insert(canonical, t);
    return t;
}

QStringList TSqlDialect::ParameterNames(const QString &statement)
{
    QStringList names;
    const int n = statement.size();
    QChar quote;
    for (int i = 0; i < n; ++i) {
        const QChar c = statement[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') { quote = c; continue; }
        if (c == '[') { quote = ']'; continue; }
        if (c == ':' && i + 1 < n && (statement[i + 1].isLetter() || statement[i + 1] == '_')
            && (i == 0 || statement[i - 1] != ':')) {
            int j = i + 1;
            while (j < n && (statement[j].isLetterOrNumber() || statement[j] == '_'))
                ++j;
            const QString name = statement.mid(i + 1, j - i - 1);
            if (!names.contains(name, Qt::CaseSensitive))
                names << name;
            i = j - 1;
        }
    }
    return names;
}
