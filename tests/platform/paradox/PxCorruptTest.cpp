/*
 * Writes small tables with the test writer, damages them, and checks what TPxReader does next.
 * Most tests take the bytes of a sound file, patch them at a known offset, write them back and
 * open a reader, expecting an EDatabaseError with an exact message. Others make changes the reader
 * must cope with, such as blocks in another order or a file cut short between two records, and
 * compare the records with those expected. The offsets and many of the messages depend on the
 * layout that SoundTable produces, so a change to its fields or record count must be carried
 * through to the cases below. The last test replaces chosen faults with random ones.
 */
#include "platform/db/paradox/TPxHeader_p.h"
#include "PxTestUtil.h"

#include "platform/components/Exception.h"

#include "support/ExpectError.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The sound table the faults start from: 40 records of 250 bytes, 16 to a
// 4 KiB block, so three blocks; a header of 2048 bytes.
constexpr int HeaderSize = 2048;
// Blocks are numbered from 1, so block n starts at HeaderSize + (n - 1) * BlockSize: block 3 is at
// 2048 + 2 * 4096 = 10240. A block opens with three 16-bit words, the next block, the previous
// block and one that gives its record count, and the records follow from byte 6. That leaves 4090
// bytes, room for 16 records of 250.
constexpr int BlockSize = 4096;

// Leaves the table on disk at Path as well as returning its bytes, and some tests use only the
// file. The records are numbered from 1 and fill the blocks as 16, 16 and 8.
QByteArray SoundTable(const QString& Path)
{
    QList<TPxRecord> Records;
    for (int I = 0; I < 40; ++I)
        Records.append({I + 1, QStringLiteral("rând %1").arg(I)});
    // The 4 bytes of the long integer and the 246 of the text make the 250-byte record that the
    // block arithmetic and the RecordSizeMismatch message count on.
    PxWriteTable(Path,
                 PxTable({PxField(QStringLiteral("Nr"), TPxFieldType::Long), PxField(QStringLiteral("Text"), TPxFieldType::Alpha, 246)}),
                 Records);
    return ReadBytes(Path);
}

// One way to spoil the sound table. Damage edits the bytes in place and may also shorten them.
// Fault brings its own separator, since not every message goes on with " is corrupt".
struct TFault {
    const char* Label;
    std::function<void(QByteArray&)> Damage;
    const char* Fault; // after "<path>"
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const TFault& C, std::ostream* Os) { *Os << C.Label; }

class PxCorruptFiles : public ::testing::TestWithParam<TFault> {};

TEST_P(PxCorruptFiles, RaiseNamingTheFileAndTheFault)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Stricat.DB"));
    QByteArray Bytes = SoundTable(Path);
    // The damage is done at fixed offsets, so a table of another size would be hit in the wrong
    // place. The assertion stops the test before that happens.
    ASSERT_EQ(Bytes.size(), HeaderSize + 3 * BlockSize);
    GetParam().Damage(Bytes);
    WriteBytes(Path, Bytes);
    // Opening and reading are in one expression because some faults lie in the header and others
    // only show once the block chain is followed.
    EXPECT_ERROR(TPxReader(Path).ReadAll(), EDatabaseError,
                 QDir::toNativeSeparators(Path) + QString::fromUtf8(GetParam().Fault));
}

