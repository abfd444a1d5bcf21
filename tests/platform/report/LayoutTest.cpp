/*
 * Builds small reports in memory, has them produce pages and compares the texts, lines, shapes and
 * pictures on those pages with worked-out positions. TReportFixture supplies a data set with a
 * page header, a detail band and a summary, while TBandFixture supplies a single title band at the
 * paper's corner. A test changes components through the fixture's pointers and then calls Make, so
 * settings have to be in place before that call. Controls are placed in pixels but pages hold
 * tenths of a millimetre, which is why expected positions are multiplied by K. FormatSettings is
 * state outside the fixtures, so the test that changes it also restores it.
 */
#include "TestDataSet.h"

#include "platform/components/Exception.h"
#include "platform/report/TFormatSettings.h"
#include "platform/report/TQRDBCalc.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRExpr.h"
#include "platform/report/TQRFontMap.h"
#include "platform/report/TQRGroup.h"
#include "platform/report/TQRImage.h"
#include "platform/report/TQRMemo.h"
#include "platform/report/TQRShape.h"
#include "platform/report/TQRLabel.h"
#include "platform/report/TQRPrintContext.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQRSysData.h"
#include "platform/report/TQuickRep.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr double K = QRTenthsPerPixel;

// Row i carries values by position, in the order of the fixture's columns Name, Amount and Day.
// For i = 0 that is "Client 1", 1000.5 and 5 January 2024. The month wraps after twelve rows, so i
// = 12 is January again and long lists still get valid dates. N = 0 gives an empty list.
QList<QVariantList> MakeRows(int N)
{
    QList<QVariantList> Rows;
    for (int i = 0; i < N; ++i)
        Rows.append({QStringLiteral("Client %1").arg(i + 1), 1000.5 * (i + 1), QDate(2024, 1 + i % 12, 5)});
    return Rows;
}

// A report shaped like the runner's: A4, margins of 10 mm, a page header of
// 170 pixels, a detail band of 24 and a summary of 24.
struct TReportFixture {
    // Declared first because members are initialised in declaration order, and the report and
    // bands below are constructed with a pointer to it.
    TComponent Form;
    TTestDataSet Data{TestColumns({{"Name", ftString}, {"Amount", ftFloat}, {"Day", ftDate}}), {}};
    TQuickRep* Report = new TQuickRep(&Form);
    TQRBand* Header = new TQRBand(&Form);
    TQRBand* Detail = new TQRBand(&Form);
    TQRBand* Summary = new TQRBand(&Form);

    explicit TReportFixture(int Rows)
    {
        Data.Rows = MakeRows(Rows);
        Report->DataSet = &Data;
        Report->ReportTitle = QStringLiteral("Vanzari");
        Report->Page.SetPaperSize(TQRPaperSize::A4);
        // Tenths of a millimetre: the second value is the paper's height and the fourth its width,
        // with 100 for each margin. The paging and position tests count on the body starting at
        // 100, 100.
        Report->Page.SetValues({100, 2970, 100, 2100, 100, 100, 0});
        Report->PrintIfEmpty = false;
        // A fixed print time, so that the date and time texts of TQRSysData can be compared with
        // constants.
        Report->SetPrintDateTime(QDateTime(QDate(2024, 3, 9), QTime(14, 5, 0)));
        Header->BandType = rbPageHeader;
        Header->Height = 170;
        Header->SetParentReport(Report);
        Detail->BandType = rbDetail;
        Detail->Height = 24;
        Detail->SetParentReport(Report);
        Summary->BandType = rbSummary;
        Summary->Height = 24;
        Summary->SetParentReport(Report);

        Label(Header, QStringLiteral("Titlu"), 408, 5);
        auto* PageNo = new TQRSysData(&Form);
        // The number is appended to Text, giving "Pag. 1", "Pag. 2" and so on, which is how the
        // paging test recognises each page.
        PageNo->Data = qrsPageNumber;
        PageNo->Text = QStringLiteral("Pag. ");
        PageNo->Left = 605;
        PageNo->Top = 122;
        PageNo->Width = 105;
        PageNo->Alignment = taRightJustify;
        PageNo->SetParent(Header);

        auto* Count = new TQRExpr(&Form);
        // Evaluated as each detail prints, so it works as a running record number: "1" beside
        // "Client 1", "37" beside "Client 37".
        Count->Expression = QStringLiteral("COUNT");
        Count->AutoSize = true;
        Count->Left = 2;
        Count->Top = 3;
        Count->SetParent(Detail);
        auto* Name = new TQRDBText(&Form);
        Name->DataSet = &Data;
        Name->DataField = QStringLiteral("Name");
        Name->Left = 55;
        Name->Top = 3;
        Name->Width = 90;
        Name->SetParent(Detail);
        auto* Amount = new TQRDBText(&Form);
        Amount->DataSet = &Data;
        Amount->DataField = QStringLiteral("Amount");
        Amount->Mask = QStringLiteral("#,##0.00");
        Amount->Alignment = taRightJustify;
        Amount->Left = 155;
        Amount->Top = 3;
        Amount->Width = 90;
        Amount->SetParent(Detail);

        Label(Summary, QStringLiteral("Total"), 4, 3);
        // No operation is set here. The tests rely on the default giving the sum of Amount over
        // the printed records, 6003 for three rows (1000.5 + 2001 + 3001.5).
        auto* Total = new TQRDBCalc(&Form);
        Total->DataSource = &Data;
        Total->SetDataField(QStringLiteral("Amount"));
        Total->PrintMask = QStringLiteral("#,##0.00");
        Total->Alignment = taRightJustify;
        Total->Left = 155;
        Total->Top = 3;
        Total->Width = 90;
        Total->SetParent(Summary);
    }

