/*
 * Checks the HTML and CSV export filters on texts placed by hand, without laying out a report. Row
 * and Page build the texts in tenths of a millimetre, DriveFilter sends them through a filter into
 * a temporary folder, and the lines read back are compared with those listed for each case.
 * Further tests cover the filters' names, their registration in the shared library and the exact
 * bytes of a file. The failure tests call Start, TextOut, EndPage and Finish themselves, so that
 * they can stop or break an export halfway and check that an older file of the same name survives.
 */
#include "ExportSupport.h"

#include "export/qrHtml.h"
#include "platform/components/Exception.h"
#include "support/ExpectError.h"
#include "support/TFileSizeLimit.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <unistd.h>

namespace {

// A table is opened together with its first cell, so the first row has no TR of its own; the rows
// after it start with TR and TD.
const QString TableStart = QStringLiteral("<TABLE BORDER=1 WIDTH=100%><TD>");

// One visual line at Y: its texts 50 mm apart from X = 10 mm.
TPageTexts Row(double Y, const QStringList& Texts)
{
    TPageTexts Out;
    // The third text of a row, for example, lies at X = 100 + 500 * 2 = 1100 tenths. An empty list
    // gives no texts at all.
    for (qsizetype I = 0; I < Texts.size(); ++I)
        Out.append({100.0 + 500.0 * double(I), Y, Texts[I]});
    return Out;
}

// A page of visual lines 10 mm apart (2.8 line heights at 10 points).
TPageTexts Page(const QList<QStringList>& Rows)
{
    // Suited to cases at 10 points, where rows 100 tenths apart stay separate. At 20 points texts
    // up to 105.8 tenths apart share a row, and neighbouring lines made here would run together.
    TPageTexts Out;
    for (qsizetype I = 0; I < Rows.size(); ++I)
        Out += Row(200.0 + 100.0 * double(I), Rows[I]);
    return Out;
}

// One layout with the lines both filters must make of it. The same pages serve both tests, so the
// two formats are held to the same division into rows and cells.
struct TFormatCase {
    // Also the name of the test, so it has to be unique in the list and made of letters, digits
    // and underscores.
    const char* Name;
    QList<TPageTexts> Pages;
    // In points; it sets the line height, and with it how far apart two texts may lie and still
    // share a row.
    int FontSize;
    QStringList Html; // lines of the HTML file
    QStringList Csv;  // lines of the CSV file
};

// GoogleTest finds this by its name and argument type when it prints a parameter; without it a
// failing case would be shown as raw bytes.
void PrintTo(const TFormatCase& C, std::ostream* Os) { *Os << C.Name; }

class ExportFormat : public testing::TestWithParam<TFormatCase> {
protected:
    // Each test gets a new fixture and so a folder of its own, and the fixed file names cannot
    // meet.
    QTemporaryDir Dir;
};

TEST_P(ExportFormat, HtmlFileLines)
{
    const TFormatCase& C = GetParam();
    const QString Path = Dir.filePath(QStringLiteral("r.html"));
    TQRHtmlExportFilter Filter(Path);
    DriveFilter(Filter, C.Pages, C.FontSize);
    // The target is read after the export has finished, because the new text takes its place no
    // sooner than Finish.
    EXPECT_EQ(ReadExportLines(Path), C.Html);
}

TEST_P(ExportFormat, CsvFileLines)
{
    const TFormatCase& C = GetParam();
    const QString Path = Dir.filePath(QStringLiteral("r.csv"));
    TQRCSVExportFilter Filter(Path);
    DriveFilter(Filter, C.Pages, C.FontSize);
    EXPECT_EQ(ReadExportLines(Path), C.Csv);
}

// Each case runs once per format. In HTML a text alone on its line ends in BR. When it follows a
// table it also closes that table, at the head of its own line; a table that is last on its page
// is closed at the end of its last row instead. In ToleranceFollowsTheFontSize, 1000 and 1105 are
// 105 tenths apart, under the 105.8 allowed, and share a row; 1500 and 1606 are 106 apart and do
// not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportFormat,
    testing::Values(
        TFormatCase{"ExamplePage",
                    {Page({{"A"}, {"B", "C"}, {"D", "E"}, {"F"}})}, 10,
                    {"<html>", "A<BR>", TableStart + "B<TD>C", "<TR><TD>D<TD>E", "</TABLE>F<BR>", "</HTML>"},
                    {"A", "B;C", "D;E", "F", "</CSV>"}},
        // At 10 points a line is 35.28 tenths of a millimetre: 52 apart is 1.474 lines.
        TFormatCase{"FiftyTwoTenthsApartShareARowAtTenPoints",
                    {{{100, 1000, "A"}, {600, 1052, "B"}}}, 10,
                    {"<html>", TableStart + "A<TD>B</TABLE>", "</HTML>"},
                    {"A;B", "</CSV>"}},
        // 53 apart is 1.502 lines.
        TFormatCase{"FiftyThreeTenthsApartMakeTwoRowsAtTenPoints",
                    {{{100, 1000, "A"}, {600, 1053, "B"}}}, 10,
                    {"<html>", "A<BR>", "B<BR>", "</HTML>"},
                    {"A", "B", "</CSV>"}},
        // At 20 points the tolerance is 105.8 tenths.
        TFormatCase{"ToleranceFollowsTheFontSize",
                    {{{100, 1000, "A"}, {600, 1105, "B"}, {100, 1500, "C"}, {600, 1606, "D"}}}, 20,
                    {"<html>", TableStart + "A<TD>B", "</TABLE>C<BR>", "D<BR>", "</HTML>"},
                    {"A;B", "C", "D", "</CSV>"}},
        // Columns are X in units of two thirds of a character width: a text
        // to the left of a row's first cell, even by a hair, heads the row.
        TFormatCase{"CellsLeftToRightWhateverTheArrival",
                    {{{900, 200, "C"}, {100.5, 205, "B"}, {100, 210, "A"}}}, 10,
                    {"<html>", TableStart + "A<TD>B<TD>C</TABLE>", "</HTML>"},
                    {"A;B;C", "</CSV>"}},
        TFormatCase{"NoPagesWriteOnlyTheFrame", {}, 10, {"<html>", "</HTML>"}, {"</CSV>"}},
        TFormatCase{"EmptyPagesAddNothing",
                    {{}, Page({{"A"}}), {}}, 10,
                    {"<html>", "A<BR>", "</HTML>"},
                    {"A", "</CSV>"}},
        TFormatCase{"OnePageOneTextGivesThreeHtmlLines",
                    {Page({{"Lista clienti"}})}, 10,
                    {"<html>", "Lista clienti<BR>", "</HTML>"},
                    {"Lista clienti", "</CSV>"}},
        TFormatCase{"TableRowLastOnThePageClosesItsTable",
                    {Page({{"A"}, {"B", "C"}}), Page({{"D", "E"}, {"F", "G"}, {"H"}})}, 10,
                    {"<html>", "A<BR>", TableStart + "B<TD>C</TABLE>", TableStart + "D<TD>E", "<TR><TD>F<TD>G",
                     "</TABLE>H<BR>", "</HTML>"},
                    {"A", "B;C", "D;E", "F;G", "H", "</CSV>"}},
        TFormatCase{"LoneLineBetweenTwoTables",
                    {Page({{"A", "B", "C"}, {"D"}, {"E", "F"}})}, 10,
                    {"<html>", TableStart + "A<TD>B<TD>C", "</TABLE>D<BR>", TableStart + "E<TD>F</TABLE>", "</HTML>"},
                    {"A;B;C", "D", "E;F", "</CSV>"}},
        TFormatCase{"LoneLinesOnlyAfterEachOther",
                    {Page({{"A"}, {"B"}}), Page({{"C"}})}, 10,
                    {"<html>", "A<BR>", "B<BR>", "C<BR>", "</HTML>"},
                    {"A", "B", "C", "</CSV>"}},
        // HTML: & < > " escaped everywhere. CSV: a cell with ; " CR or LF
        // quoted, its quotes doubled; other cells, lone ones included, as received.
        TFormatCase{"MarkupAndSeparatorsInTexts",
                    {Page({{"R&D", "<script>alert(1)</script>"},
                           {"Pret \"mic\"; 5 > 3"},
                           {"a\nb", "c\rd", "x;y"},
                           {"", "1.234,50"}})}, 10,
                    {"<html>", TableStart + "R&amp;D<TD>&lt;script&gt;alert(1)&lt;/script&gt;",
                     "</TABLE>Pret &quot;mic&quot;; 5 &gt; 3<BR>", TableStart + "a\nb<TD>c\rd<TD>x;y",
                     "<TR><TD><TD>1.234,50</TABLE>", "</HTML>"},
                    {"R&D;<script>alert(1)</script>", "\"Pret \"\"mic\"\"; 5 > 3\"", "\"a\nb\";\"c\rd\";\"x;y\"",
                     ";1.234,50", "</CSV>"}},
        TFormatCase{"RomanianDiacriticsAsReceived",
                    {Page({{"Brașov", "Târgu Mureș"}, {"Timişoara ŞŢ ĂÂÎȘȚ ăâîșț"}})}, 10,
                    {"<html>", TableStart + "Brașov<TD>Târgu Mureș", "</TABLE>Timişoara ŞŢ ĂÂÎȘȚ ăâîșț<BR>", "</HTML>"},
                    {"Brașov;Târgu Mureș", "Timişoara ŞŢ ĂÂÎȘȚ ăâîșț", "</CSV>"}},
        // Characters of three UTF-8 bytes, and one beyond U+FFFF (two UTF-16 units, four bytes).
        TFormatCase{"CharactersOfThreeAndFourBytes",
                    {Page({{"€ 5", "\u2116 1;2"}, {"\U0001D11E", "\"\U0001F600\""}})}, 10,
                    {"<html>", TableStart + "€ 5<TD>\u2116 1;2", "<TR><TD>\U0001D11E<TD>&quot;\U0001F600&quot;</TABLE>",
                     "</HTML>"},
                    {"€ 5;\"\u2116 1;2\"", "\U0001D11E;\"\"\"\U0001F600\"\"\"", "</CSV>"}}),
    [](const testing::TestParamInfo<TFormatCase>& I) { return std::string(I.param.Name); });

