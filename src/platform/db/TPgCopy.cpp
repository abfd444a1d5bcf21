/*
 * Loads Paradox table files into PostgreSQL over a single connection. PgCopyTables settles the
 * list of files, then has TWriter connect and create the collation and domains that the column
 * types refer to. For each file it reads all records, then drops, creates and fills the server
 * table between BEGIN and COMMIT, building the rows as COPY text with AppendCopyValue. TWriter
 * turns a failed command into EDatabaseError, so the first failure ends the run and tables
 * committed earlier stay.
 */
#include "platform/db/TPgCopy.h"

#include "platform/components/Exception.h"
#include "platform/db/TPgConnection.h"
#include "platform/db/paradox/TParadox.h"

#include <libpq-fe.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// Quoting keeps the case and any odd characters of a name, and a quote inside it is doubled: a"b
// becomes "a""b".
QString QuoteIdent(const QString& AName)
{
    QString S = AName;
    S.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + S + QLatin1Char('"');
}

// The calvoro_ names must exist on the server before a CREATE TABLE uses them, which is why
// EnsureTypes runs first.
QString ColumnType(const TPxFieldDef& F)
{
    switch (F.Type) {
    // PostgreSQL refuses varchar(0), so a size below 1 is raised to 1.
    case TPxFieldType::Alpha: return QStringLiteral("varchar(%1) COLLATE calvoro_alpha").arg(qMax(1, F.Size));
    case TPxFieldType::Memo: return QStringLiteral("text COLLATE calvoro_alpha");
    case TPxFieldType::FmtMemo: return QStringLiteral("calvoro_fmtmemo COLLATE calvoro_alpha");
    case TPxFieldType::Date: return QStringLiteral("date");
    case TPxFieldType::Time: return QStringLiteral("time");
    case TPxFieldType::Timestamp: return QStringLiteral("timestamp");
    case TPxFieldType::Short: return QStringLiteral("smallint");
    case TPxFieldType::Long: return QStringLiteral("integer");
    case TPxFieldType::AutoInc: return QStringLiteral("calvoro_autoinc");
    case TPxFieldType::Money: return QStringLiteral("calvoro_money");
    case TPxFieldType::Number: return QStringLiteral("double precision");
    // For a BCD field Size is used as the number of decimals, not as a length: Size 2 gives
    // numeric(32,2).
    case TPxFieldType::Bcd: return QStringLiteral("numeric(32,%1)").arg(F.Size);
    case TPxFieldType::Logical: return QStringLiteral("boolean");
    case TPxFieldType::Graphic: return QStringLiteral("calvoro_graphic");
    case TPxFieldType::Ole: return QStringLiteral("calvoro_ole");
    case TPxFieldType::Bytes: return QStringLiteral("calvoro_bytes");
    case TPxFieldType::Blob: return QStringLiteral("bytea");
    }
    return QStringLiteral("text");
}

// A value in COPY's text format.
void AppendCopyValue(const QVariant& V, TPxFieldType AType, QByteArray& AOut)
{
    if (V.isNull()) {
        // Written straight to the output, past the escaping below: a null is \N, while a text that
        // really reads \N goes out as \\N and stays a text.
        AOut += "\\N";
        return;
    }
    QByteArray Text;
    switch (AType) {
    case TPxFieldType::Date: Text = V.toDate().toString(Qt::ISODate).toUtf8(); break;
    case TPxFieldType::Time: Text = V.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8(); break;
    case TPxFieldType::Timestamp:
        Text = V.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        break;
    case TPxFieldType::Logical: Text = V.toBool() ? "t" : "f"; break;
    case TPxFieldType::Short:
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc: Text = QByteArray::number(V.toLongLong()); break;
    case TPxFieldType::Money:
    case TPxFieldType::Number:
    // 17 significant digits are enough for a double to read back as the same double.
    case TPxFieldType::Bcd: Text = QByteArray::number(V.toDouble(), 'g', 17); break;
    case TPxFieldType::Blob:
    case TPxFieldType::Graphic:
    case TPxFieldType::Ole:
    // The backslash is doubled by the loop below, so the bytes 41 42 go out as \\x4142; COPY
    // undoes the escape and bytea then reads \x4142 as hex.
    case TPxFieldType::Bytes: Text = "\\x" + V.toByteArray().toHex(); break;
    default: {
        QString S = V.toString();
        for (QChar& C : S)
            switch (C.unicode()) {
            // Each letter is replaced by exactly one other, so the text keeps its length and still
            // fits its varchar(n).
            case 0x0218: C = QChar(0x015E); break;
            case 0x0219: C = QChar(0x015F); break;
            case 0x021A: C = QChar(0x0162); break;
            case 0x021B: C = QChar(0x0163); break;
            default: break;
            }
        Text = S.toUtf8();
        break;
    }
    }
    // A raw tab would end the field and a raw newline the row. Going byte by byte is sound in
    // UTF-8, where the bytes of a multi-byte character are never ASCII.
    for (const char C : Text) {
        switch (C) {
        case '\\': AOut += "\\\\"; break;
        case '\t': AOut += "\\t"; break;
        case '\n': AOut += "\\n"; break;
        case '\r': AOut += "\\r"; break;
        default: AOut += C; break;
        }
    }
}

