#pragma once
// TSqlStatement: one compiled statement of a TSqlConnection, read row by row.
// Made by TSqlConnection::Prepare; must not outlive its connection.
//
// Columns: name, type and size of every result column. A column taken
// straight from a table keeps the table field's type (dates as ftDate, ...);
// a computed column takes the type of its value in the first row (ftString
// when there is none), so Columns is final once Step has run once.
#include "platform/db/TFieldDefs.h"

#include <QStringList>
#include <QVariant>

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

    // The SQLite text that was compiled (after the dialect's rewriting).
    const QString& SqliteText() const { return FSqliteText; }

private:
    friend class TSqlConnection;
    enum class TStore : quint8 { Dynamic, Text, Date, Time, DateTime, Int, Bool, Float, Blob };
    TSqlStatement(TSqlConnection* AConnection, sqlite3_stmt* AStmt, const QStringList& AParams, const QString& AText);
    void ResolveDynamic();

    TSqlConnection* FConnection;
    sqlite3_stmt* FStmt;
    QStringList FParamNames;
    QString FSqliteText;
    TFieldDefs FColumns;
    QList<TStore> FStores;
    bool FResolved = false;
    bool FDone = false;
};
