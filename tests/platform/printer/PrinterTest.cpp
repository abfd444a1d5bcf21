/*
 * Checks the printer object, its paper codes and its description file against numbers worked out
 * by hand. Most printer tests build a TPrinter from the description made by Laser, sometimes
 * altered, change the settings block or the orientation, and read the outcome through
 * GetDeviceCaps. The block is edited in place through the pointer from Settings, and an edit
 * counts once the printer is selected again. The description file tests compare parsed fields or
 * whole error messages, and the last ones check where the shared printer object and the Qt backend
 * get their printers.
 */
#include "platform/components/Exception.h"
#include "platform/printer/TPrinter.h"
#include "platform/printer/TPrinterDescriptionFile.h"
#include "platform/printer/TPrinterPaper.h"
#include "support/ExpectError.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A 300 dpi laser on A4 with unequal strips, so that a quarter turn shows.
TPrinterDescription Laser()
{
    TPrinterDescription D;
    D.Name = QStringLiteral("Laser");
    D.Driver = QStringLiteral("PCL");
    D.Port = QStringLiteral("LPT1:");
    D.DpiX = D.DpiY = 300;
    // Strips are in millimetres and become pixels as mm / 25.4 * dpi: 6.35 / 25.4 * 300 = 75.
    D.LeftMM = 6.35; // 75 px
    D.TopMM = 4.233; // 50 px
    D.RightMM = 2.54; // 30 px
    D.BottomMM = 8.467; // 100 px
    D.PaperCode = 9;
    // Arial stands in the middle so that the enumeration test can stop there and show that the
    // third font is not reached.
    D.Fonts = {{QStringLiteral("Roman 10cpi"), DEVICE_FONTTYPE, 30, 0, true},
               {QStringLiteral("Arial"), TRUETYPE_FONTTYPE, 18, 0, false},
               {QStringLiteral("Draft 17cpi"), DEVICE_FONTTYPE, 18, 0, true}};
    return D;
}

// One row: the paper and orientation to select, then the expected caps in pixels. OffX and OffY
// are the left and top strips; HorzRes and VertRes are what remains of the sheet once both strips
// of that axis are taken off.
struct TCapsCase {
    TPrinterOrientation Orientation;
    int PaperCode;
    int Width, Height, OffX, OffY, HorzRes, VertRes;
};

class PrinterCaps : public testing::TestWithParam<TCapsCase> {};

TEST_P(PrinterCaps, FollowPaperAndOrientation)
{
    const TCapsCase& C = GetParam();
    TPrinter P({Laser()});
    P.Settings()->PaperSize = C.PaperCode;
    // Selecting the same index again looks idle, but it is what makes the new paper code count.
    // The orientation set next shows in the caps without another selection.
    P.SetPrinterIndex(P.PrinterIndex());
    P.SetOrientation(C.Orientation);
    EXPECT_EQ(P.GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_EQ(P.GetDeviceCaps(LOGPIXELSY), 300);
    EXPECT_EQ(P.GetDeviceCaps(PHYSICALWIDTH), C.Width);
    EXPECT_EQ(P.GetDeviceCaps(PHYSICALHEIGHT), C.Height);
    EXPECT_EQ(P.GetDeviceCaps(PHYSICALOFFSETX), C.OffX);
    EXPECT_EQ(P.GetDeviceCaps(PHYSICALOFFSETY), C.OffY);
    EXPECT_EQ(P.GetDeviceCaps(HORZRES), C.HorzRes);
    EXPECT_EQ(P.GetDeviceCaps(VERTRES), C.VertRes);
    EXPECT_EQ(P.Orientation(), C.Orientation);
}

// Sizes round to the nearest pixel: A4 is 210 x 297 mm, and 210 / 25.4 * 300 = 2480.3 gives 2480
// while 297 / 25.4 * 300 = 3507.9 gives 3508.
INSTANTIATE_TEST_SUITE_P(
    Laser, PrinterCaps,
    testing::Values(
        // A4 is 2480 x 3508 px at 300 dpi; strips 75, 50, 30, 100 px.
        TCapsCase{poPortrait, 9, 2480, 3508, 75, 50, 2480 - 75 - 30, 3508 - 50 - 100},
        // A quarter turn: top strip goes left, right goes on top, bottom goes
        // right, left goes to the bottom.
        TCapsCase{poLandscape, 9, 3508, 2480, 50, 30, 3508 - 50 - 100, 2480 - 30 - 75},
        // Letter, 8.5 x 11 in.
        TCapsCase{poPortrait, 1, 2550, 3300, 75, 50, 2550 - 105, 3300 - 150},
        TCapsCase{poLandscape, 1, 3300, 2550, 50, 30, 3300 - 150, 2550 - 105}));

TEST(Printer, PaperChangeInSettingsTakesEffectWhenSelectedAgain)
{
    TPrinter P({Laser()});
    TPrinterSettings* S = P.Settings();
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->PaperSize, 9);
    S->Fields = DM_PAPERSIZE;
    S->PaperSize = 11; // A5
    EXPECT_EQ(P.GetDeviceCaps(PHYSICALWIDTH), 2480) << "the old context holds until the printer is selected again";
    P.SetPrinterIndex(P.PrinterIndex());
    // A5 is 148 x 210 mm: 148 / 25.4 * 300 = 1748, and its height equals the width of A4.
    EXPECT_EQ(P.GetDeviceCaps(PHYSICALWIDTH), 1748);
    EXPECT_EQ(P.GetDeviceCaps(PHYSICALHEIGHT), 2480);
}

