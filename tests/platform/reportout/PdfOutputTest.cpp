#include "TTablePages.h"
#include "platform/components/Exception.h"
#include "platform/reportout/TQRPainter.h"
#include "platform/reportout/TQRPdfWriter.h"

#include "support/ExpectError.h"
#include "support/TFileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Tool(const char* Name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(Name));
}

QString RunTool(const QString& Program, const QStringList& Args)
{
    QProcess P;
    P.start(Program, Args);
    P.waitForFinished(30000);
    return QString::fromUtf8(P.readAllStandardOutput());
}

QByteArray ReadAll(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

TEST(PdfOutput, TextsOfTheMadePagesAreInThePdf)
{
    if (Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("t.pdf"));
    TTablePages Pages(60); // two pages
    EXPECT_EQ(QRWritePdf(Pages, Path), 2);
    const QString Text = RunTool(Tool("pdftotext"), {QStringLiteral("-layout"), Path, QStringLiteral("-")});
    // One line of the table, as laid out: number, name, address with
    // Romanian letters, amount and date.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("3\\s+Client 2 SRL\\s+Str\\. Mărășești nr\\. 2\\s+74,02\\s+03/03/2024"))
                    .match(Text)
                    .hasMatch())
        << Text.left(600).toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Pag. 2")));
    EXPECT_TRUE(Text.contains(QStringLiteral("60 Client 59 SRL")));
    EXPECT_EQ(Text.count(QStringLiteral("Lista clienti")), 2);
    EXPECT_EQ(Text.count(QStringLiteral("Denumire")), 2);
}

TEST(PdfOutput, FontsAreEmbeddedSubsetsWithUnicodeMaps)
{
    if (Tool("pdffonts").isEmpty())
        GTEST_SKIP() << "pdffonts is not installed";
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("t.pdf"));
    TTablePages Pages(10);
    QRWritePdf(Pages, Path);
    const QStringList Lines = RunTool(Tool("pdffonts"), {Path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(Lines.size(), 2) << "bold and regular";
    for (const QString& L : Lines) {
        EXPECT_TRUE(L.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans"))));
        EXPECT_TRUE(L.contains(QRegularExpression(QStringLiteral("CID TrueType\\s+Identity-H\\s+yes yes yes")))) << L.toStdString();
    }
}

TEST(PdfOutput, SamePagesGiveTheSameFileButForItsDate)
{
    QTemporaryDir Dir;
    const QString A = Dir.filePath(QStringLiteral("a.pdf")), B = Dir.filePath(QStringLiteral("b.pdf"));
    for (const QString& Path : {A, B}) {
        TTablePages Pages(120);
        TQRPdfWriter W(Path);
        W.SetTitle(Pages.Title());
        W.SetCreationDate(Path == A ? QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)
                                    : QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10), Qt::UTC));
        TQRPage Page;
        while (Pages.MakeNextPage(Page))
            W.AddPage(Page);
        W.Finish();
    }
    QByteArray DataA = ReadAll(A), DataB = ReadAll(B);
    ASSERT_FALSE(DataA.isEmpty());
    EXPECT_TRUE(DataA.contains("/CreationDate (D:20240102030405Z)"));
    EXPECT_TRUE(DataB.contains("/CreationDate (D:20250607080910Z)"));
    DataA.replace("D:20240102030405Z", "D:0");
    DataB.replace("D:20250607080910Z", "D:0");
    EXPECT_TRUE(DataA == DataB);
}

// "old.pdf" in ADir, holding "old contents".
QString OldFile(const QTemporaryDir& ADir)
{
    const QString Path = ADir.filePath(QStringLiteral("old.pdf"));
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("old contents");
    return Path;
}

TEST(PdfOutput, AFailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir Dir;
    const QString Path = OldFile(Dir);
    {
        TQRPdfWriter W(Path);
        TTablePages Pages(5);
        TQRPage Page;
        Pages.MakeNextPage(Page);
        W.AddPage(Page);
        // Destroyed without Finish, as when a step throws.
    }
    EXPECT_EQ(ReadAll(Path), QByteArray("old contents"));
    const QString Missing = Dir.filePath(QStringLiteral("missing/dir/x.pdf"));
    EXPECT_ERROR(TQRPdfWriter W(Missing), EInOutError,
                 testing::StartsWith(QStringLiteral("Cannot write file \"%1").arg(Missing).toStdString()));
}

