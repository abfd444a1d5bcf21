/*
 * Writes small tables with PxWriteTable and reads them back with TPxReader, so the file on disk is
 * the only link between the two. One parameterised test takes a value of each listed type and code
 * page through that round trip, while single tests cover many blocks, the autoincrement counter,
 * key order and the files beside a table. A second set of cases hands the writer input it must
 * refuse and checks that the earlier file keeps its bytes. The last tests find files by name
 * whatever their case. Each test works in its own temporary directory, so they can run in any
 * order.
 */
#include "PxTestUtil.h"

#include "platform/components/Exception.h"

#include "support/ExpectError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One round trip: the value goes into a field of the given type, size and code page. Cases that
// name no code page use 1250.
struct TTypeCase {
    const char* Label;
    TPxFieldType Type;
    // Its meaning depends on the type: the width for Alpha, the number of decimals for Bcd, the
    // part kept in the record for memos and other blobs. Types of fixed width pass 0.
    int Size;
    QVariant Value;
    int CodePage = 1250;
    QVariant Expected = QVariant(); // when it differs from Value
};

// Makes GoogleTest print the label when a case fails, instead of a dump of the struct's bytes.
void PrintTo(const TTypeCase& C, std::ostream* Os) { *Os << C.Label; }

class PxFieldTypeRoundTrip : public ::testing::TestWithParam<TTypeCase> {};

// One field of the type, a record with the value and a record without: the
// value comes back equal, the empty one comes back null.
TEST_P(PxFieldTypeRoundTrip, WritesReadsBackAndKeepsNulls)
{
    const TTypeCase& C = GetParam();
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("T.DB"));
    // Nr comes first and is always filled, so the two records can be told apart even where the
    // tested field is null.
    const TPxTableInfo Info = PxTable({PxField(QStringLiteral("Nr"), TPxFieldType::Long),
                                       PxField(QStringLiteral("Camp"), C.Type, C.Size)},
                                      0, C.CodePage);
    PxWriteTable(Path, Info, {{1, C.Value}, {2, QVariant()}});

    TPxReader Reader(Path);
    EXPECT_EQ(Reader.Info().CodePage, C.CodePage);
    // Field 1 is read next, so a wrong count has to end the test here.
    ASSERT_EQ(Reader.Info().Fields.size(), 2);
    EXPECT_EQ(Reader.Info().Fields[1].Type, C.Type);
    const QList<TPxRecord> Back = Reader.ReadAll();
    ASSERT_EQ(Back.size(), 2);
    // An Expected that was not given is an invalid QVariant, which means that the value must come
    // back as it went in.
    const QVariant Expected = C.Expected.isValid() ? C.Expected : C.Value;
    // Doubles are compared with a small tolerance, as a value such as 1234.56 has no exact binary
    // form.
    if (Expected.typeId() == QMetaType::Double)
        EXPECT_DOUBLE_EQ(Back[0][1].toDouble(), Expected.toDouble());
    else
        EXPECT_EQ(Back[0][1], Expected);
    // Checked apart from the value, because QVariant can call two numbers of different types
    // equal. A Short read back as a double would otherwise pass.
    EXPECT_EQ(Back[0][1].typeId(), Expected.typeId());
    // The first record holds 7, so the writer numbers the empty one 8; an autoincrement field is
    // the one type here that never reads back null.
    if (C.Type == TPxFieldType::AutoInc)
        EXPECT_EQ(Back[1][1], QVariant(8)); // an empty one gets the next number
    else
        EXPECT_TRUE(Back[1][1].isNull());
    EXPECT_EQ(Back[1][0], QVariant(2));
    // An alpha field of a single-byte page also reads straight to UTF-8,
    // the same text as AsString.
    Reader.ForEachView([&](const TPxRecordView& V) {
        // A marker that shows whether AsUtf8 touched its output. When it returns false, as for
        // other types and for the double-byte page 936, the string must be left as it was.
        std::string Utf8 = "unchanged";
        const bool Direct = V.AsUtf8(1, Utf8);
        // Runs for both records, so a null alpha value must also take the direct path and give the
        // same text as AsString.
        EXPECT_EQ(Direct, C.Type == TPxFieldType::Alpha && C.CodePage != 936);
        if (Direct)
            EXPECT_EQ(QByteArray::fromStdString(Utf8), V.AsString(1).toUtf8());
        else
            EXPECT_EQ(Utf8, "unchanged");
        return true;
    });
}

