#include "platform/db/TSqlScanModule.h"

#include "platform/db/TAlphaCollation.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>

QString SqlDeclaredType(const TPxFieldDef& F)
{
    // The declared type keeps the Paradox kind for the result columns; each
    // name is chosen so SQLite gives the column the right affinity (TEXT_,
    // INT_, REAL_, BLOB_).
    switch (F.Type) {
    case TPxFieldType::Alpha: return QStringLiteral("TEXT_ALPHA(%1) COLLATE PXALPHA").arg(F.Size);
    case TPxFieldType::Date: return QStringLiteral("TEXT_DATE");
    case TPxFieldType::Short: return QStringLiteral("INT_SHORT");
    case TPxFieldType::Long: return QStringLiteral("INT_LONG");
    case TPxFieldType::AutoInc: return QStringLiteral("INT_AUTOINC");
    case TPxFieldType::Money: return QStringLiteral("REAL_MONEY");
    case TPxFieldType::Number: return QStringLiteral("REAL_NUMBER");
    case TPxFieldType::Bcd: return QStringLiteral("REAL_BCD(%1)").arg(F.Size);
    case TPxFieldType::Logical: return QStringLiteral("INT_LOGICAL");
    case TPxFieldType::Memo: return QStringLiteral("TEXT_MEMO COLLATE PXALPHA");
    case TPxFieldType::FmtMemo: return QStringLiteral("TEXT_FMTMEMO COLLATE PXALPHA");
    case TPxFieldType::Blob: return QStringLiteral("BLOB_BLOB");
    case TPxFieldType::Graphic: return QStringLiteral("BLOB_GRAPHIC");
    case TPxFieldType::Ole: return QStringLiteral("BLOB_OLE");
    case TPxFieldType::Bytes: return QStringLiteral("BLOB_BYTES(%1)").arg(F.Size);
    case TPxFieldType::Time: return QStringLiteral("TEXT_TIME");
    case TPxFieldType::Timestamp: return QStringLiteral("TEXT_TIMESTAMP");
    }
    return QStringLiteral("BLOB");
}