    // Adds a label that sizes itself to its caption, so its text is not clipped. The constructor
    // uses it for the fixed captions and tests use it for bands of their own.
    TQRLabel* Label(TQRCustomBand* Band, const QString& Caption, int Left, int Top)
    {
        auto* L = new TQRLabel(&Form);
        L->Caption = Caption;
        L->Left = Left;
        L->Top = Top;
        L->AutoSize = true;
        L->SetParent(Band);
        return L;
    }

    // Lays the report out from the start and returns all its pages. It can be called again after a
    // component has changed, and the new pages then show the change.
    QList<TQRPage> Make()
    {
        Report->Prepare();
        return Report->Pages();
    }
};

// The texts keep the order in which the page holds them, so callers can compare a whole list as
// well as look for one entry.
QStringList Texts(const TQRPage& P)
{
    QStringList T;
    for (const TQRPageText& X : P.Texts)
        T << X.Text;
    return T;
}

// Needs the exact text, prefix included, and returns the first match or null. The result points
// into P, so the page must outlive it; that is why tests keep the page list in a variable.
const TQRPageText* FindText(const TQRPage& P, const QString& Text)
{
    for (const TQRPageText& X : P.Texts)
        if (X.Text == Text)
            return &X;
    return nullptr;
}

// Counts detail bands by the "Client " prefix that MakeRows gives each name. The header and
// summary texts do not start with it, and each comparison adds 0 or 1.
int CountDetails(const TQRPage& P)
{
    int N = 0;
    for (const TQRPageText& X : P.Texts)
        N += X.Text.startsWith(QLatin1String("Client "));
    return N;
}

struct TPagingCase {
    const char* Why;
    int Rows;
    bool FirstPageHeader;
    bool PrintIfEmpty;
    // An empty list means that no page is made at all, while {0} means one page without details.
    // The two cases with zero rows differ in just this.
    QList<int> DetailsPerPage; // one entry per page made
};

class LayoutPaging : public ::testing::TestWithParam<TPagingCase> {};

TEST_P(LayoutPaging, BreaksPagesWhereBandsDoNotFit)
{
    const TPagingCase& C = GetParam();
    TReportFixture F(C.Rows);
    F.Report->PrintIfEmpty = C.PrintIfEmpty;
    // The header option is the one being varied; LastPageFooter stays set in both branches.
    F.Report->Options = C.FirstPageHeader ? (FirstPageHeader | LastPageFooter) : LastPageFooter;
    const QList<TQRPage> Pages = F.Make();
    // Fatal on purpose: the loop below indexes both lists with the same i, so their sizes have to
    // agree first.
    ASSERT_EQ(Pages.size(), C.DetailsPerPage.size()) << C.Why;
    int Record = 0;
    for (qsizetype i = 0; i < Pages.size(); ++i) {
        const TQRPage& P = Pages.at(i);
        EXPECT_EQ(CountDetails(P), C.DetailsPerPage.at(i)) << C.Why << ", page " << i + 1;
        // The option concerns page one alone. With it off, the header is still expected from the
        // second page on.
        const bool HeaderWanted = i > 0 || C.FirstPageHeader;
        EXPECT_EQ(FindText(P, QStringLiteral("Titlu")) != nullptr, HeaderWanted) << C.Why << ", page " << i + 1;
        if (HeaderWanted) {
            EXPECT_NE(FindText(P, QStringLiteral("Pag. %1").arg(i + 1)), nullptr) << C.Why;
        }
        // Details go on in record order from page to page, numbered by COUNT.
        for (int d = 0; d < C.DetailsPerPage.at(i); ++d) {
            // Record runs on across pages. In the case {36, 1}, page two looks for "Client 37" and
            // the number "37", so a record skipped or repeated at the page break would fail here.
            ++Record;
            EXPECT_NE(FindText(P, QStringLiteral("Client %1").arg(Record)), nullptr) << C.Why;
            EXPECT_NE(FindText(P, QString::number(Record)), nullptr) << C.Why;
        }
        // The summary is on the last page alone, under its last detail.
        const TQRPageText* Total = FindText(P, QStringLiteral("Total"));
        EXPECT_EQ(Total != nullptr, i == Pages.size() - 1) << C.Why;
        if (Total && Record > 0) {
            const TQRPageText* Last = FindText(P, QStringLiteral("Client %1").arg(Record));
            // Last is null when the summary stands alone on its page. With 36 rows the header and
            // details take 449.8 + 36 * 63.5 = 2735.8 of 2770, and another 63.5 does not fit, so
            // "Client 36" is on the page before. With 35 rows the summary ends at 2735.8 and
            // stays.
            if (Last) {
                EXPECT_GT(Total->Top, Last->Top);
            }
        }
    }
}