// A write that fails while pages are being added (pages are written on a
// thread of their own) raises from the writer and leaves the old file and no
// temporary file; the sizes put the failure among the pages (a megabyte is
// written at a time) and at the end.
TEST(PdfOutput, AFailedWriteAmongThePagesRaisesAndLeavesTheOldFileWhole)
{
    for (const int Rows : {60000, 56}) {
        QTemporaryDir Dir;
        const QString Path = OldFile(Dir);
        {
            TTablePages Pages(Rows);
            const TFileSizeLimit Limit(4096);
            EXPECT_ERROR(QRWritePdf(Pages, Path), EInOutError,
                         testing::StartsWith(QStringLiteral("Cannot write file \"%1").arg(Path).toStdString()));
        }
        EXPECT_EQ(ReadAll(Path), QByteArray("old contents")) << Rows;
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.pdf")}) << Rows;
    }
}

// The glyph codes each text of Texts is drawn with, in drawing order, from
// an uncompressed file.
QStringList DrawnCodes(const QStringList& Texts)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("g.pdf"));
    TQRPdfWriter W(Path);
    W.SetCompress(false);
    TQRPage Page;
    double Top = 100;
    for (const QString& S : Texts) {
        TQRPageText& T = Page.NewText();
        T.Left = 100;
        T.Top = Top += 60;
        T.Width = 1000;
        T.Height = 50;
        T.Text = S;
    }
    W.AddPage(Page);
    W.Finish();
    QStringList Codes;
    const QString Data = QString::fromLatin1(ReadAll(Path));
    for (const QRegularExpressionMatch& M : QRegularExpression(QStringLiteral(" Tm <([0-9A-F]*)> Tj")).globalMatch(Data))
        Codes.append(M.captured(1));
    return Codes;
}

struct TCodePointCase {
    const char* Name;
    QString Text;       // drawn after the three texts alone
    QStringList Alone;  // texts each drawn alone, whose codes Text's must be in order
};

void PrintTo(const TCodePointCase& C, std::ostream* Os)
{
    *Os << C.Name;
}

class PdfCodePoints : public testing::TestWithParam<TCodePointCase> {};

TEST_P(PdfCodePoints, EachCodePointIsDrawnWithTheGlyphItHasAlone)
{
    const TCodePointCase& C = GetParam();
    QStringList Texts = C.Alone;
    Texts.append(C.Text);
    Texts.append(C.Text); // the second time from what the first found
    const QStringList Codes = DrawnCodes(Texts);
    ASSERT_EQ(Codes.size(), Texts.size());
    const QString Expected = Codes.mid(0, C.Alone.size()).join(QString());
    EXPECT_EQ(Codes.at(C.Alone.size()), Expected);
    EXPECT_EQ(Codes.at(C.Alone.size() + 1), Expected);
    for (const QString& Code : Codes.mid(0, C.Alone.size()))
        EXPECT_EQ(Code.size(), 4) << "one glyph for one code point";
}

const QString Smile = QString::fromUcs4(U"\U0001F600", 1);
const QString Replacement(QChar(0xFFFD));

INSTANTIATE_TEST_SUITE_P(
    PdfOutput, PdfCodePoints,
    testing::Values(
        // Letters of the basic plane, Romanian ones included.
        TCodePointCase{"Basic", QStringLiteral("aș"), {QStringLiteral("a"), QStringLiteral("ș")}},
        // A pair of surrogates is one code point, one glyph.
        TCodePointCase{"Pair", QStringLiteral("a") + Smile + QStringLiteral("b"), {QStringLiteral("a"), Smile, QStringLiteral("b")}},
        // A surrogate without its other half is drawn as the replacement character.
        TCodePointCase{"StrayHigh", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"),
                       {QStringLiteral("a"), Replacement, QStringLiteral("b")}},
        TCodePointCase{"StrayLow", QChar(0xDE00) + QStringLiteral("b"), {Replacement, QStringLiteral("b")}}),
    [](const testing::TestParamInfo<TCodePointCase>& I) { return std::string(I.param.Name); });

