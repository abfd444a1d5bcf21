/*
 * Runs QRExportReport over small page lists with a filter that logs its calls as text, then
 * compares the log with the expected sequence. MakePage builds the pages, a TQRPageList holds
 * them, and the driver feeds them to the filter between one Start and one Finish. Further tests
 * cover the X passed for each alignment, an exception thrown by the filter and a progress callback
 * that stops the run. TFileFilter adds a real output file, which appears under its name only if
 * Finish is reached.
 */
#include "platform/components/Exception.h"
#include "platform/report/TQRExportDriver.h"
#include "platform/report/TQRPageList.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes down every call it gets.
class TRecordingFilter : public TQRExportFilter {
public:
    using TQRExportFilter::TQRExportFilter;
    // One entry per completed call, with its arguments, so a single list comparison checks both
    // order and values.
    QStringList Calls;
    // Texts counts up from 0, so the default of -1 matches no call and the filter does not raise.
    int ThrowAtText = -1; // the TextOut call (from 0) that raises
    int Texts = 0;

    QString GetDescription() const override { return QStringLiteral("Recording"); }
    QString GetExtension() const override { return QStringLiteral("REC"); }
    QString GetFilterName() const override { return QStringLiteral("Recordings"); }
    void Start(int W, int H, const TFont& Font) override
    {
        Calls << QStringLiteral("Start %1 %2 %3 %4").arg(W).arg(H).arg(Font.Name).arg(Font.Size);
    }
    void EndPage() override { Calls << QStringLiteral("EndPage"); }
    void Finish() override { Calls << QStringLiteral("Finish"); }
    void NewPage() override { Calls << QStringLiteral("NewPage"); }
    void TextOut(long double X, long double Y, const TFont&, TColor, TAlignment A, const QString& Text) override
    {
        // The counter moves on even for the call that raises, and that call leaves no entry in
        // Calls because the throw comes first.
        if (Texts++ == ThrowAtText)
            throw EInOutError(QStringLiteral("disk full"));
        // Converted to double, whole coordinates print without decimals, so X = 200 gives "200" as
        // the expected lists spell it.
        Calls << QStringLiteral("TextOut %1 %2 %3 %4").arg(double(X)).arg(double(Y)).arg(int(A)).arg(Text);
    }
};

// Stacks the texts 50 units apart from Top = 100, all at Left 200 and Width 300: {"a", "b"} lands
// at 100 and 150. An empty list gives a page without texts.
TQRPage MakePage(const QStringList& Texts)
{
    TQRPage P;
    double Top = 100;
    for (const QString& T : Texts) {
        TQRPageText X;
        X.Left = 200;
        X.Top = Top;
        X.Width = 300;
        X.Height = 40;
        X.Text = T;
        P.AddText(X);
        TQRPageLine L; // lines never reach a filter
        L.X1 = 0;
        L.X2 = 10;
        P.AddLine(L);
        Top += 50;
    }
    return P;
}

// Pages holds one inner list of texts per page; Why is printed when the call lists differ.
struct TOrderCase {
    const char* Why;
    QList<QStringList> Pages;
    QStringList Expected;
};

class ExportDriverOrder : public ::testing::TestWithParam<TOrderCase> {};

TEST_P(ExportDriverOrder, CallsTheFilterInItsOrder)
{
    QList<TQRPage> Pages;
    for (const QStringList& P : GetParam().Pages)
        Pages << MakePage(P);
    TFont Font;
    Font.Size = 8;
    TQRPageList List(Pages, QStringLiteral("T"), Font);
    TRecordingFilter Filter(QStringLiteral("x.rec"));
    // The export returns the number of pages, which is 0 for the empty list even though Start,
    // EndPage and Finish are still called.
    EXPECT_EQ(QRExportReport(List, Filter), Pages.size());
    EXPECT_EQ(Filter.Calls, GetParam().Expected) << GetParam().Why;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportDriverOrder, ::testing::Values(
    TOrderCase{"no page: still begun, the first end of page, finished", {},
               {"Start 2100 2970 Arial 8", "EndPage", "Finish"}},
    TOrderCase{"one page", {{"a", "b"}},
               {"Start 2100 2970 Arial 8", "EndPage", "TextOut 200 100 0 a", "TextOut 200 150 0 b", "EndPage",
                "Finish"}},
    TOrderCase{"three pages: a new page between pages only", {{"a"}, {}, {"c"}},
               {"Start 2100 2970 Arial 8", "EndPage", "TextOut 200 100 0 a", "EndPage", "NewPage", "EndPage",
                "NewPage", "TextOut 200 100 0 c", "EndPage", "Finish"}}));

