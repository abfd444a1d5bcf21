/*
 * Checks that PrintReport carries the print options over to a report and that the pages come out
 * accordingly. Each test builds a report on a fake printer, changes the shared PrintOptions,
 * prints, and then looks at the report's own settings or at the PDF written by the printer. The
 * PDF is read with the poppler command line tools, and the tests that need them skip themselves
 * where they are missing. TPrintedReport fills in many of the options in its constructor, so a
 * test must make its changes after creating it.
 */
#include "TPrintingFixture.h"

#include "../platform/report/TestDataSet.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRLabel.h"
#include "platform/report/TQuickRep.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Waits at most 30 seconds and returns standard output only. A program that cannot start gives an
// empty text, which the callers below see as no match.
QString RunTool(const QString& AProgram, const QStringList& AArgs)
{
    QProcess P;
    P.start(AProgram, AArgs);
    P.waitForFinished(30000);
    return QString::fromUtf8(P.readAllStandardOutput());
}

bool HavePdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty();
}

// A report of Rows lines "Client n" on the fake printer "Laser", whose
// printed pages go to a PDF file.
struct TPrintedReport {
    QTemporaryDir Dir;
    // Built from Dir, so it must stay declared after it. The file goes away with the directory.
    QString Output = Dir.filePath(QStringLiteral("printed.pdf"));
    std::unique_ptr<TFakePrinters> Fake;
    TComponent Owner;
    TTestDataSet Data{TestColumns({{"Name", ftString}}), {}};
    TQuickRep* Rep = nullptr;

    explicit TPrintedReport(int ARows, TPrinterDescription APrinter = StripPrinter())
    {
        // Must be set before the printer is made from the description, which is why Fake is a
        // pointer filled in here and not a plain member.
        APrinter.OutputFile = Output;
        Fake = std::make_unique<TFakePrinters>(APrinter);
        for (int I = 0; I < ARows; ++I)
            Data.Rows.append({QStringLiteral("Client %1").arg(I + 1)});
        Data.Open();
        Rep = new TQuickRep(&Owner);
        Rep->DataSet = &Data;
        Rep->ReportTitle = QStringLiteral("Clienti");
        // Differs from the "Courier New" of the options below, so a test can tell which of the two
        // fonts was used.
        Rep->Font.Name = QStringLiteral("Arial");
        auto* Detail = new TQRBand(&Owner);
        Detail->BandType = rbDetail;
        Detail->Height = 24;
        Detail->SetParentReport(Rep);
        auto* Name = new TQRDBText(&Owner);
        Name->DataSet = &Data;
        Name->DataField = QStringLiteral("Name");
        Name->Width = 200;
        Name->SetParent(Detail);
        // Options as the dialog leaves them for the strip printer, portrait.
        PrintOptions.FontName = QStringLiteral("Courier New");
        PrintOptions.FontSize = 10;
        PrintOptions.FontPitch = fpFixed;
        PrintOptions.PaperSize = 9;
        // The strips the printer cannot reach: 7, 5, 3 and 9 mm for left, top, right and bottom.
        // All four differ, so a mix-up of sides would show.
        PrintOptions.MinLeftMargin = 7;
        PrintOptions.MinTopMargin = 5;
        PrintOptions.MinRightMargin = 3;
        PrintOptions.MinBottomMargin = 9;
        // Ten is above every strip, so margins that a test does not change are not raised.
        PrintOptions.LeftMargin = PrintOptions.TopMargin = PrintOptions.RightMargin = PrintOptions.BottomMargin = 10;
    }
    int Pages() const
    {
        const QString Info = RunTool(QStringLiteral("pdfinfo"), {Output});
        const auto M = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Info);
        // Gives -1 when there is no file or no page count in the output, which no expected number
        // of pages can equal.
        return M.hasMatch() ? M.captured(1).toInt() : -1;
    }
    QString PageSize() const
    {
        const auto M = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+ x [\\d.]+) pts"))
                           .match(RunTool(QStringLiteral("pdfinfo"), {Output}));
        // In points, width first, as in "841.89 x 595.2..."; empty when nothing matched.
        return M.captured(1);
    }
    QString Text() const { return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Output, QStringLiteral("-")}); }
    // Left edge, in millimetres, of the first word "Client" on the first page.
    double FirstWordLeftMM() const
    {
        // The bbox output gives each word's box in points, 72 to the inch. An xMin of 19.84
        // becomes 19.84 / 72 * 25.4, or about 7 mm. Without a match the result is -1.
        const QString Html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                                  QStringLiteral("1"), QStringLiteral("-l"),
                                                                  QStringLiteral("1"), Output, QStringLiteral("-")});
        const auto M = QRegularExpression(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>Client</word>")).match(Html);
        return M.hasMatch() ? M.captured(1).toDouble() / 72 * 25.4 : -1;
    }
    double FirstWordTopMM() const
    {
        const QString Html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                                  QStringLiteral("1"), QStringLiteral("-l"),
                                                                  QStringLiteral("1"), Output, QStringLiteral("-")});
        // Here the second capture counts: yMin, measured down from the top of the page.
        const auto M = QRegularExpression(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>Client</word>")).match(Html);
        return M.hasMatch() ? M.captured(2).toDouble() / 72 * 25.4 : -1;
    }
};