TEST(ExportFilter, SlotTexts)
{
    const TQRHtmlExportFilter Html(QStringLiteral("r.html"));
    EXPECT_EQ(Html.GetDescription(), QStringLiteral("HTML filter"));
    EXPECT_EQ(Html.GetExtension(), QStringLiteral("HTML"));
    EXPECT_EQ(Html.GetFilterName(), QStringLiteral("HTML files"));
    // The qualified call skips the virtual dispatch and gives the base class's own text, so this
    // checks that the HTML filter leaves the vendor name as the base has it.
    EXPECT_EQ(Html.GetVendorName(), TQRHtmlExportFilter(QString()).TQRExportFilter::GetVendorName());
    EXPECT_EQ(Html.FileName(), QStringLiteral("r.html"));
    const TQRCSVExportFilter Csv(QStringLiteral("r.csv"));
    EXPECT_EQ(Csv.GetDescription(), QStringLiteral("Comma delimited filter"));
    EXPECT_EQ(Csv.GetExtension(), QStringLiteral("CSV"));
    EXPECT_EQ(Csv.GetFilterName(), QStringLiteral("Comma delimited files"));
    EXPECT_EQ(Csv.FileName(), QStringLiteral("r.csv"));
}

TEST(ExportFilter, RegisteredOnceHtmlThenCsvThenExcelAtTheEnd)
{
    RegisterExportFilters();
    // The second call must add nothing; the count of each name further down would be 2 if it did.
    RegisterExportFilters();
    const QList<TQRExportFilterLibrary::TEntry>& Filters = TQRExportFilterLibrary::Instance().Filters();
    ASSERT_GE(Filters.size(), 3);
    // The library is shared by the whole program and may hold other filters, so the three are
    // looked up from the end of the list. The references stay valid because nothing is registered
    // after this point.
    const TQRExportFilterLibrary::TEntry& Html = Filters[Filters.size() - 3];
    const TQRExportFilterLibrary::TEntry& Csv = Filters[Filters.size() - 2];
    const TQRExportFilterLibrary::TEntry& Xlsx = Filters.back();
    EXPECT_EQ(Html.FilterName, QStringLiteral("HTML files"));
    EXPECT_EQ(Html.Extension, QStringLiteral("HTML"));
    EXPECT_EQ(Csv.FilterName, QStringLiteral("Comma delimited files"));
    EXPECT_EQ(Csv.Extension, QStringLiteral("CSV"));
    EXPECT_EQ(Xlsx.FilterName, QStringLiteral("Fisiere Excel"));
    EXPECT_EQ(Xlsx.Extension, QStringLiteral("XLSX"));
    // Exactly one entry per name: more would mean a double registration, none a missing one.
    for (const char* Name : {"HTML files", "Comma delimited files", "Fisiere Excel"})
        EXPECT_EQ(std::count_if(Filters.begin(), Filters.end(),
                                [Name](const auto& E) { return E.FilterName == QLatin1String(Name); }),
                  1)
            << Name;

    // An entry is also a factory: Create hands over a new filter, owned by the caller, that
    // already has its file name. The description shows that the entry makes the right kind of
    // filter and not just one listed under the right name.
    const std::unique_ptr<TQRExportFilter> Made = Csv.Create(QStringLiteral("out.csv"));
    ASSERT_TRUE(Made);
    EXPECT_EQ(Made->GetDescription(), QStringLiteral("Comma delimited filter"));
    EXPECT_EQ(Made->FileName(), QStringLiteral("out.csv"));
    EXPECT_EQ(Html.Create(QStringLiteral("out.html"))->GetDescription(), QStringLiteral("HTML filter"));
    const std::unique_ptr<TQRExportFilter> Workbook = Xlsx.Create(QStringLiteral("out.xlsx"));
    EXPECT_EQ(Workbook->GetDescription(), QStringLiteral("Excel filter"));
    EXPECT_EQ(Workbook->FileName(), QStringLiteral("out.xlsx"));
}

