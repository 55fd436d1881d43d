#pragma once
#include <QSqlDatabase>
#include <QString>

// One scope for every write that spans statements. Left without Commit() (an exception, an early
// return) it rolls back. Opened while the connection is already inside a transaction it becomes a
// savepoint of that transaction, so a caller's larger scope stays whole and an inner failure undoes
// only the inner part.
class TTransaction {
public:
    enum class TLock {
        Deferred,  // the write lock is taken by the first write
        Immediate  // the write lock is taken at once, before the scope reads anything it will
                   // write back (rating runs, check-then-insert); a second writer waits or fails
    };

    explicit TTransaction(QSqlDatabase db, TLock lock = TLock::Deferred);
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;

    // Throws EDatabaseError when the database refuses; the scope is then rolled back.
    void Commit();
    void Rollback();

    bool IsNested() const { return !FSavepoint.isEmpty(); }
    // Whether a scope is open on the connection of that name.
    static bool OpenOn(const QString &connectionName);

private:
    void Exec(const QString &sql);

    QSqlDatabase FDb;
    QString FSavepoint;
    bool FOpen = false;
};
