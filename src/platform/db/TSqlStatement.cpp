/*
 * Runs one prepared SQLite statement and turns its rows into Qt values whose kinds follow the
 * declared column types. The constructor fixes a field definition and a store kind for each result
 * column, parameters are bound next, and stepping then moves the statement through its rows. A row
 * is read either value by value, or in two stages: raw cells are first copied out in batches under
 * the connection's lock, then packed into blocks without touching SQLite. Both ways share one
 * conversion, so a cell gives the same value on either path. Code here that calls SQLite after
 * construction holds the connection's lock.
 */
#include "platform/db/TSqlStatement.h"

#include "platform/components/Exception.h"
#include "platform/db/TDbValue.h"
#include "platform/db/TParam.h"
#include "platform/db/TSqlConnection.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QHash>

#include <cstdio>
#include <utility>

namespace {

// Digits at P..P+N as a number; -1 when one is not a digit.
inline int Digits(const unsigned char* P, int N)
{
    int V = 0;
    for (int I = 0; I < N; ++I) {
        if (P[I] < '0' || P[I] > '9')
            return -1;
        V = V * 10 + (P[I] - '0');
    }
    return V;
}

// True when the N bytes at P are all ASCII.
bool IsAscii(const unsigned char* P, int N)
{
    // Bytes are OR-ed together, so one byte of 0x80 or more leaves the top bit set: "Cluj" stays
    // below 0x80, while the 0xC8 0x99 of a "ș" does not. With N of 0 the result is true.
    unsigned char Any = 0;
    for (int I = 0; I < N; ++I)
        Any |= P[I];
    return Any < 0x80;
}

// Reads yyyy-MM-dd from the first ten bytes and ignores what follows, so a date with a time behind
// it gives its date. A wrong shape or an impossible month or day gives an invalid QDate, which
// MakeValue takes as a sign to keep the text.
QDate ParseIsoDate(const unsigned char* P, int Len)
{
    if (Len < 10 || P[4] != '-' || P[7] != '-')
        return {};
    return QDate(Digits(P, 4), Digits(P + 5, 2), Digits(P + 8, 2));
}

QTime ParseIsoTime(const unsigned char* P, int Len)
{
    if (Len < 8 || P[2] != ':' || P[5] != ':')
        return {};
    // A fraction counts only with three digits present: "14:05:09.250" gives 250 ms, while
    // "14:05:09.25" is 11 bytes long and gives 0. The qMax below turns the -1 of a bad fraction
    // into 0, so the rest of the time still stands.
    const int Ms = Len >= 12 && P[8] == '.' ? Digits(P + 9, 3) : 0;
    return QTime(Digits(P, 2), Digits(P + 3, 2), Digits(P + 6, 2), qMax(0, Ms));
}

} // namespace

