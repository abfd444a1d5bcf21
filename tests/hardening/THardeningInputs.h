#pragma once
// The entry points through which the fuzz targets and the replay tests hand
// arbitrary bytes to the readers. Each one does what a user's file would make
// the product do, and returns the message of the error the reader raised
// (empty when the input was read without one). Any other way out (a crash,
// a sanitizer report, an exception of another class) is a fault.
#include <QByteArray>
#include <QString>

#include <memory>

class TSqlConnection;

namespace THardeningInputs {

// Separates the .DB part of a Paradox input from its .MB part; an input
// without it has no .MB file.
extern const QByteArray MemoSeparator;

// Writes the .DB (and .MB) part into ADir as "fuzz.DB"/"fuzz.MB", reads the
// whole table through every reading path, and writes what it read back into
// "copy.DB", reading that again.
QString ReadParadox(const QByteArray& AInput, const QString& ADir);

// Parses a registry file, walks its keys, and checks that what it writes
// parses again to the same text.
QString ReadRegFile(const QByteArray& AInput);

// The directory of tables a statement may name: "Clienti.DB" (Cod, Nume,
// Oras, Data) and "Facturi.DB" (Nr, Cod, Suma, Memo), written once.
void MakeSqlTables(const QString& ADir);

// Rewrites the statement (UTF-8) with the dialect on a resolver that knows
// the tables above, then prepares it on AConnection (over the directory of
// MakeSqlTables) and reads a few rows. Statements are stopped after a fixed
// amount of work so that a costly one is not a hang of the harness.
QString RunSql(const QByteArray& AInput, TSqlConnection& AConnection);

// A hash of every file in ADir (names and bytes), to see that nothing
// changed.
QByteArray DirDigest(const QString& ADir);

} // namespace THardeningInputs
