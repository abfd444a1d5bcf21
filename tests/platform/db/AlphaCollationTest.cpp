#include "platform/db/TAlphaCollation.h"

#include <gtest/gtest.h>

namespace {

struct TOrderCase {
    const char* A; // UTF-8, malformed bytes allowed
    const char* B;
    int Expected;  // -1, 0 or 1
};

class AlphaCollation : public ::testing::TestWithParam<TOrderCase> {};

int Sign(int V) { return V < 0 ? -1 : V > 0 ? 1 : 0; }

TEST_P(AlphaCollation, OrdersTextsThatShareTheirStart)
{
    const TOrderCase& C = GetParam();
    const int LenA = int(qstrlen(C.A)), LenB = int(qstrlen(C.B));
    EXPECT_EQ(Sign(TAlphaCollation::Compare(C.A, LenA, C.B, LenB)), C.Expected) << C.A << " / " << C.B;
    EXPECT_EQ(Sign(TAlphaCollation::Compare(C.B, LenB, C.A, LenA)), -C.Expected) << C.B << " / " << C.A;
}

INSTANTIATE_TEST_SUITE_P(Cases, AlphaCollation, ::testing::Values(
    TOrderCase{"SC Agromec SA", "SC Agromec SA", 0},
    TOrderCase{"", "", 0},
    TOrderCase{"Ia\xC5\x9F" "i", "Ia\xC8\x99" "i", 0},        // ş (cedilla) = ș (comma below)
    TOrderCase{"abc", "abd", -1},
    TOrderCase{"ab", "abc", -1},
    TOrderCase{"Abc", "abd", -1},                               // letters before case
    TOrderCase{"xAb", "xab", 1},                                // then upper case after lower
    TOrderCase{"x\xC4\x82", "x\xC4\x83", 1},                    // Ă / ă: one lead byte in common
    TOrderCase{"x\xC4\x83" "z", "x\xC3\xA2" "a", -1},           // ă < â
    TOrderCase{"x\xC4\x83", "xb", -1},                          // ă before b
    TOrderCase{"Mure\xC5\x9F", "Mure\xC5\x9E", -1},             // ş / Ş
    TOrderCase{"a\x83", "a\x84", -1},                           // malformed bytes stand for themselves
    TOrderCase{"a\xC4", "a\xC4\x83", 1},                        // a lead byte alone, then the letter
    TOrderCase{"\xC5\x9F" "a", "\xC5\x9F" "A", -1}));

} // namespace
