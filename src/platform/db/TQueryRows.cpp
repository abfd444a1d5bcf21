/*
 * Packs rows of QVariants into byte buffers and makes single values again on demand. Rows enter a
 * block through AddRow, or MakeBlocks for a flat batch, and FFirst records the number of each
 * block's first row. Reading goes the other way: Value finds the block, steps over the earlier
 * columns with Skip, then makes the value through RecentText and Decode. Add, Skip and Decode must
 * agree on the layout of each kind, since only the start of a row is stored, not of its values.
 * Value changes its caches although it is const, so two threads must not read one object at once.
 */
#include "platform/db/TQueryRows.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// What a value is in the buffer; each kind's bytes follow its byte.
enum TKind : char {
    kNull,      // an invalid value: nothing follows
    kOther,     // kept beside the buffer: its index (a length) follows
    kFalse,
    kTrue,
    kInt,       // 4 bytes
    kLongLong,  // 8 bytes
    kDouble,    // 8 bytes
    kDate,      // the Julian day, 4 bytes
    kTime,      // milliseconds since midnight, 4 bytes
    kLatin1,    // a text of characters below 256: its length, then a byte each
    kUtf16,     // any other text: its length in characters, then the UTF-16
    kBytes,     // a byte array: its length, then the bytes
};

// Texts and byte arrays longer than this are kept as they came: they are
// shared then, not copied.
constexpr qsizetype LongValue = 4096;
// A block is closed once its buffer is past this (its offsets are 32 bits).
constexpr size_t BlockBytes = size_t(1) << 28;
// Rows a block made from a batch of values holds at most.
constexpr int RowsPerBlock = 2048;

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 is written as AC
// 02, and a length below 128 takes one byte.
void PutLength(std::string& AOut, size_t ALength)
{
    while (ALength >= 0x80) {
        AOut.push_back(char((ALength & 0x7F) | 0x80));
        ALength >>= 7;
    }
    AOut.push_back(char(ALength));
}

// Leaves AIn on the first byte after the length. There is no end to check against, so AIn must
// stand on something PutLength wrote. AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
size_t GetLength(const char*& AIn)
{
    size_t Length = 0;
    for (int Shift = 0;; Shift += 7) {
        const auto B = static_cast<unsigned char>(*AIn++);
        Length |= size_t(B & 0x7F) << Shift;
        if (!(B & 0x80))
            return Length;
    }
}

template <class T>
void PutFixed(std::string& AOut, T AValue)
{
    AOut.append(reinterpret_cast<const char*>(&AValue), sizeof(T));
}

template <class T>
T GetFixed(const char* AIn)
{
    T Value;
    // Values lie at arbitrary offsets in the buffer, so the bytes are copied out; reading through
    // a cast pointer could be misaligned.
    std::memcpy(&Value, AIn, sizeof(T));
    return Value;
}

// True when every character of AText is below 256.
bool IsLatin1(const QString& AText)
{
    const char16_t* P = reinterpret_cast<const char16_t*>(AText.constData());
    const char16_t* End = P + AText.size();
    // Gathers the bits of the whole text: one character of 256 or more leaves a bit above the low
    // byte. An empty text gives 0 and so counts as Latin-1.
    char16_t Any = 0;
    for (; P != End; ++P)
        Any |= *P;
    return Any < 0x100;
}

// Steps past the value at AIn.
void Skip(const char*& AIn)
{
    switch (*AIn++) {
    case kOther:
        GetLength(AIn);
        break;
    case kInt:
    case kDate:
    case kTime:
        AIn += 4;
        break;
    case kLongLong:
    case kDouble:
        AIn += 8;
        break;
    case kLatin1:
    case kBytes: {
        const size_t Length = GetLength(AIn);
        AIn += Length;
        break;
    }
    case kUtf16: {
        const size_t Length = GetLength(AIn);
        // The stored length counts characters, and each takes two bytes.
        AIn += Length * 2;
        break;
    }
    // Nulls and booleans are their kind byte alone, already passed.
    default:
        break;
    }
}

} // namespace