TEST(Printer, OrientationSetsTheSettingsBlock)
{
    TPrinter P({Laser()});
    P.SetOrientation(poLandscape);
    // SetOrientation must write both the value and its flag, as a block whose flag is missing does
    // not count as asking for an orientation.
    EXPECT_EQ(P.Settings()->Orientation, DMORIENT_LANDSCAPE);
    EXPECT_TRUE(P.Settings()->Fields & DM_ORIENTATION);
    // Selecting again with a block that no longer flags the orientation keeps it.
    P.Settings()->Fields = DM_PAPERSIZE;
    P.SetPrinterIndex(0);
    EXPECT_EQ(P.Orientation(), poLandscape);
}

TEST(Printer, NoSettingsBlock)
{
    TPrinterDescription D = Laser();
    // Without a block Settings gives null, so callers must test it; the caps then still follow the
    // paper in the description, here A4.
    D.HasSettings = false;
    TPrinter P({D});
    EXPECT_EQ(P.Settings(), nullptr);
    EXPECT_EQ(P.GetDeviceCaps(PHYSICALWIDTH), 2480);
}

TEST(Printer, UnknownPaperCodePrintsOnTheFirstPaperOfItsOwn)
{
    TPrinterDescription D = Laser();
    // The entry is code, width and height in millimetres. Code 71 is not listed, so the printer
    // falls back to 70: 100 / 25.4 * 300 = 1181 wide and 150 / 25.4 * 300 = 1771.7, so 1772, high.
    D.Papers = {{70, 100, 150}};
    D.PaperCode = 71;
    TPrinter P({D});
    EXPECT_EQ(P.GetDeviceCaps(PHYSICALWIDTH), 1181);
    P.Settings()->PaperSize = 70;
    P.SetPrinterIndex(0);
    EXPECT_EQ(P.GetDeviceCaps(PHYSICALHEIGHT), 1772);
}

TEST(Printer, SelectsByIndexAndRefusesOutOfRange)
{
    TPrinterDescription Other = Laser();
    Other.Name = QStringLiteral("Matrix");
    // A different resolution lets the caps tell which of the two printers is selected.
    Other.DpiX = 180;
    TPrinter P({Laser(), Other});
    EXPECT_EQ(P.Printers(), QStringList({QStringLiteral("Laser"), QStringLiteral("Matrix")}));
    P.SetPrinterIndex(1);
    EXPECT_EQ(P.GetDeviceCaps(LOGPIXELSX), 180);
    QString Device, Driver, Port;
    P.GetPrinter(Device, Driver, Port);
    EXPECT_EQ(Device, QStringLiteral("Matrix"));
    EXPECT_ERROR(P.SetPrinterIndex(2), EInOutError, QStringLiteral("Printer selected is not valid"));
    // The refused index must leave the earlier selection as it was.
    EXPECT_EQ(P.PrinterIndex(), 1);
}