// --- the options on the report ------------------------------------------------------

struct TApplyCase {
    const char* Name;
    int Left, Top, Right, Bottom;          // PrintOptions margins
    int OutLeft, OutTop, OutRight, OutBottom; // the report's margins, millimetres
};

class PrintReportMargins : public testing::TestWithParam<TApplyCase> {};

TEST_P(PrintReportMargins, AreRaisedToThePrintersStrips)
{
    const TApplyCase& C = GetParam();
    TPrintedReport R(3);
    // A report left in inches would take the numbers below for inches.
    R.Rep->Units = TQRUnit::Inches; // laid out in inches: switched before the margins are set
    PrintOptions.LeftMargin = C.Left;
    PrintOptions.TopMargin = C.Top;
    PrintOptions.RightMargin = C.Right;
    PrintOptions.BottomMargin = C.Bottom;
    PrintReport(*R.Rep);
    EXPECT_EQ(R.Rep->Units, TQRUnit::MM);
    // The result for each side is the larger of the option and the strip.
    EXPECT_DOUBLE_EQ(R.Rep->Page.LeftMargin(TQRUnit::MM), C.OutLeft);
    EXPECT_DOUBLE_EQ(R.Rep->Page.TopMargin(TQRUnit::MM), C.OutTop);
    EXPECT_DOUBLE_EQ(R.Rep->Page.RightMargin(TQRUnit::MM), C.OutRight);
    EXPECT_DOUBLE_EQ(R.Rep->Page.BottomMargin(TQRUnit::MM), C.OutBottom);
}

// In BelowTheStrips the margins 0, 1, 2, 3 become 7, 5, 3, 9. In OneBelow only the top goes up,
// from 2 to 5, so each side is handled on its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintReportMargins,
    testing::Values(TApplyCase{"Inside", 20, 15, 10, 12, 20, 15, 10, 12},
                    // Kept below the strips by answering No in the dialog.
                    TApplyCase{"BelowTheStrips", 0, 1, 2, 3, 7, 5, 3, 9},
                    TApplyCase{"OneBelow", 20, 2, 10, 12, 20, 5, 10, 12}),
    [](const testing::TestParamInfo<TApplyCase>& I) { return std::string(I.param.Name); });

TEST(PrintReport, SetsFontPrinterPaperAndOrientationOnTheReport)
{
    TPrintedReport R(3);
    PrintOptions.PaperSize = 11; // A5
    PrintOptions.Orientation = poLandscape;
    PrintOptions.Copies = 1;
    PrintReport(*R.Rep);
    EXPECT_EQ(R.Rep->Font.Name, QStringLiteral("Courier New"));
    EXPECT_EQ(R.Rep->Font.Size, 10);
    EXPECT_EQ(R.Rep->Font.Pitch, fpFixed);
    EXPECT_EQ(R.Rep->PrinterSettings.PrinterIndex, 0);
    EXPECT_EQ(R.Rep->Page.PaperSize(), TQRPaperSize::A5);
    EXPECT_EQ(R.Rep->Page.Orientation(), poLandscape);
    // Sizes are in tenths of a millimetre. A5 is 148 by 210 mm, and landscape swaps the two, so
    // the width is the longer side.
    EXPECT_DOUBLE_EQ(R.Rep->Page.Width(), 2100); // A5 lying
    EXPECT_DOUBLE_EQ(R.Rep->Page.Length(), 1480);
}