TEST(ExportFilter, FilesAreUtf8WithByteOrderMark)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("r.csv"));
    TQRCSVExportFilter Filter(Path);
    DriveFilter(Filter, {Page({{QStringLiteral("ș ş")}})});
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    // Read as raw bytes so that the mark at the start and the line ends show. EF BB BF is the byte
    // order mark, C8 99 is s with comma below, C5 9F is s with cedilla: the two letters stay
    // distinct. Each line ends in CR LF, the last one included.
    EXPECT_EQ(F.readAll(), QByteArray("\xEF\xBB\xBF\xC8\x99 \xC5\x9F\r\n</CSV>\r\n"));
}

// Makes either filter for a failure case.
using TMakeFilter = std::unique_ptr<TQRExportFilter> (*)(const QString&);
// Plain functions, because a test parameter of this type is a function pointer and the suite below
// tells the two apart by address to name its tests.
std::unique_ptr<TQRExportFilter> MakeHtml(const QString& F) { return std::make_unique<TQRHtmlExportFilter>(F); }
std::unique_ptr<TQRExportFilter> MakeCsv(const QString& F) { return std::make_unique<TQRCSVExportFilter>(F); }

// Every test here starts with an older export already in the target's place and runs once for each
// filter.
class ExportFailure : public testing::TestWithParam<TMakeFilter> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Target = Dir.filePath(QStringLiteral("raport.txt"));
        // The file is closed when Old goes out of scope at the end of SetUp, so its content is on
        // disk before a test body starts.
        QFile Old(Target);
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
        Old.write(OldContent);
    }
    QByteArray Content() const
    {
        QFile F(Target);
        // A lost file gives a text of its own, so that a failure tells it apart from a file that
        // was emptied.
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
    }
    // Hidden files are listed too, so that a temporary file whose name begins with a dot would not
    // go unnoticed.
    QStringList Entries() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden); }

    const QByteArray OldContent = "older export\r\n";
    QTemporaryDir Dir;
    QString Target;
    TFont Font;
};

