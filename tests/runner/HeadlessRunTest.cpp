// "calvoro run" in process: a definition written by the test, run over a
// Paradox data directory into PDF, HTML and CSV, with the write-back.
#include "TDefinitionWriter.h"
#include "TRunnerFixture.h"

#include "runner/THeadlessRun.h"

#include "platform/db/TSqlConnection.h"
#include "platform/printer/TPrinter.h"
#include "platform/reportout/TQRPreview.h"

#include "support/QtPrinters.h"
#include "support/TBytes.h"

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Frames one section as the definition file stores it. Text must bring its own final line break,
// or the end marker would be glued to its last line.
QByteArray SectionBytes(const QByteArray& Name, const QByteArray& Text)
{
    return "TORVANE RESOURCE START\r\n" + Name + "\r\n" + Text + "TORVANE RESOURCE END\r\n";
}

// Identifies the file on disk, so that a test can tell an untouched file from a new one renamed
// into its place with equal bytes. stat follows links, and a path that cannot be read gives 0.
ino_t Inode(const QString& Path)
{
    struct stat St {};
    return ::stat(QFile::encodeName(Path).constData(), &St) == 0 ? St.st_ino : 0;
}

// Lists the sections in the order the persistence manager holds them after reading the file.
QStringList SectionNames(const QString& Path)
{
    TPersistenceManager M(Path);
    QStringList Names;
    for (const ObjectHolder& H : M.Holders())
        Names.append(H.Name);
    return Names;
}

// Answers both parameters of the fixture's definition. The date form is the one with the year
// first, and the start of 2024 leaves out the Cluj record of 2023.
const QStringList Values = {"-p", "Judet=Cluj", "-p", "De_La=2024-01-01"};

// Gives each test a fresh folder holding the Clienti table and a working definition r.rpt, then
// runs the whole command in process. The folder serves both as the data directory and as the place
// for outputs.
class HeadlessRun : public TRunnerFixture {
protected:
    void SetUp() override
    {
        // The base must be set up first: it provides what the lines below use or reset.
        TRunnerFixture::SetUp();
        Database.reset(); // the run connects its own
        WriteClienti();
        File = Path(QStringLiteral("r.rpt"));
        TDefinition D;
        D.Sql = QStringLiteral("SELECT Nume, Suma, Data FROM Clienti WHERE Judet = :Judet AND Data >= :De_La");
        D.Params = {{ftString, QStringLiteral("Judet")}, {ftDate, QStringLiteral("De_La")}};
        // One header line for each of the three selected fields.
        D.Lines = {50, 300, 450};
        D.SummaryDescr = QStringLiteral("Total:");
        // The total on Suma is stored as a section of its own, SummSuma, which the marker test
        // further down looks for.
        D.Totals = {QStringLiteral("Suma")};
        D.Write(File);
    }
    // Puts the usual definition and data directory in front of the arguments. Tests that need
    // another definition, or leave out the data directory, call RunArgs instead.
    int Run(const QStringList& Extra)
    {
        return RunArgs(QStringList{File, QStringLiteral("--data"), Dir.path()} + Extra);
    }
    int RunArgs(const QStringList& Args)
    {
        // Several tests run more than once, and each run must be judged by its own messages, so
        // the texts of the run before are dropped.
        Output.clear();
        Errors.clear();
        QTextStream Out(&Output), Err(&Errors);
        return RunReportHeadless(Args, Out, Err);
    }
    QString File;
    QString Output, Errors;
};

// Returns an empty list when the file cannot be opened, so a missing output fails the caller's
// content checks. Only \n is cut away, so a file with \r\n line ends keeps the \r on each line.
QStringList Lines(const QString& Path)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(F.readAll()).split(QStringLiteral("\n"));
}

