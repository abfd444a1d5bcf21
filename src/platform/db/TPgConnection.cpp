#include "platform/db/TPgConnection.h"

#include "platform/components/Exception.h"
#include "platform/db/TParam.h"
#include "platform/db/TSqlConnection.h"
#include "platform/db/TSqlDialect.h"

#include <libpq-fe.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <thread>

namespace {

// Result type OIDs (pg_type.h).
enum : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, Float4Oid = 700,
    Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114,
    TimestamptzOid = 1184, NumericOid = 1700
};

// How a column's text becomes a value.
enum TStore { StText, StInt, StFloat, StBool, StDate, StTime, StDateTime, StBlob };

const char* const ReadOnlyTail = " (only statements that read data can be run)";

EDatabaseError NotAllowed(const QString& AWhat)
{
    return EDatabaseError(QStringLiteral("Statement not allowed: ") + AWhat + QLatin1String(ReadOnlyTail));
}

// Functions that reach the server's files, its settings, other sessions or
// run text as SQL: refused by name.
bool DeniedFunction(const QString& AName)
{
    static const QStringList Prefixes = {QStringLiteral("pg_"), QStringLiteral("lo_"), QStringLiteral("dblink"),
                                         QStringLiteral("query_to_"), QStringLiteral("table_to_"),
                                         QStringLiteral("cursor_to_"), QStringLiteral("schema_to_"),
                                         QStringLiteral("database_to_"), QStringLiteral("txid_")};
    static const QSet<QString> Names = {
        QStringLiteral("set_config"), QStringLiteral("current_setting"), QStringLiteral("loread"),
        QStringLiteral("lowrite"), QStringLiteral("nextval"), QStringLiteral("setval"), QStringLiteral("currval"),
        QStringLiteral("lastval"), QStringLiteral("inet_server_addr"), QStringLiteral("inet_server_port"),
        QStringLiteral("inet_client_addr"), QStringLiteral("inet_client_port"), QStringLiteral("version"),
        QStringLiteral("has_table_privilege"), QStringLiteral("xmlparse")};
    const QString L = AName.toLower();
    for (const QString& P : Prefixes)
        if (L.startsWith(P))
            return true;
    return Names.contains(L);
}

// Keywords never taken for a column of the same name unless quoted.
bool IsKeyword(const QString& AWord)
{
    static const QSet<QString> Words = [] {
        QSet<QString> S;
        for (const char* W :
             {"select", "from", "where", "and", "or", "not", "null", "is", "in", "like", "ilike", "between", "order",
              "by", "group", "having", "as", "on", "join", "left", "right", "inner", "outer", "full", "cross",
              "natural", "using", "union", "intersect", "except", "all", "distinct", "case", "when", "then", "else",
              "end", "cast", "year", "month", "day", "hour", "minute", "second", "date", "time", "timestamp",
              "interval", "asc", "desc", "limit", "offset", "exists", "any", "some", "true", "false", "with",
              "recursive", "values", "for", "collate", "escape", "integer", "int", "smallint", "bigint", "text",
              "varchar", "char", "character", "numeric", "decimal", "real", "double", "precision", "boolean",
              "extract", "nulls", "first", "last", "similar", "to", "at", "zone", "over", "partition", "filter",
              "lateral", "fetch", "next", "rows", "row", "only", "window", "into", "varying", "coalesce", "nullif",
              "greatest", "least", "position", "substring", "trim", "leading", "trailing", "both", "overlay",
              "placing", "float", "table"})
            S.insert(QString::fromLatin1(W));
        return S;
    }();
    return Words.contains(AWord.toLower());
}

// ș and ț with comma below are stored as ş and ţ with cedilla.
QString FoldRomanian(QString AText)
{
    for (QChar& C : AText) {
        switch (C.unicode()) {
        case 0x0218: C = QChar(0x015E); break;
        case 0x0219: C = QChar(0x015F); break;
        case 0x021A: C = QChar(0x0162); break;
        case 0x021B: C = QChar(0x0163); break;
        default: break;
        }
    }
    return AText;
}

QString QuoteIdent(const QString& AName)
{
    QString S = AName;
    S.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + S + QLatin1Char('"');
}

// A token of the SQL text the dialect made.
struct TLex {
    enum TKind { Space, Word, Quoted, String, Number, Param, Symbol } Kind;
    int Start;
    int Length;
    QString Text; // unquoted for Quoted
};