TEST(Printer, InformationContextEnumeratesFontsInOrderUntilStopped)
{
    TPrinter P({Laser()});
    const auto Ic = P.CreateIC(QStringLiteral("PCL"), QStringLiteral("Laser"), QStringLiteral("LPT1:"));
    EXPECT_EQ(Ic->GetDeviceCaps(LOGPIXELSX), 300);
    QStringList Seen;
    // Returning false ends the enumeration. The name is appended before the test, so Arial itself
    // is still in the list and just the font after it is missing.
    Ic->EnumFontFamilies([&](const TPrinterFontInfo& F) {
        Seen.append(QStringLiteral("%1/%2/%3").arg(F.FaceName).arg(F.FontType).arg(F.AveCharWidth));
        return F.FaceName != QLatin1String("Arial");
    });
    EXPECT_EQ(Seen, QStringList({QStringLiteral("Roman 10cpi/2/30"), QStringLiteral("Arial/4/18")}));
    EXPECT_ERROR(P.CreateIC(QStringLiteral("PCL"), QStringLiteral("Nobody"), QString()), EInOutError,
                 QStringLiteral("Cannot make an information context for printer \"Nobody\""));
}

// Codes do not follow the indexes (24 gives 39, 27 gives 265), so both directions are checked. A
// code that is not found, such as 70, gives index 0.
TEST(PrinterPaper, IndexesAndCodes)
{
    EXPECT_EQ(QRPaperSizeCode(9), 9);
    EXPECT_EQ(QRPaperSizeCode(24), 39);
    EXPECT_EQ(QRPaperSizeCode(27), 265);
    EXPECT_EQ(QRPaperSizeCode(31), 26);
    EXPECT_EQ(QRPaperSizeCode(32), 256);
    EXPECT_EQ(QRPaperSizeCode(33), 0);
    EXPECT_EQ(QRPaperSizeIndexOfCode(375), 30);
    EXPECT_EQ(QRPaperSizeIndexOfCode(70), 0);
    // The round trip holds for each index below QRPaperSizeCount, which also proves that no two of
    // them share a code; a duplicate would come back as the wrong index.
    for (int I = 0; I < QRPaperSizeCount; ++I)
        EXPECT_EQ(QRPaperSizeIndexOfCode(QRPaperSizeCode(I)), I);
}

TEST(PrinterDescriptionFile, ReadsEveryKey)
{
    // Covers a comment on its own line and one after a value. Two dpi numbers set X and Y apart,
    // strips run left, top, right, bottom, and a font gives face, type, average width and height.
    const QString Text = QStringLiteral(
        "# two printers\n"
        "[printer]\n"
        "name = Epson LX-300\n"
        "driver = EPSON24\n"
        "port = LPT1:\n"
        "dpi = 180 360\n"
        "strips = 6.35 4.2 6.35 12.7  # portrait\n"
        "paper = 70\n"
        "orientation = landscape\n"
        "paper-size = 70 100 150\n"
        "font = Draft 17cpi | 2 | 10 | 30\n"
        "output = /tmp/x.pdf\n"
        "[printer]\n"
        "name = Bare\n"
        "settings = no\n");
    const QList<TPrinterDescription> L = ParsePrinterDescriptions(Text, QStringLiteral("p.txt"));
    ASSERT_EQ(L.size(), 2);
    const TPrinterDescription& A = L[0];
    EXPECT_EQ(A.Name, QStringLiteral("Epson LX-300"));
    EXPECT_EQ(A.Driver, QStringLiteral("EPSON24"));
    EXPECT_EQ(A.Port, QStringLiteral("LPT1:"));
    EXPECT_EQ(A.DpiX, 180);
    EXPECT_EQ(A.DpiY, 360);
    EXPECT_DOUBLE_EQ(A.BottomMM, 12.7);
    EXPECT_EQ(A.PaperCode, 70);
    EXPECT_TRUE(A.Landscape);
    ASSERT_EQ(A.Papers.size(), 1);
    EXPECT_DOUBLE_EQ(A.Papers[0].HeightMM, 150);
    ASSERT_EQ(A.Fonts.size(), 1);
    EXPECT_EQ(A.Fonts[0].FaceName, QStringLiteral("Draft 17cpi"));
    EXPECT_EQ(A.Fonts[0].AveCharWidth, 10);
    EXPECT_EQ(A.Fonts[0].Height, 30);
    EXPECT_EQ(A.OutputFile, QStringLiteral("/tmp/x.pdf"));
    // The second section must start from the defaults: it gets 300 dpi, not the 180 of the printer
    // above it.
    EXPECT_FALSE(L[1].HasSettings);
    EXPECT_EQ(L[1].DpiX, 300);
}

