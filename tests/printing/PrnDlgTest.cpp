/*
 * Drives the print options dialog on fake printers by scripted clicks and typing, then checks what
 * reaches PrintOptions and Printer(). RunDialog queues an action, ShowPrintOptions opens the
 * dialog, the action works on it and closes it, and the result tells whether the options were
 * accepted. Answers to nested dialogs are queued on the same script before the click that opens
 * them. PrintOptions is shared state that a test sets before the dialog opens, because opening
 * reads it and may correct it. The tests of layout and tab order construct the dialog directly and
 * see it as designed.
 */
#include "TPrintingFixture.h"

#include "platform/components/Exception.h"
#include "platform/ui/TFontDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>

namespace {

const QString MarginQuestion = QStringLiteral(
    "Cel putin o margine este prea mica pentru a intra în zona imprimabila!\r"
    "Doriti ajustarea marginilor respective?");

// PrintOptions as a later run finds them: a font chosen, margins of 5 mm.
void ChosenFont()
{
    // A stored name keeps the dialog from picking a font at opening. Tests that skip this function
    // and show the dialog take the first-use path, which chooses from the printer's fonts and
    // needs its settings block.
    PrintOptions.FontName = QStringLiteral("Roman 10cpi");
    PrintOptions.FontSize = 12;
    PrintOptions.FontPitch = fpFixed;
}

// Shows the dialog and runs AAction on it while it is "modal".
bool RunDialog(TScriptedInteraction& AScript, const std::function<void(TQRPrnDlg&)>& AAction)
{
    // Has to be queued before the call below, which returns only when the dialog closes. AAction
    // must therefore end by clicking OK or Cancel, and the references captured live until then.
    AScript.ExpectForm(QStringLiteral("TQRPrnDlg"), [&](TForm& F) {
        auto& Dlg = static_cast<TQRPrnDlg&>(F);
        Activate(Dlg);
        AAction(Dlg);
    });
    // A new owner for each run, so two runs in one test share only the printers, the script and
    // PrintOptions.
    TComponent Owner;
    return ShowPrintOptions(&Owner);
}

TEST(PrnDlg, FirstUsePicksTheDevicePrinterFontAt17CharactersPerInch)
{
    TFakePrinters Fake(PlainPrinter());
    TScriptedInteraction Script(ReportFailures());
    EXPECT_TRUE(RunDialog(Script, [](TQRPrnDlg& D) {
        EXPECT_EQ(D.LabFnt->text(), QStringLiteral("Draft 17cpi"));
        EXPECT_EQ(D.LabPrn->text(), QStringLiteral("Laser"));
        // ShowPrintOptions brings the Generic page to the front; a dialog constructed directly
        // opens on Paginare.
        EXPECT_EQ(D.Notes->currentWidget(), D.Generic);
        Click(D.OKBtn);
    }));
    EXPECT_EQ(PrintOptions.FontName, QStringLiteral("Draft 17cpi"));
    EXPECT_EQ(PrintOptions.FontSize, 10);
    EXPECT_EQ(PrintOptions.FontPitch, fpFixed);
}

TEST(PrnDlg, NoSettingsBlockOnFirstUseEndsTheFlowBeforeTheDialog)
{
    TPrinterDescription D = PlainPrinter();
    D.HasSettings = false;
    TFakePrinters Fake(D);
    TScriptedInteraction Script(ReportFailures()); // no dialog may show
    // Calls ShowPrintOptions directly: RunDialog would queue a dialog that never comes, and its
    // owner could not be examined after the exception.
    TComponent Owner;
    EXPECT_THROW(ShowPrintOptions(&Owner), EAbort);
    EXPECT_TRUE(Owner.ComponentCount() == 0) << "the dialog is freed";
}

TEST(PrnDlg, AFontNameIsKeptToThirtyCharactersAndSizesToFiveToFortyEight)
{
    TFakePrinters Fake(PlainPrinter());
    ChosenFont();
    TScriptedInteraction Script(ReportFailures());
    EXPECT_TRUE(RunDialog(Script, [&](TQRPrnDlg& D) {
        EXPECT_EQ(D.LabFnt->text(), QStringLiteral("Roman 10cpi"));
        Script.ExpectFont().Cancel();
        Click(D.FntBtn);
        EXPECT_EQ(D.LabFnt->text(), QStringLiteral("Roman 10cpi"));
        Script.ExpectFont().Answer([](TFont& F) {
            F.Name = QStringLiteral("A font of a name much longer than thirty");
            F.Size = 72;
            F.Pitch = fpVariable;
        });
        Click(D.FntBtn);
        // The label still shows the whole name. What is stored after OK is cut to 30 characters,
        // with the size of 72 brought down to 48.
        EXPECT_EQ(D.LabFnt->text(), QStringLiteral("A font of a name much longer than thirty"));
        Click(D.OKBtn);
    }));
    EXPECT_EQ(PrintOptions.FontName, QStringLiteral("A font of a name much longer t"));
    EXPECT_EQ(PrintOptions.FontSize, 48);
    EXPECT_EQ(PrintOptions.FontPitch, fpVariable);
}

// --- margins at opening --------------------------------------------------------

struct TOpeningCase {
    const char* Name;
    double LeftStripMM;
    int Stored;   // every stored margin
    int Left, Top, Right, Bottom; // the edits at opening
};

class PrnDlgOpening : public testing::TestWithParam<TOpeningCase> {};

TEST_P(PrnDlgOpening, MarginsOpenWithinTheStripAndThePage)
{
    const TOpeningCase& C = GetParam();
    TPrinterDescription D = PlainPrinter();
    D.LeftMM = C.LeftStripMM;
    TFakePrinters Fake(D);
    ChosenFont();
    PrintOptions.LeftMargin = PrintOptions.TopMargin = PrintOptions.RightMargin = PrintOptions.BottomMargin = C.Stored;
    TScriptedInteraction Script(ReportFailures());
    // Leaves by Cancel, so a margin found corrected in PrintOptions afterwards was stored at
    // opening and not by OK.
    RunDialog(Script, [&](TQRPrnDlg& Dlg) {
        EXPECT_EQ(Dlg.LeftEdit->Value(), C.Left);
        EXPECT_EQ(Dlg.TopEdit->Value(), C.Top);
        EXPECT_EQ(Dlg.RightEdit->Value(), C.Right);
        EXPECT_EQ(Dlg.BottomEdit->Value(), C.Bottom);
        EXPECT_EQ(Dlg.LeftEdit->MaxValue(), 210);
        EXPECT_EQ(Dlg.TopEdit->MaxValue(), 297);
        Click(Dlg.CancelBtn);
    });
    EXPECT_EQ(PrintOptions.LeftMargin, C.Left) << "the correction is kept";
    // Part of a millimetre counts as a whole one: a strip of 5.5 mm gives a minimum of 6.
    EXPECT_EQ(PrintOptions.MinLeftMargin, int(std::ceil(C.LeftStripMM)));
}

// With 250 mm stored, the page is only 210 wide, so left opens as 6 and right as 0. The height of
// 297 has room for a top of 250, which leaves 297 - 250 = 47 for the bottom.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrnDlgOpening,
    testing::Values(TOpeningCase{"InsideStaysAsStored", 0, 5, 5, 5, 5, 5},
                    // 5 mm on a 5.5 mm strip (6 whole): opens as 6.
                    TOpeningCase{"BelowTheStripOpensAsTheStrip", 5.5, 5, 6, 5, 5, 5},
                    // 250 mm is wider than the page, not higher: left and
                    // right open as their strips, top and bottom give way to
                    // each other (the edit set last yields).
                    TOpeningCase{"BeyondThePageOpensAsTheStrip", 5.5, 250, 6, 250, 0, 47}),
    [](const testing::TestParamInfo<TOpeningCase>& I) { return std::string(I.param.Name); });