// The body of an A4 page with 10 mm margins is 2770 tenths of a millimetre;
// the header takes 170 px (449.8), a detail 24 px (63.5): 36 details fit
// under the header, 43 on a page without it.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutPaging, ::testing::Values(
    TPagingCase{"empty, not printed when empty", 0, true, false, {}},
    TPagingCase{"empty, printed when empty: header and summary", 0, true, true, {0}},
    TPagingCase{"one record", 1, true, false, {1}},
    TPagingCase{"a page and its summary", 35, true, false, {35}},
    TPagingCase{"a full page leaves the summary to a page of its own", 36, true, false, {36, 0}},
    TPagingCase{"one record over", 37, true, false, {36, 1}},
    TPagingCase{"three pages", 100, true, false, {36, 36, 28}},
    TPagingCase{"no header on the first page", 50, false, false, {43, 7}}));

TEST(Layout, PlacesBandsAndPrintablesInsideTheMargins)
{
    TReportFixture F(2);
    const QList<TQRPage> Pages = F.Make();
    ASSERT_EQ(Pages.size(), 1);
    const TQRPage& P = Pages.first();
    EXPECT_EQ(P.PaperWidth, 2100);
    EXPECT_EQ(P.PaperHeight, 2970);
    const TQRPageText* Title = FindText(P, QStringLiteral("Titlu"));
    ASSERT_NE(Title, nullptr);
    // The left margin is already in tenths of a millimetre, so K applies to the control's own
    // offset alone.
    EXPECT_DOUBLE_EQ(Title->Left, 100 + 408 * K);
    EXPECT_DOUBLE_EQ(Title->Top, 100 + 5 * K);
    // Second detail: under the header and the first detail.
    const TQRPageText* Second = FindText(P, QStringLiteral("Client 2"));
    ASSERT_NE(Second, nullptr);
    EXPECT_DOUBLE_EQ(Second->Left, 100 + 55 * K);
    // The pixel heights add up from the top of the body: 170 for the header, 24 for the first
    // detail, then 3 for the control's own Top.
    EXPECT_DOUBLE_EQ(Second->Top, 100 + (170 + 24 + 3) * K);
    EXPECT_DOUBLE_EQ(Second->Width, 90 * K);
    EXPECT_TRUE(Second->Clip);
    // The paper's 2100 less two margins of 100 leaves 1900 tenths, which PrintableWidth gives in
    // pixels.
    EXPECT_DOUBLE_EQ(F.Report->PrintableWidth(), 1900 / K);
}

TEST(Layout, MasksUseTheLocaleSeparatorsAndTotalsSum)
{
    // The settings are copied first and put back right after the pages are made. ASSERT_EQ leaves
    // the function when it fails, so restoring them after it could let the comma and dot leak into
    // later tests.
    TFormatSettings Saved = FormatSettings();
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    FormatSettings().ThousandSeparator = QLatin1Char('.');
    TReportFixture F(3);
    const QList<TQRPage> Pages = F.Make();
    FormatSettings() = Saved;
    ASSERT_EQ(Pages.size(), 1);
    const QStringList T = Texts(Pages.first());
    EXPECT_TRUE(T.contains(QStringLiteral("1.000,50")));
    EXPECT_TRUE(T.contains(QStringLiteral("3.001,50")));
    EXPECT_TRUE(T.contains(QStringLiteral("6.003,00"))) << T.join(QLatin1Char('|')).toStdString(); // the total
}