// Message is the full text expected, with the file name the test passes in.
struct TBadFileCase {
    const char* Text;
    const char* Message;
};

class PrinterDescriptionFileErrors : public testing::TestWithParam<TBadFileCase> {};

TEST_P(PrinterDescriptionFileErrors, NameFileAndLine)
{
    EXPECT_ERROR(ParsePrinterDescriptions(QString::fromUtf8(GetParam().Text), QStringLiteral("p.txt")), EReadError,
                 QString::fromUtf8(GetParam().Message));
}

// Lines count from 1. The last two messages name the file alone, since they report something
// absent rather than a bad line.
INSTANTIATE_TEST_SUITE_P(
    Bad, PrinterDescriptionFileErrors,
    testing::Values(TBadFileCase{"name = X\n", "p.txt, line 1: a setting before the first [printer]"},
                    TBadFileCase{"[printer]\nname X\n", "p.txt, line 2: expected \"key = value\""},
                    TBadFileCase{"[printer]\nname = X\ndpi = 3oo\n", "p.txt, line 3: \"3oo\" is not a number in \"dpi\""},
                    TBadFileCase{"[printer]\nname = X\nstrips = 1 2 3\n",
                                 "p.txt, line 3: \"strips\" takes four numbers: left, top, right, bottom"},
                    TBadFileCase{"[printer]\ncolour = red\n", "p.txt, line 2: unknown setting \"colour\""},
                    TBadFileCase{"[printer]\nname = X\nfont = A | x | 3\n", "p.txt, line 3: \"x\" is not an integer in \"font\""},
                    TBadFileCase{"[printer]\nport = LPT1:\n", "p.txt: a printer without a name"},
                    TBadFileCase{"# nothing\n", "p.txt: no [printer] section"}));

TEST(PrinterDescriptionFile, MissingFileNamed)
{
    EXPECT_ERROR(ReadPrinterDescriptionFile(QStringLiteral("/nonexistent/printers.txt")), EInOutError,
                 QStringLiteral("Cannot open printer description file \"/nonexistent/printers.txt\": "
                                "No such file or directory"));
}

TEST(PrinterObject, MadeFromTheSettingWhenSet)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("printers.txt"));
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("[printer]\nname = From file\ndpi = 600\n");
    // Closed here so that the text is on disk before the printer object reads it.
    F.close();
    qputenv("CALVORO_PRINTER", Path.toUtf8());
    // Dropping the current object makes the next Printer() call build one from the variable; an
    // object left by an earlier test would hide the file.
    SetPrinterObject(nullptr);
    EXPECT_EQ(Printer().Printers(), QStringList({QStringLiteral("From file")}));
    // A single dpi number sets both axes.
    EXPECT_EQ(Printer().GetDeviceCaps(LOGPIXELSY), 600);
    qunsetenv("CALVORO_PRINTER");
    // Dropped again after the variable is unset, so that later tests do not inherit a printer from
    // this file.
    SetPrinterObject(nullptr);
}

TEST(PrinterObject, QtBackendEndsWithThePdfPrinter)
{
    // QGuiApplication keeps a reference to Argc, so it must outlive App.
    int Argc = 0;
    QGuiApplication App(Argc, nullptr);
    const QList<TPrinterDescription> L = QtPrinterDescriptions();
    // The machine's own printers may come first and differ from run to run, so just the last entry
    // is checked.
    ASSERT_FALSE(L.isEmpty());
    EXPECT_EQ(L.last().Name, QStringLiteral("PDF"));
    EXPECT_EQ(L.last().Kind, TPrinterKind::Pdf);
}

} // namespace