TEST(PdfOutput, TextsShareAFontByFaceAndStyleWhateverTheNameTheyGiveIt)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("f.pdf"));
    TQRPdfWriter W(Path);
    W.SetCompress(false);
    TQRPage Page;
    struct TUse {
        const char* Name;
        TFontStyles Style;
    };
    // Arial and Helvetica are drawn in the same face; bold is a face of its own.
    for (const TUse& U : {TUse{"Arial", 0}, TUse{"Courier New", 0}, TUse{"Helvetica", 0}, TUse{"Arial", fsBold},
                          TUse{"Courier New", 0}, TUse{"Arial", 0}}) {
        TQRPageText& T = Page.NewText();
        T.Width = 1000;
        T.Height = 50;
        T.Text = QStringLiteral("x");
        T.Font.Name = QString::fromLatin1(U.Name);
        T.Font.Style = U.Style;
        T.BackColor = clWhite; // each text its own text object, its font set again
    }
    W.AddPage(Page);
    W.Finish();
    const QString Data = QString::fromLatin1(ReadAll(Path));
    QStringList Fonts;
    for (const QRegularExpressionMatch& M : QRegularExpression(QStringLiteral("/(F\\d+) [\\d.]+ Tf")).globalMatch(Data))
        Fonts.append(M.captured(1));
    EXPECT_EQ(Fonts, QStringList({"F1", "F2", "F1", "F3", "F2", "F1"}));
    EXPECT_EQ(Data.count(QStringLiteral("/Subtype /Type0")), 3);
}

// The file's cross-reference table lists ACount objects (the free entry
// among them), each at the offset where it starts, and startxref points at
// the table.
void ExpectObjectsWhereTheCrossReferenceSays(const QByteArray& Data, int ACount)
{
    const qsizetype Xref = Data.lastIndexOf("\nxref\n") + 1;
    ASSERT_GT(Xref, 0);
    EXPECT_TRUE(Data.endsWith("startxref\n" + QByteArray::number(Xref) + "\n%%EOF\n"));
    const QList<QByteArray> Lines = Data.mid(Xref).split('\n');
    const int Count = Lines.at(1).split(' ').at(1).toInt();
    ASSERT_EQ(Count, ACount);
    for (int No = 1; No < Count; ++No) {
        const qsizetype At = Lines.at(2 + No).left(10).toLongLong();
        EXPECT_TRUE(Data.mid(At).startsWith(QByteArray::number(No) + " 0 obj\n")) << "object " << No << " at " << At;
    }
}

TEST(PdfOutput, EveryObjectOfALargeFileIsWhereTheCrossReferenceSaysIt)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("large.pdf"));
    TTablePages Pages(20000);
    TQRPdfWriter W(Path);
    W.SetCompress(false);
    TQRPage Page;
    while (Pages.MakeNextPage(Page))
        W.AddPage(Page);
    W.Finish();
    const QByteArray Data = ReadAll(Path);
    ASSERT_GT(Data.size(), 4 << 20) << "written in several pieces";
    // The free entry; catalog, pages, resources and info; two fonts of five objects.
    ExpectObjectsWhereTheCrossReferenceSays(Data, 1 + 4 + 2 * 5 + W.PageCount() * 2);
}

TEST(PdfOutput, ImagesFirstDrawnOnLaterPagesAreWhereTheCrossReferenceSaysIt)
{
    // An image first drawn on a later page lands between whole objects,
    // each where the table says.
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("images.pdf"));
    TQRPdfWriter W(Path);
    for (int P = 0; P < 4; ++P) {
        TQRPage Page;
        Page.PaperWidth = 1000;
        Page.PaperHeight = 1000;
        if (P == 1 || P == 2) {
            TQRPageImage I;
            I.Left = I.Top = 100;
            I.Width = I.Height = 300;
            I.Image = QImage(4, 4, QImage::Format_ARGB32); // with its mask, two objects
            I.Image.fill(QColor(0, 0, 255 - P, 128));
            Page.AddImage(I);
        }
        W.AddPage(Page);
    }
    W.Finish();
    // The free entry; catalog, pages, resources and info; two images with their masks.
    ExpectObjectsWhereTheCrossReferenceSays(ReadAll(Path), 1 + 4 + 2 * 2 + W.PageCount() * 2);
}

TEST(PdfOutput, CancelledWriteRaisesAbortAndWritesNothing)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("c.pdf"));
    TTablePages Pages(500);
    int Seen = 0;
    EXPECT_THROW(QRWritePdf(Pages, Path, [&](int Done) { Seen = Done; return Done < 3; }), EAbort);
    EXPECT_EQ(Seen, 3);
    EXPECT_FALSE(QFile::exists(Path));
}

