#pragma once
// The Paradox table codec: reads .DB files (file versions 3.0 to 7.x, keyed
// and unkeyed, blobs in the record or in the .MB file) and writes the tables
// the add-on creates. Every fault of a file raises EDatabaseError naming the
// file and the fault; nothing here crashes, hangs or loops on a bad file.
//
// Values travel as QVariant, one per field, a null QVariant for an empty
// field:
//   A alpha          QString (decoded from the header's code page)
//   D date           QDate
//   S short, I long, + autoincrement   int
//   $ money, N number, # BCD           double
//   L logical        bool
//   M memo, F formatted memo           QString
//   B binary, G graphic, O OLE, Y bytes   QByteArray
//   T time           QTime
//   @ timestamp      QDateTime
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

enum class TPxFieldType : quint8 {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Money = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FmtMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

struct TPxFieldDef {
    QString Name;
    TPxFieldType Type = TPxFieldType::Alpha;
    // As in the header: the bytes the field takes in the record (for alpha
    // the characters; for blobs the part kept in the record, 10 + n; for BCD
    // the digits after the point).
    int Size = 0;
};

struct TPxTableInfo {
    int FileVersion = 70;      // 30, 35, 40, 50, 70
    int CodePage = 1252;       // from the header
    QString SortOrder;         // language driver name from the header, when it has one
    int KeyFieldCount = 0;     // leading fields that form the primary key; 0 when unkeyed
    qint64 RecordCount = 0;
    int RecordSize = 0;        // bytes
    int BlockSize = 2048;      // bytes
    qint32 NextAutoInc = 1;    // next value for an autoincrement field
    QList<TPxFieldDef> Fields;
};

using TPxRecord = QVariantList;

// Finds a file in a directory whatever the case of its name ("Firm.DB" finds
// FIRM.DB). Returns the full path of the existing file, or an empty string.
QString PxFindFile(const QString& Dir, const QString& Name);

class TPxReaderPrivate;

// Reads one table. The constructor reads and checks the header; the records
// are read on demand, in the order of the data block chain.
class TPxReader {
public:
    explicit TPxReader(const QString& Path);
    ~TPxReader();
    TPxReader(const TPxReader&) = delete;
    TPxReader& operator=(const TPxReader&) = delete;

    const TPxTableInfo& Info() const;
    // Calls Sink for every record; Sink returns false to stop early.
    void ForEach(const std::function<bool(const TPxRecord&)>& Sink);
    QList<TPxRecord> ReadAll();

private:
    std::unique_ptr<TPxReaderPrivate> d;
};

// Writes a whole table (the .DB file and, when a field needs it, the .MB
// file), each to a temporary file renamed over the old one. Records are in
// field order with the value types above. Info.RecordSize, the block layout
// and the record count are computed; Fields, KeyFieldCount, CodePage and
// FileVersion are taken from Info.
void PxWriteTable(const QString& Path, const TPxTableInfo& Info, const QList<TPxRecord>& Records);