// The phrase has 33 characters, so 200 copies make 6600, one byte each in page 1250. That is far
// more than the memo sizes used below can keep in the record.
const QString LongMemo = QStringLiteral("Factură emisă în judeţul Braşov; ").repeated(200);

// Zero, false and midnight have cases of their own because each must stay distinct from null. Byte
// strings containing zeros are given with a length, as a plain C string would end at the first
// one; the 12 of the Binary case even takes in the literal's closing zero, so a trailing zero must
// survive too. A memo of size 11 is the smallest used here, one above the 10 that the writer
// refuses in the fault cases further down.
INSTANTIATE_TEST_SUITE_P(
    PxCodec, PxFieldTypeRoundTrip,
    ::testing::Values(
        TTypeCase{"AlphaRomanian1250", TPxFieldType::Alpha, 40, QStringLiteral("Ţară, şcoală, învăţă, ĂÂÎŞŢ")},
        // 1250 has s and t with cedilla only: the comma forms are written as those
        TTypeCase{"AlphaCommaBelowAsCedilla1250", TPxFieldType::Alpha, 20, QStringLiteral("șțȘȚ"), 1250, QStringLiteral("şţŞŢ")},
        TTypeCase{"AlphaMissingCharacter1250", TPxFieldType::Alpha, 20, QStringLiteral("a€b漢"), 1250, QStringLiteral("a€b?")},
        TTypeCase{"AlphaChinese936", TPxFieldType::Alpha, 20, QStringLiteral("汉字 ab"), 936},
        TTypeCase{"AlphaLatin2Dos852", TPxFieldType::Alpha, 20, QStringLiteral("Ăâî şţ ČŘ"), 852},
        TTypeCase{"AlphaDos437", TPxFieldType::Alpha, 20, QStringLiteral("Größe ½ ñ"), 437},
        TTypeCase{"AlphaDos850", TPxFieldType::Alpha, 20, QStringLiteral("Ønske ÿ É"), 850},
        TTypeCase{"AlphaWestern1252", TPxFieldType::Alpha, 20, QStringLiteral("café € œ"), 1252},
        TTypeCase{"AlphaFullWidth", TPxFieldType::Alpha, 5, QStringLiteral("ABCDE")},
        TTypeCase{"Date", TPxFieldType::Date, 0, QDate(2024, 2, 29)},
        TTypeCase{"DateFirstDay", TPxFieldType::Date, 0, QDate(1, 1, 1)},
        TTypeCase{"ShortNegative", TPxFieldType::Short, 0, -32767},
        TTypeCase{"ShortZeroIsNotNull", TPxFieldType::Short, 0, 0},
        TTypeCase{"Long", TPxFieldType::Long, 0, 2147483647},
        TTypeCase{"LongNegative", TPxFieldType::Long, 0, -123456},
        TTypeCase{"AutoInc", TPxFieldType::AutoInc, 0, 7},
        TTypeCase{"Money", TPxFieldType::Money, 0, 1234.56},
        TTypeCase{"NumberNegative", TPxFieldType::Number, 0, -0.001},
        TTypeCase{"NumberZeroIsNotNull", TPxFieldType::Number, 0, 0.0},
        TTypeCase{"LogicalTrue", TPxFieldType::Logical, 0, true},
        TTypeCase{"LogicalFalseIsNotNull", TPxFieldType::Logical, 0, false},
        TTypeCase{"Time", TPxFieldType::Time, 0, QTime(23, 59, 58, 120)},
        TTypeCase{"TimeMidnightIsNotNull", TPxFieldType::Time, 0, QTime(0, 0)},
        TTypeCase{"Timestamp", TPxFieldType::Timestamp, 0, QDateTime(QDate(2023, 12, 31), QTime(8, 30, 15))},
        // fits the part kept in the record
        TTypeCase{"MemoInRecord", TPxFieldType::Memo, 30, QStringLiteral("scurt: ăîş")},
        // longer than the part in the record and than a shared .MB block
        TTypeCase{"MemoInBlobFile", TPxFieldType::Memo, 30, LongMemo},
        TTypeCase{"MemoSharedBlock", TPxFieldType::Memo, 11, QStringLiteral("Observaţii despre client")},
        TTypeCase{"FormattedMemo", TPxFieldType::FmtMemo, 20, QStringLiteral("text formatat, lung de tot")},
        TTypeCase{"Binary", TPxFieldType::Blob, 10, QByteArray("\x00\x01\x02\xff binary", 12)},
        TTypeCase{"Graphic", TPxFieldType::Graphic, 10, QByteArray("BM fake bitmap bytes")},
        TTypeCase{"Ole", TPxFieldType::Ole, 10, QByteArray(5000, 'o')},
        TTypeCase{"Bytes", TPxFieldType::Bytes, 4, QByteArray("\x01\x00\x02\x03", 4)},
        TTypeCase{"BcdTwoDecimals", TPxFieldType::Bcd, 2, -1234.25},
        TTypeCase{"BcdNoDecimals", TPxFieldType::Bcd, 0, 987654321.0}),
    [](const ::testing::TestParamInfo<TTypeCase>& I) { return std::string(I.param.Label); });