void TQueryRows::TBlock::Add(const QVariant& AValue)
{
    if (!AValue.isValid()) {
        FBytes.push_back(kNull);
        return;
    }
    // A null that has a type goes to the kOther path below, because kNull would lose the type.
    if (!AValue.isNull()) {
        switch (AValue.typeId()) {
        case QMetaType::Bool:
            FBytes.push_back(AValue.toBool() ? kTrue : kFalse);
            return;
        case QMetaType::Int:
            FBytes.push_back(kInt);
            PutFixed(FBytes, qint32(AValue.toInt()));
            return;
        case QMetaType::LongLong:
            FBytes.push_back(kLongLong);
            PutFixed(FBytes, AValue.toLongLong());
            return;
        case QMetaType::Double:
            FBytes.push_back(kDouble);
            PutFixed(FBytes, AValue.toDouble());
            return;
        case QMetaType::QDate: {
            const QDate D = AValue.toDate();
            // Qt's Julian day has 64 bits and the buffer keeps 32; a date outside that range, or
            // an invalid one, is kept as a whole variant.
            if (D.isValid() && D.toJulianDay() >= INT32_MIN && D.toJulianDay() <= INT32_MAX) {
                FBytes.push_back(kDate);
                PutFixed(FBytes, qint32(D.toJulianDay()));
                return;
            }
            break;
        }
        case QMetaType::QTime: {
            const QTime T = AValue.toTime();
            if (T.isValid()) {
                FBytes.push_back(kTime);
                PutFixed(FBytes, qint32(T.msecsSinceStartOfDay()));
                return;
            }
            break;
        }
        case QMetaType::QString: {
            const QString& S = *static_cast<const QString*>(AValue.constData());
            // A null text is kept whole, since a length alone could not tell it from an empty one.
            // A text of exactly 4096 characters still goes into the buffer.
            if (S.isNull() || S.size() > LongValue)
                break;
            const size_t Length = size_t(S.size());
            const char16_t* From = reinterpret_cast<const char16_t*>(S.constData());
            if (IsLatin1(S)) {
                FBytes.push_back(kLatin1);
                PutLength(FBytes, Length);
                const size_t At = FBytes.size();
                FBytes.resize(At + Length);
                char* To = FBytes.data() + At;
                for (size_t I = 0; I < Length; ++I)
                    To[I] = char(From[I]);
                return;
            }
            FBytes.push_back(kUtf16);
            PutLength(FBytes, Length);
            FBytes.append(reinterpret_cast<const char*>(From), Length * 2);
            return;
        }
        case QMetaType::QByteArray: {
            const QByteArray& B = *static_cast<const QByteArray*>(AValue.constData());
            if (B.isNull() || B.size() > LongValue)
                break;
            FBytes.push_back(kBytes);
            PutLength(FBytes, size_t(B.size()));
            FBytes.append(B.constData(), size_t(B.size()));
            return;
        }
        default:
            break;
        }
    }
    FBytes.push_back(kOther);
    // The index is the count before the push, so it must be written first: the first such value of
    // a block gets 0.
    PutLength(FBytes, FOthers.size());
    FOthers.push_back(AValue);
}

// The caller starts the row first. The bytes are read back as Latin-1, so UTF-8 sequences beyond
// ASCII would come back as several characters each.
void TQueryRows::TBlock::AddAscii(const char* AText, size_t ALength)
{
    if (ALength > size_t(LongValue)) {
        Add(QVariant(QString::fromLatin1(AText, qsizetype(ALength))));
        return;
    }
    FBytes.push_back(kLatin1);
    PutLength(FBytes, ALength);
    FBytes.append(AText, ALength);
}

// Asked before a row is added, so the last row may carry a block past BlockBytes. The limit of
// 2^28 leaves ample room below the 32 bits of a row's start.
bool TQueryRows::TBlock::Full() const { return RowCount() >= RowsPerBlock || Bytes() >= BlockBytes; }

// Counts the variant and its text or bytes unpacked: a text of 1000 characters adds 2000 bytes
// even where the buffer holds it in 1000. Other types count as the variant alone.
qint64 TQueryRows::HeldBytes(const QVariant& AValue)
{
    qint64 Bytes = qint64(sizeof(QVariant));
    if (AValue.typeId() == QMetaType::QString)
        Bytes += qint64(static_cast<const QString*>(AValue.constData())->size()) * 2;
    else if (AValue.typeId() == QMetaType::QByteArray)
        Bytes += qint64(static_cast<const QByteArray*>(AValue.constData())->size());
    return Bytes;
}

