#pragma once
// TQuery: a statement of the local SQL (TSqlDialect) run on its database;
// read-only. The statement is a list of lines (joined with line breaks).
//
// Parameters: while ParamCheck is true (the default), every change of SQL
// rebuilds Params from the statement's ":NAME" tokens, once each, in order
// of appearance; a parameter that was already in the list keeps its type and
// value, a new one is untyped (ftUnknown, ptUnknown). On Open every
// parameter of the statement must be in Params and typed: a typed one
// without a value goes as null, an untyped one fails the open with
// EDatabaseError "Parameter 'X' has no data type".
//
// Records are fetched from SQLite as the cursor moves and kept (RecordCount
// and Last fetch them all); the SQLite statement is released once the last
// record is fetched.
//
// With Prefetch on, the records after the first are fetched on threads of
// the query's own from the moment it opens, while the ones already fetched
// are used (a report laying out its pages as the rest arrive). The cursor
// behaves the same either way: moving past the records fetched waits for
// the next ones, and a statement failing midway raises its EDatabaseError
// where that record would have come. Closing stops the threads.
//
// The statement runs within its connection's limits (TSqlConnection): too
// long, too much memory (SQLite's, or the records the query holds), or
// Interrupt fail it with EDatabaseError, on Open
// or where the next record would have come.
#include "platform/db/TDBDataSet.h"
#include "platform/db/TParams.h"
#include "platform/db/TQueryRows.h"

#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class TPgConnection;
class TPgStatement;
class TSqlConnection;
class TSqlStatement;

class TQuery : public TDBDataSet {
public:
    explicit TQuery(TComponent* AOwner = nullptr);
    ~TQuery() override;
    QString ClassName() const override { return QStringLiteral("TQuery"); }
    // SQL.Strings, ParamCheck, and ParamData: one item per parameter with
    // DataType, Name, ParamType and, when it has one, Value.
    void DefineProperties(TPropertyDefs& Defs) override;
    // Rebuilds Params from the statement read (keeping the items read).
    void Loaded() override;

    const QStringList& SQL() const { return FSQL; }
    // Each of these closes the query and, with ParamCheck, rebuilds Params.
    void SetSQL(const QStringList& ALines);
    void SetSQLText(const QString& AText) { SetSQL(AText.split(QLatin1Char('\n'))); }
    void AddSQL(const QString& ALine);
    void ClearSQL() { SetSQL({}); }

    TParams& Params() { return FParams; }
    const TParams& Params() const { return FParams; }
    // Copies into the parameters of the same name only (TParams::Assign).
    void SetParams(const TParams& AParams) { FParams.Assign(AParams); }
    TParam& ParamByName(const QString& AName) { return FParams.ParamByName(AName); }
    int ParamCount() const { return FParams.Count(); }

    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool AValue) { FParamCheck = AValue; }

    // Takes effect at the next Open.
    bool Prefetch() const { return FPrefetch; }
    void SetPrefetch(bool AValue) { FPrefetch = AValue; }

    // Stops the statement while it runs (opening, or fetching the records
    // after): it fails with EDatabaseError "Statement cancelled". May be
    // called from any thread (a Cancel button, a timer) while the query is
    // open or opening.
    void Interrupt();

    // The SQLite text last compiled (after rewriting), for diagnostics.
    const QString& SqliteText() const { return FSqliteText; }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalHasRecord(int ARow) override;
    int InternalRecordCount() override;
    QVariant InternalValue(int ARow, int AColumn) const override;

private:
    class TReader;
    void SqlChanged();
    bool FetchOne();
    // Takes what the reading thread has fetched; false once it has ended and
    // nothing is left (the statement is released then).
    bool TakeFetched();
    void EndStatement();
    void ClearRows();
    // A statement on a server database (TPgConnection).
    void OpenOnServer(TDatabase& ADb);
    bool TakeFromServer();

    QStringList FSQL;
    TParams FParams;
    bool FParamCheck = true;
    bool FPrefetch = false;
    std::unique_ptr<TReader> FReader;     // the reading thread, while it runs
    std::unique_ptr<TSqlStatement> FStmt; // until the last record is fetched
    TQueryRows FRows;                     // the fetched records, FColumnCount values each
    int FColumnCount = 0;
    qint64 FHeld = 0;                     // about the bytes the fetched records hold
    QString FSqliteText;
    std::atomic<TSqlConnection*> FConnection{nullptr}; // while open or opening
    std::unique_ptr<TPgStatement> FServerStmt;          // on a server, until the last record is fetched
    std::atomic<TPgConnection*> FServer{nullptr};       // on a server, while open or opening
};