TEST(PxCodec, ManyRecordsSpanBlocksInOrderAndViewMatchesValues)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Multe.DB"));
    QList<TPxRecord> Records;
    // Each column changes with I, so a lost, repeated or swapped record shows up in the
    // comparison. The amounts are multiples of 1.5, exact in binary, which lets the whole list be
    // compared with plain equality.
    for (int I = 0; I < 1000; ++I)
        Records.append({I + 1, QStringLiteral("Client %1 ăîş").arg(I), QDate(2020, 1, 1).addDays(I), I * 1.5, I % 2 == 0});
    PxWriteTable(Path,
                 PxTable({PxField(QStringLiteral("Nr"), TPxFieldType::AutoInc),
                          PxField(QStringLiteral("Nume"), TPxFieldType::Alpha, 60),
                          PxField(QStringLiteral("Data"), TPxFieldType::Date),
                          PxField(QStringLiteral("Suma"), TPxFieldType::Money),
                          PxField(QStringLiteral("Activ"), TPxFieldType::Logical)}),
                 Records);
    TPxReader Reader(Path);
    EXPECT_EQ(Reader.Info().RecordCount, 1000);
    // The highest number written is 1000, so the next record would get 1001.
    EXPECT_EQ(Reader.Info().NextAutoInc, 1001);
    EXPECT_EQ(Reader.ReadAll(), Records);
    int N = 0;
    // The typed accessors read the same cells that ReadAll turned into values, so both ways of
    // reading must agree.
    Reader.ForEachView([&](const TPxRecordView& V) {
        EXPECT_EQ(V.AsInt(0), N + 1);
        EXPECT_EQ(V.AsString(1), Records[N][1].toString());
        EXPECT_EQ(V.AsDate(2), Records[N][2].toDate());
        EXPECT_DOUBLE_EQ(V.AsDouble(3), Records[N][3].toDouble());
        EXPECT_EQ(V.AsBool(4), Records[N][4].toBool());
        // The tenth call raises N to 10 and returns false, which ends the walk. A reader that
        // ignored the result would go on through the other 990 records.
        return ++N < 10; // stops early
    });
    EXPECT_EQ(N, 10);
}