TEST(Layout, DateFieldsPrintInTheShortDateFormat)
{
    TReportFixture F(1);
    auto* Day = new TQRDBText(&F.Form);
    Day->DataSet = &F.Data;
    Day->DataField = QStringLiteral("Day");
    Day->Left = 300;
    Day->Width = 100;
    Day->SetParent(F.Detail);
    auto* Stamp = new TQRSysData(&F.Form);
    Stamp->Data = qrsDateTime;
    Stamp->AutoSize = true;
    Stamp->SetParent(F.Header);
    const QList<TQRPage> Pages = F.Make();
    ASSERT_EQ(Pages.size(), 1);
    const QStringList T = Texts(Pages.first());
    // The first row's day is 5 January 2024, so the day comes before the month. The stamp in the
    // next check is the print time set by the fixture, not the clock.
    EXPECT_TRUE(T.contains(QStringLiteral("05/01/2024")));
    EXPECT_TRUE(T.contains(QStringLiteral("09/03/2024 14:05:00")));
}

TEST(Layout, ProducesAgainAfterTheLastPageAndRunsBeforePrintEachTime)
{
    TReportFixture F(40);
    int Runs = 0;
    // Counts the starts of a production, not the pages: two productions are begun below and two
    // runs are expected, although the first one makes two pages.
    F.Report->BeforePrint = [&](TQuickRep&, bool&) { ++Runs; };
    TQRPage P;
    int Pages = 0;
    // Forty records give a page of 36 and a page of 4 with the summary. The call after those
    // returns false, which ends the loop and leaves the report ready to begin anew.
    while (F.Report->MakeNextPage(P))
        ++Pages;
    EXPECT_EQ(Pages, 2);
    EXPECT_TRUE(F.Report->MakeNextPage(P)); // a new production
    EXPECT_EQ(CountDetails(P), 36);
    EXPECT_NE(FindText(P, QStringLiteral("1")), nullptr); // COUNT starts again
    EXPECT_EQ(Runs, 2);
}

TEST(Layout, BeforePrintMayCancelTheReport)
{
    TReportFixture F(5);
    // The handler gets the flag by reference. Clearing it yields an empty page list rather than an
    // error, even though there are five records to print.
    F.Report->BeforePrint = [](TQuickRep&, bool& PrintReport) { PrintReport = false; };
    EXPECT_TRUE(F.Make().isEmpty());
}

TEST(Layout, ABandTallerThanAPagePrintsOnceAndGoesOn)
{
    TReportFixture F(2);
    // 2000 pixels are about 5292 tenths of a millimetre against a body of 2770, so no new page
    // could ever hold the band. A layout that kept breaking until it fitted would never end.
    F.Detail->Height = 2000;
    const QList<TQRPage> Pages = F.Make();
    ASSERT_EQ(Pages.size(), 3); // one detail per page, the summary after them
    EXPECT_EQ(CountDetails(Pages.at(0)), 1);
    EXPECT_EQ(CountDetails(Pages.at(1)), 1);
}

TEST(Layout, GroupHeadersAndFootersFrameTheirRecords)
{
    TReportFixture F(0);
    // The group starts anew when its expression changes between neighbouring records, so equal
    // names stand next to each other here: A, A, B.
    F.Data.Rows = {{QStringLiteral("A"), 1.0, QDate()}, {QStringLiteral("A"), 2.0, QDate()},
                   {QStringLiteral("B"), 4.0, QDate()}};
    auto* Group = new TQRGroup(&F.Form);
    Group->Expression = QStringLiteral("Name");
    Group->Height = 20;
    Group->SetParentReport(F.Report);
    auto* Footer = new TQRBand(&F.Form);
    Footer->BandType = rbGroupFooter;
    Footer->Height = 20;
    Footer->SetParentReport(F.Report);
    // Ties the footer to this group, so that it prints when the group ends: after the second A,
    // and after B before the summary.
    Group->SetFooterBand(Footer);
    auto* GroupName = new TQRExpr(&F.Form);
    GroupName->Expression = QStringLiteral("'Grupa ' + Name");
    GroupName->AutoSize = true;
    GroupName->SetParent(Group);
    auto* GroupTotal = new TQRExpr(&F.Form);
    GroupTotal->Expression = QStringLiteral("'Subtotal ' + STR(SUM(Amount))");
    // Clears the sum once the footer has printed. Without it the second footer would show 1 + 2 +
    // 4 = 7 instead of 4.
    GroupTotal->ResetAfterPrint = true;
    GroupTotal->AutoSize = true;
    GroupTotal->SetParent(Footer);
    const QList<TQRPage> Pages = F.Make();
    ASSERT_EQ(Pages.size(), 1);
    QStringList Order;
    for (const TQRPageText& T : Pages.first().Texts)
        if (T.Text.startsWith(QLatin1String("Grupa")) || T.Text.startsWith(QLatin1String("Subtotal")) || T.Text == QLatin1String("Total"))
            Order << T.Text;
    EXPECT_EQ(Order, (QStringList{QStringLiteral("Grupa A"), QStringLiteral("Subtotal 3"), QStringLiteral("Grupa B"),
                                  QStringLiteral("Subtotal 4"), QStringLiteral("Total")}));
}

