// calvoro: the add-on's core from the command line.
#include "tools/calvoro/Commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>

namespace {

struct TCommand {
    const char* Name;
    int (*Run)(const QStringList&);
    const char* Usage;
};

const TCommand Commands[] = {
    {"table", CmdTable, "table FILE.DB [--csv]            structure of a Paradox table, or its records as CSV"},
    {"sql", CmdSql, "sql --data DIR [-p NAME=VALUE]... STATEMENT   run a statement, print the result as CSV"},
    {"textform", CmdTextForm, "textform FILE                    read a component text form and write it back"},
    {"show", CmdShow, "show FILE.rpt                    list the sections of a report definition"},
    {"run", CmdRun, "run FILE.rpt --data DIR [-p NAME=VALUE]... (-o OUT | --print | --preview)   run a report"},
    {"catalogue", CmdCatalogue, "catalogue list | add FILE.rpt... | remove NAME   the catalogue of predefined reports"},
    {"catalogue-make", CmdCatalogueMake, "catalogue-make --data DIR --catalog DIR [--force]   the designer's catalogue made from the data"},
    {"copy-to-server", CmdCopyToServer, "copy-to-server --data DIR --server URL [TABLE...] [--replace]   copy tables to a PostgreSQL server"},
};

void PrintHelp(FILE* To)
{
    std::fprintf(To, "usage: calvoro COMMAND [ARGS]\n\ncommands:\n");
    for (const TCommand& C : Commands)
        std::fprintf(To, "  %s\n", C.Usage);
    std::fprintf(To, "\n'calvoro COMMAND --help' tells more of one command.\n");
}

} // namespace

int CommandError(const QString& Message)
{
    QTextStream(stderr) << "calvoro: " << Message << Qt::endl;
    return 1;
}

int main(int argc, char** argv)
{
    // The tool keeps no count of SQLite's memory: counting takes a lock
    // on every allocation, and a report's sort makes millions of them.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
#ifdef SIGXFSZ
    // A write past the file size limit (ulimit -f) then fails with "File too
    // large" and is reported, instead of ending the tool before the writer
    // can leave the older file whole.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // The run command lays out and paints reports: it needs a GUI application
    // (offscreen when there is no display); the others need only the core.
    // The catalogue reads report components, which measure fonts.
    const bool Gui = argc > 1 && (qstrcmp(argv[1], "run") == 0 || qstrcmp(argv[1], "catalogue") == 0);
    if (Gui && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication* App = nullptr;
    extern QCoreApplication* CreateToolApplication(int& argc, char** argv, bool Gui);
    App = CreateToolApplication(argc, argv, Gui);
    QStringList Args = App->arguments();
    Args.removeFirst();
    int Status = 0;
    if (Args.isEmpty() || Args.first() == QLatin1String("--help") || Args.first() == QLatin1String("-h")) {
        PrintHelp(Args.isEmpty() ? stderr : stdout);
        Status = Args.isEmpty() ? 2 : 0;
    } else {
        const QString Name = Args.takeFirst();
        Status = -1;
        for (const TCommand& C : Commands)
            if (Name == QLatin1String(C.Name))
                Status = C.Run(Args);
        if (Status == -1) {
            Status = CommandError(QStringLiteral("unknown command '%1' (see 'calvoro --help')").arg(Name));
            Status = 2;
        }
    }
    delete App;
    return Status;
}