// Each case spoils one thing and leaves the rest sound, so that the expected check is the one that
// answers. GarbageHeader puts file type 2 back after filling the header with 'A', and the version
// is then reported as 65, the code of that letter. ChainLoops makes block 3 lead back to 1, giving
// 1, 2, 3, 1. TruncatedBlock keeps the 6-byte block head, seven whole records and 100 bytes of the
// eighth, which is the last one in block 3. 0x8000 is the smallest count that is negative as a
// signed 16-bit number.
INSTANTIATE_TEST_SUITE_P(
    PxCodec, PxCorruptFiles,
    ::testing::Values(
        TFault{"Empty", [](QByteArray& B) { B.clear(); }, " is corrupt: the file is shorter than a table header (0 bytes)"},
        TFault{"TruncatedHeader", [](QByteArray& B) { B.truncate(50); }, " is corrupt: the file is shorter than a table header (50 bytes)"},
        TFault{"HeaderSizeTooSmall", [](QByteArray& B) { Put16(B, PxHeader::HeaderSize, 0x10); }, " is corrupt: impossible header size 16"},
        TFault{"HeaderSizeBeyondFile", [](QByteArray& B) { B.truncate(1000); }, " is corrupt: impossible header size 2048"},
        TFault{"BlockSize", [](QByteArray& B) { B[PxHeader::BlockSizeKiB] = 7; }, " is corrupt: impossible block size (7 KiB)"},
        TFault{"NoFields", [](QByteArray& B) { Put16(B, PxHeader::FieldCount, 0); }, " is corrupt: impossible field count 0"},
        TFault{"TooManyKeyFields", [](QByteArray& B) { Put16(B, PxHeader::KeyFieldCount, 3); }, " is corrupt: impossible key field count 3"},
        TFault{"UnknownVersion", [](QByteArray& B) { B[PxHeader::VersionId] = 99; }, " is corrupt: unknown file version 99"},
        TFault{"UnknownFieldType", [](QByteArray& B) { B[PxHeader::FieldInfo4] = 0x33; },
               " is corrupt: field 1 has the unknown type 0x33 or the impossible size 4"},
        TFault{"RecordSizeMismatch", [](QByteArray& B) { Put16(B, PxHeader::RecordSize, 200); },
               " is corrupt: the record size 200 does not match its fields (250 bytes)"},
        TFault{"GarbageHeader", [](QByteArray& B) { B.replace(0, HeaderSize, QByteArray(HeaderSize, 'A')); B[PxHeader::FileType] = 2; },
               " is corrupt: unknown file version 65"},
        TFault{"FieldNamesUnterminated", [](QByteArray& B) { B.replace(PxHeader::FieldInfo4 + 4 + 4 + 8 + 261, HeaderSize - (PxHeader::FieldInfo4 + 4 + 4 + 8 + 261), QByteArray(HeaderSize - (PxHeader::FieldInfo4 + 4 + 4 + 8 + 261), 'x')); },
               " is corrupt: the field names run past the header"},
        TFault{"HugeRecordCount", [](QByteArray& B) { Put32(B, PxHeader::RecordCount, 0x7FFFFFFF); },
               " is corrupt: the header's record count 2147483647 is more than the file can hold"},
        TFault{"ChainLoops", [](QByteArray& B) { Put16(B, HeaderSize + 2 * BlockSize, 1); },
               " is corrupt: the block chain loops at block 1"},
        TFault{"ChainPointsToItself", [](QByteArray& B) { Put16(B, HeaderSize, 1); },
               " is corrupt: the block chain loops at block 1"},
        TFault{"ChainLeavesTheFile", [](QByteArray& B) { Put16(B, HeaderSize + BlockSize, 200); },
               " is corrupt: the block chain leaves the file at block 200"},
        TFault{"FirstBlockBeyondFile", [](QByteArray& B) { Put16(B, PxHeader::FirstBlock, 65535); },
               " is corrupt: the block chain leaves the file at block 65535"},
        TFault{"BlockRecordCount", [](QByteArray& B) { Put16(B, HeaderSize + 4, 0x7000); },
               " is corrupt: block 1 holds an impossible record count"},
        TFault{"BlockRecordCountNegative", [](QByteArray& B) { Put16(B, HeaderSize + 4, 0x8000); },
               " is corrupt: block 1 holds an impossible record count"},
        TFault{"TruncatedBlock", [](QByteArray& B) { B.truncate(HeaderSize + 2 * BlockSize + 6 + 7 * 250 + 100); },
               " is corrupt: block 3 is cut short by the end of the file"},
        TFault{"NotADataTable", [](QByteArray& B) { B[PxHeader::FileType] = 1; }, " is not a Paradox data table (file type 1)"},
        // A code put on a plain table: its first block decodes to nonsense.
        TFault{"CodeOnAPlainTable", [](QByteArray& B) { Put32(B, PxHeader::Encryption4, 0x12345678); },
               " is corrupt: block 1 holds an impossible record count"},
        TFault{"UnknownCodePage", [](QByteArray& B) { Put16(B, PxHeader::CodePage, 4242); }, ": the code page CP4242 is not supported"}),
    [](const ::testing::TestParamInfo<TFault>& I) { return std::string(I.param.Label); });

