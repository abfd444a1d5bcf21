#include "runner/ColumnPlan.h"

#include "platform/components/Exception.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <climits>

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
        TSpanCase{"LastPastTheGrid", {0, 715}, 718, {{5, 705}, {720, -12}}},
        // Stored definitions may hold any int: sums are held to the int range.
        // a line at INT_MAX: its left stays INT_MAX, the width before it is exact
        TSpanCase{"LineAtIntMax", {0, INT_MAX}, 718, {{5, INT_MAX - 15}, {INT_MAX, 718 - INT_MAX - 10}}},
        // a line five short of INT_MAX reaches it exactly
        TSpanCase{"LineJustBelowIntMax", {INT_MAX - 5}, 718, {{INT_MAX, 718 - INT_MAX - 10}}},
        // from near INT_MIN to INT_MAX: the width would pass INT_MAX
        TSpanCase{"LinesFromIntMinToIntMax", {INT_MIN, INT_MAX}, 718, {{INT_MIN + 5, INT_MAX}, {INT_MAX, 718 - INT_MAX - 10}}},
        // a huge left before a small one: the width would pass INT_MIN
        TSpanCase{"HugeLeftThenSmall", {INT_MAX, 0}, 718, {{INT_MAX, INT_MIN}, {5, 703}}},
        // the last column of a huge left on a grid of INT_MIN width
        TSpanCase{"GridWidthIntMin", {INT_MAX}, INT_MIN, {{INT_MAX, INT_MIN}}},
        // a grid of INT_MAX width after a line at INT_MIN
        TSpanCase{"GridWidthIntMax", {INT_MIN}, INT_MAX, {{INT_MIN + 5, INT_MAX}}},
        // a negative grid width gives a negative width, exactly
        TSpanCase{"NegativeGridWidth", {50}, -100, {{55, -165}}}),
    [](const auto& Info) { return std::string(Info.param.Label); });

TEST(ColumnPlanLefts, AreLinePlusFiveAsText)
{
    EXPECT_EQ(ColumnLeftsFromLines({50, 150, 210}), (QStringList{"55", "155", "215"}));
    EXPECT_EQ(ColumnLeftsFromLines({-5}), (QStringList{"0"}));
    // held to the int range, so that the text reads back as an int
    EXPECT_EQ(ColumnLeftsFromLines({INT_MAX, INT_MAX - 4, INT_MIN}),
              (QStringList{"2147483647", "2147483647", "-2147483643"}));
    EXPECT_TRUE(ColumnLeftsFromLines({}).isEmpty());
}

TEST(ColumnPlanLefts, FewerLinesThanFieldsRaises)
{
    const QStringList Lefts = ColumnLeftsFromLines({50, 150});
    // the first column still fits: it needs lines 0 and 1 only
    EXPECT_EQ(ColumnSpan(Lefts, 0, 3, 718).Width, 90);
    EXPECT_ERROR(ColumnSpan(Lefts, 1, 3, 718), Exception, QStringLiteral("List index out of bounds (2)"));
}

} // namespace
