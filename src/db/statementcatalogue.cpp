/*
 * Keeps a process-wide list of named statement texts behind one mutex. Register adds an entry or
 * returns the one already stored under that name. All copies the list in registration order, and
 * Find looks a name up by a linear scan.
 */
#include "statementcatalogue.h"
#include <QMutex>
#include <deque>

namespace {
struct TStore {
    QMutex Lock;
    std::deque<TStatementEntry> Entries; // deque: references to stored texts stay valid
};
TStore &Store()
{
    // The store is created on first use, so a KELVARO_SQL at namespace scope in another file finds
    // it ready even during static initialisation.
    static TStore s;
    return s;
}
} // namespace

const QString &TStatementCatalogue::Register(const QString &name, const QString &canonicalText)
{
    TStore &s = Store();
    QMutexLocker g(&s.Lock);
    for (const auto &e : s.Entries)
        if (e.Name == name) {
            // When Qt is built with QT_NO_DEBUG this check compiles out, and the first registered
            // text is returned.
            Q_ASSERT_X(e.Text == canonicalText, "TStatementCatalogue", qPrintable(name));
            return e.Text;
        }
    // Adding to the back of a deque leaves references to earlier elements valid, which is what
    // makes the returned reference last.
    s.Entries.push_back({name, canonicalText});
    return s.Entries.back().Text;
}

QList<TStatementEntry> TStatementCatalogue::All()
{
    TStore &s = Store();
    QMutexLocker g(&s.Lock);
    return QList<TStatementEntry>(s.Entries.begin(), s.Entries.end());
}

QString TStatementCatalogue::Find(const QString &name)
{
    TStore &s = Store();
    QMutexLocker g(&s.Lock);
    for (const auto &e : s.Entries)
        if (e.Name == name)
            return e.Text;
    // An unknown name gives an empty QString.
    return {};
}
