/*
 * Saves sample pages to a file in a temporary folder, loads them back and compares, then checks
 * what happens when saving or loading fails. SamplePages supplies the same pages on each call, so
 * two files can be compared byte by byte. The damage tests save a good file, change its bytes and
 * expect Load to refuse it with a message naming the path. Every test that writes has its own
 * folder, so none depends on another.
 */
#include "platform/components/Exception.h"
#include "platform/report/TQRPageFile.h"

#include "support/ExpectError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Mixes values so that a field lost or swapped in the file shows up: fonts alternate by two,
// styles and alignments by three, one text in twenty has a background, and the third page is
// landscape. The texts hold letters outside ASCII.
QList<TQRPage> SamplePages()
{
    QList<TQRPage> Pages;
    for (int p = 0; p < 3; ++p) {
        TQRPage P;
        P.PaperWidth = p == 2 ? 2970 : 2100;
        P.PaperHeight = p == 2 ? 2100 : 2970;
        for (int i = 0; i < 20; ++i) {
            TQRPageText T;
            T.Left = 100.25 + i;
            // Gives 66.666..., 133.333... and so on, which a format that rounded its coordinates
            // would not return unchanged.
            T.Top = 200.0 / 3 * i;
            T.Width = 238.125;
            T.Height = 39.4;
            T.Text = QStringLiteral("Înregistrare %1 — ăîșț").arg(i);
            T.Font.Name = i % 2 ? QStringLiteral("Arial") : QStringLiteral("Courier New");
            T.Font.Style = i % 3 ? fsBold : 0;
            T.Alignment = TAlignment(i % 3);
            T.Clip = i % 2;
            T.BackColor = i == 5 ? clSilver : clNone;
            P.AddText(T);
            TQRPageLine L{1.5, 2.5, 3.5 + i, 4.5, {clRed, psDot, 2, 4}, 5.29};
            P.AddLine(L);
        }
        TQRPageRect R;
        R.Left = 10;
        R.Width = 20;
        R.Height = 30;
        R.Brush = {clBlue, bsSolid};
        R.Ellipse = true;
        P.AddRect(R);
        QImage Image(4, 3, QImage::Format_ARGB32);
        Image.fill(QColor(10, 20, 30));
        P.AddImage({5, 6, 7, 8, Image});
        Pages << P;
    }
    return Pages;
}

TEST(PageFile, SavedPagesLoadBackEqual)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("r.qrp"));
    const QList<TQRPage> Pages = SamplePages();
    TFont Font;
    Font.Name = QStringLiteral("Times New Roman");
    Font.Size = 12;
    TQRPageFile::Save(Path, Pages, QStringLiteral("Raport lunar"), Font);
    const TQRPageList Loaded = TQRPageFile::Load(Path);
    EXPECT_EQ(Loaded.ReportTitle, QStringLiteral("Raport lunar"));
    EXPECT_EQ(Loaded.Font, Font);
    ASSERT_EQ(Loaded.Pages.size(), Pages.size());
    for (qsizetype i = 0; i < Pages.size(); ++i)
        EXPECT_TRUE(Loaded.Pages.at(i) == Pages.at(i)) << "page " << i;
}

TEST(PageFile, KeepsWhatThePagesShowOnly)
{
    // What the export filters get besides what shows: the empty texts of
    // empty values and the whole texts of cut ones. The file is the one
    // the pages make without them.
    QList<TQRPage> Shown = SamplePages(), WithExport = Shown;
    for (TQRPage& P : WithExport) {
        // Whole differs from the text that shows, so a file that stored it would no longer match
        // the one made from Shown.
        P.Texts[3].Whole = P.Texts[3].Text + QStringLiteral(" and the rest");
        TQRPageText Empty;
        Empty.Left = 500;
        Empty.Font.Name = QStringLiteral("Times New Roman"); // a font no shown text has
        // The empty text goes in before the last line and text, so leaving it out must not disturb
        // what follows. Both lists get those two items in the same order.
        P.AddText(Empty);
        P.AddLine({0, 0, 10, 10, TPen(), 1});
        P.AddText(P.Texts[0]);
    }
    for (TQRPage& P : Shown) {
        P.AddLine({0, 0, 10, 10, TPen(), 1});
        P.AddText(P.Texts[0]);
    }
    QTemporaryDir Dir;
    const QString A = Dir.filePath(QStringLiteral("a.qrp")), B = Dir.filePath(QStringLiteral("b.qrp"));
    TQRPageFile::Save(A, Shown);
    TQRPageFile::Save(B, WithExport);
    QFile FA(A), FB(B);
    ASSERT_TRUE(FA.open(QIODevice::ReadOnly) && FB.open(QIODevice::ReadOnly));
    // Equal bytes also mean that the unused font left no trace and that saving is repeatable. The
    // check after it shows that neither the empty texts nor Whole come back on loading.
    EXPECT_EQ(FA.readAll(), FB.readAll());
    EXPECT_EQ(TQRPageFile::Load(B).Pages, Shown);
}