// X is the value the filter must receive for a text that spans 200 to 500.
struct TXCase {
    TAlignment Alignment;
    double X;
};

class ExportDriverX : public ::testing::TestWithParam<TXCase> {};

TEST_P(ExportDriverX, IsTheEdgeOrCentreOfTheAlignment)
{
    TQRPage P = MakePage({QStringLiteral("x")});
    P.Texts[0].Alignment = GetParam().Alignment;
    TQRPageList List({P});
    TRecordingFilter Filter(QStringLiteral("x.rec"));
    QRExportReport(List, Filter);
    // Entry 2 is the first TextOut, since Start and the opening EndPage take entries 0 and 1.
    EXPECT_EQ(Filter.Calls.at(2), QStringLiteral("TextOut %1 100 %2 x").arg(GetParam().X).arg(int(GetParam().Alignment)));
}

// With Left 200 and Width 300, left gives 200, right gives 200 + 300 = 500 and centre gives 200 +
// 300 / 2 = 350.
INSTANTIATE_TEST_SUITE_P(Cases, ExportDriverX, ::testing::Values(
    TXCase{taLeftJustify, 200}, TXCase{taRightJustify, 500}, TXCase{taCenter, 350}));

// Writes its texts through a QSaveFile committed at Finish.
class TFileFilter : public TRecordingFilter {
public:
    // The constructor only names the file; it is opened in Start.
    explicit TFileFilter(const QString& Name) : TRecordingFilter(Name), File(Name) {}
    QSaveFile File;
    void Start(int W, int H, const TFont& F) override
    {
        TRecordingFilter::Start(W, H, F);
        File.open(QIODevice::WriteOnly);
    }
    void TextOut(long double X, long double Y, const TFont& F, TColor B, TAlignment A, const QString& Text) override
    {
        // The base call comes first, so when it raises, the failing text is not written to the
        // file.
        TRecordingFilter::TextOut(X, Y, F, B, A, Text);
        File.write(Text.toUtf8() + "\n");
    }
    void Finish() override
    {
        TRecordingFilter::Finish();
        // QSaveFile writes to a temporary file and gives it the final name here; destroyed without
        // a commit, it discards what was written.
        File.commit();
    }
};

TEST(ExportDriver, AFilterFailureEndsTheExportAndLeavesNoFile)
{
    QTemporaryDir Dir;
    const QString Name = Dir.filePath(QStringLiteral("out.txt"));
    TQRPageList List({MakePage({QStringLiteral("a")}), MakePage({QStringLiteral("b"), QStringLiteral("c")})});
    auto Filter = std::make_unique<TFileFilter>(Name);
    // Texts are counted across pages: a is 0, b is 1 and c is 2, so the failure comes on the
    // second page after two texts were written.
    Filter->ThrowAtText = 2;
    try {
        QRExportReport(List, *Filter);
        // FAIL returns from the test rather than throwing, so the catch below sees only exceptions
        // from the export.
        FAIL() << "exported";
    } catch (const EInOutError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("disk full"));
    }
    EXPECT_FALSE(Filter->Calls.contains(QStringLiteral("Finish")));
    Filter.reset(); // the engine frees the filter; its unfinished file goes with it
    EXPECT_FALSE(QFile::exists(Name));
}

TEST(ExportDriver, ProgressMayCancel)
{
    TQRPageList List({MakePage({QStringLiteral("a")}), MakePage({QStringLiteral("b")})});
    TRecordingFilter Filter(QStringLiteral("x.rec"));
    // The callback returns false as soon as Done reaches 1, and the export turns that into EAbort.
    EXPECT_THROW(QRExportReport(List, Filter, [](int Done) { return Done < 1; }), EAbort);
    // The log ends with a closed page: no NewPage and no Finish follow the cancel.
    EXPECT_EQ(Filter.Calls.last(), QStringLiteral("EndPage"));
}

} // namespace