// Splits SQL text into tokens (comments count as space). Raises for an
// unterminated quoted text.
QList<TLex> Lex(const QString& S)
{
    QList<TLex> Out;
    const int N = int(S.size());
    int I = 0;
    auto IsIdent = [](QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_') || C == QLatin1Char('$'); };
    while (I < N) {
        const int Start = I;
        const QChar C = S[I];
        if (C.isSpace()) {
            while (I < N && S[I].isSpace())
                ++I;
            Out.append({TLex::Space, Start, I - Start, {}});
        } else if (C == QLatin1Char('-') && I + 1 < N && S[I + 1] == QLatin1Char('-')) {
            while (I < N && S[I] != QLatin1Char('\n'))
                ++I;
            Out.append({TLex::Space, Start, I - Start, {}});
        } else if (C == QLatin1Char('/') && I + 1 < N && S[I + 1] == QLatin1Char('*')) {
            int Depth = 0;
            while (I < N) {
                if (S[I] == QLatin1Char('/') && I + 1 < N && S[I + 1] == QLatin1Char('*')) {
                    ++Depth;
                    I += 2;
                } else if (S[I] == QLatin1Char('*') && I + 1 < N && S[I + 1] == QLatin1Char('/')) {
                    I += 2;
                    if (--Depth == 0)
                        break;
                } else
                    ++I;
            }
            Out.append({TLex::Space, Start, I - Start, {}});
        } else if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
            // E'...' takes backslash escapes.
            const bool Escapes = C == QLatin1Char('\'') && !Out.isEmpty() && Out.last().Kind == TLex::Word
                                 && Out.last().Start + Out.last().Length == Start
                                 && Out.last().Text.compare(QLatin1String("e"), Qt::CaseInsensitive) == 0;
            ++I;
            QString Text;
            bool Closed = false;
            while (I < N) {
                if (Escapes && S[I] == QLatin1Char('\\') && I + 1 < N) {
                    Text += S[I + 1];
                    I += 2;
                    continue;
                }
                if (S[I] == C) {
                    if (I + 1 < N && S[I + 1] == C) {
                        Text += C;
                        I += 2;
                        continue;
                    }
                    ++I;
                    Closed = true;
                    break;
                }
                Text += S[I++];
            }
            if (!Closed)
                throw EDatabaseError(QStringLiteral("Syntax error in statement: unterminated quoted text"));
            Out.append({C == QLatin1Char('"') ? TLex::Quoted : TLex::String, Start, I - Start, Text});
        } else if (C == QLatin1Char('$') && I + 1 < N && !S[I + 1].isDigit()) {
            // A dollar-quoted text: $tag$ ... $tag$.
            int J = I + 1;
            while (J < N && IsIdent(S[J]) && S[J] != QLatin1Char('$'))
                ++J;
            if (J >= N || S[J] != QLatin1Char('$'))
                throw EDatabaseError(QStringLiteral("Syntax error in statement: unterminated quoted text"));
            const QString Tag = S.mid(I, J - I + 1);
            const int End = int(S.indexOf(Tag, J + 1));
            if (End < 0)
                throw EDatabaseError(QStringLiteral("Syntax error in statement: unterminated quoted text"));
            I = End + int(Tag.size());
            Out.append({TLex::String, Start, I - Start, S.mid(J + 1, End - J - 1)});
        } else if (C == QLatin1Char('?') && I + 1 < N && S[I + 1].isDigit()) {
            ++I;
            while (I < N && S[I].isDigit())
                ++I;
            Out.append({TLex::Param, Start, I - Start, S.mid(Start + 1, I - Start - 1)});
        } else if (C.isDigit()) {
            while (I < N && (S[I].isLetterOrNumber() || S[I] == QLatin1Char('.')))
                ++I;
            Out.append({TLex::Number, Start, I - Start, S.mid(Start, I - Start)});
        } else if (IsIdent(C)) {
            while (I < N && IsIdent(S[I]))
                ++I;
            Out.append({TLex::Word, Start, I - Start, S.mid(Start, I - Start)});
        } else {
            ++I;
            Out.append({TLex::Symbol, Start, 1, QString(C)});
        }
    }
    return Out;
}

QString TextOf(const PGresult* R, int Row, int Col)
{
    return QString::fromUtf8(PQgetvalue(R, Row, Col), PQgetlength(R, Row, Col));
}

// A value of a column of a result, from its text form.
QVariant MakeValue(const char* AText, int ALength, int AStore)
{
    switch (AStore) {
    case StInt: {
        const qint64 V = QByteArray::fromRawData(AText, ALength).toLongLong();
        return V >= INT_MIN && V <= INT_MAX ? QVariant(int(V)) : QVariant(V);
    }
    case StFloat: return QVariant(QByteArray::fromRawData(AText, ALength).toDouble());
    case StBool: return QVariant(ALength > 0 && AText[0] == 't');
    case StDate: return QVariant(QDate::fromString(QString::fromLatin1(AText, ALength), Qt::ISODate));
    case StTime: return QVariant(QTime::fromString(QString::fromLatin1(AText, ALength), Qt::ISODateWithMs));
    case StDateTime: {
        QString T = QString::fromLatin1(AText, ALength);
        T.replace(QLatin1Char(' '), QLatin1Char('T'));
        return QVariant(QDateTime::fromString(T, Qt::ISODateWithMs));
    }
    case StBlob: {
        // bytea_output hex: "\x" then two digits a byte.
        const QByteArray Hex = QByteArray::fromRawData(AText, ALength);
        return QVariant(QByteArray::fromHex(Hex.startsWith("\\x") ? Hex.mid(2) : Hex));
    }
    default: return QVariant(QString::fromUtf8(AText, ALength));
    }
}

int StoreOf(TFieldType AType)
{
    if (IsIntegerType(AType))
        return StInt;
    if (IsFloatType(AType))
        return StFloat;
    if (IsBlobType(AType))
        return StBlob;
    switch (AType) {
    case ftBoolean: return StBool;
    case ftDate: return StDate;
    case ftTime: return StTime;
    case ftDateTime: return StDateTime;
    default: return StText;
    }
}