TEST_F(HeadlessRun, MakesPdfHtmlAndCsvAndWritesBack)
{
    const QStringList P = {"-p", "Judet=Cluj", "-p", "De_La=2024-01-01"};
    ASSERT_EQ(Run(P + QStringList{"-o", Path("a.csv"), "--no-write-back"}), 0);
    const QByteArray Untouched = FileBytes(File);
    ASSERT_EQ(Run(P + QStringList{"-o", Path("a.html"), "--no-write-back"}), 0);
    EXPECT_EQ(FileBytes(File), Untouched);
    // The one run here with the write-back. It comes last because it changes the definition, which
    // the HTML run above must leave byte for byte as it was.
    ASSERT_EQ(Run(P + QStringList{"-o", Path("a.pdf"), "--landscape"}), 0);

    const QString Csv = Lines(Path("a.csv")).join(QLatin1Char('\n'));
    // The date was passed as 2024-01-01 but is printed in the runner's own form, so the value went
    // through a real date and was not copied as text.
    EXPECT_TRUE(Csv.contains(QStringLiteral("Judet Cluj,  De_La 01/01/2024,  "))) << Csv.toStdString();
    EXPECT_TRUE(Csv.contains(QStringLiteral("Ana"))); // Cluj, 31/01/2024
    EXPECT_FALSE(Csv.contains(QStringLiteral("Carmen"))); // Cluj, but 2023
    EXPECT_FALSE(Csv.contains(QStringLiteral("Bogdan"))); // Alba
    EXPECT_TRUE(Csv.contains(QStringLiteral("1.234,50")));
    EXPECT_TRUE(Csv.contains(QStringLiteral("31/01/2024")));
    EXPECT_TRUE(Csv.contains(QStringLiteral("Total:")));
    EXPECT_TRUE(FileBytes(Path("a.html")).contains("Ana"));
    EXPECT_TRUE(FileBytes(Path("a.pdf")).startsWith("%PDF"));

    // The definition now keeps the landscape orientation and the values.
    const auto Report = ReadSection<TQuickRep>(File, QStringLiteral("TheReport"));
    // Read back from the file, not from the run's objects, so the checks see what the next run
    // would load.
    const auto Query = ReadSection<TQuery>(File, QStringLiteral("TheQuery"));
    ASSERT_TRUE(Report && Query);
    EXPECT_EQ(Report->Page.Orientation(), poLandscape);
    EXPECT_EQ(Query->Params().ParamByName(QStringLiteral("Judet")).Value().toString(), QStringLiteral("Cluj"));
}

// The prompts are answered from -p; the window is the user's, through the
// service that was there before the run.
TEST_F(HeadlessRun, PreviewShowsTheReportInTheWindowAndWritesBack)
{
    QStringList Texts;
    // The handler must be registered before Run, which does not return until the window is closed.
    // The cast below relies on the class name given here.
    Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& F) {
        auto& P = static_cast<TQRPreview&>(F);
        // All pages are made before the texts are collected; otherwise a name could seem absent
        // only because its page had not been laid out yet.
        P.MakeAllPages();
        for (const TQRPage& Page : P.Pages())
            for (const TQRPageText& T : Page.Texts)
                Texts.append(T.Text);
        // Closing the window lets Run go on to the write-back that is checked at the end.
        QTest::mouseClick(P.findChild<QAbstractButton*>(QStringLiteral("CloseBtn")), Qt::LeftButton);
    });
    ASSERT_EQ(Run(Values + QStringList{"--preview", "--landscape"}), 0) << Errors.toStdString();
    Script.Verify();
    EXPECT_EQ(Output, QString());
    EXPECT_EQ(Errors, QString());
    EXPECT_TRUE(Texts.contains(QStringLiteral("Ana"))) << Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(Texts.contains(QStringLiteral("Carmen")));
    EXPECT_TRUE(Texts.contains(QStringLiteral("Total:")));
    const auto Report = ReadSection<TQuickRep>(File, QStringLiteral("TheReport"));
    ASSERT_TRUE(Report);
    EXPECT_EQ(Report->Page.Orientation(), poLandscape);
}

TEST_F(HeadlessRun, NamesTheFilesWritten)
{
    // The date is given with the day first this time, so both accepted forms are covered by runs
    // that succeed. A run that writes a file prints the file's path and a line break on its
    // output.
    ASSERT_EQ(Run({"-p", "Judet=Cluj", "-p", "De_La=01/01/2023", "-o", Path("c.png"), "--no-write-back"}), 0);
    EXPECT_EQ(Output, Path("c.png") + QLatin1Char('\n'));
    EXPECT_EQ(Errors, QString());
    EXPECT_TRUE(FileBytes(Path("c.png")).startsWith("\x89PNG"));
}

// One run that must fail, with the exact text it leaves on the error stream.
struct TFailCase {
    const char* Label;
    QStringList Args;   // after FILE --data DIR
    const char* Errors; // "%1" stands for the test's folder
    int Status;
};

class HeadlessRunFails : public HeadlessRun, public ::testing::WithParamInterface<TFailCase> {};

