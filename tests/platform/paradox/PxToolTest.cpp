// `calvoro table`: structure, CSV and errors, through the built program.
#include "PxTestUtil.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

struct TRun {
    int Status;
    QString Out;
    QString Err;
};

TRun RunTable(const QStringList& Args)
{
    QProcess P;
    P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"), QStringList{QStringLiteral("table")} + Args);
    P.waitForFinished(30000);
    return {P.exitCode(), QString::fromUtf8(P.readAllStandardOutput()), QString::fromUtf8(P.readAllStandardError())};
}

class CalvoroTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPath = FDir.filePath(QStringLiteral("Facturi.DB"));
        PxWriteTable(FPath,
                     PxTable({PxField(QStringLiteral("Nr_Factura"), TPxFieldType::AutoInc),
                              PxField(QStringLiteral("Client"), TPxFieldType::Alpha, 30),
                              PxField(QStringLiteral("Data"), TPxFieldType::Date),
                              PxField(QStringLiteral("Valoare"), TPxFieldType::Money),
                              PxField(QStringLiteral("Achitat"), TPxFieldType::Logical),
                              PxField(QStringLiteral("Ora"), TPxFieldType::Time),
                              PxField(QStringLiteral("Nota"), TPxFieldType::Memo, 20)},
                             1),
                     {{1, QStringLiteral("Şantierul \"Nord\", Iaşi"), QDate(2024, 3, 5), 1234.5, true, QTime(9, 30), QStringLiteral("rând 1\nrând 2")},
                      {2, QStringLiteral("Ţesătoria"), QVariant(), 0.1 + 0.2, false, QVariant(), QVariant()}});
    }
    QTemporaryDir FDir;
    QString FPath;
};

TEST_F(CalvoroTable, PrintsTheStructure)
{
    const TRun R = RunTable({FPath});
    EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_EQ(R.Out, QStringLiteral("Table: %1\n"
                                    "File version: 7.0\n"
                                    "Code page: 1250\n"
                                    "Sort order: ascii\n"
                                    "Records: 2\n"
                                    "Record size: 71\n"
                                    "Block size: 4096\n"
                                    "Key fields: Nr_Factura\n"
                                    "Fields: 7\n"
                                    "  #  Name                       Type              Size\n"
                                    "  1  Nr_Factura                 + autoincrement   4  key\n"
                                    "  2  Client                     A alpha           30\n"
                                    "  3  Data                       D date            4\n"
                                    "  4  Valoare                    $ money           8\n"
                                    "  5  Achitat                    L logical         1\n"
                                    "  6  Ora                        T time            4\n"
                                    "  7  Nota                       M memo            20\n")
                         .arg(QDir::toNativeSeparators(FPath)));
}

TEST_F(CalvoroTable, PrintsRecordsAsCsv)
{
    const TRun R = RunTable({FPath, QStringLiteral("--csv")});
    EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_EQ(R.Out, QStringLiteral("Nr_Factura,Client,Data,Valoare,Achitat,Ora,Nota\r\n"
                                    "1,\"Şantierul \"\"Nord\"\", Iaşi\",2024-03-05,1234.5,true,09:30:00,\"rând 1\nrând 2\"\r\n"
                                    "2,Ţesătoria,,0.30000000000000004,false,,\r\n"));
}

// Protected tables of another program: no password asked, the records as
// they are (the first dump beside encrypted.db shows three of its four).
struct TProtectedCsv {
    const char* Label;
    const char* File; // in the corpus folder of protected tables
    const char* Csv;
};

void PrintTo(const TProtectedCsv& C, std::ostream* Os) { *Os << C.Label; }

class CalvoroTableProtected : public ::testing::TestWithParam<TProtectedCsv> {};

TEST_P(CalvoroTableProtected, PrintsTheRecordsAsCsv)
{
    const QString Corpus = PxCorpusDir();
    if (Corpus.isEmpty())
        GTEST_SKIP() << "the corpus of Paradox tables is not on this machine";
    const QString Path = Corpus + QStringLiteral("/leonhad__paradoxdriver/src__test__resources__encrypt/") + QLatin1String(GetParam().File);
    const TRun R = RunTable({Path, QStringLiteral("--csv")});
    EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_EQ(R.Out, QString::fromUtf8(GetParam().Csv));
}

INSTANTIATE_TEST_SUITE_P(
    PxCodec, CalvoroTableProtected,
    ::testing::Values(
        // 5.0, its code at 0x5C
        TProtectedCsv{"Version50", "encrypted.db", "Id,Text\r\n1,Value 1\r\n2,Value 2\r\n3,Value 3\r\n4,Last one\r\n"},
        // 3.5, its code at 0x25
        TProtectedCsv{"Version35", "encrypted35.db", "A,B\r\n1,Test 1\r\n2,Test2\r\n"}),
    [](const ::testing::TestParamInfo<TProtectedCsv>& I) { return std::string(I.param.Label); });