namespace {

// Dates, times and timestamps as text that sorts like the value. Written by
// hand: these run for every value loaded, and printf is the slow part.
inline char* Put2(char* P, int V)
{
    P[0] = char('0' + V / 10 % 10);
    P[1] = char('0' + V % 10);
    return P + 2;
}

int FormatDate(char* Buf, const QDate& D)
{
    int Y = 0, M = 0, Day = 0;
    D.getDate(&Y, &M, &Day);
    if (Y < 0 || Y > 9999)
        return std::snprintf(Buf, 16, "%04d-%02d-%02d", Y, M, Day);
    char* P = Put2(Put2(Buf, Y / 100), Y % 100);
    *P++ = '-';
    P = Put2(P, M);
    *P++ = '-';
    P = Put2(P, Day);
    return int(P - Buf);
}

// A stored date (days, day 1 being 0001-01-01) as text. The years 1 to 9999
// are worked out in integers (the proleptic Gregorian calendar counted from
// 1 March, so that the leap day ends a year); the others as QDate has them.
int FormatDate(char* Buf, qint32 Days)
{
    constexpr qint32 LastDay = 3652059; // 9999-12-31
    if (Days < 1 || Days > LastDay)
        return FormatDate(Buf, QDate::fromJulianDay(Days + qint64(1721425)));
    const quint32 FromMarch = quint32(Days) + 305; // days since 0000-03-01
    const quint32 Era = FromMarch / 146097;
    const quint32 InEra = FromMarch - Era * 146097;
    const quint32 YearOfEra = (InEra - InEra / 1460 + InEra / 36524 - InEra / 146096) / 365;
    const quint32 DayOfYear = InEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    const quint32 MonthFromMarch = (5 * DayOfYear + 2) / 153;
    const int Day = int(DayOfYear - (153 * MonthFromMarch + 2) / 5 + 1);
    const int M = int(MonthFromMarch < 10 ? MonthFromMarch + 3 : MonthFromMarch - 9);
    const int Y = int(YearOfEra + Era * 400) + (M <= 2 ? 1 : 0);
    char* P = Put2(Put2(Buf, Y / 100), Y % 100);
    *P++ = '-';
    P = Put2(P, M);
    *P++ = '-';
    P = Put2(P, Day);
    return int(P - Buf);
}

int FormatTime(char* Buf, const QTime& T)
{
    char* P = Put2(Buf, T.hour());
    *P++ = ':';
    P = Put2(P, T.minute());
    *P++ = ':';
    P = Put2(P, T.second());
    if (const int Ms = T.msec()) {
        *P++ = '.';
        *P++ = char('0' + Ms / 100);
        P = Put2(P, Ms % 100);
    }
    return int(P - Buf);
}

// A stored time (milliseconds since midnight) as text; what is not a time of
// day goes the way of the invalid QTime it decodes to.
int FormatTime(char* Buf, qint32 Ms)
{
    if (Ms < 0 || Ms >= 86400000)
        return FormatTime(Buf, QTime::fromMSecsSinceStartOfDay(Ms));
    const int Seconds = Ms / 1000;
    char* P = Put2(Buf, Seconds / 3600);
    *P++ = ':';
    P = Put2(P, Seconds / 60 % 60);
    *P++ = ':';
    P = Put2(P, Seconds % 60);
    if (const int Rest = Ms % 1000) {
        *P++ = '.';
        *P++ = char('0' + Rest / 100);
        P = Put2(P, Rest % 100);
    }
    return int(P - Buf);
}

// UTF-16 to UTF-8 into a reused buffer. A lone surrogate (no code page
// decodes to one) becomes U+FFFD.
void ToUtf8(const QString& S, std::string& Out)
{
    Out.resize(size_t(S.size()) * 3); // the most a UTF-16 unit takes
    char* O = Out.data();
    const char16_t* P = reinterpret_cast<const char16_t*>(S.utf16());
    const char16_t* End = P + S.size();
    while (P < End) {
        char32_t C = *P++;
        if (C < 0x80) {
            *O++ = char(C);
            continue;
        }
        if (C >= 0xD800 && C <= 0xDBFF && P < End && *P >= 0xDC00 && *P <= 0xDFFF)
            C = 0x10000 + ((C - 0xD800) << 10) + (char32_t(*P++) - 0xDC00);
        else if (C >= 0xD800 && C <= 0xDFFF)
            C = 0xFFFD;
        if (C < 0x800) {
            *O++ = char(0xC0 | (C >> 6));
        } else if (C < 0x10000) {
            *O++ = char(0xE0 | (C >> 12));
            *O++ = char(0x80 | ((C >> 6) & 0x3F));
        } else {
            *O++ = char(0xF0 | (C >> 18));
            *O++ = char(0x80 | ((C >> 12) & 0x3F));
            *O++ = char(0x80 | ((C >> 6) & 0x3F));
        }
        *O++ = char(0x80 | (C & 0x3F));
    }
    Out.resize(size_t(O - Out.data()));
}

// Texts go to SQLite with their terminating NUL and the length left for it to
// find (-1): a text known to be terminated is read in place by the functions
// that want a C string (julianday, strftime, ...), while one given by length
// is copied again, and its buffer shrunk and grown, on every row. No text
// here holds a NUL: decoding stops at the first one.
void ResultText(sqlite3_context* Ctx, const char* Text)
{
    sqlite3_result_text(Ctx, Text, -1, SQLITE_TRANSIENT);
}

// One field's value as the scan hands it to SQLite. A text points into a
// buffer of the scan (valid until the next value of the same field).
struct TScanValue {
    enum TKind : quint8 { Null, Integer, Real, Text };
    TKind Kind = Null;
    qint64 IntValue = 0;
    double RealValue = 0;
    const char* TextValue = nullptr; // NUL-terminated
};

// The value of one field, in the loaded table's form (see the header), for
// every kind but those handed as blobs (false for them). Buf holds a date's
// or time's text (40 bytes). Inlined: the scan's column reads run it for
// every value.
[[gnu::always_inline]] inline bool FieldValue(TPxFieldType Type, std::string& Utf8, char* Buf, const TPxRecordView& R, int C, TScanValue& V)
{
    V.Kind = TScanValue::Null;
    // The kinds of a fixed size are told null from their bytes (all zero, or
    // a first byte of zero for an alpha) without a look-up; the integers are
    // decoded from them too: big-endian with the sign bit flipped.
    switch (Type) {
    case TPxFieldType::Alpha:
    case TPxFieldType::Memo:
    case TPxFieldType::FmtMemo:
        if (Type == TPxFieldType::Alpha ? *R.Raw(C) == 0 : R.IsNull(C))
            return true;
        // As UTF-8, the database's own encoding.
        if (!R.AsUtf8(C, Utf8))
            ToUtf8(R.AsString(C), Utf8);
        V.Kind = TScanValue::Text;
        V.TextValue = Utf8.c_str();
        return true;
    case TPxFieldType::Logical:
        if (const uchar B = *R.Raw(C)) {
            V.Kind = TScanValue::Integer;
            V.IntValue = B != 0x80 ? 1 : 0;
        }
        return true;
    case TPxFieldType::Money:
    case TPxFieldType::Number:
        if (qFromUnaligned<quint64>(R.Raw(C)) != 0) {
            V.Kind = TScanValue::Real;
            V.RealValue = R.AsDouble(C);
        }
        return true;
    case TPxFieldType::Short: {
        const uchar* P = R.Raw(C);
        if (P[0] | P[1]) {
            V.Kind = TScanValue::Integer;
            V.IntValue = qint16(quint16((P[0] << 8) | P[1]) ^ 0x8000u);
        }
        return true;
    }
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc:
    case TPxFieldType::Date:
    case TPxFieldType::Time: {
        const quint32 Stored = qFromBigEndian<quint32>(R.Raw(C));
        if (Stored == 0)
            return true; // NULL
        const qint32 Value = qint32(Stored ^ 0x80000000u);
        if (Type == TPxFieldType::Date || Type == TPxFieldType::Time) {
            Buf[Type == TPxFieldType::Date ? FormatDate(Buf, Value) : FormatTime(Buf, Value)] = 0;
            V.Kind = TScanValue::Text;
            V.TextValue = Buf;
        } else {
            V.Kind = TScanValue::Integer;
            V.IntValue = Value;
        }
        return true;
    }
    case TPxFieldType::Bcd:
        if (!R.IsNull(C)) {
            V.Kind = TScanValue::Real;
            V.RealValue = R.AsDouble(C);
        }
        return true;
    case TPxFieldType::Timestamp: {
        if (R.IsNull(C))
            return true;
        const QDateTime Dt = R.AsDateTime(C);
        int N = FormatDate(Buf, Dt.date());
        Buf[N++] = ' ';
        N += FormatTime(Buf + N, Dt.time());
        Buf[N] = 0;
        V.Kind = TScanValue::Text;
        V.TextValue = Buf;
        return true;
    }
    default:
        return false;
    }
}

inline void SetResult(sqlite3_context* Ctx, const TScanValue& V)
{
    switch (V.Kind) {
    case TScanValue::Null: break;
    case TScanValue::Integer: sqlite3_result_int64(Ctx, V.IntValue); break;
    case TScanValue::Real: sqlite3_result_double(Ctx, V.RealValue); break;
    case TScanValue::Text: ResultText(Ctx, V.TextValue); break;
    }
}

// The value of one field, in the loaded table's form (see the header).
void PxResult(sqlite3_context* Ctx, const QList<int>& Types, std::vector<std::string>& Utf8, const TPxRecordView& R, int C)
{
    char Buf[40];
    TScanValue V;
    if (FieldValue(TPxFieldType(Types[C]), Utf8[size_t(C)], Buf, R, C, V)) {
        SetResult(Ctx, V);
        return;
    }
    if (R.IsNull(C))
        return; // NULL
    const QByteArray B = R.AsBytes(C);
    sqlite3_result_blob(Ctx, B.constData(), int(B.size()), SQLITE_TRANSIENT);
}

// The kinds of field a scan looks rows up by.
bool Indexable(TPxFieldType AType)
{
    switch (AType) {
    case TPxFieldType::Alpha:
    case TPxFieldType::Short:
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc:
    case TPxFieldType::Logical:
        return true;
    default:
        return false;
    }
}

// The code of a value of field C (not null) for TScanIndex.
quint64 CodeOf(const TPxRecordView& R, int C, TPxFieldType AType, std::string& AUtf8)
{
    switch (AType) {
    case TPxFieldType::Alpha:
        if (!R.AsUtf8(C, AUtf8))
            ToUtf8(R.AsString(C), AUtf8);
        return TAlphaCollation::EqualityHash(AUtf8.data(), int(AUtf8.size()));
    case TPxFieldType::Logical:
        return R.AsBool(C) ? 1 : 0;
    default:
        return quint64(qint64(R.AsInt(C)));
    }
}

// The code of field C's value in R; false for a null. Whole numbers are
// read from their bytes (all zero: null; else big-endian, the sign bit
// flipped), as the scan gives them to SQLite.
bool RowCode(const TPxRecordView& R, int C, TPxFieldType AType, std::string& AUtf8, quint64& ACode)
{
    switch (AType) {
    case TPxFieldType::Short: {
        const uchar* P = R.Raw(C);
        if (!(P[0] | P[1]))
            return false;
        ACode = quint64(qint64(qint16(quint16((P[0] << 8) | P[1]) ^ 0x8000u)));
        return true;
    }
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc: {
        const quint32 Stored = qFromBigEndian<quint32>(R.Raw(C));
        if (Stored == 0)
            return false;
        ACode = quint64(qint64(qint32(Stored ^ 0x80000000u)));
        return true;
    }
    default:
        if (R.IsNull(C))
            return false;
        ACode = CodeOf(R, C, AType, AUtf8);
        return true;
    }
}

size_t Mix(quint64 X)
{
    X ^= X >> 33;
    X *= 0xFF51AFD7ED558CCDull;
    X ^= X >> 33;
    return size_t(X);
}

// What a lookup by a compared value yields.
enum class TProbe {
    Code, // the rows of a code
    None, // no row can be equal
    All,  // any row may be: every row, for SQLite to check
};

// The code the rows equal to AValue have in a column of kind AType. An
// alpha column meets text by its collation; a number met there compares by
// the affinities of both sides, which the value no longer tells. A whole
// number column meets a text as SQLite compares them, as a number once the
// text reads as one.
TProbe ProbeOf(TPxFieldType AType, sqlite3_value* AValue, quint64& ACode)
{
    int Type = sqlite3_value_type(AValue);
    if (Type == SQLITE_NULL)
        return TProbe::None;
    if (AType == TPxFieldType::Alpha) {
        if (Type != SQLITE_TEXT)
            return TProbe::All;
        const auto* Text = reinterpret_cast<const char*>(sqlite3_value_text(AValue));
        ACode = TAlphaCollation::EqualityHash(Text, sqlite3_value_bytes(AValue));
        return TProbe::Code;
    }
    sqlite3_value* Number = nullptr;
    if (Type == SQLITE_TEXT) {
        Number = sqlite3_value_dup(AValue);
        if (!Number)
            return TProbe::All;
        Type = sqlite3_value_numeric_type(Number);
        AValue = Number;
    }
    TProbe Probe = TProbe::None;
    if (Type == SQLITE_INTEGER) {
        ACode = quint64(sqlite3_value_int64(AValue));
        Probe = TProbe::Code;
    } else if (Type == SQLITE_FLOAT) {
        // Only a whole value can equal a whole number.
        const double D = sqlite3_value_double(AValue);
        if (D == std::trunc(D) && std::fabs(D) < 9.0e18) {
            ACode = quint64(qint64(D));
            Probe = TProbe::Code;
        }
    }
    sqlite3_value_free(Number);
    return Probe;
}

// The index of a column, made on first use; null when it cannot be made.
const TScanIndex* IndexOf(TScanSource& S, int AColumn)
{
    auto It = S.Indexes.find(AColumn);
    if (It == S.Indexes.end()) {
        // No exception may cross SQLite: without its index the column is
        // scanned.
        try {
            auto Index = std::make_unique<TScanIndex>(S.Records, AColumn, TPxFieldType(S.Types.at(AColumn)));
            It = S.Indexes.emplace(AColumn, std::move(Index)).first;
        } catch (...) {
            return nullptr;
        }
    }
    return It->second.get();
}

// The rows a lookup by a column yields on average; infinite when it cannot
// look up. A whole number that is the table's only key field is unique: one
// row, known without the index, which waits for a lookup that uses it.
double AverageRowsOf(TScanSource& S, int AColumn)
{
    if (!S.Indexes.count(AColumn) && AColumn == 0 && S.Reader->Info().KeyFieldCount == 1) {
        switch (TPxFieldType(S.Types.at(AColumn))) {
        case TPxFieldType::Short:
        case TPxFieldType::Long:
        case TPxFieldType::AutoInc: return 1.0;
        default: break;
        }
    }
    const TScanIndex* Index = IndexOf(S, AColumn);
    return Index ? Index->AverageRows() : std::numeric_limits<double>::infinity();
}

struct TScanTab {
    sqlite3_vtab Base{};
    TSqlConnection::TScans* Scans = nullptr;
    std::shared_ptr<TScanSource> Source;
    int Id = 0;
};

// Memory from SQLite's heap, so that the statement's memory limit counts
// what an ordered scan holds; for trivially copyable T.
template <class T>
class THeapArray {
public:
    THeapArray() = default;
    THeapArray(const THeapArray&) = delete;
    THeapArray& operator=(const THeapArray&) = delete;
    ~THeapArray() { sqlite3_free(FData); }
    // False when SQLite's heap cannot give the room.
    bool Reserve(size_t N)
    {
        if (N <= FCapacity)
            return true;
        const size_t Capacity = std::max(N, FCapacity + FCapacity / 2);
        void* P = sqlite3_realloc64(FData, sqlite3_uint64(Capacity) * sizeof(T));
        if (!P)
            return false;
        FData = static_cast<T*>(P);
        FCapacity = Capacity;
        return true;
    }
    bool Append(const void* P, size_t N)
    {
        if (!Reserve(FSize + N))
            return false;
        std::memcpy(FData + FSize, P, N * sizeof(T));
        FSize += N;
        return true;
    }
    void Resize(size_t N) { FSize = N; } // within what is reserved
    T* Data() const { return FData; }
    size_t Size() const { return FSize; }

private:
    T* FData = nullptr;
    size_t FSize = 0;
    size_t FCapacity = 0;
};

// The rows of a scan in the order of an ORDER BY, the values of the columns
// the statement reads held in memory: SQLite then neither sorts nor reads
// the file again. Rows that tie keep their record order, as SQLite's own
// sort keeps the order rows reach it in.
struct TOrderedRows {
    struct TTerm {
        int Slot = 0;     // of the column among the cells
        bool Alpha = false; // compared by the alpha collation, else byte by byte
        bool Descending = false;
        // The rank of each record's text among the column's (0 for null;
        // texts that compare equal share one), where the column was ranked.
        const quint32* Ranks = nullptr;
        quint32 MostRank = 0;
    };
    // A record with the ranks of the leading ranked terms packed into one
    // number, earlier terms in higher bits (descending ones counted down).
    // Then the start of the next term's text as a number that orders texts
    // wherever two differ (TAlphaCollation::SortPrefix, or the first bytes
    // for byte order).
    struct TKeyed {
        quint64 Key;
        quint64 Next;
        quint32 Record;
    };
    // A cell: the kind of the value in its low two bits, where its bytes
    // start in Bytes above them (eight for a number, a text ended by NUL).
    enum : quint64 { Null = 0, Integer = 1, Real = 2, Text = 3 };
    QByteArray Spec;        // the index string it was made for
    std::vector<int> Slot;  // each column's place among the cells; -1 unread
    int Width = 0;          // cells of a record
    std::vector<TTerm> Terms;
    THeapArray<quint64> Cells; // Width cells a record, by record number
    THeapArray<char> Bytes;
    THeapArray<quint32> Order; // record numbers, in order
    THeapArray<quint32> Ranks; // the ranked terms' ranks, a record count each

