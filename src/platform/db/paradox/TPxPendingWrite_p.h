#pragma once
// A table with a .MB file changes both files together. The writer writes
// the new .DB and .MB files whole as its own temporary files beside the
// table (see TFileWriter), syncs them, then writes the commit marker
// ".<name>.px-commit" (name in lower case) beside the table, last and
// atomically: it names the table and both temporary files with their
// sizes. Then it renames the .MB temporary over the .MB file, the .DB
// temporary over the .DB file, and removes the marker.
//
// A write stopped before the marker leaves only temporaries, which the next
// write removes once their writer is gone. A write stopped after it is
// finished by the next write, and read meanwhile from where the marker
// says. Pending files that no valid marker of ours describes, or whose
// sizes are not the marker's, are never taken for the table: it is read as
// it is, and they are left alone.
#include <QString>

#include <functional>

namespace PxFormat {

struct TPendingWrite {
    QString Folder;  // the table's folder, links followed
    QString Table;   // file name of the .DB file
    QString DbTemp;  // file name of the new .DB file
    qint64 DbSize = 0; // bytes
    QString Mb;      // file name of the .MB file
    QString MbTemp;  // file name of the new .MB file
    qint64 MbSize = 0; // bytes
};

enum class TPendingState {
    None,           // no pending write of ours that is whole
    BeforeRenames,  // both new files wait; the old pair is the table
    BetweenRenames, // the new .MB file is in place, the new .DB file waits
};

// The commit marker for the table at DbPath: beside the file DbPath's
// links lead to.
QString CommitMarkerPath(const QString& DbPath);
// The marker's text for AWrite.
QByteArray CommitMarkerText(const TPendingWrite& AWrite);
// Reads the marker beside DbPath; fills AWrite when the state is not None.
TPendingState ReadPendingWrite(const QString& DbPath, TPendingWrite& AWrite);
// The file that holds the table's records: the new .DB file when a write
// stopped between its two renames, else DbPath.
QString CommittedDbPath(const QString& DbPath);

// Called by the writer after the marker is written, with 0 before the
// first rename and 1 between the two. An exception thrown from it leaves
// the write where it stopped, as a killed writer would.
extern std::function<void(int AStep)> BeforeRename;

} // namespace PxFormat
