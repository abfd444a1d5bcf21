// calvoro textform and calvoro show, run as a user runs them.
#include "platform/components/TTextForm.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

// Runs the built calvoro program as a separate process and checks its exit code, both output
// streams and the files it leaves. Calvoro starts the program and collects the outcome in a TRun,
// usually on a file that WriteFile has put in a temporary folder. Tests that need a changed
// environment set up their own QProcess instead. Status starts at -1, so a run that did not finish
// cannot pass for exit code 0 or 1.
struct TRun {
    int Status = -1;
    QByteArray Out, Err;
};

TRun Calvoro(const QStringList& Args)
{
    QProcess P;
    P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"), Args);
    TRun R;
    // False after 30 seconds or when the program cannot be started. The caller then gets Status -1
    // and empty output, and the destructor of P kills a child that still runs.
    if (!P.waitForFinished(30000))
        return R;
    R.Status = P.exitCode();
    R.Out = P.readAllStandardOutput();
    R.Err = P.readAllStandardError();
    return R;
}

// The file is closed when F goes out of scope, so the bytes are written out before the program is
// given the path.
QString WriteFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes)
{
    const QString Path = Dir.filePath(Name);
    QFile F(Path);
    F.open(QIODevice::WriteOnly);
    F.write(Bytes);
    return Path;
}

TEST(CalvoroTextForm, ReproducesTheWritersTextByteForByte)
{
    // Values that test the writer's details: a string of 70 characters, one with quotes inside, a
    // currency number, 40 bytes of binary data and a letter outside ASCII.
    TStreamObject O;
    O.Name = QStringLiteral("QueryTest");
    O.ClassName = QStringLiteral("TQuery");
    O.Properties.push_back({QStringLiteral("SQL.Strings"),
                            TStreamValue::ListOf({TStreamValue::String(QString(70, 'S')),
                                                  TStreamValue::String(QStringLiteral("WHERE X = 'a'"))}),
                            0});
    O.Properties.push_back({QStringLiteral("Tag"), TStreamValue::FloatValue(2.5, TValueKind::Currency), 0});
    O.Properties.push_back({QStringLiteral("Data"), TStreamValue::BinaryData(QByteArray(40, '\x5A')), 0});
    // Has no name, so its header must come back with the class alone.
    TStreamObject Child;
    Child.ClassName = QStringLiteral("TQRBand");
    Child.Properties.push_back({QStringLiteral("Caption"), TStreamValue::String(QString::fromUtf8("Dată")), 0});
    // Stores a copy, so the child has to be complete by now.
    O.Children.push_back(Child);
    const QByteArray Text = TTextForm::Write(O);
    QTemporaryDir Dir;
    const TRun R = Calvoro({QStringLiteral("textform"), WriteFile(Dir, QStringLiteral("q.txt"), Text)});
    EXPECT_EQ(R.Status, 0) << R.Err.constData();
    EXPECT_EQ(R.Out, Text);
}

TEST(CalvoroTextForm, MalformedTextFailsWithTheLine)
{
    QTemporaryDir Dir;
    // The third line, "Top 2", lacks its equals sign. Lines count from 1, and the good second line
    // must not lead to partial output.
    const QString Path = WriteFile(Dir, QStringLiteral("bad.dfm"), "object A: TX\n  Left = 1\n  Top 2\nend\n");
    const TRun R = Calvoro({QStringLiteral("textform"), Path});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Out, QByteArray());
    EXPECT_EQ(QString::fromUtf8(R.Err), QStringLiteral("calvoro: %1: Line 3: '=' expected\n").arg(Path));
}

// What is not a regular file of a bounded size is refused at once, without
// waiting on a FIFO or reading a device without end.
struct TNotReadCase {
    const char* Title;
    // The path to read, made in the folder if need be; empty when it could not be made.
    std::function<QString(const QTemporaryDir&)> Make;
    const char* Message; // %1: the path
};

