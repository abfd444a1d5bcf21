// A report laid out by the engine over a query on a Paradox table, exported
// through both filters by the engine's export driver and read back line by line.
#include "ExportSupport.h"

#include "export/qrHtml.h"
#include "platform/components/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/paradox/TParadox.h"
#include "platform/report/TFormatSettings.h"
#include "platform/report/TQRExportDriver.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRExpr.h"
#include "platform/report/TQRLabel.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQRSysData.h"
#include "platform/report/TQuickRep.h"

#include <QTemporaryDir>

#include <memory>
#include <tuple>
#include <vector>

namespace {

// What the test knows of one table row. The code is not kept, as it follows from the position:
// index 0 is customer 1.
struct TCustomer {
    QString Name, Town;
    double Balance;
};

TPxFieldDef PxField(const char* Name, TPxFieldType Type, int Size)
{
    TPxFieldDef F;
    F.Name = QString::fromLatin1(Name);
    F.Type = Type;
    F.Size = Size;
    return F;
}

// Rows is the single source of the data: SetUp writes the table from it, and ExpectedRows works
// out from it what the exported report must show.
class ExportReport : public testing::Test {
protected:
    void SetUp() override
    {
        // The format settings are global, so they are saved before the change and given back in
        // TearDown. With these separators 128137.5 is shown as 128.137,50, and the expected texts
        // are formatted under the same settings.
        FSavedFormat = FormatSettings();
        FormatSettings().DecimalSeparator = u',';
        FormatSettings().ThousandSeparator = u'.';
        // Balances are multiples of 100.5, which a double holds exactly, so their sum does not
        // depend on the order of adding: 100.5 * 1275 = 128137.5.
        for (int I = 1; I <= 50; ++I)
            Rows.push_back({QStringLiteral("Client %1").arg(I), I % 2 ? QStringLiteral("Braşov") : QStringLiteral("Timişoara"),
                            I * 100.5});
        // Markup and the separator in the data itself.
        Rows[2].Name = QStringLiteral("Ion & Fiii; <SRL>");

        // The host's table, written backwards so that the query's order shows.
        ASSERT_TRUE(DataDir.isValid());
        TPxTableInfo Info;
        // Code page 1250 has s and t with cedilla, as in the towns above, but not the forms with a
        // comma below. The report title uses such a t, which works because it never passes through
        // the table.
        Info.CodePage = 1250;
        Info.Fields = {PxField("Cod", TPxFieldType::Long, 4), PxField("Nume", TPxFieldType::Alpha, 40),
                       PxField("Localitate", TPxFieldType::Alpha, 30), PxField("Sold", TPxFieldType::Number, 8)};
        QList<TPxRecord> Records;
        // The index is signed because the loop ends when it drops below 0. Customer 50 is written
        // first and customer 1 last, each with its place in Rows plus one as its code.
        for (int I = int(Rows.size()) - 1; I >= 0; --I)
            Records.append({I + 1, Rows[size_t(I)].Name, Rows[size_t(I)].Town, Rows[size_t(I)].Balance});
        // The table is on disk before the database is opened on its folder. The query calls it
        // Clienti.DB, so it has to be found whatever the case of its letters.
        PxWriteTable(DataDir.filePath(QStringLiteral("CLIENTI.DB")), Info, Records);
        Database.SetDatabaseName(QStringLiteral("CustomRepDB"));
        Database.Params().append(QStringLiteral("PATH=") + DataDir.path());
        Database.Open();
        // The query finds its database by this name, which has to match the one given to Database
        // above.
        Query.SetDatabaseName(QStringLiteral("CustomRepDB"));
        Query.SetSQL({QStringLiteral("SELECT Nume, Localitate, Sold"), QStringLiteral("FROM \"Clienti.DB\""),
                      QStringLiteral("ORDER BY Cod")});
        Query.Open();
        // The report is built last, over a query that is already open.
        BuildReport();
    }
    void TearDown() override { FormatSettings() = FSavedFormat; }

