// The runner's template, column layout and totals, over a real query on a
// Paradox table (no definition file: the grid lines are set directly).
#include "TRunnerFixture.h"

#include "runner/KV_CommRep.h"

#include "platform/components/Exception.h"
#include "platform/db/TTable.h"

#include "platform/db/TQuery.h"
#include "platform/report/TQRDBCalc.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRExpr.h"
#include "platform/report/TQRLabel.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQRSysData.h"
#include "platform/report/TQuickRep.h"

namespace {

// Collects the printables of class T that the layout made, in band order, so an index in the
// result is a column number. Named parts belong to the template and are skipped. The pointers are
// borrowed and nothing here frees them.
template <class T>
QList<T*> On(TQRCustomBand* Band)
{
    QList<T*> Found;
    for (TQRPrintable* P : Band->Printables())
        if (auto* X = dynamic_cast<T*>(P); X && P->Name().isEmpty())
            Found.append(X);
    return Found;
}

// Drives the layout without LoadReport. The usual order is Lines, Open, the templates in Totals(),
// ReadColumnPositions and then BuildColumns, which needs both the positions and the fields of the
// open query.
class RunnerLayout : public TRunnerFixture {
protected:
    void SetUp() override
    {
        TRunnerFixture::SetUp();
        WriteClienti();
        Form = std::make_unique<TFormCommRep>();
    }
    void TearDown() override
    {
        // The form goes first, in reverse order of SetUp, because its query may still be open on
        // the fixture's table.
        Form.reset();
        TRunnerFixture::TearDown();
    }
    void Lines(const QList<int>& Positions, int Width = 718)
    {
        // Old lines are cleared first, so the positions given are the only ones counted. Width is
        // where the last column's space ends.
        Form->QRPrintableGrid1->ClearColLines();
        for (int P : Positions)
            Form->QRPrintableGrid1->AddColLine(P);
        Form->QRPrintableGrid1->Width = Width;
    }
    void Open(const QString& Sql)
    {
        Form->QueryData->SetSQLText(Sql);
        Form->QueryData->Open();
    }
    std::unique_ptr<TFormCommRep> Form;
};

// Pins the template values that the generated columns are measured against, so a change to the
// design shows up here before it shifts the layout tests.
TEST_F(RunnerLayout, TemplateAsDesigned)
{
    TFormCommRep& F = *Form;
    EXPECT_EQ(F.QuickRepCommon->DataSet, F.QueryData);
    EXPECT_EQ(F.QuickRepCommon->Page.PaperSize(), TQRPaperSize::A4);
    EXPECT_EQ(F.QuickRepCommon->Page.Orientation(), poPortrait);
    // In tenths of a millimetre: 100 is 10 mm, and two such margins leave 190 of A4's 210 mm.
    EXPECT_EQ(F.QuickRepCommon->Page.LeftMarginTenths, 100);
    EXPECT_EQ(F.QuickRepCommon->Page.TopMarginTenths, 100);
    EXPECT_EQ(F.QuickRepCommon->Units, TQRUnit::MM);
    EXPECT_FALSE(F.QuickRepCommon->PrintIfEmpty);
    EXPECT_EQ(F.QuickRepCommon->Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(F.QuickRepCommon->Font.Size, 10);
    EXPECT_NEAR(F.QuickRepCommon->PrintableWidth(), 718, 1); // 190 mm at 96 per inch
    EXPECT_EQ(F.PageHeaderBand1->Height, 170);
    EXPECT_EQ(F.DetailBand1->Height, 24);
    EXPECT_EQ(F.SummaryBand1->Height, 24);
    EXPECT_EQ(F.QRLabel1->Left, 408);
    EXPECT_EQ(F.QRLabel1->Font.Size, 14);
    EXPECT_TRUE(F.QRLabel1->Font.Style & fsBold);
    EXPECT_EQ(F.QRLabelConditions->Width, 487);
    EXPECT_EQ(F.QRLabelConditions->Height, 46);
    EXPECT_FALSE(F.QRLabelConditions->AutoSize);
    EXPECT_EQ(F.PageNumberLabel->Text, QStringLiteral("Pag. "));
    EXPECT_EQ(F.PageNumberLabel->Alignment, taRightJustify);
    EXPECT_EQ(F.QRSysData2->Data, qrsDateTime);
    EXPECT_EQ(F.QRLabelCRT->Caption, QStringLiteral("Nr CRT"));
    // The row number's caption sits at 150 and its expression at 3, the same tops the generated
    // captions and texts get, so all columns line up.
    EXPECT_EQ(F.QRLabelCRT->Top, 150);
    EXPECT_EQ(F.QRExprCRT->Expression, QStringLiteral("COUNT"));
    EXPECT_EQ(F.QRExprCRT->Top, 3);
    EXPECT_TRUE(F.QRPrintableGrid1->Margins.DrawTop);
    EXPECT_FALSE(F.QRPrintableGrid2->Margins.DrawTop);
    EXPECT_EQ(F.QRPrintableGrid2->Top, -1);
    EXPECT_EQ(F.QueryData->DatabaseName(), QStringLiteral("CustomRepDB"));
    EXPECT_EQ(F.FindComponent(QStringLiteral("Firm")), static_cast<TComponent*>(F.Firm));
    // No positions exist until ReadColumnPositions has run.
    EXPECT_TRUE(F.ColumnLefts().isEmpty());
}

TEST_F(RunnerLayout, WorkedExamplePlacesCaptionsTextsAndTotals)
{
    Lines({50, 150, 210});
    Open(QStringLiteral("SELECT Nume, Numar, Suma FROM Clienti"));
    auto* Template = new TQRDBCalc(Form.get());
    // The template is tied to its column by field name alone: Suma is the third field, so the
    // total lands at 215.
    Template->SetDataField(QStringLiteral("Suma"));
    Form->Totals().append(Template);

    // Positions first, then columns: BuildColumns places each field by the lefts read here.
    Form->ReadColumnPositions();
    Form->BuildColumns();
    EXPECT_EQ(Form->ColumnLefts(), (QStringList{"55", "155", "215"}));

    const auto Captions = On<TQRLabel>(Form->PageHeaderBand1);
    const auto Texts = On<TQRDBText>(Form->DetailBand1);
    const auto Totals = On<TQRDBCalc>(Form->SummaryBand1);
    ASSERT_EQ(Captions.size(), 3);
    ASSERT_EQ(Texts.size(), 3);
    ASSERT_EQ(Totals.size(), 1);
    // Left is the line plus 5. Widths are 150 - 50 - 10 = 90 and 210 - 150 - 10 = 50; the last is
    // 718 - 215 - 10 = 493.
    const int Lefts[] = {55, 155, 215}, Widths[] = {90, 50, 493};
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(Captions[I]->Left, Lefts[I]);
        EXPECT_EQ(Captions[I]->Width, Widths[I]);
        EXPECT_EQ(Captions[I]->Top, 150);
        EXPECT_FALSE(Captions[I]->AutoSize);
        EXPECT_TRUE(Captions[I]->Font.Style & fsBold);
        EXPECT_EQ(Texts[I]->Left, Lefts[I]);
        EXPECT_EQ(Texts[I]->Width, Widths[I]);
        EXPECT_EQ(Texts[I]->Top, 3);
        EXPECT_EQ(Texts[I]->DataSet, Form->QueryData);
    }
    EXPECT_EQ(Captions[1]->Caption, QStringLiteral("Numar"));
    EXPECT_EQ(Totals[0]->Left, 215);
    EXPECT_EQ(Totals[0]->Width, 493);
    EXPECT_EQ(Totals[0]->Top, Form->QRLabelTotal->Top);
    EXPECT_EQ(Totals[0]->DataField(), QStringLiteral("Suma"));
    // The summing expression is derived from the data field; the test itself never sets one.
    EXPECT_EQ(Totals[0]->Expression, QStringLiteral("SUM(Suma)"));
    EXPECT_EQ(Totals[0]->PrintMask, QStringLiteral("#,##0.00"));
    EXPECT_EQ(Form->SummaryBand1->Printables().last(), Totals[0]); // in front
    // Dates print day first from now on, whatever the locale said.
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
}

// Printing may give the report other margins than its design's; the grids
// stretch to the printed width, and the captions, texts and totals must keep
// to their lines. At the design's width nothing moves.
TEST_F(RunnerLayout, ColumnsKeepToTheirLinesWhenTheMarginsChange)
{
    Lines({50, 150, 210});
    Form->QRPrintableGrid1->StretchGrid = true; // as a definition's grid is taken
    Open(QStringLiteral("SELECT Nume, Numar, Suma FROM Clienti"));
    auto* Template = new TQRDBCalc(Form.get());
    Template->SetDataField(QStringLiteral("Suma"));
    Form->Totals().append(Template);
    Form->ReadColumnPositions();
    Form->BuildColumns();
    const auto Captions = On<TQRLabel>(Form->PageHeaderBand1);
    const auto Texts = On<TQRDBText>(Form->DetailBand1);
    const auto Totals = On<TQRDBCalc>(Form->SummaryBand1);
    ASSERT_EQ(Captions.size(), 3);

    struct TCase {
        double MarginMM;
        int Lefts[3], Widths[3];
    } const Cases[] = {
        {10, {55, 155, 215}, {90, 50, 493}}, // the design's width (718): as laid out
        // 5 mm margins: 755.9 pixels printed, lines scaled by 1.05279
        {5, {58, 163, 226}, {95, 53, 520}},
        {10, {55, 155, 215}, {90, 50, 493}}, // and back
    };
    // All cases run on the same form in this order. The return to 10 mm must give the first
    // numbers again, so scaling has to start from the original lines and not from the previous
    // result.
    for (const TCase& C : Cases) {
        TQuickRep& R = *Form->QuickRepCommon;
        R.Page.LeftMarginTenths = R.Page.RightMarginTenths = C.MarginMM * 10;
        bool Print = true;
        // Calls the report's handler directly, which moves the columns to the new margins without
        // preparing any page.
        R.BeforePrint(R, Print);
        for (int I = 0; I < 3; ++I) {
            EXPECT_EQ(Captions[I]->Left, C.Lefts[I]) << C.MarginMM << " mm, column " << I;
            EXPECT_EQ(Captions[I]->Width, C.Widths[I]) << C.MarginMM << " mm, column " << I;
            EXPECT_EQ(Texts[I]->Left, C.Lefts[I]);
            EXPECT_EQ(Texts[I]->Width, C.Widths[I]);
        }
        EXPECT_EQ(Totals[0]->Left, C.Lefts[2]);
        EXPECT_EQ(Totals[0]->Width, C.Widths[2]);
    }
}

// The mask and justification expected for one column of Clienti, both for its text and for its
// total.
struct TKindCase {
    const char* Column;
    const char* Mask;
    TAlignment Alignment;
};

class RunnerLayoutKinds : public RunnerLayout, public ::testing::WithParamInterface<TKindCase> {};

// One line and one field, so index 0 is the column under test in both bands. The total must follow
// its field's type just as the text does.
TEST_P(RunnerLayoutKinds, MaskAndJustificationByFieldType)
{
    const TKindCase& C = GetParam();
    Lines({50});
    Open(QStringLiteral("SELECT %1 FROM Clienti").arg(QLatin1String(C.Column)));
    auto* Template = new TQRDBCalc(Form.get());
    Template->SetDataField(QLatin1String(C.Column));
    Form->Totals().append(Template);
    Form->ReadColumnPositions();
    Form->BuildColumns();
    const auto Texts = On<TQRDBText>(Form->DetailBand1);
    const auto Totals = On<TQRDBCalc>(Form->SummaryBand1);
    ASSERT_EQ(Texts.size(), 1);
    ASSERT_EQ(Totals.size(), 1);
    EXPECT_EQ(Texts[0]->Mask, QLatin1String(C.Mask));
    EXPECT_EQ(Texts[0]->Alignment, C.Alignment);
    EXPECT_EQ(Totals[0]->PrintMask, QLatin1String(C.Mask));
    EXPECT_EQ(Totals[0]->Alignment, C.Alignment);
}

// Only float fields get a mask and only strings go to the left. Integers, dates and booleans are
// right-justified without a mask.
INSTANTIATE_TEST_SUITE_P(Cases, RunnerLayoutKinds,
                         ::testing::Values(TKindCase{"Nume", "", taLeftJustify},          // string
                                           TKindCase{"Suma", "#,##0.00", taRightJustify}, // float
                                           TKindCase{"Pret", "#,##0.00", taRightJustify}, // money is a float field
                                           TKindCase{"Numar", "", taRightJustify},        // integer
                                           TKindCase{"Data", "", taRightJustify},         // date
                                           TKindCase{"Activ", "", taRightJustify}),       // boolean
                         [](const auto& Info) { return std::string(Info.param.Column); });

// Only the visible caption gets the blank. DataField keeps the underscore, since that is the name
// the query knows the field by.
TEST_F(RunnerLayout, UnderscoresInFieldNamesCaptionAsBlanks)
{
    Lines({50});
    Open(QStringLiteral("SELECT Nume AS Nume_Client FROM Clienti"));
    Form->ReadColumnPositions();
    Form->BuildColumns();
    const auto Captions = On<TQRLabel>(Form->PageHeaderBand1);
    ASSERT_EQ(Captions.size(), 1);
    EXPECT_EQ(Captions[0]->Caption, QStringLiteral("Nume Client"));
    EXPECT_EQ(On<TQRDBText>(Form->DetailBand1)[0]->DataField, QStringLiteral("Nume_Client"));
}

// The narrowest gap that is accepted: 60 - 50 - 10 = 0. The column is still made, with no width,
// and the one after it follows.
TEST_F(RunnerLayout, TenApartGivesAnEmptyColumn)
{
    Lines({50, 60});
    Open(QStringLiteral("SELECT Nume, Judet FROM Clienti"));
    Form->ReadColumnPositions();
    Form->BuildColumns();
    const auto Captions = On<TQRLabel>(Form->PageHeaderBand1);
    ASSERT_EQ(Captions.size(), 2);
    EXPECT_EQ(Captions[0]->Width, 0);
}

// 59 - 50 - 10 = -1, so the second column doesn't fit. BuildColumns shows the message and returns
// without raising; the first column, 50 - 20 - 10 = 20 wide, stays, and the third isn't tried.
TEST_F(RunnerLayout, NineApartStopsWithTheColumnsBefore)
{
    Lines({20, 50, 59});
    Open(QStringLiteral("SELECT Nume, Judet, Suma FROM Clienti"));
    Script.ExpectMessage(QStringLiteral("Nu incape tot"));
    Form->ReadColumnPositions();
    Form->BuildColumns();
    EXPECT_EQ(On<TQRLabel>(Form->PageHeaderBand1).size(), 1);
    EXPECT_EQ(On<TQRDBText>(Form->DetailBand1).size(), 1);
    Script.Verify();
}

TEST_F(RunnerLayout, NoTotalWithoutTemplateOrWithoutSummaryBand)
{
    Lines({50, 150});
    Open(QStringLiteral("SELECT Nume, Suma FROM Clienti"));
    auto* Template = new TQRDBCalc(Form.get());
    Template->SetDataField(QStringLiteral("suma")); // matching is case-sensitive
    Form->Totals().append(Template);
    Form->ReadColumnPositions();
    Form->BuildColumns();
    EXPECT_TRUE(On<TQRDBCalc>(Form->SummaryBand1).isEmpty());

    // Starts over with a fresh form for the second half. gtest calls TearDown once more at the
    // end, so the fixture has to be set up again here.
    RunnerLayout::TearDown();
    RunnerLayout::SetUp();
    Lines({50, 150});
    Open(QStringLiteral("SELECT Nume, Suma FROM Clienti"));
    // A new template for the new form; the earlier one belonged to the form just freed.
    Template = new TQRDBCalc(Form.get());
    Template->SetDataField(QStringLiteral("Suma"));
    Form->Totals().append(Template);
    // With the band taken off the report even a matching total is left out, while the data texts
    // are built as usual.
    Form->SummaryBand1->SetParentReport(nullptr);
    Form->ReadColumnPositions();
    Form->BuildColumns();
    EXPECT_TRUE(On<TQRDBCalc>(Form->SummaryBand1).isEmpty());
    EXPECT_EQ(On<TQRDBText>(Form->DetailBand1).size(), 2);
}

// The exception leaves BuildColumns; within LoadReport the same mismatch ends in the "Interogare
// nereusita!" message.
TEST_F(RunnerLayout, FewerLinesThanFieldsRaises)
{
    Lines({50, 150});
    Open(QStringLiteral("SELECT Nume, Judet, Suma FROM Clienti"));
    Form->ReadColumnPositions();
    EXPECT_THROW(Form->BuildColumns(), Exception);
}

} // namespace