TEST(PageFile, SavesWhatAProducerMakes)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("r.qrp"));
    TQRPageList Source(SamplePages(), QStringLiteral("T"));
    // Saving from a producer returns the number of pages written, here the three of SamplePages.
    EXPECT_EQ(TQRPageFile::Save(Path, Source), 3);
    EXPECT_EQ(TQRPageFile::Load(Path).Pages, Source.Pages);
}

TEST(PageFile, AFailedSaveLeavesTheOldFileWhole)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("r.qrp"));
    TQRPageFile::Save(Path, SamplePages());
    const QByteArray Before = [&] { QFile F(Path); F.open(QIODevice::ReadOnly); return F.readAll(); }();
    TQRPageList Failing(SamplePages());
    // The callback answers false, which stops the save with EAbort. The file already at Path must
    // then still hold its earlier bytes, not a part of the new ones.
    EXPECT_THROW(TQRPageFile::Save(Path, Failing, [](int) { return false; }), EAbort);
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), Before);
}

TEST(PageFile, CannotWriteIntoAMissingFolder)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("no/r.qrp"));
    // The folder "no" is never created. The message ends with a reason that depends on the system,
    // so just its beginning is compared.
    EXPECT_ERROR(TQRPageFile::Save(Path, SamplePages()), EInOutError,
                 testing::StartsWith(QStringLiteral("Cannot write file \"%1\": ").arg(Path).toStdString()));
}

enum class TDamage { Magic, Truncate, FlipPageByte, Version, Trailing };

struct TDamageCase {
    const char* Why;
    TDamage Damage;
    const char* Message; // %1 stands for the path
};

class PageFileDamage : public ::testing::TestWithParam<TDamageCase> {};

TEST_P(PageFileDamage, IsRefusedNamingTheFile)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("r.qrp"));
    TQRPageFile::Save(Path, SamplePages());
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    QByteArray Data = F.readAll();
    // Closed before it is opened again below, since a QFile that is already open cannot be opened
    // in another mode.
    F.close();
    switch (GetParam().Damage) {
    case TDamage::Magic: Data[0] = 'X'; break;
    case TDamage::Truncate: Data.chop(Data.size() / 3); break;
    // XOR with a value other than zero is sure to change the byte, whatever it was.
    case TDamage::FlipPageByte: Data[Data.size() / 2] = char(Data[Data.size() / 2] ^ 0x5A); break;
    case TDamage::Version: Data[9] = char(99); break;
    case TDamage::Trailing: Data.append("junk"); break;
    }
    // WriteOnly empties the file first. This matters for the truncated case, where the old tail
    // would otherwise remain behind the shorter data.
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Data);
    // Closing flushes the changed bytes to disk before Load opens the same path.
    F.close();
    EXPECT_ERROR(TQRPageFile::Load(Path), EReadError,
                 QString::fromUtf8(GetParam().Message).arg(Path)) << GetParam().Why;
}

INSTANTIATE_TEST_SUITE_P(Cases, PageFileDamage, ::testing::Values(
    TDamageCase{"another kind of file", TDamage::Magic, "'%1' is not a page file"},
    TDamageCase{"cut short", TDamage::Truncate, "The page file '%1' is damaged"},
    TDamageCase{"a changed byte inside a packed page", TDamage::FlipPageByte, "The page file '%1' is damaged"},
    TDamageCase{"a newer version", TDamage::Version, "The page file '%1' was written by a newer version"},
    TDamageCase{"bytes after the end", TDamage::Trailing, "The page file '%1' is damaged"}));

TEST(PageFile, AMissingFileCannotBeOpened)
{
    // A file that cannot be opened raises EInOutError, apart from the EReadError used for contents
    // that are refused.
    EXPECT_ERROR(TQRPageFile::Load(QStringLiteral("/nonexistent/r.qrp")), EInOutError,
                 testing::StartsWith(QStringLiteral("Cannot open '/nonexistent/r.qrp': ").toStdString()));
}

} // namespace