    template <class T>
    T* Add(TQRCustomBand* Band, int Left, int Top, int Width, TAlignment Alignment = taLeftJustify)
    {
        // Created with the report as owner, so the tests keep plain pointers and delete nothing
        // themselves.
        auto* P = new T(&Report);
        P->Left = Left;
        P->Top = Top;
        P->Width = Width;
        P->Alignment = Alignment;
        P->SetParent(Band);
        return P;
    }
    TQRCustomBand* Band(TQRBandType Type, int Height)
    {
        auto* B = new TQRBand(&Report);
        B->BandType = Type;
        B->Height = Height;
        B->SetParentReport(&Report);
        return B;
    }
    void Label(TQRCustomBand* B, int Left, int Top, int Width, const QString& Caption, TAlignment A = taLeftJustify)
    {
        Add<TQRLabel>(B, Left, Top, Width, A)->Caption = Caption;
    }
    // Returned so that the caller can still set a mask, as is done for the balance. The top is
    // fixed at 2, which puts all the fields of a detail on one line.
    TQRDBText* Field(TQRCustomBand* B, int Left, int Width, const QString& Name, TAlignment A = taLeftJustify)
    {
        auto* T = Add<TQRDBText>(B, Left, 2, Width, A);
        T->DataSet = &Query;
        T->DataField = Name;
        return T;
    }
    void Grid(TQRCustomBand* B)
    {
        auto* G = Add<TQRPrintableGrid>(B, 0, 0, 700);
        // As high as its band, so that the lines of one detail meet those of the next. The column
        // lines fall in the gaps between the texts: 55 lies between 52, where the number ends, and
        // 60, where the name begins; 295 and 495 do the same for the other columns.
        G->Height = B->Height;
        for (int X : {55, 295, 495})
            G->AddColLine(X);
    }

    // A4 portrait, 10 mm margins, Arial 10: a 80-pixel page header, 24-pixel
    // details, a 24-pixel summary. The body of a page is 1047 pixels: 40
    // details on the first page, the other 10 and the summary on the second.
    void BuildReport()
    {
        // The count per page includes the header: 80 + 40 * 24 = 1040 pixels fit into 1047, while
        // a 41st detail would need 1064.
        Report.DataSet = &Query;
        Report.ReportTitle = QStringLiteral("Lista clienți");
        // Puts the page header on the first page as well; ExpectedRows counts on it at the top of
        // both pages.
        Report.Options = FirstPageHeader;
        TQRCustomBand* Header = Band(rbPageHeader, 80);
        Label(Header, 0, 0, 300, QStringLiteral("SC Exemplu & Fiii SRL"));
        auto* PageNo = Add<TQRSysData>(Header, 500, 0, 200, taRightJustify);
        PageNo->Data = qrsPageNumber;
        // The text goes in front of the number, giving "Pag. 1" and "Pag. 2".
        PageNo->Text = QStringLiteral("Pag. ");
        // The header's tops of 0, 25 and 55 are far enough apart to stay separate lines in the
        // export. At 96 pixels to the inch, 25 pixels are 66 tenths of a millimetre, over the 52.9
        // within which texts of 10 points share a row; a detail's 24 pixels are 63.5.
        Add<TQRSysData>(Header, 0, 25, 700, taCenter)->Data = qrsReportTitle;
        Label(Header, 2, 55, 50, QStringLiteral("Nr CRT"));
        Label(Header, 60, 55, 200, QStringLiteral("Denumire"));
        Label(Header, 300, 55, 190, QStringLiteral("Localitate"));
        Label(Header, 500, 55, 195, QStringLiteral("Sold"), taRightJustify);

        TQRCustomBand* Detail = Band(rbDetail, 24);
        Grid(Detail);
        // Counts the details as they are printed and so numbers the customers from 1, on across
        // the page break.
        Add<TQRExpr>(Detail, 2, 2, 50)->Expression = QStringLiteral("COUNT");
        Field(Detail, 60, 230, QStringLiteral("Nume"));
        Field(Detail, 300, 190, QStringLiteral("Localitate"));
        // The comma and the point in the mask stand for the separators of the format settings, so
        // this mask gives 100,50 here.
        Field(Detail, 500, 195, QStringLiteral("Sold"), taRightJustify)->Mask = QStringLiteral("#,##0.00");

        TQRCustomBand* Summary = Band(rbSummary, 24);
        Grid(Summary);
        Label(Summary, 60, 2, 230, QStringLiteral("Total"));
        auto* Total = Add<TQRExpr>(Summary, 500, 2, 195, taRightJustify);
        Total->Expression = QStringLiteral("SUM(Sold)");
        Total->Mask = QStringLiteral("#,##0.00");
    }

