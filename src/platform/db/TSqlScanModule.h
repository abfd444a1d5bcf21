#pragma once
// The "pxscan" virtual-table module of TSqlConnection: a table over the
// records of one Paradox file, declared like its loaded table (the same
// column names, declared types and collations; rows in record order). The
// connection creates one as temp."<table>/scan<n>" USING pxscan(<n>), n
// naming its TScanSource in the connection's TScans. Both the statements
// that read files straight and the loading of a table read through it.
//
// Where a statement compares a column of a whole number or alpha field for
// equality (Cod = ?, C.Cod = F.CodClient, Judet = 'Cluj' by the column's
// collation), the scan offers to look the rows up by that column: an index
// of the column (TScanIndex) is made on first use and kept with the source
// (for the only key field of a whole number, known unique, on the first
// lookup: planning needs no index to know it yields one row).
// A lookup yields every row that can be equal, in record order, and SQLite
// checks the comparison itself on each: a row more is harmless, none is
// missed.
#include "platform/db/TSqlConnection.h"
#include "platform/db/paradox/TParadox.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_module;

// The declared type of a field's column: it keeps the Paradox kind
// (TEXT_ALPHA(50) COLLATE PXALPHA, TEXT_DATE, INT_SHORT, REAL_MONEY, ...).
QString SqlDeclaredType(const TPxFieldDef& AField);

// The rows of one column by the code of their value: the value itself for
// whole numbers, TAlphaCollation::EqualityHash of the text for alpha
// fields. Null values are left out (no comparison finds them equal). Whole
// numbers that lie close together are found by their offset from the
// smallest, the others through a hash table.
class TScanIndex {
public:
    // AType: the field's kind (one of those the scan looks up by).
    TScanIndex(const TPxRecords& ARecords, int AColumn, TPxFieldType AType);
    // The rows (record numbers, in record order) whose value has ACode.
    std::pair<const quint32*, const quint32*> Rows(quint64 ACode) const;
    // The rows a lookup yields on average.
    double AverageRows() const;

private:
    static constexpr quint32 Free = ~quint32(0);
    struct TSlot {
        quint64 Code = 0;
        quint32 Group = Free; // the code's number, in order of first sight
    };
    // Open addressing, a power of two long and at most half full.
    void Grow();
    bool FDense = false;          // groups by offset from FMin
    qint64 FMin = 0;
    std::vector<TSlot> FSlots;
    std::vector<quint32> FFirst;  // where each group's rows start in FRows, and the end
    std::vector<quint32> FRows;   // grouped, each group in record order
    size_t FGroups = 0;           // groups that hold rows
};

// One file's records as a scan reads them.
struct TScanSource {
    std::shared_ptr<TPxReader> Reader;
    TPxRecords Records;
    QList<int> Types;        // TPxFieldType of each field
    QByteArray Declaration;  // CREATE TABLE x(...) with the loaded table's columns
    std::map<int, std::unique_ptr<TScanIndex>> Indexes; // by column, made on first use
};

// The scan sources of one connection.
struct TSqlConnection::TScans {
    std::map<int, std::shared_ptr<TScanSource>> Sources;
    int Next = 1;
    std::exception_ptr Failure;     // raised by a field's decoding
    // The connection's progress check: not 0 once its statement is to stop
    // (for the scan's own long loops, which SQLite does not see).
    int (*Progress)(void*) = nullptr;
    void* ProgressArg = nullptr;
    std::vector<std::string> Utf8;  // decoding buffers, one per field
};

// The module; its client data is the connection's TScans.
const sqlite3_module& SqlScanModule();
