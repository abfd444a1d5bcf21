// Password-protected tables: the data blocks and the .MB file scrambled with
// the header's code, written and read by the codec; the header stays plain.
#include "platform/db/paradox/TPxCipher_p.h"
#include "platform/db/paradox/TPxHeader_p.h"
#include "PxTestUtil.h"

#include "platform/components/Exception.h"

#include "support/ExpectError.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace {

constexpr quint32 Code = 0x0A25E09Au;

quint32 Le32At(const QByteArray& B, int At)
{
    return quint32(uchar(B[At])) | (quint32(uchar(B[At + 1])) << 8) | (quint32(uchar(B[At + 2])) << 16)
        | (quint32(uchar(B[At + 3])) << 24);
}

TPxTableInfo NoteTable(int FileVersion, quint32 Encryption)
{
    TPxTableInfo Info = PxTable({PxField(QStringLiteral("Nr"), TPxFieldType::Long),
                                 PxField(QStringLiteral("Nume"), TPxFieldType::Alpha, 200),
                                 PxField(QStringLiteral("Nota"), TPxFieldType::Memo, 20),
                                 PxField(QStringLiteral("Poza"), TPxFieldType::Graphic, 10)},
                                1);
    Info.FileVersion = FileVersion;
    Info.Encryption = Encryption;
    return Info;
}

// Enough records for more than 256 blocks, so that block numbers wrap in
// their low byte; memos kept in the record, in a shared .MB block and in
// blocks of their own.
QList<TPxRecord> NoteRecords()
{
    QList<TPxRecord> Records;
    for (int I = 1; I <= 4500; ++I) {
        QVariant Memo;
        if (I % 3 == 1)
            Memo = QStringLiteral("scurt %1").arg(I);
        else if (I % 100 == 2)
            Memo = QStringLiteral("Notă lungă, rândul %1; ").arg(I).repeated(400);
        else if (I % 50 == 5)
            Memo = QStringLiteral("Observaţie de mijloc %1").arg(I);
        const QVariant Picture = I % 500 == 7 ? QVariant(QByteArray("BM").append(QByteArray(3000, char(I)))) : QVariant();
        Records.append({I, QStringLiteral("Client %1, Braşov").arg(I), Memo, Picture});
    }
    return Records;
}

class PxProtected : public ::testing::TestWithParam<int> {};

// Written with a code, the table reads back whole with that code; its
// header is the plain table's but for the code, every data block and the
// .MB file differ from the plain table's.
TEST_P(PxProtected, WritesScrambledBlocksAndReadsThemBack)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("plain")));
    const QString Path = Dir.filePath(QStringLiteral("Note.DB"));
    const QString PlainPath = Dir.filePath(QStringLiteral("plain/Note.DB"));
    const QList<TPxRecord> Records = NoteRecords();
    PxWriteTable(Path, NoteTable(GetParam(), Code), Records);
    PxWriteTable(PlainPath, NoteTable(GetParam(), 0), Records);

    TPxReader Reader(Path);
    EXPECT_EQ(Reader.Info().Encryption, Code);
    EXPECT_EQ(Reader.Info().FileVersion, GetParam());
    EXPECT_EQ(Reader.ReadAll(), Records);
    EXPECT_EQ(TPxReader(PlainPath).Info().Encryption, 0u);

    const QByteArray Bytes = ReadBytes(Path);
    const QByteArray Plain = ReadBytes(PlainPath);
    ASSERT_EQ(Bytes.size(), Plain.size());
    const int HeaderSize = int(uchar(Bytes[2]) | (uchar(Bytes[3]) << 8));
    EXPECT_EQ(Le32At(Bytes, PxHeader::Encryption4), Code);
    EXPECT_EQ(Le32At(Bytes, PxHeader::Encryption3), 0xFF00FF00u);
    QByteArray Header = Bytes.left(HeaderSize);
    Header.replace(PxHeader::Encryption4, 4, QByteArray(4, '\0'));
    EXPECT_EQ(Header, Plain.left(HeaderSize));
    const int BlockSize = Reader.Info().BlockSize;
    const int Blocks = (Bytes.size() - HeaderSize) / BlockSize;
    EXPECT_GT(Blocks, 256);
    for (int B = 0; B < Blocks; ++B)
        ASSERT_NE(Bytes.mid(HeaderSize + B * BlockSize, BlockSize), Plain.mid(HeaderSize + B * BlockSize, BlockSize))
            << "block " << B + 1;
    const QByteArray Mb = ReadBytes(Dir.filePath(QStringLiteral("Note.MB")));
    const QByteArray PlainMb = ReadBytes(Dir.filePath(QStringLiteral("plain/Note.MB")));
    ASSERT_EQ(Mb.size(), PlainMb.size());
    for (int At = 0; At < Mb.size(); At += 4096)
        ASSERT_NE(Mb.mid(At, 4096), PlainMb.mid(At, 4096)) << ".MB block at " << At;
}

INSTANTIATE_TEST_SUITE_P(PxCodec, PxProtected, ::testing::Values(40, 50, 70),
                         [](const ::testing::TestParamInfo<int>& I) { return "Version" + std::to_string(I.param); });

