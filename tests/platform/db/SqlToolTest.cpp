// calvoro sql: the result as CSV, parameters, errors on stderr with status 1.
#include "support/DbFixture.h"

#include <QProcess>

#include <sys/resource.h>

namespace {

// Starts the built command line program as a child process with the sql subcommand and compares
// its exit status, output and error text with exact expected values. RunSql gathers these three
// into one value; the address space test starts its own process instead, because its limit has to
// be set inside the child. Two parameterized suites send single expressions and faulty command
// lines through RunSql. The fixture supplies the data directory that is passed with --data.
struct TRun {
    int Status;
    QByteArray Out;
    QByteArray Err;
};

// The arguments go to the program as a list, with no shell between, so quotes, spaces and :Min in
// a statement arrive unchanged. The wait of at most 30 seconds comes before the reading, so that
// the streams hold what the finished process wrote.
TRun RunSql(const QStringList& AArgs)
{
    QProcess P;
    P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"), QStringList{"sql"} + AArgs);
    P.waitForFinished(30000);
    return {P.exitCode(), P.readAllStandardOutput(), P.readAllStandardError()};
}

using SqlTool = DbFixture;

TEST_F(SqlTool, PrintsTheResultAsCsv)
{
    const TRun R = RunSql({"--data", Data(), "-p", "Min=100",
                           "SELECT DISTINCT Clienti.Nume AS Client, Facturi.Data, Facturi.Total, Facturi.Platita "
                           "FROM \"Clienti.DB\" Clienti, Facturi WHERE Clienti.Cod = Facturi.CodClient AND Facturi.Total > :Min"});
    EXPECT_EQ(R.Status, 0) << R.Err.constData();
    // The header takes the alias Client where one is given and otherwise the column name without
    // its table. Every line ends in CR LF, the last one too.
    EXPECT_EQ(QString::fromUtf8(R.Out), "Client,Data,Total,Platita\r\n"
                                        "Alfa Construct,2024-03-01,1500.5,true\r\n"
                                        "Alfa Construct,2024-03-15,200,false\r\n"
                                        "Beta Trans,2024-01-20,3000,false\r\n");
}

TEST_F(SqlTool, QuotesCellsThatHoldACommaOrAQuote)
{
    // "Adresa" in double quotes acts as a text value here. The cell with a comma is wrapped in
    // quotes, and a"b is wrapped with its inner quote doubled, giving "a""b".
    const TRun R = RunSql({"--data", Data(), "SELECT Data, 'a\"b' AS Q FROM Firm WHERE Field = \"Adresa\""});
    EXPECT_EQ(QString::fromUtf8(R.Out), "Data,Q\r\n\"Str. Lungă 1, Cluj\",\"a\"\"b\"\r\n");
}

struct TNumberCase {
    const char* Expression;
    const char* Text;
};

class SqlToolNumbers : public DbFixture, public ::testing::WithParamInterface<TNumberCase> {};

TEST_P(SqlToolNumbers, PrintTheShortestTextThatReadsBack)
{
    // The expression is pasted in as the single column N, so 100.0 * 2 must give the header N and
    // then 200. The statement reads no table, but the program still demands --data.
    const TRun R = RunSql({"--data", Data(), QStringLiteral("SELECT %1 AS N").arg(QLatin1String(GetParam().Expression))});
    EXPECT_EQ(R.Status, 0) << R.Err.constData();
    EXPECT_EQ(QString::fromUtf8(R.Out), QStringLiteral("N\r\n%1\r\n").arg(QLatin1String(GetParam().Text)));
}

INSTANTIATE_TEST_SUITE_P(
    Tool, SqlToolNumbers,
    ::testing::Values(TNumberCase{"19.68503937007874", "19.68503937007874"}, // every digit that reads back
                      TNumberCase{"0.1 + 0.2", "0.30000000000000004"},
                      TNumberCase{"1543.5", "1543.5"},                       // ordinary values as before
                      TNumberCase{"100.0 * 2", "200"},                       // a whole number without a point
                      TNumberCase{"1e16", "10000000000000000"},              // as calvoro table prints it: no exponent
                      TNumberCase{"1.5e-7", "0.00000015"}));

TEST_F(SqlTool, StopsAStatementPastTheTimeoutAndPrintsNothingOfIt)
{
    // Rows without end: none of them is printed.
    const TRun R = RunSql({"--data", Data(), "--timeout", "1",
                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c"});
    EXPECT_EQ(R.Status, 1);
    EXPECT_TRUE(R.Out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(R.Err), "calvoro: Statement stopped: it ran longer than 1 s\n");
}

#ifndef __SANITIZE_ADDRESS__ // the sanitizer needs more address space than that
TEST_F(SqlTool, AValueTooLargeToPrintIsAnErrorNotAnAbort)
{
    // With the address space held to 1.5 GB, SQLite makes the value of 400 MB
    // but its text (800 MB of hex, twice that as UTF-16) does not fit.
    QProcess P;
    // The modifier runs in the child between fork and exec, so the limit binds the program and not
    // the test process, and it survives the exec.
    P.setChildProcessModifier([] {
        const rlimit Limit{1536ull << 20, 1536ull << 20};
        setrlimit(RLIMIT_AS, &Limit);
    });
    P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"),
            {"sql", "--data", Data(), "SELECT randomblob(400000000) AS B"});
    P.waitForFinished(60000);
    // An abort would end the process by a signal and show as CrashExit; the exit code has a
    // meaning only after a normal exit.
    EXPECT_EQ(P.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(P.exitCode(), 1);
    EXPECT_TRUE(P.readAllStandardOutput().isEmpty());
    EXPECT_EQ(QString::fromUtf8(P.readAllStandardError()), "calvoro: not enough memory for the result of the statement\n");
}
#endif

struct TToolError {
    QStringList Args; // %1 stands for the data directory
    const char* Message;
};

class SqlToolErrors : public DbFixture, public ::testing::WithParamInterface<TToolError> {};

TEST_P(SqlToolErrors, GoToStderrWithStatusOne)
{
    // The parameter is const and shared, so the placeholder is replaced in a copy.
    QStringList Args = GetParam().Args;
    for (QString& A : Args)
        A.replace("%1", Data());
    const TRun R = RunSql(Args);
    EXPECT_EQ(R.Status, 1);
    EXPECT_TRUE(R.Out.isEmpty());
    // The message gets the same replacement as the arguments, since an error may name the
    // directory. Trimming drops the line end, so the table of cases can leave it out.
    EXPECT_EQ(QString::fromUtf8(R.Err).trimmed(), QString::fromUtf8(GetParam().Message).replace("%1", Data()));
}

INSTANTIATE_TEST_SUITE_P(
    Tool, SqlToolErrors,
    ::testing::Values(
        TToolError{{"SELECT 1"}, "calvoro: no data directory given (--data DIR)"},
        TToolError{{"--data", "%1"}, "calvoro: no statement given (see 'calvoro sql --help')"},
        TToolError{{"--data", "%1", "SELECT Nume FROM Clienti WHERE Cod = :Cod"},
                   "calvoro: no value for parameter 'Cod' (give -p Cod=VALUE)"},
        TToolError{{"--data", "%1", "-p", "X=1", "SELECT Nume FROM Clienti"},
                   "calvoro: the statement has no parameter 'X'"},
        TToolError{{"--data", "%1", "DELETE FROM Clienti"},
                   "calvoro: Statement not allowed: DELETE (only statements that read data can be run): not authorized"},
        TToolError{{"--data", "%1", "SELECT Nume FROM Lipsa"},
                   "calvoro: Table does not exist: \"Lipsa.DB\" (directory %1)"}));

} // namespace
