/*
 * Checks that report components survive the trip between form text and live objects.
 * TextToComponent builds a tree, the tests inspect it through casts, and ComponentToText turns it
 * back into text for comparison. Values that a property cannot hold must raise EReadError with the
 * line and the property named. The reader finds classes by name in a registry shared by the whole
 * process, so the tests register the report classes before they read.
 */
#include "platform/components/Exception.h"
#include "platform/components/TClassRegistry.h"
#include "platform/components/TComponentStream.h"
#include "platform/report/TQRDBCalc.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRExpr.h"
#include "platform/report/TQRLabel.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQRRegister.h"
#include "platform/report/TQRSysData.h"
#include "platform/report/TQuickRep.h"

#include "support/ExpectError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives the first of the two folders that exists, or an empty string when neither does, which the
// caller takes as a reason to skip.
QString CorpusDir()
{
    // The macro must expand to a string literal, as it is joined to the path next to it by the
    // compiler.
    for (const QString& D : {QStringLiteral(CALVORO_SOURCE_DIR "/../shared/corpus"), QStringLiteral("/work/shared/corpus")})
        if (QDir(D).exists())
            return D;
    return QString();
}

// Lines without their ends and with floats cut to ten significant digits.
QStringList Normalized(const QByteArray& Text)
{
    // Matches a line that holds nothing but a decimal number, such as an item of a value list. A
    // line like "Left = 1.5" does not match and is compared as it stands.
    static const QRegularExpression Float(QStringLiteral("^(\\s*-?\\d+\\.\\d+)$"));
    QStringList Lines;
    for (QString Line : QString::fromLatin1(Text).split(QLatin1Char('\n'))) {
        // Splitting at the line feed leaves the carriage return of a CRLF file on the line, where
        // it would spoil both the match and the comparison.
        if (Line.endsWith(QLatin1Char('\r')))
            Line.chop(1);
        const auto M = Float.match(Line);
        if (M.hasMatch()) {
            // The pattern allows blanks only before the number, so the length that trimming
            // removes is exactly the indentation.
            const QString Indent = Line.left(Line.size() - Line.trimmed().size());
            // Both sides of a comparison are cut alike: 52.91666666666667 becomes 52.91666667, so
            // a difference in the last stored digits does not count.
            Line = Indent + QString::number(Line.trimmed().toDouble(), 'g', 10);
        }
        // Dropping empty lines also removes the empty piece that split gives after a final line
        // feed.
        if (!Line.isEmpty())
            Lines << Line;
    }
    return Lines;
}

TEST(ReportStreaming, CorpusReportsReadAsReportComponentsAndWriteBackTheSame)
{
    const QString Dir = CorpusDir();
    if (Dir.isEmpty())
        GTEST_SKIP() << "no corpus folder";
    RegisterReportClasses();
    const QStringList Files = QDir(Dir + QStringLiteral("/dfm/project-jedi__jvcl")).entryList({QStringLiteral("*qr*.dfm"), QStringLiteral("*QR*.dfm")});
    // With no files the loop would check nothing and the test would pass.
    ASSERT_FALSE(Files.isEmpty());
    // Counted over all the files, so that the test fails if no component was ever read as a
    // TQuickRep and the checks inside the cast never ran.
    int Reports = 0;
    for (const QString& Name : Files) {
        QFile F(Dir + QStringLiteral("/dfm/project-jedi__jvcl/") + Name);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        const QByteArray Text = F.readAll();
        // The forms around the reports are kept by generic stand-ins.
        static const QRegularExpression Class(QStringLiteral("object \\w+: (\\w+)"));
        for (auto It = Class.globalMatch(QString::fromLatin1(Text)); It.hasNext();) {
            const QString C = It.next().captured(1);
            // A class already registered keeps its registration. A generic one in place of
            // TQuickRep would make the cast below fail.
            if (!FindClass(C))
                RegisterGenericClass(C);
        }
        std::unique_ptr<TComponent> Root(TComponentStream::TextToComponent(Text));
        ASSERT_TRUE(Root) << Name.toStdString();
        // Looks at the components the root owns; the root itself is not tested for being a report.
        for (int i = 0; i < Root->ComponentCount(); ++i)
            if (auto* R = dynamic_cast<TQuickRep*>(Root->Components(i))) {
                ++Reports;
                EXPECT_FALSE(R->BandList().isEmpty()) << Name.toStdString();
                EXPECT_EQ(R->Page.PaperSize(), TQRPaperSize::A4);
                // Lengths are in tenths of a millimetre, so 100 is a margin of 10 mm.
                EXPECT_EQ(R->Page.LeftMarginTenths, 100);
                EXPECT_EQ(R->Options, FirstPageHeader | LastPageFooter);
            }
        EXPECT_EQ(Normalized(TComponentStream::ComponentToText(*Root)), Normalized(Text)) << Name.toStdString();
    }
    EXPECT_GT(Reports, 0);
}

