#pragma once
// The "pxscan" virtual-table module of TSqlConnection: a table over the
// records of one Paradox file, declared like its loaded table (the same
// column names, declared types and collations; rows in record order). The
// connection creates one as temp."<table>/scan<n>" USING pxscan(<n>), n
// naming its TScanSource in the connection's TScans. Both the statements
// that read a file straight and the loading of a table read through it.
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

// One file's records as a scan reads them.
struct TScanSource {
    std::unique_ptr<TPxReader> Reader;
    TPxRecords Records;
    QList<int> Types;        // TPxFieldType of each field
    QByteArray Declaration;  // CREATE TABLE x(...) with the loaded table's columns
};

// The scan sources of one connection.
struct TSqlConnection::TScans {
    std::map<int, std::shared_ptr<TScanSource>> Sources;
    int Next = 1;
    std::exception_ptr Failure;     // raised by a field's decoding
    std::vector<std::string> Utf8;  // decoding buffers, one per field
};

// The module; its client data is the connection's TScans.
const sqlite3_module& SqlScanModule();