TEST_P(HeadlessRunFails, SaysWhyOnStderrAndMakesNoFile)
{
    const TFailCase& C = GetParam();
    QStringList Args = C.Args;
    // Arguments and expected messages both hold %1 for the folder, as its path is known only while
    // the test runs. Here it is filled in for the arguments, below for the message.
    Args.replaceInStrings(QStringLiteral("%1"), Dir.path());
    const QByteArray Before = FileBytes(File);
    EXPECT_EQ(Run(Args), C.Status);
    EXPECT_EQ(Errors, QString::fromUtf8(C.Errors).arg(Dir.path()));
    EXPECT_EQ(Output, QString());
    EXPECT_FALSE(QFile::exists(Path("b.csv")));
    EXPECT_FALSE(QFile::exists(Path("b.txt")));
    // Only the runs told not to write back promise an unchanged definition, so the others are not
    // compared.
    if (C.Args.contains(QStringLiteral("--no-write-back"))) {
        EXPECT_EQ(FileBytes(File), Before);
    }
}

// One missing value is named with its own -p form, while several are gathered in one message. An
// unknown parameter is reported but does not stop the run: its case goes on to the second line,
// which comes from the empty result, since no record is from Iasi.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessRunFails,
    ::testing::Values(
        TFailCase{"NoValues", {"-o", "%1/b.csv"},
                  "calvoro: the report's parameters Judet, De_La have no value: pass each as -p NAME=VALUE (-p Judet=...)\n",
                  1},
        TFailCase{"OneMissing", {"-p", "Judet=Cluj", "-o", "%1/b.csv"},
                  "calvoro: the report's parameter De_La has no value: pass it as -p De_La=VALUE\n", 1},
        TFailCase{"NoDate", {"-p", "Judet=Cluj", "-p", "De_La=maine", "-o", "%1/b.csv"},
                  "calvoro: Valoare Incorecta!\ncalvoro: -p De_La=maine: not a date (give dd/MM/yyyy or yyyy-MM-dd)\n", 1},
        TFailCase{"NothingToList", {"-p", "Judet=Iasi", "-p", "De_La=01/01/2024", "-o", "%1/b.csv", "--no-write-back"},
                  "calvoro: Nimic de listat!\n", 1},
        // No window opens on a report without records.
        TFailCase{"NothingToPreview", {"-p", "Judet=Iasi", "-p", "De_La=01/01/2024", "--preview", "--no-write-back"},
                  "calvoro: Nimic de listat!\n", 1},
        TFailCase{"UnknownParameter",
                  {"-p", "Judet=Iasi", "-p", "De_La=01/01/2024", "-p", "Extra=1", "-o", "%1/b.csv", "--no-write-back"},
                  "calvoro: -p Extra: the report has no parameter of that name\ncalvoro: Nimic de listat!\n", 1},
        TFailCase{"UnknownKind", {"-p", "Judet=Cluj", "-p", "De_La=01/01/2024", "-o", "%1/b.txt", "--no-write-back"},
                  "calvoro: cannot write '%1/b.txt': the output's extension must be one of .pdf, .png, .qrp, "
                  ".html, .csv, .xlsx\n",
                  1}),
    [](const auto& Info) { return std::string(Info.param.Label); });

// An empty Errors text marks a run that must succeed; the expected status is derived from it.
struct TPrintCase {
    const char* Label;
    TPrinterKind Kind;
    bool HasOutput; // the printer's pages go to a file
    const char* Errors;
    const char* Output;
};

class HeadlessRunPrints : public HeadlessRun, public ::testing::WithParamInterface<TPrintCase> {};

// Replaces the program's printers with a single one called PDF, whatever its kind, and prints two
// copies on it.
TEST_P(HeadlessRunPrints, OnAPrinterThatMakesOutputOrSaysWhyNot)
{
    const TPrintCase& C = GetParam();
    TPrinterDescription D;
    D.Name = QStringLiteral("PDF");
    D.Kind = C.Kind;
    if (C.HasOutput)
        D.OutputFile = Path(QStringLiteral("printed.pdf"));
    // The printer object is shared by the whole process. The old one is kept and put back right
    // after the run, before the checks, so that later tests find it again.
    auto Old = SetPrinterObject(std::make_unique<TPrinter>(QList<TPrinterDescription>{D}));
    const int Status = Run({"-p", "Judet=Cluj", "-p", "De_La=2024-01-01", "--print", "--printer", "PDF", "--copies", "2",
                            "--no-write-back"});
    SetPrinterObject(std::move(Old));
    // The first character of the expected text decides: a message means status 1, an empty text
    // status 0.
    EXPECT_EQ(Status, C.Errors[0] ? 1 : 0);
    EXPECT_EQ(Errors, QString::fromUtf8(C.Errors));
    EXPECT_EQ(Output, QString::fromUtf8(C.Output));
    EXPECT_EQ(QFile::exists(Path(QStringLiteral("printed.pdf"))), C.HasOutput);
}

