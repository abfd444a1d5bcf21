// A writer killed at any moment leaves its file as it was before the write
// or as the write made it, never cut short, and the next successful write
// leaves no temporary file beside it.
#include "TCrashWriters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using TCrashWriters::TKind;

struct TCase {
    TKind Kind;
    const char* FileName;
    QStringList Files; // what the folder holds after a successful write
};

std::ostream& operator<<(std::ostream& S, const TCase& C) { return S << qPrintable(TCrashWriters::KindName(C.Kind)); }

// A running writer with its standard output on a pipe.
class TChild {
public:
    TChild(TKind AKind, const QString& APath)
    {
        int Fds[2];
        if (pipe(Fds) != 0)
            return;
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_adddup2(&Actions, Fds[1], 1);
        posix_spawn_file_actions_addclose(&Actions, Fds[0]);
        const QByteArray Kind = TCrashWriters::KindName(AKind).toLocal8Bit();
        const QByteArray Path = APath.toLocal8Bit();
        char* Argv[] = {const_cast<char*>(CALVORO_CRASH_WRITER), const_cast<char*>(Kind.constData()),
                        const_cast<char*>(Path.constData()), nullptr};
        if (posix_spawn(&FPid, CALVORO_CRASH_WRITER, &Actions, nullptr, Argv, environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&Actions);
        close(Fds[1]);
        FOut = Fds[0];
    }
    ~TChild()
    {
        Kill();
        if (FOut >= 0)
            close(FOut);
    }
    bool Started() const { return FPid > 0; }
    // Blocks until the first write is finished.
    bool WaitFirstWrite()
    {
        char C;
        return read(FOut, &C, 1) == 1;
    }
    // Kills the writer with SIGKILL; returns the writes it had finished.
    int Kill()
    {
        if (FPid <= 0)
            return FWrites;
        kill(FPid, SIGKILL);
        int Status = 0;
        waitpid(FPid, &Status, 0);
        FPid = -1;
        char Buf[4096];
        ssize_t N;
        while ((N = read(FOut, Buf, sizeof Buf)) > 0)
            FWrites += int(N);
        return FWrites;
    }

private:
    pid_t FPid = -1;
    int FOut = -1;
    int FWrites = 0;
};

QStringList FolderFiles(const QString& ADir)
{
    return QDir(ADir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class CrashSafetyTest : public testing::TestWithParam<TCase> {};

TEST_P(CrashSafetyTest, KilledWriterLeavesOldOrNewFileWhole)
{
    const TCase& C = GetParam();
    // The states a sequence of whole writes goes through.
    QTemporaryDir Scratch;
    const QString ScratchPath = Scratch.filePath(QString::fromLatin1(C.FileName));
    QList<QByteArray> States;
    for (int Gen : {0, 1, 0, 1}) {
        TCrashWriters::Write(C.Kind, ScratchPath, Gen);
        const QByteArray S = TCrashWriters::Snapshot(C.Kind, ScratchPath);
        if (!States.contains(S))
            States.append(S);
    }

    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QString::fromLatin1(C.FileName));
    TCrashWriters::Write(C.Kind, Path, 0);

    // How long a writer takes to start and finish its first write: the kills
    // fall anywhere in twice that time.
    const auto T0 = std::chrono::steady_clock::now();
    {
        TChild Child(C.Kind, Path);
        ASSERT_TRUE(Child.Started());
        ASSERT_TRUE(Child.WaitFirstWrite());
    }
    const auto FirstWrite = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - T0);
    ASSERT_NE(States.indexOf(TCrashWriters::Snapshot(C.Kind, Path)), -1);

    const unsigned Seed = std::random_device{}();
    std::mt19937 Random(Seed);
    std::uniform_int_distribution<long> Delay(0, 2 * FirstWrite.count());
    int Kills = 0, LocksLeft = 0, BeforeFirstWrite = 0, OldState = 0, NewState = 0, Writes = 0;
    QByteArray Before = TCrashWriters::Snapshot(C.Kind, Path);
    for (int I = 0; I < 100; ++I) {
        TChild Child(C.Kind, Path);
        ASSERT_TRUE(Child.Started());
        std::this_thread::sleep_for(std::chrono::microseconds(Delay(Random)));
        const int Done = Child.Kill();
        ++Kills;
        // A writer killed between making a lock file (the registry's, or
        // one QLockFile makes while it breaks a stale lock) and writing its
        // owner into it leaves it empty; the next writer removes such a
        // lock once it is a second old. The test ages it rather than wait.
        if (C.Kind == TKind::Registry)
            for (const QString& N : FolderFiles(Dir.path())) {
                QFile Lock(Dir.filePath(N));
                if (N.startsWith(QLatin1String("registry.reg.lock")) && Lock.size() == 0 && Lock.open(QIODevice::ReadWrite)
                    && Lock.setFileTime(QDateTime::currentDateTime().addSecs(-2), QFileDevice::FileModificationTime))
                    ++LocksLeft;
            }
        Writes += Done;
        if (Done == 0)
            ++BeforeFirstWrite;
        const QByteArray After = TCrashWriters::Snapshot(C.Kind, Path);
        ASSERT_NE(States.indexOf(After), -1) << "kill " << I + 1 << " (seed " << Seed << ") left a state of "
                                             << After.size() << " bytes that no whole write makes"
                                             << (After.startsWith('<') ? ": " + After.toStdString() : std::string());
        (After == Before ? OldState : NewState)++;
        Before = After;
    }
    std::cout << "[          ] " << qPrintable(TCrashWriters::KindName(C.Kind)) << ": " << Kills << " kills (seed " << Seed
              << ", first write after " << FirstWrite.count() / 1000 << " ms): " << BeforeFirstWrite
              << " before the first write ended, " << Writes << " writes finished; the file was the old one "
              << OldState << " times, a new one " << NewState << " times";
    if (C.Kind == TKind::Registry)
        std::cout << "; " << LocksLeft << " empty locks left behind";
    std::cout << "\n";

    // The next successful write: one of the two changes the file (a
    // registry write that changes nothing writes nothing).
    TCrashWriters::Write(C.Kind, Path, 0);
    TCrashWriters::Write(C.Kind, Path, 1);
    EXPECT_NE(States.indexOf(TCrashWriters::Snapshot(C.Kind, Path)), -1);
    EXPECT_EQ(FolderFiles(Dir.path()).join(QStringLiteral(", ")).toStdString(), C.Files.join(QStringLiteral(", ")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Writers, CrashSafetyTest,
    testing::Values(TCase{TKind::Definition, "Raport.rpt", {QStringLiteral("Raport.rpt")}},
                    TCase{TKind::Table, "Tabel.DB", {QStringLiteral("Tabel.DB")}},
                    TCase{TKind::MemoTable, "Tabel.DB", {QStringLiteral("Tabel.DB"), QStringLiteral("Tabel.MB")}},
                    TCase{TKind::Registry, "registry.reg", {QStringLiteral("registry.reg")}}),
    [](const testing::TestParamInfo<TCase>& I) {
        QString N = TCrashWriters::KindName(I.param.Kind);
        N[0] = N[0].toUpper();
        return N.toStdString();
    });

} // namespace
