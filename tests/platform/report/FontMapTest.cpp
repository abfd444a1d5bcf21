/*
 * Checks how Windows font names are mapped to installed families and how wide text comes out in
 * them. All tests share the one TQRFontMap instance, so those that look at notices clear them
 * first. Resolve returns the family, tells whether its metrics match and records a notice when
 * they do not; FontIndex gives the handle that TextWidth measures with.
 */
#include "platform/report/TQRFontMap.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

struct TFontCase {
    const char* Windows;
    const char* Family;
    bool SameMetrics;
};

class FontMap : public ::testing::TestWithParam<TFontCase> {};

TEST_P(FontMap, ResolvesWindowsFontsToInstalledOnes)
{
    TQRFontMap& Map = TQRFontMap::Instance();
    // Notices outlive a test because the map is shared; leftovers from an earlier case would break
    // the isEmpty check below.
    Map.ClearNotices();
    bool Same = false;
    EXPECT_EQ(Map.Resolve(QString::fromUtf8(GetParam().Windows), &Same).toStdString(), GetParam().Family);
    EXPECT_EQ(Same, GetParam().SameMetrics);
    // A replacement with the same metrics is silent; only one that changes text widths is noted.
    EXPECT_EQ(Map.Notices().isEmpty(), GetParam().SameMetrics);
}

// Case and the suffixes CE and Cyr do not matter for Arial. An unknown name still resolves, to
// Liberation Sans, but counts as a change of metrics.
INSTANTIATE_TEST_SUITE_P(Cases, FontMap, ::testing::Values(
    TFontCase{"Arial", "Liberation Sans", true},
    TFontCase{"arial ce", "Liberation Sans", true},
    TFontCase{"Arial Cyr", "Liberation Sans", true},
    TFontCase{"Times New Roman", "Liberation Serif", true},
    TFontCase{"Courier New", "Liberation Mono", true},
    TFontCase{"MS Sans Serif", "Liberation Sans", false},
    TFontCase{"Wingdings Nowhere", "Liberation Sans", false}));

TEST(FontMap, NotesEachReplacementOnceWithItsText)
{
    TQRFontMap& Map = TQRFontMap::Instance();
    Map.ClearNotices();
    Map.Resolve(QStringLiteral("MS Sans Serif"));
    Map.Resolve(QStringLiteral("MS Sans Serif"));
    Map.Resolve(QStringLiteral("Arial"));
    // Two lookups of the same font leave one notice, and Arial adds none because its metrics
    // match.
    ASSERT_EQ(Map.Notices().size(), 1);
    EXPECT_EQ(TQRFontMap::NoticeText(Map.Notices().first()),
              QStringLiteral("Fontul \"MS Sans Serif\" nu exista; s-a folosit \"Liberation Sans\", cu alte dimensiuni."));
}

TEST(FontMap, MeasuresLikeTheWindowsFontItStandsFor)
{
    TQRFontMap& Map = TQRFontMap::Instance();
    TFont Arial10; // Arial 10 pt
    const int F = Map.FontIndex(Arial10);
    // Arial 10 pt at 96 dpi: "0" is 7.42 pixels wide (1139/2048 em of 13.33 px).
    EXPECT_NEAR(Map.TextWidth(F, QStringLiteral("0000000000")), 74.2, 0.2);
    // Equal fonts share one index, while a change of style alone gets another.
    EXPECT_EQ(Map.FontIndex(Arial10), F);
    TFont Bold = Arial10;
    Bold.Style = fsBold;
    EXPECT_NE(Map.FontIndex(Bold), F);
}

// Runs of digits are measured without shaping: the width must be the very
// value the shaped text gives, in every font and size.
class FontMapDigits : public ::testing::TestWithParam<TFontCase> {};

// Only the Windows name of each case is used here; the other two fields are not read.
TEST_P(FontMapDigits, MeasureRunsOfDigitsExactlyAsShapedText)
{
    TQRFontMap& Map = TQRFontMap::Instance();
    for (int Size : {8, 10, 14}) {
        TFont Font;
        Font.Name = QString::fromUtf8(GetParam().Windows);
        Font.Size = Size;
        const int F = Map.FontIndex(Font);
        QFont Big = Map.MakeFont(Font);
        // At 96 dpi a size in points is Size * 4 / 3 pixels, often a fraction, which setPixelSize
        // cannot take. Size * 16 is twelve times that and whole: 10 pt is measured at 160 pixels
        // and divided by 12 gives 13.33.
        Big.setPixelSize(Size * 16); // as the map measures
        const QFontMetricsF Metrics(Big);
        // Repeated and mixed digits matter because shaping may kern a pair, so that "11" need not
        // be twice as wide as "1".
        for (const char* Digits : {"1", "7", "10", "11", "47", "100", "1234", "99999", "100000", "0123456789", "1111111"}) {
            const QString Text = QString::fromLatin1(Digits);
            // The comparison is exact, so the map has to reach the same double, not merely a close
            // one.
            EXPECT_EQ(Map.TextWidth(F, Text), Metrics.horizontalAdvance(Text) / 12) << Digits << " at " << Size;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontMapDigits, ::testing::Values(
    TFontCase{"Arial", "Liberation Sans", true},
    TFontCase{"Times New Roman", "Liberation Serif", true},
    TFontCase{"Courier New", "Liberation Mono", true}));

} // namespace