// --- the margin edits ------------------------------------------------------------

TEST(PrnDlg, OppositeMarginsNeverAddUpToMoreThanThePage)
{
    TFakePrinters Fake(PlainPrinter());
    ChosenFont();
    TScriptedInteraction Script(ReportFailures());
    RunDialog(Script, [](TQRPrnDlg& D) {
        Click(D.CBLandscape); // the page is now 297 wide, 210 high
        // Right is typed first because the edit being typed in is the one that yields: 250 then
        // has to fit beside 100, and 297 - 100 leaves 197.
        TypeInto(D.RightEdit, QStringLiteral("100"));
        TypeInto(D.LeftEdit, QStringLiteral("250"));
        EXPECT_EQ(D.LeftEdit->Value(), 197) << "the edit typed in gives way";
        EXPECT_EQ(D.RightEdit->Value(), 100);
        TypeInto(D.TopEdit, QStringLiteral("300"));
        EXPECT_EQ(D.TopEdit->Value(), 205) << "clamped to 210, less the bottom margin";
        Click(D.CancelBtn);
    });
}

// --- OK and the margin question ------------------------------------------------------

struct TOkCase {
    const char* Name;
    int Left, Top, Right, Bottom; // typed
    // Says whether OK raises the question. Where it does not, Answer is mrNone and Focused is not
    // read.
    bool Asked;
    TModalResult Answer;
    int OkLeft, OkTop, OkRight, OkBottom; // the margins accepted at last
    const char* Focused;                  // the edit focused after Yes
};