// AStmt belongs to this object from here on, and the destructor finalizes it. FColumns and FStores
// are filled in step, so one index serves both.
TSqlStatement::TSqlStatement(TSqlConnection* AConnection, sqlite3_stmt* AStmt, const QStringList& AParams,
                             const QString& AText)
    : FConnection(AConnection), FStmt(AStmt), FParamNames(AParams), FSqliteText(AText)
{
    const int N = sqlite3_column_count(FStmt);
    QHash<QString, int> Seen;
    for (int C = 0; C < N; ++C) {
        QString Name = QString::fromUtf8(sqlite3_column_name(FStmt, C));
        // Two result columns of one name: the later ones get a number.
        const int Dup = Seen.value(Name.toLower(), 0);
        // The count is kept under the lower-case name, before a suffix is added: Cod, COD, cod
        // become Cod, COD_1, cod_2.
        Seen.insert(Name.toLower(), Dup + 1);
        if (Dup)
            Name += QStringLiteral("_%1").arg(Dup);
        // SQLite gives no declared type for an expression, so Decl is then empty, no branch below
        // matches, and the column stays Dynamic until the first Step.
        const QString Decl = QString::fromUtf8(sqlite3_column_decltype(FStmt, C)).toUpper();
        TFieldDef D;
        D.Name = Name;
        TStore S = TStore::Dynamic;
        // Reads the number in brackets: for TEXT_ALPHA(50) the bracket is at 10 and the closing
        // one at 13, so two characters from 11 are taken, giving 50. Without a bracket the size is
        // 0.
        auto SizeOf = [&Decl]() {
            const int Open = int(Decl.indexOf(QLatin1Char('(')));
            return Open < 0 ? 0 : Decl.mid(Open + 1, Decl.indexOf(QLatin1Char(')')) - Open - 1).toInt();
        };
        if (Decl.startsWith(QLatin1String("TEXT_ALPHA"))) {
            D.DataType = ftString;
            D.Size = SizeOf();
            S = TStore::Text;
        } else if (Decl == QLatin1String("TEXT_DATE")) {
            D.DataType = ftDate;
            S = TStore::Date;
        } else if (Decl == QLatin1String("TEXT_TIME")) {
            D.DataType = ftTime;
            S = TStore::Time;
        } else if (Decl == QLatin1String("TEXT_TIMESTAMP")) {
            D.DataType = ftDateTime;
            S = TStore::DateTime;
        } else if (Decl == QLatin1String("TEXT_MEMO") || Decl == QLatin1String("TEXT_FMTMEMO")) {
            D.DataType = Decl == QLatin1String("TEXT_MEMO") ? ftMemo : ftFmtMemo;
            S = TStore::Text;
        } else if (Decl == QLatin1String("INT_SHORT")) {
            D.DataType = ftSmallint;
            S = TStore::Int;
        } else if (Decl == QLatin1String("INT_LONG")) {
            D.DataType = ftInteger;
            S = TStore::Int;
        } else if (Decl == QLatin1String("INT_AUTOINC")) {
            D.DataType = ftAutoInc;
            S = TStore::Int;
        } else if (Decl == QLatin1String("INT_LOGICAL")) {
            D.DataType = ftBoolean;
            S = TStore::Bool;
        } else if (Decl == QLatin1String("REAL_MONEY")) {
            D.DataType = ftCurrency;
            S = TStore::Float;
        } else if (Decl == QLatin1String("REAL_NUMBER")) {
            D.DataType = ftFloat;
            S = TStore::Float;
        } else if (Decl.startsWith(QLatin1String("REAL_BCD"))) {
            D.DataType = ftBCD;
            D.Size = SizeOf();
            S = TStore::Float;
        } else if (Decl == QLatin1String("BLOB_GRAPHIC")) {
            D.DataType = ftGraphic;
            S = TStore::Blob;
        } else if (Decl == QLatin1String("BLOB_OLE")) {
            D.DataType = ftParadoxOle;
            S = TStore::Blob;
        } else if (Decl.startsWith(QLatin1String("BLOB_BYTES"))) {
            D.DataType = ftBytes;
            D.Size = SizeOf();
            // This and the other named BLOB_ kinds have to be tested before the bare BLOB_ prefix
            // below, which would match them too and lose their data type.
            S = TStore::Blob;
        } else if (Decl.startsWith(QLatin1String("BLOB_"))) {
            D.DataType = ftBlob;
            S = TStore::Blob;
        }
        FColumns.Add(D);
        FStores.append(S);
    }
}

TSqlStatement::~TSqlStatement()
{
    // The connection is used here, so it must outlive its statements.
    const auto Held = FConnection->Lock();
    sqlite3_finalize(FStmt);
}

