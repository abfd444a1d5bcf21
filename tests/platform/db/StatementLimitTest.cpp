// Statements without end: the time limit, the memory limit and Interrupt
// stop them, each with its own message, and the connection goes on.
#include "support/DbFixture.h"
#include "support/ExpectError.h"

#include "platform/components/Exception.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlConnection.h"

#include <thread>

namespace {

// Counting the rows of a table without end.
const char* const Endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";

// Gives the error text back instead of checking it, so that a caller can join its thread before
// comparing. A query that opens gives "opened", which matches no expected message; exceptions
// other than EDatabaseError pass through.
QString OpenFailure(TQuery& AQuery)
{
    try {
        AQuery.Open();
    } catch (const EDatabaseError& E) {
        return E.Message();
    }
    return QStringLiteral("opened");
}

// Serves two parameterized suites through the aliases TimeLimit and MemoryLimit, and the TEST_F
// tests below as well; those have no parameter and must not call GetParam.
class StatementLimits : public DbFixture, public ::testing::WithParamInterface<const char*> {
protected:
    TSqlConnection& Connection() { return FCustom->SqlConnection(); }
    // The connection still runs statements once one was stopped.
    void ExpectTheConnectionGoesOn()
    {
        // The limit a test has set is still in force here, so time or memory still charged for the
        // stopped statement could stop this one too. Clienti holds 5 records.
        auto Q = Query("CustomRepDB", {"SELECT count(*) FROM Clienti"});
        Q->Open();
        EXPECT_EQ(Rows(*Q), QStringList{"5"});
    }
};

using TimeLimit = StatementLimits;

TEST_P(TimeLimit, StopsAStatementThatRunsTooLong)
{
    Connection().SetTimeLimit(1);
    auto Q = Query("CustomRepDB", {QString::fromUtf8(GetParam())});
    EXPECT_EQ(OpenFailure(*Q), "Statement stopped: it ran longer than 1 s");
    EXPECT_FALSE(Q->Active());
    ExpectTheConnectionGoesOn();
}

// Both statements count, so no row comes out before the end and the limit has to act inside a
// single step. The join does have an end, but 5^14 is about 6.1 billion rows, far more than a
// second's work.
INSTANTIATE_TEST_SUITE_P(
    Statements, TimeLimit,
    ::testing::Values(Endless, // a recursive table without end
                      // a cross join of 5^14 rows
                      "SELECT count(*) FROM Clienti a, Clienti b, Clienti c, Clienti d, Clienti e, Clienti f, Clienti g, "
                      "Clienti h, Clienti i, Clienti j, Clienti k, Clienti l, Clienti m, Clienti n"));

using MemoryLimit = StatementLimits;

TEST_P(MemoryLimit, StopsAStatementThatNeedsTooMuch)
{
    Connection().SetMemoryLimit(64);
    auto Q = Query("CustomRepDB", {QString::fromUtf8(GetParam())});
    EXPECT_EQ(OpenFailure(*Q), "Statement stopped: it needs more than 64 MB of memory");
    EXPECT_FALSE(Q->Active());
    ExpectTheConnectionGoesOn();
}

// Each case builds its large value in another way and returns its length, so the result itself
// stays small. The last one turns 1,000,000 characters into 100 each, 100,000,000 in all.
INSTANTIATE_TEST_SUITE_P(
    Statements, MemoryLimit,
    ::testing::Values("SELECT length(printf('%.*c', 10000000, 'x') || printf('%.*c', 10000000, 'y'))",
                      "SELECT length(zeroblob(100000000))",
                      "SELECT length(randomblob(100000000))",
                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20) "
                      "SELECT length(group_concat(printf('%.*c', 1000000, 'x'))) FROM c",
                      "SELECT length(replace(printf('%.*c', 1000000, 'x'), 'x', printf('%.*c', 100, 'y')))"));

class HeldRecordsRead : public DbFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldRecordsRead, CountAgainstTheMemoryLimit)
{
    FCustom->SqlConnection().SetMemoryLimit(16);
    auto Q = Query("CustomRepDB", {"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                   "SELECT x, printf('%040d', x) FROM c"});
    Q->SetPrefetch(GetParam());
    Q->Open();
    // The open has to succeed; it is the read to the last record that fails, as the records pile
    // up. With at least 40 bytes of text in each, some 420,000 records are enough to pass 16 MB.
    EXPECT_ERROR(Q->Last(), EDatabaseError, "Statement stopped: it needs more than 16 MB of memory");
    Q->Close();
}

INSTANTIATE_TEST_SUITE_P(Statements, HeldRecordsRead, ::testing::Values(false, true),
                         [](const auto& I) { return I.param ? "ReadAhead" : "ReadOneByOne"; });

// Interrupt, from another thread, as soon as a statement is being stepped.
std::thread InterruptWhenStepping(TSqlConnection& AConnection, TQuery& AQuery)
{
    // The thread holds references to the connection and the query, so the caller must join it
    // while both still exist.
    return std::thread([&AConnection, &AQuery] {
        // Waiting for a step makes the interrupt meet a running statement. The loop has no other
        // way out, so the caller must go on to run a statement long enough to be seen.
        while (!AConnection.Stepping())
            std::this_thread::yield();
        AQuery.Interrupt();
    });
}

TEST_F(StatementLimits, InterruptCancelsTheOpen)
{
    auto Q = Query("CustomRepDB", {Endless});
    // Started before the open, because the open does not return until the interrupt has come.
    std::thread Cancel = InterruptWhenStepping(Connection(), *Q);
    const QString Failure = OpenFailure(*Q);
    // Joined before the checks: destroying a thread that is still joinable would end the whole
    // test program.
    Cancel.join();
    EXPECT_EQ(Failure, "Statement cancelled");
    EXPECT_FALSE(Q->Active());
    ExpectTheConnectionGoesOn();
}

TEST_F(StatementLimits, InterruptCancelsTheFetchingOfTheRecords)
{
    auto Q = Query("CustomRepDB", {"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c"});
    Q->Open();
    // Started after the open, so that the step it waits for belongs to the fetching done by Last.
    std::thread Cancel = InterruptWhenStepping(Connection(), *Q);
    EXPECT_ERROR(Q->Last(), EDatabaseError, "Statement cancelled");
    Cancel.join();
    Q->Close();
    ExpectTheConnectionGoesOn();
}

} // namespace
