#include "runner/ColumnPlan.h"

#include "platform/components/Exception.h"

#include <gtest/gtest.h>

namespace {

struct TSpanCase {
    const char* Label;
    QList<int> Lines;
    int GridWidth;
    QList<TColumnSpan> Expected; // one per field
};

class ColumnPlan : public ::testing::TestWithParam<TSpanCase> {};

TEST_P(ColumnPlan, LeftsAndWidthsFromTheHeaderLines)
{
    const TSpanCase& C = GetParam();
    const QStringList Lefts = ColumnLeftsFromLines(C.Lines);
    const int N = int(C.Expected.size());
    for (int I = 0; I < N; ++I) {
        const TColumnSpan Span = ColumnSpan(Lefts, I, N, C.GridWidth);
        EXPECT_EQ(Span.Left, C.Expected[I].Left) << "column " << I;
        EXPECT_EQ(Span.Width, C.Expected[I].Width) << "column " << I;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnPlan,
    ::testing::Values(
        // 155-55-10, 215-155-10, 718-215-10
        TSpanCase{"WorkedExample", {50, 150, 210}, 718, {{55, 90}, {155, 50}, {215, 493}}},
        // lines 10 apart leave exactly nothing between the two 5-pixel gaps
        TSpanCase{"TenApartGivesZero", {50, 60}, 718, {{55, 0}, {65, 643}}},
        // 9 apart is one pixel short
        TSpanCase{"NineApartGivesMinusOne", {50, 59}, 718, {{55, -1}, {64, 644}}},
        // a surplus line carries no column; the last field reaches to the grid's width
        TSpanCase{"SurplusLinesIgnored", {50, 150, 210}, 718, {{55, 90}, {155, 553}}},
        // a last line beyond the grid's width
        TSpanCase{"LastPastTheGrid", {0, 715}, 718, {{5, 705}, {720, -12}}}),
    [](const auto& Info) { return std::string(Info.param.Label); });

TEST(ColumnPlanLefts, AreLinePlusFiveAsText)
{
    EXPECT_EQ(ColumnLeftsFromLines({50, 150, 210}), (QStringList{"55", "155", "215"}));
    EXPECT_EQ(ColumnLeftsFromLines({-5}), (QStringList{"0"}));
    EXPECT_TRUE(ColumnLeftsFromLines({}).isEmpty());
}

TEST(ColumnPlanLefts, FewerLinesThanFieldsRaises)
{
    const QStringList Lefts = ColumnLeftsFromLines({50, 150});
    // the first column still fits: it needs lines 0 and 1 only
    EXPECT_EQ(ColumnSpan(Lefts, 0, 3, 718).Width, 90);
    try {
        ColumnSpan(Lefts, 1, 3, 718);
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("List index out of bounds (2)"));
    }
}

} // namespace