// Blocks are read in the order of their chain, which after inserts into a
// keyed table is not the order in the file.
TEST(PxCodec, FollowsTheBlockChainNotTheFileOrder)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Lant.DB"));
    QByteArray Bytes = SoundTable(Path);
    // Read before the blocks are moved, so the comparison is with the order in which the records
    // were written.
    const QList<TPxRecord> Expected = TPxReader(Path).ReadAll();
    // Swap the first two blocks in the file and chain them 2 -> 1 -> 3.
    const QByteArray First = Bytes.mid(HeaderSize, BlockSize);
    // Overwrites block 1, whose bytes must already have been saved in First. Place 1 now holds
    // records 17 to 32 and place 2 holds records 1 to 16, so a reader going by file order would
    // start with record 17.
    Bytes.replace(HeaderSize, BlockSize, Bytes.mid(HeaderSize + BlockSize, BlockSize));
    Bytes.replace(HeaderSize + BlockSize, BlockSize, First);
    // The moved blocks still carry their old links, so the start of the chain and the links
    // between blocks are all set anew. Block 3 keeps its next link, as it is still the last.
    Put16(Bytes, PxHeader::FirstBlock, 2);
    Put16(Bytes, HeaderSize + BlockSize, 1);     // block 2: next 1
    Put16(Bytes, HeaderSize + BlockSize + 2, 0); //          previous none
    Put16(Bytes, HeaderSize, 3);                 // block 1: next 3
    Put16(Bytes, HeaderSize + 2, 2);             //          previous 2
    // Block 3 used to follow block 2 and now follows block 1.
    Put16(Bytes, HeaderSize + 2 * BlockSize + 2, 1);
    WriteBytes(Path, Bytes);
    TPxReader Reader(Path);
    EXPECT_EQ(Reader.ReadAll(), Expected);
}

// The header's last autoincrement value at the largest long integer: the
// next one is that value again, never a number wrapped negative.
TEST(PxCodec, LastAutoIncrementAtTheLargestValueDoesNotWrap)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Auto.DB"));
    QByteArray Bytes = SoundTable(Path);
    // 2147483647 is the largest signed 32-bit number. One more is 2147483648, which NextAutoInc
    // must carry as a 64-bit value; in 32 bits it would turn into -2147483648.
    Put32(Bytes, PxHeader::LastAutoInc, 0x7FFFFFFF);
    WriteBytes(Path, Bytes);
    EXPECT_EQ(TPxReader(Path).Info().NextAutoInc, qint64(2147483648)); // none is left, and it does not wrap
}

// Five text fields of 255 bytes make a record of 1275. The table holds no records, so the fault
// has to be found from the header alone, when the reader is constructed.
TEST(PxCodec, RecordLargerThanItsBlockRaises)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Lat.DB"));
    QList<TPxFieldDef> Fields;
    for (int I = 0; I < 5; ++I)
        Fields.append(PxField(QStringLiteral("A%1").arg(I), TPxFieldType::Alpha, 255));
    PxWriteTable(Path, PxTable(Fields), {});
    QByteArray Bytes = ReadBytes(Path);
    // Sets the block size to 1 KiB, too small for even one record.
    Bytes[0x05] = 1;
    WriteBytes(Path, Bytes);
    EXPECT_ERROR(TPxReader Reader(Path), EDatabaseError,
                 QDir::toNativeSeparators(Path) + QStringLiteral(" is corrupt: the record size 1275 does not fit in a block of 1024 bytes"));
}

TEST(PxCodec, MissingFileRaisesNamingIt)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Lipsa.DB"));
    // Only the constructor runs here: a missing file is reported on opening, not at the first
    // read.
    EXPECT_ERROR(TPxReader Reader(Path), EDatabaseError,
                 QStringLiteral("Cannot open table %1: No such file or directory").arg(QDir::toNativeSeparators(Path)));
}

// Damage is given the directory rather than bytes, because a case may remove the .MB file
// altogether.
struct TBlobFault {
    const char* Label;
    std::function<void(const QString& Dir)> Damage;
    const char* Message; // %1 the .DB path, %2 the .MB path
};

void PrintTo(const TBlobFault& C, std::ostream* Os) { *Os << C.Label; }

class PxCorruptBlobs : public ::testing::TestWithParam<TBlobFault> {};