TEST(PxCodec, EmptyTableKeepsItsStructure)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Gol.DB"));
    // No records but one key field: names, types and key count come from the structure alone, and
    // reading the table gives an empty list, not an error.
    PxWriteTable(Path, PxTable({PxField(QStringLiteral("Cod"), TPxFieldType::Alpha, 10)}, 1), {});
    TPxReader Reader(Path);
    EXPECT_EQ(Reader.Info().RecordCount, 0);
    EXPECT_EQ(Reader.Info().KeyFieldCount, 1);
    EXPECT_EQ(Reader.Info().Fields[0].Name, QStringLiteral("Cod"));
    EXPECT_TRUE(Reader.ReadAll().isEmpty());
}

TEST(PxCodec, AutoIncrementFillsEmptyValuesAfterTheHighest)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("A.DB"));
    TPxTableInfo Info = PxTable({PxField(QStringLiteral("ORD"), TPxFieldType::AutoInc),
                                 PxField(QStringLiteral("X"), TPxFieldType::Alpha, 5)},
                                1);
    // Deliberately lower than the 5 stored in the first record. The writer must go by the higher
    // of the two: continuing from 3 would give out 3 and 4 and later reach 5 again. The empty
    // values become 6 and 7, and the counter is left at 8.
    Info.NextAutoInc = 3;
    PxWriteTable(Path, Info, {{5, QStringLiteral("a")}, {QVariant(), QStringLiteral("b")}, {QVariant(), QStringLiteral("c")}});
    TPxReader Reader(Path);
    const QList<TPxRecord> Back = Reader.ReadAll();
    ASSERT_EQ(Back.size(), 3);
    EXPECT_EQ(Back[0], (TPxRecord{5, QStringLiteral("a")}));
    EXPECT_EQ(Back[1], (TPxRecord{6, QStringLiteral("b")}));
    EXPECT_EQ(Back[2], (TPxRecord{7, QStringLiteral("c")}));
    EXPECT_EQ(Reader.Info().NextAutoInc, 8);
}

TEST(PxCodec, CounterAtTheHighestValueReadsAsExhausted)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("A.DB"));
    const TPxTableInfo Info = PxTable({PxField(QStringLiteral("ORD"), TPxFieldType::AutoInc)}, 1);
    PxWriteTable(Path, Info, {{2147483647}});
    TPxReader Reader(Path);
    // One past the 32-bit maximum, so the counter needs a wider type than the field itself.
    // Wrapping round to a negative number here would hide that the numbers have run out.
    EXPECT_EQ(Reader.Info().NextAutoInc, 2147483648LL);
    // Nothing is left to number another record with.
    const QString Copy = Dir.filePath(QStringLiteral("B.DB"));
    try {
        // The structure read from the first table brings its exhausted counter along. The first
        // record has its own number and is fine; the empty second one is what fails.
        PxWriteTable(Copy, Reader.Info(), {{2147483647}, {QVariant()}});
        FAIL() << "written";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Cannot write table %1: the autoincrement values are exhausted")
                                   .arg(QDir::toNativeSeparators(Copy)));
    }
    // The refusal must leave no partly written file under the new name.
    EXPECT_FALSE(QFile::exists(Copy));
}

TEST(PxCodec, KeyedTableIsWrittenInKeyOrder)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("K.DB"));
    // Both fields form the key and are compared in turn: Alba comes first despite its 9, and Nr
    // decides only between the two Cluj records. The input order is not kept.
    PxWriteTable(Path,
                 PxTable({PxField(QStringLiteral("Judet"), TPxFieldType::Alpha, 20),
                          PxField(QStringLiteral("Nr"), TPxFieldType::Short)},
                         2),
                 {{QStringLiteral("Cluj"), 2}, {QStringLiteral("Alba"), 9}, {QStringLiteral("Cluj"), 1}});
    TPxReader Reader(Path);
    EXPECT_EQ(Reader.ReadAll(), (QList<TPxRecord>{{QStringLiteral("Alba"), 9},
                                                  {QStringLiteral("Cluj"), 1},
                                                  {QStringLiteral("Cluj"), 2}}));
}

