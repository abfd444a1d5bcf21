/*
 * Writes a complete Paradox table, the .DB file and, when it has memo or binary fields, its .MB
 * file, from a list of records in memory. The path starts in PxWriteTable: Layout checks the field
 * definitions and fixes the record and block size, Write numbers the autoincrement values and
 * orders keyed records, and WriteFiles encodes record by record into blocks. Large field values
 * collect in a TBlobFileBuilder while the records are encoded, so the .MB content is complete only
 * after the last block. Both files are built as temporaries, and a commit marker ties their two
 * renames together, so that FinishPendingWrite can complete an interrupted pair before the next
 * write.
 */
#include "platform/db/paradox/TPxHeader_p.h"
#include "platform/db/paradox/TPxReader_p.h"

#include "platform/components/Exception.h"
#include "platform/components/TFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <unistd.h>

namespace {

void PutLe16(uchar* P, quint32 V) { P[0] = uchar(V); P[1] = uchar(V >> 8); }
void PutLe32(uchar* P, quint32 V) { P[0] = uchar(V); P[1] = uchar(V >> 8); P[2] = uchar(V >> 16); P[3] = uchar(V >> 24); }
void PutBe32(uchar* P, quint32 V) { P[0] = uchar(V >> 24); P[1] = uchar(V >> 16); P[2] = uchar(V >> 8); P[3] = uchar(V); }

void PutDouble(uchar* P, double D)
{
    quint64 U;
    std::memcpy(&U, &D, sizeof U);
    if (U & (quint64(1) << 63))
        U = ~U;
    else
        U |= quint64(1) << 63;
    PutBe32(P, quint32(U >> 32));
    PutBe32(P + 4, quint32(U));
}

bool IsBlob(TPxFieldType T)
{
    return T == TPxFieldType::Memo || T == TPxFieldType::Blob || T == TPxFieldType::FmtMemo || T == TPxFieldType::Ole
        || T == TPxFieldType::Graphic;
}

// Maps the file version of the table info to the id byte of the header: 40 gives 9, 50 gives 11,
// and every other value, unknown ones included, gives 12. Layout and Header both branch on 12, so
// block sizes and header shape follow from this choice.
int VersionId(int FileVersion)
{
    switch (FileVersion) {
    case 40: return 9;
    case 50: return 11;
    default: return 12;
    }
}

// The .MB file being built: a header block, then shared blocks (type 3) for
// small blobs and blocks of their own (type 2) for large ones.
class TBlobFileBuilder {
public:
    static constexpr int SlotTable = 12;               // entries start here
    static constexpr int FirstData = 336;              // 12 + 64 * 5, rounded up to 16
    // The largest blob that fits a fresh shared block; anything bigger goes to blocks of its own.
    static constexpr int SharedMax = PxFormat::MbChunk - FirstData;

    // The first chunk is the file's own header block, so no blob ever starts at offset 0 and the
    // pointer value 0 stays free to mean that nothing is stored in the .MB file.
    TBlobFileBuilder() : FData(PxFormat::MbChunk, '\0') { FData[1] = 1; }

    // Returns the pointer value kept in the record.
    quint32 Add(const QByteArray& Blob)
    {
        if (Blob.size() <= SharedMax)
            return AddShared(Blob);
        const qint64 Start = FData.size();
        // Nine header bytes precede the data, and the sum is rounded up to whole chunks: a blob
        // that fills a chunk exactly without the header needs two.
        const qint64 Chunks = (9 + Blob.size() + PxFormat::MbChunk - 1) / PxFormat::MbChunk;
        FData.resize(Start + Chunks * PxFormat::MbChunk, '\0');
        // Taken only after the resize, which may move the buffer.
        uchar* B = reinterpret_cast<uchar*>(FData.data()) + Start;
        B[0] = 2;
        PutLe16(B + 1, quint32(Chunks));
        PutLe32(B + 3, quint32(Blob.size()));
        PutLe16(B + 7, 1);
        std::memcpy(B + 9, Blob.constData(), size_t(Blob.size()));
        FShared = -1; // later small blobs start a new shared block
        // The low byte of a pointer is the slot number, and 0xFF marks a blob with blocks of its
        // own. This needs chunk starts that are multiples of 256, so that the low byte of the
        // offset is free.
        return quint32(Start) | 0xFF;
    }
    const QByteArray& Data() const { return FData; }

private:
    // Puts a blob into the current shared block, in units of 16 bytes, and describes it in a
    // five-byte slot entry. A new block starts when there is none, when its 64 slots are used or
    // when the free space is too short. As Add passes nothing above SharedMax, a new block has
    // room for the blob.
    quint32 AddShared(const QByteArray& Blob)
    {
        const int Units = int((Blob.size() + 15) / 16);
        if (FShared < 0 || FSlot >= 64 || FFree + Units * 16 > PxFormat::MbChunk) {
            FShared = FData.size();
            FData.resize(FShared + PxFormat::MbChunk, '\0');
            uchar* B = reinterpret_cast<uchar*>(FData.data()) + FShared;
            B[0] = 3;
            PutLe16(B + 1, 1);
            FSlot = 0;
            FFree = FirstData;
        }
        uchar* B = reinterpret_cast<uchar*>(FData.data()) + FShared;
        uchar* E = B + SlotTable + 5 * FSlot;
        // Offsets and lengths are kept in 16-byte units to fit one byte each. The first blob of a
        // block starts at 336, which is stored as 21.
        E[0] = uchar(FFree / 16);
        E[1] = uchar(Units);
        PutLe16(E + 2, 1);
        // The number of bytes used in the last unit, from which the exact length follows: 20 bytes
        // take 2 units with 4 in the last, 32 bytes take 2 units with 16 in the last.
        E[4] = uchar(Blob.size() - (Units - 1) * 16);
        std::memcpy(B + FFree, Blob.constData(), size_t(Blob.size()));
        FFree += Units * 16;
        // The slot counter advances only after its value went into the pointer, so the next blob
        // gets the next entry.
        return quint32(FShared) | quint32(FSlot++);
    }

