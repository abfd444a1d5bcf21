#pragma once
// The writes the crash-safety test interrupts: each kind writes one of two
// generations (0 and 1) of its file through the product's own writer, so a
// file on disk must always be one of the two, whole.
#include <QByteArray>
#include <QString>

namespace TCrashWriters {

enum class TKind { Definition, Table, MemoTable, Registry };

// "definition", "table", "memotable", "registry"; false when unknown.
bool KindFromName(const QString& AName, TKind& AKind);
QString KindName(TKind AKind);

// Writes generation AGen (0 or 1) of the file at APath.
void Write(TKind AKind, const QString& APath, int AGen);

// What the file at APath holds, to compare with the states whole writes
// leave: its bytes, or for a table the records its reader gives.
QByteArray Snapshot(TKind AKind, const QString& APath);

} // namespace TCrashWriters