    const quint64* CellsOf(quint32 ARecord) const { return Cells.Data() + size_t(ARecord) * size_t(Width); }

    static quint64 HashOf(std::string_view AText)
    {
        const char* P = AText.data();
        size_t N = AText.size();
        quint64 H = 0x9E3779B97F4A7C15ull ^ N;
        for (; N >= 8; P += 8, N -= 8) {
            H = (H ^ qFromUnaligned<quint64>(P)) * 0xFF51AFD7ED558CCDull;
            H ^= H >> 32;
        }
        if (N) {
            quint64 Tail = 0;
            std::memcpy(&Tail, P, N);
            H = (H ^ Tail) * 0xC4CEB9FE1A85EC53ull;
        }
        return H ^ (H >> 29);
    }

    static int CompareTexts(const char* A, size_t LenA, const char* B, size_t LenB, bool AAlpha)
    {
        if (AAlpha)
            return TAlphaCollation::Compare(A, int(LenA), B, int(LenB));
        if (const int R = std::memcmp(A, B, std::min(LenA, LenB)))
            return R;
        return LenA < LenB ? -1 : LenA > LenB ? 1 : 0;
    }

    int CompareCells(quint64 A, quint64 B, bool AAlpha) const
    {
        const auto Rank = [](quint64 Cell) { return (Cell & 3) == Null ? 0 : (Cell & 3) == Text ? 2 : 1; };
        if (Rank(A) != Rank(B))
            return Rank(A) < Rank(B) ? -1 : 1;
        const char* Pa = Bytes.Data() + (A >> 2);
        const char* Pb = Bytes.Data() + (B >> 2);
        switch (A & 3) {
        case Null: return 0;
        case Text: return CompareTexts(Pa, std::strlen(Pa), Pb, std::strlen(Pb), AAlpha);
        default: {
            // Numbers as SQLite compares them: a whole number against a real
            // exactly (long double holds every 64-bit integer).
            const auto Number = [](quint64 Cell, const char* P) -> long double {
                if ((Cell & 3) == Integer)
                    return qFromUnaligned<qint64>(P);
                return qFromUnaligned<double>(P);
            };
            const long double Na = Number(A, Pa), Nb = Number(B, Pb);
            return Na < Nb ? -1 : Na > Nb ? 1 : 0;
        }
        }
    }

