// TFileWriter on real files in a temporary folder: what it replaces, what it
// refuses, what it leaves beside the target, and a write past the file size
// limit in a process that has not ignored SIGXFSZ.
#include "platform/components/Exception.h"
#include "platform/components/TFileWriter.h"
#include "platform/components/TRegularFile.h"

#include "support/ExpectError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& APath)
{
    QFile F(APath);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& APath, const QByteArray& AData)
{
    QFile F(APath);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(AData);
}

QStringList Files(const QString& ADir)
{
    return QDir(ADir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

void Save(const QString& APath, const QByteArray& AData)
{
    TFileWriter W(APath);
    W.Write(AData);
    W.Commit();
}

// A process id that no process has: a child that has ended and been reaped.
pid_t GonePid()
{
    const pid_t Pid = fork();
    if (Pid == 0)
        _exit(0);
    waitpid(Pid, nullptr, 0);
    return Pid;
}

TEST(FileWriter, CommitReplacesTheTargetAndKeepsItsPermissions)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("a.txt"));
    WriteAll(Path, "old");
    ASSERT_EQ(chmod(QFile::encodeName(Path).constData(), 0640), 0);
    Save(Path, "new");
    EXPECT_EQ(ReadAll(Path), QByteArray("new"));
    struct stat St {};
    ASSERT_EQ(stat(QFile::encodeName(Path).constData(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0640u);
    EXPECT_EQ(Files(Dir.path()), QStringList{QStringLiteral("a.txt")});
}

TEST(FileWriter, AWriteNotCommittedLeavesTheOldFileAndNoTemporary)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("a.txt"));
    WriteAll(Path, "old");
    {
        TFileWriter W(Path);
        W.Write("half of the new");
        EXPECT_EQ(Files(Dir.path()).size(), 2);
    }
    EXPECT_EQ(ReadAll(Path), QByteArray("old"));
    EXPECT_EQ(Files(Dir.path()), QStringList{QStringLiteral("a.txt")});
}

// Targets that are no regular file are refused before anything is opened:
// a FIFO would block an open, a device would take the bytes, a folder
// would be replaced by a file.
struct TSpecialTarget {
    const char* Label;
    std::function<void(const QString& Path)> Make;
};

void PrintTo(const TSpecialTarget& C, std::ostream* Os) { *Os << C.Label; }

class FileWriterSpecialTarget : public testing::TestWithParam<TSpecialTarget> {};

TEST_P(FileWriterSpecialTarget, IsRefusedAndLeftAsItIs)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("out.csv"));
    GetParam().Make(Path);
    const QStringList Before = Files(Dir.path());
    EXPECT_ERROR(TFileWriter W(Path), EInOutError, NotRegularFileMessage(Path));
    EXPECT_EQ(Files(Dir.path()), Before);
}

INSTANTIATE_TEST_SUITE_P(
    FileWriter, FileWriterSpecialTarget,
    testing::Values(
        TSpecialTarget{"Fifo", [](const QString& P) { ASSERT_EQ(mkfifo(QFile::encodeName(P).constData(), 0600), 0); }},
        TSpecialTarget{"Folder", [](const QString& P) { ASSERT_TRUE(QDir().mkdir(P)); }},
        // a link that leads to a device
        TSpecialTarget{"LinkToDevice", [](const QString& P) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), P)); }}),
    [](const testing::TestParamInfo<TSpecialTarget>& I) { return std::string(I.param.Label); });

TEST(FileWriter, ALinkIsWrittenThroughAndKept)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("real")));
    const QString Real = Dir.filePath(QStringLiteral("real/data.txt"));
    const QString Link = Dir.filePath(QStringLiteral("link.txt"));
    WriteAll(Real, "old");
    // A relative link, as a user makes one.
    ASSERT_EQ(symlink("real/data.txt", QFile::encodeName(Link).constData()), 0);
    Save(Link, "new");
    EXPECT_TRUE(QFileInfo(Link).isSymLink());
    EXPECT_EQ(QFileInfo(Link).symLinkTarget(), QFileInfo(Real).absoluteFilePath());
    EXPECT_EQ(ReadAll(Real), QByteArray("new"));
    EXPECT_EQ(Files(Dir.filePath(QStringLiteral("real"))), QStringList{QStringLiteral("data.txt")});
    EXPECT_EQ(Files(Dir.path()), QStringList({QStringLiteral("link.txt"), QStringLiteral("real")}));
}