// The message quotes the printer's name and not its kind, which is why the Fake case also reads
// "PDF".
INSTANTIATE_TEST_SUITE_P(
    Printers, HeadlessRunPrints,
    ::testing::Values(
        // A printer of PDF files asks for its file, and nobody can answer.
        TPrintCase{"PdfWithoutFile", TPrinterKind::Pdf, false,
                   "calvoro: The printer \"PDF\" needs an output file: a run without a window cannot ask for one; "
                   "write the report with -o FILE.pdf\n",
                   ""},
        TPrintCase{"FakeWithoutFile", TPrinterKind::Fake, false,
                   "calvoro: The printer \"PDF\" needs an output file: a run without a window cannot ask for one; "
                   "write the report with -o FILE.pdf\n",
                   ""},
        TPrintCase{"PdfWithFile", TPrinterKind::Pdf, true, "", "printed on PDF (2 copies)\n"}),
    [](const auto& Info) { return std::string(Info.param.Label); });

TEST_F(HeadlessRun, StopsAStatementPastTheTimeoutAndMakesNoFile)
{
    TDefinition D;
    // The recursion has no end condition, so the count never finishes and only the time limit can
    // end the statement. This definition has no parameters and replaces the fixture's, so no -p
    // values are passed.
    D.Sql = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) AS N FROM c");
    D.Lines = {50};
    D.Write(File);
    const int Status = Run({"-o", Path("b.csv"), "--no-write-back", "--timeout", "1"});
    TSqlConnection::SetDefaultTimeLimit(0); // back to the setting for the tests after
    EXPECT_EQ(Status, 1);
    EXPECT_EQ(Errors.toStdString(), "calvoro: the report could not be run: Statement stopped: it ran longer than 1 s\n");
    EXPECT_FALSE(QFile::exists(Path("b.csv")));
}

TEST_F(HeadlessRun, BadArgumentsAndMissingFiles)
{
    // A definition or folder that does not exist gives status 1. Arguments that do not form a
    // valid command, as in the last run here, give 2 and add the usage text after the message.
    EXPECT_EQ(RunArgs({Path("lipsa.rpt"), "--data", Dir.path(), "-o", Path("b.csv")}), 1);
    EXPECT_EQ(Errors, QStringLiteral("calvoro: no definition file '%1'\n").arg(Path("lipsa.rpt")));
    EXPECT_FALSE(QFile::exists(Path("lipsa.rpt"))); // a mistyped name leaves no empty definition
    EXPECT_EQ(RunArgs({File, "--data", Path("lipsa"), "-o", Path("b.csv")}), 1);
    EXPECT_EQ(Errors, QStringLiteral("calvoro: no data directory '%1'\n").arg(Path("lipsa")));
    EXPECT_EQ(RunArgs({File, "-o", Path("b.csv")}), 2);
    EXPECT_TRUE(Errors.startsWith(QStringLiteral("calvoro: no data directory given (--data DIR)\nusage: calvoro run")));
}

// Files that hold no definition: the run says so and leaves them as they
// were, with the write-back and without.
struct TNotADefinition {
    const char* Label;
    std::function<QByteArray(const QString& Definition)> Bytes; // empty: the data folder's Clienti.DB itself
};

// Each case names a maker of bytes instead of the bytes themselves, because one of them is derived
// from the definition that SetUp writes.
class HeadlessRunNotADefinition : public HeadlessRun, public ::testing::WithParamInterface<TNotADefinition> {};