// AIndex counts from 0, SQLite's parameters from 1. The value is first converted to the
// parameter's declared data type, and the type of the converted value picks the bind call. Bind
// before the first Step: SQLite refuses a new value while a statement is part way through its
// rows.
void TSqlStatement::Bind(int AIndex, const TParam& AParam)
{
    const auto Held = FConnection->Lock();
    const int P = AIndex + 1;
    QVariant V;
    try {
        V = DbConvert(AParam.Value(), AParam.DataType());
    } catch (const Exception& E) {
        throw EDatabaseError(QStringLiteral("Parameter '%1': %2").arg(AParam.Name(), E.Message()));
    }
    int Rc = SQLITE_OK;
    char Buf[40];
    if (V.isNull())
        Rc = sqlite3_bind_null(FStmt, P);
    else
        switch (V.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            Rc = sqlite3_bind_int64(FStmt, P, V.toLongLong());
            break;
        case QMetaType::Bool:
            Rc = sqlite3_bind_int(FStmt, P, V.toBool() ? 1 : 0);
            break;
        case QMetaType::Double:
            Rc = sqlite3_bind_double(FStmt, P, V.toDouble());
            break;
        case QMetaType::QDate: {
            const QDate D = V.toDate();
            const int N = std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d", D.year(), D.month(), D.day());
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Buf and the arrays in the
            // other branches are gone before the statement runs.
            Rc = sqlite3_bind_text(FStmt, P, Buf, N, SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QTime: {
            const QTime T = V.toTime();
            // Milliseconds are written only when there are some, so a whole second is "14:05:09"
            // and not "14:05:09.000", which is a different text in a comparison.
            const int N = T.msec() ? std::snprintf(Buf, sizeof Buf, "%02d:%02d:%02d.%03d", T.hour(), T.minute(), T.second(), T.msec())
                                   : std::snprintf(Buf, sizeof Buf, "%02d:%02d:%02d", T.hour(), T.minute(), T.second());
            Rc = sqlite3_bind_text(FStmt, P, Buf, N, SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime Dt = V.toDateTime();
            const QString S = Dt.toString(Dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                           : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QByteArray U = S.toUtf8();
            Rc = sqlite3_bind_text(FStmt, P, U.constData(), int(U.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray B = V.toByteArray();
            Rc = sqlite3_bind_blob(FStmt, P, B.constData(), int(B.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray U = V.toString().toUtf8();
            Rc = sqlite3_bind_text(FStmt, P, U.constData(), int(U.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    if (Rc != SQLITE_OK)
        FConnection->RaiseError(Rc, QStringLiteral("Cannot set parameter '%1'").arg(AParam.Name()));
}

// Returns true with a row ready to read, false at the end, and raises on failure. The first call
// also settles the Dynamic columns, so their data types are known only after it, even when there
// are no rows.
bool TSqlStatement::Step()
{
    if (FDone)
        return false;
    const auto Held = FConnection->Lock();
    // FSpentMs carries the figure from EndStep into the next BeginStep, so the count goes on
    // across the steps of one statement.
    FConnection->BeginStep(FSpentMs);
    const int Rc = sqlite3_step(FStmt);
    FSpentMs = FConnection->EndStep();
    if (Rc == SQLITE_ROW) {
        if (!FResolved)
            ResolveDynamic();
        return true;
    }
    // Set before anything below can raise, so a finished or failed statement stays finished:
    // another sqlite3_step would start it afresh. ResolveDynamic also reads it to know that no row
    // is there.
    FDone = true;
    if (!FResolved)
        ResolveDynamic();
    if (Rc != SQLITE_DONE) {
        // Comes first so that an exception kept while a field was decoded reaches the caller in
        // place of SQLite's general error.
        FConnection->RaiseScanFailure();
        FConnection->RaiseError(Rc, QStringLiteral("Statement failed"));
    }
    return false;
}

void TSqlStatement::ResolveDynamic()
{
    // Computed columns take the kind of their first value.
    FResolved = true;
    for (int C = 0; C < FStores.size(); ++C) {
        if (FStores[C] != TStore::Dynamic)
            continue;
        TFieldDef& D = FColumns.Items(C);
        // Only the field definition changes here. The store stays Dynamic, so MakeValue goes on
        // converting each later row by that row's own SQLite type. A null first value, or no row
        // at all, gives a string field of 255.
        switch (FDone ? SQLITE_NULL : sqlite3_column_type(FStmt, C)) {
        case SQLITE_INTEGER: D.DataType = ftInteger; break;
        case SQLITE_FLOAT: D.DataType = ftFloat; break;
        case SQLITE_BLOB: D.DataType = ftBlob; break;
        default: D.DataType = ftString; D.Size = 255; break;
        }
    }
}

// Valid only while Step's last result was true. The bytes are copied into the returned value,
// since SQLite's pointers last no longer than the row.
QVariant TSqlStatement::Value(int AColumn) const
{
    const auto Held = FConnection->Lock();
    const int Type = sqlite3_column_type(FStmt, AColumn);
    switch (Type) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return MakeValue(AColumn, Type, nullptr, 0, sqlite3_column_int64(FStmt, AColumn), 0);
    case SQLITE_FLOAT:
        return MakeValue(AColumn, Type, nullptr, 0, 0, sqlite3_column_double(FStmt, AColumn));
    case SQLITE_BLOB: {
        const auto* B = static_cast<const unsigned char*>(sqlite3_column_blob(FStmt, AColumn));
        return MakeValue(AColumn, Type, B, sqlite3_column_bytes(FStmt, AColumn), 0, 0);
    }
    default: {
        const unsigned char* T = sqlite3_column_text(FStmt, AColumn);
        // The length is asked for after the text, because sqlite3_column_text may convert the
        // value and the byte count must be that of the UTF-8 form.
        return MakeValue(AColumn, Type, T, sqlite3_column_bytes(FStmt, AColumn), 0, 0);
    }
    }
}

// Appends up to AMax rows to ARows, row after row with one cell per column, and returns how many.
// Fewer than AMax means the statement has ended. If Step raises, the rows already taken stay in
// ARows.
size_t TSqlStatement::StepRaw(TRawRows& ARows, size_t AMax)
{
    // Held for the whole batch. Step takes it again inside, so the lock has to allow the same
    // thread to enter twice.
    const auto Held = FConnection->Lock();
    const int N = FColumns.Count();
    size_t Rows = 0;
    // The limit is tested before Step; the other way round, a row would be fetched and then
    // dropped when the batch is full.
    for (; Rows < AMax && Step(); ++Rows)
        for (int C = 0; C < N; ++C) {
            TRawRows::TCell Cell;
            Cell.Type = sqlite3_column_type(FStmt, C);
            Cell.Size = 0;
            Cell.Int = 0;
            switch (Cell.Type) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                Cell.Int = sqlite3_column_int64(FStmt, C);
                break;
            case SQLITE_FLOAT:
                Cell.Float = sqlite3_column_double(FStmt, C);
                break;
            default: {
                const char* P = Cell.Type == SQLITE_BLOB ? static_cast<const char*>(sqlite3_column_blob(FStmt, C))
                                                         : reinterpret_cast<const char*>(sqlite3_column_text(FStmt, C));
                Cell.Size = sqlite3_column_bytes(FStmt, C);
                // An offset and not a pointer, as FBytes may move when it grows.
                Cell.Offset = ARows.FBytes.size();
                // SQLite gives a null pointer for a blob of no length, hence the empty text in its
                // place.
                ARows.FBytes.append(P ? P : "", size_t(Cell.Size));
                break;
            }
            }
            ARows.FCells.push_back(Cell);
        }
    return Rows;
}

// Turns the cells of StepRaw into closed blocks added to ABlocks, and returns the bytes their
// values are reckoned to hold. It uses only ARows and the column kinds, so it takes no lock.
qint64 TSqlStatement::PackRows(const TRawRows& ARows, std::vector<TQueryRows::TBlock>& ABlocks) const
{
    const size_t N = size_t(FColumns.Count());
    // Without columns the loop below would advance by 0 and not end.
    if (N == 0)
        return 0;
    const auto* Bytes = reinterpret_cast<const unsigned char*>(ARows.FBytes.data());
    qint64 Held = 0;
    TQueryRows::TBlock Block;
    for (size_t At = 0; At + N <= ARows.FCells.size(); At += N) {
        if (Block.Full()) {
            Block.Close();
            ABlocks.push_back(std::exchange(Block, TQueryRows::TBlock()));
        }
        Block.StartRow();
        for (size_t C = 0; C < N; ++C) {
            const TRawRows::TCell& Cell = ARows.FCells[At + C];
            switch (Cell.Type) {
            case SQLITE_NULL:
                Block.AddValue(QVariant());
                Held += TQueryRows::HeldBytes(QVariant());
                continue;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: {
                const QVariant V = Cell.Type == SQLITE_INTEGER ? MakeValue(int(C), Cell.Type, nullptr, 0, Cell.Int, 0)
                                                               : MakeValue(int(C), Cell.Type, nullptr, 0, 0, Cell.Float);
                Block.AddValue(V);
                Held += TQueryRows::HeldBytes(V);
                continue;
            }
            default:
                break;
            }
            const unsigned char* Text = Bytes + Cell.Offset;
            // A text read as a text (not as a date or time) is its UTF-8
            // decoded: ASCII alone stays byte for byte.
            const TStore S = FStores[qsizetype(C)];
            if (Cell.Type == SQLITE_TEXT && S != TStore::Date && S != TStore::Time && S != TStore::DateTime
                && IsAscii(Text, Cell.Size)) {
                Block.AddAscii(reinterpret_cast<const char*>(Text), size_t(Cell.Size));
                // Counts what the value would hold as a QString, two bytes a character: "Cluj"
                // adds 8 to the size of a QVariant.
                Held += qint64(sizeof(QVariant)) + qint64(Cell.Size) * 2;
                continue;
            }
            const QVariant V = MakeValue(int(C), Cell.Type, Text, Cell.Size, 0, 0);
            Block.AddValue(V);
            Held += TQueryRows::HeldBytes(V);
        }
    }
    // The last block is closed even when part full, so the next call starts a new one. With no
    // rows nothing is added.
    if (Block.RowCount() > 0) {
        Block.Close();
        ABlocks.push_back(std::move(Block));
    }
    return Held;
}

// Tries the column's declared kind first, and falls back to the cell's own SQLite type when the
// two do not fit, so an unreadable date comes back as its text. Value and PackRows deal with nulls
// before calling.
QVariant TSqlStatement::MakeValue(int AColumn, int AType, const unsigned char* AText, int ASize, qint64 AInt,
                                  double AFloat) const
{
    const TStore S = FStores.at(AColumn);
    switch (S) {
    case TStore::Int:
        if (AType == SQLITE_INTEGER)
            return QVariant(int(AInt));
        break;
    case TStore::Bool:
        if (AType == SQLITE_INTEGER)
            return QVariant(AInt != 0);
        break;
    case TStore::Float:
        if (AType == SQLITE_FLOAT)
            return QVariant(AFloat);
        // A whole number in a float column still comes out as a double, 5 as 5.0, so the column
        // keeps one type.
        if (AType == SQLITE_INTEGER)
            return QVariant(double(AInt));
        break;
    case TStore::Date:
    case TStore::Time:
    case TStore::DateTime:
        if (AType == SQLITE_TEXT) {
            if (S == TStore::Date) {
                const QDate D = ParseIsoDate(AText, ASize);
                if (D.isValid())
                    return QVariant(D);
            } else if (S == TStore::Time) {
                const QTime T = ParseIsoTime(AText, ASize);
                if (T.isValid())
                    return QVariant(T);
            } else {
                const QDate D = ParseIsoDate(AText, ASize);
                // Skips the ten bytes of the date and one separator, whichever it is: "2024-03-05
                // 14:05:09" leaves 8 bytes for the time. A date alone means midnight.
                const QTime T = ASize > 11 ? ParseIsoTime(AText + 11, ASize - 11) : QTime(0, 0);
                if (D.isValid() && T.isValid())
                    return QVariant(QDateTime(D, T));
            }
        }
        break;
    default:
        break;
    }
    switch (AType) {
    case SQLITE_INTEGER:
        // Beyond the int range the value stays 64 bits wide: 2147483647 gives an int, 2147483648 a
        // qint64.
        return AInt >= INT_MIN && AInt <= INT_MAX ? QVariant(int(AInt)) : QVariant(AInt);
    case SQLITE_FLOAT:
        return QVariant(AFloat);
    case SQLITE_BLOB:
        return QVariant(QByteArray(reinterpret_cast<const char*>(AText), ASize));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(AText), ASize));
    }
}