class TWriter {
public:
    explicit TWriter(const QString& AConnInfo) : FInfo(AConnInfo)
    {
        FConn = PQconnectdb(AConnInfo.toUtf8().constData());
        // A constructor that throws runs no destructor: the connection is
        // closed here on the way out.
        try {
            if (PQstatus(FConn) != CONNECTION_OK)
                Fail(QStringLiteral("Cannot connect to the database server '%1'").arg(AConnInfo),
                     QString::fromUtf8(PQerrorMessage(FConn)).trimmed());
            // libpq prints notices to stderr by default; the empty processor silences them, such
            // as the one for a collation that exists already.
            PQsetNoticeProcessor(FConn, [](void*, const char*) {}, nullptr);
            // Statements and COPY data are both built as UTF-8, so the session has to read them
            // that way.
            Run("SET client_encoding = 'UTF8'");
            // Lets the transactions begun later write even where the role or database defaults to
            // read-only.
            Run("SET default_transaction_read_only = off");
        } catch (...) {
            PQfinish(FConn);
            throw;
        }
    }
    ~TWriter() { PQfinish(FConn); }
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    [[noreturn]] void Fail(const QString& AWords, const QString& AWhy)
    {
        // The finished message is masked as a whole, since the words may contain the connection
        // string and the server's reason may repeat parts of it.
        throw EDatabaseError(TPgConnection::MaskedIn(QStringLiteral("%1: %2").arg(AWords, AWhy), FInfo));
    }
    // Runs one statement with its values passed as text, their types left to the server to infer.
    // The caller owns the result and must PQclear it. On failure the open transaction is rolled
    // back before the throw, so callers need no cleanup on the server.
    PGresult* Exec(const QByteArray& ASql, int ACount = 0, const char* const* AValues = nullptr)
    {
        PGresult* R = PQexecParams(FConn, ASql.constData(), ACount, nullptr, AValues, nullptr, nullptr, 0);
        if (PQresultStatus(R) != PGRES_COMMAND_OK && PQresultStatus(R) != PGRES_TUPLES_OK
            && PQresultStatus(R) != PGRES_COPY_IN) {
            // The message belongs to the result, so it is copied before PQclear.
            const QString Why = QString::fromUtf8(PQresultErrorMessage(R)).trimmed();
            PQclear(R);
            PGresult* Back = PQexec(FConn, "ROLLBACK");
            PQclear(Back);
            Fail(QStringLiteral("Copy to the server failed"), Why);
        }
        return R;
    }
    void Run(const QByteArray& ASql) { PQclear(Exec(ASql)); }
    // The name of a table of the current schema spelt as AName in any case.
    QString Existing(const QString& AName)
    {
        const QByteArray Lower = AName.toLower().toUtf8();
        const char* V[] = {Lower.constData()};
        PGresult* R = Exec("SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                           "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND lower(c.relname) = $1 "
                           "AND c.relkind IN ('r', 'v', 'm', 'p', 'f')",
                           1, V);
        const QString Name = PQntuples(R) > 0 ? QString::fromUtf8(PQgetvalue(R, 0, 0)) : QString();
        PQclear(R);
        return Name;
    }
    void EnsureTypes()
    {
        Run("BEGIN");
        Run("CREATE COLLATION IF NOT EXISTS calvoro_alpha (provider = icu, locale = 'ro')");
        static const char* const Domains[][2] = {{"calvoro_money", "double precision"}, {"calvoro_autoinc", "integer"},
                                                 {"calvoro_fmtmemo", "text"},            {"calvoro_graphic", "bytea"},
                                                 {"calvoro_ole", "bytea"},               {"calvoro_bytes", "bytea"}};
        // CREATE DOMAIN has no IF NOT EXISTS, so each name is looked up in the current schema
        // first, and a second run creates nothing.
        for (const auto& D : Domains) {
            const char* V[] = {D[0]};
            PGresult* R = Exec("SELECT 1 FROM pg_catalog.pg_type t JOIN pg_catalog.pg_namespace n ON n.oid = "
                               "t.typnamespace WHERE n.nspname = current_schema() AND t.typname = $1",
                               1, V);
            const bool There = PQntuples(R) > 0;
            PQclear(R);
            if (!There)
                Run(QByteArray("CREATE DOMAIN ") + D[0] + " AS " + D[1]);
        }
        Run("COMMIT");
    }
    // ASql must be a COPY ... FROM STDIN, which leaves the connection waiting for data. Sending
    // the data successfully does not mean it was accepted: a bad value or duplicate key shows only
    // in the result fetched after the end marker.
    void Copy(const QByteArray& ASql, const QByteArray& AData)
    {
        PQclear(Exec(ASql));
        if (PQputCopyData(FConn, AData.constData(), int(AData.size())) != 1 || PQputCopyEnd(FConn, nullptr) != 1)
            Fail(QStringLiteral("Copy to the server failed"), QString::fromUtf8(PQerrorMessage(FConn)).trimmed());
        PGresult* R = PQgetResult(FConn);
        const bool Ok = PQresultStatus(R) == PGRES_COMMAND_OK;
        const QString Why = QString::fromUtf8(PQresultErrorMessage(R)).trimmed();
        PQclear(R);
        // libpq takes no new command until PQgetResult has returned null, so the results are
        // drained before the ROLLBACK below or the caller's COMMIT.
        while ((R = PQgetResult(FConn)))
            PQclear(R);
        if (!Ok) {
            PQclear(PQexec(FConn, "ROLLBACK"));
            Fail(QStringLiteral("Copy to the server failed"), Why);
        }
    }

private:
    // Kept after connecting only so that Fail can mask it in messages.
    QString FInfo;
    PGconn* FConn = nullptr;
};

} // namespace

