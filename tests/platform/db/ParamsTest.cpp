// Parameter lists: derived from a statement's tokens, the free list, assigning
// by name.
#include "support/DbFixture.h"
#include "support/ExpectError.h"

#include "platform/components/Exception.h"
#include "platform/db/TField.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"

namespace {

// Covers parameter lists at three levels: the names ParseNames finds in a statement, TParams and
// TParam used alone, and TQuery keeping its list in step with its SQL. The query tests set the SQL
// first, since this creates the parameters that ParamByName then finds, and give types and values
// before Open, where they are used.
struct TTokens {
    const char* Statement;
    QStringList Names;
};

class ParamTokens : public ::testing::TestWithParam<TTokens> {};

TEST_P(ParamTokens, OnceEachInOrderOfAppearance)
{
    EXPECT_EQ(TParams::ParseNames(QString::fromUtf8(GetParam().Statement)), GetParam().Names);
}

// Names are matched without regard to case and keep their first spelling: :B, :A and :b give B and
// A.
INSTANTIATE_TEST_SUITE_P(
    Statements, ParamTokens,
    ::testing::Values(TTokens{"SELECT * FROM T WHERE (T.A = :TBL_NAME)", {"TBL_NAME"}},
                      TTokens{"WHERE (A > :B) AND (C < :A) AND (NOT(D = :b))", {"B", "A"}},
                      // Quoted texts and comments hold no parameters.
                      TTokens{"WHERE A = \":X\" AND B = ':Y' AND C = :Z -- :W", {"Z"}},
                      TTokens{"WHERE T = \"10:30\" AND D = :Data", {"Data"}},
                      TTokens{"SELECT 1", {}}));

TEST(Params, FreeListCreateAddRemove)
{
    TParams L;
    L.CreateParam(ftString, "Nume", ptInput);
    L.CreateParam(ftFloat, "Total", ptInput);
    TParam P(ftDate, "Data", ptInput);
    L.AddParam(P);
    ASSERT_EQ(L.Count(), 3);
    // Removes "Total", so "Data" moves from index 2 to 1.
    L.RemoveParam(1);
    EXPECT_EQ(L.Count(), 2);
    EXPECT_EQ(L[1].Name(), "Data");
    EXPECT_EQ(L.ParamByName("nume").DataType(), ftString);
    EXPECT_ERROR(L.ParamByName("Total"), EDatabaseError, "Parameter 'Total' not found");
}

TEST(Params, AssignCopiesIntoNamesakesOnly)
{
    TParams Target;
    Target.CreateParam(ftUnknown, "A", ptUnknown);
    Target.CreateParam(ftUnknown, "B", ptUnknown);
    TParams Source;
    // CreateParam returns the new parameter, so its value can be set in the same statement. The
    // lower-case b is meant to match the target's B.
    Source.CreateParam(ftInteger, "b", ptInput).SetAsInteger(7);
    Source.CreateParam(ftString, "C", ptInput);
    Target.Assign(Source);
    // "C" has no namesake in the target and is not added, so the count stays at two.
    ASSERT_EQ(Target.Count(), 2);
    EXPECT_EQ(Target[0].DataType(), ftUnknown);
    EXPECT_EQ(Target[1].Name(), "B");
    EXPECT_EQ(Target[1].DataType(), ftInteger);
    EXPECT_EQ(Target[1].ParamType(), ptInput);
    EXPECT_EQ(Target[1].AsString(), "7");
}

TEST(Params, TypedSettersTypeAnUntypedParameter)
{
    TParam P(ftUnknown, "X", ptInput);
    P.SetAsString("abc");
    EXPECT_EQ(P.DataType(), ftString);
    TParam D(ftDate, "D", ptInput);
    D.SetAsString("01/02/2024"); // keeps its type
    EXPECT_EQ(D.DataType(), ftDate);
    // The text is read day first, so 01/02/2024 is the first of February.
    EXPECT_EQ(D.AsDateTime().date(), QDate(2024, 2, 1));
    EXPECT_EQ(D.AsString(), "01/02/2024");
    D.Clear();
    EXPECT_TRUE(D.IsNull());
}

using QueryParams = DbFixture;

TEST_F(QueryParams, ParamCheckRebuildsAndKeepsNamesakes)
{
    TQuery Q;
    Q.SetDatabaseName("CustomRepDB");
    Q.SetSQL({"SELECT Nume FROM Clienti WHERE Oras = :Oras"});
    Q.ParamByName("Oras").SetDataType(ftString);
    Q.ParamByName("Oras").SetAsString("Iaşi");
    // Changing the SQL rebuilds the list: Oras keeps its type and value, and Cod, though used
    // twice, is added once and untyped.
    Q.AddSQL("AND Cod > :Cod AND Cod < :Cod");
    ASSERT_EQ(Q.Params().Count(), 2);
    EXPECT_EQ(Q.Params()[0].AsString(), "Iaşi");
    EXPECT_EQ(Q.Params()[1].Name(), "Cod");
    EXPECT_EQ(Q.Params()[1].DataType(), ftUnknown);
    EXPECT_EQ(Q.Params()[1].ParamType(), ptUnknown);
    Q.SetParamCheck(false);
    Q.SetSQL({"SELECT Nume FROM Clienti WHERE Cod = :Other"});
    EXPECT_EQ(Q.Params().Count(), 2) << "without ParamCheck the list stays";
    // The list still holds Oras and Cod, so the statement's :Other finds no parameter when the
    // query opens.
    EXPECT_ERROR(Q.Open(), EDatabaseError, "Parameter 'Other' not found");
}

TEST_F(QueryParams, TypedWithoutValueGoesAsNull)
{
    TQuery Q;
    Q.SetDatabaseName("CustomRepDB");
    Q.SetSQL({"SELECT COUNT(*) AS N FROM Clienti WHERE :X IS NULL"});
    Q.ParamByName("X").SetDataType(ftInteger);
    Q.Open();
    // The condition does not depend on the row, so a null parameter counts every row of Clienti.
    EXPECT_EQ(Q.FieldByName("N")->AsInteger(), 5);
}

TEST_F(QueryParams, ValueThatDoesNotFitItsTypeFailsTheOpen)
{
    TQuery Q;
    Q.SetDatabaseName("CustomRepDB");
    Q.SetSQL({"SELECT Nume FROM Clienti WHERE Cod = :Cod"});
    Q.ParamByName("Cod").SetDataType(ftInteger);
    // Setting a text that is no integer is accepted here; the conversion fails only in Open, whose
    // message names the parameter.
    Q.ParamByName("Cod").SetValue("doi");
    EXPECT_ERROR(Q.Open(), EDatabaseError, "Parameter 'Cod': 'doi' is not a valid integer value");
}

} // namespace