class PrnDlgOk : public testing::TestWithParam<TOkCase> {};

// The strip printer, portrait: strips 7, 5, 3, 9 mm; page 210 x 297.
TEST_P(PrnDlgOk, MarginsBelowTheStripAreQuestioned)
{
    const TOkCase& C = GetParam();
    TFakePrinters Fake(StripPrinter());
    ChosenFont();
    // 10 mm exceeds each strip of this printer (7, 5, 3, 9), so opening has nothing to correct.
    PrintOptions.LeftMargin = PrintOptions.TopMargin = PrintOptions.RightMargin = PrintOptions.BottomMargin = 10;
    TScriptedInteraction Script(ReportFailures());
    const bool Accepted = RunDialog(Script, [&](TQRPrnDlg& D) {
        // Types them in the order that leaves each pair as given.
        TypeInto(D.LeftEdit, QString::number(0));
        // With left still at 10, a right margin of 208 would not fit on the 210 mm page. Beside 0
        // it fits, and typing left as 2 then fills the width exactly.
        TypeInto(D.RightEdit, QString::number(C.Right));
        TypeInto(D.LeftEdit, QString::number(C.Left));
        // The same for the height: a bottom of 296 does not fit beside a top of 10, but does
        // beside 0.
        TypeInto(D.TopEdit, QString::number(0));
        TypeInto(D.BottomEdit, QString::number(C.Bottom));
        TypeInto(D.TopEdit, QString::number(C.Top));
        // Leaves the margin page, so that finding Paginare in front after Yes shows that the
        // dialog turned to it.
        D.Notes->setCurrentWidget(D.Generic);
        // Queued only for the cases that expect it; in the others a question would be one the
        // script does not know of.
        if (C.Asked)
            Script.ExpectMessage(MarginQuestion).OfType(mtWarning).Answer(C.Answer);
        Click(D.OKBtn);
        if (C.Answer == mrYes) {
            EXPECT_TRUE(D.Modal()) << "the dialog stays open";
            EXPECT_EQ(D.Notes->currentWidget(), D.Paginare);
            EXPECT_TRUE(D.findChild<TSpinEdit*>(QString::fromUtf8(C.Focused))->hasFocus()) << C.Focused;
            Click(D.OKBtn); // now inside: closes without a question
        }
    });
    EXPECT_TRUE(Accepted);
    EXPECT_EQ(PrintOptions.LeftMargin, C.OkLeft);
    EXPECT_EQ(PrintOptions.TopMargin, C.OkTop);
    EXPECT_EQ(PrintOptions.RightMargin, C.OkRight);
    EXPECT_EQ(PrintOptions.BottomMargin, C.OkBottom);
}