TEST(PdfOutput, ShapesImagesAndDecorationsRenderWhereTheyBelong)
{
    if (Tool("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    TQRPage Page;
    Page.PaperWidth = 1000;
    Page.PaperHeight = 1000;
    TQRPageRect R;
    R.Left = 100;
    R.Top = 100;
    R.Width = 300;
    R.Height = 300;
    R.Brush.Color = clRed;
    R.PenWidth = 0;
    Page.AddRect(R);
    TQRPageImage I;
    I.Left = 600;
    I.Top = 100;
    I.Width = 300;
    I.Height = 300;
    I.Image = QImage(4, 4, QImage::Format_RGB32);
    I.Image.fill(QColor(0, 0, 255));
    Page.AddImage(I);
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("s.pdf"));
    TQRPdfWriter W(Path);
    W.AddPage(Page);
    W.Finish();
    RunTool(Tool("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("25.4"), QStringLiteral("-png"), Path,
                           Dir.filePath(QStringLiteral("s"))});
    // 25.4 dpi: one pixel per millimetre, 100 x 100 pixels.
    const QImage Out(Dir.filePath(QStringLiteral("s-1.png")));
    ASSERT_EQ(Out.size(), QSize(100, 100));
    EXPECT_EQ(Out.pixelColor(25, 25), QColor(255, 0, 0));
    EXPECT_EQ(Out.pixelColor(75, 25), QColor(0, 0, 255));
    EXPECT_EQ(Out.pixelColor(25, 75), QColor(255, 255, 255));
    // The same page painted by TQRPainter agrees.
    const QImage Painted = TQRPainter::PageImage(Page, 254 / 10);
    EXPECT_EQ(Painted.pixelColor(25, 25), QColor(255, 0, 0));
    EXPECT_EQ(Painted.pixelColor(75, 25), QColor(0, 0, 255));
}

TEST(PdfOutput, TextClippedToItsBoxOnlyWhereItOverflows)
{
    if (Tool("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    TQRPage Page;
    Page.PaperWidth = 1000;
    Page.PaperHeight = 300;
    TQRPageText Long;
    Long.Left = 100;
    Long.Top = 50;
    Long.Width = 200; // far too narrow for the text
    Long.Height = 60;
    Long.Text = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    Long.Font.Size = 14;
    Long.Clip = true;
    Page.AddText(Long);
    TQRPageText Fits = Long;
    Fits.Top = 180;
    Fits.Width = 800;
    Fits.Text = QStringLiteral("WWWWW");
    Page.AddText(Fits);
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("c.pdf"));
    TQRPdfWriter W(Path);
    W.SetCompress(false);
    W.AddPage(Page);
    W.Finish();
    EXPECT_EQ(ReadAll(Path).count(" W n"), 1) << "one clip: the text that fits needs none";
    RunTool(Tool("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("25.4"), QStringLiteral("-png"), Path,
                               Dir.filePath(QStringLiteral("c"))});
    const QImage Out(Dir.filePath(QStringLiteral("c-1.png")));
    ASSERT_EQ(Out.width(), 100);
    auto Inked = [&](int X0, int X1, int Y0, int Y1) {
        for (int Y = Y0; Y < Y1; ++Y)
            for (int X = X0; X < X1; ++X)
                if (Out.pixelColor(X, Y).lightness() < 160)
                    return true;
        return false;
    };
    EXPECT_TRUE(Inked(10, 30, 5, 11));
    EXPECT_FALSE(Inked(31, 100, 5, 11)) << "nothing right of the clipped box";
    EXPECT_TRUE(Inked(10, 30, 18, 24));
}

TEST(PngOutput, PageWrittenAtItsResolution)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("p.png"));
    TTablePages Pages(10);
    TQRPage Page;
    Pages.MakeNextPage(Page);
    TQRPainter::SavePng(Page, Path, 100);
    const QImage Image(Path);
    ASSERT_FALSE(Image.isNull());
    EXPECT_EQ(Image.size(), QSize(827, 1169)); // A4 at 100 dpi
    // The grid's top-left corner is black, the margin white.
    EXPECT_EQ(Image.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_LT(Image.pixelColor(39, 98).lightness(), 128);
}

} // namespace
