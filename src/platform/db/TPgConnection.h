#pragma once
// TPgConnection: the SQL side of a TDatabase whose path is a PostgreSQL
// connection string ("postgresql://user@host/db" or "host=... dbname=...")
// instead of a directory. Statements of the local SQL (TSqlDialect) run on
// that server through libpq, translated as for SQLite:
//  - "Clienti.DB", Clienti.DB and Clienti name the server's table of the
//    current schema whose name is Clienti whatever its case; column names
//    are matched the same way (quoted or not, they become the server's own
//    spelling); double-quoted constants are string literals;
//  - ":NAME" parameters are bound ($1, $2 ... of PQexecParams, as text),
//    never spliced into the statement;
//  - a SELECT DISTINCT without ORDER BY is sorted on its select list.
//
// Alpha values: tables made by copy-to-server declare their alpha and memo
// columns with the collation calvoro_alpha, ICU's Romanian order (ă after
// a, â after ă, î after i, ș after s, ț after t, lower case before upper
// case), and hold the letters ş and ţ with cedilla, as the files do; the
// connection writes ș and ț with comma below as ş and ţ in every string
// constant and text parameter, so both spellings find the same rows.
//
// Read-only: the session has default_transaction_read_only on and every
// statement runs in a READ ONLY transaction, inside the time limit of the
// SQL connections (statement_timeout from TSqlConnection::DefaultTimeLimit).
// Only one statement that reads may run; functions that reach files, the
// server's settings or other sessions are refused by name, before anything
// reaches the server, with the same "Statement not allowed: ..." texts as on
// the files.
//
// Rows come from a cursor (DECLARE ... FETCH n) in batches that grow from 64
// to 2048 rows, so the first rows are there long before the last.
//
// The password of the connection string never appears in a message
// (Masked).
//
// Threads: the connection and its statements belong to the thread that made
// them, except that a statement's read-ahead fetches on a thread of its own;
// every use of the libpq connection takes the connection's lock.
#include "platform/db/TFieldDefs.h"
#include "platform/db/paradox/TParadox.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct pg_conn;
struct pg_result;
class TParam;
class TPgStatement;

class TPgConnection {
public:
    // Raises EDatabaseError when the server cannot be reached; the message
    // names the connection string with its password masked.
    explicit TPgConnection(const QString& AConnInfo);
    ~TPgConnection();
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    // True for a PostgreSQL connection string rather than a directory.
    static bool IsConnectionString(const QString& APath);
    // The connection string with its password (URL user info, "password=",
    // "?password=") replaced by "***".
    static QString Masked(const QString& AConnInfo);
    // Every occurrence of the password of AConnInfo in AText masked too.
    static QString MaskedIn(const QString& AText, const QString& AConnInfo);

    // Compiles a statement of the local SQL and declares its cursor once
    // bound (TPgStatement::Start).
    std::unique_ptr<TPgStatement> Prepare(const QString& AStatement);

    // A table of the server read whole, for TTable: its fields as Paradox
    // kinds and its records in primary key order (file order otherwise).
    TPxTableInfo ReadTable(const QString& AFileName, QList<TPxRecord>& ARecords);

    // Seconds (0: none).
    int TimeLimit() const { return FTimeLimit; }
    void SetTimeLimit(int ASeconds);
    qint64 MemoryLimit() const { return FMemoryLimit; }

    // Stops the statement that runs now (any thread).
    void Interrupt();

    // For the statements; not for other callers.
    struct TTable {
        QString Name;          // as the server spells it
        unsigned Oid = 0;
        QStringList Columns;   // as the server spells them, in order
        QList<TFieldType> Types;
        QList<int> Sizes;
        QList<TPxFieldType> Kinds;
        QList<int> Attnums;
        int KeyCount = 0;      // leading columns of the primary key
    };
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(FMutex); }
    pg_conn* Handle() const { return FConn; }
    // The table of a file (Name.DB); raises "Table does not exist: ...".
    const TTable& TableFor(const QString& AFileName);
    // The field type of a column of a table the connection knows, by table
    // OID and column number; ftUnknown when unknown.
    bool ColumnOf(unsigned AOid, int AAttnum, TFieldType& AType, int& ASize) const;
    // Raises EDatabaseError for a failed result (cleared): AWords, then the
    // server's text, or the time limit's or cancel's own words.
    [[noreturn]] void RaiseResult(pg_result* AResult, const QString& AWords);
    // Runs a command that returns no rows; raises on failure.
    void Command(const QByteArray& ASql, const QString& AWords);
    // Transactions of the open statements: the first begins it, the last
    // ends it.
    void BeginRead();
    void EndRead();
    QString NewCursorName() { return QStringLiteral("calvoro_c%1").arg(++FCursors); }
    bool CancelRequested() const { return FCancel.load(); }

private:
    QString FConnInfo;
    pg_conn* FConn = nullptr;
    mutable std::recursive_mutex FMutex;
    QHash<QString, TTable> FTables; // by lower-case name
    int FTimeLimit = 0;
    qint64 FMemoryLimit = 0;
    int FReading = 0;               // statements open in the transaction
    int FCursors = 0;
    std::atomic<bool> FCancel{false};
};

// One statement on the server: bound, then read in batches.
class TPgStatement {
public:
    ~TPgStatement();
    TPgStatement(const TPgStatement&) = delete;
    TPgStatement& operator=(const TPgStatement&) = delete;

    const QStringList& ParamNames() const { return FParamNames; }
    void Bind(int AIndex, const TParam& AParam);
    // Declares the cursor and fetches the first batch; with AReadAhead the
    // batches after it are fetched on a thread of their own from then on.
    void Start(bool AReadAhead);
    const TFieldDefs& Columns() const { return FColumns; }
    int ColumnCount() const { return FColumns.Count(); }
    // The next batch(es) fetched, appended to ABatches (ColumnCount values a
    // row); false at the end with nothing left, where a failure is raised.
    bool Take(std::vector<std::vector<QVariant>>& ABatches);
    // The text sent to the server, for diagnostics.
    const QString& ServerText() const { return FText; }

private:
    friend class TPgConnection;
    class TAhead;
    TPgStatement(TPgConnection* AConnection, const QString& AText, const QStringList& AParams);
    // Fetches up to ARows rows into AValues; false when the cursor is done.
    bool Fetch(int ARows, std::vector<QVariant>& AValues);
    void Finish();

    TPgConnection* FConnection;
    QString FText;
    QStringList FParamNames;
    std::vector<QByteArray> FValues;
    std::vector<bool> FNull;
    QString FCursor;
    bool FDeclared = false;
    bool FDone = false;
    int FRows = 64;
    qint64 FSpentMs = 0;
    TFieldDefs FColumns;
    std::vector<int> FKinds;   // how each column's text becomes a value
    std::vector<std::vector<QVariant>> FFirst; // the batch Start fetched
    std::unique_ptr<TAhead> FAhead;
};
