// calvoro sql --data DIR [-p NAME=VALUE]... "SELECT ...": runs a statement of
// the local SQL on the tables of a directory and prints the result as CSV
// (RFC 4180: CR LF line ends, a header line of column names, fields quoted
// when they hold a comma, a quote or a line break; dates YYYY-MM-DD, times
// HH:MM:SS, timestamps YYYY-MM-DDTHH:MM:SS, numbers with ".", logicals
// true/false, binary data as hex, empty values empty).
#include "tools/calvoro/Commands.h"

#include "platform/components/Exception.h"
#include "platform/db/TPgConnection.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlConnection.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstdio>
#include <new>

namespace {

// Runs one SQL statement through TQuery and prints the result as CSV. CmdSql first reads and
// checks the arguments, then connects, binds the parameters, opens the query and fetches the
// records. CsvText appends values to one shared text buffer, which Flush empties to stdout between
// rows. A wrong argument, an unbound parameter or a caught exception ends in CommandError, with
// its message on stderr and exit status 1.
const char* const Usage =
    "usage: calvoro sql --data DIR [-p NAME=VALUE]... [--timeout SECONDS] STATEMENT\n"
    "\n"
    "Runs STATEMENT (local SQL: tables named \"Name.DB\", Name.DB or Name, string\n"
    "constants in double or single quotes, parameters :NAME) on the Paradox tables\n"
    "of DIR and prints the result as CSV: a header line of column names, then one\n"
    "line per record (RFC 4180, CR LF line ends, dates as YYYY-MM-DD, times as\n"
    "HH:MM:SS, numbers with \".\", logicals as true/false, binary data as hex).\n"
    "Only statements that read are run.\n"
    "\n"
    "  --data DIR        the directory of the tables\n"
    "  --timeout SECONDS stop the statement once it has run this long (default:\n"
    "                    the setting CALVORO_SQL_TIMEOUT, else 300)\n"
    "  -p NAME=VALUE     the value of parameter :NAME (as text; give dates as\n"
    "                    YYYY-MM-DD); every parameter of the statement needs one\n"
    "  --help            this text\n";

// Appends V to Out in its CSV form, so the caller adds the commas and line ends. A null appends
// nothing, which leaves an empty field. CsvNumber comes from cmd_table.cpp, so both commands write
// doubles alike.
void CsvText(const QVariant& V, QString& Out)
{
    if (V.isNull())
        return;
    switch (V.typeId()) {
    case QMetaType::QDate:
        Out += V.toDate().toString(Qt::ISODate);
        return;
    case QMetaType::QTime: {
        const QTime T = V.toTime();
        // The fraction appears only when there is one: 08:30:00 stays as it is, while 250 ms more
        // gives 08:30:00.250. Timestamps below follow the same rule.
        Out += T.toString(T.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime T = V.toDateTime();
        Out += T.toString(T.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz") : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        return;
    }
    case QMetaType::Double:
        Out += CsvNumber(V.toDouble());
        return;
    case QMetaType::Bool:
        Out += V.toBool() ? QLatin1String("true") : QLatin1String("false");
        return;
    case QMetaType::Int:
        Out += QString::number(V.toInt());
        return;
    case QMetaType::LongLong:
        Out += QString::number(V.toLongLong());
        return;
    case QMetaType::QByteArray:
        Out += QString::fromLatin1(V.toByteArray().toHex());
        return;
    default: {
        // Only this branch needs quoting, since the forms built above hold no comma, quote or line
        // break. Example: a"b,c has both a quote and a comma, so it comes out as "a""b,c".
        const QString T = V.toString();
        bool Quote = false;
        for (QChar C : T)
            if (C == QLatin1Char(',') || C == QLatin1Char('"') || C == QLatin1Char('\n') || C == QLatin1Char('\r')) {
                Quote = true;
                break;
            }
        if (!Quote) {
            Out += T;
            return;
        }
        Out += QLatin1Char('"');
        for (QChar C : T) {
            if (C == QLatin1Char('"'))
                Out += QLatin1Char('"');
            Out += C;
        }
        Out += QLatin1Char('"');
    }
    }
}

// Writes the buffer as UTF-8 and empties it, so the caller can go on appending. It is called only
// after a complete row, so no character is split between two conversions.
void Flush(QString& Buffer)
{
    const QByteArray Bytes = Buffer.toUtf8();
    std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), stdout);
    Buffer.clear();
}

} // namespace