    // The cells of each visual line of the report, in order.
    QList<QStringList> ExpectedRows() const
    {
        QList<QStringList> Out;
        double Sum = 0;
        for (int I = 0; I < int(Rows.size()); ++I) {
            // The page break is written in here: 40 details fill the first page, so the header's
            // three lines come before customers 1 and 41. I / 40 + 1 gives page 1 for index 0 and
            // page 2 for index 40.
            if (I == 0 || I == 40) {
                Out << QStringList{QStringLiteral("SC Exemplu & Fiii SRL"), QStringLiteral("Pag. %1").arg(I / 40 + 1)}
                    << QStringList{QStringLiteral("Lista clienți")}
                    << QStringList{QStringLiteral("Nr CRT"), QStringLiteral("Denumire"), QStringLiteral("Localitate"),
                                   QStringLiteral("Sold")};
            }
            Out << QStringList{QString::number(I + 1), Rows[size_t(I)].Name, Rows[size_t(I)].Town,
                               QRFormatFloat(QStringLiteral("#,##0.00"), Rows[size_t(I)].Balance)};
            Sum += Rows[size_t(I)].Balance;
        }
        // The total is the last of 3 + 40 + 3 + 10 + 1 = 57 lines.
        Out << QStringList{QStringLiteral("Total"), QRFormatFloat(QStringLiteral("#,##0.00"), Sum)};
        return Out;
    }