TEST_P(ExportFailure, MissingFolderRaisesAtStart)
{
    const QString Path = Dir.filePath(QStringLiteral("nu-exista/raport.txt"));
    const std::unique_ptr<TQRExportFilter> Filter = GetParam()(Path);
    // The page is 2100 by 2970 tenths of a millimetre, which is A4. The error has to come from
    // Start, before any text is sent, and to name the full path.
    EXPECT_ERROR(Filter->Start(2100, 2970, Font), EInOutError,
                 QStringLiteral("Cannot write file \"%1\": No such file or directory").arg(Path));
    EXPECT_FALSE(QFile::exists(Path));
}

TEST_P(ExportFailure, ExportNotFinishedLeavesTheOlderFile)
{
    {
        // The inner block ends the filter's life without Finish. Its destructor has to remove what
        // was written so far, which the checks after the block look for.
        const std::unique_ptr<TQRExportFilter> Filter = GetParam()(Target);
        Filter->Start(2100, 2970, Font);
        Filter->EndPage();
        Filter->TextOut(100, 100, Font, clWhite, taLeftJustify, QStringLiteral("new"));
        Filter->EndPage();
        EXPECT_EQ(Content(), OldContent) << "replaced before Finish";
    } // the driver drops a filter whose export failed
    EXPECT_EQ(Content(), OldContent);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("raport.txt")}) << "temporary file left behind";

    // A new export to the same path must succeed after the abandoned one and replace the older
    // file, again with nothing else left in the folder.
    const std::unique_ptr<TQRExportFilter> Filter = GetParam()(Target);
    DriveFilter(*Filter, {Page({{QStringLiteral("new")}})});
    EXPECT_TRUE(Content().contains("new"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("raport.txt")});
}

