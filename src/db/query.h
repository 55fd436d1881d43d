#pragma once
// The query object every record class and window uses: SQL text with :Name parameters,
// Open / ExecSQL, and a cursor over the buffered rows. The text is canonical T-SQL and goes
// through the dialect of the connection it runs on; values are always bound, never pasted.
#include "sqlengine.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QHash>
#include <vector>

class TQuery {
public:
    // A query on the connector's shared connection (user-interface thread).
    TQuery();
    // A query on another open connection (a worker's own, or a test's).
    explicit TQuery(const QSqlDatabase &db);
    explicit TQuery(const QString &sql);

    void SetSQL(const QString &sql);
    const QString &SQL() const { return FSQL; }

    // Binds a value to :name (names compare case-insensitively, as parameters did in the
    // original data layer). A QDate/QDateTime is sent as a date, a double as a number.
    TQuery &Param(const QString &name, const QVariant &value);
    TQuery &ParamByName(const QString &name, const QVariant &value) { return Param(name, value); }
    void ClearParams();

    // Runs the statement and buffers the rows of the last result; the cursor is on the first row.
    void Open();
    // Runs a statement that returns no rows; returns the number of rows it changed.
    int ExecSQL();
    void Close();

    bool Active() const { return FActive; }
    bool Eof() const { return FRow >= static_cast<int>(FRows.size()); }
    bool IsEmpty() const { return FRows.empty(); }
    void First() { FRow = 0; }
    void Next() { if (!Eof()) ++FRow; }
    int RecNo() const { return FRow; }
    void SetRecNo(int row) { FRow = row; }
    int RecordCount() const { return static_cast<int>(FRows.size()); }
    int FieldCount() const { return FFields.size(); }
    const QStringList &FieldNames() const { return FFields; }
    bool HasField(const QString &name) const { return FieldIndex(name) >= 0; }
    int FieldIndex(const QString &name) const;

    // Value of the current row; throws when the field does not exist or there is no row.
    QVariant FieldByName(const QString &name) const;
    QVariant Field(int column) const;
    QVariant Value(int row, int column) const { return FRows.at(row).at(column); }
    int RowsAffected() const { return FRowsAffected; }

    QSqlDatabase Database() const;
    TSqlEngine Engine() const;

    // Statements executed by the program so far (each statement of a batch, each procedure call),
    // for measuring how many statements an operation costs. Code that runs prepared statements of its
    // own reports them with NoteExecuted.
    static quint64 ExecutedStatements();
    // The value bound to :name (Null when none), for code that runs the same statement elsewhere.
    QVariant BoundValue(const QString &name) const;
    static void NoteExecuted(quint64 count = 1);

private:
    // Run goes through the reconnection test of the shared connection; Execute runs the statement.
    void Run(bool wantRows);
    void Execute(bool wantRows);

    bool FUseShared = true;
    QSqlDatabase FDb;
    QString FSQL;
    QHash<QString, QVariant> FParams; // key: lower-case name
    QStringList FFields;
    std::vector<QVector<QVariant>> FRows;
    int FRow = 0;
    int FRowsAffected = 0;
    bool FActive = false;
};

// Converts a value for binding on the given engine (dates to the canonical text on SQLite).
QVariant SqlBindValue(const QVariant &value, TSqlEngine engine);
// The engine behind an open Qt connection.
TSqlEngine EngineOf(const QSqlDatabase &db);
