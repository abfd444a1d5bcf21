// calvoro-host run by a script (--list, --screenshot): nobody is there to
// answer a message box, so none may wait for an answer; nor may a run greet
// its user with a warning about the session it cannot act on.
#include "support/QtPrinters.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct TRun {
    bool Finished = false;
    int Status = -1;
    QByteArray Out, Err;
};

// Runs AProgram in a process group of its own, so that a run that hangs is
// ended with every process it started (xvfb-run starts a server and the host).
TRun RunProgram(const QString& AProgram, const QStringList& AArgs, const QProcessEnvironment& AEnv)
{
    QProcess P;
    P.setProcessEnvironment(AEnv);
    P.setChildProcessModifier([] { setpgid(0, 0); });
    P.start(AProgram, AArgs);
    TRun R;
    if (!P.waitForStarted())
        return R;
    // A bound on the wait only: a hung run fails instead of hanging the suite.
    R.Finished = P.waitForFinished(120000);
    if (!R.Finished) {
        kill(-pid_t(P.processId()), SIGKILL);
        P.waitForFinished();
    }
    R.Status = P.exitCode();
    R.Out = P.readAllStandardOutput();
    R.Err = P.readAllStandardError();
    return R;
}

struct THostCase {
    const char* Name;
    bool OnXServer; // under a virtual X server (real windows, modal boxes); else offscreen
    bool Screenshot; // --screenshot FILE; else --list
};

class HostProgram : public ::testing::TestWithParam<THostCase> {
protected:
    QTemporaryDir Dir;
};

TEST_P(HostProgram, BadDataDirectoryIsReportedOnStderrAndTheRunEnds)
{
    const THostCase& C = GetParam();
    const QString XvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (C.OnXServer && XvfbRun.isEmpty())
        GTEST_SKIP() << "no xvfb-run";
    const QString Missing = Dir.filePath(QStringLiteral("lipsa"));
    const QString Shot = Dir.filePath(QStringLiteral("shot.png"));
    QStringList Args{QStringLiteral("--data"), Missing, QStringLiteral("--registry"), Dir.filePath(QStringLiteral("r.reg"))};
    Args << (C.Screenshot ? QStringList{QStringLiteral("--screenshot"), Shot} : QStringList{QStringLiteral("--list")});

    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // as on a console login: no runtime folder set
    Env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    Env.remove(QStringLiteral("DISPLAY"));
    Env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const QString Host = QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro-host");
    TRun R;
    if (C.OnXServer) {
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        R = RunProgram(XvfbRun, QStringList{QStringLiteral("-a"), Host} + Args, Env);
    } else {
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        R = RunProgram(Host, Args, Env);
    }
    ASSERT_TRUE(R.Finished) << "the host waited for an answer; stderr: " << R.Err.toStdString();
    EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_TRUE(R.Err.contains(QStringLiteral("Calvoro host: Database CustomRepDB: directory '%1' does not exist\n")
                                   .arg(Missing)
                                   .toUtf8()))
        << R.Err.toStdString();
    EXPECT_FALSE(R.Err.contains("XDG_RUNTIME_DIR")) << R.Err.toStdString();
    if (C.Screenshot)
        EXPECT_TRUE(QFile::exists(Shot));
    else
        EXPECT_TRUE(R.Out.startsWith("Calvoro\n&Rapoarte (GroupIndex 5)\n")) << R.Out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostProgram,
                         ::testing::Values(THostCase{"ListOffscreen", false, false},
                                           THostCase{"ScreenshotOffscreen", false, true},
                                           // a real window system: the error box is a real modal dialog
                                           THostCase{"ListOnXServer", true, false},
                                           THostCase{"ScreenshotOnXServer", true, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