    QByteArray FData;
    qint64 FShared = -1; // start of the shared block being filled
    int FSlot = 0;
    int FFree = 0;
};

// Holds the state of one table write. Layout appends to FFields and adds to FRecordSize without
// clearing them first, so an object is good for a single call of Write.
class TTableWriter {
public:
    TTableWriter(const QString& Path, const TPxTableInfo& Info) : FPath(Path), FInfo(Info) {}
    void Write(const QList<TPxRecord>& Records);

private:
    [[noreturn]] void Fail(const QString& Fault) const
    {
        throw EDatabaseError(QStringLiteral("Cannot write table %1: %2").arg(QDir::toNativeSeparators(FPath), Fault));
    }
    void Layout();
    void FinishPendingWrite();
    void WriteFiles(const QList<TPxRecord>& Source, const QVector<qsizetype>& Order, qint64 Count, int Blocks,
                    int PerBlock, qint32 LastAutoInc);
    QByteArray Header(qint64 RecordCount, int Blocks, qint32 LastAutoInc) const;
    void EncodeRecord(const TPxRecord& Record, uchar* Out);
    void EncodeField(int Index, const QVariant& Value, uchar* Out);
    int CompareKeys(const TPxRecord& A, const TPxRecord& B) const;

    QString FPath;
    TPxTableInfo FInfo;
    // Type, offset in the record, size in bytes and BCD decimals of each field, in the order of
    // FInfo.Fields; the two lists share their indexes.
    QVector<TPxField> FFields;
    QVector<int> FHeaderSizes; // the size byte of each field descriptor
    int FRecordSize = 0;
    int FBlockSize = 0;
    std::unique_ptr<TPxCodePage> FCodePage;
    // Created by Layout at the first memo or binary field. Whether it is set decides later if a
    // .MB file is written or an old one removed.
    std::unique_ptr<TBlobFileBuilder> FBlobs;
    qint64 FRecordNo = 0; // for messages, 1-based
};

// Checks the table definition and derives the field offsets, the record size and the block size
// from it. It must run before everything else in the class, because encoding, header and block
// arithmetic rest on its results. Each fault ends in Fail, before a file is opened.
void TTableWriter::Layout()
{
    const int N = int(FInfo.Fields.size());
    if (N < 1 || N > 255)
        Fail(QStringLiteral("a table has 1 to 255 fields, not %1").arg(N));
    if (FInfo.KeyFieldCount < 0 || FInfo.KeyFieldCount > N)
        Fail(QStringLiteral("impossible key field count %1").arg(FInfo.KeyFieldCount));
    try {
        FCodePage = std::make_unique<TPxCodePage>(FInfo.CodePage > 0 ? FInfo.CodePage : 1252);
    } catch (const EDatabaseError& E) {
        // Raised again through Fail so that the message names the table.
        Fail(E.Message());
    }
    QSet<QString> Names;
    for (int I = 0; I < N; ++I) {
        const TPxFieldDef& Def = FInfo.Fields[I];
        if (Def.Name.isEmpty() || Def.Name.size() > 25)
            Fail(QStringLiteral("field %1 needs a name of 1 to 25 characters").arg(I + 1));
        // Names are compared in upper case, so "Id" and "ID" count as the same field.
        if (Names.contains(Def.Name.toUpper()))
            Fail(QStringLiteral("the field name \"%1\" occurs twice").arg(Def.Name));
        Names.insert(Def.Name.toUpper());
        int HeaderSize = 0;
        bool Ok = true;
        switch (Def.Type) {
        case TPxFieldType::Alpha:
        case TPxFieldType::Bytes:
            HeaderSize = Def.Size;
            Ok = Def.Size >= 1 && Def.Size <= 255;
            break;
        case TPxFieldType::Memo:
        case TPxFieldType::FmtMemo:
            HeaderSize = Def.Size;
            // Ten bytes of the size belong to the pointer, length and counter that EncodeField
            // puts behind the text, so a memo of size 11 keeps one byte of text in the record.
            Ok = Def.Size >= 11 && Def.Size <= 250;
            break;
        case TPxFieldType::Blob:
        case TPxFieldType::Ole:
        case TPxFieldType::Graphic:
            HeaderSize = Def.Size; // binary data may keep nothing in the record
            Ok = Def.Size >= 10 && Def.Size <= 250;
            break;
        case TPxFieldType::Bcd:
            HeaderSize = Def.Size;
            // For BCD the size is the number of decimals, not a byte count, so 0 is allowed;
            // RecordBytes supplies the bytes taken in the record.
            Ok = Def.Size >= 0 && Def.Size <= 32;
            break;
        case TPxFieldType::Date:
        case TPxFieldType::Short:
        case TPxFieldType::Long:
        case TPxFieldType::Money:
        case TPxFieldType::Number:
        case TPxFieldType::Logical:
        case TPxFieldType::Time:
        case TPxFieldType::Timestamp:
        case TPxFieldType::AutoInc:
            HeaderSize = PxFormat::RecordBytes(Def.Type, 0);
            break;
        default:
            Fail(QStringLiteral("field \"%1\" has the unknown type 0x%2").arg(Def.Name).arg(int(Def.Type), 2, 16, QLatin1Char('0')));
        }
        if (!Ok)
            Fail(QStringLiteral("field \"%1\" has the impossible size %2").arg(Def.Name).arg(Def.Size));
        const int Bytes = PxFormat::RecordBytes(Def.Type, HeaderSize);
        FFields.append({Def.Type, FRecordSize, Bytes, Def.Type == TPxFieldType::Bcd ? Def.Size : 0});
        FHeaderSizes.append(HeaderSize);
        FRecordSize += Bytes;
        if (IsBlob(Def.Type) && !FBlobs)
            FBlobs = std::make_unique<TBlobFileBuilder>();
    }
    const bool V7 = VersionId(FInfo.FileVersion) == 12;
    // Takes the smallest block that holds one record beside the block header. With id 12 the
    // choice is 4, 8, 16 or 32 KiB, so a 5000-byte record gets 8; with the older ids only 2 KiB
    // passes the second condition. This also guarantees Write at least one record per block.
    for (int Kb : {V7 ? 4 : 2, 8, 16, 32}) {
        if (FRecordSize <= Kb * 1024 - PxFormat::BlockHeader && (V7 || Kb <= 4)) {
            FBlockSize = Kb * 1024;
            break;
        }
    }
    if (FBlockSize == 0)
        Fail(QStringLiteral("the record size %1 is too large").arg(FRecordSize));
}

// Builds the header as one zero-filled buffer: fixed values at the PxHeader offsets, a type and
// size pair per field, the table name, and then the tail of field names, field numbers and sort
// order. Areas that nothing is written to stay zero. The counts must be final, as the header is
// written before the blocks and not touched again.
QByteArray TTableWriter::Header(qint64 RecordCount, int Blocks, qint32 LastAutoInc) const
{
    const int N = int(FFields.size());
    const int Id = VersionId(FInfo.FileVersion);
    // The length of the table name area depends on the version id, and everything behind it shifts
    // accordingly.
    const int NameLen = Id >= 12 ? 261 : 79;
    const QString SortOrder = FInfo.SortOrder.isEmpty() ? QStringLiteral("ascii") : FInfo.SortOrder;
    QByteArray Tail;
    for (const TPxFieldDef& Def : FInfo.Fields)
        Tail += FCodePage->Encode(Def.Name) + '\0';
    for (int I = 0; I < N; ++I)
        Tail += char(I + 1), Tail += '\0';
    Tail += SortOrder.toLatin1() + '\0';
    const int Fixed = PxHeader::FieldInfo4 + 2 * N + 4 + 4 * N + NameLen;
    // Rounded up to a multiple of 2048: 2048 bytes stay 2048, 2049 become 4096. The data blocks
    // follow right behind.
    const int Size = ((Fixed + int(Tail.size()) + 2047) / 2048) * 2048;
    QByteArray H(Size, '\0');
    uchar* P = reinterpret_cast<uchar*>(H.data());
    PutLe16(P + PxHeader::RecordSize, quint32(FRecordSize));
    PutLe16(P + PxHeader::HeaderSize, quint32(Size));
    P[PxHeader::FileType] = FInfo.KeyFieldCount > 0 ? 0 : 2;
    P[PxHeader::BlockSizeKiB] = uchar(FBlockSize / 1024);
    PutLe32(P + PxHeader::RecordCount, quint32(RecordCount));
    PutLe16(P + PxHeader::UsedBlocks, quint32(Blocks));
    PutLe16(P + PxHeader::FileBlocks, quint32(Blocks));
    PutLe16(P + PxHeader::FirstBlock, Blocks > 0 ? 1 : 0);
    PutLe16(P + PxHeader::LastBlock, quint32(Blocks));
    PutLe16(P + PxHeader::FieldCount, quint32(N));
    PutLe16(P + PxHeader::KeyFieldCount, quint32(FInfo.KeyFieldCount));
    PutLe32(P + PxHeader::Encryption3, 0xFF00FF00u); // what 4.0 and later keep here when the table is not encrypted
    P[PxHeader::SortOrder] = SortOrder == QLatin1String("ANSII850") ? 0x11 : 0x00;
    P[PxHeader::VersionId] = uchar(Id);
    PutLe16(P + PxHeader::MaxBlocks, quint32(Blocks));
    P[PxHeader::AuxPasswords] = 0x1F;
    P[PxHeader::ChangeFlags] = 0x0F;
    PutLe32(P + PxHeader::LastAutoInc, quint32(LastAutoInc));
    P[PxHeader::IndexFlags] = 0x20;
    PutLe16(P + PxHeader::FileVersion3, 0x0100u | quint32(Id));
    PutLe16(P + PxHeader::FileVersion4, 0x0100u | quint32(Id));
    PutLe32(P + PxHeader::Encryption4, FInfo.Encryption);
    PutLe16(P + PxHeader::HighFieldId, quint32(N + 1));
    PutLe16(P + PxHeader::CodePage, quint32(FCodePage->CodePage()));
    P[PxHeader::Unknown6C] = 1;
    P[PxHeader::Unknown6D] = 1;
    P[PxHeader::ChangeCount4] = 1;
    for (int I = 0; I < N; ++I) {
        P[PxHeader::FieldInfo4 + 2 * I] = uchar(FFields[I].Type);
        P[PxHeader::FieldInfo4 + 1 + 2 * I] = uchar(FHeaderSizes[I]);
    }
    // Cut to one byte less than its area, so that a zero always ends the name.
    const QByteArray TableName = FCodePage->Encode(QFileInfo(FPath).fileName()).left(NameLen - 1);
    std::memcpy(P + PxHeader::FieldInfo4 + 2 * N + 4 + 4 * N, TableName.constData(), size_t(TableName.size()));
    std::memcpy(P + Fixed, Tail.constData(), size_t(Tail.size()));
    return H;
}

// Encodes one value into its slot of the record. A null is a slot of zero bytes, and the numeric,
// date, time and logical encodings are chosen so that no accepted value comes out as all zeros.
// Integers get their sign bit flipped and are stored high byte first, which makes the byte order
// the numeric order.
void TTableWriter::EncodeField(int Index, const QVariant& Value, uchar* Out)
{
    const TPxField& F = FFields[Index];
    const QString& Name = FInfo.Fields[Index].Name;
    std::memset(Out, 0, size_t(F.Size));
    if (Value.isNull() || !Value.isValid())
        return;
    // Does not return, since Fail throws; the cases below rely on that and go on without a return
    // after it.
    auto Bad = [&](const char* What) {
        Fail(QStringLiteral("the value \"%1\" of field \"%2\" in record %3 is not a valid %4")
                 .arg(Value.toString(), Name)
                 .arg(FRecordNo)
                 .arg(QLatin1String(What)));
    };
    bool Ok = true;
    switch (F.Type) {
    case TPxFieldType::Alpha: {
        const QByteArray B = FCodePage->Encode(Value.toString());
        // Longer text is cut to the field size, shorter text keeps the zeros behind it.
        std::memcpy(Out, B.constData(), size_t(std::min<qsizetype>(B.size(), F.Size)));
        return;
    }
    case TPxFieldType::Bytes: {
        const QByteArray B = Value.toByteArray();
        std::memcpy(Out, B.constData(), size_t(std::min<qsizetype>(B.size(), F.Size)));
        return;
    }
    case TPxFieldType::Short: {
        const qlonglong V = Value.toLongLong(&Ok);
        // The lowest 16-bit value is refused because flipping its sign bit gives 0, the null. 5 is
        // stored as 80 05 and -32767 as 00 01. The 32-bit case below leaves out its lowest value
        // for the same reason.
        if (!Ok || V < -32767 || V > 32767)
            Bad("small integer");
        const quint16 U = quint16(V) ^ 0x8000u;
        Out[0] = uchar(U >> 8);
        Out[1] = uchar(U);
        return;
    }
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc: {
        const qlonglong V = Value.toLongLong(&Ok);
        if (!Ok || V < -2147483647LL || V > 2147483647LL)
            Bad("integer");
        PutBe32(Out, quint32(qint32(V)) ^ 0x80000000u);
        return;
    }
    case TPxFieldType::Money:
    case TPxFieldType::Number: {
        const double D = Value.toDouble(&Ok);
        if (!Ok || !std::isfinite(D))
            Bad("number");
        PutDouble(Out, D);
        return;
    }
    case TPxFieldType::Logical:
        // False is 0x80 and not 0, to stay distinct from null.
        Out[0] = Value.toBool() ? 0x81 : 0x80;
        return;
    case TPxFieldType::Date: {
        const QDate D = Value.typeId() == QMetaType::QDateTime ? Value.toDateTime().date() : Value.toDate();
        // An invalid date is turned into day 0, which the range check then refuses together with
        // dates before day 1.
        const qint64 Days = D.isValid() ? D.toJulianDay() - PxFormat::JulianOffset : 0;
        if (Days < 1 || Days > 2147483647LL)
            Bad("date");
        PutBe32(Out, quint32(qint32(Days)) ^ 0x80000000u);
        return;
    }
    case TPxFieldType::Time: {
        const QTime T = Value.typeId() == QMetaType::QDateTime ? Value.toDateTime().time() : Value.toTime();
        if (!T.isValid())
            Bad("time");
        // Midnight is 0 milliseconds, but the flipped top bit stores it as 80 00 00 00, so it does
        // not read as null.
        PutBe32(Out, quint32(T.msecsSinceStartOfDay()) ^ 0x80000000u);
        return;
    }
    case TPxFieldType::Timestamp: {
        const QDateTime T = Value.toDateTime();
        if (!T.isValid() || T.date().toJulianDay() - PxFormat::JulianOffset < 1)
            Bad("timestamp");
        // Days and time of day are joined into one count of milliseconds: noon of day 1 is
        // 86400000 + 43200000 = 129600000.
        PutDouble(Out, double(T.date().toJulianDay() - PxFormat::JulianOffset) * 86400000.0 + T.time().msecsSinceStartOfDay());
        return;
    }
    case TPxFieldType::Bcd: {
        const double D = Value.toDouble(&Ok);
        if (!Ok || !std::isfinite(D))
            Bad("number");
        // The value is rounded to the field's decimals and loses its point, leaving a plain row of
        // digits whose scale is known from the decimals in the first byte.
        const QByteArray Digits = QByteArray::number(std::fabs(D), 'f', F.Decimals).replace('.', "");
        if (Digits.size() > 32)
            Bad("number");
        const bool Negative = D < 0;
        // The first byte holds the sign and the number of decimals; then come 32 digits of four
        // bits, right-aligned, inverted for negative values. With 2 decimals, 12.5 gives the
        // digits 1250, first byte C2 and last bytes 12 50. For -12.5 the first byte is 42, the
        // leading zeros become F and the last bytes are ED AF.
        Out[0] = uchar((Negative ? 0x00 : 0x80) | 0x40 | F.Decimals);
        const uchar Flip = Negative ? 0x0F : 0x00;
        const int Lead = 32 - int(Digits.size());
        for (int I = 0; I < 32; ++I) {
            const uchar Nib = uchar((I < Lead ? 0 : Digits[I - Lead] - '0') ^ Flip);
            Out[1 + I / 2] |= (I % 2 == 0) ? uchar(Nib << 4) : Nib;
        }
        return;
    }
    case TPxFieldType::Memo:
    case TPxFieldType::FmtMemo:
    case TPxFieldType::Blob:
    case TPxFieldType::Ole:
    case TPxFieldType::Graphic: {
        const bool Text = F.Type == TPxFieldType::Memo || F.Type == TPxFieldType::FmtMemo;
        QByteArray Data = Text ? FCodePage->Encode(Value.toString()) : Value.toByteArray();
        // Empty data leaves the slot at zero, the same as null, and never reaches the blob
        // builder.
        if (Data.isEmpty())
            return;
        // The slot is a leader with the first bytes of the data, then four bytes of pointer, four
        // of length and two of counter. With size 20 the leader has 10 bytes: 8 bytes of text stay
        // in the record with pointer 0, while 50 bytes go whole into the .MB file and their first
        // 10 are repeated here.
        const int Leader = F.Size - 10;
        std::memcpy(Out, Data.constData(), size_t(std::min<qsizetype>(Data.size(), Leader)));
        quint32 Pointer = 0;
        // Graphics get an eight-byte prefix holding the data size, and always go to the .MB file
        // with a cleared leader, however small they are.
        if (F.Type == TPxFieldType::Graphic) {
            QByteArray Prefix(8, '\0');
            Prefix[0] = 1;
            Prefix[3] = 1;
            PutLe32(reinterpret_cast<uchar*>(Prefix.data()) + 4, quint32(Data.size()));
            Data.prepend(Prefix);
            std::memset(Out, 0, size_t(Leader));
            Pointer = FBlobs->Add(Data);
        } else if (Data.size() > Leader) {
            Pointer = FBlobs->Add(Data);
        }
        PutLe32(Out + Leader, Pointer);
        // For a graphic this length includes the prefix, as it was put in front of the data above.
        PutLe32(Out + Leader + 4, quint32(Data.size()));
        PutLe16(Out + Leader + 8, Pointer ? 1 : 0);
        return;
    }
    }
}

void TTableWriter::EncodeRecord(const TPxRecord& Record, uchar* Out)
{
    if (Record.size() != FFields.size())
        Fail(QStringLiteral("record %1 has %2 values for %3 fields").arg(FRecordNo).arg(Record.size()).arg(FFields.size()));
    for (int I = 0; I < FFields.size(); ++I)
        EncodeField(I, Record[I], Out + FFields[I].Offset);
}

// Compares the leading KeyFieldCount fields and returns -1, 0 or 1 at the first difference. Nulls
// come before values, and two nulls are equal, so they can take part in a key violation. Both
// records must have all their key values; Write checks the lengths before the first call.
int TTableWriter::CompareKeys(const TPxRecord& A, const TPxRecord& B) const
{
    for (int I = 0; I < FInfo.KeyFieldCount; ++I) {
        const QVariant& X = A[I];
        const QVariant& Y = B[I];
        const bool XNull = X.isNull(), YNull = Y.isNull();
        if (XNull || YNull) {
            if (XNull != YNull)
                return XNull ? -1 : 1;
            continue;
        }
        int C = 0;
        switch (FFields[I].Type) {
        case TPxFieldType::Alpha:
        case TPxFieldType::Memo:
        case TPxFieldType::FmtMemo:
            // Case matters here: "a" and "A" are two different keys.
            C = X.toString().compare(Y.toString());
            break;
        case TPxFieldType::Date:
            C = X.toDate() < Y.toDate() ? -1 : (Y.toDate() < X.toDate() ? 1 : 0);
            break;
        case TPxFieldType::Time:
            C = X.toTime() < Y.toTime() ? -1 : (Y.toTime() < X.toTime() ? 1 : 0);
            break;
        case TPxFieldType::Timestamp:
            C = X.toDateTime() < Y.toDateTime() ? -1 : (Y.toDateTime() < X.toDateTime() ? 1 : 0);
            break;
        case TPxFieldType::Bytes:
        case TPxFieldType::Blob:
        case TPxFieldType::Ole:
        case TPxFieldType::Graphic:
            C = X.toByteArray().compare(Y.toByteArray());
            break;
        default: {
            // Covers integers, numbers, BCD and logicals; a double holds every 32-bit integer
            // exactly.
            const double DX = X.toDouble(), DY = Y.toDouble();
            C = DX < DY ? -1 : (DY < DX ? 1 : 0);
        }
        }
        if (C != 0)
            return C < 0 ? -1 : 1;
    }
    return 0;
}

// Deletes the file that shares the table's base name but has another extension, under the name
// PxFindFile reports. When there is none, nothing happens.
void RemoveCompanion(const QString& Path, const char* Extension)
{
    const QFileInfo Fi(Path);
    const QString Found = PxFindFile(Fi.absolutePath(), Fi.completeBaseName() + QLatin1String(Extension));
    if (!Found.isEmpty())
        QFile::remove(Found);
}

// Prepares everything in memory first, then finishes an interrupted earlier write and only then
// writes the new files. The input list is never changed: autoincrement values go into a copy, and
// sorting moves indexes, not records.
void TTableWriter::Write(const QList<TPxRecord>& Records)
{
    Layout();

    // Autoincrement fields: empty values get the next numbers in record order.
    QList<TPxRecord> Filled;
    const QList<TPxRecord>* Source = &Records;
    // The highest number in use so far, shared by all autoincrement fields. Kept in 64 bits so
    // that running past the 32-bit limit shows in the check after the loop rather than wrapping.
    qint64 LastAutoInc = qMax<qint64>(0, qint64(FInfo.NextAutoInc) - 1);
    for (int F = 0; F < FFields.size(); ++F) {
        if (FFields[F].Type != TPxFieldType::AutoInc)
            continue;
        bool AnyNull = false;
        // The whole column is read before any number is given out, so that a new number cannot
        // meet one that stands in a later record. With a next value of 5 and the column 3, null,
        // 9, null, the nulls become 10 and 11, and the header keeps 11.
        for (const TPxRecord& R : Records) {
            if (R.size() > F && !R[F].isNull())
                LastAutoInc = qMax(LastAutoInc, R[F].toLongLong());
            else
                AnyNull = true;
        }
        if (AnyNull) {
            // Copied once only; a second copy would drop the numbers already filled in for an
            // earlier field.
            if (Source != &Filled)
                Filled = Records;
            Source = &Filled;
            for (TPxRecord& R : Filled)
                if (R.size() > F && R[F].isNull())
                    R[F] = int(++LastAutoInc);
        }
    }
    if (LastAutoInc > 2147483647LL)
        Fail(QStringLiteral("the autoincrement values are exhausted"));

    // A keyed table keeps its records in key order.
    QVector<qsizetype> Order(Source->size());
    std::iota(Order.begin(), Order.end(), 0);
    if (FInfo.KeyFieldCount > 0) {
        for (const TPxRecord& R : *Source)
            if (R.size() != FFields.size())
                Fail(QStringLiteral("a record has %1 values for %2 fields").arg(R.size()).arg(FFields.size()));
        // Records read from a keyed table come in key order already: then
        // one pass checks it and no sort is needed.
        bool Sorted = true;
        // Equal neighbours also count as unsorted, since the test is for strictly less.
        for (qsizetype I = 1; I < Order.size() && Sorted; ++I)
            Sorted = CompareKeys((*Source)[I - 1], (*Source)[I]) < 0;
        if (!Sorted)
            std::stable_sort(Order.begin(), Order.end(),
                             [&](qsizetype A, qsizetype B) { return CompareKeys((*Source)[A], (*Source)[B]) < 0; });
        // Once sorted, equal keys stand side by side, so comparing neighbours finds every
        // duplicate. The message gives the positions in the caller's list, counted from 1.
        for (qsizetype I = 1; I < Order.size(); ++I)
            if (CompareKeys((*Source)[Order[I - 1]], (*Source)[Order[I]]) == 0)
                Fail(QStringLiteral("key violation: records %1 and %2 have the same key")
                         .arg(qMin(Order[I - 1], Order[I]) + 1)
                         .arg(qMax(Order[I - 1], Order[I]) + 1));
    }

    const int PerBlock = (FBlockSize - PxFormat::BlockHeader) / FRecordSize;
    const qint64 Count = Source->size();
    // Rounded up: 101 records at 50 per block take 3 blocks, and no records take none. Block
    // numbers are 16-bit in the header and in the block links, hence the limit below.
    const qint64 Blocks = (Count + PerBlock - 1) / PerBlock;
    if (Blocks > 65535)
        Fail(QStringLiteral("%1 records are more than a table can hold").arg(Count));

    // Must come before the new files are made, because WriteFiles uses the same marker path and
    // would otherwise replace the marker of a pair that is still half renamed.
    FinishPendingWrite();
    try {
        WriteFiles(*Source, Order, Count, int(Blocks), PerBlock, qint32(LastAutoInc));
    } catch (const EInOutError& E) {
        throw EDatabaseError(E.Message()); // a table's failures are database errors
    }
    // Reached only when the new table is in place; a failed write leaves the index alone.
    RemoveCompanion(FPath, ".PX"); // an index of the old records would be stale
}

// Completes a write that stopped after its commit marker was stored. In the state BeforeRenames
// both files are still to be renamed, otherwise only the .DB file is. The marker goes last, so a
// rename that fails here can be tried again by the next call.
void TTableWriter::FinishPendingWrite()
{
    PxFormat::TPendingWrite W;
    const PxFormat::TPendingState State = PxFormat::ReadPendingWrite(FPath, W);
    if (State == PxFormat::TPendingState::None)
        return;
    const QString At = W.Folder + QLatin1Char('/');
    auto Rename = [&](const QString& From, const QString& To) {
        if (std::rename(QFile::encodeName(At + From).constData(), QFile::encodeName(At + To).constData()) != 0)
            Fail(QStringLiteral("cannot finish the interrupted write: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    };
    if (State == PxFormat::TPendingState::BeforeRenames)
        Rename(W.MbTemp, W.Mb);
    Rename(W.DbTemp, W.Table);
    QFile::remove(PxFormat::CommitMarkerPath(FPath));
    TFileWriter::SyncFolder(FPath);
}

// Writes header and blocks to the temporary of the .DB file, filling the blob builder on the way,
// then the .MB content, and finally puts the result in place: by a plain commit without blobs, or
// through marker and two renames with them. Layout must have run, and Order must hold Count
// positions of Source.
void TTableWriter::WriteFiles(const QList<TPxRecord>& Source, const QVector<qsizetype>& Order, qint64 Count,
                              int Blocks, int PerBlock, qint32 LastAutoInc)
{
    const QFileInfo Fi(FPath);
    QString MbPath = PxFindFile(Fi.absolutePath(), Fi.completeBaseName() + QStringLiteral(".MB"));
    if (MbPath.isEmpty())
        MbPath = Fi.absolutePath() + QLatin1Char('/') + Fi.completeBaseName() + QStringLiteral(".MB");

    TFileWriter Db(FPath);
    std::optional<TFileWriter> Mb;
    if (FBlobs) {
        Mb.emplace(MbPath);
        // The marker names one folder for both files and the renames stay inside it, so a pair
        // spread over two folders could not be finished.
        if (QFileInfo(Mb->ResolvedTarget()).absolutePath() != QFileInfo(Db.ResolvedTarget()).absolutePath())
            Fail(QStringLiteral("the .MB file is not in the folder of the .DB file"));
    }
    Db.Write(Header(Count, Blocks, LastAutoInc));
    std::unique_ptr<TPxCipher> Cipher;
    if (FInfo.Encryption != 0)
        Cipher = std::make_unique<TPxCipher>(FInfo.Encryption, FBlockSize);
    QByteArray Block(FBlockSize, '\0');
    uchar* B = reinterpret_cast<uchar*>(Block.data());
    qint64 Next = 0;
    for (qint64 K = 1; K <= Blocks; ++K) {
        // The buffer is reused and may hold the encrypted bytes of the previous block, so it is
        // cleared to keep them out of the unused space.
        std::memset(B, 0, size_t(FBlockSize));
        const int InBlock = int(qMin<qint64>(PerBlock, Count - Next));
        // Blocks are numbered from 1 and linked both ways; 0 stands for no next and no previous
        // block.
        PutLe16(B, K < Blocks ? quint32(K + 1) : 0);
        PutLe16(B + 2, quint32(K - 1));
        // The offset of the last record, not the number of records: 10 records of 100 bytes give
        // 900. Each block has at least one record, so it is never negative here.
        PutLe16(B + 4, quint32(quint16(qint16((InBlock - 1) * FRecordSize))));
        for (int R = 0; R < InBlock; ++R, ++Next) {
            // The position in the caller's list, not in key order, so that error messages point to
            // the record the caller knows.
            FRecordNo = Order[Next] + 1;
            EncodeRecord(Source[Order[Next]], B + PxFormat::BlockHeader + R * FRecordSize);
        }
        // Comes after the block is complete, links included, and depends on the block number.
        if (Cipher)
            Cipher->EncodeDataBlock(B, int(K));
        Db.Write(Block);
    }

    if (!FBlobs) {
        // The new table is committed before the old .MB file goes, so a failed commit leaves the
        // old table with its blobs.
        Db.Commit();
        RemoveCompanion(FPath, ".MB");
        TFileWriter::RemoveStaleTemporaries(MbPath);
        return;
    }
    // The pair changes together (see TPxPendingWrite_p.h).
    if (Cipher) {
        // A copy, because the cipher works in place and the builder hands out its data read-only.
        QByteArray Scrambled = FBlobs->Data();
        Cipher->EncodeBlob(reinterpret_cast<uchar*>(Scrambled.data()), Scrambled.size());
        Mb->Write(Scrambled);
    } else {
        Mb->Write(FBlobs->Data());
    }
    PxFormat::TPendingWrite W;
    W.Folder = QFileInfo(Db.ResolvedTarget()).absolutePath();
    W.Table = QFileInfo(Db.ResolvedTarget()).fileName();
    W.DbSize = Db.Size();
    W.Mb = QFileInfo(Mb->ResolvedTarget()).fileName();
    W.MbSize = Mb->Size();
    const QString At = W.Folder + QLatin1Char('/');
    // Once detached, the temporaries are this method's to remove, which the handler below does if
    // the marker cannot be stored. An empty DbTemp there means that the second file was not
    // detached yet.
    W.MbTemp = QFileInfo(Mb->Detach()).fileName();
    try {
        W.DbTemp = QFileInfo(Db.Detach()).fileName();
        TFileWriter Marker(PxFormat::CommitMarkerPath(FPath));
        Marker.Write(PxFormat::CommitMarkerText(W));
        Marker.Commit();
    } catch (...) {
        QFile::remove(At + W.MbTemp);
        if (!W.DbTemp.isEmpty())
            QFile::remove(At + W.DbTemp);
        throw;
    }
    // From here a stop leaves a write the next reader and writer know how to
    // take: nothing is removed on failure.
    auto Rename = [&](int Step, const QString& From, const QString& To) {
        if (PxFormat::BeforeRename)
            PxFormat::BeforeRename(Step);
        if (std::rename(QFile::encodeName(At + From).constData(), QFile::encodeName(At + To).constData()) != 0)
            Fail(QString::fromLocal8Bit(std::strerror(errno))); // the next write or read finishes it
    };
    // The .MB file goes first, the order that FinishPendingWrite expects when it picks up a write
    // between the two steps.
    Rename(0, W.MbTemp, W.Mb);
    Rename(1, W.DbTemp, W.Table);
    // Only after both renames: as long as the marker exists, the pair counts as unfinished.
    QFile::remove(PxFormat::CommitMarkerPath(FPath));
    TFileWriter::SyncFolder(Db.ResolvedTarget());
    TFileWriter::RemoveStaleTemporaries(Db.ResolvedTarget());
    TFileWriter::RemoveStaleTemporaries(Mb->ResolvedTarget());
}

} // namespace

// Empty unless set. It is called with 0 before the .MB rename and with 1 before the .DB rename; an
// exception thrown from it stops the write there, with the marker still on disk.
std::function<void(int)> PxFormat::BeforeRename;

void PxWriteTable(const QString& Path, const TPxTableInfo& Info, const QList<TPxRecord>& Records)
{
    TTableWriter(Path, Info).Write(Records);
}