// No accepts the margins as typed, even below the strips. Yes raises 2 to 7 and 1 to 9 and leaves
// the others alone. A pair that fills the page has no room for that: 2 + 208 = 210, while 7 + 208
// would be 215, so left and right become 7 and 3. Likewise 5 + 296 would be 301 on a height of
// 297, so top and bottom become 5 and 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrnDlgOk,
    testing::Values(
        TOkCase{"AllInsideClosesAtOnce", 7, 5, 3, 9, false, mrNone, 7, 5, 3, 9, ""},
        TOkCase{"AnswerNoKeepsTheMargins", 2, 5, 3, 1, true, mrNo, 2, 5, 3, 1, ""},
        // Yes raises each margin below its strip; the last raised is focused.
        TOkCase{"AnswerYesRaisesToTheStrips", 2, 5, 3, 1, true, mrYes, 7, 5, 3, 9, "BottomEdit"},
        TOkCase{"AnswerYesOneMargin", 20, 1, 30, 40, true, mrYes, 20, 5, 30, 40, "TopEdit"},
        // Left and right fill the whole width: both go back to the strips.
        TOkCase{"AnswerYesWidthFilledGivesBothStrips", 2, 5, 208, 9, true, mrYes, 7, 5, 3, 9, "LeftEdit"},
        // Top and bottom fill the whole height.
        TOkCase{"AnswerYesHeightFilledGivesBothStrips", 7, 1, 3, 296, true, mrYes, 7, 5, 3, 9, "TopEdit"}),
    [](const testing::TestParamInfo<TOkCase>& I) { return std::string(I.param.Name); });

// --- page range and copies ------------------------------------------------------------

TEST(PrnDlg, SelectivePrintingEnablesThePageEditsAndBoundsTheLastPage)
{
    TFakePrinters Fake(PlainPrinter());
    ChosenFont();
    TScriptedInteraction Script(ReportFailures());
    EXPECT_TRUE(RunDialog(Script, [](TQRPrnDlg& D) {
        EXPECT_FALSE(D.FirstPageSpin->isEnabled());
        EXPECT_FALSE(D.LastPageSpin->isEnabled());
        Click(D.RBSel);
        EXPECT_TRUE(D.FirstPageSpin->isEnabled());
        EXPECT_TRUE(D.LastPageSpin->isEnabled());
        EXPECT_TRUE(D.FirstPageSpin->hasFocus());
        TypeInto(D.FirstPageSpin, QStringLiteral("7"));
        // The first page is the lower bound of the last: typing 7 raises the last page along with
        // its minimum.
        EXPECT_EQ(D.LastPageSpin->Value(), 7);
        EXPECT_EQ(D.LastPageSpin->MinValue(), 7);
        D.LastPageSpin->setFocus();
        TypeInto(D.LastPageSpin, QStringLiteral("3"));
        // An entry below the minimum is settled when the edit loses the focus, so the focus must
        // move before the text is checked.
        D.CopiesSpin->setFocus();
        EXPECT_EQ(D.LastPageSpin->text(), QStringLiteral("7")) << "no value below the first page";
        TypeInto(D.LastPageSpin, QStringLiteral("12"));
        TypeInto(D.CopiesSpin, QStringLiteral("3"));
        Click(D.OKBtn);
    }));
    EXPECT_EQ(PrintOptions.FirstPage, 7);
    EXPECT_EQ(PrintOptions.LastPage, 12);
    EXPECT_EQ(PrintOptions.Copies, 3);

    // The next showing starts again from one copy and every page.
    EXPECT_TRUE(RunDialog(Script, [](TQRPrnDlg& D) {
        // The 3 copies and the pages 7 to 12 accepted above are not carried over.
        EXPECT_EQ(D.CopiesSpin->Value(), 1);
        EXPECT_TRUE(D.RBAll->isChecked());
        EXPECT_EQ(D.FirstPageSpin->Value(), 1);
        EXPECT_EQ(D.LastPageSpin->Value(), 1);
        EXPECT_FALSE(D.FirstPageSpin->isEnabled());
        Click(D.RBSel);
        Click(D.RBAll);
        EXPECT_FALSE(D.FirstPageSpin->isEnabled());
        Click(D.OKBtn);
    }));
    // 0 and 0 stand for every page, though the edits themselves show 1.
    EXPECT_EQ(PrintOptions.FirstPage, 0);
    EXPECT_EQ(PrintOptions.LastPage, 0);
    EXPECT_EQ(PrintOptions.Copies, 1);
}

// --- orientation, printer, cancel ---------------------------------------------------------