    // Whether record A sorts before B by the terms from AFrom on.
    bool Before(quint32 A, quint32 B, size_t AFrom) const
    {
        const quint64* Ca = CellsOf(A);
        const quint64* Cb = CellsOf(B);
        for (size_t I = AFrom; I < Terms.size(); ++I) {
            const TTerm& T = Terms[I];
            int R = 0;
            if (T.Ranks)
                R = T.Ranks[A] < T.Ranks[B] ? -1 : T.Ranks[A] > T.Ranks[B] ? 1 : 0;
            else
                R = CompareCells(Ca[T.Slot], Cb[T.Slot], T.Alpha);
            if (R)
                return T.Descending ? R > 0 : R < 0;
        }
        return false;
    }

    // Ranks the texts of term T's column into ARanks (a record count long):
    // the distinct texts are sorted once, and the records then compare by
    // number. False, and T left to compare its texts, where the column
    // holds other values or its texts are mostly distinct (more than half of
    // those read, past the first thousand: ranking them would cost about
    // what it saves).
    bool Rank(TTerm& T, size_t ARows, quint32* ARanks) const
    {
        // The distinct texts by their bytes: open addressing over their
        // hashes, a power of two long and at most half full.
        struct TSlot {
            quint64 Hash = 0;
            quint32 Id = 0; // the text's number + 1; 0 free
        };
        std::vector<TSlot> Slots(1024);
        std::vector<std::string_view> Texts;
        for (size_t Row = 0; Row < ARows; ++Row) {
            const quint64 Cell = CellsOf(quint32(Row))[T.Slot];
            if ((Cell & 3) == Null) {
                ARanks[Row] = 0;
                continue;
            }
            if ((Cell & 3) != Text)
                return false;
            const char* P = Bytes.Data() + (Cell >> 2);
            const std::string_view Value(P, std::strlen(P));
            const quint64 Hash = HashOf(Value);
            size_t At = size_t(Hash) & (Slots.size() - 1);
            while (Slots[At].Id && (Slots[At].Hash != Hash || Texts[Slots[At].Id - 1] != Value))
                At = (At + 1) & (Slots.size() - 1);
            if (!Slots[At].Id) {
                Texts.push_back(Value);
                if (Texts.size() > Row / 2 + 1024)
                    return false;
                Slots[At] = {Hash, quint32(Texts.size())};
                if (Texts.size() * 2 > Slots.size()) {
                    std::vector<TSlot> Grown(Slots.size() * 2);
                    for (const TSlot& S : Slots) {
                        size_t To = size_t(S.Hash) & (Grown.size() - 1);
                        while (S.Id && Grown[To].Id)
                            To = (To + 1) & (Grown.size() - 1);
                        if (S.Id)
                            Grown[To] = S;
                    }
                    Slots.swap(Grown);
                }
                ARanks[Row] = quint32(Texts.size());
            } else {
                ARanks[Row] = Slots[At].Id;
            }
        }
        std::vector<quint32> Sorted(Texts.size());
        for (size_t I = 0; I < Sorted.size(); ++I)
            Sorted[I] = quint32(I);
        const auto Compare = [&](quint32 A, quint32 B) {
            return CompareTexts(Texts[A].data(), Texts[A].size(), Texts[B].data(), Texts[B].size(), T.Alpha);
        };
        std::sort(Sorted.begin(), Sorted.end(), [&](quint32 A, quint32 B) { return Compare(A, B) < 0; });
        std::vector<quint32> RankOf(Texts.size());
        quint32 Rank = 0;
        for (size_t I = 0; I < Sorted.size(); ++I) {
            if (I == 0 || Compare(Sorted[I - 1], Sorted[I]) != 0)
                ++Rank;
            RankOf[Sorted[I]] = Rank;
        }
        for (size_t Row = 0; Row < ARows; ++Row)
            if (ARanks[Row])
                ARanks[Row] = RankOf[ARanks[Row] - 1];
        T.Ranks = ARanks;
        T.MostRank = Rank;
        return true;
    }