// Builds a report in code with values set explicitly, writes it, reads it into a second tree and
// compares the two. The first tree stays alive under Form, so its objects can serve as the
// expected values.
TEST(ReportStreaming, ATemplateWritesAndReadsBack)
{
    RegisterReportClasses();
    TComponent Form;
    auto* Report = new TQuickRep(&Form);
    Report->SetName(QStringLiteral("QuickRepTmpl"));
    Report->ReportTitle = QStringLiteral("Situatie stocuri");
    Report->Page.SetOrientation(poLandscape);
    // The second value is 2970 and the fourth 2100; with the landscape orientation set above,
    // Width() must read 2970 after the trip.
    Report->Page.SetValues({127, 2970, 127, 2100, 127, 127, 0});
    Report->Zoom = 4;
    Report->PrintIfEmpty = false;
    Report->Font.SetHeight(-13);
    auto* Band = new TQRBand(&Form);
    Band->SetName(QStringLiteral("DetailBand1"));
    Band->Height = 50;
    Band->SetParentReport(Report);
    auto* Grid = new TQRPrintableGrid(&Form);
    Grid->SetName(QStringLiteral("QRPrintableGrid1"));
    Grid->Left = 200;
    Grid->Top = 475;
    Grid->Width = 700;
    Grid->Height = 25;
    Grid->ColsNo = 30;
    Grid->StretchGrid = true;
    // Each column line is stored as five integers, so these two calls must come back as two whole
    // groups.
    Grid->AddColLine(50);
    Grid->AddColLine(150);
    // The order of the SetParent calls is the order in Printables: grid, calculation, label. The
    // checks below rely on it with indexes 0, 1 and 2.
    Grid->SetParent(Band);
    auto* Calc = new TQRDBCalc(&Form);
    Calc->SetName(QStringLiteral("QRDBCalc1"));
    // The expression is not set here: it follows from the field as SUM(Suma), which the check
    // after reading expects.
    Calc->SetDataField(QStringLiteral("Suma"));
    Calc->PrintMask = QStringLiteral("#,##0.00");
    Calc->SetParent(Band);
    auto* Label = new TQRLabel(&Form);
    Label->SetName(QStringLiteral("QRLabel1"));
    Label->Caption = QStringLiteral("Titlu");
    TFont Bold;
    Bold.Size = 14;
    Bold.Style = fsBold;
    // Giving the label a font of its own turns ParentFont off, and joining the band afterwards
    // must not replace that font.
    Label->SetFont(Bold);
    Label->SetParent(Band);

    // Form owns all these objects, but only the report is passed to the writer. The band and its
    // printables must therefore be reached through their parents, not their owner.
    const QByteArray Text = TComponentStream::ComponentToText(*Report);
    EXPECT_TRUE(Text.contains("Page.Orientation = poLandscape")) << Text.constData();
    EXPECT_TRUE(Text.contains("ColLines = (")) << Text.constData();
    std::unique_ptr<TComponent> Read(TComponentStream::TextToComponent(Text));
    auto* R = dynamic_cast<TQuickRep*>(Read.get());
    // The casts are asserted before use, because a failed one gives null and the next line would
    // dereference it.
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->ReportTitle, Report->ReportTitle);
    EXPECT_EQ(R->Page.Orientation(), poLandscape);
    EXPECT_EQ(R->Page.Width(), 2970);
    EXPECT_EQ(R->Page.Values(), Report->Page.Values());
    EXPECT_EQ(R->Zoom, 4);
    EXPECT_FALSE(R->PrintIfEmpty);
    EXPECT_EQ(R->Font, Report->Font);
    // The sizes are asserted first, since first() and at() need the element to exist.
    ASSERT_EQ(R->BandList().size(), 1);
    const TQRCustomBand* B = R->BandList().first();
    EXPECT_EQ(B->Height, 50);
    ASSERT_EQ(B->Printables().size(), 3);
    auto* G = dynamic_cast<TQRPrintableGrid*>(B->Printables().at(0));
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(G->ColLines(), Grid->ColLines());
    EXPECT_EQ(G->Left, 200);
    EXPECT_EQ(G->Width, 700);
    EXPECT_TRUE(G->StretchGrid);
    EXPECT_EQ(G->ColsNo, 30);
    auto* C = dynamic_cast<TQRDBCalc*>(B->Printables().at(1));
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->DataField(), QStringLiteral("Suma"));
    EXPECT_EQ(C->Expression, QStringLiteral("SUM(Suma)"));
    EXPECT_EQ(C->PrintMask, QStringLiteral("#,##0.00"));
    auto* L = dynamic_cast<TQRLabel*>(B->Printables().at(2));
    ASSERT_NE(L, nullptr);
    EXPECT_FALSE(L->ParentFont);
    EXPECT_EQ(L->Font, Bold);
    // Writing the copy again must give the same bytes, which also covers written properties that
    // have no check of their own above.
    EXPECT_EQ(TComponentStream::ComponentToText(*R), Text);
}