TEST(PrnDlg, OrientationFollowsTheButtonsAndCancelPutsItBack)
{
    TFakePrinters Fake(StripPrinter());
    ChosenFont();
    PrintOptions.Preview = true;
    TScriptedInteraction Script(ReportFailures());
    // A first run settles the margins and minima the dialog opens with.
    RunDialog(Script, [](TQRPrnDlg& D) { Click(D.OKBtn); });
    // A whole copy, taken after the run above has stored its margins and minima. Taken earlier, it
    // could differ from the end state for reasons unrelated to Cancel.
    const TPrintOptions Before = PrintOptions;
    EXPECT_FALSE(RunDialog(Script, [](TQRPrnDlg& D) {
        EXPECT_TRUE(D.CBPrev->isChecked());
        EXPECT_TRUE(D.CBPortrait->isChecked());
        // QPixmap has no comparison operator, so the pictures are compared as images.
        EXPECT_EQ(D.OrientIcon->pixmap().toImage(), D.PortraitIcon->pixmap().toImage());
        Click(D.CBLandscape);
        // The printer itself turns with the click, before OK, so Cancel has to turn it back as
        // well as drop the edited options.
        EXPECT_EQ(Printer().Orientation(), poLandscape);
        EXPECT_EQ(D.CurOrientation, poLandscape);
        EXPECT_EQ(D.LeftEdit->MaxValue(), 297);
        EXPECT_EQ(D.TopEdit->MaxValue(), 210);
        EXPECT_EQ(D.OrientIcon->pixmap().toImage(), D.LandscapeIcon->pixmap().toImage());
        EXPECT_EQ(D.MarginsPic->pixmap().toImage(), D.LandMarginsIcon->pixmap().toImage());
        D.CBPrev->setChecked(false);
        TypeInto(D.CopiesSpin, QStringLiteral("4"));
        Click(D.CancelBtn);
    }));
    EXPECT_EQ(Printer().Orientation(), poPortrait);
    EXPECT_TRUE(PrintOptions == Before);
}

TEST(PrnDlg, OpensInTheStoredOrientationAndKeepsTheChosenOne)
{
    TFakePrinters Fake(StripPrinter());
    ChosenFont();
    PrintOptions.Orientation = poLandscape;
    // 10 mm is above the widest strip, 9, so no margin is corrected or questioned in either
    // orientation.
    PrintOptions.LeftMargin = PrintOptions.TopMargin = PrintOptions.RightMargin = PrintOptions.BottomMargin = 10;
    TScriptedInteraction Script(ReportFailures());
    EXPECT_TRUE(RunDialog(Script, [](TQRPrnDlg& D) {
        EXPECT_TRUE(D.CBLandscape->isChecked());
        EXPECT_EQ(D.MarginsPic->pixmap().toImage(), D.LandMarginsIcon->pixmap().toImage());
        EXPECT_EQ(D.LeftEdit->MaxValue(), 297);
        Click(D.CBPortrait);
        Click(D.OKBtn);
    }));
    EXPECT_EQ(PrintOptions.Orientation, poPortrait);
    EXPECT_EQ(Printer().Orientation(), poPortrait);
    // The strips of the orientation accepted, portrait.
    EXPECT_EQ(PrintOptions.MinLeftMargin, 7);
    // Minima left from the landscape opening would be 5, 3, 9, 7 instead of 7, 5, 3, 9.
    EXPECT_EQ(PrintOptions.MinTopMargin, 5);
    EXPECT_EQ(PrintOptions.MinRightMargin, 3);
    EXPECT_EQ(PrintOptions.MinBottomMargin, 9);
}