    // Sorts Order: by the packed ranks of the leading ranked terms, then by
    // the other terms, records that tie in record order. False when the
    // memory limit is reached.
    bool Sort(size_t ARows)
    {
        size_t Packed = 0;
        int Bits = 0;
        while (Packed < Terms.size() && Terms[Packed].Ranks
               && Bits + std::bit_width(Terms[Packed].MostRank) <= 64) {
            Bits += std::bit_width(Terms[Packed].MostRank);
            ++Packed;
        }
        THeapArray<TKeyed> Keyed;
        if (!Keyed.Reserve(ARows))
            return false;
        const TTerm* Next = Packed < Terms.size() ? &Terms[Packed] : nullptr;
        bool NextTexts = Next != nullptr; // the next term's cells are texts (or null)
        for (size_t Row = 0; Row < ARows; ++Row) {
            quint64 Key = 0;
            for (size_t I = 0; I < Packed; ++I) {
                const TTerm& T = Terms[I];
                const quint32 Rank = T.Ranks[Row];
                Key = (Key << std::bit_width(T.MostRank)) | (T.Descending ? T.MostRank - Rank : Rank);
            }
            quint64 Prefix = 0;
            if (NextTexts) {
                const quint64 Cell = CellsOf(quint32(Row))[Next->Slot];
                if ((Cell & 3) == Text) {
                    const char* P = Bytes.Data() + (Cell >> 2);
                    const size_t Length = std::strlen(P);
                    if (Next->Alpha) {
                        Prefix = TAlphaCollation::SortPrefix(P, int(Length));
                    } else {
                        char Start[8] = {};
                        std::memcpy(Start, P, std::min<size_t>(Length, 8));
                        Prefix = qFromBigEndian<quint64>(Start);
                    }
                } else if ((Cell & 3) != Null) {
                    NextTexts = false;
                }
                if (Next->Descending)
                    Prefix = ~Prefix;
            }
            Keyed.Data()[Row] = {Key, Prefix, quint32(Row)};
        }
        TKeyed* K = Keyed.Data();
        if (Bits > 0) {
            // By the packed keys a byte at a time from the lowest: each pass
            // keeps the order of the keys that tie on its byte, so records
            // of the same key stay in record order.
            THeapArray<TKeyed> Spare;
            if (!Spare.Reserve(ARows))
                return false;
            TKeyed* From = K;
            TKeyed* To = Spare.Data();
            for (int Shift = 0; Shift < Bits; Shift += 8) {
                size_t Next[257] = {};
                for (size_t Row = 0; Row < ARows; ++Row)
                    ++Next[((From[Row].Key >> Shift) & 0xFF) + 1];
                for (int Byte = 1; Byte <= 256; ++Byte)
                    Next[Byte] += Next[Byte - 1];
                for (size_t Row = 0; Row < ARows; ++Row)
                    To[Next[(From[Row].Key >> Shift) & 0xFF]++] = From[Row];
                std::swap(From, To);
            }
            if (From != K)
                std::memcpy(K, From, ARows * sizeof(TKeyed));
        }
        // The records of one key by the other terms.
        for (size_t First = 0; First < ARows;) {
            size_t End = First + 1;
            while (End < ARows && K[End].Key == K[First].Key)
                ++End;
            if (End - First > 1 && Next)
                std::stable_sort(K + First, K + End, [this, Packed, NextTexts](const TKeyed& A, const TKeyed& B) {
                    if (NextTexts && A.Next != B.Next)
                        return A.Next < B.Next;
                    return Before(A.Record, B.Record, Packed);
                });
            First = End;
        }
        for (size_t Row = 0; Row < ARows; ++Row)
            Order.Data()[Row] = K[Row].Record;
        return true;
    }
};

// The kinds of field an ordered scan holds and sorts: all but those handed
// as blobs.
bool Orderable(TPxFieldType AType)
{
    switch (AType) {
    case TPxFieldType::Blob:
    case TPxFieldType::Graphic:
    case TPxFieldType::Ole:
    case TPxFieldType::Bytes:
        return false;
    default:
        return true;
    }
}

bool AlphaKind(TPxFieldType AType)
{
    return AType == TPxFieldType::Alpha || AType == TPxFieldType::Memo || AType == TPxFieldType::FmtMemo;
}

struct TScanCursor {
    sqlite3_vtab_cursor Base{};
    TScanTab* Tab = nullptr;
    size_t Row = 0;
    // A lookup walks the rows of one code: At (the current one) to End.
    bool Lookup = false;
    const quint32* At = nullptr;
    const quint32* End = nullptr;
    // An ordered scan walks Ordered->Order, Next being the place after Row's.
    std::unique_ptr<TOrderedRows> Ordered;
    bool InOrder = false;
    size_t Next = 0;
};

int ScanConnect(sqlite3* Db, void* Aux, int Argc, const char* const* Argv, sqlite3_vtab** Out, char** Err)
{
    auto* Scans = static_cast<TSqlConnection::TScans*>(Aux);
    const int Id = Argc > 3 ? std::atoi(Argv[3]) : 0;
    const auto It = Scans->Sources.find(Id);
    if (It == Scans->Sources.end()) {
        *Err = sqlite3_mprintf("no such scan source");
        return SQLITE_ERROR;
    }
    const int Rc = sqlite3_declare_vtab(Db, It->second->Declaration.constData());
    if (Rc != SQLITE_OK)
        return Rc;
    auto* Tab = new TScanTab;
    Tab->Scans = Scans;
    Tab->Source = It->second;
    Tab->Id = Id;
    *Out = &Tab->Base;
    return SQLITE_OK;
}

// The index string of a whole scan that gives its rows in the ORDER BY's
// order ("order:<column>[d],...;read:<column>,..."), empty where it cannot:
// a term SQLite does not hand over whole (not a plain column of the table
// under its own collation) never reaches here; a column of a kind handed as
// a blob, or a LIMIT (which SQLite's sort meets keeping the first rows
// only), leaves the sort to SQLite.
QByteArray OrderSpec(const TScanSource& S, const sqlite3_index_info* Info)
{
    if (Info->nOrderBy <= 0)
        return {};
    for (int I = 0; I < Info->nConstraint; ++I)
        if (Info->aConstraint[I].op == SQLITE_INDEX_CONSTRAINT_LIMIT
            || Info->aConstraint[I].op == SQLITE_INDEX_CONSTRAINT_OFFSET)
            return {};
    const int Columns = int(S.Types.size());
    std::vector<bool> Read(size_t(Columns), false);
    for (int C = 0; C < Columns; ++C)
        Read[size_t(C)] = (Info->colUsed >> std::min(C, 63)) & 1;
    QByteArray Spec = "order:";
    for (int I = 0; I < Info->nOrderBy; ++I) {
        const auto& O = Info->aOrderBy[I];
        if (O.iColumn < 0 || O.iColumn >= Columns)
            return {};
        Read[size_t(O.iColumn)] = true;
        Spec += (I ? "," : "") + QByteArray::number(O.iColumn) + (O.desc ? "d" : "");
    }
    Spec += ";read:";
    bool First = true;
    for (int C = 0; C < Columns; ++C) {
        if (!Read[size_t(C)])
            continue;
        if (!Orderable(TPxFieldType(S.Types.at(C))))
            return {};
        Spec += (First ? "" : ",") + QByteArray::number(C);
        First = false;
    }
    return Spec;
}

int ScanBestIndex(sqlite3_vtab* Tab, sqlite3_index_info* Info)
{
    TScanSource& S = *reinterpret_cast<TScanTab*>(Tab)->Source;
    const auto Rows = double(S.Records.size());
    // A full scan in record order, unless an equality on a column looks up
    // fewer rows; the one that yields fewest on average is taken.
    int Best = -1;
    double BestRows = Rows;
    for (int I = 0; I < Info->nConstraint; ++I) {
        const auto& C = Info->aConstraint[I];
        if (!C.usable || C.op != SQLITE_INDEX_CONSTRAINT_EQ || C.iColumn < 0 || C.iColumn >= S.Types.size())
            continue;
        const auto Type = TPxFieldType(S.Types.at(C.iColumn));
        if (!Indexable(Type))
            continue;
        // Texts compare by the column's collation or byte by byte: equal
        // either way, they share a code.
        const char* Collation = sqlite3_vtab_collation(Info, I);
        if (Type == TPxFieldType::Alpha && Collation && sqlite3_stricmp(Collation, "PXALPHA") != 0
            && sqlite3_stricmp(Collation, "BINARY") != 0)
            continue;
        const double Average = AverageRowsOf(S, C.iColumn);
        if (Average < BestRows) {
            Best = I;
            BestRows = Average;
        }
    }
    if (Best >= 0) {
        // SQLite still checks the comparison on every row looked up.
        Info->aConstraintUsage[Best].argvIndex = 1;
        Info->idxNum = Info->aConstraint[Best].iColumn + 1;
    } else if (const QByteArray Spec = OrderSpec(S, Info); !Spec.isEmpty()) {
        // A whole scan gives its rows in the order asked for.
        Info->idxStr = sqlite3_mprintf("%s", Spec.constData());
        if (!Info->idxStr)
            return SQLITE_NOMEM;
        Info->needToFreeIdxStr = 1;
        Info->orderByConsumed = 1;
    }
    Info->estimatedCost = BestRows + 1;
    Info->estimatedRows = Best >= 0 ? qMax<sqlite3_int64>(1, sqlite3_int64(std::ceil(BestRows))) : sqlite3_int64(Rows);
    return SQLITE_OK;
}

int ScanDisconnect(sqlite3_vtab* Tab)
{
    delete reinterpret_cast<TScanTab*>(Tab);
    return SQLITE_OK;
}

int ScanDestroy(sqlite3_vtab* Tab)
{
    auto* T = reinterpret_cast<TScanTab*>(Tab);
    T->Scans->Sources.erase(T->Id);
    delete T;
    return SQLITE_OK;
}

int ScanOpen(sqlite3_vtab* Tab, sqlite3_vtab_cursor** Out)
{
    auto* C = new TScanCursor;
    C->Tab = reinterpret_cast<TScanTab*>(Tab);
    *Out = &C->Base;
    return SQLITE_OK;
}

int ScanClose(sqlite3_vtab_cursor* Cur)
{
    delete reinterpret_cast<TScanCursor*>(Cur);
    return SQLITE_OK;
}

int ScanNext(sqlite3_vtab_cursor* Cur);

// Fills AOrdered for the index string ASpec (see OrderSpec): the values of
// the columns read, record by record, then the records sorted. SQLite's
// codes: SQLITE_NOMEM past the memory limit, SQLITE_INTERRUPT when the
// statement is cancelled or out of time, SQLITE_ERROR when the file fails.
int MakeOrdered(TScanTab& ATab, const char* ASpec, TOrderedRows& AOrdered)
{
    TScanSource& S = *ATab.Source;
    TSqlConnection::TScans& Scans = *ATab.Scans;
    const int Columns = int(S.Types.size());
    AOrdered.Spec = ASpec;
    AOrdered.Slot.assign(size_t(Columns), -1);
    const char* Read = std::strstr(ASpec, ";read:");
    if (!Read)
        return SQLITE_ERROR;
    std::vector<int> ReadColumns;
    for (const char* P = Read + 6; *P;) {
        const int Column = std::atoi(P);
        if (Column < 0 || Column >= Columns)
            return SQLITE_ERROR;
        AOrdered.Slot[size_t(Column)] = AOrdered.Width++;
        ReadColumns.push_back(Column);
        while (*P && *P != ',')
            ++P;
        P += *P == ',';
    }
    for (const char* P = ASpec + 6; *P && *P != ';';) {
        const int Column = std::atoi(P);
        if (Column < 0 || Column >= Columns || AOrdered.Slot[size_t(Column)] < 0)
            return SQLITE_ERROR;
        while (*P >= '0' && *P <= '9')
            ++P;
        AOrdered.Terms.push_back({AOrdered.Slot[size_t(Column)], AlphaKind(TPxFieldType(S.Types.at(Column))), *P == 'd'});
        while (*P && *P != ',' && *P != ';')
            ++P;
        P += *P == ',';
    }
    const size_t Rows = S.Records.size();
    if (!AOrdered.Cells.Reserve(Rows * size_t(AOrdered.Width)) || !AOrdered.Order.Reserve(Rows))
        return SQLITE_NOMEM;
    if (Scans.Utf8.size() < size_t(Columns))
        Scans.Utf8.resize(size_t(Columns));
    // A memo's .MB, or the file, may fail to read: no exception may cross
    // SQLite.
    try {
        char Buf[40];
        TScanValue V;
        for (size_t Row = 0; Row < Rows; ++Row) {
            if (Row % 1024 == 0 && Scans.Progress && Scans.Progress(Scans.ProgressArg))
                return SQLITE_INTERRUPT;
            const TPxRecordView R = S.Records[Row];
            for (const int Column : ReadColumns) {
                FieldValue(TPxFieldType(S.Types.at(Column)), Scans.Utf8[size_t(Column)], Buf, R, Column, V);
                quint64 Cell = quint64(AOrdered.Bytes.Size()) << 2;
                bool Stored = true;
                switch (V.Kind) {
                case TScanValue::Null: Cell = TOrderedRows::Null; break;
                case TScanValue::Integer:
                    Cell |= TOrderedRows::Integer;
                    Stored = AOrdered.Bytes.Append(&V.IntValue, sizeof V.IntValue);
                    break;
                case TScanValue::Real:
                    // SQLite takes a NaN for NULL.
                    if (std::isnan(V.RealValue)) {
                        Cell = TOrderedRows::Null;
                        break;
                    }
                    Cell |= TOrderedRows::Real;
                    Stored = AOrdered.Bytes.Append(&V.RealValue, sizeof V.RealValue);
                    break;
                case TScanValue::Text:
                    Cell |= TOrderedRows::Text;
                    Stored = AOrdered.Bytes.Append(V.TextValue, std::strlen(V.TextValue) + 1);
                    break;
                }
                if (!Stored)
                    return SQLITE_NOMEM;
                const size_t At = AOrdered.Cells.Size();
                AOrdered.Cells.Resize(At + 1);
                AOrdered.Cells.Data()[At] = Cell;
            }
            AOrdered.Order.Data()[Row] = quint32(Row);
        }
    } catch (...) {
        Scans.Failure = std::current_exception();
        ATab.Base.zErrMsg = sqlite3_mprintf("the table could not be read");
        return SQLITE_ERROR;
    }
    AOrdered.Order.Resize(Rows);
    if (!AOrdered.Ranks.Reserve(Rows * AOrdered.Terms.size()))
        return SQLITE_NOMEM;
    // The terms of a large table are ranked each on a thread of its own (a
    // term that cannot be ranked compares its texts).
    constexpr size_t RankedAlone = 1 << 15;
    {
        std::vector<std::jthread> Ranking;
        for (size_t T = 0; T < AOrdered.Terms.size(); ++T) {
            const auto Job = [&AOrdered, T, Rows] {
                try {
                    AOrdered.Rank(AOrdered.Terms[T], Rows, AOrdered.Ranks.Data() + T * Rows);
                } catch (const std::bad_alloc&) {
                }
            };
            if (Rows < RankedAlone || T + 1 == AOrdered.Terms.size()) {
                Job();
                continue;
            }
            try {
                Ranking.emplace_back(Job);
            } catch (const std::system_error&) {
                Job();
            }
        }
    } // joined
    return AOrdered.Sort(Rows) ? SQLITE_OK : SQLITE_NOMEM;
}

int ScanFilter(sqlite3_vtab_cursor* Cur, int IdxNum, const char* IdxStr, int Argc, sqlite3_value** Argv)
{
    auto* C = reinterpret_cast<TScanCursor*>(Cur);
    C->Row = 0;
    C->Lookup = false;
    C->InOrder = false;
    TScanSource& S = *C->Tab->Source;
    if (IdxNum == 0 && IdxStr && std::strncmp(IdxStr, "order:", 6) == 0) {
        if (!C->Ordered || C->Ordered->Spec != IdxStr) {
            C->Ordered.reset();
            auto Ordered = std::make_unique<TOrderedRows>();
            if (const int Rc = MakeOrdered(*C->Tab, IdxStr, *Ordered); Rc != SQLITE_OK)
                return Rc;
            C->Ordered = std::move(Ordered);
        }
        C->InOrder = true;
        C->Next = 0;
        return ScanNext(Cur);
    }
    const int Column = IdxNum - 1;
    if (Argc < 1 || Column < 0 || Column >= S.Types.size())
        return SQLITE_OK;
    const TScanIndex* Index = IndexOf(S, Column);
    if (!Index)
        return SQLITE_OK;
    quint64 Code = 0;
    const TProbe Probe = ProbeOf(TPxFieldType(S.Types.at(Column)), Argv[0], Code);
    if (Probe == TProbe::All)
        return SQLITE_OK;
    C->Lookup = true;
    C->At = C->End = nullptr;
    if (Probe == TProbe::Code)
        std::tie(C->At, C->End) = Index->Rows(Code);
    if (C->At != C->End)
        C->Row = *C->At;
    return SQLITE_OK;
}

int ScanNext(sqlite3_vtab_cursor* Cur)
{
    auto* C = reinterpret_cast<TScanCursor*>(Cur);
    if (C->InOrder) {
        if (C->Next < C->Ordered->Order.Size())
            C->Row = C->Ordered->Order.Data()[C->Next];
        ++C->Next;
    } else if (!C->Lookup) {
        ++C->Row;
    } else if (++C->At != C->End) {
        C->Row = *C->At;
    }
    return SQLITE_OK;
}

int ScanEof(sqlite3_vtab_cursor* Cur)
{
    auto* C = reinterpret_cast<TScanCursor*>(Cur);
    if (C->InOrder)
        return C->Next > C->Ordered->Order.Size();
    return C->Lookup ? C->At == C->End : C->Row >= C->Tab->Source->Records.size();
}

int ScanRowid(sqlite3_vtab_cursor* Cur, sqlite3_int64* Out)
{
    *Out = sqlite3_int64(reinterpret_cast<TScanCursor*>(Cur)->Row) + 1;
    return SQLITE_OK;
}

int ScanColumn(sqlite3_vtab_cursor* Cur, sqlite3_context* Ctx, int Column)
{
    auto* C = reinterpret_cast<TScanCursor*>(Cur);
    const TScanSource& S = *C->Tab->Source;
    TSqlConnection::TScans& Scans = *C->Tab->Scans;
    if (Scans.Utf8.size() < size_t(S.Types.size()))
        Scans.Utf8.resize(size_t(S.Types.size()));
    if (C->InOrder) {
        if (const int Slot = C->Ordered->Slot.at(size_t(Column)); Slot >= 0) {
            const TOrderedRows& O = *C->Ordered;
            const quint64 Cell = O.CellsOf(quint32(C->Row))[Slot];
            const char* P = O.Bytes.Data() + (Cell >> 2);
            switch (Cell & 3) {
            case TOrderedRows::Integer: sqlite3_result_int64(Ctx, qFromUnaligned<qint64>(P)); break;
            case TOrderedRows::Real: sqlite3_result_double(Ctx, qFromUnaligned<double>(P)); break;
            // Not copied: the held rows stay as they are until the cursor
            // closes, and SQLite closes a statement's cursors only once it
            // ends or is reset, letting go of every value then.
            case TOrderedRows::Text: sqlite3_result_text(Ctx, P, -1, SQLITE_STATIC); break;
            default: break;
            }
            return SQLITE_OK;
        }
    }
    // A memo's .MB may fail to read: no exception may cross SQLite.
    try {
        PxResult(Ctx, S.Types, Scans.Utf8, S.Records[C->Row], Column);
    } catch (...) {
        Scans.Failure = std::current_exception();
        sqlite3_result_error(Ctx, "the table could not be read", -1);
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

const sqlite3_module Module = {
    /* iVersion */ 0,
    ScanConnect, // xCreate
    ScanConnect,
    ScanBestIndex,
    ScanDisconnect,
    ScanDestroy,
    ScanOpen,
    ScanClose,
    ScanFilter,
    ScanNext,
    ScanEof,
    ScanColumn,
    ScanRowid,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

} // namespace

TScanIndex::TScanIndex(const TPxRecords& ARecords, int AColumn, TPxFieldType AType)
{
    // The code of each row (nulls left out), then the group of each code:
    // its offset where whole numbers lie close together, else its number in
    // a hash table; then the rows grouped.
    const size_t N = ARecords.size();
    std::vector<quint64> Codes(N);
    std::vector<bool> Null(N);
    std::string Utf8;
    qint64 Min = 0, Max = -1;
    for (size_t I = 0; I < N; ++I) {
        Null[I] = !RowCode(ARecords[I], AColumn, AType, Utf8, Codes[I]);
        if (Null[I])
            continue;
        const auto V = qint64(Codes[I]);
        if (Max < Min) {
            Min = Max = V;
        } else {
            Min = std::min(Min, V);
            Max = std::max(Max, V);
        }
    }
    FDense = AType != TPxFieldType::Alpha && Max >= Min && quint64(Max - Min) < 2 * quint64(N) + 64;
    std::vector<quint32> GroupOf(N, Free);
    std::vector<quint32> Count;
    if (FDense) {
        FMin = Min;
        Count.resize(size_t(Max - Min) + 1);
        for (size_t I = 0; I < N; ++I)
            if (!Null[I])
                ++Count[GroupOf[I] = quint32(qint64(Codes[I]) - Min)];
    } else {
        FSlots.resize(64);
        for (size_t I = 0; I < N; ++I) {
            if (Null[I])
                continue;
            const quint64 Code = Codes[I];
            const size_t Mask = FSlots.size() - 1;
            size_t At = Mix(Code) & Mask;
            while (FSlots[At].Group != Free && FSlots[At].Code != Code)
                At = (At + 1) & Mask;
            if (FSlots[At].Group == Free) {
                FSlots[At] = {Code, quint32(Count.size())};
                Count.push_back(0);
            }
            ++Count[GroupOf[I] = FSlots[At].Group];
            if (Count.size() * 2 > FSlots.size())
                Grow();
        }
    }
    FFirst.resize(Count.size() + 1);
    for (size_t G = 0; G < Count.size(); ++G) {
        FFirst[G + 1] = FFirst[G] + Count[G];
        FGroups += Count[G] ? 1 : 0;
    }
    FRows.resize(FFirst.back());
    std::vector<quint32>& Next = Count; // reused: where each group's next row goes
    std::copy(FFirst.begin(), FFirst.end() - 1, Next.begin());
    for (size_t I = 0; I < N; ++I)
        if (GroupOf[I] != Free)
            FRows[Next[GroupOf[I]]++] = quint32(I);
}

void TScanIndex::Grow()
{
    std::vector<TSlot> Old(FSlots.size() * 2);
    Old.swap(FSlots);
    const size_t Mask = FSlots.size() - 1;
    for (const TSlot& Slot : Old) {
        if (Slot.Group == Free)
            continue;
        size_t At = Mix(Slot.Code) & Mask;
        while (FSlots[At].Group != Free)
            At = (At + 1) & Mask;
        FSlots[At] = Slot;
    }
}

std::pair<const quint32*, const quint32*> TScanIndex::Rows(quint64 ACode) const
{
    if (FDense) {
        const quint64 Offset = ACode - quint64(FMin);
        if (Offset >= FFirst.size() - 1)
            return {nullptr, nullptr};
        return {FRows.data() + FFirst[Offset], FRows.data() + FFirst[Offset + 1]};
    }
    const size_t Mask = FSlots.size() - 1;
    for (size_t At = Mix(ACode) & Mask;; At = (At + 1) & Mask) {
        const TSlot& Slot = FSlots[At];
        if (Slot.Group == Free)
            return {nullptr, nullptr};
        if (Slot.Code == ACode)
            return {FRows.data() + FFirst[Slot.Group], FRows.data() + FFirst[Slot.Group + 1]};
    }
}

double TScanIndex::AverageRows() const { return FGroups ? double(FRows.size()) / double(FGroups) : 1.0; }

const sqlite3_module& SqlScanModule() { return Module; }
