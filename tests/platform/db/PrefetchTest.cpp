// A query reading ahead on its own thread gives the same cursor as one that
// fetches as it moves: the same rows in the same order, failures where the
// failing row would come, and the database usable meanwhile.
#include "support/DbFixture.h"
#include "support/ExpectError.h"

#include "platform/components/Exception.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace {

// More rows than the reading thread hands over in its first batches.
constexpr int BigRows = 6000;

class Prefetch : public DbFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        QList<TPxRecord> Records;
        for (int I = 1; I <= BigRows; ++I)
            Records.append({I, QStringLiteral("Rând %1").arg(I)});
        WritePx(Data() + "/Mare.DB", {PxField("Cod", TPxFieldType::Long), PxField("Nume", TPxFieldType::Alpha, 20)},
                Records, 1);
    }
    std::unique_ptr<TQuery> Big(const QString& AStatement)
    {
        auto Q = Query("CustomRepDB", {AStatement});
        Q->SetPrefetch(GetParam());
        return Q;
    }
};

TEST_P(Prefetch, GivesEveryRowInOrder)
{
    auto Q = Big("SELECT Cod, Nume FROM Mare ORDER BY Cod DESC");
    Q->Open();
    int Expected = BigRows;
    for (; !Q->Eof(); Q->Next(), --Expected) {
        ASSERT_EQ(Q->FieldByName("Cod")->AsInteger(), Expected);
        ASSERT_EQ(Q->FieldByName("Nume")->AsString(), QStringLiteral("Rând %1").arg(Expected));
    }
    EXPECT_EQ(Expected, 0);
    EXPECT_EQ(Q->RecordCount(), BigRows);
    Q->First();
    EXPECT_EQ(Q->FieldByName("Cod")->AsInteger(), BigRows);
}

TEST_P(Prefetch, CountsAndGoesLastWithoutMoving)
{
    auto Q = Big("SELECT Cod FROM Mare");
    Q->Open();
    EXPECT_EQ(Q->RecordCount(), BigRows);
    Q->Last();
    EXPECT_EQ(Q->FieldByName("Cod")->AsInteger(), BigRows);
}

TEST_P(Prefetch, ClosingMidwayAndOpeningAgain)
{
    auto Q = Big("SELECT Cod FROM Mare ORDER BY Cod");
    for (int Round = 0; Round < 3; ++Round) {
        Q->Open();
        Q->Next();
        EXPECT_EQ(Q->FieldByName("Cod")->AsInteger(), 2);
        Q->Close();
    }
    Q->Open();
    EXPECT_EQ(Q->RecordCount(), BigRows);
}

TEST_P(Prefetch, AFailureMidwayComesWhereItsRowWould)
{
    // abs() of the smallest integer fails with "integer overflow" when the
    // row is made; unsorted, rows are made as they are fetched (in the
    // file's order).
    auto Q = Big("SELECT Cod, CASE WHEN Cod < 5000 THEN Cod ELSE abs(-9223372036854775807 - 1) END AS V FROM Mare");
    Q->Open();
    int Seen = 1;
    const auto ReadToTheEnd = [&] {
        for (;;) {
            Q->Next();
            if (Q->Eof())
                break;
            ++Seen;
        }
    };
    EXPECT_ERROR(ReadToTheEnd(), EDatabaseError, QStringLiteral("Statement failed: integer overflow"));
    EXPECT_EQ(Seen, 4999);
    // The cursor stays on the last row made; nothing follows it.
    EXPECT_EQ(Q->FieldByName("Cod")->AsInteger(), 4999);
    Q->Next();
    EXPECT_TRUE(Q->Eof());
}

TEST_P(Prefetch, OtherQueriesRunWhileItReads)
{
    auto Reading = Big("SELECT A.Cod, B.Cod FROM Mare A, Mare B WHERE B.Cod = A.Cod ORDER BY A.Nume");
    Reading->Open();
    // Opened, read and closed while the first is still being fetched.
    for (int I = 0; I < 5; ++I) {
        auto Other = Query("CustomRepDB", {QStringLiteral("SELECT Nume FROM Clienti WHERE Cod = %1").arg(I + 1)});
        Other->Open();
        EXPECT_EQ(Other->RecordCount(), 1);
    }
    auto Wider = Query("CustomRepDB", {"SELECT COUNT(*) FROM Mare WHERE Nume LIKE 'Rând 1%'"});
    Wider->Open();
    EXPECT_EQ(Wider->Fields()[0]->AsInteger(), 1111);
    EXPECT_EQ(Reading->RecordCount(), BigRows);
}

TEST_P(Prefetch, GivesTheValuesFetchingAsItMovesGives)
{
    // Texts of every kind the rows pack (ASCII, empty, past the length kept
    // inline, other letters), nulls and numbers.
    const QString Statement = QStringLiteral(
        "SELECT Cod, Nume, '' AS Gol, NULL AS Nimic, "
        "CASE WHEN Cod % 3 = 0 THEN 'ăşţ ' || Cod ELSE 'abc ' || Cod END AS Mixt, "
        "CASE WHEN Cod % 500 = 0 THEN replace(hex(zeroblob(2500)), '00', 'xy') || Cod ELSE 'scurt' END AS Lung, "
        "Cod * 1.5 AS Real, Cod * 4294967296 AS Mare FROM Mare ORDER BY Cod");
    auto Ahead = Big(Statement);
    auto AsItMoves = Query("CustomRepDB", {Statement});
    Ahead->Open();
    AsItMoves->Open();
    int Rows = 0;
    for (; !AsItMoves->Eof(); AsItMoves->Next(), Ahead->Next(), ++Rows) {
        ASSERT_FALSE(Ahead->Eof());
        for (int F = 0; F < AsItMoves->Fields().Count(); ++F) {
            const QVariant Want = AsItMoves->Fields()[F]->Value();
            const QVariant Got = Ahead->Fields()[F]->Value();
            ASSERT_EQ(Got.typeId(), Want.typeId()) << "row " << Rows << ", field " << F;
            ASSERT_EQ(Got.isNull(), Want.isNull()) << "row " << Rows << ", field " << F;
            ASSERT_EQ(Got, Want) << "row " << Rows << ", field " << F;
        }
    }
    EXPECT_TRUE(Ahead->Eof());
    EXPECT_EQ(Rows, BigRows);
}

INSTANTIATE_TEST_SUITE_P(FetchingAsItMovesOrAhead, Prefetch, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& I) { return I.param ? "Ahead" : "AsItMoves"; });

} // namespace