void PgCopyTables(const TPgCopyOptions& AOptions, const std::function<void(const QString&)>& AProgress)
{
    if (!QFileInfo(AOptions.Directory).isDir())
        throw EDatabaseError(QStringLiteral("Directory '%1' does not exist").arg(AOptions.Directory));
    QStringList Files;
    if (AOptions.Tables.isEmpty()) {
        for (const QString& F : QDir(AOptions.Directory).entryList(QDir::Files, QDir::Name))
            if (F.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
                Files.append(QDir(AOptions.Directory).filePath(F));
    } else {
        // Names are resolved before the connection is made, so a missing file fails the run with
        // the server untouched.
        for (const QString& T : AOptions.Tables) {
            const QString Name = T.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive) ? T : T + QLatin1String(".DB");
            const QString Path = PxFindFile(AOptions.Directory, Name);
            if (Path.isEmpty())
                throw EDatabaseError(QStringLiteral("Table does not exist: \"%1\" (directory %2)")
                                         .arg(Name, QDir::toNativeSeparators(AOptions.Directory)));
            Files.append(Path);
        }
    }
    TWriter W(AOptions.ConnInfo);
    W.EnsureTypes();
    for (const QString& Path : Files) {
        // The file is read whole before BEGIN, so an unreadable one leaves no transaction open;
        // all its records are in memory at once.
        TPxReader Reader(Path);
        const TPxTableInfo Info = Reader.Info();
        const QList<TPxRecord> Records = Reader.ReadAll();
        // Only the last suffix is removed: a.b.DB becomes table a.b, in the file's own case.
        const QString Name = QFileInfo(Path).completeBaseName();
        W.Run("BEGIN");
        const QString Old = W.Existing(Name);
        if (!Old.isEmpty()) {
            if (!AOptions.Replace) {
                W.Run("ROLLBACK");
                throw EDatabaseError(
                    QStringLiteral("Table \"%1\" is on the server already (give --replace to replace it)").arg(Old));
            }
            // The drop uses the server's spelling and the create below the file's: CLIENTI.DB
            // drops "clienti" and makes "CLIENTI". Without CASCADE, objects depending on the old
            // table make the drop fail, and the old table stays.
            W.Run("DROP TABLE " + QuoteIdent(Old).toUtf8());
        }
        QStringList Columns, Names, Keys;
        for (int I = 0; I < Info.Fields.size(); ++I) {
            Columns.append(QuoteIdent(Info.Fields[I].Name) + QLatin1Char(' ') + ColumnType(Info.Fields[I]));
            Names.append(QuoteIdent(Info.Fields[I].Name));
            // The key is the first KeyFieldCount fields, in order; with a count of 0 the table
            // gets no primary key.
            if (I < Info.KeyFieldCount)
                Keys.append(QuoteIdent(Info.Fields[I].Name));
        }
        if (!Keys.isEmpty())
            Columns.append(QStringLiteral("PRIMARY KEY (%1)").arg(Keys.join(QStringLiteral(", "))));
        // Both texts go into one arg call, so a %1 or %2 inside a table or column name is not
        // taken for a placeholder.
        W.Run(QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdent(Name), Columns.join(QStringLiteral(", "))).toUtf8());
        QByteArray Data;
        for (const TPxRecord& R : Records) {
            for (int I = 0; I < Info.Fields.size(); ++I) {
                if (I)
                    Data += '\t';
                // A record shorter than the field list is filled up with nulls, because COPY needs
                // a value for each listed column. The values 7, null and x become 7, tab, \N, tab,
                // x.
                AppendCopyValue(I < R.size() ? R[I] : QVariant(), Info.Fields[I].Type, Data);
            }
            Data += '\n';
        }
        W.Copy(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(QuoteIdent(Name), Names.join(QStringLiteral(", "))).toUtf8(),
               Data);
        W.Run("COMMIT");
        // Told only after COMMIT, so a reported table is already kept whatever happens to the next
        // one.
        if (AProgress)
            AProgress(QStringLiteral("%1: %2 records").arg(Name).arg(Records.size()));
    }
}