// The record's other fields stay readable; the blob raises when it is read.
TEST_P(PxCorruptBlobs, RaiseWhenTheBlobIsRead)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("B.DB"));
    const QString MbPath = Dir.filePath(QStringLiteral("B.MB"));
    // 5000 characters cannot fit in an 11-byte field, so the text has to be fetched from the .MB
    // file that the cases damage.
    PxWriteTable(Path, PxTable({PxField(QStringLiteral("Nr"), TPxFieldType::Short), PxField(QStringLiteral("Nota"), TPxFieldType::Memo, 11)}),
                 {{1, QStringLiteral("x").repeated(5000)}});
    GetParam().Damage(Dir.path());
    TPxReader Reader(Path);
    int Seen = 0;
    Reader.ForEachView([&](const TPxRecordView& V) {
        ++Seen;
        EXPECT_EQ(V.AsInt(0), 1);
        // The markers are filled with replace() because a message may hold only %2. QString::arg
        // fills the lowest marker present, so a first arg() with the table's path would put it
        // where the .MB path belongs.
        EXPECT_ERROR(V.Value(1), EDatabaseError,
                     QString::fromUtf8(GetParam().Message)
                         .replace(QStringLiteral("%1"), QDir::toNativeSeparators(Path))
                         .replace(QStringLiteral("%2"), QDir::toNativeSeparators(MbPath)));
        return true;
    });
    // Without this count the test would also pass if the callback were never called.
    EXPECT_EQ(Seen, 1);
}

// The memo's block starts at byte 4096 of the .MB file. Cutting the file to 4200 bytes leaves 104
// bytes of that block, far short of the 5000 characters, while WrongBlockType changes only the
// block's first byte, its type.
INSTANTIATE_TEST_SUITE_P(
    PxCodec, PxCorruptBlobs,
    ::testing::Values(
        TBlobFault{"Missing", [](const QString& D) { QFile::remove(D + QStringLiteral("/B.MB")); },
                   "%1: the blob file of field \"Nota\" is missing"},
        TBlobFault{"Truncated",
                   [](const QString& D) {
                       QByteArray B = ReadBytes(D + QStringLiteral("/B.MB"));
                       WriteBytes(D + QStringLiteral("/B.MB"), B.left(4200));
                   },
                   "%2 is corrupt: a blob of field \"Nota\" lies past the end of the file"},
        TBlobFault{"WrongBlockType",
                   [](const QString& D) {
                       QByteArray B = ReadBytes(D + QStringLiteral("/B.MB"));
                       B[4096] = 4;
                       WriteBytes(D + QStringLiteral("/B.MB"), B);
                   },
                   "%2 is corrupt: a blob of field \"Nota\" points to a block of type 4"}),
    [](const ::testing::TestParamInfo<TBlobFault>& I) { return std::string(I.param.Label); });

// Another program cuts the files short while they are read: the records
// come as they were when the table was opened; a memo whose block is gone
// raises, naming the file. Never a signal.
TEST(PxCodec, ATableCutShortWhileReadGivesItsRecordsAsOpened)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Scurt.DB"));
    SoundTable(Path);
    // Read by a separate reader while the file is still whole.
    const QList<TPxRecord> Expected = TPxReader(Path).ReadAll();
    TPxReader Reader(Path);
    QList<TPxRecord> Seen;
    Reader.ForEachView([&](const TPxRecordView& V) {
        // The cut is made once, during the first record, and leaves only the 2048-byte header. The
        // other 39 records must then come from what the reader already holds.
        if (Seen.isEmpty()) {
            EXPECT_TRUE(QFile::resize(Path, HeaderSize));
        }
        TPxRecord R;
        V.ToRecord(R);
        Seen.append(R);
        return true;
    });
    EXPECT_EQ(Seen, Expected);
}

TEST(PxCodec, AMemoFileCutShortWhileReadRaisesThatItChanged)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("B.DB"));
    const QString MbPath = Dir.filePath(QStringLiteral("B.MB"));
    PxWriteTable(Path, PxTable({PxField(QStringLiteral("Nr"), TPxFieldType::Short), PxField(QStringLiteral("Nota"), TPxFieldType::Memo, 11)}),
                 {{1, QStringLiteral("x").repeated(5000)}, {2, QStringLiteral("y").repeated(5000)}});
    TPxReader Reader(Path);
    QStringList Values;
    Reader.ForEachView([&](const TPxRecordView& V) {
        try {
            // One letter is enough to tell the two memos apart. An error's message goes into the
            // same list, so the final comparison checks both the outcome and its order.
            Values.append(V.AsString(1).left(1));
        } catch (const EDatabaseError& E) {
            Values.append(E.Message());
        }
        // Comes after the memo has been read, so record 1 still gives its text. Cutting at 4096
        // removes the blocks that hold the memos, and record 2 then fails.
        EXPECT_TRUE(QFile::resize(MbPath, 4096));
        return true;
    });
    EXPECT_EQ(Values, QStringList({QStringLiteral("x"), QDir::toNativeSeparators(MbPath) + QStringLiteral(" changed while it was read")}));
}

} // namespace