// A field named in an expression in any case, in several spellings, is the
// one field.
TEST(Layout, ExpressionFieldsAreFoundWhateverTheirCase)
{
    TReportFixture F(0);
    F.Data.Rows = {{QStringLiteral("A"), 1.0, QDate()}, {QStringLiteral("B"), 2.0, QDate()}};
    auto* Total = new TQRExpr(&F.Form);
    // Each SUM keeps a running total and the band prints per record. The first record gives 1 + 1
    // + 1 = 3, the second 3 + 3 + 3 = 9. A spelling that was not matched to the field would change
    // these numbers.
    Total->Expression = QStringLiteral("'Suma ' + STR(SUM(amount) + SUM(AMOUNT) + SUM(Amount))");
    Total->AutoSize = true;
    Total->SetParent(F.Detail);
    QStringList Texts;
    for (const TQRPage& P : F.Make())
        for (const TQRPageText& T : P.Texts)
            if (T.Text.startsWith(QLatin1String("Suma")))
                Texts << T.Text;
    EXPECT_EQ(Texts, (QStringList{QStringLiteral("Suma 3"), QStringLiteral("Suma 9")}));
}

TEST(Layout, AChildBandFollowsItsParent)
{
    TReportFixture F(2);
    auto* Child = new TQRChildBand(&F.Form);
    Child->Height = 10;
    // Hangs the child on the detail band, so it is printed after every detail instead of once. Its
    // 10 pixels also push the second detail down, as the 24 + 10 + 24 in the last check shows.
    Child->SetParentBand(F.Detail);
    Child->SetParentReport(F.Report);
    F.Label(Child, QStringLiteral("dedesubt"), 10, 0);
    const TQRPage P = F.Make().first();
    QList<double> Tops;
    for (const TQRPageText& T : P.Texts)
        if (T.Text == QLatin1String("dedesubt"))
            Tops << T.Top;
    ASSERT_EQ(Tops.size(), 2);
    EXPECT_DOUBLE_EQ(Tops.at(0), 100 + (170 + 24) * K);
    EXPECT_DOUBLE_EQ(Tops.at(1), 100 + (170 + 24 + 10 + 24) * K);
}

TEST(Layout, AMissingFieldStopsTheReportWithItsName)
{
    TReportFixture F(1);
    auto* Bad = new TQRDBText(&F.Form);
    Bad->DataSet = &F.Data;
    Bad->DataField = QStringLiteral("Pret");
    Bad->SetParent(F.Detail);
    // The field is looked up while the report is being made, so the error comes out of Make and
    // not from setting DataField.
    EXPECT_ERROR(F.Make(), Exception, QStringLiteral("Field 'Pret' not found"));
}

// --- printables one by one, printed on a band at the page's origin ---------------

struct TBandFixture {
    TComponent Form;
    TQuickRep* Report = new TQuickRep(&Form);
    TQRBand* Band = new TQRBand(&Form);
    TBandFixture()
    {
        Report->Page.SetValues({0, 2970, 0, 2100, 0, 0, 0}); // no margins: band at the paper's corner
        Band->BandType = rbTitle;
        Band->Height = 100;
        Band->SetParentReport(Report);
    }
    // Gives the first page, or a default-constructed one when no page was made. A test then fails
    // on its size check instead of reading outside the list.
    TQRPage Make()
    {
        Report->Prepare();
        return Report->Pages().value(0);
    }
};

struct TGridCase {
    const char* Why;
    int Left, Width;
    bool Stretch;
    int Position;
    double ExpectedX; // pixels
};

class GridLines : public ::testing::TestWithParam<TGridCase> {};

TEST_P(GridLines, AreScaledToThePrintedWidth)
{
    const TGridCase& C = GetParam();
    TBandFixture F;
    auto* Grid = new TQRPrintableGrid(&F.Form);
    Grid->Left = C.Left;
    Grid->Top = 10;
    Grid->Width = C.Width;
    Grid->Height = 24;
    Grid->StretchGrid = C.Stretch;
    // The frame is switched off, so the column line is the single line on the page and
    // Lines.first() is sure to be it.
    Grid->Margins = {false, false, false, false};
    Grid->AddColLine(C.Position);
    Grid->SetParent(F.Band);
    const TQRPage P = F.Make();
    ASSERT_EQ(P.Lines.size(), 1) << C.Why;
    // When stretched, a position is scaled by the new width over the designed one, counted from
    // the grid's left edge. With Left 100 and Width 600 the grid grows to 693.7 pixels, so 300
    // lands at 100 + 346.9 = 446.9.
    EXPECT_NEAR(P.Lines.first().X1, C.ExpectedX * K, 1e-9) << C.Why;
    EXPECT_NEAR(P.Lines.first().Y1, 10 * K, 1e-9);
    EXPECT_NEAR(P.Lines.first().Y2, 34 * K, 1e-9);
}

