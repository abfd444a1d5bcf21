// calvoro catalogue list | add FILE.rpt... | remove NAME [--registry FILE] [--key PATH]
// The catalogue of predefined reports, for administrators and scripts,
// through the same routines as the report list window.
#include "tools/calvoro/Commands.h"

#include "storage/KV_SelectR.h"

#include "platform/components/Exception.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

const char Usage[] =
    "usage: calvoro catalogue list [--registry FILE] [--key PATH]\n"
    "       calvoro catalogue add FILE.rpt... [--registry FILE] [--key PATH]\n"
    "       calvoro catalogue remove NAME [--registry FILE] [--key PATH]\n"
    "\n"
    "The catalogue of predefined reports below HKEY_LOCAL_MACHINE\\PATH (default\n"
    "SOFTWARE\\Calvoro\\Rapoarte\\), in the registry file FILE (default: the\n"
    "CALVORO_REGISTRY setting, else ~/.config/calvoro/registry.reg).\n"
    "  list    prints the entries, one a line: name, a tab, the definition file\n"
    "  add     registers each definition under its report's title\n"
    "  remove  deletes the entry NAME; its definition file stays\n";

} // namespace

// Reads all the arguments before it touches the catalogue, so options may stand before or after
// the verb. The verb and the number of words left then choose the action; an Exception from the
// storage routines becomes a message and status 1.
int CmdCatalogue(const QStringList& AArgs)
{
    QTextStream Out(stdout);
    QString Key = QStringLiteral("SOFTWARE\\Calvoro\\Rapoarte\\");
    QString Registry;
    QStringList Rest;
    for (int I = 0; I < AArgs.size(); ++I) {
        const QString& A = AArgs[I];
        if (A == QLatin1String("--help") || A == QLatin1String("-h")) {
            Out << Usage;
            return 0;
        }
        if (A == QLatin1String("--registry") || A == QLatin1String("--key")) {
            // Checked before the index moves, so a trailing "--key" is refused. Otherwise the next
            // word goes into Key or Registry and is stepped over, so it is not taken for a verb or
            // a file.
            if (I + 1 >= AArgs.size())
                return CommandError(QStringLiteral("%1 needs a value").arg(A));
            (A == QLatin1String("--key") ? Key : Registry) = AArgs[++I];
        } else if (A.startsWith(QLatin1String("--"))) {
            return CommandError(QStringLiteral("unknown option '%1' (see 'calvoro catalogue --help')").arg(A));
        } else {
            Rest << A;
        }
    }
    if (Rest.isEmpty())
        return CommandError(QStringLiteral("catalogue: say list, add or remove (see 'calvoro catalogue --help')"));
    // Brings a given key to the form of the default: "SOFTWARE\Test" becomes "SOFTWARE\Test\".
    if (!Key.endsWith(QLatin1Char('\\')))
        Key += QLatin1Char('\\');
    // Has to be set before the first catalogue call below. The path is made absolute so that it
    // names the same file whatever the current folder is.
    if (!Registry.isEmpty())
        qputenv("CALVORO_REGISTRY", QFile::encodeName(QFileInfo(Registry).absoluteFilePath()));

    // Taking the verb out leaves just its operands in Rest: "add a.rpt b.rpt" leaves two. A known
    // verb with the wrong number of them matches no branch and reaches the messages at the end.
    const QString Verb = Rest.takeFirst();
    try {
        if (Verb == QLatin1String("list") && Rest.isEmpty()) {
            for (const QString& Name : CatalogueNames(Key))
                Out << Name << '\t' << ReadReportDef(Key, Name) << '\n';
            return 0;
        }
        if (Verb == QLatin1String("add") && !Rest.isEmpty()) {
            // A refused file does not stop the others: with a good, a bad and a good file two are
            // registered and the status is 1. An exception does end the loop, without undoing the
            // entries registered before it.
            int Status = 0;
            for (const QString& File : Rest) {
                // The entry outlives this run and its current folder, so it gets the absolute
                // path.
                const QString Path = QFileInfo(File).absoluteFilePath();
                TReportHeading Heading;
                if (ReadReportHeading(Path, Heading)) {
                    RegisterCatalogueEntry(Key, Heading.Title, Path);
                    Out << Heading.Title << '\t' << Path << '\n';
                } else {
                    Status = CommandError(QStringLiteral("%1: Raport Neautorizat!").arg(File));
                }
            }
            return Status;
        }
        if (Verb == QLatin1String("remove") && Rest.size() == 1) {
            // A false result is reported as a missing entry, so removing the same name twice fails
            // the second time.
            if (!DeleteCatalogueEntry(Key, Rest.first()))
                return CommandError(QStringLiteral("no report named '%1' in the catalogue").arg(Rest.first()));
            return 0;
        }
    } catch (const Exception& E) {
        return CommandError(E.Message());
    }
    // Reached when no branch returned: the verb is unknown, or its operands do not fit, as in
    // "list x", which is told that list wants no arguments.
    if (Verb != QLatin1String("list") && Verb != QLatin1String("add") && Verb != QLatin1String("remove"))
        return CommandError(QStringLiteral("catalogue: unknown command '%1': say list, add or remove").arg(Verb));
    return CommandError(QStringLiteral("catalogue: '%1' wants %2 (see 'calvoro catalogue --help')")
                            .arg(Verb, Verb == QLatin1String("add")      ? QStringLiteral("one or more files")
                                       : Verb == QLatin1String("remove") ? QStringLiteral("one name")
                                                                         : QStringLiteral("no arguments")));
}
