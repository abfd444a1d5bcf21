#pragma once
// Inside of TPxReader: the mapped file, the checked header, the block chain
// and the decoding of one field. Also used by the writer for the shared
// layout constants.
#include "platform/db/paradox/TParadox.h"
#include "platform/db/paradox/TPxCodePage_p.h"
#include "platform/db/paradox/TPxPendingWrite_p.h"

#include <QFile>
#include <QVector>

#include <memory>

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

struct TPxField {
    TPxFieldType Type;
    int Offset; // in the record
    int Size;   // bytes in the record
    int Decimals; // BCD only
};

class TPxReaderPrivate {
public:
    explicit TPxReaderPrivate(const QString& APath);

    [[noreturn]] void Corrupt(const QString& Fault) const;
    void ReadHeader();
    void WalkChain();
    void OpenBlobFile() const;
    QByteArray BlobData(int Index, const uchar* Field) const;

    QVariant Value(int Index, const uchar* Record) const;
    bool IsNull(int Index, const uchar* Record) const;

    QString FPath;
    QFile FFile;
    QByteArray FBuffer;        // the file when it cannot be mapped
    const uchar* FData = nullptr;
    qint64 FSize = 0;
    TPxTableInfo FInfo;
    QVector<TPxField> FFields;
    int FHeaderSize = 0;
    QVector<quint16> FChain;     // data blocks in chain order
    QVector<quint16> FChainCount; // records in each of them
    std::unique_ptr<TPxCodePage> FCodePage;

    // The .MB file, opened on the first blob that needs it.
    mutable bool FBlobTried = false;
    mutable std::unique_ptr<QFile> FBlobFile;
    mutable const uchar* FBlobData = nullptr;
    mutable qint64 FBlobSize = 0;
    mutable QByteArray FBlobBuffer;
};
