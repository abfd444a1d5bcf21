// After a write, what is beside the file: a killed writer's temporary is
// gone, a user's files named like the target are all still there.
#include "TCrashWriters.h"

#include "platform/components/TFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using TCrashWriters::TKind;

struct TCase {
    TKind Kind;
    const char* FileName;
};

std::ostream& operator<<(std::ostream& S, const TCase& C) { return S << qPrintable(TCrashWriters::KindName(C.Kind)); }

// A writer killed mid-write: it leaves its temporary file, as a process
// that ends without unwinding does.
QString KilledWriterLeftover(const QString& ATarget)
{
    int Pipe[2];
    if (pipe(Pipe) != 0)
        return QString();
    const pid_t Pid = fork();
    if (Pid == 0) {
        close(Pipe[0]);
        // The writer is never deleted, so its destructor gets no chance to tidy up the temporary
        // file.
        TFileWriter* W = new TFileWriter(ATarget);
        W->Write("half a file");
        const QByteArray Name = W->TemporaryPath().toUtf8();
        const ssize_t N = write(Pipe[1], Name.constData(), size_t(Name.size()));
        // _exit runs no exit handlers or static destructors, so the forked copy of the test
        // program ends here without touching the parent's state.
        _exit(N == Name.size() ? 0 : 1);
    }
    // The parent must drop its own write end before reading: while it stays open, read never
    // reports end of file and the loop below would hang.
    close(Pipe[1]);
    QByteArray Name;
    char Buf[512];
    for (ssize_t N; (N = read(Pipe[0], Buf, sizeof Buf)) > 0;)
        Name.append(Buf, N);
    close(Pipe[0]);
    // Once this returns the writer has ended and been reaped, so the next write meets the leftover
    // of a process that is gone.
    waitpid(Pid, nullptr, 0);
    return QString::fromUtf8(Name);
}

class Leftovers : public testing::TestWithParam<TCase> {};

TEST_P(Leftovers, AWriteRemovesAKilledWritersTemporaryAndNothingElse)
{
    QTemporaryDir Dir;
    const QString Name = QString::fromLatin1(GetParam().FileName);
    const QString Path = Dir.filePath(Name);
    TCrashWriters::Write(GetParam().Kind, Path, 0);
    // Names a user or another program may give files beside ours.
    const QStringList Kept = {Name + QStringLiteral(".backup"), Name + QStringLiteral(".old001"),
                              Name + QStringLiteral(".2024v1"), Name + QStringLiteral(".a1B2c3"),
                              QLatin1Char('.') + Name + QStringLiteral(".swp")};
    for (const QString& K : Kept) {
        QFile F(Dir.filePath(K));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("a user's");
    }
    const QString Leftover = KilledWriterLeftover(Path);
    // Without this check the later test for the leftover's absence would also pass if no temporary
    // had ever been made.
    ASSERT_TRUE(QFile::exists(Leftover)) << qPrintable(Leftover);

    // Generation 1 differs from the 0 written above; a registry write that changes nothing would
    // write nothing.
    TCrashWriters::Write(GetParam().Kind, Path, 1);
    EXPECT_FALSE(QFile::exists(Leftover));
    for (const QString& K : Kept)
        EXPECT_TRUE(QFile::exists(Dir.filePath(K))) << qPrintable(K);
}

INSTANTIATE_TEST_SUITE_P(Writers, Leftovers,
                         testing::Values(TCase{TKind::Definition, "Lista.rpt"}, TCase{TKind::Table, "Clienti.DB"},
                                         TCase{TKind::MemoTable, "Clienti.DB"}, TCase{TKind::Registry, "registry.reg"}),
                         [](const testing::TestParamInfo<TCase>& I) {
                             // The kind names the test because the table and memo table cases
                             // share a file name, and GoogleTest needs distinct names.
                             QString N = TCrashWriters::KindName(I.param.Kind);
                             N[0] = N[0].toUpper();
                             return N.toStdString();
                         });

} // namespace
