// calvoro catalogue-make --data DIR --catalog DIR [--force]: makes the
// designer's catalogue and link table from the tables of a data directory
// (MakeCatalogue tells how).
#include "tools/calvoro/Commands.h"

#include "designer/TCatalogueMaker.h"

#include "platform/components/Exception.h"

#include <QTextStream>

namespace {

const char Usage[] =
    "usage: calvoro catalogue-make --data DIR --catalog DIR [--force]\n"
    "\n"
    "Writes the report designer's catalogue (KVL_CST_REP.DB) and link table\n"
    "(KV_Link.DB) into the --catalog DIR from the Paradox tables of the --data\n"
    "DIR: one category per table (named after its file), one row per field with\n"
    "its type letter, and the joins on fields that are a table's single-field\n"
    "primary key and have the same name and type in another table, in both\n"
    "orders. Binary fields (B, O, G, Y) and names that cannot be used unquoted\n"
    "are left out, each with a line on stderr.\n"
    "\n"
    "  --data DIR     the directory of the host's tables\n"
    "  --catalog DIR  the catalogue directory (made when missing)\n"
    "  --force        replace an existing catalogue or link table\n"
    "  --help         this text\n";

} // namespace

// Returns 0 once the catalogue is made or the help shown, and 1 for a refusal or an error. The
// arguments are checked in full before either directory is looked at.
int CmdCatalogueMake(const QStringList& AArgs)
{
    QString Data, Catalogue;
    bool Force = false;
    for (int I = 0; I < AArgs.size(); ++I) {
        const QString& A = AArgs[I];
        if (A == QLatin1String("--help") || A == QLatin1String("-h")) {
            QTextStream(stdout) << Usage;
            return 0;
        }
        if (A == QLatin1String("--force")) {
            Force = true;
        } else if (A == QLatin1String("--data") || A == QLatin1String("--catalog")) {
            // The value is the next word, so an option at the very end is refused here instead of
            // reading past the list.
            if (I + 1 >= AArgs.size())
                return CommandError(QStringLiteral("%1 needs a value").arg(A));
            (A == QLatin1String("--data") ? Data : Catalogue) = AArgs[++I];
        } else {
            // There are no positional arguments, so a bare word is refused just like an unknown
            // option.
            return CommandError(QStringLiteral("unexpected argument '%1' (see 'calvoro catalogue-make --help')").arg(A));
        }
    }
    // Tested after the loop, so the two options may come in either order; an empty value such as
    // --data "" counts as missing.
    if (Data.isEmpty() || Catalogue.isEmpty())
        return CommandError(QStringLiteral("catalogue-make needs --data DIR and --catalog DIR"));
    try {
        // An empty result means nothing is in the way. Without --force a found catalogue ends the
        // command before MakeCatalogue is called; with it, Force is also passed on to that call.
        const QString Existing = ExistingCatalogue(Catalogue);
        if (!Existing.isEmpty() && !Force)
            return CommandError(QStringLiteral("%1 exists already; give --force to replace the catalogue").arg(Existing));
        const TCatalogueMade Made = MakeCatalogue(Data, Catalogue, Force);
        // The omissions go to stderr and the counts to stdout, so a script reads one line of
        // result. Each omission is flushed at once and so comes out before the counts.
        QTextStream Err(stderr);
        for (const QString& Line : Made.Skipped)
            Err << "calvoro: left out " << Line << Qt::endl;
        QTextStream(stdout) << Made.Categories << " categories, " << Made.Fields << " fields, " << Made.Links
                            << " links\n";
    } catch (const Exception& E) {
        return CommandError(E.Message());
    }
    return 0;
}