// The paper is 2100 tenths wide without margins: 793.7 pixels.
INSTANTIATE_TEST_SUITE_P(Cases, GridLines, ::testing::Values(
    TGridCase{"fixed width: as placed", 0, 700, false, 350, 350},
    TGridCase{"stretched to the band: scaled", 0, 700, true, 350, 2100 / K / 2},
    TGridCase{"stretched from its left edge", 100, 600, true, 300, 100 + (2100 / K - 100) / 2},
    TGridCase{"fixed with an offset", 20, 400, false, 10, 30}));

TEST(GridLines, DrawTheFrameByMarginsWithTheBorderPen)
{
    TBandFixture F;
    auto* Grid = new TQRPrintableGrid(&F.Form);
    Grid->Width = 100;
    Grid->Height = 24;
    // The first flag is the top edge, left out here. The indexes below depend on the order in
    // which lines are added: frame first, then row lines.
    Grid->Margins = {false, true, true, true};
    Grid->BorderPen.Width = 2;
    Grid->AddRowLine(12);
    Grid->SetParent(F.Band);
    const TQRPage P = F.Make();
    ASSERT_EQ(P.Lines.size(), 4); // bottom, left, right, one row line
    EXPECT_DOUBLE_EQ(P.Lines.at(0).Y1, 24 * K);
    EXPECT_DOUBLE_EQ(P.Lines.at(0).PenWidth, 2 * K);
    EXPECT_DOUBLE_EQ(P.Lines.at(3).Y1, 12 * K);
}

TEST(GridLines, StoredFormIsFiveIntegersALine)
{
    QList<TQRGridLine> Lines{{50, {0, psSolid, 1, 4}}, {150, {255, psDot, 2, 4}}};
    const QList<int> Stored = TQRPrintableGrid::EncodeLines(Lines);
    // Each line is stored as its position followed by the four values of its pen in declared
    // order. The second line, at 150 with colour 255, psDot and width 2, becomes 150, 255, 2, 2,
    // 4.
    EXPECT_EQ(Stored, (QList<int>{50, 0, 0, 1, 4, 150, 255, 2, 2, 4}));
    EXPECT_EQ(TQRPrintableGrid::DecodeLines(Stored), Lines);
    // Three values do not make up a whole line. The list is refused instead of being read in part.
    EXPECT_ERROR(TQRPrintableGrid::DecodeLines({1, 2, 3}), EReadError,
                 QStringLiteral("Grid lines need five values each, 3 given"));
}

struct TAlignCase {
    const char* Why;
    TAlignment Alignment;
    bool AutoSize, AlignToBand;
    // Expected box left in pixels as a function of the text width T and band width B.
    double (*Left)(double T, double B);
    // True where AutoSize makes the box as wide as its text, false where it keeps its 200 pixels.
    bool WidthIsText;
};

class TextAlignment : public ::testing::TestWithParam<TAlignCase> {};

TEST_P(TextAlignment, PlacesTheBoxAndTheExportPoint)
{
    const TAlignCase& C = GetParam();
    TBandFixture F;
    auto* L = new TQRLabel(&F.Form);
    L->Caption = QStringLiteral("Suma totala");
    L->Left = 100;
    L->Top = 0;
    L->Width = 200;
    L->Alignment = C.Alignment;
    L->AutoSize = C.AutoSize;
    L->AlignToBand = C.AlignToBand;
    L->SetParent(F.Band);
    const TQRPage P = F.Make();
    ASSERT_EQ(P.Texts.size(), 1);
    const TQRPageText& T = P.Texts.first();
    TQRFontMap& Map = TQRFontMap::Instance();
    // The label sets no font of its own, so its text is measured in the report's font. Measuring
    // here keeps the test independent of the fonts installed.
    const double TextW = Map.TextWidth(Map.FontIndex(F.Report->Font), L->Caption);
    const double BoxW = C.WidthIsText ? TextW : 200;
    EXPECT_NEAR(T.Left, C.Left(TextW, 2100 / K) * K, 1e-6) << C.Why;
    EXPECT_NEAR(T.Width, BoxW * K, 1e-6) << C.Why;
    // The export point is the edge or centre that stays put if the text turns out wider or
    // narrower: the right edge for right-justified text, the middle for centred text, otherwise
    // the left edge.
    const double Export = C.Alignment == taRightJustify ? T.Left + T.Width : C.Alignment == taCenter ? T.Left + T.Width / 2 : T.Left;
    EXPECT_DOUBLE_EQ(T.ExportX(), Export);
    EXPECT_EQ(T.Alignment, C.Alignment);
    EXPECT_EQ(T.Clip, !C.AutoSize);
}