TEST(ReportStreaming, BadGridLinesAreRefusedWithTheLine)
{
    RegisterReportClasses();
    const QByteArray Text = "object G: TQRPrintableGrid\n  ColLines = (\n    1\n    2)\nend\n";
    EXPECT_ERROR(delete TComponentStream::TextToComponent(Text), EReadError,
                 "Line 2: invalid value for property 'ColLines': five integers a line expected, 2 given");
}

// A value its property cannot hold is refused with the property and its
// line, and nothing of the tree read is kept: an enumerated property takes
// one of its names or the ordinal of one, a number an int field takes fits
// in an int.
struct TBadValueCase {
    // Also becomes the name of the test case, so it must be unique within its suite and hold only
    // letters, digits and underscores.
    const char* Title;
    const char* ClassName;
    const char* Property; // as written in the text, " = value" included
    const char* Message;
};

// Lets a failure show the title; without it the test library would print the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& Out, const TBadValueCase& C) { return Out << C.Title; }

// Holds no state of its own; both suites below feed the same test body through GetParam.
class ReportBadValue : public testing::TestWithParam<TBadValueCase> {};

TEST_P(ReportBadValue, OutOfRangeIsRefused)
{
    RegisterReportClasses();
    const TBadValueCase& C = GetParam();
    const QByteArray Text = QByteArray("object X: ") + C.ClassName + "\n  Left = 1\n  " + C.Property + "\nend\n";
    // Receives the tree being read, so anything left behind by the failed read would show in its
    // component count.
    TComponent Owner;
    // No delete is needed here: if nothing is raised, the tree belongs to Owner and goes with it.
    EXPECT_ERROR(TComponentStream::TextToComponent(Text, &Owner), EReadError, C.Message);
    EXPECT_EQ(Owner.ComponentCount(), 0);
}

