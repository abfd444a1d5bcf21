// "calvoro run" in process: a definition written by the test, run over a
// Paradox data directory into PDF, HTML and CSV, with the write-back.
#include "TDefinitionWriter.h"
#include "TRunnerFixture.h"

#include "runner/THeadlessRun.h"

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
        return RunReportHeadless(QStringList{File, QStringLiteral("--data"), Dir.path()} + Extra);
    }
    QString File;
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

TEST_F(HeadlessRun, FailuresExitNonZeroAndMakeNoFile)
{
    EXPECT_EQ(Run({"-o", Path("b.csv")}), 1);                                              // no -p values
    EXPECT_EQ(Run({"-p", "Judet=Cluj", "-p", "De_La=mâine", "-o", Path("b.csv")}), 1);    // no date
    EXPECT_EQ(Run({"-p", "Judet=Iasi", "-p", "De_La=01/01/2024", "-o", Path("b.csv")}), 1); // Nimic de listat!
    EXPECT_EQ(Run({"-p", "Judet=Cluj", "-p", "De_La=01/01/2024", "-o", Path("b.txt")}), 1); // unknown kind
    EXPECT_FALSE(QFile::exists(Path("b.csv")));
    EXPECT_FALSE(QFile::exists(Path("b.txt")));
    EXPECT_EQ(RunReportHeadless({Path("lipsa.rpt"), "--data", Dir.path(), "-o", Path("b.csv")}), 1);
    EXPECT_FALSE(QFile::exists(Path("lipsa.rpt"))); // a mistyped name leaves no empty definition
    EXPECT_EQ(RunReportHeadless({File, "-o", Path("b.csv")}), 2);
}

} // namespace
