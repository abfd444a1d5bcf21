#include "platform/db/TAlphaCollation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

// Lookups by value find the texts Compare finds equal by their hash: the
// same bytes, and the Romanian letters with comma below or cedilla.
TEST(AlphaCollationHash, EqualTextsShareTheirEqualityHash)
{
    const std::pair<const char*, const char*> Equal[] = {
        {"SC Agromec SA", "SC Agromec SA"},
        {"", ""},
        {"Ia\xC5\x9F" "i", "Ia\xC8\x99" "i"},       // ş / ș
        {"\xC5\x9E" "tei", "\xC8\x98" "tei"},       // Ş / Ș
        {"Pia\xC5\xA3" "a", "Pia\xC8\x9B" "a"},     // ţ / ț
        {"\xC5\xA2" "ara", "\xC8\x9A" "ara"},       // Ţ / Ț
        {"a\x83", "a\x83"},                          // malformed bytes
    };
    for (const auto& [A, B] : Equal) {
        ASSERT_EQ(TAlphaCollation::Compare(A, int(qstrlen(A)), B, int(qstrlen(B))), 0) << A << " / " << B;
        EXPECT_EQ(TAlphaCollation::EqualityHash(A, int(qstrlen(A))), TAlphaCollation::EqualityHash(B, int(qstrlen(B))))
            << A << " / " << B;
    }
}

// Compare's shortcuts (a common start skipped, ASCII decided at the first
// primary difference) against the plain walk through the levels, on pairs
// of generated texts that share a start and then go on with characters
// that tie at one level or another.
struct TGeneratedCase {
    const char* Name;
    std::vector<const char*> Pieces; // UTF-8 characters (or bytes) to draw from
};

void PrintTo(const TGeneratedCase& C, std::ostream* Os) { *Os << C.Name; }

class AlphaCollationShortcuts : public ::testing::TestWithParam<TGeneratedCase> {};

TEST_P(AlphaCollationShortcuts, OrderAsTheFullComparison)
{
    const std::vector<const char*>& Pieces = GetParam().Pieces;
    std::mt19937 Random(20241222);
    std::uniform_int_distribution<size_t> Piece(0, Pieces.size() - 1);
    std::uniform_int_distribution<int> Length(0, 12);
    auto Text = [&](int N) {
        std::string S;
        for (int I = 0; I < N; ++I)
            S += Pieces[Piece(Random)];
        return S;
    };
    for (int Pair = 0; Pair < 20000; ++Pair) {
        const std::string Start = Text(Length(Random));
        const std::string A = Start + Text(Length(Random) / 3);
        const std::string B = Start + Text(Length(Random) / 3);
        const int Full = Sign(TAlphaCollation::CompareFull(A.data(), int(A.size()), B.data(), int(B.size())));
        ASSERT_EQ(Sign(TAlphaCollation::Compare(A.data(), int(A.size()), B.data(), int(B.size()))), Full)
            << A << " / " << B;
        ASSERT_EQ(Sign(TAlphaCollation::Compare(B.data(), int(B.size()), A.data(), int(A.size()))), -Full)
            << B << " / " << A;
        // Sort prefixes that differ order the texts as the comparison does.
        const quint64 Pa = TAlphaCollation::SortPrefix(A.data(), int(A.size()));
        const quint64 Pb = TAlphaCollation::SortPrefix(B.data(), int(B.size()));
        if (Pa != Pb) {
            ASSERT_EQ(Pa < Pb ? -1 : 1, Full) << A << " / " << B;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, AlphaCollationShortcuts, ::testing::Values(
    TGeneratedCase{"AsciiCaseTies", {"a", "A", "b", "B", "z", "Z", " ", "0", "9", ".", "-", "~", "\x7F"}},
    TGeneratedCase{"RomanianLetters",
                   {"a", "A", "\xC4\x83", "\xC4\x82", "\xC3\xA2", "\xC3\x82", "i", "I", "\xC3\xAE", "\xC3\x8E", "s",
                    "S", "\xC8\x99", "\xC8\x98", "\xC5\x9F", "\xC5\x9E", "t", "T", "\xC8\x9B", "\xC8\x9A", "\xC5\xA3",
                    "\xC5\xA2", "u", " "}},
    TGeneratedCase{"AccentsAndOtherScripts",
                   {"a", "A", "\xC3\xA1", "\xC3\x81", "e", "\xC3\xA9", "\xC3\x89", "o", "\xC3\xB6", "\xC5\x91", "n",
                    "\xC3\xB1", "y", "\xC3\xBF", "\xCE\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "1", " "}},
    TGeneratedCase{"MalformedBytes", {"a", "B", "\xC4", "\xC4\x83", "\x83", "\xE2\x82", "\xE2", "\xF0\x9F", "\xFF", "z"}}),
    [](const ::testing::TestParamInfo<TGeneratedCase>& I) { return std::string(I.param.Name); });

} // namespace