// Many of the numbers are the count of names, the first ordinal out of range. Alignment has three
// names with ordinals 0 to 2, so 3 is refused; Page.PaperSize has 33 names, so 33 is refused. The
// others lie further out, are negative, or are names the property does not have.
INSTANTIATE_TEST_SUITE_P(
    Enums, ReportBadValue,
    testing::Values(
        // A number past the last name, and a negative one.
        TBadValueCase{"AlignmentNumber", "TQRLabel", "Alignment = 937",
                     "Line 3: invalid value for property 'Alignment': one of taLeftJustify, taRightJustify, taCenter expected"},
        TBadValueCase{"AlignmentLastPlusOne", "TQRLabel", "Alignment = 3",
                     "Line 3: invalid value for property 'Alignment': one of taLeftJustify, taRightJustify, taCenter expected"},
        TBadValueCase{"AlignmentNegative", "TQRLabel", "Alignment = -1",
                     "Line 3: invalid value for property 'Alignment': one of taLeftJustify, taRightJustify, taCenter expected"},
        TBadValueCase{"AlignmentUnknownName", "TQRLabel", "Alignment = taJustify",
                     "Line 3: invalid value for property 'Alignment': one of taLeftJustify, taRightJustify, taCenter expected"},
        // Nested objects: the frame, a shape's pen and brush, the report's font.
        TBadValueCase{"FrameStyle", "TQRLabel", "Frame.Style = 99",
                     "Line 3: invalid value for property 'Frame.Style': one of psSolid, psDash, psDot, psDashDot, "
                     "psDashDotDot, psClear, psInsideFrame expected"},
        TBadValueCase{"PenStyle", "TQRShape", "Pen.Style = 7",
                     "Line 3: invalid value for property 'Pen.Style': one of psSolid, psDash, psDot, psDashDot, "
                     "psDashDotDot, psClear, psInsideFrame expected"},
        TBadValueCase{"PenMode", "TQRShape", "Pen.Mode = 16",
                     "Line 3: invalid value for property 'Pen.Mode': one of pmBlack, pmWhite, pmNop, pmNot, pmCopy, "
                     "pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, "
                     "pmMask, pmNotMask, pmXor, pmNotXor expected"},
        TBadValueCase{"BrushStyle", "TQRShape", "Brush.Style = 99",
                     "Line 3: invalid value for property 'Brush.Style': one of bsSolid, bsClear, bsHorizontal, "
                     "bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross expected"},
        TBadValueCase{"BrushStyleUnknownName", "TQRShape", "Brush.Style = bsDense1",
                     "Line 3: invalid value for property 'Brush.Style': one of bsSolid, bsClear, bsHorizontal, "
                     "bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross expected"},
        TBadValueCase{"FontPitch", "TQuickRep", "Font.Pitch = 3",
                     "Line 3: invalid value for property 'Font.Pitch': one of fpDefault, fpVariable, fpFixed expected"},
        // The printables' own kinds.
        TBadValueCase{"ShapeType", "TQRShape", "Shape = 6",
                     "Line 3: invalid value for property 'Shape': one of qrsRectangle, qrsCircle, qrsVertLine, "
                     "qrsHorLine, qrsTopAndBottom, qrsRightAndLeft expected"},
        TBadValueCase{"SysData", "TQRSysData", "Data = 7",
                     "Line 3: invalid value for property 'Data': one of qrsTime, qrsDate, qrsDateTime, "
                     "qrsPageNumber, qrsReportTitle, qrsDetailCount, qrsDetailNo expected"},
        TBadValueCase{"CalcOperation", "TQRDBCalc", "Operation = 5",
                     "Line 3: invalid value for property 'Operation': one of qrcSum, qrcCount, qrcMax, qrcMin, "
                     "qrcAverage expected"},
        TBadValueCase{"BandType", "TQRBand", "BandType = 12345",
                     "Line 3: invalid value for property 'BandType': one of rbTitle, rbPageHeader, rbDetail, "
                     "rbPageFooter, rbSummary, rbGroupHeader, rbGroupFooter, rbSubDetail, rbColumnHeader, "
                     "rbOverlay, rbChild expected"},
        // The report's page, printer settings and units.
        TBadValueCase{"PageOrientation", "TQuickRep", "Page.Orientation = 12345",
                     "Line 3: invalid value for property 'Page.Orientation': one of poPortrait, poLandscape expected"},
        TBadValueCase{"PageOrientationUnknownName", "TQuickRep", "Page.Orientation = poSideways",
                     "Line 3: invalid value for property 'Page.Orientation': one of poPortrait, poLandscape expected"},
        TBadValueCase{"PaperSize", "TQuickRep", "Page.PaperSize = 33",
                     "Line 3: invalid value for property 'Page.PaperSize': one of Default, Letter, LetterSmall, "
                     "Tabloid, Ledger, Legal, Statement, Executive, A3, A4, A4Small, A5, B4, B5, Folio, Quarto, "
                     "qr10X14, qr11X17, Note, Env9, Env10, Env11, Env12, Env14, USFanFold, FanfoldStd, FanFoldLgl, "
                     "Fanfold210x12, Fanfold85x12, Fanfold827x12, Fanfold240x12, ESheet, Custom expected"},
        TBadValueCase{"OutputBin", "TQuickRep", "PrinterSettings.OutputBin = 14",
                     "Line 3: invalid value for property 'PrinterSettings.OutputBin': one of First, Upper, Lower, "
                     "Middle, Manual, Envelope, EnvManual, Auto, Tractor, SmallFormat, LargeFormat, LargeCapacity, "
                     "Cassette, Last expected"},
        TBadValueCase{"Units", "TQuickRep", "Units = 5",
                     "Line 3: invalid value for property 'Units': one of MM, Inches, Pixels, Characters, Native "
                     "expected"}),
    [](const auto& Info) { return std::string(Info.param.Title); });