// The box starts as 100 to 300 pixels, so its right edge is 300 and its centre 200. AlignToBand
// ignores Left: on a band of 793.7 pixels a box of 200 goes to 593.7.
INSTANTIATE_TEST_SUITE_P(Cases, TextAlignment, ::testing::Values(
    TAlignCase{"fixed, left", taLeftJustify, false, false, [](double, double) { return 100.0; }, false},
    TAlignCase{"fixed, right: the box stays, the painter aligns", taRightJustify, false, false, [](double, double) { return 100.0; }, false},
    TAlignCase{"sized, left: grows to the right", taLeftJustify, true, false, [](double, double) { return 100.0; }, true},
    TAlignCase{"sized, right: keeps its right edge", taRightJustify, true, false, [](double T, double) { return 300 - T; }, true},
    TAlignCase{"sized, centred: keeps its centre", taCenter, true, false, [](double T, double) { return 200 - T / 2; }, true},
    TAlignCase{"aligned to the band's right", taRightJustify, false, true, [](double, double B) { return B - 200; }, false},
    TAlignCase{"centred on the band", taCenter, true, true, [](double T, double B) { return (B - T) / 2; }, true}));

TEST(TextWrap, BreaksAtBlanksAndClipsToTheFixedHeight)
{
    TBandFixture F;
    TQRFontMap& Map = TQRFontMap::Instance();
    const int Font = Map.FontIndex(F.Report->Font);
    const double LineH = Map.LineHeight(Font);
    auto* L = new TQRLabel(&F.Form);
    L->Caption = QStringLiteral("unu doi trei patru cinci sase sapte opt noua zece");
    // The conversion to int drops the fraction, and the two extra pixels make up for it. Without
    // them "trei" might not fit and would move to the next line.
    L->Width = int(Map.TextWidth(Font, QStringLiteral("unu doi trei")) + 2);
    L->Height = int(LineH * 2 + 1); // room for two lines
    L->WordWrap = true;
    L->SetParent(F.Band);
    const TQRPage P = F.Make();
    // The caption wraps into more than two lines, but those below the box's height are left out of
    // the page altogether.
    ASSERT_EQ(Texts(P), (QStringList{QStringLiteral("unu doi trei"), QStringLiteral("patru cinci")}));
    EXPECT_NEAR(P.Texts.at(1).Top - P.Texts.at(0).Top, LineH * K, 1e-9);

    L->WordWrap = false; // one line, clipped to the box
    EXPECT_EQ(Texts(F.Make()), QStringList{L->Caption});
}

TEST(TextWrap, AWordLongerThanTheLineIsCut)
{
    TQRFontMap& Map = TQRFontMap::Instance();
    const int Font = Map.FontIndex(TFont());
    const QStringList Lines = Map.WrapText(Font, QStringLiteral("abcdefghijklmnop"), Map.TextWidth(Font, QStringLiteral("abcde")));
    // Joined without a separator the pieces give back the word, so cutting loses no letter and
    // adds no hyphen.
    EXPECT_EQ(Lines.join(QString()), QStringLiteral("abcdefghijklmnop"));
    EXPECT_GT(Lines.size(), 2);
    for (const QString& Line : Lines)
        EXPECT_LE(Map.TextWidth(Font, Line), Map.TextWidth(Font, QStringLiteral("abcde")) + 1e-9);
}

} // namespace

