#pragma once
// A statement prepared once and run for many rows with positional ("?") values, for the bulk
// readers and writers. On the embedded engine it talks to SQLite directly: for a one-row statement the Qt
// layer costs several times what SQLite itself does. Elsewhere it goes through QSqlQuery.
// The text is plain SQL that every engine takes as it is; it is not translated.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// The SQLite handle behind an open embedded connection, or nullptr for another engine.
sqlite3 *SqliteHandleOf(const QSqlDatabase &db);

class TBulkStatement {
public:
    enum class TLayer { Direct, Qt };
    // Whether statements on the embedded database go straight to SQLite (the default). Tests turn it
    // off to run the server engines' path, multi-row inserts included, on an embedded file.
    static void EnableDirectLayer(bool on);
    // Whether statements on this connection go straight to SQLite.
    static bool IsDirect(const QSqlDatabase &db);
    // Direct: straight to SQLite when the connection is embedded. Qt: always through QSqlQuery
    // (the path of the server engines, which tests take on the embedded database).
    TBulkStatement(const QSqlDatabase &db, const QString &sql, TLayer layer = TLayer::Direct);
    ~TBulkStatement();
    TBulkStatement(const TBulkStatement &) = delete;
    TBulkStatement &operator=(const TBulkStatement &) = delete;

    // Indexes count from 0. Values stay bound until bound again.
    TBulkStatement &Bind(int index, double value);
    TBulkStatement &Bind(int index, int value);
    TBulkStatement &Bind(int index, const QString &value);
    TBulkStatement &BindNull(int index);
    // Runs the statement once with the values bound; returns the rows it changed.
    int Exec();

    // Runs a query with the values bound; its rows are then read one by one with Next.
    void Open();
    bool Next();
    bool IsNull(int column) const;
    int Int(int column) const;
    double Double(int column) const;

    const QString &Text() const { return FText; }

private:
    // Throws SQLite's message for a code other than SQLITE_OK (resetting the statement), or the Qt
    // layer's last error.
    void Check(int code) const;
    [[noreturn]] void FailQt() const;

    QString FText;
    sqlite3 *FHandle = nullptr;
    sqlite3_stmt *FStmt = nullptr;
    std::unique_ptr<QSqlQuery> FQuery;
    bool FOpen = false;
};