// A column's Paradox kind and field type from its server type name (the
// domains copy-to-server makes carry the kinds SQL types do not).
void KindOf(const QString& AType, int ATypmod, TPxFieldType& AKind, TFieldType& AField, int& ASize)
{
    ASize = 0;
    struct TMap {
        const char* Name;
        TPxFieldType Kind;
        TFieldType Field;
    };
    static const TMap Map[] = {
        {"calvoro_money", TPxFieldType::Money, ftCurrency},   {"calvoro_autoinc", TPxFieldType::AutoInc, ftAutoInc},
        {"calvoro_fmtmemo", TPxFieldType::FmtMemo, ftFmtMemo}, {"calvoro_graphic", TPxFieldType::Graphic, ftGraphic},
        {"calvoro_ole", TPxFieldType::Ole, ftParadoxOle},      {"calvoro_bytes", TPxFieldType::Bytes, ftBytes},
        {"text", TPxFieldType::Memo, ftMemo},                  {"int2", TPxFieldType::Short, ftSmallint},
        {"int4", TPxFieldType::Long, ftInteger},               {"int8", TPxFieldType::Long, ftLargeint},
        {"float4", TPxFieldType::Number, ftFloat},             {"float8", TPxFieldType::Number, ftFloat},
        {"bool", TPxFieldType::Logical, ftBoolean},            {"date", TPxFieldType::Date, ftDate},
        {"time", TPxFieldType::Time, ftTime},                  {"timestamp", TPxFieldType::Timestamp, ftDateTime},
        {"timestamptz", TPxFieldType::Timestamp, ftDateTime},  {"bytea", TPxFieldType::Blob, ftBlob},
    };
    for (const TMap& M : Map)
        if (AType == QLatin1String(M.Name)) {
            AKind = M.Kind;
            AField = M.Field;
            return;
        }
    if (AType == QLatin1String("numeric")) {
        AKind = TPxFieldType::Bcd;
        AField = ftBCD;
        ASize = ATypmod >= 4 ? ((ATypmod - 4) & 0xFFFF) : 0;
        return;
    }
    AKind = TPxFieldType::Alpha;
    AField = ftString;
    ASize = ATypmod >= 4 ? ATypmod - 4 : 255;
}

qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// --- The connection ---------------------------------------------------------