// Both ways of decoding (vector picks and byte by byte) undo the scrambling
// of every byte, in data blocks of each size and in .MB runs, for codes whose
// low bytes put the shuffle and the masks at their edges.
TEST(PxCodec, BothWaysOfDecodingGiveBackEveryByte)
{
    std::mt19937 Random(7);
    for (const quint32 C : {Code, 0u, 0xFFFFFFFFu, 0x000080FFu}) {
        for (const int BlockSize : {1024, 2048, 4096, 16384, 32768}) {
            TPxCipher Cipher(C, BlockSize);
            QByteArray Plain(BlockSize, Qt::Uninitialized);
            for (char& B : Plain)
                B = char(Random());
            for (const int Number : {1, 2, 255, 256, 257, 0xFFFF}) {
                QByteArray Scrambled = Plain;
                Cipher.EncodeDataBlock(reinterpret_cast<uchar*>(Scrambled.data()), Number);
                ASSERT_NE(Scrambled, Plain);
                for (const bool Vector : {true, false}) {
                    QByteArray Decoded = Scrambled;
                    Cipher.UseBytePermute(Vector);
                    Cipher.DecodeDataBlock(reinterpret_cast<uchar*>(Decoded.data()), Number);
                    ASSERT_EQ(Decoded, Plain) << "code " << C << ", block of " << BlockSize << " bytes, number " << Number
                                              << (Vector ? ", vector" : ", byte by byte");
                }
            }
            QByteArray Blob = Plain;
            Cipher.EncodeBlob(reinterpret_cast<uchar*>(Blob.data()), Blob.size());
            for (const bool Vector : {true, false}) {
                QByteArray Decoded = Blob;
                Cipher.UseBytePermute(Vector);
                Cipher.DecodeBlob(reinterpret_cast<uchar*>(Decoded.data()), Decoded.size());
                ASSERT_EQ(Decoded, Plain) << "code " << C << ", .MB run of " << BlockSize << " bytes"
                                          << (Vector ? ", vector" : ", byte by byte");
            }
        }
    }
}

// A table written again from what was read keeps its code, a plain one
// stays plain.
TEST(PxCodec, RewritingKeepsATableProtectedOrPlain)
{
    QTemporaryDir Dir;
    for (const quint32 C : {Code, 0u}) {
        const QString Path = Dir.filePath(QStringLiteral("T%1.DB").arg(C));
        PxWriteTable(Path, NoteTable(70, C), {{1, QStringLiteral("unu"), QString(5000, QLatin1Char('m')), QVariant()}});
        TPxTableInfo Info;
        QList<TPxRecord> Records;
        {
            TPxReader Reader(Path);
            Info = Reader.Info();
            Records = Reader.ReadAll();
        }
        Records.append({2, QStringLiteral("doi"), QStringLiteral("notă"), QVariant()});
        PxWriteTable(Path, Info, Records);
        TPxReader Back(Path);
        EXPECT_EQ(Back.Info().Encryption, C);
        EXPECT_EQ(Back.ReadAll(), Records);
    }
}

struct TProtectedFault {
    const char* Label;
    std::function<void(const QString& Dir)> Damage;
    const char* Message; // %1 the .DB path, %2 the .MB path
};

void PrintTo(const TProtectedFault& C, std::ostream* Os) { *Os << C.Label; }

class PxProtectedFaults : public ::testing::TestWithParam<TProtectedFault> {};

TEST_P(PxProtectedFaults, RaiseNamingTheFileAndTheFault)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("P.DB"));
    const QString MbPath = Dir.filePath(QStringLiteral("P.MB"));
    TPxTableInfo Info = PxTable({PxField(QStringLiteral("Nr"), TPxFieldType::Short), PxField(QStringLiteral("Nota"), TPxFieldType::Memo, 11)});
    Info.Encryption = Code;
    // one block of 4 KiB after a header of 2 KiB; the memo in a shared block
    PxWriteTable(Path, Info, {{1, QStringLiteral("x").repeated(300)}});
    GetParam().Damage(Dir.path());
    EXPECT_ERROR(TPxReader(Path).ReadAll(), EDatabaseError,
                 QString::fromUtf8(GetParam().Message)
                     .replace(QStringLiteral("%1"), QDir::toNativeSeparators(Path))
                     .replace(QStringLiteral("%2"), QDir::toNativeSeparators(MbPath)));
}

INSTANTIATE_TEST_SUITE_P(
    PxCodec, PxProtectedFaults,
    ::testing::Values(
        // The record lies inside what is left, but a block decodes only whole.
        TProtectedFault{"BlockCutShort",
                        [](const QString& D) { QFile::resize(D + QStringLiteral("/P.DB"), 2048 + 1024); },
                        "%1 is corrupt: block 1 is cut short by the end of the file"},
        // The memo's bytes are there, but not the whole of their last piece.
        TProtectedFault{"MemoPieceCutShort",
                        [](const QString& D) { QFile::resize(D + QStringLiteral("/P.MB"), 4096 + 336 + 300); },
                        "%2 is corrupt: a blob of field \"Nota\" lies past the end of the file"}),
    [](const ::testing::TestParamInfo<TProtectedFault>& I) { return std::string(I.param.Label); });

} // namespace
