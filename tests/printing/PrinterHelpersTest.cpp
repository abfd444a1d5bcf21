/*
 * Checks page measurement, paper choice and font choice against fake printers. A test that needs a
 * special printer edits a TPrinterDescription, starting from PlainPrinter(), before it constructs
 * TFakePrinters, because the fake is built from the description as it then stands. The helpers
 * work on the printer that Printer() returns, so the tests pass them none. Tables of named cases
 * drive the parameterised tests, and single tests cover the rest.
 */
#include "TPrintingFixture.h"

#include "printing/PickFont.h"

#include "platform/components/Exception.h"
#include "platform/printer/TPrinterPaper.h"

namespace {

// --- GetPrintableArea --------------------------------------------------------

struct TAreaCase {
    // Becomes the end of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* Name;
    double LeftMM, TopMM, RightMM, BottomMM; // portrait strips of the printer
    TPrinterOrientation Orientation;
    // Expected strips as seen in the chosen orientation, then the size of the whole sheet: Width
    // and Height are not reduced by the strips.
    int Left, Top, Right, Bottom, Width, Height;
};

class PrintableArea : public testing::TestWithParam<TAreaCase> {};

TEST_P(PrintableArea, MeasuresTheCurrentDeviceContextInWholeMillimetres)
{
    const TAreaCase& C = GetParam();
    TPrinterDescription D = PlainPrinter();
    D.LeftMM = C.LeftMM;
    D.TopMM = C.TopMM;
    D.RightMM = C.RightMM;
    D.BottomMM = C.BottomMM;
    TFakePrinters Fake(D);
    Printer().SetOrientation(C.Orientation);
    // No case expects -1, so an output that the call leaves unwritten fails its check.
    int L = -1, T = -1, R = -1, B = -1, W = -1, H = -1;
    EXPECT_TRUE(GetPrintableArea(L, T, R, B, W, H));
    EXPECT_EQ(L, C.Left);
    EXPECT_EQ(T, C.Top);
    EXPECT_EQ(R, C.Right);
    EXPECT_EQ(B, C.Bottom);
    EXPECT_EQ(W, C.Width);
    EXPECT_EQ(H, C.Height);
}

// Half a millimetre is added before rounding: 6.35 mm is 75 pixels at 300 dpi, and 6.35 + 0.5 =
// 6.85 gives 7. In landscape the portrait strips 7, 5, 3, 9 read as 5, 3, 9, 7: left comes from
// top, top from right, right from bottom, bottom from left.
INSTANTIATE_TEST_SUITE_P(
    Strips, PrintableArea,
    testing::Values(
        // No strip: 0 + 0.5 rounds to the even 0, not up to 1.
        TAreaCase{"NoStripPortrait", 0, 0, 0, 0, poPortrait, 0, 0, 0, 0, 210, 297},
        TAreaCase{"NoStripLandscape", 0, 0, 0, 0, poLandscape, 0, 0, 0, 0, 297, 210},
        // 0.3 mm is 4 pixels at 300 dpi (0.34 mm): the next whole millimetre.
        TAreaCase{"TenthsOfAMillimetrePortrait", 0.3, 0.3, 0, 0, poPortrait, 1, 1, 0, 0, 210, 297},
        // A quarter turn: portrait left becomes bottom, top becomes left.
        TAreaCase{"TenthsOfAMillimetreLandscape", 0.3, 0.3, 0, 0, poLandscape, 1, 0, 0, 1, 297, 210},
        TAreaCase{"UnequalPortrait", 6.35, 4.233, 2.54, 8.467, poPortrait, 7, 5, 3, 9, 210, 297},
        TAreaCase{"UnequalLandscape", 6.35, 4.233, 2.54, 8.467, poLandscape, 5, 3, 9, 7, 297, 210}),
    [](const testing::TestParamInfo<TAreaCase>& I) { return std::string(I.param.Name); });

TEST(PrintableArea, FollowsThePaperSetOnThePrinter)
{
    TFakePrinters Fake(PlainPrinter());
    SetPaperSize(11); // A5
    int L, T, R, B, W, H;
    GetPrintableArea(L, T, R, B, W, H);
    EXPECT_EQ(W, 148);
    EXPECT_EQ(H, 210);
}

// --- GetPaperSize and SetPaperSize ---------------------------------------------

struct TPaperCase {
    const char* Name;
    bool HasSettings;
    quint32 Fields;
    // Code is what the settings block holds, Index what GetPaperSize returns for it. They agree
    // for A4 (9 and 9) but not for the fanfold paper (265 and 27).
    int Code;
    int Index;
};

class PaperSizeRead : public testing::TestWithParam<TPaperCase> {};

TEST_P(PaperSizeRead, TranslatesThePaperCodeOfTheSettingsBlock)
{
    const TPaperCase& C = GetParam();
    TPrinterDescription D = PlainPrinter();
    D.HasSettings = C.HasSettings;
    D.PaperCode = C.Code;
    TFakePrinters Fake(D);
    // Settings() is null on a printer without a settings block, so that case has no flags to set.
    if (TPrinterSettings* S = Printer().Settings())
        S->Fields = C.Fields;
    EXPECT_EQ(GetPaperSize(), C.Index);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PaperSizeRead,
    testing::Values(TPaperCase{"A4", true, DM_PAPERSIZE | DM_ORIENTATION, 9, 9},
                    TPaperCase{"Letter", true, DM_PAPERSIZE, 1, 1},
                    TPaperCase{"Fanfold210x12in", true, DM_PAPERSIZE, 265, 27},
                    TPaperCase{"Custom", true, DM_PAPERSIZE, 256, 32},
                    // A code the table lacks.
                    TPaperCase{"CodeNotInTheTable", true, DM_PAPERSIZE, 70, 0},
                    // The block does not flag its paper field.
                    TPaperCase{"NoPaperFlag", true, DM_ORIENTATION, 9, 0},
                    TPaperCase{"NoSettingsBlock", false, 0, 9, 0}),
    [](const testing::TestParamInfo<TPaperCase>& I) { return std::string(I.param.Name); });

class PaperSizeUnchanged : public testing::TestWithParam<int> {};

TEST_P(PaperSizeUnchanged, LeavesTheBlockAndTheDeviceContext)
{
    TFakePrinters Fake(PlainPrinter());
    TPrinter& P = Printer();
    // Makes block and context disagree, so that selecting the printer again would show: the width
    // would drop from A4's 2480 pixels to about 1748.
    P.Settings()->PaperSize = 11; // A5 in the block, not yet on the context
    const quint32 Fields = P.Settings()->Fields;
    const int Width = P.GetDeviceCaps(PHYSICALWIDTH);
    SetPaperSize(GetParam());
    EXPECT_EQ(P.Settings()->PaperSize, 11);
    EXPECT_EQ(P.Settings()->Fields, Fields);
    EXPECT_EQ(P.GetDeviceCaps(PHYSICALWIDTH), Width) << "the printer was not selected again";
}

// Index 32 can be read back for code 256 but not set. 33 and 255 lie past it.
INSTANTIATE_TEST_SUITE_P(Indexes, PaperSizeUnchanged,
                         testing::Values(0,   // Default
                                         32,  // Custom
                                         33, 255));

TEST(PaperSize, SetFlagsThePaperAloneAndRemakesTheDeviceContext)
{
    TFakePrinters Fake(PlainPrinter());
    TPrinter& P = Printer();
    SetPaperSize(27); // fanfold 210 mm x 12 in, code 265
    // An exact comparison: a further flag beside DM_PAPERSIZE would fail here.
    EXPECT_EQ(P.Settings()->Fields, DM_PAPERSIZE);
    EXPECT_EQ(P.Settings()->PaperSize, 265);
    EXPECT_EQ(P.GetDeviceCaps(PHYSICALHEIGHT), 3600); // 12 in at 300 dpi
    EXPECT_EQ(GetPaperSize(), 27);
}

TEST(PaperSize, SetOnAPrinterWithoutSettingsBlockDoesNothing)
{
    TPrinterDescription D = PlainPrinter();
    D.HasSettings = false;
    TFakePrinters Fake(D);
    SetPaperSize(11);
    EXPECT_EQ(Printer().GetDeviceCaps(PHYSICALWIDTH), 2480); // still A4
}

// --- PickPrinterFont -------------------------------------------------------------

struct TFontCase {
    const char* Name;
    int Dpi;
    QList<TPrinterFontInfo> Fonts;
    const char* Picked;
};

class PrinterFontPick : public testing::TestWithParam<TFontCase> {};

TEST_P(PrinterFontPick, ChoosesTheDeviceFontNearestTheWidth)
{
    const TFontCase& C = GetParam();
    TPrinterDescription D = PlainPrinter();
    // 170 dpi makes the target width for 17 characters per inch exactly 10 pixels, which keeps the
    // distances in those cases whole.
    D.DpiX = D.DpiY = C.Dpi;
    D.Fonts = C.Fonts;
    TFakePrinters Fake(D);
    EXPECT_EQ(PickPrinterFont(17), QString::fromUtf8(C.Picked));
}

TPrinterFontInfo Font(const char* AName, int AWidth, int AType = DEVICE_FONTTYPE)
{
    // The type comes before the width here, the reverse of the parameters. Both are int, so a swap
    // would compile.
    return {QString::fromUtf8(AName), AType, AWidth, 0, true};
}

// Against a target of 10, widths 8 and 12 are both 2 off, so the first stays; 9 is 1 off and
// replaces 12. The raster font counts because its type also carries the device bit.
INSTANTIATE_TEST_SUITE_P(
    Fonts, PrinterFontPick,
    testing::Values(
        // 300 / 17 = 17.6 pixels: the device font of 18 beats the one of 30;
        // the TrueType font of 18 is no device font.
        TFontCase{"NearestDeviceFont", 300, PlainPrinter().Fonts, "Draft 17cpi"},
        TFontCase{"TrueTypeIgnored", 300, {Font("Roman", 30), Font("Arial", 17, TRUETYPE_FONTTYPE)}, "Roman"},
        TFontCase{"RasterDeviceFontCounts", 300, {Font("Roman", 30), Font("Raster", 17, RASTER_FONTTYPE | DEVICE_FONTTYPE)}, "Raster"},
        TFontCase{"NoDeviceFonts", 300, {Font("Arial", 17, TRUETYPE_FONTTYPE)}, ""},
        TFontCase{"NoFonts", 300, {}, ""},
        // 170 / 17 = 10: a width of twice the target is no nearer than none.
        TFontCase{"TwiceTheTargetDoesNotQualify", 170, {Font("Wide", 20)}, ""},
        // Equal distances: the first in enumeration order stays.
        TFontCase{"FirstOfEqualDistance", 170, {Font("Narrow", 8), Font("Broad", 12)}, "Narrow"},
        TFontCase{"LaterStrictlyCloserWins", 170, {Font("Broad", 12), Font("Close", 9)}, "Close"},
        // An exact width ends the search.
        TFontCase{"ExactMatchStops", 170, {Font("Exact", 10), Font("AlsoExact", 10)}, "Exact"}),
    [](const testing::TestParamInfo<TFontCase>& I) { return std::string(I.param.Name); });

TEST(PrinterFontPickAbort, NoSettingsBlockAbortsSilently)
{
    TPrinterDescription D = PlainPrinter();
    D.HasSettings = false;
    TFakePrinters Fake(D);
    EXPECT_THROW(PickPrinterFont(17), EAbort);
}

TEST(MatchFontWidth, StopsOnlyOnAnExactWidth)
{
    TFontPickState S;
    S.TargetWidth = 10;
    // Nonzero asks for the next font, zero ends the search, and the state carries the best font
    // between calls. Width 12 is 2 off and is taken, the TrueType font of 10 is passed over, and
    // the device font of 10 is exact.
    EXPECT_NE(MatchFontWidth(Font("A", 12), DEVICE_FONTTYPE, S), 0);
    EXPECT_EQ(S.BestFaceName, QStringLiteral("A"));
    EXPECT_NE(MatchFontWidth(Font("T", 10), TRUETYPE_FONTTYPE, S), 0);
    EXPECT_EQ(S.BestFaceName, QStringLiteral("A"));
    EXPECT_EQ(MatchFontWidth(Font("B", 10), DEVICE_FONTTYPE, S), 0);
    EXPECT_EQ(S.BestFaceName, QStringLiteral("B"));
    EXPECT_EQ(S.BestWidth, 10);
}

} // namespace