TEST(PrnDlg, PrinterSetUpChangesPrinterOrientationAndLimits)
{
    TPrinterDescription Wide = PlainPrinter(QStringLiteral("Imprimanta matriciala cu un nume lung, in camera 12"));
    Wide.PaperCode = 8; // A3
    TFakePrinters Fake({StripPrinter(), Wide});
    ChosenFont();
    // A4 at the start, so the 8 stored at the end must come from the printer chosen in the set-up
    // dialog.
    PrintOptions.PaperSize = 9;
    TScriptedInteraction Script(ReportFailures());
    EXPECT_TRUE(RunDialog(Script, [&](TQRPrnDlg& D) {
        EXPECT_EQ(D.LabPrn->text(), QStringLiteral("Strips"));
        // Queued before the click, since the set-up dialog opens within it. The request names the
        // current printer, index 0; after the answer printer 1 is current, in landscape.
        Script.ExpectPrinterSetup()
            .Check([](const TPrinterSetupRequest& R) { EXPECT_EQ(R.PrinterIndex, 0); })
            .Answer(1, 1);
        Click(D.PrnBtn);
        EXPECT_EQ(D.LabPrn->text(), QStringLiteral("Imprimanta matriciala cu un nume lung, in camera 12"));
        EXPECT_TRUE(D.CBLandscape->isChecked());
        EXPECT_EQ(D.CurOrientation, poLandscape);
        EXPECT_EQ(D.LeftEdit->MaxValue(), 420);
        EXPECT_EQ(D.TopEdit->MaxValue(), 297);
        EXPECT_EQ(D.MarginsPic->pixmap().toImage(), D.LandMarginsIcon->pixmap().toImage());
        Click(D.OKBtn);
    }));
    EXPECT_EQ(Printer().PrinterIndex(), 1);
    EXPECT_EQ(PrintOptions.Orientation, poLandscape);
    EXPECT_EQ(PrintOptions.PaperSize, 8);
}

// --- the window as laid out -----------------------------------------------------------

struct TPlace {
    const char* Name;
    QRect Geometry; // in its parent
};

TEST(PrnDlg, ControlsSitWhereTheDesignPutsThemWithTheirTextsWhole)
{
    TFakePrinters Fake(PlainPrinter());
    // Constructed without ShowPrintOptions, so the page in front is the one of the design and not
    // Generic.
    TQRPrnDlg D;
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Optiuni de listare"));
    EXPECT_EQ(D.size(), QSize(341, 345));
    EXPECT_EQ(D.Notes->currentWidget(), D.Paginare) << "opens on Paginare as laid out";
    EXPECT_EQ(D.Notes->tabText(0), QStringLiteral("Generic"));
    EXPECT_EQ(D.Notes->tabText(1), QStringLiteral("Paginare"));
    // Each entry pairs an object name with x, y, width and height. The coordinates are relative to
    // the control's own parent, so similar ones on different pages or in group boxes do not clash.
    const TPlace Places[] = {
        {"PrnBtn", {252, 12, 85, 25}},        {"FntBtn", {252, 44, 85, 25}},
        {"OKBtn", {252, 76, 85, 25}},         {"CancelBtn", {252, 108, 85, 25}},
        {"Notes", {4, 8, 241, 333}},          {"LabPrn", {10, 16, 197, 29}},
        {"LabFnt", {10, 48, 201, 16}},        {"CBPrev", {16, 76, 117, 17}},
        {"CopiesSpin", {114, 112, 57, 26}},   {"RBAll", {48, 168, 133, 17}},
        {"RBSel", {48, 192, 137, 17}},        {"FirstPageSpin", {110, 224, 57, 26}},
        {"LastPageSpin", {110, 255, 57, 26}}, {"GroupBox2", {2, 4, 227, 89}},
        {"CBPortrait", {16, 28, 85, 17}},     {"CBLandscape", {16, 60, 93, 17}},
        {"OrientIcon", {188, 48, 32, 32}},    {"GroupBox1", {2, 96, 227, 197}},
        {"TopEdit", {76, 32, 73, 26}},        {"BottomEdit", {76, 64, 73, 26}},
        {"LeftEdit", {76, 96, 73, 26}},       {"RightEdit", {76, 128, 73, 26}},
        {"MarginsPic", {188, 156, 32, 32}},
    };
    for (const TPlace& P : Places) {
        auto* W = D.findChild<QWidget*>(QString::fromLatin1(P.Name));
        // Ends the test before a null pointer is used. A wrong rectangle is only reported, and the
        // loop goes on.
        ASSERT_NE(W, nullptr) << P.Name;
        EXPECT_EQ(W->geometry(), P.Geometry) << P.Name;
    }
    EXPECT_EQ(D.Label3->pos(), QPoint(16, 116));
    EXPECT_EQ(D.Label1->pos(), QPoint(25, 228));
    EXPECT_EQ(D.Label2->pos(), QPoint(17, 261));
    EXPECT_TRUE(D.OKBtn->isDefault());
    // These hidden labels hold the pictures that OrientIcon and MarginsPic show in turn.
    for (QLabel* Icon : {D.PortraitIcon, D.LandscapeIcon, D.PortMarginsIcon, D.LandMarginsIcon})
        EXPECT_TRUE(Icon->isHidden());
    // Texts whole: every button and label is at least as large as its text needs.
    for (QAbstractButton* B : D.findChildren<QAbstractButton*>()) {
        if (!B->text().isEmpty()) {
            EXPECT_GE(B->width(), B->sizeHint().width()) << B->objectName().toStdString();
        }
    }
    for (QLabel* L : D.findChildren<QLabel*>()) {
        // Wrapped labels may be narrower than their text on one line. The ampersand is removed
        // before measuring because it marks the mnemonic and is not drawn.
        if (!L->text().isEmpty() && !L->wordWrap()) {
            EXPECT_GE(L->width(), L->fontMetrics().horizontalAdvance(QString(L->text()).remove(QLatin1Char('&'))))
                << L->objectName().toStdString();
        }
    }
}

