#include "platform/db/TSqlScanModule.h"

#include "platform/db/TAlphaCollation.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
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

// The value of one field, in the loaded table's form (see the header).
void PxResult(sqlite3_context* Ctx, const QList<int>& Types, std::vector<std::string>& Utf8, const TPxRecordView& R, int C)
{
    const TPxFieldType Type = TPxFieldType(Types[C]);
    // The kinds of a fixed size are told null from their bytes (all zero, or
    // a first byte of zero for an alpha) without a look-up; the integers are
    // decoded from them too: big-endian with the sign bit flipped.
    switch (Type) {
    case TPxFieldType::Alpha: {
        if (*R.Raw(C) == 0)
            return;
        // As UTF-8, the database's own encoding.
        std::string& U = Utf8[size_t(C)];
        if (!R.AsUtf8(C, U))
            ToUtf8(R.AsString(C), U);
        ResultText(Ctx, U.c_str());
        return;
    }
    case TPxFieldType::Logical:
        if (const uchar B = *R.Raw(C))
            sqlite3_result_int(Ctx, B != 0x80 ? 1 : 0);
        return;
    case TPxFieldType::Money:
    case TPxFieldType::Number:
        if (qFromUnaligned<quint64>(R.Raw(C)) != 0)
            sqlite3_result_double(Ctx, R.AsDouble(C));
        return;
    case TPxFieldType::Short: {
        const uchar* P = R.Raw(C);
        if (P[0] | P[1])
            sqlite3_result_int64(Ctx, qint16(quint16((P[0] << 8) | P[1]) ^ 0x8000u));
        return;
    }
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc:
    case TPxFieldType::Date:
    case TPxFieldType::Time: {
        const quint32 Stored = qFromBigEndian<quint32>(R.Raw(C));
        if (Stored == 0)
            return; // NULL
        const qint32 V = qint32(Stored ^ 0x80000000u);
        char Buf[16];
        if (Type == TPxFieldType::Date) {
            Buf[FormatDate(Buf, V)] = 0;
            ResultText(Ctx, Buf);
        } else if (Type == TPxFieldType::Time) {
            Buf[FormatTime(Buf, V)] = 0;
            ResultText(Ctx, Buf);
        } else {
            sqlite3_result_int64(Ctx, V);
        }
        return;
    }
    default:
        break;
    }
    if (R.IsNull(C))
        return; // NULL
    char Buf[40];
    switch (Type) {
    case TPxFieldType::Memo:
    case TPxFieldType::FmtMemo: {
        // As UTF-8, the database's own encoding.
        std::string& U = Utf8[size_t(C)];
        if (!R.AsUtf8(C, U))
            ToUtf8(R.AsString(C), U);
        ResultText(Ctx, U.c_str());
        break;
    }
    case TPxFieldType::Bcd:
        sqlite3_result_double(Ctx, R.AsDouble(C));
        break;
    case TPxFieldType::Timestamp: {
        const QDateTime Dt = R.AsDateTime(C);
        int N = FormatDate(Buf, Dt.date());
        Buf[N++] = ' ';
        N += FormatTime(Buf + N, Dt.time());
        Buf[N] = 0;
        ResultText(Ctx, Buf);
        break;
    }
    default: {
        const QByteArray B = R.AsBytes(C);
        sqlite3_result_blob(Ctx, B.constData(), int(B.size()), SQLITE_TRANSIENT);
        break;
    }
    }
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

struct TScanCursor {
    sqlite3_vtab_cursor Base{};
    TScanTab* Tab = nullptr;
    size_t Row = 0;
    // A lookup walks the rows of one code: At (the current one) to End.
    bool Lookup = false;
    const quint32* At = nullptr;
    const quint32* End = nullptr;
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

int ScanFilter(sqlite3_vtab_cursor* Cur, int IdxNum, const char*, int Argc, sqlite3_value** Argv)
{
    auto* C = reinterpret_cast<TScanCursor*>(Cur);
    C->Row = 0;
    C->Lookup = false;
    TScanSource& S = *C->Tab->Source;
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
    if (!C->Lookup) {
        ++C->Row;
    } else if (++C->At != C->End) {
        C->Row = *C->At;
    }
    return SQLITE_OK;
}

int ScanEof(sqlite3_vtab_cursor* Cur)
{
    auto* C = reinterpret_cast<TScanCursor*>(Cur);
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
