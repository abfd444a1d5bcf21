#include "platform/db/paradox/TPxReader_p.h"
#include "platform/db/paradox/TPxHeader_p.h"

#include "platform/components/Exception.h"
#include "platform/components/TRegularFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <utility>
#include <sys/mman.h>
#include <unistd.h>

namespace {

QString ChangedMessage(const QString& Path)
{
    return QStringLiteral("%1 changed while it was read").arg(QDir::toNativeSeparators(Path));
}

// Reads Size bytes at Offset into Out; the bytes read, fewer only where the
// file ends. A failing read raises.
qint64 ReadAt(int Fd, qint64 Offset, char* Out, qint64 Size, const QString& Path)
{
    qint64 Done = 0;
    while (Done < Size) {
        const ssize_t N = ::pread(Fd, Out + Done, size_t(Size - Done), off_t(Offset + Done));
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            throw EDatabaseError(QStringLiteral("Cannot read file '%1': %2")
                                     .arg(QDir::toNativeSeparators(Path), QString::fromLocal8Bit(std::strerror(errno))));
        if (N == 0)
            break;
        Done += N;
    }
    return Done;
}

// Reads Size bytes at Offset into Out; a file that ends before them has
// shrunk since its size was taken.
void ReadExactly(int Fd, qint64 Offset, char* Out, qint64 Size, const QString& Path, const QString& Shown)
{
    if (ReadAt(Fd, Offset, Out, Size, Path) != Size)
        throw EDatabaseError(ChangedMessage(Shown));
}

struct TFdCloser {
    int Fd;
    ~TFdCloser()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// A table up to this size is read at once; a larger one a window at a time.
constexpr qint64 WholeFileBytes = qint64(4) << 20;
// Bytes of blocks read together where records are read in order, and the
// windows kept. A record asked for elsewhere (a look-up) gets a window of its
// own block only: a whole window for each would read the file many times over.
constexpr qint64 WindowBytes = qint64(256) << 10;
constexpr size_t Windows = 8;

quint16 Le16(const uchar* P) { return quint16(P[0] | (P[1] << 8)); }
quint32 Le32(const uchar* P) { return quint32(P[0]) | (quint32(P[1]) << 8) | (quint32(P[2]) << 16) | (quint32(P[3]) << 24); }
quint32 Be32(const uchar* P) { return (quint32(P[0]) << 24) | (quint32(P[1]) << 16) | (quint32(P[2]) << 8) | quint32(P[3]); }

bool AllZero(const uchar* P, int Size)
{
    for (int I = 0; I < Size; ++I)
        if (P[I] != 0)
            return false;
    return true;
}

// Numbers are stored big-endian with the sign bit flipped, so that the bytes
// compare like the values; zero bytes mean an empty field.
qint32 DecodeInt32(const uchar* P) { return qint32(Be32(P) ^ 0x80000000u); }
qint16 DecodeInt16(const uchar* P) { return qint16(quint16((P[0] << 8) | P[1]) ^ 0x8000u); }

// Doubles: a positive value has its sign bit set, a negative one has every
// bit inverted.
double DecodeDouble(const uchar* P)
{
    quint64 U = (quint64(Be32(P)) << 32) | Be32(P + 4);
    if (U & (quint64(1) << 63))
        U ^= quint64(1) << 63;
    else
        U = ~U;
    double D;
    std::memcpy(&D, &U, sizeof D);
    return D;
}

// BCD: byte 0 holds the sign (bit 7 set when positive) and the scale; then
// 32 digits, one per nibble, inverted for a negative value. Some writers
// leave non-decimal nibbles beyond the significant digits: reading stops at
// the first of them, as the value cannot carry more than a double anyway.
double DecodeBcd(const uchar* P, int Decimals)
{
    const bool Negative = !(P[0] & 0x80);
    const uchar Flip = Negative ? 0x0F : 0x00;
    char Text[40];
    int N = 0;
    if (Negative)
        Text[N++] = '-';
    const int IntDigits = 32 - qBound(0, Decimals, 32);
    bool Stop = false;
    bool Any = false;
    for (int I = 0; I < 32; ++I) {
        if (I == IntDigits) {
            if (!Any)
                Text[N++] = '0';
            Text[N++] = '.';
        }
        uchar Nib = ((I % 2 == 0) ? (P[1 + I / 2] >> 4) : (P[1 + I / 2] & 0x0F)) ^ Flip;
        if (Nib > 9)
            Stop = true;
        if (Stop)
            Nib = 0;
        if (I < IntDigits && Nib == 0 && !Any)
            continue;
        Any = true;
        Text[N++] = char('0' + Nib);
    }
    if (N == 0 || (N == 1 && Negative))
        Text[N++] = '0';
    Text[N] = 0;
    return std::strtod(Text, nullptr);
}

} // namespace

namespace PxFormat {

int VersionFromId(int Id)
{
    switch (Id) {
    case 3: return 30;
    case 4: return 35;
    case 5: case 6: case 7: case 8: case 9: return 40;
    case 10: case 11: return 50;
    case 12: return 70;
    default: return 0;
    }
}

int RecordBytes(TPxFieldType Type, int HeaderSize)
{
    switch (Type) {
    case TPxFieldType::Alpha:
    case TPxFieldType::Bytes:
        return HeaderSize;
    case TPxFieldType::Date:
    case TPxFieldType::Long:
    case TPxFieldType::Time:
    case TPxFieldType::AutoInc:
        return 4;
    case TPxFieldType::Short:
        return 2;
    case TPxFieldType::Money:
    case TPxFieldType::Number:
    case TPxFieldType::Timestamp:
        return 8;
    case TPxFieldType::Logical:
        return 1;
    case TPxFieldType::Memo:
    case TPxFieldType::Blob:
    case TPxFieldType::FmtMemo:
    case TPxFieldType::Ole:
    case TPxFieldType::Graphic:
        return HeaderSize >= 10 ? HeaderSize : 0;
    case TPxFieldType::Bcd:
        return 17;
    }
    return 0;
}

} // namespace PxFormat

TPxBytes::~TPxBytes() { Release(); }

void TPxBytes::Release()
{
    if (FMapped)
        ::munmap(FData, size_t(FSize));
    else
        std::free(FData);
    FData = nullptr;
    FSize = 0;
    FMapped = false;
}

bool TPxBytes::Allocate(qint64 Size)
{
    Release();
    if (Size <= 0 || quint64(Size) > std::numeric_limits<size_t>::max())
        return Size == 0;
    // Below a few large pages the heap serves as well.
    constexpr qint64 Large = qint64(4) << 20;
    if (Size >= Large) {
        void* P = ::mmap(nullptr, size_t(Size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (P == MAP_FAILED)
            return false;
        ::madvise(P, size_t(Size), MADV_HUGEPAGE);
        FData = static_cast<uchar*>(P);
        FMapped = true;
    } else {
        FData = static_cast<uchar*>(std::malloc(size_t(Size)));
        if (!FData)
            return false;
    }
    FSize = Size;
    return true;
}

TPxReaderPrivate::TPxReaderPrivate(const QString& APath) : FPath(APath) {}

TPxReaderPrivate::~TPxReaderPrivate()
{
    if (FBlobFd >= 0)
        ::close(FBlobFd);
    if (FFd >= 0)
        ::close(FFd);
}

const uchar* TPxReaderPrivate::BlockHead(int Block) const
{
    if (FFd >= 0)
        return FBlockHeads.data() + qint64(Block - 1) * PxFormat::BlockHeader;
    return FData + FHeaderSize + qint64(Block - 1) * FInfo.BlockSize;
}

void TPxReaderPrivate::ReadWindow(TPxWindow& AWindow, int AChain, bool AWhole) const
{
    FLastBlock = nullptr; // it may be in the window replaced
    // A file changed since the open is not read further.
    struct stat St;
    if (::fstat(FFd, &St) != 0 || qint64(St.st_size) != FFileSize
        || qint64(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec != FFileModified)
        throw EDatabaseError(ChangedMessage(FPath));
    const qint64 BlockSize = FInfo.BlockSize;
    const int PerWindow = AWhole ? int(std::max<qint64>(1, WindowBytes / BlockSize)) : 1;
    const int Count = std::min<int>(PerWindow, int(FChain.size()) - AChain);
    AWindow.First = -1;
    AWindow.Bytes.resize(size_t(Count * BlockSize));
    AWindow.Blocks.assign(size_t(Count), nullptr);
    // Blocks next to each other in the file are read at once.
    for (int I = 0; I < Count;) {
        int Run = 1;
        while (I + Run < Count && FChain[AChain + I + Run] == FChain[AChain + I] + Run)
            ++Run;
        const qint64 Start = FHeaderSize + qint64(FChain[AChain + I] - 1) * BlockSize;
        const qint64 Length = std::min(qint64(Run) * BlockSize, FSize - Start);
        uchar* Out = AWindow.Bytes.data() + qint64(I) * BlockSize;
        ReadExactly(FFd, Start, reinterpret_cast<char*>(Out), Length, FPath, FPath);
        for (int K = 0; K < Run; ++K, Out += BlockSize) {
            const int Block = FChain[AChain + I + K];
            if (FCipher)
                FCipher->DecodeDataBlock(Out, Block);
            if (std::memcmp(Out, BlockHead(Block), PxFormat::BlockHeader) != 0)
                throw EDatabaseError(ChangedMessage(FPath));
            AWindow.Blocks[size_t(I + K)] = Out;
        }
        I += Run;
    }
    AWindow.First = AChain;
    AWindow.Count = Count;
}

const uchar* TPxReaderPrivate::ChainBlock(int AChain) const
{
    if (FFd < 0)
        return FData + FHeaderSize + qint64(FChain[AChain] - 1) * FInfo.BlockSize;
    TPxWindow* Oldest = nullptr;
    for (TPxWindow& W : FWindows) {
        if (W.First >= 0 && AChain >= W.First && AChain < W.First + W.Count) {
            W.Used = ++FWindowUse;
            return W.Blocks[size_t(AChain - W.First)];
        }
        if (!Oldest || W.Used < Oldest->Used)
            Oldest = &W;
    }
    if (FWindows.size() < Windows) {
        FWindows.emplace_back();
        Oldest = &FWindows.back();
    }
    // In order: the first block, or the one after the last window read.
    ReadWindow(*Oldest, AChain, AChain == 0 || AChain == FWindowEnd);
    FWindowEnd = AChain + Oldest->Count;
    Oldest->Used = ++FWindowUse;
    return Oldest->Blocks.front();
}

const uchar* TPxReaderPrivate::RecordAt(qint64 ARow) const
{
    // Records are mostly read in order: the block of the last one first.
    const int Chains = int(FChain.size());
    if (FLastChain >= Chains || ARow < FChainFirst[size_t(FLastChain)]
        || ARow >= FChainFirst[size_t(FLastChain)] + FChainCount[FLastChain]) {
        const auto At = std::upper_bound(FChainFirst.begin(), FChainFirst.end(), ARow);
        FLastChain = int(At - FChainFirst.begin()) - 1;
        FLastBlock = nullptr;
    }
    if (!FLastBlock)
        FLastBlock = ChainBlock(FLastChain);
    return FLastBlock + PxFormat::BlockHeader
        + (ARow - FChainFirst[size_t(FLastChain)]) * FInfo.RecordSize;
}

void TPxReaderPrivate::ReadFile(const QString& AFilePath)
{
    qint64 Size = 0;
    int Fd = -1;
    try {
        Fd = OpenRegularFile(AFilePath, Size);
    } catch (const EInOutError& E) {
        if (E.Message() == NotRegularFileMessage(AFilePath))
            throw EDatabaseError(E.Message());
        const QString Prefix = QStringLiteral("Cannot read file '%1': ")
                                   .arg(QDir::toNativeSeparators(QFileInfo(AFilePath).absoluteFilePath()));
        const QString Reason = E.Message().startsWith(Prefix) ? E.Message().mid(Prefix.size()) : E.Message();
        throw EDatabaseError(QStringLiteral("Cannot open table %1: %2").arg(QDir::toNativeSeparators(FPath), Reason));
    }
    TFdCloser Closer{Fd};
    // The header's size is 16 bits: its first 64 KiB hold it whole. The
    // header is checked against the file's size before more is read.
    const qint64 First = std::min<qint64>(Size, 0xFFFF);
    QByteArray Header(qsizetype(First), Qt::Uninitialized);
    ReadExactly(Fd, 0, Header.data(), First, AFilePath, FPath);
    FData = reinterpret_cast<const uchar*>(Header.constData());
    FSize = Size;
    ReadHeader();
    // Block numbers are 16 bits: nothing past the last block they can name
    // is read.
    const qint64 Wanted = std::min<qint64>(Size, FHeaderSize + qint64(0xFFFF) * FInfo.BlockSize);
    if (Wanted > WholeFileBytes) {
        // A large table: its blocks' headers now, their records as they are
        // read, through the file kept open.
        struct stat St;
        if (::fstat(Fd, &St) != 0)
            throw EDatabaseError(ChangedMessage(FPath));
        FFileSize = qint64(St.st_size);
        FFileModified = qint64(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
        FHeaderBytes = Header;
        FData = reinterpret_cast<const uchar*>(FHeaderBytes.constData());
        FSize = Wanted;
        const qint64 BlockSize = FInfo.BlockSize;
        const qint64 Blocks = (Wanted - FHeaderSize) / BlockSize + 1;
        FBlockHeads.assign(size_t(Blocks) * PxFormat::BlockHeader, 0);
        const qint64 ChunkBytes = std::max<qint64>(1, WindowBytes / BlockSize) * BlockSize;
        std::vector<uchar> Chunk(static_cast<size_t>(ChunkBytes));
        for (qint64 Start = FHeaderSize; Start + PxFormat::BlockHeader <= Wanted; Start += ChunkBytes) {
            const qint64 Length = std::min(ChunkBytes, Wanted - Start);
            ReadExactly(Fd, Start, reinterpret_cast<char*>(Chunk.data()), Length, AFilePath, FPath);
            for (qint64 At = 0; At + PxFormat::BlockHeader <= Length; At += BlockSize) {
                const qint64 Block = (Start + At - FHeaderSize) / BlockSize + 1;
                if (FCipher && At + BlockSize <= Length)
                    FCipher->DecodeDataBlock(Chunk.data() + At, int(Block));
                std::memcpy(FBlockHeads.data() + (Block - 1) * PxFormat::BlockHeader, Chunk.data() + At,
                            PxFormat::BlockHeader);
            }
        }
        FFd = std::exchange(Closer.Fd, -1);
        return;
    }
    FData = nullptr;
    if (!FBuffer.Allocate(Wanted))
        throw EDatabaseError(QStringLiteral("Cannot read table %1: not enough memory for %2 bytes")
                                 .arg(QDir::toNativeSeparators(FPath))
                                 .arg(Wanted));
    char* Bytes = reinterpret_cast<char*>(FBuffer.Data());
    std::memcpy(Bytes, Header.constData(), size_t(std::min(First, Wanted)));
    qint64 Read = std::min(First, Wanted); // bytes in the buffer so far
    if (FCipher) {
        // A block's number is its place in the file: every whole block is
        // decoded as soon as it is read, a few at a time, while its bytes
        // are still in the cache. Blocks off the chain decode to nonsense
        // no one reads.
        const qint64 BlockSize = FInfo.BlockSize;
        const qint64 Step = std::max<qint64>(1, (qint64(256) << 10) / BlockSize) * BlockSize;
        for (qint64 Start = FHeaderSize; Start + BlockSize <= Wanted;) {
            const qint64 End = std::min(Wanted, Start + Step);
            if (End > Read) {
                ReadExactly(Fd, Read, Bytes + Read, End - Read, AFilePath, FPath);
                Read = End;
            }
            for (; Start + BlockSize <= End; Start += BlockSize)
                FCipher->DecodeDataBlock(FBuffer.Data() + Start, int((Start - FHeaderSize) / BlockSize) + 1);
        }
    }
    if (Wanted > Read)
        ReadExactly(Fd, Read, Bytes + Read, Wanted - Read, AFilePath, FPath);
    FData = FBuffer.Data();
    FSize = Wanted;
}

void TPxReaderPrivate::Corrupt(const QString& Fault) const
{
    throw EDatabaseError(QStringLiteral("%1 is corrupt: %2").arg(QDir::toNativeSeparators(FPath), Fault));
}

void TPxReaderPrivate::ReadHeader()
{
    if (FSize < PxHeader::FieldInfo3)
        Corrupt(QStringLiteral("the file is shorter than a table header (%1 bytes)").arg(FSize));
    const uchar* H = FData;
    const int RecordSize = Le16(H + PxHeader::RecordSize);
    FHeaderSize = Le16(H + PxHeader::HeaderSize);
    const int FileType = H[PxHeader::FileType];
    const int MaxTableSize = H[PxHeader::BlockSizeKiB];
    const quint32 HeaderRecords = Le32(H + PxHeader::RecordCount);
    const int NumFields = Le16(H + PxHeader::FieldCount);
    const int KeyFields = Le16(H + PxHeader::KeyFieldCount);
    const int VersionId = H[PxHeader::VersionId];

    if (FileType != 0 && FileType != 2)
        throw EDatabaseError(QStringLiteral("%1 is not a Paradox data table (file type %2)")
                                 .arg(QDir::toNativeSeparators(FPath))
                                 .arg(FileType));
    FInfo.FileVersion = PxFormat::VersionFromId(VersionId);
    if (FInfo.FileVersion == 0)
        Corrupt(QStringLiteral("unknown file version %1").arg(VersionId));
    const bool V4 = VersionId >= 5;
    if (MaxTableSize != 1 && MaxTableSize != 2 && MaxTableSize != 3 && MaxTableSize != 4 && MaxTableSize != 8
        && MaxTableSize != 16 && MaxTableSize != 32)
        Corrupt(QStringLiteral("impossible block size (%1 KiB)").arg(MaxTableSize));
    FInfo.BlockSize = MaxTableSize * 1024;
    const int FieldBase = V4 ? PxHeader::FieldInfo4 : PxHeader::FieldInfo3;
    if (FHeaderSize < FieldBase || FHeaderSize > FSize)
        Corrupt(QStringLiteral("impossible header size %1").arg(FHeaderSize));
    if (NumFields < 1 || NumFields > 255 || FieldBase + 2 * NumFields > FHeaderSize)
        Corrupt(QStringLiteral("impossible field count %1").arg(NumFields));
    if (KeyFields > NumFields)
        Corrupt(QStringLiteral("impossible key field count %1").arg(KeyFields));
    FInfo.KeyFieldCount = FileType == 0 ? KeyFields : 0;

    // 4.0 and later keep the code at 0x5C (and 0xFF00FF00 at 0x25).
    FInfo.Encryption = V4 ? Le32(H + PxHeader::Encryption4) : Le32(H + PxHeader::Encryption3);

    int CodePage = V4 ? Le16(H + PxHeader::CodePage) : 0;
    // Field names follow the field descriptors, a table-name pointer, one
    // pointer per field and the table name (261 bytes from 7.0 on, 79 before);
    // from 4.0 on, field numbers and the sort order's name come next.
    QVector<QPair<qint64, qint64>> Names; // start, length
    qint64 Pos = FieldBase + 2 * NumFields + 4 + 4 * NumFields + (VersionId >= 12 ? 261 : 79);
    for (int I = 0; I < NumFields; ++I) {
        qint64 End = Pos;
        while (End < FHeaderSize && H[End] != 0)
            ++End;
        if (End >= FHeaderSize)
            Corrupt(QStringLiteral("the field names run past the header"));
        Names.append({Pos, End - Pos});
        Pos = End + 1;
    }
    if (V4) {
        Pos += 2 * NumFields;
        qint64 End = Pos;
        while (End < FHeaderSize && H[End] != 0)
            ++End;
        if (End < FHeaderSize)
            FInfo.SortOrder = QString::fromLatin1(reinterpret_cast<const char*>(H + Pos), End - Pos);
    }
    QByteArray Charset;
    if (CodePage == 0 && FInfo.SortOrder.startsWith(QLatin1String("BLROM8")))
        Charset = "HP-ROMAN8"; // the Roman-8 language driver names no code page
    if (CodePage == 0 && Charset.isEmpty())
        CodePage = 437; // older tables carry no code page: DOS
    try {
        FCodePage = std::make_unique<TPxCodePage>(CodePage, Charset);
    } catch (const EDatabaseError& E) {
        throw EDatabaseError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(FPath), E.Message()));
    }
    FInfo.CodePage = CodePage;
    // The header keeps the last value given; after 2147483647 none is left.
    FInfo.NextAutoInc = qint64(qint32(Le32(H + PxHeader::LastAutoInc))) + 1;

    int Offset = 0;
    FFields.reserve(NumFields);
    for (int I = 0; I < NumFields; ++I) {
        const auto Type = TPxFieldType(H[FieldBase + 2 * I]);
        const int Size = H[FieldBase + 2 * I + 1];
        const int Bytes = PxFormat::RecordBytes(Type, Size);
        if (Bytes <= 0)
            Corrupt(QStringLiteral("field %1 has the unknown type 0x%2 or the impossible size %3")
                        .arg(I + 1)
                        .arg(int(Type), 2, 16, QLatin1Char('0'))
                        .arg(Size));
        FFields.append({Type, Offset, Bytes, Type == TPxFieldType::Bcd ? Size : 0});
        Offset += Bytes;
    }
    if (RecordSize != Offset)
        Corrupt(QStringLiteral("the record size %1 does not match its fields (%2 bytes)").arg(RecordSize).arg(Offset));
    if (RecordSize > FInfo.BlockSize - PxFormat::BlockHeader)
        Corrupt(QStringLiteral("the record size %1 does not fit in a block of %2 bytes").arg(RecordSize).arg(FInfo.BlockSize));
    FInfo.RecordSize = RecordSize;
    if (FInfo.Encryption != 0)
        FCipher = std::make_unique<TPxCipher>(FInfo.Encryption, FInfo.BlockSize);

    for (int I = 0; I < NumFields; ++I) {
        TPxFieldDef Def;
        Def.Name = FCodePage->Decode(reinterpret_cast<const char*>(H + Names[I].first), Names[I].second);
        Def.Type = FFields[I].Type;
        Def.Size = Def.Type == TPxFieldType::Bcd ? FFields[I].Decimals : FFields[I].Size;
        FInfo.Fields.append(Def);
    }

    // A record count no file of this size can hold is a fault, not a reason
    // to allocate.
    if (qint64(HeaderRecords) > (FSize - FHeaderSize) / RecordSize + 1)
        Corrupt(QStringLiteral("the header's record count %1 is more than the file can hold").arg(HeaderRecords));
}

void TPxReaderPrivate::WalkChain()
{
    const uchar* H = FData;
    const qint64 BlockSize = FInfo.BlockSize;
    const qint64 MaxBlocks = (FSize - FHeaderSize) / BlockSize + 1;
    const int PerBlock = (FInfo.BlockSize - PxFormat::BlockHeader) / FInfo.RecordSize;
    QVector<bool> Seen(MaxBlocks + 1, false);
    int Block = Le16(H + PxHeader::FirstBlock);
    if (Le32(H + PxHeader::RecordCount) == 0 && Le16(H + PxHeader::UsedBlocks) == 0)
        Block = 0; // empty table: the first-block number is left over
    qint64 Total = 0;
    while (Block != 0) {
        const qint64 Start = FHeaderSize + (Block - 1) * BlockSize;
        if (Block > MaxBlocks || Start + PxFormat::BlockHeader > FSize)
            Corrupt(QStringLiteral("the block chain leaves the file at block %1").arg(Block));
        if (Seen[Block])
            Corrupt(QStringLiteral("the block chain loops at block %1").arg(Block));
        Seen[Block] = true;
        // A protected table's blocks were decoded whole as they were read:
        // a block cut short is still scrambled.
        if (FCipher && Start + BlockSize > FSize)
            Corrupt(QStringLiteral("block %1 is cut short by the end of the file").arg(Block));
        const qint16 AddData = qint16(Le16(BlockHead(Block) + 4));
        if (AddData < -FInfo.RecordSize || AddData % FInfo.RecordSize != 0
            || AddData / FInfo.RecordSize + 1 > PerBlock)
            Corrupt(QStringLiteral("block %1 holds an impossible record count").arg(Block));
        const int Count = AddData / FInfo.RecordSize + 1;
        if (Start + PxFormat::BlockHeader + qint64(Count) * FInfo.RecordSize > FSize)
            Corrupt(QStringLiteral("block %1 is cut short by the end of the file").arg(Block));
        if (Count > 0) {
            FChain.append(quint16(Block));
            FChainCount.append(quint16(Count));
            FChainFirst.push_back(Total);
            Total += Count;
        }
        Block = Le16(BlockHead(Block));
    }
    FInfo.RecordCount = Total;
}

void TPxReaderPrivate::OpenBlobFile() const
{
    if (FBlobTried)
        return;
    FBlobTried = true;
    const QFileInfo Fi(FPath);
    FBlobPath = PxFindFile(Fi.absolutePath(), Fi.completeBaseName() + QStringLiteral(".MB"));
    if (FBlobPath.isEmpty())
        return;
    try {
        FBlobFd = OpenRegularFile(FBlobPath, FBlobSize);
    } catch (const EInOutError& E) {
        // One that cannot be opened at all counts as missing.
        if (E.Message() == NotRegularFileMessage(FBlobPath))
            FBlobFailure = E.Message();
    }
    // A scrambled file decodes in pieces of 256 bytes: a last piece cut
    // short cannot be read.
    if (FCipher)
        FBlobSize &= ~qint64(255);
}

const uchar* TPxReaderPrivate::BlobBlock(qint64 Start, qint64& ALength) const
{
    if (FBlobBlockAt != Start) {
        const qint64 Length = std::min<qint64>(PxFormat::MbChunk, FBlobSize - Start);
        FBlobBlockAt = -1;
        FBlobBlock.resize(qsizetype(Length));
        ReadExactly(FBlobFd, Start, FBlobBlock.data(), Length, FBlobPath, FBlobPath);
        if (FCipher)
            FCipher->DecodeBlob(reinterpret_cast<uchar*>(FBlobBlock.data()), Length);
        FBlobBlockAt = Start;
    }
    ALength = FBlobBlock.size();
    return reinterpret_cast<const uchar*>(FBlobBlock.constData());
}

QByteArray TPxReaderPrivate::BlobBytes(qint64 Start, qint64 Length) const
{
    if (FBlobBlockAt >= 0 && Start >= FBlobBlockAt && Start + Length <= FBlobBlockAt + FBlobBlock.size())
        return FBlobBlock.mid(qsizetype(Start - FBlobBlockAt), qsizetype(Length));
    if (FCipher) {
        // The whole pieces around the bytes; the size was cut to whole pieces.
        const qint64 From = Start & ~qint64(255);
        const qint64 To = std::min<qint64>((Start + Length + 255) & ~qint64(255), FBlobSize);
        QByteArray Pieces(qsizetype(To - From), Qt::Uninitialized);
        ReadExactly(FBlobFd, From, Pieces.data(), To - From, FBlobPath, FBlobPath);
        FCipher->DecodeBlob(reinterpret_cast<uchar*>(Pieces.data()), To - From);
        return Pieces.mid(qsizetype(Start - From), qsizetype(Length));
    }
    QByteArray Data(qsizetype(Length), Qt::Uninitialized);
    ReadExactly(FBlobFd, Start, Data.data(), Length, FBlobPath, FBlobPath);
    return Data;
}

QByteArray TPxReaderPrivate::BlobData(int Index, const uchar* Field) const
{
    const TPxField& F = FFields[Index];
    const int Leader = F.Size - 10;
    const uchar* Ptr = Field + Leader;
    const quint32 Offset = Le32(Ptr);
    const quint32 Length = Le32(Ptr + 4);
    const bool Graphic = F.Type == TPxFieldType::Graphic;
    if (Length == 0)
        return QByteArray();
    if (qint64(Length) <= Leader && !Graphic)
        return QByteArray(reinterpret_cast<const char*>(Field), Length);
    OpenBlobFile();
    const QString Name = FInfo.Fields[Index].Name;
    if (!FBlobFailure.isEmpty())
        throw EDatabaseError(FBlobFailure);
    if (FBlobFd < 0)
        throw EDatabaseError(QStringLiteral("%1: the blob file of field \"%2\" is missing")
                                 .arg(QDir::toNativeSeparators(FPath), Name));
    auto BlobCorrupt = [&](const QString& Fault) {
        throw EDatabaseError(QStringLiteral("%1 is corrupt: %2").arg(QDir::toNativeSeparators(FBlobPath), Fault));
    };
    const qint64 Block = Offset & ~quint32(0xFF);
    const int Slot = int(Offset & 0xFF);
    if (Block + 12 > FBlobSize)
        BlobCorrupt(QStringLiteral("a blob of field \"%1\" lies past the end of the file").arg(Name));
    qint64 Held = 0;
    const uchar* B = BlobBlock(Block, Held);
    qint64 DataStart = 0;
    if (Slot == 0xFF) {
        // A block of its own: type 2, then the chunk count, length, modification number.
        if (B[0] != 2)
            BlobCorrupt(QStringLiteral("a blob of field \"%1\" points to a block of type %2").arg(Name).arg(B[0]));
        DataStart = Block + 9;
    } else {
        // A shared block: type 3, a table of 64 five-byte entries at 12.
        if (B[0] != 3 || Slot >= 64)
            BlobCorrupt(QStringLiteral("a blob of field \"%1\" points to a block of type %2").arg(Name).arg(B[0]));
        if (12 + 5 * Slot + 5 > Held)
            BlobCorrupt(QStringLiteral("a blob of field \"%1\" lies past the end of the file").arg(Name));
        const uchar* E = B + 12 + 5 * Slot;
        if (qint64(Length) > qint64(E[1]) * 16)
            BlobCorrupt(QStringLiteral("a blob of field \"%1\" is longer than its slot").arg(Name));
        DataStart = Block + qint64(E[0]) * 16;
    }
    if (DataStart + qint64(Length) > FBlobSize)
        BlobCorrupt(QStringLiteral("a blob of field \"%1\" lies past the end of the file").arg(Name));
    // Graphics carry an 8-byte prefix of their own before the picture.
    const int Skip = (Graphic && Length >= 8) ? 8 : 0;
    return BlobBytes(DataStart + Skip, qint64(Length) - Skip);
}

bool TPxReaderPrivate::IsNull(int Index, const uchar* Record) const
{
    const TPxField& F = FFields[Index];
    const uchar* P = Record + F.Offset;
    switch (F.Type) {
    case TPxFieldType::Alpha:
        return P[0] == 0;
    case TPxFieldType::Memo:
    case TPxFieldType::Blob:
    case TPxFieldType::FmtMemo:
    case TPxFieldType::Ole:
    case TPxFieldType::Graphic:
        return Le32(P + F.Size - 6) == 0;
    default:
        return AllZero(P, F.Size);
    }
}

QVariant TPxReaderPrivate::Value(int Index, const uchar* Record) const
{
    if (IsNull(Index, Record))
        return QVariant();
    const TPxField& F = FFields[Index];
    const uchar* P = Record + F.Offset;
    switch (F.Type) {
    case TPxFieldType::Alpha:
        return FCodePage->Decode(reinterpret_cast<const char*>(P), F.Size);
    case TPxFieldType::Date:
        return QDate::fromJulianDay(DecodeInt32(P) + PxFormat::JulianOffset);
    case TPxFieldType::Short:
        return int(DecodeInt16(P));
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc:
        return int(DecodeInt32(P));
    case TPxFieldType::Money:
    case TPxFieldType::Number:
        return DecodeDouble(P);
    case TPxFieldType::Logical:
        return P[0] != 0x80;
    case TPxFieldType::Time: {
        const QTime T = QTime::fromMSecsSinceStartOfDay(DecodeInt32(P));
        return T.isValid() ? QVariant(T) : QVariant();
    }
    case TPxFieldType::Timestamp: {
        const double Ms = DecodeDouble(P);
        if (!std::isfinite(Ms) || std::fabs(Ms) > 1e17)
            return QVariant();
        const qint64 Total = qint64(std::llround(Ms));
        const qint64 Days = Total >= 0 ? Total / 86400000 : -((-Total + 86399999) / 86400000);
        const int Rest = int(Total - Days * 86400000);
        return QDateTime(QDate::fromJulianDay(Days + PxFormat::JulianOffset), QTime::fromMSecsSinceStartOfDay(Rest));
    }
    case TPxFieldType::Bcd:
        return DecodeBcd(P, F.Decimals);
    case TPxFieldType::Bytes:
        return QByteArray(reinterpret_cast<const char*>(P), F.Size);
    case TPxFieldType::Memo: {
        const QByteArray Data = BlobData(Index, P);
        return FCodePage->Decode(Data.constData(), Data.size());
    }
    case TPxFieldType::FmtMemo: {
        // A formatted memo is a structure of style runs: a 44-byte prefix that
        // starts with 7 and the length of the plain text (with its NUL), then
        // the text. What does not have that shape is taken as plain text.
        const QByteArray Data = BlobData(Index, P);
        const uchar* D = reinterpret_cast<const uchar*>(Data.constData());
        if (Data.size() >= 44 && Le32(D) == 7 && Le32(D + 4) <= quint32(Data.size() - 44))
            return FCodePage->Decode(Data.constData() + 44, qsizetype(Le32(D + 4)));
        return FCodePage->Decode(Data.constData(), Data.size());
    }
    case TPxFieldType::Blob:
    case TPxFieldType::Ole:
    case TPxFieldType::Graphic:
        return BlobData(Index, P);
    }
    return QVariant();
}

TPxReader::TPxReader(const QString& Path) : d(std::make_unique<TPxReaderPrivate>(Path))
{
    d->ReadFile(PxFormat::CommittedDbPath(Path));
    d->WalkChain();
}

TPxReader::~TPxReader() = default;

const TPxTableInfo& TPxReader::Info() const { return d->FInfo; }

void TPxReader::ForEachView(const std::function<bool(const TPxRecordView&)>& Sink)
{
    const int RecordSize = d->FInfo.RecordSize;
    for (int I = 0; I < d->FChain.size(); ++I) {
        const uchar* R = d->ChainBlock(I) + PxFormat::BlockHeader;
        for (int K = 0; K < d->FChainCount[I]; ++K, R += RecordSize)
            if (!Sink(TPxRecordView(d.get(), R)))
                return;
    }
}

TPxRecords TPxReader::RecordViews() const { return TPxRecords(d.get()); }

size_t TPxRecords::size() const { return d ? size_t(std::max<qint64>(0, d->FInfo.RecordCount)) : 0; }

TPxRecordView TPxRecords::operator[](size_t ARow) const { return TPxRecordView(d, d->RecordAt(qint64(ARow))); }

void TPxReader::ForEach(const std::function<bool(const TPxRecord&)>& Sink)
{
    TPxRecord Record;
    ForEachView([&](const TPxRecordView& View) {
        View.ToRecord(Record);
        return Sink(Record);
    });
}

QList<TPxRecord> TPxReader::ReadAll()
{
    QList<TPxRecord> All;
    All.reserve(d->FInfo.RecordCount);
    ForEachView([&](const TPxRecordView& View) {
        TPxRecord Record;
        View.ToRecord(Record);
        All.append(std::move(Record));
        return true;
    });
    return All;
}

int TPxRecordView::FieldCount() const { return int(d->FFields.size()); }
bool TPxRecordView::IsNull(int Index) const { return d->IsNull(Index, FRecord); }
QVariant TPxRecordView::Value(int Index) const { return d->Value(Index, FRecord); }
const uchar* TPxRecordView::Raw(int Index) const { return FRecord + d->FFields[Index].Offset; }

qint32 TPxRecordView::AsInt(int Index) const
{
    const TPxField& F = d->FFields[Index];
    const uchar* P = FRecord + F.Offset;
    if (F.Type == TPxFieldType::Short)
        return (P[0] | P[1]) ? DecodeInt16(P) : 0;
    if (F.Size == 4 && F.Type != TPxFieldType::Alpha && F.Type != TPxFieldType::Bytes)
        return AllZero(P, 4) ? 0 : DecodeInt32(P);
    return d->Value(Index, FRecord).toInt();
}

double TPxRecordView::AsDouble(int Index) const
{
    const TPxField& F = d->FFields[Index];
    const uchar* P = FRecord + F.Offset;
    switch (F.Type) {
    case TPxFieldType::Money:
    case TPxFieldType::Number:
        return AllZero(P, 8) ? 0.0 : DecodeDouble(P);
    case TPxFieldType::Short:
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc:
        return AsInt(Index);
    case TPxFieldType::Bcd:
        return AllZero(P, 17) ? 0.0 : DecodeBcd(P, F.Decimals);
    default:
        return d->Value(Index, FRecord).toDouble();
    }
}

QString TPxRecordView::AsString(int Index) const
{
    const TPxField& F = d->FFields[Index];
    if (F.Type == TPxFieldType::Alpha)
        return d->FCodePage->Decode(reinterpret_cast<const char*>(FRecord + F.Offset), F.Size);
    return d->Value(Index, FRecord).toString();
}

bool TPxRecordView::AsUtf8(int Index, std::string& Out) const
{
    const TPxField& F = d->FFields[Index];
    return F.Type == TPxFieldType::Alpha
           && d->FCodePage->DecodeUtf8(reinterpret_cast<const char*>(FRecord + F.Offset), F.Size, Out);
}

QDate TPxRecordView::AsDate(int Index) const
{
    const TPxField& F = d->FFields[Index];
    const uchar* P = FRecord + F.Offset;
    if (F.Type == TPxFieldType::Date)
        return AllZero(P, 4) ? QDate() : QDate::fromJulianDay(DecodeInt32(P) + PxFormat::JulianOffset);
    return d->Value(Index, FRecord).toDate();
}

QTime TPxRecordView::AsTime(int Index) const
{
    const TPxField& F = d->FFields[Index];
    const uchar* P = FRecord + F.Offset;
    if (F.Type == TPxFieldType::Time)
        return AllZero(P, 4) ? QTime() : QTime::fromMSecsSinceStartOfDay(DecodeInt32(P));
    return d->Value(Index, FRecord).toTime();
}

QDateTime TPxRecordView::AsDateTime(int Index) const { return d->Value(Index, FRecord).toDateTime(); }

bool TPxRecordView::AsBool(int Index) const
{
    const TPxField& F = d->FFields[Index];
    if (F.Type == TPxFieldType::Logical) {
        const uchar B = FRecord[F.Offset];
        return B != 0 && B != 0x80;
    }
    return d->Value(Index, FRecord).toBool();
}

QByteArray TPxRecordView::AsBytes(int Index) const
{
    const TPxField& F = d->FFields[Index];
    switch (F.Type) {
    case TPxFieldType::Memo:
    case TPxFieldType::Blob:
    case TPxFieldType::FmtMemo:
    case TPxFieldType::Ole:
    case TPxFieldType::Graphic:
        return d->BlobData(Index, FRecord + F.Offset);
    default:
        return QByteArray(reinterpret_cast<const char*>(FRecord + F.Offset), F.Size);
    }
}

void TPxRecordView::ToRecord(TPxRecord& Record) const
{
    const int N = FieldCount();
    if (Record.size() != N)
        Record.resize(N);
    for (int I = 0; I < N; ++I)
        Record[I] = d->Value(I, FRecord);
}

QString PxFindFile(const QString& Dir, const QString& Name)
{
    const QDir D(Dir);
    if (Name.isEmpty() || !D.exists())
        return QString();
    const QString Exact = D.filePath(Name);
    if (QFileInfo(Exact).isFile())
        return Exact;
    const QStringList Entries = D.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& E : Entries)
        if (E.compare(Name, Qt::CaseInsensitive) == 0)
            return D.filePath(E);
    return QString();
}

TPxRecord PxStoredRecord(const TPxTableInfo& Info, const TPxRecord& Record)
{
    TPxRecord Stored = Record;
    std::unique_ptr<TPxCodePage> CodePage;
    for (int I = 0; I < Info.Fields.size() && I < Stored.size(); ++I) {
        const TPxFieldDef& F = Info.Fields[I];
        const QVariant& Value = Stored[I];
        if ((F.Type != TPxFieldType::Alpha && F.Type != TPxFieldType::Memo && F.Type != TPxFieldType::FmtMemo)
            || Value.isNull() || !Value.isValid())
            continue;
        if (!CodePage)
            CodePage = std::make_unique<TPxCodePage>(Info.CodePage > 0 ? Info.CodePage : 1252);
        QByteArray Bytes = CodePage->Encode(Value.toString());
        if (F.Type == TPxFieldType::Alpha)
            Bytes.truncate(F.Size);
        const QString Text = CodePage->Decode(Bytes.constData(), Bytes.size());
        Stored[I] = Text.isEmpty() ? QVariant() : QVariant(Text);
    }
    return Stored;
}