    std::vector<TCustomer> Rows;
    QTemporaryDir DataDir;
    // The order of these members matters at the end of a test: they are destroyed from the last to
    // the first, so the report goes before its query, the query before its database, and the
    // database before the folder with its table.
    TDatabase Database;
    TQuery Query;
    TQuickRep Report;
    QTemporaryDir Dir;

private:
    TFormatSettings FSavedFormat;
};

TEST_F(ExportReport, HtmlLinesFollowTheReport)
{
    const QString Path = Dir.filePath(QStringLiteral("clienti.html"));
    TQRHtmlExportFilter Filter(Path);
    // The driver returns the number of pages exported.
    EXPECT_EQ(QRExportReport(Report, Filter), 2);

    const auto Cells = [](const QStringList& Row) {
        QStringList Escaped;
        for (const QString& C : Row)
            Escaped << C.toHtmlEscaped();
        return Escaped.join(QStringLiteral("<TD>"));
    };
    const QList<QStringList> Expected = ExpectedRows();
    QStringList Lines{QStringLiteral("<html>")};
    // Per page: firm and page number open a table, the title closes it, the
    // captions open the next, which the page's last row closes.
    const QList<qsizetype> PageStarts{0, 43};
    for (qsizetype R = 0; R < Expected.size(); ++R) {
        const bool PageStart = PageStarts.contains(R);
        // True for row 42, the last of the first page, and for the total at the very end: a table
        // does not run on over a page break.
        const bool PageEnd = PageStarts.contains(R + 1) || R + 1 == Expected.size();
        // The report title is the one row with a single cell, and it always follows the row of
        // firm and page number, so there is a table for it to close.
        if (Expected[R].size() == 1)
            Lines << QStringLiteral("</TABLE>") + Cells(Expected[R]) + QStringLiteral("<BR>");
        else
            Lines << (PageStart || Expected[R - 1].size() == 1 ? QStringLiteral("<TABLE BORDER=1 WIDTH=100%><TD>")
                                                               : QStringLiteral("<TR><TD>"))
                         + Cells(Expected[R]) + (PageEnd ? QStringLiteral("</TABLE>") : QString());
    }
    Lines << QStringLiteral("</HTML>");

    const QStringList Got = ReadExportLines(Path);
    ASSERT_EQ(Got.size(), Lines.size());
    for (qsizetype I = 0; I < Lines.size(); ++I)
        EXPECT_EQ(Got[I], Lines[I]) << "line " << I + 1;
    // A few lines are also compared with texts written out by hand, so that an error in working
    // out the expected lines cannot hide one in the filter. Index 4 is the first customer, after
    // the opening line and the three header lines.
    EXPECT_EQ(Got[4], QStringLiteral("<TR><TD>1<TD>Client 1<TD>Braşov<TD>100,50"));
    EXPECT_EQ(Got[6], QStringLiteral("<TR><TD>3<TD>Ion &amp; Fiii; &lt;SRL&gt;<TD>Braşov<TD>301,50"));
    EXPECT_EQ(Got.at(Got.size() - 2), QStringLiteral("<TR><TD>Total<TD>128.137,50</TABLE>"));
}

TEST_F(ExportReport, CsvLinesFollowTheReport)
{
    const QString Path = Dir.filePath(QStringLiteral("clienti.csv"));
    TQRCSVExportFilter Filter(Path);
    EXPECT_EQ(QRExportReport(Report, Filter), 2);

    QStringList Lines;
    for (const QStringList& Row : ExpectedRows()) {
        QStringList Cells;
        for (const QString& C : Row)
            Cells << (C.contains(u';') ? u'"' + C + u'"' : C);
        Lines << Cells.join(u';');
    }
    Lines << QStringLiteral("</CSV>");

    const QStringList Got = ReadExportLines(Path);
    ASSERT_EQ(Got.size(), Lines.size());
    for (qsizetype I = 0; I < Lines.size(); ++I)
        EXPECT_EQ(Got[I], Lines[I]) << "line " << I + 1;
    // The CSV file has no opening line, so customer 3 comes at index 5, after three header lines
    // and two customers. Its name holds a semicolon and is therefore quoted, while its markup
    // stays as it is.
    EXPECT_EQ(Got[5], QStringLiteral("3;\"Ion & Fiii; <SRL>\";Braşov;301,50"));
    EXPECT_EQ(Got[43], QStringLiteral("SC Exemplu & Fiii SRL;Pag. 2"));
}

// An export makes its pages without the grid's lines, and the report makes
// its pages whole again afterwards, also after an export that failed.
TEST_F(ExportReport, PagesMadeAfterAnExportKeepTheirLines)
{
    const auto LinesOfEachPage = [this] {
        // The pages are made anew on each call, so the counts show the report's present state and
        // not that of pages made before an export.
        Report.Prepare();
        QList<qsizetype> Counts;
        for (const TQRPage& P : Report.Pages())
            Counts << P.Lines.size();
        return Counts;
    };
    const QList<qsizetype> Before = LinesOfEachPage();
    ASSERT_EQ(Before.size(), 2);
    // There have to be lines to lose: with counts of 0 the comparisons below would hold whatever
    // the export did.
    EXPECT_GT(Before[0], 0);
    TQRCSVExportFilter Filter(Dir.filePath(QStringLiteral("clienti.csv")));
    QRExportReport(Report, Filter);
    EXPECT_EQ(LinesOfEachPage(), Before);
    // The folder does not exist, so this export fails with an error. The report must still go back
    // to drawing its lines, as the last check shows.
    TQRCSVExportFilter Failing(Dir.filePath(QStringLiteral("missing/clienti.csv")));
    EXPECT_THROW(QRExportReport(Report, Failing), EInOutError);
    EXPECT_EQ(LinesOfEachPage(), Before);
}

} // namespace