TEST(FileWriter, ALinkToNothingMakesTheFileItNames)
{
    QTemporaryDir Dir;
    const QString Link = Dir.filePath(QStringLiteral("link.txt"));
    ASSERT_EQ(symlink("made.txt", QFile::encodeName(Link).constData()), 0);
    Save(Link, "new");
    EXPECT_TRUE(QFileInfo(Link).isSymLink());
    EXPECT_EQ(ReadAll(Dir.filePath(QStringLiteral("made.txt"))), QByteArray("new"));
}

TEST(FileWriter, FailureNamesTheFileInOneWording)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("no/such/a.txt"));
    EXPECT_ERROR(TFileWriter W(Path), EInOutError,
                 QStringLiteral("Cannot write file \"%1\": No such file or directory").arg(Path));
}

// Only temporaries of this writer's own naming whose writer is gone are
// removed after a commit; a user's files named like the target are kept.
TEST(FileWriter, CommitRemovesOnlyTemporariesOfWritersThatAreGone)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Lista.rpt"));
    WriteAll(Path, "old");
    const QStringList Kept = {
        QStringLiteral("Lista.rpt.backup"), QStringLiteral("Lista.rpt.old001"), QStringLiteral("Lista.rpt.2024v1"),
        QStringLiteral("Lista.rpt.a1B2c3"),
        // our naming, but another target
        QStringLiteral(".Lista.rpt.bak.~calvoro-%1-1a.tmp").arg(GonePid()),
        // our naming, not a process id
        QStringLiteral(".Lista.rpt.~calvoro-x1-1a.tmp"),
        // a process that runs: the first one
        QStringLiteral(".Lista.rpt.~calvoro-1-2b.tmp"),
    };
    for (const QString& N : Kept)
        WriteAll(Dir.filePath(N), "a user's");
    const QString Stale = QStringLiteral(".Lista.rpt.~calvoro-%1-3c.tmp").arg(GonePid());
    WriteAll(Dir.filePath(Stale), "a dead writer's");
    // A live writer of this process: open while another commits.
    TFileWriter Live(Path);
    Live.Write("still writing");
    Save(Path, "new");
    EXPECT_TRUE(QFile::exists(Live.TemporaryPath()));
    EXPECT_FALSE(QFile::exists(Dir.filePath(Stale)));
    for (const QString& N : Kept)
        EXPECT_EQ(ReadAll(Dir.filePath(N)), QByteArray("a user's")) << qPrintable(N);
    Live.Commit();
    EXPECT_EQ(ReadAll(Path), QByteArray("still writing"));
}

// In a child that kept SIGXFSZ at its default action, a write past the file
// size limit would end the process; the writer reports it instead.
TEST(FileWriter, AWritePastTheFileSizeLimitIsReportedNotKilled)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("big.txt"));
    WriteAll(Path, "old");
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    const pid_t Pid = fork();
    if (Pid == 0) {
        close(Pipe[0]);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit Limit {};
        getrlimit(RLIMIT_FSIZE, &Limit);
        Limit.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &Limit);
        QByteArray Answer = "no error";
        try {
            Save(Path, QByteArray(64 * 1024, 'x'));
        } catch (const EInOutError& E) {
            Answer = E.Message().toUtf8();
        }
        const ssize_t N = write(Pipe[1], Answer.constData(), size_t(Answer.size()));
        _exit(N == Answer.size() ? 0 : 1);
    }
    close(Pipe[1]);
    QByteArray Answer;
    char Buf[512];
    for (ssize_t N; (N = read(Pipe[0], Buf, sizeof Buf)) > 0;)
        Answer.append(Buf, N);
    close(Pipe[0]);
    int Status = 0;
    ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
    ASSERT_FALSE(WIFSIGNALED(Status)) << "ended by signal " << WTERMSIG(Status);
    EXPECT_EQ(QString::fromUtf8(Answer), QStringLiteral("Cannot write file \"%1\": File too large").arg(Path));
    EXPECT_EQ(ReadAll(Path), QByteArray("old"));
    EXPECT_EQ(Files(Dir.path()), QStringList{QStringLiteral("big.txt")});
}

} // namespace
