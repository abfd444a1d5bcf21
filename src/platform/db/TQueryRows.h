#pragma once
// TQueryRows: the records a query has fetched, held compactly. Rows are kept
// in blocks; a block holds its rows' values as one byte buffer (a kind byte,
// then the value: texts of Latin-1 characters a byte each, other texts as
// UTF-16, numbers, dates and times in their bytes), and a value is made
// again as it is read, the same as the one stored (its type, its null-ness,
// its content). Values of other kinds (date-times,
// long texts and blobs, typed nulls) are kept as they came, beside the
// bytes. Blocks are never moved once made, so a long result grows without
// copying what it has.
#include <QVariant>

#include <string>
#include <vector>

class TQueryRows {
public:
    // Rows made on any thread, then handed to Append.
    class TBlock {
    public:
        int RowCount() const { return int(FRowStart.size()); }
        // Appends one row of AColumns values.
        void AddRow(const QVariant* AValues, int AColumns);
        // Appends one row value by value: StartRow, then each value by
        // AddValue or, for a text of ASCII characters alone, by AddAscii
        // from its bytes (as AddValue adds the same text as a QString).
        void StartRow() { FRowStart.push_back(quint32(FBytes.size())); }
        void AddValue(const QVariant& AValue) { Add(AValue); }
        void AddAscii(const char* AText, size_t ALength);
        // True once the block holds as many rows or bytes as a block made
        // from a batch of values takes.
        bool Full() const;
        // Bytes of values held in the buffer (a block is closed past a size).
        size_t Bytes() const { return FBytes.size(); }
        // Where the values of ARow start, and the value at P.
        const char* Row(int ARow) const;
        QVariant Decode(const char* P) const;
        // Gives back the room grown for rows to come.
        void Close();

    private:
        void Add(const QVariant& AValue);
        std::string FBytes;
        std::vector<quint32> FRowStart; // of each row in FBytes
        std::vector<QVariant> FOthers;  // values not in the buffer, in order
    };

    // The rows of AValues (AColumns values each) in as many blocks as their
    // size asks, appended to ABlocks.
    static void MakeBlocks(const std::vector<QVariant>& AValues, int AColumns, std::vector<TBlock>& ABlocks);
    // About the bytes a value holds in memory, as the records' share of a
    // statement's memory limit counts it.
    static qint64 HeldBytes(const QVariant& AValue);

    int Count() const { return FCount; }
    void Append(TBlock&& ABlock);
    // Appends one row to the last block, starting a new one every
    // ARowsPerBlock rows.
    void AddRow(const QVariant* AValues, int AColumns, int ARowsPerBlock);
    // The value at ARow (0 to Count - 1) and AColumn (within the row). The
    // values of the row last read are kept: a record's fields are mostly
    // read more than once while it is current.
    QVariant Value(int ARow, int AColumn) const;
    void Clear();

private:
    std::vector<TBlock> FBlocks;
    std::vector<int> FFirst;     // the first row of each block
    mutable size_t FLast = 0;    // the block of the last value read
    int FCount = 0;
    // The row last read: where its values start (FKnown of them found so
    // far) and those made (FMadeAt[c] == FRow), by column.
    mutable int FRow = -1;
    mutable size_t FKnown = 0;
    mutable std::vector<const char*> FAt;
    mutable std::vector<QVariant> FValues;
    mutable std::vector<int> FMadeAt;
    // Texts made lately, a few slots a column: a column's texts often
    // repeat (a county, a town), and a text found here is handed again
    // rather than made again.
    struct TRecentText {
        quint64 Hash = 0;
        QString Text;
    };
    static constexpr size_t RecentSlots = 64;
    mutable std::vector<TRecentText> FRecent;
    QVariant RecentText(size_t AColumn, const TBlock& ABlock, const char* AValue) const;
};