TEST_P(ExportFailure, FailedWriteRaisesAndLeavesTheOlderFile)
{
    TPageTexts Big;
    // One page holds 100 rows of 100 characters, 10,000 in all and more than twice the limit of
    // 4,096 set below. Forty such pages make sure that the limit is met even if the filter
    // collects several pages before it writes.
    for (int I = 0; I < 100; ++I)
        Big += Row(100.0 * I, {QString(100, u'x')});
    {
        const std::unique_ptr<TQRExportFilter> Filter = GetParam()(Target);
        // Declared after the filter, so it is destroyed first and no longer stands when the
        // filter's destructor clears up.
        const TFileSizeLimit Limit(4096);
        Filter->Start(2100, 2970, Font);
        Filter->EndPage();
        // Pages are written a few at a time: the failure is raised by a
        // later page's EndPage, or at the latest by Finish.
        const auto Export = [&] {
            // The whole export sits in one lambda so that the check accepts the error from
            // whichever call raises it.
            for (int Page = 0; Page < 40; ++Page) {
                for (const TPlacedText& T : Big)
                    Filter->TextOut(T.X, T.Y, Font, clWhite, taLeftJustify, T.Text);
                Filter->EndPage();
            }
            Filter->Finish();
        };
        EXPECT_ERROR(Export(), EInOutError, QStringLiteral("Cannot write file \"%1\": File too large").arg(Target));
    }
    // Checked after the block, once the failed filter is gone and has had its chance to remove its
    // temporary file.
    EXPECT_EQ(Content(), OldContent);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("raport.txt")}) << "temporary file left behind";
}

TEST_P(ExportFailure, ReadOnlyFolderRaisesAtStartAndLeavesTheOlderFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "run as root: folder permissions do not stop the writes";
    // The folder can be read and entered but not written to. The older file itself stays writable,
    // so the error from Start shows that the filter needs to create a new file beside it.
    ASSERT_TRUE(QFile::setPermissions(Dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const std::unique_ptr<TQRExportFilter> Filter = GetParam()(Target);
    EXPECT_ERROR(Filter->Start(2100, 2970, Font), EInOutError,
                 QStringLiteral("Cannot write file \"%1\": Permission denied").arg(Target));
    // The right to write is given back before the test ends; without it the temporary folder could
    // not be deleted with its content.
    QFile::setPermissions(Dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(Content(), OldContent);
}

INSTANTIATE_TEST_SUITE_P(Filters, ExportFailure, testing::Values(&MakeHtml, &MakeCsv),
                         [](const testing::TestParamInfo<TMakeFilter>& I) {
                             // The names come from comparing the parameter with one of the two
                             // functions, so a third filter in the list would also be named Csv
                             // and clash.
                             return std::string(I.param == &MakeHtml ? "Html" : "Csv");
                         });

} // namespace