namespace {

// Random damage to a table with every kind of field and to its .MB file:
// reading raises EDatabaseError or succeeds, never anything else (run under
// the sanitizers this also finds reads outside the file).
TEST(PxCodec, RandomDamageRaisesOnlyDatabaseErrors)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("R.DB"));
    QList<TPxRecord> Records;
    // The values vary in length and kind: every third memo is null and the others grow from 100 to
    // 5900 characters, while the graphics run from empty to 2950 bytes.
    for (int I = 0; I < 60; ++I)
        Records.append({I + 1, QStringLiteral("text %1 ăîş").arg(I), QDate(2020, 1, 1).addDays(I), I * 0.5, I % 2 == 0,
                        QTime(1, 2, 3), QDateTime(QDate(2021, 5, 6), QTime(7, 8, 9)), -I * 1.25,
                        I % 3 ? QVariant(QStringLiteral("memo ").repeated(I * 20)) : QVariant(),
                        QByteArray(I * 50, char(I)), QByteArray("\x01\x02", 2)});
    PxWriteTable(Path,
                 PxTable({PxField(QStringLiteral("N"), TPxFieldType::AutoInc), PxField(QStringLiteral("A"), TPxFieldType::Alpha, 30),
                          PxField(QStringLiteral("D"), TPxFieldType::Date), PxField(QStringLiteral("M"), TPxFieldType::Money),
                          PxField(QStringLiteral("L"), TPxFieldType::Logical), PxField(QStringLiteral("T"), TPxFieldType::Time),
                          PxField(QStringLiteral("TS"), TPxFieldType::Timestamp), PxField(QStringLiteral("B"), TPxFieldType::Bcd, 2),
                          PxField(QStringLiteral("Memo"), TPxFieldType::Memo, 20), PxField(QStringLiteral("G"), TPxFieldType::Graphic, 10),
                          PxField(QStringLiteral("Y"), TPxFieldType::Bytes, 2)},
                         1),
                 Records);
    // Each round starts from copies of these sound bytes, so damage does not pile up from one
    // round to the next.
    const QByteArray Db = ReadBytes(Path);
    const QByteArray Mb = ReadBytes(Dir.filePath(QStringLiteral("R.MB")));
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    quint32 Seed = 12345;
    // The comma operator first advances Seed, wrapping modulo 2^32, and then returns it without
    // its low 8 bits, which vary least in such a generator. The result stays below 2^24, so it is
    // never negative as an int. The first call makes Seed 3554416254 and returns 13884438, whose
    // remainder by 6 is 0, so round 0 does one piece of damage.
    auto Next = [&] { return Seed = Seed * 1103515245u + 12345u, Seed >> 8; };
    int Raised = 0;
    for (int Round = 0; Round < 400; ++Round) {
        QByteArray D = Db, M = Mb;
        // Does one to six pieces of damage, stopping early once a truncation leaves 128 bytes or
        // fewer. That limit keeps the header case inside the array and the remainders by D.size()
        // away from division by zero.
        for (int K = 0, N = 1 + int(Next() % 6); K < N && D.size() > 0x80; ++K) {
            switch (Next() % 4) {
            // The header has a case to itself because a position picked from the whole file would
            // seldom fall in its first 128 bytes.
            case 0: D[int(Next() % 0x80)] = char(Next()); break;        // the header's numbers
            case 1: D[int(Next() % D.size())] = char(Next()); break;    // anywhere
            case 2: M[int(Next() % M.size())] = char(Next()); break;    // the blobs
            default: D.truncate(int(Next() % D.size()));
            }
        }
        WriteBytes(Path, D);
        WriteBytes(Dir.filePath(QStringLiteral("R.MB")), M);
        try {
            TPxReader Reader(Path);
            Reader.ForEachView([&](const TPxRecordView& V) {
                for (int I = 0; I < V.FieldCount(); ++I) {
                    // Caught for each field, so one bad value does not keep the remaining fields
                    // and records from being read. An exception of another type passes both
                    // handlers and fails the test.
                    try {
                        V.Value(I);
                    } catch (const EDatabaseError&) {
                        ++Raised;
                    }
                }
                return true;
            });
        } catch (const EDatabaseError&) {
            ++Raised;
        }
    }
    // If nothing had been raised in 400 rounds, the damage would not be reaching the reader's
    // checks and the test would show little.
    EXPECT_GT(Raised, 0);
}

} // namespace