namespace {

// A report whose values may be empty or too wide for their columns: names,
// towns and amounts in columns 200, 150 and 60 pixels wide, with a total.
class ExportCells : public testing::Test {
protected:
    void SetUp() override
    {
        FSavedFormat = FormatSettings();
        // The point marks decimals and the comma thousands here, the reverse of the fixture above,
        // so a large amount holds commas that the CSV file must not take for separators.
        FormatSettings().DecimalSeparator = u'.';
        FormatSettings().ThousandSeparator = u',';
        ASSERT_TRUE(DataDir.isValid());
        TPxTableInfo Info;
        Info.CodePage = 1250;
        Info.Fields = {PxField("Cod", TPxFieldType::Long, 4), PxField("Nume", TPxFieldType::Alpha, 40),
                       PxField("Localitate", TPxFieldType::Alpha, 30), PxField("Sold", TPxFieldType::Number, 8)};
        // An empty QVariant writes a field without a value. The one in Sold adds nothing to the
        // total: 100.50 + 18,504,597.12 = 18,504,697.62.
        PxWriteTable(DataDir.filePath(QStringLiteral("CLIENTI.DB")), Info,
                     {{1, QStringLiteral("Client A"), QVariant(), 100.5},                // no town
                      {2, QStringLiteral("Client B"), QStringLiteral("Cluj"), 18504597.12}, // wider than its column
                      {3, QStringLiteral("Client C"), QStringLiteral("Braşov"), QVariant()}}); // no balance
        Database.SetDatabaseName(QStringLiteral("CustomRepDB"));
        Database.Params().append(QStringLiteral("PATH=") + DataDir.path());
        Database.Open();
        Query.SetDatabaseName(QStringLiteral("CustomRepDB"));
        Query.SetSQL({QStringLiteral("SELECT Nume, Localitate, Sold FROM \"Clienti.DB\" ORDER BY Cod")});
        Query.Open();

        Report.DataSet = &Query;
        TQRCustomBand* Header = Band(rbPageHeader, 24);
        Add<TQRLabel>(Header, 0, 200)->Caption = QStringLiteral("Nume");
        Add<TQRLabel>(Header, 210, 150)->Caption = QStringLiteral("Localitate");
        Add<TQRLabel>(Header, 370, 60, taRightJustify)->Caption = QStringLiteral("Sold");
        TQRCustomBand* Detail = Band(rbDetail, 24);
        // The captions' positions are repeated here, so each value lies under its heading. The
        // column at 370 is the amount, which is why it is picked out for right alignment and the
        // mask.
        for (const auto& [Left, Width, Name] : {std::tuple{0, 200, "Nume"}, {210, 150, "Localitate"}, {370, 60, "Sold"}}) {
            auto* T = Add<TQRDBText>(Detail, Left, Width, Left == 370 ? taRightJustify : taLeftJustify);
            T->DataSet = &Query;
            T->DataField = QString::fromLatin1(Name);
            if (Left == 370)
                T->Mask = QStringLiteral("#,##0.00");
        }
        TQRCustomBand* Summary = Band(rbSummary, 24);
        Add<TQRLabel>(Summary, 0, 200)->Caption = QStringLiteral("Total");
        auto* Total = Add<TQRExpr>(Summary, 370, 60, taRightJustify);
        Total->Expression = QStringLiteral("SUM(Sold)");
        Total->Mask = QStringLiteral("#,##0.00");
    }
    void TearDown() override { FormatSettings() = FSavedFormat; }

    template <class T>
    T* Add(TQRCustomBand* Band, int Left, int Width, TAlignment Alignment = taLeftJustify)
    {
        auto* P = new T(&Report);
        P->Left = Left;
        // The top is the same for all texts, so whatever a band holds makes one line.
        P->Top = 2;
        P->Width = Width;
        P->Alignment = Alignment;
        P->SetParent(Band);
        return P;
    }
    TQRCustomBand* Band(TQRBandType Type, int Height)
    {
        auto* B = new TQRBand(&Report);
        B->BandType = Type;
        B->Height = Height;
        B->SetParentReport(&Report);
        return B;
    }

