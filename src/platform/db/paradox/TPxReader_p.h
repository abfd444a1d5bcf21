#pragma once
// Inside of TPxReader: the table's bytes (a small table's read into memory at
// once, a large one's a window at a time), the checked header, the block
// chain and the decoding of one field. Also used by the writer for the
// shared layout constants.
#include "platform/db/paradox/TParadox.h"
#include "platform/db/paradox/TPxCipher_p.h"
#include "platform/db/paradox/TPxCodePage_p.h"
#include "platform/db/paradox/TPxPendingWrite_p.h"

#include <QVector>

#include <memory>
#include <vector>

namespace PxFormat {
// File version byte at 0x39 to the version as TPxTableInfo gives it.
int VersionFromId(int Id);
// Bytes a field takes in the record, from its type and its header size byte;
// 0 for an unknown type.
int RecordBytes(TPxFieldType Type, int HeaderSize);
// Days between 0001-01-01 (day 1 of a Paradox date) and the Julian day 0.
constexpr qint64 JulianOffset = 1721425;
constexpr int BlockHeader = 6;    // next, previous, add-data size
constexpr int MbChunk = 4096;      // unit of the .MB file
// The pending writes of a table with a .MB file: see TPxPendingWrite_p.h.
} // namespace PxFormat

// Room for a table's bytes. A large one comes straight from the system, in
// large pages where it can, so that reading it in costs few page faults.
class TPxBytes {
public:
    TPxBytes() = default;
    ~TPxBytes();
    TPxBytes(const TPxBytes&) = delete;
    TPxBytes& operator=(const TPxBytes&) = delete;
    // Room for Size bytes (what was there is gone); false when there is no
    // memory for them.
    bool Allocate(qint64 Size);
    uchar* Data() const { return FData; }

private:
    void Release();
    uchar* FData = nullptr;
    qint64 FSize = 0;
    bool FMapped = false;
};

struct TPxField {
    TPxFieldType Type;
    int Offset; // in the record
    int Size;   // bytes in the record
    int Decimals; // BCD only
};

// Consecutive blocks of the chain of a large table, read together.
struct TPxWindow {
    int First = -1;                   // the first chain index held; -1: none
    int Count = 0;
    quint64 Used = 0;                 // when last asked for
    std::vector<uchar> Bytes;
    std::vector<const uchar*> Blocks; // of each chain index held, in Bytes
};

class TPxReaderPrivate {
public:
    explicit TPxReaderPrivate(const QString& APath);
    ~TPxReaderPrivate();
    TPxReaderPrivate(const TPxReaderPrivate&) = delete;
    TPxReaderPrivate& operator=(const TPxReaderPrivate&) = delete;

    [[noreturn]] void Corrupt(const QString& Fault) const;
    // Reads the table file (only a regular one, never waiting on it): the
    // header first, then as much of the rest as a block chain can reach.
    void ReadFile(const QString& AFilePath);
    void ReadHeader();
    void WalkChain();
    void OpenBlobFile() const;
    // Length bytes of the .MB file at Start (inside the size it had when
    // opened); raises when the file has shrunk since.
    QByteArray BlobBytes(qint64 Start, qint64 Length) const;
    // The .MB block at Start, up to MbChunk bytes (fewer at the end of the
    // file), kept until another block is asked for; ALength its bytes.
    const uchar* BlobBlock(qint64 Start, qint64& ALength) const;
    QByteArray BlobData(int Index, const uchar* Field) const;

    QVariant Value(int Index, const uchar* Record) const;
    bool IsNull(int Index, const uchar* Record) const;

    // The 6 header bytes of data block Block (1-based) as read at the open.
    const uchar* BlockHead(int Block) const;
    // The bytes of the block at AChain (an index into FChain); a large
    // table's are read into a window as they are asked for, and stay valid
    // until another window is read. Raises when the file has changed since.
    const uchar* ChainBlock(int AChain) const;
    const uchar* RecordAt(qint64 ARow) const;
    // AWhole: as many blocks as a window holds; else the one block asked for.
    void ReadWindow(TPxWindow& AWindow, int AChain, bool AWhole) const;

    QString FPath;
    TPxBytes FBuffer;          // the file's bytes, read at once (a small table)
    const uchar* FData = nullptr;
    qint64 FSize = 0;          // bytes of the file read (in FBuffer, when it holds them)
    // A large table is read a few blocks at a time through its file, kept
    // open; what the open saw is checked at every read.
    int FFd = -1;
    qint64 FFileSize = 0;
    qint64 FFileModified = 0;  // nanoseconds
    QByteArray FHeaderBytes;   // the header, where FData points then
    std::vector<uchar> FBlockHeads; // every block's header, 6 bytes each
    mutable std::vector<TPxWindow> FWindows;
    mutable quint64 FWindowUse = 0;
    mutable int FWindowEnd = 0; // the chain index after the last window read
    TPxTableInfo FInfo;
    QVector<TPxField> FFields;
    int FHeaderSize = 0;
    QVector<quint16> FChain;     // data blocks in chain order
    QVector<quint16> FChainCount; // records in each of them
    std::vector<qint64> FChainFirst; // the first record of each of them
    mutable int FLastChain = 0;      // where the last record was found
    // That chain index's block, while no window has been read since; null
    // when it is to be looked for again.
    mutable const uchar* FLastBlock = nullptr;
    std::unique_ptr<TPxCodePage> FCodePage;
    // A protected table's blocks are decoded in FBuffer as they are read,
    // the .MB file's likewise; null for a plain table.
    std::unique_ptr<TPxCipher> FCipher;

    // The .MB file, opened on the first blob that needs it and read a block
    // at a time, never past the size it had when opened.
    mutable bool FBlobTried = false;
    mutable QString FBlobPath;      // empty when there is none
    mutable QString FBlobFailure;   // why it cannot be read, when it cannot
    mutable int FBlobFd = -1;
    mutable qint64 FBlobSize = 0;
    mutable QByteArray FBlobBlock;  // the block last read
    mutable qint64 FBlobBlockAt = -1;
};
