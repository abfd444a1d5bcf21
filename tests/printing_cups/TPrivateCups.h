#pragma once
// A print server of the test's own: cupsd started in the foreground with its
// configuration, spool, logs, cache and state in a temporary folder, listening
// on a free port of 127.0.0.1 and on a socket in that folder, and stopped when
// the object goes. Its queues write what they print to files in the folder
// (file: devices), so that a test reads back exactly what a printer got.
// Programs under test reach it through Environment() (CUPS_SERVER).
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TPrivateCups {
public:
    TPrivateCups() = default;
    ~TPrivateCups();
    TPrivateCups(const TPrivateCups&) = delete;
    TPrivateCups& operator=(const TPrivateCups&) = delete;

    // Starts the scheduler and waits, at most 20 seconds, until it answers.
    // False, with the reason in Why, when it cannot run on this machine.
    bool Start(QString& Why);
    void Stop();

    // The environment for a client of this scheduler (and of no other).
    QProcessEnvironment Environment() const;
    // Adds an enabled queue that accepts jobs, whose device is the file
    // OutputFile(Name); an empty result, else lpadmin's complaint.
    QString AddQueue(const QString& Name, const QString& Ppd);
    QString OutputFile(const QString& Queue) const;
    // Runs one of the CUPS client programs against this scheduler; its
    // standard output, and its exit code in Code.
    QString Client(const QString& Program, const QStringList& Args, int* Code = nullptr) const;
    // Waits, at most TimeoutMs, until the queue has no job pending or
    // printing; false when one is still there.
    bool WaitUntilIdle(const QString& Queue, int TimeoutMs) const;
    // The documents of the jobs sent so far, as the scheduler got them
    // (kept after printing), oldest first.
    QStringList JobDocuments() const;
    // The end of the scheduler's error log, to explain a failure.
    QString LogTail() const;
    // A file of the scheduler's temporary folder.
    QString Path(const QString& Name) const { return FDir.filePath(Name); }

private:
    QTemporaryDir FDir;
    QProcess FServer;
    QString FSocket;
    int FPort = 0;
};