int CmdSql(const QStringList& Args)
{
    QString Dir;
    // 0 means that no --timeout was given; a parsed value is at least 1.
    int Timeout = 0;
    QStringList Statement;
    QList<QPair<QString, QString>> Values;
    for (int I = 0; I < Args.size(); ++I) {
        const QString& A = Args[I];
        // Help is recognised even after words of the statement, but not as the value of an option:
        // in "-p --help" the second word is consumed as the value.
        if (A == QLatin1String("--help") || A == QLatin1String("-h")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (A == QLatin1String("--data") || A == QLatin1String("-p") || A == QLatin1String("--timeout")) {
            if (I + 1 >= Args.size())
                return CommandError(QStringLiteral("%1 needs a value (see 'calvoro sql --help')").arg(A));
            const QString V = Args[++I];
            if (A == QLatin1String("--data"))
                Dir = V;
            else if (A == QLatin1String("--timeout")) {
                bool Ok = false;
                Timeout = V.toInt(&Ok);
                if (!Ok || Timeout < 1)
                    return CommandError(QStringLiteral("--timeout takes a number of seconds, not '%1'").arg(V));
            }
            else {
                // The first '=' splits name from value, so A=B=C gives A the value B=C, and A=
                // gives it an empty text. Eq is -1 without any '=' and 0 without a name; both are
                // refused.
                const int Eq = int(V.indexOf(QLatin1Char('=')));
                if (Eq <= 0)
                    return CommandError(QStringLiteral("-p takes NAME=VALUE, not '%1'").arg(V));
                Values.append({V.left(Eq), V.mid(Eq + 1)});
            }
        } else if (A.startsWith(QLatin1String("--data=")))
            Dir = A.mid(7);
        else if (A.startsWith(QLatin1Char('-')) && A.size() > 1 && Statement.isEmpty())
            return CommandError(QStringLiteral("unknown option '%1' (see 'calvoro sql --help')").arg(A));
        else
            Statement.append(A);
    }
    // An empty value, as from --data=, counts as no directory at all.
    if (Dir.isEmpty())
        return CommandError(QStringLiteral("no data directory given (--data DIR)"));
    if (Statement.isEmpty())
        return CommandError(QStringLiteral("no statement given (see 'calvoro sql --help')"));
    // A connection string is accepted in place of a directory, so the check for an existing
    // directory is skipped for it.
    if (!TPgConnection::IsConnectionString(Dir) && !QFileInfo(Dir).isDir())
        return CommandError(QStringLiteral("data directory '%1' does not exist").arg(Dir));
    try {
        // A directory as the database name: the query connects to it alone.
        TQuery Q;
        Q.SetDatabaseName(Dir);
        // A statement given unquoted arrives as several arguments; they are joined with single
        // spaces. Once its first word is stored, later words may begin with a dash.
        Q.SetSQL({Statement.join(QLatin1Char(' '))});
        // The parameters must exist before they can be looked up, so this follows SetSQL. A name
        // given twice is set twice, in command line order.
        for (const auto& [Name, Value] : Values) {
            TParam* P = Q.Params().FindParam(Name);
            if (!P)
                return CommandError(QStringLiteral("the statement has no parameter '%1'").arg(Name));
            P->SetAsString(Value);
        }
        // A parameter that still has no type after the loop above was given no value, and the
        // statement is not opened.
        for (int I = 0; I < Q.Params().Count(); ++I)
            if (Q.Params()[I].DataType() == ftUnknown)
                return CommandError(QStringLiteral("no value for parameter '%1' (give -p %1=VALUE)").arg(Q.Params()[I].Name()));
        // Set before Open, so that the limit is in place when the statement starts. Without
        // --timeout the default is left alone.
        if (Timeout > 0)
            TSqlConnection::SetDefaultTimeLimit(Timeout);
        Q.Open();
        // Every record is fetched before anything is printed: a statement
        // that fails midway prints nothing but its error.
        Q.RecordCount();
        QString Out;
        const int N = Q.FieldCount();
        QList<TField*> Fields;
        for (int C = 0; C < N; ++C) {
            if (C)
                Out += QLatin1Char(',');
            CsvText(Q.Fields()[C]->FieldName(), Out);
            // The field pointers are collected once, in column order, and read again for each
            // record as Next moves on.
            Fields.append(Q.Fields()[C]);
        }
        // The header line is written even when the result has no records.
        Out += QLatin1String("\r\n");
        for (; !Q.Eof(); Q.Next()) {
            for (int C = 0; C < N; ++C) {
                if (C)
                    Out += QLatin1Char(',');
                CsvText(Fields[C]->Value(), Out);
            }
            Out += QLatin1String("\r\n");
            // Output goes out in pieces of a little over 65536 UTF-16 units, so the CSV text of a
            // large result is not held in memory whole.
            if (Out.size() > 1 << 16)
                Flush(Out);
        }
        Flush(Out);
        std::fflush(stdout);
    } catch (const Exception& E) {
        // Rows already handed to stdout are pushed out before the error text goes to stderr.
        std::fflush(stdout);
        return CommandError(E.Message());
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        return CommandError(QStringLiteral("not enough memory for the result of the statement"));
    }
    return 0;
}