    QTemporaryDir DataDir;
    TDatabase Database;
    TQuery Query;
    TQuickRep Report;
    QTemporaryDir Dir;

private:
    TFormatSettings FSavedFormat;
};

TEST_F(ExportCells, TheReportShowsWhatFitsItsColumns)
{
    Report.Prepare();
    ASSERT_EQ(Report.PageCount(), 1);
    QStringList Shown, Exported;
    // Each placed text carries two forms: Text is what the page shows, and ExportText gives the
    // value in full for the filters.
    for (const TQRPageText& T : Report.Pages().first().Texts) {
        Shown << T.Text;
        Exported << T.ExportText();
    }
    // In the order they were placed: three captions, three texts for each of the three customers,
    // then the two of the summary. Empty values keep their place in the list, which is what lets
    // an export write an empty cell for them.
    const QStringList Whole{"Nume",     "Localitate", "Sold",   "Client A", "", "100.50", "Client B", "Cluj",
                            "18,504,597.12", "Client C", "Braşov", "", "Total", "18,504,697.62"};
    EXPECT_EQ(Exported, Whole);
    // The amounts show what fits their column; the empty values paint nothing.
    ASSERT_EQ(Shown.size(), Whole.size());
    for (qsizetype I = 0; I < Whole.size(); ++I) {
        // Positions 8 and 13 are the two amounts too wide for 60 pixels. How many characters fit
        // depends on the font, so the shown text just has to be a shorter beginning of the whole
        // one.
        if (I == 8 || I == 13) {
            EXPECT_TRUE(Whole[I].startsWith(Shown[I]) && Shown[I].size() < Whole[I].size()) << Shown[I].toStdString();
        } else {
            EXPECT_EQ(Shown[I], Whole[I]);
        }
    }
}

struct TCellsCase {
    // Chooses the filter, ends the file's name and names the test.
    const char* Extension;
    QStringList Lines;
};

// Adds a parameter to the existing fixture, so the test above can go on using ExportCells without
// one.
class ExportCellsLines : public ExportCells, public testing::WithParamInterface<TCellsCase> {};

TEST_P(ExportCellsLines, EmptyValuesKeepTheirCellsAndWideValuesStayWhole)
{
    const QString Path = Dir.filePath(QStringLiteral("clienti.") + QString::fromLatin1(GetParam().Extension));
    std::unique_ptr<TQRExportFilter> Filter;
    // Compared as a std::string, since comparing two char pointers would compare addresses and not
    // texts. Anything other than html gets the CSV filter.
    if (GetParam().Extension == std::string("html"))
        Filter = std::make_unique<TQRHtmlExportFilter>(Path);
    else
        Filter = std::make_unique<TQRCSVExportFilter>(Path);
    EXPECT_EQ(QRExportReport(Report, *Filter), 1);
    EXPECT_EQ(ReadExportLines(Path), GetParam().Lines);
}

// A missing town leaves two separators side by side and a missing balance leaves one at the end of
// the line, so the later cells keep their columns. The wide amounts are written whole although the
// page shows them cut, and their commas need no quotes because the cells are parted by semicolons.
INSTANTIATE_TEST_SUITE_P(
    Filters, ExportCellsLines,
    testing::Values(TCellsCase{"csv",
                               {"Nume;Localitate;Sold", "Client A;;100.50", "Client B;Cluj;18,504,597.12",
                                "Client C;Braşov;", "Total;18,504,697.62", "</CSV>"}},
                    TCellsCase{"html",
                               {"<html>", "<TABLE BORDER=1 WIDTH=100%><TD>Nume<TD>Localitate<TD>Sold",
                                "<TR><TD>Client A<TD><TD>100.50", "<TR><TD>Client B<TD>Cluj<TD>18,504,597.12",
                                "<TR><TD>Client C<TD>Braşov<TD>", "<TR><TD>Total<TD>18,504,697.62</TABLE>",
                                "</HTML>"}}),
    [](const auto& Info) { return std::string(Info.param.Extension); });

} // namespace
