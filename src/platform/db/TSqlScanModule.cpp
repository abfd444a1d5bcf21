#include "platform/db/TSqlScanModule.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>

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
    // A full scan in record order: nothing is looked up.
    const auto Rows = double(reinterpret_cast<TScanTab*>(Tab)->Source->Records.size());
    Info->estimatedCost = Rows + 1;
    Info->estimatedRows = sqlite3_int64(Rows);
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

int ScanFilter(sqlite3_vtab_cursor* Cur, int, const char*, int, sqlite3_value**)
{
    reinterpret_cast<TScanCursor*>(Cur)->Row = 0;
    return SQLITE_OK;
}

int ScanNext(sqlite3_vtab_cursor* Cur)
{
    ++reinterpret_cast<TScanCursor*>(Cur)->Row;
    return SQLITE_OK;
}

int ScanEof(sqlite3_vtab_cursor* Cur)
{
    auto* C = reinterpret_cast<TScanCursor*>(Cur);
    return C->Row >= C->Tab->Source->Records.size();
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

const sqlite3_module& SqlScanModule() { return Module; }
