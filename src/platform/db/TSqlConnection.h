#pragma once
// TSqlConnection: the SQL side of a connected TDatabase. It owns an
// in-memory SQLite database into which the Paradox tables a statement names
// are loaded on first use, and loaded again when their file (or its .MB
// file) has changed size or modification time, or when a table of the
// database wrote it (Forget). Only the columns that statements read get
// their values (the others hold NULL, no statement sees them); a statement
// that reads a column not yet loaded has the table loaded again with it.
//
// A loaded table is named after its file without ".DB" ("KVL_CST_REP"); its
// columns carry the Paradox field names and declared types that keep the
// field's kind (TEXT_ALPHA(50), TEXT_DATE, INT_SHORT, REAL_MONEY, ...):
// alpha and memo values as text with the collation PXALPHA
// (TAlphaCollation), dates as "yyyy-MM-dd", times as "HH:mm:ss[.zzz]",
// timestamps as "yyyy-MM-dd HH:mm:ss[.zzz]", logicals as 0/1, numbers as
// REAL, blobs as BLOB.
//
// Statements only read: an authorizer refuses every other action (ATTACH,
// PRAGMA, CREATE, INSERT, UPDATE, DELETE, ...) and the functions that reach
// files or load code, and a statement that is not read-only or that holds
// more than one statement is refused too; each refusal raises
// EDatabaseError "Statement not allowed: ...". The connection's own loading
// runs outside that rule.
//
// A statement reads the tables of the directory only: a table named by a
// path that resolves outside it (absolute, "..", a symbolic link leading
// out), in FROM or as a qualifier, is refused before anything is opened.
//
// Limits: every statement stops with EDatabaseError once it has run longer
// than the time limit ("Statement stopped: it ran longer than N s"; the time
// counts while SQLite steps it, not while its reader is busy elsewhere), or
// needs more memory than the memory limit ("Statement stopped: it needs more
// than N MB of memory": no single text or blob may take more than a quarter
// of it, and SQLite's whole heap in the process is held to the largest limit
// of the connections alive), or when Interrupt is called ("Statement
// cancelled"). New connections take their limits from the defaults:
// CALVORO_SQL_TIMEOUT (seconds) and CALVORO_SQL_MEMORY (MB), else five
// minutes and a quarter of the machine's memory; SetDefaultTimeLimit
// overrides the first for the process (the tools' --timeout).
//
// Every SQLite failure becomes an EDatabaseError through RaiseError: our
// words, then SQLite's text.
//
// A statement over tables not loaded yet reads the files' records straight
// through scan sources declared like the loaded tables (same names, types
// and collations, rows in record order; made once for each version of a
// file), when it reads one of them whole at most and looks the rows of every
// other reading up by a column it compares for equality (a join on a key, a
// condition "Cod = ?"): the tables are not filled for it. Other statements
// read the loaded tables, where SQLite can index what it joins; once loaded,
// a table is the one read by every statement.
//
// Threads: the connection and its statements belong to the thread that made
// them, except that a statement may be stepped and read on another thread
// (a query reading ahead) while that thread holds Lock(). Every use of the
// SQLite database here takes the same lock, so the two never meet in SQLite.
#include "platform/db/TSqlStatement.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

struct sqlite3;
class TPxReader;

class TSqlConnection {
public:
    // ADirectory: the directory of the tables.
    explicit TSqlConnection(const QString& ADirectory);
    ~TSqlConnection();
    TSqlConnection(const TSqlConnection&) = delete;
    TSqlConnection& operator=(const TSqlConnection&) = delete;