TEST_P(HeadlessRunNotADefinition, FailsAndLeavesTheFile)
{
    QString Target = Path(QStringLiteral("Clienti.DB"));
    // A case without a function is false here and keeps the Paradox table as the target. The Empty
    // case does have one, which returns no bytes, so it tests a file of length zero instead.
    if (GetParam().Bytes) {
        Target = Path(QStringLiteral("x.rpt"));
        WriteBytes(Target, GetParam().Bytes(File));
    }
    const QByteArray Before = FileBytes(Target);
    // The run with the write-back comes first. Since the bytes are compared after each run, damage
    // done by either one is reported under its own trace.
    for (const QStringList& Extra : {QStringList{}, QStringList{"--no-write-back"}}) {
        SCOPED_TRACE(Extra.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(RunArgs(QStringList{Target, "--data", Dir.path(), "-o", Path("b.csv")} + Extra), 1);
        EXPECT_EQ(Errors.toStdString(), QStringLiteral("calvoro: Probleme - Configurare Raport\ncalvoro: the report could not be run: "
                                         "'%1' holds no report definition section\n")
                              .arg(Target).toStdString());
        EXPECT_EQ(FileBytes(Target), Before);
        EXPECT_FALSE(QFile::exists(Path("b.csv")));
    }
}

// Makes the same 4096 bytes in every run, so a failure can be repeated. The multiplication wraps
// at 32 bits, and the top byte is taken because the low bits of such a generator repeat after few
// steps. From 4711 the first step gives 1749903380, whose top byte is 104.
QByteArray RandomBytes()
{
    QByteArray B;
    quint32 X = 4711;
    for (int I = 0; I < 4096; ++I) {
        X = X * 1103515245u + 12345u;
        B += char(X >> 24);
    }
    return B;
}

// A definition saved by an editor as UTF-16 ("Unicode"): its markers are not ours.
QByteArray Utf16(const QByteArray& Latin)
{
    // The byte-order mark of little-endian UTF-16. A zero byte after each character then completes
    // the code unit, so 'T' becomes 54 00 and the plain start marker no longer occurs in the file.
    QByteArray B("\xFF\xFE", 2);
    for (char C : Latin) {
        B += C;
        B += '\0';
    }
    return B;
}

// The texts and the PDF stand for files a user might pick by mistake; the UTF-16 case holds a good
// definition whose markers cannot be recognized byte by byte.
INSTANTIATE_TEST_SUITE_P(
    Files, HeadlessRunNotADefinition,
    ::testing::Values(
        TNotADefinition{"ParadoxTable", {}},
        TNotADefinition{"Pdf", [](const QString&) { return QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n"); }},
        TNotADefinition{"Text", [](const QString&) { return QByteArray("Raport lunar\r\nde trimis la contabilitate\r\n"); }},
        TNotADefinition{"Utf16Definition", [](const QString& D) { return Utf16(FileBytes(D)); }},
        TNotADefinition{"RandomBytes", [](const QString&) { return RandomBytes(); }},
        TNotADefinition{"Empty", [](const QString&) { return QByteArray(); }}),
    [](const auto& Info) { return std::string(Info.param.Label); });

// Markers an editor left a blank after, or a byte-order mark before, are
// markers: the write-back keeps every section.
TEST_F(HeadlessRun, WriteBackKeepsSectionsBehindBlankedMarkersAndAByteOrderMark)
{
    QByteArray Bytes = FileBytes(File);
    // Makes sure the replacement below finds its text; without a match the test would run on an
    // unchanged marker and prove nothing.
    ASSERT_TRUE(Bytes.contains("TORVANE RESOURCE START\r\nSummSuma\r\n"));
    Bytes.replace("TORVANE RESOURCE START\r\nSummSuma\r\n", "TORVANE RESOURCE START \r\nSummSuma\r\n");
    // The three bytes are the UTF-8 byte-order mark, which puts the first start marker away from
    // the beginning of the file.
    WriteBytes(File, "\xEF\xBB\xBF" + Bytes);
    ASSERT_EQ(Run(Values + QStringList{"-o", Path("a.csv")}), 0) << Errors.toStdString();
    EXPECT_EQ(Errors, QString());
    // SummSuma is the section behind the blanked marker and TheReport the one behind the mark:
    // both must survive, in their old order. The check after this one shows that the rewritten
    // file begins directly with a marker.
    EXPECT_EQ(SectionNames(File), (QStringList{"TheReport", "TheQuery", "TheGridHeader", "TheGridDetail",
                                               "TheSummaryDescr", "SummSuma"}));
    EXPECT_TRUE(FileBytes(File).startsWith("TORVANE RESOURCE START\r\nTheReport\r\n"));
}

// A file that a rewrite would lose something of is used as it is and not
// written; stderr says so.
struct TKeptCase {
    const char* Label;
    QByteArray Tail;     // added to the definition
    const char* Warning; // %1: the definition; %2: the line after the definition's last
    const char* Caption; // the totals caption the run prints
};

// These runs succeed with the write-back asked for, and still leave the definition alone.
class HeadlessRunKeepsTheFile : public HeadlessRun, public ::testing::WithParamInterface<TKeptCase> {};

TEST_P(HeadlessRunKeepsTheFile, RunsWithAWarning)
{
    const QByteArray Before = FileBytes(File) + GetParam().Tail;
    const int LineCount = int(FileBytes(File).count("\r\n"));
    WriteBytes(File, Before);
    const ino_t Node = Inode(File);
    ASSERT_EQ(Run(Values + QStringList{"-o", Path("a.csv")}), 0) << Errors.toStdString();
    EXPECT_EQ(Errors, QStringLiteral("calvoro: warning: ") + QString::fromUtf8(GetParam().Warning).arg(File).arg(LineCount + 1)
                          + QLatin1Char('\n'));
    EXPECT_TRUE(Lines(Path("a.csv")).join(QLatin1Char('\n')).contains(QLatin1String(GetParam().Caption)));
    EXPECT_EQ(FileBytes(File), Before);
    // Equal bytes alone would also fit a file rewritten with the same content; the same inode
    // shows that it was not replaced by a new one.
    EXPECT_EQ(Inode(File), Node);
}

// In the first case the printed caption must come from the added section, not from the "Total:" of
// the fixture. In the second the odd section is not used, so the fixture's caption stays.
INSTANTIATE_TEST_SUITE_P(
    Files, HeadlessRunKeepsTheFile,
    ::testing::Values(
        // The later copy wins, as the file format says.
        TKeptCase{"SectionTwice",
                  SectionBytes("TheSummaryDescr", "object EditSummLabel: TEdit\r\n  Text = 'Suma totala:'\r\nend\r\n"),
                  "'%1' holds the section 'TheSummaryDescr' more than once: the last copy is used, and the file is left "
                  "as it was",
                  "Suma totala:"},
        TKeptCase{"StartMarkerInOtherCase",
                  "torvane resource start\r\nSummNume\r\nobject QRDBCalc1: TQRDBCalc\r\nend\r\nTORVANE RESOURCE END\r\n",
                  "'%1', line %2 looks like a section start but is not one: the file is left as it was", "Total:"}),
    [](const auto& Info) { return std::string(Info.param.Label); });

// An output that is the definition or a table of the data folder, by its
// own name, another case of it, or a link, is refused before anything is
// read or written.
struct TOutputCase {
    const char* Label;
    const char* Output;     // %1: the test's folder (also the data folder)
    const char* LinkTarget; // the output is made a link to it; nullptr: no link
    const char* Errors;
};

// Runs with good values and the write-back on, so the output path is the only reason to refuse.
class HeadlessRunRefusesOutput : public HeadlessRun, public ::testing::WithParamInterface<TOutputCase> {};

TEST_P(HeadlessRunRefusesOutput, OverTheDefinitionOrATable)
{
    const TOutputCase& C = GetParam();
    // This local name hides the fixture's Output, which is why the captured text is read through
    // this-> below.
    const QString Output = QString::fromUtf8(C.Output).arg(Dir.path());
    if (C.LinkTarget) {
        ASSERT_TRUE(QFile::link(QString::fromUtf8(C.LinkTarget).arg(Dir.path()), Output));
    }
    const QByteArray Definition = FileBytes(File);
    const QByteArray Table = FileBytes(Path("Clienti.DB"));
    // Taken after the link is made, so the link belongs to the expected state. The System filter
    // also lists links whose target does not exist, as in the case of the index that is not there
    // yet.
    const QStringList Before = QDir(Dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(Run(Values + QStringList{"-o", Output}), 1);
    EXPECT_EQ(Errors, QString::fromUtf8(C.Errors).arg(Dir.path()));
    EXPECT_EQ(this->Output, QString());
    EXPECT_EQ(FileBytes(File), Definition);
    EXPECT_EQ(FileBytes(Path("Clienti.DB")), Table);
    // The same names as before mean that the refused run left neither an output nor a helper file,
    // and that no index appeared through the link.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), Before);
}

// The message quotes the output path as it was typed but the definition by its own path, so a path
// with a dot in it or a link is still traced to the file it would overwrite. The link to
// Clienti.PX has a relative target, which is resolved from the folder holding the link.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessRunRefusesOutput,
    ::testing::Values(
        TOutputCase{"TheDefinition", "%1/r.rpt", nullptr,
                    "calvoro: cannot write '%1/r.rpt': it is the report definition '%1/r.rpt'\n"},
        TOutputCase{"TheDefinitionByAnotherPath", "%1/./r.rpt", nullptr,
                    "calvoro: cannot write '%1/./r.rpt': it is the report definition '%1/r.rpt'\n"},
        TOutputCase{"LinkToTheDefinition", "%1/l.csv", "%1/r.rpt",
                    "calvoro: cannot write '%1/l.csv': it is the report definition '%1/r.rpt'\n"},
        TOutputCase{"ATableInAnotherCase", "%1/clienti.db", nullptr,
                    "calvoro: cannot write '%1/clienti.db': it is a table of the data folder '%1'\n"},
        TOutputCase{"LinkToATable", "%1/t.csv", "%1/Clienti.DB",
                    "calvoro: cannot write '%1/t.csv': it is a table of the data folder '%1'\n"},
        TOutputCase{"LinkToAnIndexNotThereYet", "%1/i.csv", "Clienti.PX",
                    "calvoro: cannot write '%1/i.csv': it is a table of the data folder '%1'\n"}),
    [](const auto& Info) { return std::string(Info.param.Label); });

// Without the write-back the definition is only read: a read-only file in a
// read-only folder runs, and the file is not replaced by a copy.
TEST_F(HeadlessRun, NoWriteBackOnlyReadsTheDefinition)
{
    // The definition gets a folder of its own because that folder is about to lose its write
    // permission, while the CSV must still be written to the test's folder.
    QTemporaryDir Defs;
    const QString ReadOnly = Defs.filePath(QStringLiteral("r.rpt"));
    ASSERT_TRUE(QFile::copy(File, ReadOnly));
    const QByteArray Before = FileBytes(ReadOnly);
    const ino_t Node = Inode(ReadOnly);
    ASSERT_EQ(::chmod(QFile::encodeName(ReadOnly).constData(), 0444), 0);
    // The folder's mode matters as much as the file's: creating, renaming or deleting an entry
    // needs write permission on the folder. It is set last, since the copy above still had to be
    // created there.
    ASSERT_EQ(::chmod(QFile::encodeName(Defs.path()).constData(), 0555), 0);
    // The status is kept and checked only after the folder is writable again, so that the
    // temporary folder can be removed when the test ends.
    const int Status = RunArgs(QStringList{ReadOnly, "--data", Dir.path()} + Values
                               + QStringList{"-o", Path("a.csv"), "--no-write-back"});
    ::chmod(QFile::encodeName(Defs.path()).constData(), 0755);
    EXPECT_EQ(Status, 0) << Errors.toStdString();
    EXPECT_EQ(Errors, QString());
    EXPECT_EQ(FileBytes(ReadOnly), Before);
    EXPECT_EQ(Inode(ReadOnly), Node);
    // The definition is the only entry, so no copy or helper file was left beside it.
    EXPECT_EQ(QDir(Defs.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"r.rpt"});
}

// A definition that is a device or a FIFO is refused at once, not read
// without end or waited on.
TEST_F(HeadlessRun, DefinitionThatIsNoRegularFileIsRefused)
{
    const QString Fifo = Path(QStringLiteral("fifo.rpt"));
    const QString Zero = Path(QStringLiteral("zero.rpt"));
    // Nothing ever writes to this FIFO, so an ordinary open for reading would wait forever.
    // Reading the link to /dev/zero would never reach an end. A run that stops refusing them would
    // hang here rather than fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Zero));
    for (const QString& Definition : {Fifo, Zero}) {
        SCOPED_TRACE(Definition.toStdString());
        EXPECT_EQ(RunArgs(QStringList{Definition, "--data", Dir.path()} + Values + QStringList{"-o", Path("b.csv")}), 1);
        EXPECT_EQ(Errors, QStringLiteral("calvoro: %1 is not a regular file\n").arg(Definition));
        EXPECT_FALSE(QFile::exists(Path("b.csv")));
    }
    // The link itself must still be there, not a regular file put in its place.
    EXPECT_TRUE(QFileInfo(Zero).isSymLink());
}

} // namespace
