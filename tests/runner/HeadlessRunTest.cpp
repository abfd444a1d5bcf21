// "calvoro run" in process: a definition written by the test, run over a
// Paradox data directory into PDF, HTML and CSV, with the write-back.
#include "TDefinitionWriter.h"
#include "TRunnerFixture.h"

#include "runner/THeadlessRun.h"

#include "platform/db/TSqlConnection.h"

#include <QFile>

namespace {

class HeadlessRun : public TRunnerFixture {
protected:
    void SetUp() override
    {
        TRunnerFixture::SetUp();
        Database.reset(); // the run connects its own
        WriteClienti();
        File = Path(QStringLiteral("r.rpt"));
        TDefinition D;
        D.Sql = QStringLiteral("SELECT Nume, Suma, Data FROM Clienti WHERE Judet = :Judet AND Data >= :De_La");
        D.Params = {{ftString, QStringLiteral("Judet")}, {ftDate, QStringLiteral("De_La")}};
        D.Lines = {50, 300, 450};
        D.SummaryDescr = QStringLiteral("Total:");
        D.Totals = {QStringLiteral("Suma")};
        D.Write(File);
    }
    int Run(const QStringList& Extra)
    {
        return RunArgs(QStringList{File, QStringLiteral("--data"), Dir.path()} + Extra);
    }
    int RunArgs(const QStringList& Args)
    {
        Output.clear();
        Errors.clear();
        QTextStream Out(&Output), Err(&Errors);
        return RunReportHeadless(Args, Out, Err);
    }
    QString File;
    QString Output, Errors;
};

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
    ASSERT_EQ(Run(P + QStringList{"-o", Path("a.pdf"), "--landscape"}), 0);

    const QString Csv = Lines(Path("a.csv")).join(QLatin1Char('\n'));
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
    const auto Query = ReadSection<TQuery>(File, QStringLiteral("TheQuery"));
    ASSERT_TRUE(Report && Query);
    EXPECT_EQ(Report->Page.Orientation(), poLandscape);
    EXPECT_EQ(Query->Params().ParamByName(QStringLiteral("Judet")).Value().toString(), QStringLiteral("Cluj"));
}

TEST_F(HeadlessRun, NamesTheFilesWritten)
{
    ASSERT_EQ(Run({"-p", "Judet=Cluj", "-p", "De_La=01/01/2023", "-o", Path("c.png"), "--no-write-back"}), 0);
    EXPECT_EQ(Output, Path("c.png") + QLatin1Char('\n'));
    EXPECT_EQ(Errors, QString());
    EXPECT_TRUE(FileBytes(Path("c.png")).startsWith("\x89PNG"));
}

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
    Args.replaceInStrings(QStringLiteral("%1"), Dir.path());
    const QByteArray Before = FileBytes(File);
    EXPECT_EQ(Run(Args), C.Status);
    EXPECT_EQ(Errors, QString::fromUtf8(C.Errors).arg(Dir.path()));
    EXPECT_EQ(Output, QString());
    EXPECT_FALSE(QFile::exists(Path("b.csv")));
    EXPECT_FALSE(QFile::exists(Path("b.txt")));
    if (C.Args.contains(QStringLiteral("--no-write-back"))) {
        EXPECT_EQ(FileBytes(File), Before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessRunFails,
    ::testing::Values(
        TFailCase{"NoValues", {"-o", "%1/b.csv"},
                  "calvoro: the report's parameters Judet, De_La have no value: pass each as -p NAME=VALUE (-p Judet=...)\n",
                  1},
        TFailCase{"OneMissing", {"-p", "Judet=Cluj", "-o", "%1/b.csv"},
                  "calvoro: the report's parameter De_La has no value: pass it as -p De_La=VALUE\n", 1},
        TFailCase{"NoDate", {"-p", "Judet=Cluj", "-p", "De_La=maine", "-o", "%1/b.csv"},
                  "calvoro: -p De_La=maine: not a date (give dd/MM/yyyy or yyyy-MM-dd)\n", 1},
        TFailCase{"NothingToList", {"-p", "Judet=Iasi", "-p", "De_La=01/01/2024", "-o", "%1/b.csv", "--no-write-back"},
                  "calvoro: Nimic de listat!\n", 1},
        TFailCase{"UnknownParameter",
                  {"-p", "Judet=Iasi", "-p", "De_La=01/01/2024", "-p", "Extra=1", "-o", "%1/b.csv", "--no-write-back"},
                  "calvoro: -p Extra: the report has no parameter of that name\ncalvoro: Nimic de listat!\n", 1},
        TFailCase{"UnknownKind", {"-p", "Judet=Cluj", "-p", "De_La=01/01/2024", "-o", "%1/b.txt", "--no-write-back"},
                  "calvoro: cannot write '%1/b.txt': the output's extension must be one of .pdf, .png, .qrp, "
                  ".html, .csv\n",
                  1}),
    [](const auto& Info) { return std::string(Info.param.Label); });

TEST_F(HeadlessRun, StopsAStatementPastTheTimeoutAndMakesNoFile)
{
    TDefinition D;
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
    EXPECT_EQ(RunArgs({Path("lipsa.rpt"), "--data", Dir.path(), "-o", Path("b.csv")}), 1);
    EXPECT_EQ(Errors, QStringLiteral("calvoro: no definition file '%1'\n").arg(Path("lipsa.rpt")));
    EXPECT_FALSE(QFile::exists(Path("lipsa.rpt"))); // a mistyped name leaves no empty definition
    EXPECT_EQ(RunArgs({File, "--data", Path("lipsa"), "-o", Path("b.csv")}), 1);
    EXPECT_EQ(Errors, QStringLiteral("calvoro: no data directory '%1'\n").arg(Path("lipsa")));
    EXPECT_EQ(RunArgs({File, "-o", Path("b.csv")}), 2);
    EXPECT_TRUE(Errors.startsWith(QStringLiteral("calvoro: no data directory given (--data DIR)\nusage: calvoro run")));
}

} // namespace