namespace {

// Prepare has to come first, as Pages() holds what it laid out. The texts of all pages are joined
// into one flat list, so a test can look for a value without knowing its place.
QStringList PageTexts(TQuickRep& Report)
{
    Report.Prepare();
    QStringList Texts;
    for (const TQRPage& Page : Report.Pages())
        for (const TQRPageText& T : Page.Texts)
            Texts.append(T.Text);
    return Texts;
}

TEST_F(RunnerLayout, PrintedValuesUseTheLocaleSeparatorsAndDayFirstDates)
{
    Lines({50, 150, 250, 350});
    Open(QStringLiteral("SELECT Nume, Suma, Numar, Data FROM Clienti"));
    // One total with a mask and one without, to see both ways of printing a sum.
    for (const char* Field : {"Suma", "Numar"}) {
        auto* Template = new TQRDBCalc(Form.get());
        Template->SetDataField(QLatin1String(Field));
        Form->Totals().append(Template);
    }
    Form->ReadColumnPositions();
    Form->BuildColumns();
    const QStringList Texts = PageTexts(*Form->QuickRepCommon);
    // contains() compares whole entries, so "6" below can't be satisfied by a digit within another
    // number. On failure all printed texts are shown. The mask's comma and point stand for the
    // locale's separators: 1234.5 under "#,##0.00" prints as "1.234,50".
    EXPECT_TRUE(Texts.contains(QStringLiteral("1.234,50"))) << Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Texts.contains(QStringLiteral("0,50")));
    EXPECT_TRUE(Texts.contains(QStringLiteral("1.255,25"))); // the float total
    EXPECT_TRUE(Texts.contains(QStringLiteral("6")));        // the integer total, no mask
    EXPECT_TRUE(Texts.contains(QStringLiteral("31/01/2024")));
    EXPECT_TRUE(Texts.contains(QStringLiteral("Nr CRT")));
    EXPECT_TRUE(Texts.contains(QStringLiteral("Pag. 1")));
}

} // namespace