// Lets GoogleTest print a case by its title in failure messages instead of as raw bytes.
std::ostream& operator<<(std::ostream& Out, const TNotReadCase& C) { return Out << C.Title; }

class CalvoroTextFormInput : public testing::TestWithParam<TNotReadCase> {};

TEST_P(CalvoroTextFormInput, IsRefusedWithoutReading)
{
    QTemporaryDir Dir;
    const QString Path = GetParam().Make(Dir);
    // An empty path means the case could not be set up, which is a failure of its own and not a
    // refusal by the program.
    ASSERT_FALSE(Path.isEmpty());
    const TRun R = Calvoro({QStringLiteral("textform"), Path});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Out, QByteArray());
    // The inner arg puts the path into the message, the outer one puts the message after the
    // prefix: for a folder /tmp/d the line reads "calvoro: /tmp/d is not a regular file".
    EXPECT_EQ(QString::fromUtf8(R.Err), QStringLiteral("calvoro: %1\n").arg(QString::fromLatin1(GetParam().Message).arg(Path)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalvoroTextFormInput,
    testing::Values(
        // A FIFO no one writes to: an open that waited would never end.
        TNotReadCase{"Fifo",
                     [](const QTemporaryDir& Dir) {
                         const QString Path = Dir.filePath(QStringLiteral("form.dfm"));
                         return mkfifo(QFile::encodeName(Path).constData(), 0600) == 0 ? Path : QString();
                     },
                     "%1 is not a regular file"},
        // A device that never ends.
        TNotReadCase{"DevZero", [](const QTemporaryDir&) { return QStringLiteral("/dev/zero"); },
                     "%1 is not a regular file"},
        TNotReadCase{"Folder", [](const QTemporaryDir& Dir) { return Dir.path(); }, "%1 is not a regular file"},
        // Past 64 MB (a sparse file: nothing is written).
        TNotReadCase{"TooLarge",
                     [](const QTemporaryDir& Dir) {
                         const QString Path = Dir.filePath(QStringLiteral("big.dfm"));
                         QFile F(Path);
                         // 64 shifted left by 20 is 67108864 bytes; one more makes the smallest
                         // file that is over the limit.
                         return F.open(QIODevice::WriteOnly) && F.resize((qint64(64) << 20) + 1) ? Path : QString();
                     },
                     "Cannot read file '%1': the file is larger than 64 MB"},
        TNotReadCase{"Missing", [](const QTemporaryDir& Dir) { return Dir.filePath(QStringLiteral("none.dfm")); },
                     "Cannot read file '%1': No such file or directory"}),
    [](const auto& Info) { return std::string(Info.param.Title); });

// Real forms of the earlier platform come back as they were but for line
// ends (ours CR LF) and float digits; a line that differs holds the same value.
TEST(CalvoroTextForm, ReproducesRealForms)
{
    QString Dir;
    // The first folder that exists is taken; with neither there, the test is skipped, not failed.
    for (const QString& D : {QStringLiteral(CALVORO_SOURCE_DIR "/../shared/corpus/dfm"), QStringLiteral("/work/shared/corpus/dfm")})
        if (QDir(D).exists()) {
            Dir = D;
            break;
        }
    if (Dir.isEmpty())
        GTEST_SKIP() << "the corpus of real form files is not present";
    int Files = 0;
    for (QDirIterator It(Dir, {QStringLiteral("*.dfm")}, QDir::Files, QDirIterator::Subdirectories); It.hasNext();) {
        const QString Path = It.next();
        // Adds the path to each failure reported in this round of the loop.
        SCOPED_TRACE(Path.toStdString());
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        const QByteArray Original = F.readAll();
        const TRun R = Calvoro({QStringLiteral("textform"), Path});
        ASSERT_EQ(R.Status, 0) << R.Err.constData();
        // A single bare LF would make the second count larger than the first.
        EXPECT_EQ(R.Out.count("\r\n"), R.Out.count("\n")); // CR LF throughout
        // replace changes the array in place, so it works on a copy. Without the CRs, line ends no
        // longer count as differences.
        const QList<QByteArray> A = QByteArray(Original).replace("\r", "").split('\n');
        const QList<QByteArray> B = QByteArray(R.Out).replace("\r", "").split('\n');
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(A.size(), B.size());
        for (qsizetype I = 0; I < A.size(); ++I) {
            if (A[I] != B[I]) {
                // Each differing line is wrapped in a small object and parsed, so the values are
                // compared and not their spelling: 1.500 and 1.5 pass, 1.5 and 1.6 do not.
                EXPECT_TRUE(TTextForm::Read("object X: T\n" + A[I] + "\nend") == TTextForm::Read("object X: T\n" + B[I] + "\nend"))
                    << A[I].constData() << " / " << B[I].constData();
            }
        }
        ++Files;
    }
    // A corpus folder without any form would otherwise pass with nothing compared.
    EXPECT_GT(Files, 0);
}

TEST(CalvoroShow, ListsSectionsWithTheQuery)
{
    // The second parameter has neither a data type nor a parameter type, and the last object has a
    // class but no name; both must still be listed.
    const QByteArray File = "TORVANE RESOURCE START\r\nTheReport\r\nobject QuickRepTmpl: TQuickRep\r\nend\r\n"
                            "TORVANE RESOURCE END\r\n"
                            "TORVANE RESOURCE START\r\nTheQuery\r\nobject QueryTest: TQuery\r\n"
                            "  SQL.Strings = (\r\n    'SELECT * FROM \"Clienti.DB\"'\r\n    'WHERE Judet = :Judet')\r\n"
                            "  ParamData = <\r\n    item\r\n      DataType = ftString\r\n      Name = 'Judet'\r\n"
                            "      ParamType = ptInput\r\n    end\r\n    item\r\n      Name = 'X'\r\n    end>\r\n"
                            "end\r\nTORVANE RESOURCE END\r\n"
                            "TORVANE RESOURCE START\r\nSummTotal\r\nobject TQRDBCalc\r\nend\r\nTORVANE RESOURCE END\r\n";
    QTemporaryDir Dir;
    const QString Path = WriteFile(Dir, QStringLiteral("r.rpt"), File);
    const TRun R = Calvoro({QStringLiteral("show"), Path});
    EXPECT_EQ(R.Status, 0) << R.Err.constData();
    // Each heading is the section's title with the object's class; the object names QuickRepTmpl
    // and QueryTest do not appear. Parameter X shows ftUnknown and no brackets, as its item gives
    // no types.
    EXPECT_EQ(R.Out, QByteArray("TheReport: TQuickRep\n"
                                "TheQuery: TQuery\n"
                                "  SQL:\n"
                                "    SELECT * FROM \"Clienti.DB\"\n"
                                "    WHERE Judet = :Judet\n"
                                "  Params:\n"
                                "    Judet: ftString (ptInput)\n"
                                "    X: ftUnknown\n"
                                "SummTotal: TQRDBCalc\n"));
}

TEST(CalvoroShow, MissingFileIsAnErrorAndIsNotCreated)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("none.rpt"));
    const TRun R = Calvoro({QStringLiteral("show"), Path});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(QString::fromUtf8(R.Err), QStringLiteral("calvoro: '%1' does not exist\n").arg(Path));
    // Showing a definition must not create one at a mistyped path.
    EXPECT_FALSE(QFile::exists(Path));
}