TEST(PrintReport, WithoutAPrinterFontTheReportKeepsItsOwn)
{
    TPrintedReport R(3);
    PrintOptions.FontName.clear(); // the printer had no device font of a fitting width
    // Set after the constructor and different from the 10 in the options: with no font name the
    // size must not be taken over either.
    R.Rep->Font.Size = 9;
    PrintReport(*R.Rep);
    EXPECT_EQ(R.Rep->Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(R.Rep->Font.Size, 9);
}

TEST(PrintReport, PreviewShowsThePagesAndPrintsNothing)
{
    TPrintedReport R(3);
    PrintOptions.Preview = true;
    TScriptedInteraction Script(ReportFailures());
    // Closes the preview as soon as it opens; the form must appear, or Verify reports it.
    Script.ExpectForm(QStringLiteral("TQRPreview"), [](TForm& F) { F.SetModalResult(mrOk); });
    PrintReport(*R.Rep);
    Script.Verify();
    // Needs only the file's absence, so this test runs without the PDF tools.
    EXPECT_FALSE(QFile::exists(R.Output));
}

// --- the printed output ---------------------------------------------------------------

TEST(PrintReportOutput, PrintsEveryPageAsManyTimesAsTheCopies)
{
    if (!HavePdfTools())
        GTEST_SKIP() << "poppler's pdfinfo, pdftotext and pdffonts are not installed";
    TPrintedReport R(150); // 3 pages of 24-pixel lines
    // Prepared first to learn the page count of one copy, which the printed total is then measured
    // against.
    R.Rep->Prepare();
    const int ReportPages = R.Rep->PageCount();
    ASSERT_GT(ReportPages, 1);
    PrintOptions.Copies = 2;
    PrintReport(*R.Rep);
    EXPECT_EQ(R.Pages(), 2 * ReportPages);
    // The last row is printed once in each copy, so it must be found twice.
    EXPECT_EQ(R.Text().count(QStringLiteral("Client 150\n")), 2);
}

TEST(PrintReportOutput, PrintsThePageRangeOnly)
{
    if (!HavePdfTools())
        GTEST_SKIP() << "poppler's pdfinfo, pdftotext and pdffonts are not installed";
    TPrintedReport R(150);
    PrintOptions.FirstPage = 2;
    PrintOptions.LastPage = 2;
    PrintReport(*R.Rep);
    EXPECT_EQ(R.Pages(), 1);
    const QString Text = R.Text();
    // The line break keeps "Client 1" from matching "Client 10" and the like. With neither the
    // first nor the last row present, the page printed is one from the middle.
    EXPECT_FALSE(Text.contains(QStringLiteral("Client 1\n")));
    EXPECT_FALSE(Text.contains(QStringLiteral("Client 150\n")));
}

TEST(PrintReportOutput, PrintsLandscapeInTheChosenFontWithinTheMargins)
{
    if (!HavePdfTools())
        GTEST_SKIP() << "poppler's pdfinfo, pdftotext and pdffonts are not installed";
    TPrintedReport R(3);
    PrintOptions.Orientation = poLandscape;
    // The dialog is not run here, so PrintOptions still holds the strips set in the constructor.
    // PrintReport goes by those, hence 7 and not the 5 that the dialog gives for landscape.
    PrintOptions.LeftMargin = 2; // below the 7 mm strip: printed at 7
    PrintOptions.TopMargin = 30;
    PrintReport(*R.Rep);
    EXPECT_TRUE(R.PageSize().startsWith(QStringLiteral("841.89 x 595.2"))) << R.PageSize().toStdString(); // A4 lying
    // Relies on the system replacing Courier New with Liberation Mono, so that font must be
    // installed where the test runs.
    EXPECT_TRUE(RunTool(QStringLiteral("pdffonts"), {R.Output}).contains(QStringLiteral("LiberationMono")));
    EXPECT_NEAR(R.FirstWordLeftMM(), 7, 1);
    EXPECT_NEAR(R.FirstWordTopMM(), 30, 2);
}

// The dialog and the printing together: the strips are those of the
// orientation chosen, not of the one the dialog opened with.
TEST(PrintReportOutput, MarginsKeptBelowTheStripAfterTurningThePageAreRaised)
{
    TPrintedReport R(3);
    // Drops the strips and margins from the constructor, so that the values printed with are those
    // the dialog puts in.
    PrintOptions = TPrintOptions();
    PrintOptions.FontName = QStringLiteral("Courier New");
    TScriptedInteraction Script(ReportFailures());
    Script.ExpectForm(QStringLiteral("TQRPrnDlg"), [&](TForm& F) {
        // The cast holds because the script hands over a form only when its class name is
        // TQRPrnDlg.
        auto& D = static_cast<TQRPrnDlg&>(F);
        Activate(D);
        // Turning the page moves each strip round by one side, from 7, 5, 3, 9 to 5, 3, 9, 7 for
        // left, top, right and bottom.
        Click(D.CBLandscape); // strips now 5, 3, 9, 7
        // 4 is below the right strip of 9 and brings up the question, while the left margin of 6
        // clears its strip of 5.
        TypeInto(D.RightEdit, QStringLiteral("4"));
        TypeInto(D.LeftEdit, QStringLiteral("6"));
        Script.ExpectMessage(QStringLiteral("Cel putin o margine este prea mica pentru a intra în zona imprimabila!\r"
                                            "Doriti ajustarea marginilor respective?"))
            .Answer(mrNo);
        // The question comes up inside this click, so its expectation has to be added before it.
        Click(D.OKBtn);
    });
    ASSERT_TRUE(ShowPrintOptions(&R.Owner));
    // Answering No keeps the 4 in the options; only PrintReport raises it, and on the report.
    EXPECT_EQ(PrintOptions.RightMargin, 4);
    PrintReport(*R.Rep);
    EXPECT_DOUBLE_EQ(R.Rep->Page.RightMargin(TQRUnit::MM), 9);
    // Were the portrait strip of 7 still in force, this would come out as 7.
    EXPECT_DOUBLE_EQ(R.Rep->Page.LeftMargin(TQRUnit::MM), 6) << "6 is outside the landscape strip of 5";
    EXPECT_DOUBLE_EQ(R.Rep->Page.BottomMargin(TQRUnit::MM), 9) << "raised to the portrait strip at opening";
}

} // namespace
