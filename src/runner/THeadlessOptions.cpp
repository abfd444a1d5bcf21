/*
 * Turns the argument list into one options record, or throws at the first problem found. Parse
 * reads the arguments in a single pass, checking each value on its own, and tests how the options
 * combine only after the loop, so options may come in any order. Repeated -p entries are all kept,
 * and FindParam settles which one counts.
 */
#include "runner/THeadlessOptions.h"

#include "platform/components/Exception.h"

bool THeadlessOptions::FindParam(const QString& Name, QString& Value) const
{
    // The search runs through to the end so that a later entry overwrites an earlier one. Value is
    // left untouched when nothing matches.
    bool Found = false;
    for (const auto& P : Params)
        if (P.first == Name) {
            Value = P.second;
            Found = true;
        }
    return Found;
}

QString THeadlessOptions::Usage()
{
    return QStringLiteral(
        "usage: calvoro run FILE.rpt --data DIR [-p NAME=VALUE]...\n"
        "           (-o OUT.pdf|.html|.csv|.xlsx|.png|.qrp | --print [--printer NAME] [--copies N] | --preview)\n"
        "           [--portrait|--landscape] [--no-write-back] [--timeout SECONDS]\n"
        "  -p NAME=VALUE   value of the report's parameter NAME (dates as dd/MM/yyyy or\n"
        "                  yyyy-MM-dd; booleans as True/False, Da/Nu or 1/0)\n"
        "  --preview       show the report in the preview window (needs a display);\n"
        "                  it prints and saves from there\n"
        "  --no-write-back leave the definition file as it was (by default it keeps\n"
        "                  the orientation and parameter values of this run)\n"
        "  --timeout SECONDS stop the report's statement once it has run this long\n"
        "                  (default: the setting CALVORO_SQL_TIMEOUT, else 300)\n");
}

THeadlessOptions THeadlessOptions::Parse(const QStringList& Args)
{
    THeadlessOptions O;
    auto Value = [&](int& I) -> QString {
        if (I + 1 >= Args.size())
            throw Exception(QStringLiteral("%1 needs a value").arg(Args.at(I)));
        return Args.at(++I);
    };
    // These record what was typed where the options record alone could not tell: "--copies 1"
    // leaves Copies at its default, yet still has to be refused without --print.
    bool Portrait = false, Landscape = false, CopiesGiven = false, PrinterGiven = false;
    for (int I = 0; I < Args.size(); ++I) {
        const QString& A = Args.at(I);
        if (A == QLatin1String("--data")) {
            O.DataDir = Value(I);
        } else if (A == QLatin1String("-p")) {
            const QString P = Value(I);
            const qsizetype Eq = P.indexOf(QLatin1Char('='));
            // Refuses both a missing "=" (-1) and an empty name (0). The split is at the first
            // "=", so "A=b=c" gives A the value "b=c", and "A=" gives it an empty value.
            if (Eq <= 0)
                throw Exception(QStringLiteral("-p takes NAME=VALUE, not '%1'").arg(P));
            O.Params.append({P.left(Eq), P.mid(Eq + 1)});
        } else if (A == QLatin1String("-o")) {
            if (!O.OutputFile.isEmpty())
                throw Exception(QStringLiteral("-o given twice"));
            O.OutputFile = Value(I);
            // An empty name would look like no -o at all to the "given twice" test and to the
            // checks after the loop.
            if (O.OutputFile.isEmpty())
                throw Exception(QStringLiteral("-o needs a file name"));
        } else if (A == QLatin1String("--print")) {
            O.Print = true;
        } else if (A == QLatin1String("--preview")) {
            O.Preview = true;
        } else if (A == QLatin1String("--printer")) {
            O.PrinterName = Value(I);
            PrinterGiven = true;
        } else if (A == QLatin1String("--copies")) {
            const QString C = Value(I);
            bool Ok = false;
            O.Copies = C.toInt(&Ok);
            if (!Ok || O.Copies < 1 || O.Copies > 999)
                throw Exception(QStringLiteral("--copies takes a number from 1 to 999, not '%1'").arg(C));
            CopiesGiven = true;
        } else if (A == QLatin1String("--portrait")) {
            Portrait = true;
        } else if (A == QLatin1String("--landscape")) {
            Landscape = true;
        } else if (A == QLatin1String("--timeout")) {
            const QString T = Value(I);
            bool Ok = false;
            O.Timeout = T.toInt(&Ok);
            // Zero is refused because it stands for "not given" in the record, in which case the
            // run leaves the default limit alone.
            if (!Ok || O.Timeout < 1)
                throw Exception(QStringLiteral("--timeout takes a number of seconds, not '%1'").arg(T));
        } else if (A == QLatin1String("--no-write-back")) {
            O.WriteBack = false;
        } else if (A.startsWith(QLatin1Char('-')) && A.size() > 1) {
            // A lone "-" does not get here; it is taken as the definition file's name.
            throw Exception(QStringLiteral("unknown option '%1'").arg(A));
        } else {
            if (!O.DefinitionFile.isEmpty())
                throw Exception(QStringLiteral("one definition file only ('%1' and '%2')").arg(O.DefinitionFile, A));
            O.DefinitionFile = A;
        }
    }
    if (O.DefinitionFile.isEmpty())
        throw Exception(QStringLiteral("no definition file given"));
    if (O.DataDir.isEmpty())
        throw Exception(QStringLiteral("no data directory given (--data DIR)"));
    // Preview is settled first, so that the next test only has to deal with printing and file
    // output.
    if (O.Preview && (O.Print || !O.OutputFile.isEmpty()))
        throw Exception(QStringLiteral("--preview shows the report in a window: give it without -o OUT or --print"));
    // The two sides are equal when both outputs were asked for or neither was; O.Print then tells
    // which message fits.
    if (!O.Preview && O.Print == !O.OutputFile.isEmpty())
        throw Exception(O.Print ? QStringLiteral("give either -o OUT or --print, not both")
                                : QStringLiteral("no output given (-o OUT, --print or --preview)"));
    if (!O.Print && (CopiesGiven || PrinterGiven))
        throw Exception(QStringLiteral("--printer and --copies go with --print"));
    if (Portrait && Landscape)
        throw Exception(QStringLiteral("give either --portrait or --landscape, not both"));
    // With neither option the result is -1, and the run then keeps the orientation of the
    // definition.
    O.Orientation = Portrait ? 0 : Landscape ? 1 : -1;
    return O;
}