namespace {

TEST(Printables, ShapesDrawTheirBoxOrLines)
{
    TBandFixture F;
    auto* Box = new TQRShape(&F.Form);
    Box->Shape = qrsCircle;
    Box->Left = 10;
    Box->Top = 20;
    Box->Width = 30;
    Box->Height = 40;
    Box->Brush = {clRed, bsSolid};
    Box->SetParent(F.Band);
    auto* Line = new TQRShape(&F.Form);
    Line->Shape = qrsHorLine;
    Line->Width = 100;
    Line->Height = 10;
    Line->SetParent(F.Band);
    const TQRPage P = F.Make();
    ASSERT_EQ(P.Rects.size(), 1);
    EXPECT_TRUE(P.Rects.first().Ellipse);
    // The circle is drawn as an ellipse filling its whole box of 30 by 40, not fitted to the
    // shorter side.
    EXPECT_DOUBLE_EQ(P.Rects.first().Left, 10 * K);
    EXPECT_DOUBLE_EQ(P.Rects.first().Height, 40 * K);
    EXPECT_EQ(P.Rects.first().Brush.Color, clRed);
    ASSERT_EQ(P.Lines.size(), 1);
    EXPECT_DOUBLE_EQ(P.Lines.first().Y1, 5 * K); // across the middle of its box
    EXPECT_DOUBLE_EQ(P.Lines.first().X2, 100 * K);
}

TEST(Printables, APictureReadFromItsStoredFormIsDrawnInItsBox)
{
    TBandFixture F;
    QImage Source(40, 20, QImage::Format_RGB32);
    Source.fill(Qt::blue);
    TQRImage Stored;
    Stored.Picture = Source;
    auto* Image = new TQRImage(&F.Form);
    // Reads back what PictureData wrote for another image, so the two methods have to agree on the
    // stored form.
    Image->LoadPictureData(Stored.PictureData());
    EXPECT_EQ(Image->Picture.size(), QSize(40, 20));
    Image->Left = 5;
    Image->Width = 30; // narrower than the picture: cut
    Image->Height = 30;
    Image->SetParent(F.Band);
    TQRPage P = F.Make();
    ASSERT_EQ(P.Images.size(), 1);
    // Without Stretch the picture is cut to the box but not enlarged: the width goes from 40 to
    // 30, while the height stays 20 although the box has 30. With Stretch all 40 by 20 pixels are
    // kept and the drawn size follows the box.
    EXPECT_EQ(P.Images.first().Image.size(), QSize(30, 20));
    EXPECT_DOUBLE_EQ(P.Images.first().Width, 30 * K);
    Image->Stretch = true;
    P = F.Make();
    EXPECT_EQ(P.Images.first().Image.size(), QSize(40, 20));
    EXPECT_DOUBLE_EQ(P.Images.first().Height, 30 * K);
    // A bitmap of three bytes, which no image reader takes.
    EXPECT_ERROR(Image->LoadPictureData(QByteArray("\x07" "TBitmap") + QByteArray("\x03\0\0\0abc", 7)), EReadError,
                 QStringLiteral("The picture of '' cannot be read"));
}

TEST(Printables, AMemoPrintsItsLinesAndSystemDataItsValues)
{
    TReportFixture F(3);
    auto* Memo = new TQRMemo(&F.Form);
    Memo->Lines = QStringList{QStringLiteral("rand unu"), QStringLiteral("rand doi")};
    Memo->Width = 300;
    Memo->Height = 40;
    Memo->Top = 60;
    Memo->SetParent(F.Header);
    // The detail count is expected to be the full 3 although it stands in the header, above every
    // detail.
    for (TQRSysDataType T : {qrsDetailCount, qrsReportTitle, qrsDate}) {
        auto* S = new TQRSysData(&F.Form);
        S->Data = T;
        S->Text = QStringLiteral("> ");
        S->AutoSize = true;
        S->SetParent(F.Header);
    }
    const QStringList T = Texts(F.Make().first());
    for (const char* Expected : {"rand unu", "rand doi", "> 3", "> Vanzari", "> 09/03/2024"})
        EXPECT_TRUE(T.contains(QLatin1String(Expected))) << Expected;
}

} // namespace

namespace {

TEST(GridLines, ColumnLinesOfBandAfterBandAreOneLine)
{
    TReportFixture F(3);
    auto* Grid = new TQRPrintableGrid(&F.Form);
    // One pixel above the band, so each record's frame starts on the bottom line of the one before
    // and the pieces meet.
    Grid->Top = -1;
    Grid->Width = 718;
    Grid->Height = 24;
    Grid->Margins = {false, true, true, true};
    Grid->AddColLine(50);
    Grid->SetParent(F.Detail);
    auto* Dashed = new TQRPrintableGrid(&F.Form); // dashed lines are left as they are
    Dashed->Width = 718;
    Dashed->Height = 24;
    Dashed->Margins = {false, false, false, false};
    Dashed->AddColLine(300);
    Dashed->SetParent(F.Detail);
    Dashed->ClearColLines();
    Dashed->BorderPen.Style = psDash;
    // Added again now that the pen is dashed. Its three pieces, one per record, must stay
    // separate.
    Dashed->AddColLine(300);
    const TQRPage P = F.Make().first();
    QList<TQRPageLine> Vertical, Horizontal;
    for (const TQRPageLine& L : P.Lines)
        (L.X1 == L.X2 ? Vertical : Horizontal).append(L);
    ASSERT_EQ(Vertical.size(), 3 + 3); // left, right, column line; three dashed pieces
    EXPECT_EQ(Horizontal.size(), 3);   // a bottom line per record
    // The joined lines run from the first grid's top to the last one's bottom: 170 - 1 pixels,
    // then three bands of 24 further down. Unjoined pieces would end after the first 24.
    const double Top = 100 + (170 - 1) * K, Bottom = 100 + (170 + 3 * 24 - 1) * K;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Vertical.at(i).Y1, Top, 1e-9);
        EXPECT_NEAR(Vertical.at(i).Y2, Bottom, 1e-9);
    }
    EXPECT_NEAR(Vertical.at(1).X1, 100 + 718 * K, 1e-9);
}

} // namespace