TEST(PxCodec, RewriteReplacesFilesAndDropsStaleCompanions)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("M.DB"));
    const TPxTableInfo WithMemo = PxTable({PxField(QStringLiteral("Nota"), TPxFieldType::Memo, 11)});
    // The text is too long for the record, so the write also creates M.MB beside the table.
    PxWriteTable(Path, WithMemo, {{LongMemo}});
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("M.MB"))));
    // An index file left from an earlier state, named in lower case so that the cleanup has to
    // match companions without regard to case.
    WriteBytes(Dir.filePath(QStringLiteral("m.px")), "stale index");
    // The new structure has no memo, so M.MB belongs to nothing any more and has to go along with
    // the index.
    PxWriteTable(Path, PxTable({PxField(QStringLiteral("Nota"), TPxFieldType::Alpha, 10)}), {{QStringLiteral("x")}});
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("M.MB"))));
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("m.px"))));
    // The full listing also shows that the writer leaves no temporary files behind.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("M.DB")});
}

// One write that must be refused. Faults in the structure carry no records, so they have to be
// found before any record is looked at.
struct TWriteFault {
    const char* Label;
    TPxTableInfo Info;
    QList<TPxRecord> Records;
    const char* Message; // after "Cannot write table <path>: "
};

void PrintTo(const TWriteFault& C, std::ostream* Os) { *Os << C.Label; }

class PxWriteFaults : public ::testing::TestWithParam<TWriteFault> {};

// A refused write leaves the table that was there untouched.
TEST_P(PxWriteFaults, RaiseAndLeaveTheOldFile)
{
    const TWriteFault& C = GetParam();
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("W.DB"));
    // A valid table with another structure, so that even a partial overwrite would change its
    // bytes.
    PxWriteTable(Path, PxTable({PxField(QStringLiteral("Old"), TPxFieldType::Short)}), {{1}});
    const QByteArray Before = ReadBytes(Path);
    // Expects the path in the system's own notation, with the separators the user knows, followed
    // by the reason from the case.
    EXPECT_ERROR(PxWriteTable(Path, C.Info, C.Records), EDatabaseError,
                 QStringLiteral("Cannot write table %1: %2").arg(QDir::toNativeSeparators(Path), QString::fromUtf8(C.Message)));
    EXPECT_EQ(ReadBytes(Path), Before);
    // Neither a temporary file nor a blob file may remain after the failure.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("W.DB")});
}

// Only Cod is in the key. Two records with the same Cod therefore collide even when their Nr
// differs.
const TPxTableInfo KeyedText = PxTable({PxField(QStringLiteral("Cod"), TPxFieldType::Alpha, 5),
                                        PxField(QStringLiteral("Nr"), TPxFieldType::Short)},
                                       1);