bool TPgConnection::IsConnectionString(const QString& APath)
{
    const QString P = APath.trimmed();
    if (P.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || P.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return true;
    // key=value pairs naming a database or a host.
    static const QRegularExpression Pairs(QStringLiteral("(^|\\s)(dbname|host|hostaddr|service)\\s*="));
    return P.contains(Pairs);
}

QString TPgConnection::Masked(const QString& AConnInfo)
{
    QString S = AConnInfo;
    // URL user info: scheme://user:password@
    static const QRegularExpression UserInfo(QStringLiteral("^(\\s*postgres(?:ql)?://[^:/@?#]*:)([^@/?#]*)(@)"),
                                             QRegularExpression::CaseInsensitiveOption);
    S.replace(UserInfo, QStringLiteral("\\1***\\3"));
    // ?password=... or &password=...
    static const QRegularExpression Query(QStringLiteral("([?&]password=)([^&#]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    S.replace(Query, QStringLiteral("\\1***"));
    // password=value or password='quoted value'
    static const QRegularExpression Pair(QStringLiteral("((?:^|\\s)password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'|\\S*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    S.replace(Pair, QStringLiteral("\\1***"));
    return S;
}

QString TPgConnection::MaskedIn(const QString& AText, const QString& AConnInfo)
{
    QString S = AText;
    S.replace(AConnInfo, Masked(AConnInfo));
    // The password itself, wherever the server or libpq repeats it.
    QByteArray Info = AConnInfo.toUtf8();
    char* Err = nullptr;
    if (PQconninfoOption* Options = PQconninfoParse(Info.constData(), &Err)) {
        for (PQconninfoOption* O = Options; O->keyword; ++O)
            if (qstrcmp(O->keyword, "password") == 0 && O->val && *O->val)
                S.replace(QString::fromUtf8(O->val), QStringLiteral("***"));
        PQconninfoFree(Options);
    }
    PQfreemem(Err);
    return S;
}

TPgConnection::TPgConnection(const QString& AConnInfo) : FConnInfo(AConnInfo.trimmed())
{
    FConn = PQconnectdb(FConnInfo.toUtf8().constData());
    if (!FConn || PQstatus(FConn) != CONNECTION_OK) {
        const QString Why = FConn ? QString::fromUtf8(PQerrorMessage(FConn)).trimmed() : QStringLiteral("out of memory");
        PQfinish(FConn);
        FConn = nullptr;
        throw EDatabaseError(MaskedIn(QStringLiteral("Cannot connect to the database server '%1': %2").arg(FConnInfo, Why),
                                      FConnInfo));
    }
    PQsetNoticeProcessor(FConn, [](void*, const char*) {}, nullptr);
    FTimeLimit = TSqlConnection::DefaultTimeLimit();
    FMemoryLimit = TSqlConnection::DefaultMemoryLimit();
    // Ours win over any option the string gave.
    Command("SET default_transaction_read_only = on", QStringLiteral("Cannot set up the connection"));
    Command("SET client_encoding = 'UTF8'", QStringLiteral("Cannot set up the connection"));
    Command("SET DateStyle = 'ISO, YMD'", QStringLiteral("Cannot set up the connection"));
    Command("SET IntervalStyle = 'iso_8601'", QStringLiteral("Cannot set up the connection"));
    Command("SET bytea_output = 'hex'", QStringLiteral("Cannot set up the connection"));
    Command("SET extra_float_digits = 1", QStringLiteral("Cannot set up the connection"));
    Command("SET standard_conforming_strings = on", QStringLiteral("Cannot set up the connection"));
    SetTimeLimit(FTimeLimit);
}

TPgConnection::~TPgConnection()
{
    const auto Held = Lock();
    PQfinish(FConn);
}

void TPgConnection::SetTimeLimit(int ASeconds)
{
    FTimeLimit = qMax(0, ASeconds);
    Command(QByteArray("SET statement_timeout = ") + QByteArray::number(qint64(FTimeLimit) * 1000),
            QStringLiteral("Cannot set up the connection"));
}

void TPgConnection::Interrupt()
{
    FCancel = true;
    if (PGcancel* C = PQgetCancel(FConn)) {
        char Err[256];
        PQcancel(C, Err, sizeof Err);
        PQfreeCancel(C);
    }
}

void TPgConnection::RaiseResult(PGresult* AResult, const QString& AWords)
{
    const QString State = QString::fromLatin1(PQresultErrorField(AResult, PG_DIAG_SQLSTATE));
    QString Msg = QString::fromUtf8(AResult ? PQresultErrorField(AResult, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
    if (Msg.isEmpty())
        Msg = QString::fromUtf8(PQerrorMessage(FConn)).trimmed();
    PQclear(AResult);
    if (State == QLatin1String("57014")) {
        if (FCancel.exchange(false))
            throw EDatabaseError(QStringLiteral("Statement cancelled"));
        throw EDatabaseError(QStringLiteral("Statement stopped: it ran longer than %1 s").arg(FTimeLimit));
    }
    if (State == QLatin1String("53200"))
        throw EDatabaseError(QStringLiteral("Statement stopped: it needs more than %1 MB of memory").arg(FMemoryLimit));
    throw EDatabaseError(MaskedIn(QStringLiteral("%1: %2").arg(AWords, Msg), FConnInfo));
}

void TPgConnection::Command(const QByteArray& ASql, const QString& AWords)
{
    const auto Held = Lock();
    PGresult* R = PQexec(FConn, ASql.constData());
    if (PQresultStatus(R) != PGRES_COMMAND_OK && PQresultStatus(R) != PGRES_TUPLES_OK)
        RaiseResult(R, AWords);
    PQclear(R);
}

void TPgConnection::BeginRead()
{
    const auto Held = Lock();
    // A failed statement ended the transaction of every cursor.
    if (PQtransactionStatus(FConn) == PQTRANS_INERROR) {
        PGresult* R = PQexec(FConn, "ROLLBACK");
        PQclear(R);
    }
    if (PQtransactionStatus(FConn) == PQTRANS_IDLE) {
        FReading = 0;
        Command("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY", QStringLiteral("SQL engine failure"));
    }
    ++FReading;
}

void TPgConnection::EndRead()
{
    const auto Held = Lock();
    if (FReading > 0 && --FReading == 0 && PQtransactionStatus(FConn) != PQTRANS_IDLE) {
        PGresult* R = PQexec(FConn, "ROLLBACK");
        PQclear(R);
    }
}

const TPgConnection::TTable& TPgConnection::TableFor(const QString& AFileName)
{
    QString Base = AFileName;
    if (Base.contains(QLatin1Char('/')) || Base.contains(QLatin1Char('\\')))
        throw EDatabaseError(QStringLiteral("Statement not allowed: table outside the data folder"));
    if (Base.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        Base.chop(3);
    const QString Key = Base.toLower();
    if (auto It = FTables.constFind(Key); It != FTables.constEnd())
        return *It;
    const auto Held = Lock();
    const QByteArray Name = Key.toUtf8();
    const char* Values[] = {Name.constData()};
    // Tables of the current schema only; an exact spelling first.
    PGresult* R = PQexecParams(FConn,
                               "SELECT c.oid, c.relname FROM pg_catalog.pg_class c "
                               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE n.nspname = current_schema() AND lower(c.relname) = $1 "
                               "AND c.relkind IN ('r', 'v', 'm', 'p', 'f') ORDER BY c.relname = $1 DESC, c.relname",
                               1, nullptr, Values, nullptr, nullptr, 0);
    if (PQresultStatus(R) != PGRES_TUPLES_OK)
        RaiseResult(R, QStringLiteral("Cannot read the tables of the server"));
    if (PQntuples(R) == 0) {
        PQclear(R);
        throw EDatabaseError(QStringLiteral("Table does not exist: %1").arg(AFileName));
    }
    TTable T;
    T.Oid = QByteArray(PQgetvalue(R, 0, 0)).toUInt();
    T.Name = TextOf(R, 0, 1);
    PQclear(R);
    const QByteArray OidText = QByteArray::number(T.Oid);
    const char* OidValues[] = {OidText.constData()};
    R = PQexecParams(FConn,
                     "SELECT a.attname, a.attnum, t.typname, a.atttypmod, "
                     "COALESCE((SELECT array_position(i.indkey::int2[], a.attnum) FROM pg_catalog.pg_index i "
                     "WHERE i.indrelid = a.attrelid AND i.indisprimary), 0) "
                     "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                     "WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                     1, nullptr, OidValues, nullptr, nullptr, 0);
    if (PQresultStatus(R) != PGRES_TUPLES_OK)
        RaiseResult(R, QStringLiteral("Cannot read the tables of the server"));
    for (int I = 0; I < PQntuples(R); ++I) {
        TPxFieldType Kind;
        TFieldType Field;
        int Size;
        KindOf(TextOf(R, I, 2), TextOf(R, I, 3).toInt(), Kind, Field, Size);
        T.Columns.append(TextOf(R, I, 0));
        T.Attnums.append(TextOf(R, I, 1).toInt());
        T.Kinds.append(Kind);
        T.Types.append(Field);
        T.Sizes.append(Size);
        if (TextOf(R, I, 4).toInt() > 0)
            ++T.KeyCount;
    }
    PQclear(R);
    return *FTables.insert(Key, T);
}

bool TPgConnection::ColumnOf(unsigned AOid, int AAttnum, TFieldType& AType, int& ASize) const
{
    for (const TTable& T : FTables)
        if (T.Oid == AOid)
            for (int I = 0; I < T.Attnums.size(); ++I)
                if (T.Attnums[I] == AAttnum) {
                    AType = T.Types[I];
                    ASize = T.Sizes[I];
                    return true;
                }
    return false;
}

std::unique_ptr<TPgStatement> TPgConnection::Prepare(const QString& AStatement)
{
    FCancel = false;
    const TSqlDialect Dialect(AStatement);
    const QString First = Dialect.FirstKeyword();
    if (First.isEmpty())
        throw EDatabaseError(QStringLiteral("Invalid statement: the statement is empty"));
    if (First != QLatin1String("SELECT") && First != QLatin1String("WITH") && First != QLatin1String("VALUES"))
        throw NotAllowed(First);
    for (const QString& F : Dialect.TableFiles() + Dialect.QualifierFiles())
        if (F.contains(QLatin1Char('/')) || F.contains(QLatin1Char('\\')))
            throw EDatabaseError(QStringLiteral("Statement not allowed: table outside the data folder"));

    struct TResolver : TSqlDialect::TResolver {
        TPgConnection* Self;
        QList<const TTable*> Tables;
        QString TableFor(const QString& AFile) override
        {
            const TTable& T = Self->TableFor(AFile);
            Tables.append(&T);
            return T.Name;
        }
        QStringList ColumnsOf(const QString& AName) override
        {
            for (const TTable* T : Tables)
                if (T->Name == AName)
                    return T->Columns;
            return {};
        }
    } Resolver;
    Resolver.Self = this;
    const TSqlDialect::TResult Result = Dialect.Translate(Resolver);

    // Names as the server spells them, for the identifiers of the text.
    QHash<QString, QString> Spelling; // lower case -> server spelling
    for (const TTable* T : Resolver.Tables) {
        Spelling.insert(T->Name.toLower(), T->Name);
        for (const QString& C : T->Columns)
            Spelling.insert(C.toLower(), C);
    }
    // Rewrites a part of the translation: parameters, identifiers, string
    // constants; refuses a second statement and the functions denied.
    QSet<QString> Aliases;
    const auto Rewrite = [&](const QString& AText, bool ALast) {
        const QList<TLex> Tokens = Lex(AText);
        // Aliases written after AS keep their spelling everywhere.
        auto Significant = [&Tokens](int I, int Step) {
            for (I += Step; I >= 0 && I < Tokens.size(); I += Step)
                if (Tokens[I].Kind != TLex::Space)
                    return I;
            return -1;
        };
        for (int I = 0; I < Tokens.size(); ++I) {
            const TLex& T = Tokens[I];
            if (T.Kind != TLex::Word && T.Kind != TLex::Quoted)
                continue;
            const int P = Significant(I, -1);
            const int N = Significant(I, 1);
            if (P >= 0 && Tokens[P].Kind == TLex::Word && Tokens[P].Text.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0
                && !(N >= 0 && Tokens[N].Kind == TLex::Symbol && Tokens[N].Text == QLatin1String("("))
                && (T.Kind == TLex::Quoted || !IsKeyword(T.Text)))
                Aliases.insert(T.Text.toLower());
        }
        QString Out;
        bool Ended = false;
        for (int I = 0; I < Tokens.size(); ++I) {
            const TLex& T = Tokens[I];
            const QString Written = AText.mid(T.Start, T.Length);
            if (Ended && T.Kind != TLex::Space && !(T.Kind == TLex::Symbol && T.Text == QLatin1String(";")))
                throw EDatabaseError(QStringLiteral("Statement not allowed: more than one statement (only one statement that reads data can be run)"));
            const int N = Significant(I, 1);
            const bool Call = N >= 0 && Tokens[N].Kind == TLex::Symbol && Tokens[N].Text == QLatin1String("(");
            switch (T.Kind) {
            case TLex::Symbol:
                if (T.Text == QLatin1String(";")) {
                    Ended = true;
                    continue; // a final ";" is not sent
                }
                Out += Written;
                break;
            case TLex::Param: Out += QLatin1Char('$') + T.Text; break;
            case TLex::String:
                Out += QLatin1Char('\'') + FoldRomanian(T.Text).replace(QLatin1Char('\''), QLatin1String("''"))
                       + QLatin1Char('\'');
                break;
            case TLex::Word:
            case TLex::Quoted: {
                if (Call) {
                    if (DeniedFunction(T.Text))
                        throw NotAllowed(QStringLiteral("function %1").arg(T.Text));
                    Out += Written;
                    break;
                }
                const QString Key = T.Text.toLower();
                if (T.Kind == TLex::Word && IsKeyword(T.Text))
                    Out += Written;
                else if (Aliases.contains(Key))
                    Out += QuoteIdent(T.Text);
                else if (auto It = Spelling.constFind(Key); It != Spelling.constEnd())
                    Out += QuoteIdent(*It);
                else if (T.Kind == TLex::Quoted)
                    Out += QuoteIdent(Key); // as an unquoted name folds
                else
                    Out += Written;
                break;
            }
            default: Out += Written; break;
            }
        }
        Q_UNUSED(ALast);
        return std::make_pair(Out, Ended);
    };
    auto [Head, HeadEnded] = Rewrite(Result.Head, Result.Tail.isEmpty());
    auto [Tail, TailEnded] = Rewrite(Result.Tail, true);
    if (HeadEnded && !Tail.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Statement not allowed: more than one statement (only one statement that reads data can be run)"));
    QString Text = Head + Tail;
    if (Result.NeedsOrder) {
        // The width of the select list, once the server has expanded "*".
        const auto Held = Lock();
        PGresult* R = PQprepare(FConn, "", Text.toUtf8().constData(), 0, nullptr);
        if (PQresultStatus(R) != PGRES_COMMAND_OK)
            RaiseResult(R, QStringLiteral("Invalid statement"));
        PQclear(R);
        R = PQdescribePrepared(FConn, "");
        if (PQresultStatus(R) != PGRES_COMMAND_OK)
            RaiseResult(R, QStringLiteral("Invalid statement"));
        QStringList Order;
        for (int I = 1; I <= PQnfields(R); ++I)
            Order.append(QString::number(I));
        PQclear(R);
        Text = Head + QLatin1String("\nORDER BY ") + Order.join(QStringLiteral(", ")) + Tail;
    }
    return std::unique_ptr<TPgStatement>(new TPgStatement(this, Text, Result.Params));
}

TPxTableInfo TPgConnection::ReadTable(const QString& AFileName, QList<TPxRecord>& ARecords)
{
    const TTable& T = TableFor(AFileName.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive) ? AFileName
                                                                                         : AFileName + QLatin1String(".DB"));
    TPxTableInfo Info;
    Info.CodePage = 1250;
    Info.KeyFieldCount = T.KeyCount;
    QStringList Select;
    for (int I = 0; I < T.Columns.size(); ++I) {
        TPxFieldDef F;
        F.Name = T.Columns[I];
        F.Type = T.Kinds[I];
        F.Size = F.Type == TPxFieldType::Alpha || F.Type == TPxFieldType::Bcd ? T.Sizes[I] : 0;
        if (F.Type == TPxFieldType::Memo || F.Type == TPxFieldType::FmtMemo || F.Type == TPxFieldType::Blob
            || F.Type == TPxFieldType::Graphic || F.Type == TPxFieldType::Ole)
            F.Size = 10;
        Info.Fields.append(F);
        Select.append(QuoteIdent(T.Columns[I]));
    }
    QStringList Keys;
    for (int K = 0; K < T.KeyCount; ++K)
        Keys.append(QString::number(K + 1));
    const QString Sql = QStringLiteral("SELECT %1 FROM %2%3")
                            .arg(Select.join(QStringLiteral(", ")), QuoteIdent(T.Name),
                                 Keys.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + Keys.join(QStringLiteral(", ")));
    TPgStatement Stmt(this, Sql, {});
    Stmt.Start(false);
    std::vector<std::vector<QVariant>> Batches;
    while (Stmt.Take(Batches)) {
    }
    const int W = int(T.Columns.size());
    ARecords.clear();
    for (const std::vector<QVariant>& B : Batches)
        for (size_t R = 0; W > 0 && R + size_t(W) <= B.size(); R += size_t(W))
            ARecords.append(TPxRecord(B.begin() + qsizetype(R), B.begin() + qsizetype(R) + W));
    Info.RecordCount = ARecords.size();
    return Info;
}

// --- Statements -------------------------------------------------------------

// Fetches the batches after the first on a thread of its own, a few ahead of
// the reader.
class TPgStatement::TAhead {
public:
    explicit TAhead(TPgStatement& AStmt) : FStmt(AStmt), FThread([this] { Run(); }) {}
    ~TAhead()
    {
        {
            std::lock_guard Lock(FMutex);
            FStop = true;
        }
        FChanged.notify_all();
        FThread.join();
    }
    TAhead(const TAhead&) = delete;
    TAhead& operator=(const TAhead&) = delete;

    bool Take(std::vector<std::vector<QVariant>>& ABatches)
    {
        std::unique_lock Lock(FMutex);
        FChanged.wait(Lock, [this] { return !FReady.empty() || FEnded; });
        if (!FReady.empty()) {
            for (std::vector<QVariant>& B : FReady)
                ABatches.push_back(std::move(B));
            FReady.clear();
            FChanged.notify_all();
            return true;
        }
        if (FFailure)
            std::rethrow_exception(std::exchange(FFailure, nullptr));
        return false;
    }

private:
    static constexpr size_t MaxReady = 8;
    void Run()
    {
        bool More = true;
        while (More) {
            std::vector<QVariant> Values;
            std::exception_ptr Failure;
            try {
                More = FStmt.Fetch(FStmt.FRows, Values);
                FStmt.FRows = std::min(FStmt.FRows * 2, 2048);
            } catch (...) {
                Failure = std::current_exception();
                More = false;
            }
            std::unique_lock Lock(FMutex);
            FChanged.wait(Lock, [this] { return FStop || FReady.size() < MaxReady; });
            if (FStop)
                return;
            if (!Values.empty())
                FReady.push_back(std::move(Values));
            FFailure = Failure;
            FEnded = !More;
            FChanged.notify_all();
        }
    }

    TPgStatement& FStmt;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::vector<QVariant>> FReady;
    std::exception_ptr FFailure;
    bool FEnded = false;
    bool FStop = false;
    std::thread FThread; // last: starts once the rest is made
};

TPgStatement::TPgStatement(TPgConnection* AConnection, const QString& AText, const QStringList& AParams)
    : FConnection(AConnection), FText(AText), FParamNames(AParams), FValues(size_t(AParams.size())),
      FNull(size_t(AParams.size()), true)
{
}

TPgStatement::~TPgStatement()
{
    FAhead.reset();
    try {
        Finish();
    } catch (...) {
    }
}

void TPgStatement::Bind(int AIndex, const TParam& AParam)
{
    if (AIndex < 0 || AIndex >= int(FValues.size()))
        return;
    const QVariant& V = AParam.Value();
    FNull[size_t(AIndex)] = V.isNull();
    if (V.isNull())
        return;
    QString Text;
    switch (AParam.DataType()) {
    case ftBoolean: Text = V.toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
    case ftDate: Text = V.toDate().toString(Qt::ISODate); break;
    case ftTime: Text = V.toTime().toString(QStringLiteral("HH:mm:ss.zzz")); break;
    case ftDateTime: {
        const QDateTime D = V.typeId() == QMetaType::QDate ? QDateTime(V.toDate(), QTime(0, 0)) : V.toDateTime();
        Text = D.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        break;
    }
    default:
        if (IsIntegerType(AParam.DataType())) {
            bool Ok = false;
            Text = QString::number(V.toLongLong(&Ok));
            if (!Ok)
                throw EDatabaseError(QStringLiteral("Parameter '%1': '%2' is not a valid integer")
                                         .arg(AParam.Name(), V.toString()));
        } else if (IsFloatType(AParam.DataType())) {
            bool Ok = false;
            Text = QString::number(V.toDouble(&Ok), 'g', 17);
            if (!Ok)
                throw EDatabaseError(QStringLiteral("Parameter '%1': '%2' is not a valid number")
                                         .arg(AParam.Name(), V.toString()));
        } else if (V.typeId() == QMetaType::QDate)
            Text = V.toDate().toString(Qt::ISODate);
        else if (V.typeId() == QMetaType::QDateTime)
            Text = V.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        else if (V.typeId() == QMetaType::Bool)
            Text = V.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else
            Text = FoldRomanian(V.toString());
        break;
    }
    FValues[size_t(AIndex)] = Text.toUtf8();
}

void TPgStatement::Start(bool AReadAhead)
{
    const auto Held = FConnection->Lock();
    pg_conn* Conn = FConnection->Handle();
    FConnection->BeginRead();
    FCursor = FConnection->NewCursorName();
    const QByteArray Sql = "DECLARE " + FCursor.toUtf8() + " NO SCROLL CURSOR FOR " + FText.toUtf8();
    std::vector<const char*> Values;
    for (size_t I = 0; I < FValues.size(); ++I)
        Values.push_back(FNull[I] ? nullptr : FValues[I].constData());
    const qint64 Begin = NowMs();
    PGresult* R = PQexecParams(Conn, Sql.constData(), int(Values.size()), nullptr, Values.data(), nullptr, nullptr, 0);
    FSpentMs += NowMs() - Begin;
    if (PQresultStatus(R) != PGRES_COMMAND_OK) {
        FConnection->EndRead();
        const QString Msg = QString::fromUtf8(PQresultErrorField(R, PG_DIAG_MESSAGE_PRIMARY));
        const QString State = QString::fromLatin1(PQresultErrorField(R, PG_DIAG_SQLSTATE));
        if (Msg.contains(QLatin1String("multiple commands"))) {
            PQclear(R);
            throw EDatabaseError(QStringLiteral("Statement not allowed: more than one statement (only one statement that reads data can be run)"));
        }
        // Writes inside a reading statement: the read-only transaction, or
        // the cursor, stops them before they run.
        if (State == QLatin1String("25006") || State == QLatin1String("42501")
            || Msg.contains(QLatin1String("data-modifying")) || Msg.contains(QLatin1String("INTO is not allowed"))) {
            PQclear(R);
            throw NotAllowed(TSqlDialect(FText).FirstKeyword());
        }
        const QString Words = State == QLatin1String("42601")   ? QStringLiteral("Syntax error in statement")
                              : State == QLatin1String("42703") ? QStringLiteral("Unknown column in statement")
                              : State == QLatin1String("42P01") ? QStringLiteral("Table does not exist")
                                                                : QStringLiteral("Invalid statement");
        FConnection->RaiseResult(R, Words);
    }
    PQclear(R);
    FDeclared = true;
    std::vector<QVariant> First;
    if (Fetch(FRows, First) && !First.empty())
        FFirst.push_back(std::move(First));
    else if (!First.empty())
        FFirst.push_back(std::move(First));
    FRows = std::min(FRows * 2, 2048);
    if (AReadAhead && !FDone)
        FAhead = std::make_unique<TAhead>(*this);
}

bool TPgStatement::Fetch(int ARows, std::vector<QVariant>& AValues)
{
    if (FDone)
        return false;
    const auto Held = FConnection->Lock();
    pg_conn* Conn = FConnection->Handle();
    const QByteArray Sql = "FETCH FORWARD " + QByteArray::number(ARows) + " FROM " + FCursor.toUtf8();
    const qint64 Begin = NowMs();
    PGresult* R = PQexec(Conn, Sql.constData());
    FSpentMs += NowMs() - Begin;
    if (PQresultStatus(R) != PGRES_TUPLES_OK) {
        FDone = true;
        try {
            FConnection->RaiseResult(R, QStringLiteral("Cannot read the result"));
        } catch (...) {
            Finish();
            throw;
        }
    }
    if (FColumns.Count() == 0 && FKinds.empty()) {
        QHash<QString, int> Seen;
        for (int C = 0; C < PQnfields(R); ++C) {
            QString Name = QString::fromUtf8(PQfname(R, C));
            const int Dup = Seen.value(Name.toLower(), 0);
            Seen.insert(Name.toLower(), Dup + 1);
            if (Dup)
                Name += QStringLiteral("_%1").arg(Dup);
            TFieldType Type = ftString;
            int Size = 0;
            if (!FConnection->ColumnOf(PQftable(R, C), PQftablecol(R, C), Type, Size)) {
                switch (PQftype(R, C)) {
                case BoolOid: Type = ftBoolean; break;
                case Int2Oid: Type = ftSmallint; break;
                case Int4Oid:
                case Int8Oid: Type = ftInteger; break;
                case Float4Oid:
                case Float8Oid:
                case NumericOid: Type = ftFloat; break;
                case DateOid: Type = ftDate; break;
                case TimeOid: Type = ftTime; break;
                case TimestampOid:
                case TimestamptzOid: Type = ftDateTime; break;
                case ByteaOid: Type = ftBlob; break;
                case TextOid:
                case BpcharOid:
                case VarcharOid:
                default: Type = ftString; break;
                }
            }
            FColumns.Add(Name, Type, Size);
            FKinds.push_back(StoreOf(Type));
        }
    }
    const int Rows = PQntuples(R);
    const int Cols = PQnfields(R);
    AValues.reserve(AValues.size() + size_t(Rows) * size_t(Cols));
    for (int Row = 0; Row < Rows; ++Row)
        for (int C = 0; C < Cols; ++C)
            AValues.push_back(PQgetisnull(R, Row, C) ? QVariant()
                                                      : MakeValue(PQgetvalue(R, Row, C), PQgetlength(R, Row, C),
                                                                  FKinds[size_t(C)]));
    PQclear(R);
    const int Limit = FConnection->TimeLimit();
    if (Limit > 0 && FSpentMs > qint64(Limit) * 1000) {
        FDone = true;
        Finish();
        throw EDatabaseError(QStringLiteral("Statement stopped: it ran longer than %1 s").arg(Limit));
    }
    if (Rows < ARows) {
        FDone = true;
        Finish();
        return false;
    }
    return true;
}

void TPgStatement::Finish()
{
    if (!FDeclared)
        return;
    FDeclared = false;
    const auto Held = FConnection->Lock();
    if (PQtransactionStatus(FConnection->Handle()) == PQTRANS_INTRANS) {
        PGresult* R = PQexec(FConnection->Handle(), ("CLOSE " + FCursor.toUtf8()).constData());
        PQclear(R);
    }
    FConnection->EndRead();
}

bool TPgStatement::Take(std::vector<std::vector<QVariant>>& ABatches)
{
    if (!FFirst.empty()) {
        for (std::vector<QVariant>& B : FFirst)
            ABatches.push_back(std::move(B));
        FFirst.clear();
        return true;
    }
    if (FAhead)
        return FAhead->Take(ABatches);
    std::vector<QVariant> Values;
    const bool More = Fetch(FRows, Values);
    FRows = std::min(FRows * 2, 2048);
    if (!Values.empty()) {
        ABatches.push_back(std::move(Values));
        return true;
    }
    return More;
}
