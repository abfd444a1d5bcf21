#pragma once
// The one way the add-on writes a file: the bytes go to a temporary file
// beside the target, every write is checked (unbuffered; a short write is
// retried until all is out or the system gives a reason), and Commit makes
// them durable (fsync) and renames the temporary file over the target, so
// the target is at every moment either the old file, whole, or the new one,
// whole. A writer destroyed or discarded before Commit removes its
// temporary file and leaves the target as it was.
//
// The target:
//  - a symbolic link is written through: the temporary file is made beside
//    the file the link finally points to and renamed over that file; the
//    link itself stays;
//  - one that exists and is not a regular file (after following links: a
//    FIFO, a device, a folder) is refused, without ever being opened;
//  - a replaced file keeps its permission bits.
//
// Temporary files are named ".<target name>.~calvoro-<pid>-<random>.tmp",
// hidden, in the target's folder. After a commit, RemoveStaleTemporaries
// removes those of the same target whose writer is gone: the process named
// in the name no longer runs, or it is this process and no writer of it has
// the file open. Nothing else beside the target is ever removed.
//
// Every failure raises EInOutError in one wording,
//   Cannot write file "<path>": <reason>
// with the path as the caller gave it, made absolute, native separators;
// a target that is not a regular file gives "<path> is not a regular file".
//
// Signals: a write past the process's file size limit (RLIMIT_FSIZE) raises
// SIGXFSZ, whose default action ends the process before the write can
// report EFBIG. While its disposition is the default, each writer's
// construction sets it to ignored, process-wide, so the write fails with
// "File too large" and is reported like a full disk. A handler or an
// ignore the host installed is left as it is.
//
// Threads: one writer is used by one thread at a time; different writers
// may run on different threads.
#include <QByteArray>
#include <QString>

class TFileWriter {
public:
    // Opens the temporary file for ATarget. Raises as above.
    explicit TFileWriter(const QString& ATarget);
    // Discards an uncommitted write.
    ~TFileWriter();
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    // Appends bytes; raises on any failure (the write is then discarded).
    void Write(const char* AData, qint64 ASize);
    void Write(const QByteArray& AData) { Write(AData.constData(), AData.size()); }

    // Syncs the temporary file to disk and renames it over the target,
    // syncs the folder, then removes stale temporaries of the target.
    // Raises on failure, the write then discarded and the target as it was.
    void Commit();
    // Removes the temporary file; the target stays as it was. No-op once
    // committed or discarded.
    void Discard();

    // Bytes written so far.
    qint64 Size() const { return FSize; }
    // The file that Commit replaces: the target with its links followed.
    const QString& ResolvedTarget() const { return FResolved; }
    // The temporary file, while the write is open.
    const QString& TemporaryPath() const { return FTemporary; }
    bool IsOpen() const { return FFd >= 0; }

    // Syncs the temporary file, closes it and keeps it, without renaming:
    // for a caller that commits several files together by renames of its
    // own. The caller then owns the temporary file (its name still marks
    // it as this process's, and it counts as stale once this process is
    // gone). Raises on failure, the write then discarded.
    QString Detach();

    // The wording of every failure: Cannot write file "<path>": <reason>.
    static QString Message(const QString& APath, const QString& AReason);
    // Removes the temporaries of ATarget (not following links) left by
    // writers that are gone, as described above.
    static void RemoveStaleTemporaries(const QString& ATarget);
    // Whether AFileName (a bare name) is one of our temporaries for a
    // target named ATargetName; gives its writer's process id.
    static bool IsTemporaryName(const QString& AFileName, const QString& ATargetName, qint64* APid = nullptr);
    // Syncs the folder that holds APath, so that a rename in it survives a
    // power cut. Failures are ignored (not every file system can).
    static void SyncFolder(const QString& APath);

private:
    [[noreturn]] void Fail(const QString& AReason);
    void Close();

    QString FTarget;    // as given
    QString FResolved;  // links followed
    QString FTemporary;
    int FFd = -1;
    qint64 FSize = 0;
};