void TQueryRows::TBlock::Close()
{
    FBytes.shrink_to_fit();
    FRowStart.shrink_to_fit();
    FOthers.shrink_to_fit();
}

void TQueryRows::TBlock::AddRow(const QVariant* AValues, int AColumns)
{
    // Taken before the values are added, while the buffer's size is still the place where the row
    // will begin.
    FRowStart.push_back(quint32(FBytes.size()));
    for (int C = 0; C < AColumns; ++C)
        Add(AValues[C]);
}

const char* TQueryRows::TBlock::Row(int ARow) const { return FBytes.data() + FRowStart[size_t(ARow)]; }

QVariant TQueryRows::TBlock::Decode(const char* P) const
{
    switch (*P++) {
    case kOther:
        return FOthers[GetLength(P)];
    case kFalse:
        return QVariant(false);
    case kTrue:
        return QVariant(true);
    case kInt:
        return QVariant(int(GetFixed<qint32>(P)));
    case kLongLong:
        return QVariant(GetFixed<qint64>(P));
    case kDouble:
        return QVariant(GetFixed<double>(P));
    case kDate:
        return QVariant(QDate::fromJulianDay(GetFixed<qint32>(P)));
    case kTime:
        return QVariant(QTime::fromMSecsSinceStartOfDay(GetFixed<qint32>(P)));
    case kLatin1: {
        const size_t Length = GetLength(P);
        return QVariant(Length ? QString::fromLatin1(P, qsizetype(Length)) : QString(QLatin1String("")));
    }
    case kUtf16: {
        const size_t Length = GetLength(P);
        // The length is never zero here, because Add stores an empty text as kLatin1. The copy
        // fills every character left uninitialized.
        QString S(qsizetype(Length), Qt::Uninitialized);
        std::memcpy(S.data(), P, Length * 2);
        return QVariant(S);
    }
    case kBytes: {
        const size_t Length = GetLength(P);
        return QVariant(QByteArray(P, qsizetype(Length)));
    }
    default:
        return {};
    }
}

void TQueryRows::MakeBlocks(const std::vector<QVariant>& AValues, int AColumns, std::vector<TBlock>& ABlocks)
{
    // A step of zero columns would never end the loop below.
    if (AColumns <= 0)
        return;
    TBlock Block;
    // Values left over at the end, too few for a row, are ignored: 10 values in 4 columns make 2
    // rows. With small values, 5000 rows become blocks of 2048, 2048 and 904.
    for (size_t At = 0; At + size_t(AColumns) <= AValues.size(); At += size_t(AColumns)) {
        if (Block.Full()) {
            Block.Close();
            ABlocks.push_back(std::exchange(Block, TBlock()));
        }
        Block.AddRow(AValues.data() + At, AColumns);
    }
    if (Block.RowCount() > 0) {
        Block.Close();
        ABlocks.push_back(std::move(Block));
    }
}

void TQueryRows::Append(TBlock&& ABlock)
{
    // An empty block would put the same first row in FFirst twice; the search in Value relies on
    // rising numbers.
    if (ABlock.RowCount() == 0)
        return;
    // The count before this block is its first row's number: blocks of 2048 and 100 rows get 0 and
    // 2048, and FCount ends at 2148.
    FFirst.push_back(FCount);
    FCount += ABlock.RowCount();
    FBlocks.push_back(std::move(ABlock));
}

void TQueryRows::AddRow(const QVariant* AValues, int AColumns, int ARowsPerBlock)
{
    if (FBlocks.empty() || FBlocks.back().RowCount() >= ARowsPerBlock || FBlocks.back().Bytes() >= BlockBytes) {
        // The block before takes no more rows from here, so its spare room is given back.
        if (!FBlocks.empty())
            FBlocks.back().Close();
        FFirst.push_back(FCount);
        FBlocks.emplace_back();
    }
    FBlocks.back().AddRow(AValues, AColumns);
    ++FCount;
}