// Numbers too large for an int, which C++ does not define a conversion for, so they must be
// refused before one is made. ColLines has its full five integers, so the range is what fails and
// not the count. Lists are reported at the line where the property starts. A size has a limit of
// its own, one below the largest int, and a hugely negative size gets the same message.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ReportBadValue,
    testing::Values(
        TBadValueCase{"FontCharset", "TQRLabel", "Font.Charset = 1E300",
                      "Line 3: invalid value for property 'Font.Charset': a number from -2147483648 to 2147483647 "
                      "expected"},
        TBadValueCase{"FontColor", "TQRLabel", "Font.Color = -1E20",
                      "Line 3: invalid value for property 'Font.Color': a number from -2147483648 to 2147483647 "
                      "expected"},
        TBadValueCase{"GridLine", "TQRPrintableGrid", "ColLines = (\n    1E20\n    1\n    1\n    1\n    1)",
                      "Line 3: invalid value for property 'ColLines': a number from -2147483648 to 2147483647 "
                      "expected"},
        TBadValueCase{"PrintableSize", "TQRLabel", "Size.Values = (\n    1\n    1\n    1E300\n    1)",
                      "Line 3: invalid value for property 'Size.Values': a size of at most 2147483646 pixels "
                      "expected"},
        TBadValueCase{"BandHeight", "TQRBand", "Size.Values = (\n    -1E15\n    1)",
                      "Line 3: invalid value for property 'Size.Values': a size of at most 2147483646 pixels "
                      "expected"}),
    [](const auto& Info) { return std::string(Info.param.Title); });

// A printable's font colour given as a 32-bit number reads as that colour:
// $80000005 is the system colour clWindow.
TEST(ReportStreaming, FontColourPastTheSignBitIsASystemColour)
{
    // $80000005 is 2147483653, above the largest int 2147483647. Its 32 bits must be kept, which
    // as a signed number is -2147483643, rather than refused as out of range.
    RegisterReportClasses();
    std::unique_ptr<TComponent> C(TComponentStream::TextToComponent(
        "object L: TQRLabel\n  Font.Color = $80000005\n  Font.Height = -11\n  Font.Name = 'Arial'\n"
        "  Font.Style = []\nend\n"));
    auto* L = dynamic_cast<TQRLabel*>(C.get());
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->Font.Color, clWindow);
    // The colour goes back out by name, although it was read as a number.
    const QByteArray Text = TComponentStream::ComponentToText(*L);
    EXPECT_TRUE(Text.contains("Font.Color = clWindow")) << Text.constData();
}

// The ordinal of a name reads as that name and is written back by name.
TEST(ReportStreaming, EnumOrdinalReadsAsItsName)
{
    RegisterReportClasses();
    // Ordinals count from zero: 1 is the second orientation, poLandscape, and 0 the first unit,
    // MM.
    std::unique_ptr<TComponent> C(
        TComponentStream::TextToComponent("object R: TQuickRep\n  Page.Orientation = 1\n  Units = 0\nend\n"));
    auto* R = dynamic_cast<TQuickRep*>(C.get());
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->Page.Orientation(), poLandscape);
    EXPECT_EQ(R->Units, TQRUnit::MM);
    const QByteArray Text = TComponentStream::ComponentToText(*R);
    EXPECT_TRUE(Text.contains("Page.Orientation = poLandscape")) << Text.constData();
    // The unit must be written even though its ordinal is zero.
    EXPECT_TRUE(Text.contains("Units = MM")) << Text.constData();
}

} // namespace