TEST(PrnDlg, LabelsEndBeforeTheEditsTheyName)
{
    TFakePrinters Fake(PlainPrinter());
    TQRPrnDlg D;
    // Each label as wide as the text it draws, the mnemonic's "&" not counted.
    for (QLabel* L : {D.Label3, D.Label1, D.Label2})
        EXPECT_EQ(L->width(), L->sizeHint().width()) << L->objectName().toStdString();
    // QRect::right() is x + width - 1. With Label3 at 16 and CopiesSpin at 114, the label may be
    // up to 99 pixels wide.
    EXPECT_LE(D.Label3->geometry().right(), D.CopiesSpin->x());
    EXPECT_LE(D.Label1->geometry().right(), D.FirstPageSpin->x());
    EXPECT_LE(D.Label2->geometry().right(), D.LastPageSpin->x());
}

TEST(PrnDlg, TabOrderFollowsTheLayout)
{
    TFakePrinters Fake(PlainPrinter());
    TQRPrnDlg D;
    // A dialog constructed directly opens on Paginare, and controls of a hidden page cannot take
    // the focus.
    D.Notes->setCurrentWidget(D.Generic);
    Activate(D);
    D.CBPrev->setFocus();
    QStringList Order;
    // Notes the focused control before each Tab, so the eighth Tab only moves on. RBSel does not
    // appear because Tab enters a group of radio buttons at the checked one.
    for (int I = 0; I < 8; ++I) {
        Order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Disabled page edits are passed over; the hidden page's controls too.
    EXPECT_EQ(Order, QStringList({"CBPrev", "CopiesSpin", "RBAll", "PrnBtn", "FntBtn", "OKBtn", "CancelBtn", "qt_tabwidget_tabbar"}));
}

// Grabs both pages to PNG files when CALVORO_SCREENSHOTS names a folder.
TEST(PrnDlg, Screenshots)
{
    // The folder must exist already: save() does not create it and returns false without it.
    const QString Dir = qEnvironmentVariable("CALVORO_SCREENSHOTS");
    if (Dir.isEmpty())
        GTEST_SKIP() << "CALVORO_SCREENSHOTS is not set";
    TFakePrinters Fake(StripPrinter());
    ChosenFont();
    TScriptedInteraction Script(ReportFailures());
    RunDialog(Script, [&](TQRPrnDlg& D) {
        D.Notes->setCurrentWidget(D.Generic);
        EXPECT_TRUE(D.grab().save(QDir(Dir).filePath(QStringLiteral("prndlg-generic.png"))));
        Click(D.RBSel);
        EXPECT_TRUE(D.grab().save(QDir(Dir).filePath(QStringLiteral("prndlg-generic-selective.png"))));
        D.Notes->setCurrentWidget(D.Paginare);
        EXPECT_TRUE(D.grab().save(QDir(Dir).filePath(QStringLiteral("prndlg-paginare.png"))));
        Click(D.CBLandscape);
        EXPECT_TRUE(D.grab().save(QDir(Dir).filePath(QStringLiteral("prndlg-paginare-landscape.png"))));
        Click(D.CancelBtn);
    });
}

} // namespace
