// "calvoro run" given -p values the runner cannot take: every kind of value
// is refused alike, with the runner's message and then what the value
// should be.
#include "TDefinitionWriter.h"
#include "TRunnerFixture.h"

#include "runner/THeadlessRun.h"

#include <QFile>

namespace {

struct TRefusedCase {
    const char* Label;
    TFieldType Type;
    const char* Value;
    const char* Hint; // after "-p P=<value>: "
};

class HeadlessRefusedValue : public TRunnerFixture, public ::testing::WithParamInterface<TRefusedCase> {
protected:
    void SetUp() override
    {
        TRunnerFixture::SetUp();
        Database.reset(); // the run connects its own
        WriteClienti();
    }
};

TEST_P(HeadlessRefusedValue, SaysValoareIncorectaThenTheFormOfTheValue)
{
    const TRefusedCase& C = GetParam();
    const QString File = Path(QStringLiteral("r.rpt"));
    TDefinition D;
    D.Sql = QStringLiteral("SELECT Nume FROM Clienti WHERE Judet = :Judet OR :P IS NULL");
    // a parameter answered first, so that the refused one is not the first prompt
    D.Params = {{ftString, QStringLiteral("Judet")}, {C.Type, QStringLiteral("P")}};
    D.Write(File);

    QString Output, Errors;
    QTextStream Out(&Output), Err(&Errors);
    const int Status = RunReportHeadless({File, QStringLiteral("--data"), Dir.path(), QStringLiteral("-p"),
                                          QStringLiteral("Judet=Cluj"), QStringLiteral("-p"),
                                          QStringLiteral("P=") + QString::fromUtf8(C.Value), QStringLiteral("-o"),
                                          Path(QStringLiteral("b.csv"))},
                                         Out, Err);
    EXPECT_EQ(Status, 1);
    const QString Hint = QString::fromUtf8(C.Hint).replace(QStringLiteral("%SEP"), FormatSettings().DecimalSeparator);
    EXPECT_EQ(Errors, QStringLiteral("calvoro: Valoare Incorecta!\ncalvoro: -p P=%1: %2\n").arg(QString::fromUtf8(C.Value), Hint));
    EXPECT_EQ(Output, QString());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("b.csv"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessRefusedValue,
    ::testing::Values(TRefusedCase{"IntegerWithALetter", ftInteger, "12a", "not an integer"},
                      // beyond 32 bits
                      TRefusedCase{"SmallintTooLarge", ftSmallint, "99999999999", "not an integer"},
                      TRefusedCase{"FloatOfWords", ftFloat, "doi", "not a number (give it with '%SEP' before the decimals)"},
                      TRefusedCase{"BooleanNotAWord", ftBoolean, "poate", "not a boolean (give True/False, Da/Nu or 1/0)"},
                      TRefusedCase{"DateOfWords", ftDate, "maine", "not a date (give dd/MM/yyyy or yyyy-MM-dd)"},
                      // a day that does not exist
                      TRefusedCase{"DateThatIsNoDay", ftDate, "31/02/2024", "not a date (give dd/MM/yyyy or yyyy-MM-dd)"},
                      // longer than the date box holds, and a date once cut to its size
                      TRefusedCase{"DateWithATail", ftDate, "01/01/2024x", "not a date (give dd/MM/yyyy or yyyy-MM-dd)"}),
    [](const auto& Info) { return std::string(Info.param.Label); });

} // namespace
