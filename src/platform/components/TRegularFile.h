#pragma once
// Reading a file that someone else may have made: only a regular file (after
// following symbolic links) is read, an open never blocks (a FIFO or a device
// under a file's name is refused, not waited on), and no more is read than
// the size checked when it was opened, so /dev/zero or a /proc file cannot
// make a read without end.
//
// Failures raise EInOutError: "<path> is not a regular file" for a FIFO,
// device, socket or folder, and for a file of /proc or /sys (whose size is
// not that of what it holds); "Cannot read file '<path>': the file is larger
// than N MB" past AMaxSize; otherwise "Cannot read file '<path>': <reason>".
// Paths are shown absolute, with native separators.
#include <QByteArray>
#include <QString>

// Opens APath read-only without blocking and checks that it is a regular
// file. Returns the descriptor (the caller closes it) and its size in
// ASize. Raises as above.
int OpenRegularFile(const QString& APath, qint64& ASize);

// The whole of a regular file of at most AMaxSize bytes. A file that grows
// while it is read is read up to the size it had when opened; one that
// shrinks gives what is there.
QByteArray ReadRegularFile(const QString& APath, qint64 AMaxSize);

// The message for a path that is not a regular file.
QString NotRegularFileMessage(const QString& APath);