    const QString& Directory() const { return FDirectory; }
    // Held while the SQLite database is used (recursive: a holder may call
    // in again).
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(FMutex); }
    sqlite3* Handle() const { return FDb; }

    // Compiles a statement of the local SQL (TSqlDialect): loads the tables
    // it names, rewrites it and compiles it with the authorizer on.
    std::unique_ptr<TSqlStatement> Prepare(const QString& AStatement);

    // Makes the table of a file (Name.DB, found case-insensitively) when it
    // is not made or its file has changed; returns its SQLite name. Its
    // records are loaded by Prepare, with the columns statements read. Raises
    // EDatabaseError "Table does not exist: ..." when there is no such file.
    QString LoadTable(const QString& AFileName);
    // Raises EDatabaseError "Statement not allowed: table outside the data
    // folder" when a file name, taken from the directory, resolves outside
    // it (an absolute path, "..", a symbolic link leading out).
    void CheckInside(const QString& AFileName) const;
    // Columns of a loaded table, in field order.
    QStringList ColumnsOf(const QString& ASqlName) const;
    // Drops the loaded copy of a file (its full path), so the next statement
    // loads it again.
    void Forget(const QString& APath);
    // How many times a table's file was read in, loaded or made a scan
    // source (for tests of the reload rule).
    int LoadCount() const { return FLoadCount; }

    // The limits of this connection's statements (0: none).
    int TimeLimit() const { return FTimeLimit; }          // seconds
    void SetTimeLimit(int ASeconds) { FTimeLimit = qMax(0, ASeconds); }
    qint64 MemoryLimit() const { return FMemoryLimit; }   // MB
    void SetMemoryLimit(qint64 AMegabytes);
    static int DefaultTimeLimit();
    static qint64 DefaultMemoryLimit();
    // For the connections made from now on; 0 goes back to the setting.
    static void SetDefaultTimeLimit(int ASeconds);

    // Stops the statement that runs now, or the next one stepped before
    // another is prepared: it fails with "Statement cancelled". May be called
    // from any thread (a Cancel button, a timer) while the connection lives.
    void Interrupt();
    // True while a statement of the connection is being stepped.
    bool Stepping() const { return FStepping.load(); }
    // Called by a statement around each sqlite3_step: ASpentMs is the time
    // it has run before; EndStep returns the time it has run now.
    void BeginStep(qint64 ASpentMs);
    qint64 EndStep();

    // Raises EDatabaseError for the SQLite code ARc: AWords, then SQLite's
    // message (sqlite3_errmsg); a statement stopped by a limit or cancelled
    // raises that instead.
    [[noreturn]] void RaiseError(int ARc, const QString& AWords) const;
    // Raises, once, what made a scan source fail during the last step (a
    // memo file found damaged while read), if anything did.
    void RaiseScanFailure();

    // The scan sources of the connection's tables (kept by the connection,
    // used by SQLite's callbacks).
    struct TScans;

private:
    struct TLoaded {
        QString SqlName;
        qint64 Size = -1;
        qint64 Modified = 0;   // ms since the epoch
        qint64 MemoSize = -1;
        qint64 MemoModified = 0;
        QStringList Columns;
        QString Path;            // the table's file
        QList<int> Types;        // TPxFieldType of each column
        QList<bool> Wanted;      // columns that hold values (the others are NULL)
        bool Filled = false;     // the records are in
        QString ScanName;        // its scan source, once made
        std::shared_ptr<TPxReader> Opened; // the file as read to make the table, for its scan source
        bool ScanRead = false;   // a statement has read the scan source
        // Whatever its stamps say, the next use loads it again (a table of
        // the database wrote the file, or a statement reads more columns).
        bool Reload = false;
        QList<QStringList> Indexes; // the column lists indexed for joins
    };
    class TInternal; // lets the connection's own statements past the authorizer
    static int Progress(void* AThis);
    enum class TStop { None, Time, Cancel };
    static int Authorize(void* AThis, int AAction, const char* A, const char* B, const char* Db, const char* Trigger);
    void Exec(const QByteArray& ASql);
    void DropStale();
    sqlite3_stmt* Compile(const QString& ASql, bool ACheckTail);
    // Fills the tables named (SQLite names) with the columns the statement
    // compiled last reads; true when one must be made again with more
    // columns (the statement is then compiled again).
    bool FillRead(const QStringList& ATables);
    void FillTable(TLoaded& ATable, const QList<bool>& AWanted);
    // The scan source of a loaded table (SQLite name), made on first use.
    QString ScanOf(const QString& ASqlName);
    void DropScan(TLoaded& ATable);
    TLoaded* Find(const QString& ASqlName);
    // True when the compiled text reads one scan source whole at most, every
    // other reading looking its rows up by a column.
    bool ScansOnce(const QString& AText);
    // Where the plan of the compiled text would build an automatic index on
    // a table of ATables (SQLite names) for a join, builds that index on the
    // loaded table instead, kept as long as the table; true when it built
    // one (the statement is then compiled again).
    bool IndexJoins(const QStringList& ATables, const QString& AText);
    // Indexes AColumns of a loaded table unless done or not all loaded; true
    // when it built the index.
    bool IndexColumns(TLoaded& ATable, const QStringList& AColumns);

    QString FDirectory;
    mutable std::recursive_mutex FMutex;
    std::unique_ptr<TScans> FScans;
    sqlite3* FDb = nullptr;
    QHash<QString, TLoaded> FTables; // by the lower-case path of the file
    QStringList FStale;              // old copies still read by a statement
    int FInternal = 0;
    QString FDenied;                 // the action the authorizer refused
    bool FDeniedSchema = false;      // FDenied is a write of the schema table
    int FLoadCount = 0;
    QList<QPair<QString, QString>> FReads; // (table, column) the last compiled statement reads
    int FTimeLimit = 0;
    qint64 FMemoryLimit = 0;
    std::atomic<bool> FCancel{false};
    std::atomic<bool> FStepping{false};
    TStop FStop = TStop::None;       // why the progress handler stopped the last step
    qint64 FStepStart = 0;           // ms of the steady clock when the step began
    qint64 FStepSpent = 0;           // ms the statement had run before
};
