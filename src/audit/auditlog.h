#pragma once
// Who changed what. Every audited write appends one row to AuditLog in the writer's own transaction:
// server time, login and person, the window or command, table, key, operation and the changed columns
// with their old and new values as JSON. Each row's SHA-256 covers its content and the previous row's
// hash, so a row edited, removed or inserted behind the program's back breaks the chain where it
// happened. A write whose audit row cannot be written fails with it.
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <functional>

// Who writes, and from where.
struct TAuditActor {
    QString Login;
    int PersonId = -1;
    QString Source; // the window (class name) or the command
};

// The session layer installs where the actor comes from (the logged-in person, the active window);
// without one, or with no login, the operating-system user of the process is recorded.
void SetAuditActorProvider(std::function<TAuditActor()> provider);
TAuditActor CurrentAuditActor();

// Names the window or command for the writes made while it lives (innermost wins).
class TAuditSource {
public:
    explicit TAuditSource(const QString &source);
    ~TAuditSource();
    TAuditSource(const TAuditSource &) = delete;
    TAuditSource &operator=(const TAuditSource &) = delete;

private:
    QString FPrevious;
};

enum class TAuditOp { Insert, Update, Delete };

struct TAuditEntry {
    QString Table;
    QString Key;
    TAuditOp Op = TAuditOp::Insert;
    int SubjectId = -1;   // the person the changed row belongs to, -1 when none
    QJsonObject Changes;  // {"Column": {"old": ..., "new": ...}}, see AuditChanges
};

// One row of the chain as stored.
struct TAuditRow {
    qint64 Id = 0;
    QString ChangedAt;
    QString Login;
    int ActorId = -1;
    int SubjectId = -1;
    QString Source;
    QString Table;
    QString Key;
    QString Operation; // "I", "U", "D"
    QString Changes;   // the JSON text exactly as stored
    QString PrevHash;
    QString RowHash;
};

struct TAuditVerifyResult {
    bool Ok = true;
    qint64 Rows = 0;
    qint64 BadId = 0;    // the first row that does not fit the chain
    QString Problem;     // why, in words
};

class TAuditLog {
public:
    // Appends the entries, in order, after the last row of the chain. Must run inside a TTransaction
    // on db (the write it records is in the same one); throws EDatabaseError otherwise or when the
    // row cannot be written, which fails the caller's write. On a server the append is serialized
    // with every other writer's until the transaction ends.
    static void Append(const QSqlDatabase &db, const QList<TAuditEntry> &entries);
    static void Append(const QSqlDatabase &db, const TAuditEntry &entry) { Append(db, QList<TAuditEntry>{entry}); }

    // The changed columns between two images of a row (an empty image for an insert or a delete).
    // Secret columns (passwords, their hashes, secret phrases) are recorded as changed, never their
    // values. Columns whose values are equal are left out.
    static QJsonObject AuditChanges(const QVariantMap &before, const QVariantMap &after);
    static bool IsSecretColumn(const QString &column);

    // SHA-256 (hex) of a row's canonical content and its predecessor's hash.
    static QString RowHash(const TAuditRow &row);

    // Walks the whole chain in key order.
    static TAuditVerifyResult Verify(const QSqlDatabase &db);

    // The history of one row, or of everything that belongs to one person, oldest first.
    static QList<TAuditRow> HistoryOfRow(const QSqlDatabase &db, const QString &table, const QString &key);
    static QList<TAuditRow> HistoryOfPerson(const QSqlDatabase &db, int personId);

    static QString OperationCode(TAuditOp op);
    // Only the benchmark sets this: it times the same writes with and without their audit rows to
    // print what the trail costs. The program never suspends the trail.
    static void SuspendForBenchmark(bool suspended);
    // The server's time now, "yyyy-MM-dd HH:mm:ss".
    static QString ServerNow(const QSqlDatabase &db);
};
