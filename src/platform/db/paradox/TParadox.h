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
// Reading decodes text faithfully from the table's code page (437 for 3.x
// tables, which name none); a formatted memo gives its plain text. Writing
// encodes into Info.CodePage; Romanian s and t with comma below are written
// as the cedilla letters of the old code pages (so read back as ş, ţ).
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    int FileVersion = 70;      // 30, 35, 40, 50, 70; written as 40, 50 or (anything else) 70
    int CodePage = 1252;       // from the header
    QString SortOrder;         // language driver name from the header, when it has one; "ascii" written when empty
    int KeyFieldCount = 0;     // leading fields that form the primary key; 0 when unkeyed
    qint64 RecordCount = 0;    // the records in the block chain
    int RecordSize = 0;        // bytes
    int BlockSize = 2048;      // bytes
    qint64 NextAutoInc = 1;    // next value for an autoincrement field; past 2147483647 when they are exhausted
    // The code a password-protected table's blocks (and its .MB file's) are
    // scrambled with, from the header; 0 for a plain table. Reading needs
    // nothing more; writing with it keeps the table protected.
    quint32 Encryption = 0;
    QList<TPxFieldDef> Fields;
};

using TPxRecord = QVariantList;

// Finds a file in a directory whatever the case of its name ("Firm.DB" finds
// FIRM.DB). Returns the full path of the existing file, or an empty string.
QString PxFindFile(const QString& Dir, const QString& Name);

class TPxReaderPrivate;

// One record of a table as the reader sees it: the raw bytes of the record
// and the means to decode each field without building a whole TPxRecord.
// Valid only inside the Sink call that received it (the bytes belong to the
// reader). Index is the field's position, 0-based. Blob values read the .MB
// file and may raise EDatabaseError like the reader itself.
class TPxRecordView {
public:
    int FieldCount() const;
    bool IsNull(int Index) const;
    QVariant Value(int Index) const;
    // Typed getters; each returns the empty value of its type for a null
    // field and is meant for fields of the matching kind (AsInt for S, I, +;
    // AsDouble for $, N, #, also S, I, +; AsString for A, M, F; AsDate for D;
    // AsTime for T; AsDateTime for @; AsBool for L; AsBytes for every field).
    qint32 AsInt(int Index) const;
    double AsDouble(int Index) const;
    QString AsString(int Index) const;
    // AsString of an A field as UTF-8 into Out (its buffer reused); false
    // (Out untouched) for other fields and multi-byte code pages.
    bool AsUtf8(int Index, std::string& Out) const;
    QDate AsDate(int Index) const;
    QTime AsTime(int Index) const;
    QDateTime AsDateTime(int Index) const;
    bool AsBool(int Index) const;
    QByteArray AsBytes(int Index) const;
    // The field's bytes inside the record, as stored (Size bytes).
    const uchar* Raw(int Index) const;
    // Fills Record (resized to FieldCount) with the values of every field.
    void ToRecord(TPxRecord& Record) const;

private:
    friend class TPxReader;
    friend class TPxReaderPrivate;
    friend class TPxRecords;
    TPxRecordView(const TPxReaderPrivate* AReader, const uchar* ARecord) : d(AReader), FRecord(ARecord) {}
    const TPxReaderPrivate* d;
    const uchar* FRecord; // RecordSize bytes
};

// The records of a reader, by their place in the chain (0-based), as a
// vector of views would give them. A view is valid until the next one is
// asked for: a large table is read a few blocks at a time, and a record
// asked for after its file has changed raises EDatabaseError "<path>
// changed while it was read".
class TPxRecords {
public:
    TPxRecords() = default;
    size_t size() const;
    TPxRecordView operator[](size_t ARow) const;

private:
    friend class TPxReader;
    explicit TPxRecords(const TPxReaderPrivate* AReader) : d(AReader) {}
    const TPxReaderPrivate* d = nullptr;
};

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
    // Calls Sink for every record with a view of its bytes: no value is
    // decoded unless asked for, and nothing is allocated per record.
    void ForEachView(const std::function<bool(const TPxRecordView&)>& Sink);
    // Every record in chain order, for reading at one's own pace (while the
    // reader lives).
    TPxRecords RecordViews() const;

private:
    std::unique_ptr<TPxReaderPrivate> d;
};

// Record as a reader gives it back once PxWriteTable has written it with
// Info: each text (A, M, F) through the code page the writer uses, Romanian
// s and t with comma below as the cedilla letters and any other character
// the page lacks as '?', an alpha value cut to its field's bytes, an empty
// text an empty field. The other values are left as they are.
TPxRecord PxStoredRecord(const TPxTableInfo& Info, const TPxRecord& Record);

// Writes a whole table (file version 7.0 unless Info.FileVersion says 4.0 or
// 5.0), its blocks scrambled with Info.Encryption when that is not 0. Writable field types: A (Size 1..255), D, S, I, + (autoincrement:
// a null value gets the next number), $, N, L, T, @, M and F (Size 11..250:
// 10 + the bytes kept in the record), B, G and O (Size 10..250), Y (1..255)
// and # (Size = the decimals, 0..32). A keyed table (KeyFieldCount > 0) is written in key order
// and a duplicate key raises EDatabaseError ("key violation"); no .PX index
// is written (a stale one beside the table is removed). Faults of the
// definition or of a value (unknown type, bad size, a value that does not
// convert) raise EDatabaseError and leave the old files untouched.
//
// Both the .DB file and, when a field needs it, the .MB file go to a
// temporary file renamed over the old one. Records are in
// field order with the value types above. Info.RecordSize, the block layout
// and the record count are computed; Fields, KeyFieldCount, CodePage,
// FileVersion and Encryption are taken from Info.
void PxWriteTable(const QString& Path, const TPxTableInfo& Info, const QList<TPxRecord>& Records);