// Records are counted from 1 in the order given, not in key order: B, A, B reports records 1 and
// 3, although sorting puts the two B records side by side. Field names are compared without regard
// to case, so "a" repeats "A", and the message names the later one. The type 0x33 is made by a
// cast, since no named value would reach that check.
INSTANTIATE_TEST_SUITE_P(
    PxCodec, PxWriteFaults,
    ::testing::Values(
        TWriteFault{"DuplicateKey", KeyedText, {{QStringLiteral("B"), 1}, {QStringLiteral("A"), 2}, {QStringLiteral("B"), 3}},
                    "key violation: records 1 and 3 have the same key"},
        TWriteFault{"ShortOutOfRange", KeyedText, {{QStringLiteral("A"), 40000}},
                    "the value \"40000\" of field \"Nr\" in record 1 is not a valid small integer"},
        TWriteFault{"NotANumber", KeyedText, {{QStringLiteral("A"), QStringLiteral("doi")}},
                    "the value \"doi\" of field \"Nr\" in record 1 is not a valid small integer"},
        TWriteFault{"WrongValueCount", PxTable({PxField(QStringLiteral("A"), TPxFieldType::Short)}), {{1, 2}},
                    "record 1 has 2 values for 1 fields"},
        TWriteFault{"NoFields", PxTable({}), {}, "a table has 1 to 255 fields, not 0"},
        TWriteFault{"AlphaTooWide", PxTable({PxField(QStringLiteral("A"), TPxFieldType::Alpha, 256)}), {},
                    "field \"A\" has the impossible size 256"},
        TWriteFault{"MemoWithoutPointer", PxTable({PxField(QStringLiteral("M"), TPxFieldType::Memo, 10)}), {},
                    "field \"M\" has the impossible size 10"},
        TWriteFault{"DuplicateName",
                    PxTable({PxField(QStringLiteral("A"), TPxFieldType::Short), PxField(QStringLiteral("a"), TPxFieldType::Short)}),
                    {}, "the field name \"a\" occurs twice"},
        TWriteFault{"UnknownType", PxTable({PxField(QStringLiteral("A"), TPxFieldType(0x33))}), {},
                    "field \"A\" has the unknown type 0x33"},
        TWriteFault{"UnknownCodePage", PxTable({PxField(QStringLiteral("A"), TPxFieldType::Short)}, 0, 99999), {},
                    "the code page CP99999 is not supported"}),
    [](const ::testing::TestParamInfo<TWriteFault>& I) { return std::string(I.param.Label); });

TEST(PxFindFile, FindsNamesWhateverTheirCase)
{
    QTemporaryDir Dir;
    // The content is no table at all, which is enough here because the lookup goes by name and
    // does not read the file.
    WriteBytes(Dir.filePath(QStringLiteral("FIRM.DB")), "x");
    WriteBytes(Dir.filePath(QStringLiteral("clienti.db")), "x");
    // The result carries the spelling found on disk, not the one asked for, so it can be opened on
    // a file system that tells cases apart.
    EXPECT_EQ(PxFindFile(Dir.path(), QStringLiteral("Firm.DB")), Dir.filePath(QStringLiteral("FIRM.DB")));
    EXPECT_EQ(PxFindFile(Dir.path(), QStringLiteral("FIRM.DB")), Dir.filePath(QStringLiteral("FIRM.DB")));
    EXPECT_EQ(PxFindFile(Dir.path(), QStringLiteral("Clienti.DB")), Dir.filePath(QStringLiteral("clienti.db")));
    EXPECT_EQ(PxFindFile(Dir.path(), QStringLiteral("Facturi.DB")), QString());
    // A directory that does not exist gives the same empty result as a missing file, without an
    // error.
    EXPECT_EQ(PxFindFile(Dir.filePath(QStringLiteral("nu-exista")), QStringLiteral("Firm.DB")), QString());
}

TEST(PxFindFile, ReaderFindsTheBlobFileWhateverItsCase)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("NOTE.DB"));
    PxWriteTable(Path, PxTable({PxField(QStringLiteral("N"), TPxFieldType::Memo, 11)}), {{LongMemo}});
    // From here on the table and its blob file differ in case. If the rename failed, the test
    // would prove nothing, so it stops.
    ASSERT_TRUE(QFile::rename(Dir.filePath(QStringLiteral("NOTE.MB")), Dir.filePath(QStringLiteral("note.mb"))));
    TPxReader Reader(Path);
    // value() yields an empty default where a record or field is missing, so a failed read shows
    // as a mismatch instead of an index out of range.
    EXPECT_EQ(Reader.ReadAll().value(0).value(0).toString(), LongMemo);
}

} // namespace