QVariant TQueryRows::Value(int ARow, int AColumn) const
{
    const size_t Column = size_t(AColumn);
    if (ARow != FRow) {
        // Rows are mostly read in order: the block of the last row first.
        if (FLast >= FFirst.size() || ARow < FFirst[FLast] || (FLast + 1 < FFirst.size() && ARow >= FFirst[FLast + 1])) {
            // Finds the first block that starts after ARow; the one before it holds the row. With
            // starts 0, 2048 and 4096, row 3000 finds index 2 and so uses block 1.
            const auto At = std::upper_bound(FFirst.begin(), FFirst.end(), ARow);
            FLast = size_t(At - FFirst.begin()) - 1;
        }
        FRow = ARow;
        // The starts found belong to the row before. FMadeAt needs no reset, as it names the row
        // each kept value came from.
        FKnown = 0;
    }
    if (Column >= FMadeAt.size()) {
        // Grows to the highest column asked for; -1 matches no row, so a new entry is never taken
        // for a made value.
        FMadeAt.resize(Column + 1, -1);
        FValues.resize(Column + 1);
        FAt.resize(Column + 1);
    }
    if (FMadeAt[Column] == ARow)
        return FValues[Column];
    const TBlock& Block = FBlocks[FLast];
    if (FKnown == 0) {
        FAt[0] = Block.Row(ARow - FFirst[FLast]);
        FKnown = 1;
    }
    // Continues from the furthest column found: after column 2, reading column 5 skips three
    // values, and going back to column 1 skips none.
    for (; FKnown <= Column; ++FKnown) {
        const char* P = FAt[FKnown - 1];
        Skip(P);
        FAt[FKnown] = P;
    }
    FValues[Column] = RecentText(Column, Block, FAt[Column]);
    FMadeAt[Column] = ARow;
    return FValues[Column];
}

QVariant TQueryRows::RecentText(size_t AColumn, const TBlock& ABlock, const char* AValue) const
{
    const char Kind = *AValue;
    if (Kind != kLatin1 && Kind != kUtf16)
        return ABlock.Decode(AValue);
    const char* P = AValue + 1;
    const size_t Length = GetLength(P);
    if (Length == 0)
        return ABlock.Decode(AValue);
    // The slot: from the length and the first and last eight bytes (a text
    // found there is compared whole).
    const size_t Bytes = Kind == kLatin1 ? Length : Length * 2;
    // Zeroed first, so a text shorter than eight bytes hashes the same each time.
    quint64 Head = 0, Tail = 0;
    std::memcpy(&Head, P, std::min<size_t>(Bytes, 8));
    // For 9 to 15 bytes the tail overlaps the head, which does no harm in a hash.
    if (Bytes > 8)
        std::memcpy(&Tail, P + Bytes - 8, 8);
    quint64 Hash = (Head ^ (Tail * 0x9E3779B97F4A7C15ull) ^ (quint64(Bytes) << 1 | (Kind == kUtf16))) * 0xFF51AFD7ED558CCDull;
    Hash ^= Hash >> 29;
    if (FRecent.size() < (AColumn + 1) * RecentSlots)
        FRecent.resize((AColumn + 1) * RecentSlots);
    // The top six bits of the hash choose one of the column's 64 slots; column 2 owns slots 128 to
    // 191.
    TRecentText& Slot = FRecent[AColumn * RecentSlots + ((Hash >> 58) & (RecentSlots - 1))];
    if (Slot.Hash == Hash && size_t(Slot.Text.size()) == Length
        && (Kind == kLatin1 ? Slot.Text == QLatin1StringView(P, qsizetype(Length))
                            : std::memcmp(Slot.Text.constData(), P, Bytes) == 0))
        return QVariant(Slot.Text);
    QVariant Made = ABlock.Decode(AValue);
    // A slot holds one text and the newest replaces it, so a clash costs only another decoding.
    Slot.Hash = Hash;
    Slot.Text = Made.toString();
    return Made;
}

void TQueryRows::Clear()
{
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FFirst.clear();
    FFirst.shrink_to_fit();
    FLast = 0;
    FCount = 0;
    // Row numbers start again at 0 with the next result, so a remembered row or FMadeAt entry
    // would match a record that is gone.
    FRow = -1;
    FKnown = 0;
    FMadeAt.clear();
    FValues.clear();
    FAt.clear();
    FRecent.clear();
}
