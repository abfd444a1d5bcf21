// calvoro copy-to-server --data DIR --server URL [TABLE...] [--replace]:
// copies the Paradox tables of a directory to a PostgreSQL server, so that
// reports can run there (--data URL).
#include "tools/calvoro/Commands.h"

#include "platform/components/Exception.h"
#include "platform/db/TPgConnection.h"
#include "platform/db/TPgCopy.h"

#include <cstdio>

namespace {

const char* const Usage =
    "usage: calvoro copy-to-server --data DIR --server URL [TABLE...] [--replace]\n"
    "Creates each table on the server (column types and primary key as in the\n"
    "file) and copies its records, one transaction per table.\n"
    "  --data DIR      the directory of the tables\n"
    "  --server URL    a PostgreSQL connection string (postgresql://... or host=... dbname=...)\n"
    "  TABLE           a table of the directory (Clienti or Clienti.DB); none: every table\n"
    "  --replace       replace a table that is on the server already\n";

} // namespace

// Gathers the arguments into the copy options and checks them without contacting the server;
// PgCopyTables then does the whole work.
int CmdCopyToServer(const QStringList& Args)
{
    TPgCopyOptions O;
    for (int I = 0; I < Args.size(); ++I) {
        // Words without a leading dash collect as table names. A mistyped "--replce" is refused,
        // not taken for a table.
        const QString& A = Args[I];
        if (A == QLatin1String("--help") || A == QLatin1String("-h")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (A == QLatin1String("--data") || A == QLatin1String("--server")) {
            if (I + 1 >= Args.size())
                return CommandError(QStringLiteral("%1 needs a value (see 'calvoro copy-to-server --help')").arg(A));
            (A == QLatin1String("--data") ? O.Directory : O.ConnInfo) = Args[++I];
        } else if (A == QLatin1String("--replace"))
            O.Replace = true;
        else if (A.startsWith(QLatin1Char('-')))
            return CommandError(QStringLiteral("unknown option '%1' (see 'calvoro copy-to-server --help')").arg(A));
        else
            O.Tables.append(A);
    }
    // Directory and server are required, but an empty table list is no error: it stands for every
    // table of the directory.
    if (O.Directory.isEmpty())
        return CommandError(QStringLiteral("no data directory given (--data DIR)"));
    if (O.ConnInfo.isEmpty())
        return CommandError(QStringLiteral("no server given (--server URL)"));
    // The text is put through Masked before it is shown, since a connection string can hold a
    // password.
    if (!TPgConnection::IsConnectionString(O.ConnInfo))
        return CommandError(QStringLiteral("'%1' is not a PostgreSQL connection string").arg(TPgConnection::Masked(O.ConnInfo)));
    try {
        // Progress lines are printed as the copy hands them over, so those before an error stay on
        // stdout. The "%s" keeps a percent sign in a line from being read as a format.
        PgCopyTables(O, [](const QString& Line) { std::printf("%s\n", Line.toUtf8().constData()); });
    } catch (const Exception& E) {
        return CommandError(E.Message());
    }
    return 0;
}