struct TQuietCase {
    const char* Name;
    QStringList Args; // "%1" stands for a temporary folder
};

class CalvoroStart : public ::testing::TestWithParam<TQuietCase> {};

// On a console login no runtime folder is set; a run must not greet its
// user with a warning about it.
TEST_P(CalvoroStart, SaysNothingOfAMissingRuntimeFolder)
{
    QTemporaryDir Dir;
    QStringList Args = GetParam().Args;
    // Done when the test runs, as the folder does not exist yet when the cases are listed.
    // Arguments without the mark stay as they are.
    Args.replaceInStrings(QStringLiteral("%1"), Dir.path());
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is kept, so the missing folder is the only difference from a
    // normal run.
    Env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess P;
    P.setProcessEnvironment(Env);
    P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"), Args);
    ASSERT_TRUE(P.waitForFinished(60000));
    // Reading empties the buffer, so the text is kept for both checks below.
    const QByteArray Err = P.readAllStandardError();
    EXPECT_EQ(P.exitCode(), 0) << Err.toStdString();
    // Any output on standard error fails the test, not just a warning about the folder.
    EXPECT_EQ(Err, QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalvoroStart,
    ::testing::Values(TQuietCase{"Help", {"--help"}},
                      // the run command makes a GUI application
                      TQuietCase{"RunHelp", {"run", "--help"}},
                      TQuietCase{"SmallRun",
                                 {"run", CALVORO_BINARY_DIR "/examples/reports/Lista_Clienti.rpt", "--data",
                                  CALVORO_BINARY_DIR "/examples/data", "-o", "%1/l.csv", "--no-write-back"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace

namespace {

// "run --preview" where no window can be shown says so at once: nothing is
// read, nothing written, nothing waits for a window nobody sees.
struct TNoDisplayCase {
    const char* Name;
    const char* Platform; // QT_QPA_PLATFORM; empty: unset
    const char* Display;  // DISPLAY; empty: unset
    const char* Errors;
};

class CalvoroPreview : public ::testing::TestWithParam<TNoDisplayCase> {};

TEST_P(CalvoroPreview, WithoutADisplaySaysSoAndTouchesNothing)
{
    const TNoDisplayCase& C = GetParam();
    QTemporaryDir Dir;
    const QString Def = Dir.filePath(QStringLiteral("l.rpt"));
    // Works on a copy, so a run that did write to its definition would not alter the shared
    // example.
    ASSERT_TRUE(QFile::copy(QStringLiteral(CALVORO_BINARY_DIR "/examples/reports/Lista_Clienti.rpt"), Def));
    // Called on the spot, so Before can be const and the file is closed again before the program
    // starts.
    const QByteArray Before = [&] {
        QFile F(Def);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }();
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // Cleared first, so the display of the machine running the tests does not decide the result.
    // WAYLAND_DISPLAY is not set again in either case.
    for (const char* Name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        Env.remove(QLatin1String(Name));
    // Tests the first character: an empty text leaves the variable unset, which differs from
    // setting it to an empty value.
    if (*C.Platform)
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(C.Platform));
    if (*C.Display)
        Env.insert(QStringLiteral("DISPLAY"), QLatin1String(C.Display));
    QProcess P;
    P.setProcessEnvironment(Env);
    P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"),
            {QStringLiteral("run"), Def, QStringLiteral("--data"), QStringLiteral(CALVORO_BINARY_DIR "/examples/data"),
             QStringLiteral("--preview")});
    // A program that opened the window and waited for it to be closed would fail here after 60
    // seconds.
    ASSERT_TRUE(P.waitForFinished(60000));
    EXPECT_EQ(P.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(P.readAllStandardError()), QString::fromUtf8(C.Errors));
    EXPECT_EQ(P.readAllStandardOutput(), QByteArray());
    QFile F(Def);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), Before);
}

// The first case has no display at all. The second sets DISPLAY, so the refusal has to come from
// the platform's name, and the message says which of the two it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalvoroPreview,
    ::testing::Values(
        TNoDisplayCase{"NoDisplay", "", "",
                       "calvoro: --preview opens a window and needs a display: none is set (DISPLAY); write the "
                       "report with -o FILE.pdf instead\n"},
        // A display, but a platform that draws nowhere.
        TNoDisplayCase{"OffscreenPlatform", "offscreen", ":0",
                       "calvoro: --preview opens a window and needs a display: the Qt platform 'offscreen' shows "
                       "none; write the report with -o FILE.pdf instead\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
