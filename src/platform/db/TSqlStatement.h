#pragma once
// TSqlStatement: one compiled statement of a TSqlConnection, read row by row.
// Made by TSqlConnection::Prepare; must not outlive its connection.
//
// Columns: name, type and size of every result column. A column taken
// straight from a table keeps the table field's type (dates as ftDate, ...);
// a computed column takes the type of its value in the first row (ftString
// when there is none), so Columns is final once Step has run once.
#include "platform/db/TFieldDefs.h"
#include "platform/db/TQueryRows.h"

#include <QStringList>
#include <QVariant>

#include <string>
#include <vector>

struct sqlite3_stmt;
class TParam;
class TSqlConnection;

class TSqlStatement {
public:
    ~TSqlStatement();
    TSqlStatement(const TSqlStatement&) = delete;
    TSqlStatement& operator=(const TSqlStatement&) = delete;

    // The parameters of the statement, once each in order; Bind takes the
    // position in this list.
    const QStringList& ParamNames() const { return FParamNames; }
    // Binds a parameter's value in its data type (a null value binds NULL).
    // Raises EDatabaseError when the value does not convert to the type.
    void Bind(int AIndex, const TParam& AParam);

    // Steps to the next row; false when there is none.
    bool Step();
    int ColumnCount() const { return FColumns.Count(); }
    const TFieldDefs& Columns() const { return FColumns; }
    // The value of a column of the current row, in the column's type.
    QVariant Value(int AColumn) const;

    // Rows as SQLite gives them, copied out so that they can be made into
    // values later and elsewhere: StepRaw steps up to AMax rows and appends
    // them to ARows, returning how many (fewer at the end; raises as Step
    // does, the rows stepped before it kept); PackRows appends the rows of
    // ARows to ABlocks, their values as Value gives them (texts of ASCII
    // characters packed straight from their bytes), a block for as many
    // rows as one takes, and returns the bytes the values hold
    // (TQueryRows::HeldBytes). PackRows touches neither SQLite nor the
    // statement's state, so it may run on another thread while the
    // statement is stepped.
    class TRawRows {
    public:
        bool Empty() const { return FCells.empty(); }

    private:
        friend class TSqlStatement;
        struct TCell {
            int Type;             // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
            int Size;             // bytes of text or blob
            union {
                qint64 Int;
                double Float;
                size_t Offset;    // of text or blob in FBytes
            };
        };
        std::vector<TCell> FCells;
        std::string FBytes;
    };
    size_t StepRaw(TRawRows& ARows, size_t AMax);
    qint64 PackRows(const TRawRows& ARows, std::vector<TQueryRows::TBlock>& ABlocks) const;

    // The SQLite text that was compiled (after the dialect's rewriting).
    const QString& SqliteText() const { return FSqliteText; }

private:
    friend class TSqlConnection;
    enum class TStore : quint8 { Dynamic, Text, Date, Time, DateTime, Int, Bool, Float, Blob };
    TSqlStatement(TSqlConnection* AConnection, sqlite3_stmt* AStmt, const QStringList& AParams, const QString& AText);
    void ResolveDynamic();
    // A column's value from its SQLite type and content, as Value gives it.
    QVariant MakeValue(int AColumn, int AType, const unsigned char* AText, int ASize, qint64 AInt, double AFloat) const;

    TSqlConnection* FConnection;
    sqlite3_stmt* FStmt;
    QStringList FParamNames;
    QString FSqliteText;
    TFieldDefs FColumns;
    QList<TStore> FStores;
    bool FResolved = false;
    bool FDone = false;
    qint64 FSpentMs = 0; // time sqlite3_step has run it
};