TEST(CalvoroTableProtectedMemo, PrintsTheMemosWhole)
{
    const QString Corpus = PxCorpusDir();
    if (Corpus.isEmpty())
        GTEST_SKIP() << "the corpus of Paradox tables is not on this machine";
    const TRun R = RunTable({Corpus + QStringLiteral("/leonhad__paradoxdriver/src__test__resources__encrypt/encryptedmemo.db"),
                             QStringLiteral("--csv")});
    EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_TRUE(R.Out.startsWith(QStringLiteral("TEXT\r\n\" The PARADOX File Structure ")));
    EXPECT_TRUE(R.Out.contains(QStringLiteral("\r\n\"(This is stale and you may wish to find a more up-to-date copy")));
    // the two memos, their quotes doubled, each quoted and ended
    EXPECT_EQ(R.Out.toUtf8().size(), 551198);
}

TEST_F(CalvoroTable, ExplainsItselfWithHelp)
{
    const TRun R = RunTable({QStringLiteral("--help")});
    EXPECT_EQ(R.Status, 0);
    EXPECT_TRUE(R.Out.startsWith(QStringLiteral("usage: calvoro table FILE.DB [--csv]\n")));
}

struct TNumberCase {
    double Value;
    const char* Text;
};

void PrintTo(const TNumberCase& C, std::ostream* Os) { *Os << C.Text; }

class CalvoroTableNumbers : public ::testing::TestWithParam<TNumberCase> {};

TEST_P(CalvoroTableNumbers, PrintTheShortestTextThatReadsBack)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Numere.DB"));
    PxWriteTable(Path, PxTable({PxField(QStringLiteral("N"), TPxFieldType::Number)}), {{GetParam().Value}});
    const TRun R = RunTable({Path, QStringLiteral("--csv")});
    EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_EQ(R.Out, QStringLiteral("N\r\n%1\r\n").arg(QLatin1String(GetParam().Text)));
    EXPECT_EQ(QString::fromLatin1(GetParam().Text).toDouble(), GetParam().Value);
}

INSTANTIATE_TEST_SUITE_P(
    PxCodec, CalvoroTableNumbers,
    ::testing::Values(TNumberCase{19.68503937007874, "19.68503937007874"}, // 16 digits: 15 would not read back
                      TNumberCase{0.1 + 0.2, "0.30000000000000004"},       // computed, with its binary noise
                      TNumberCase{1543.5, "1543.5"},                       // ordinary values as before
                      TNumberCase{200, "200"},                             // integers without a point
                      TNumberCase{-0.25, "-0.25"},
                      TNumberCase{1e16, "10000000000000000"},              // never an exponent
                      TNumberCase{1.5e-7, "0.00000015"}));

struct TToolError {
    const char* Label;
    QStringList Args; // %1 replaced by the temporary directory
    const char* Err;  // %1 likewise
};

void PrintTo(const TToolError& C, std::ostream* Os) { *Os << C.Label; }

class CalvoroTableErrors : public ::testing::TestWithParam<TToolError> {};

TEST_P(CalvoroTableErrors, GoToStderrWithStatusOne)
{
    QTemporaryDir Dir;
    WriteBytes(Dir.filePath(QStringLiteral("Rau.DB")), QByteArray(10, 'x'));
    // Special files under a table's name.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Dir.filePath(QStringLiteral("Zero.DB"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/status"), Dir.filePath(QStringLiteral("Proc.DB"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Dir.filePath(QStringLiteral("Fifo.DB"))).constData(), 0600), 0);
    QStringList Args;
    for (const QString& A : GetParam().Args)
        Args << QString(A).replace(QStringLiteral("%1"), Dir.path());
    const TRun R = RunTable(Args);
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Out, QString());
    EXPECT_TRUE(R.Err.startsWith(QString::fromUtf8(GetParam().Err).replace(QStringLiteral("%1"), Dir.path()))) << R.Err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    PxCodec, CalvoroTableErrors,
    ::testing::Values(
        TToolError{"NoFile", {}, "calvoro: table: no file given\n"},
        TToolError{"UnknownOption", {QStringLiteral("--xml")}, "calvoro: table: unknown option '--xml'\n"},
        TToolError{"Missing", {QStringLiteral("%1/Lipsa.DB")}, "calvoro: Cannot open table %1/Lipsa.DB: No such file or directory\n"},
        TToolError{"Corrupt", {QStringLiteral("%1/Rau.DB"), QStringLiteral("--csv")},
                   "calvoro: %1/Rau.DB is corrupt: the file is shorter than a table header (10 bytes)\n"},
        TToolError{"LinkToDevZero", {QStringLiteral("%1/Zero.DB"), QStringLiteral("--csv")}, "calvoro: %1/Zero.DB is not a regular file\n"},
        TToolError{"LinkToProcFile", {QStringLiteral("%1/Proc.DB")}, "calvoro: %1/Proc.DB is not a regular file\n"},
        TToolError{"Fifo", {QStringLiteral("%1/Fifo.DB")}, "calvoro: %1/Fifo.DB is not a regular file\n"}),
    [](const ::testing::TestParamInfo<TToolError>& I) { return std::string(I.param.Label); });

} // namespace
