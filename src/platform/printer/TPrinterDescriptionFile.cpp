/*
 * Turns printer description text into a list of TPrinterDescription in one pass over the lines. A
 * section line appends a description with the struct's defaults, and each setting line after it
 * changes the last one in the list. A bad line raises at once, so the caller gets a complete list
 * or an exception. The checks for a missing name and for an empty list need the whole text and run
 * after the loop.
 */
#include "platform/printer/TPrinterDescriptionFile.h"

#include "platform/components/Exception.h"

#include <QFile>

namespace {

// Never returns, so code after a failed check needs no fallback path.
[[noreturn]] void Fail(const QString& File, int Line, const QString& What)
{
    throw EReadError(QStringLiteral("%1, line %2: %3").arg(File).arg(Line).arg(What));
}

// Only spaces separate the numbers, and a run of them counts as one. An empty value gives an empty
// list, so callers must check the count before indexing.
QList<double> Numbers(const QString& Value, const QString& File, int Line, const QString& Key)
{
    QList<double> List;
    for (const QString& Part : Value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool Ok = false;
        const double V = Part.toDouble(&Ok);
        if (!Ok)
            Fail(File, Line, QStringLiteral("\"%1\" is not a number in \"%2\"").arg(Part, Key));
        List.append(V);
    }
    return List;
}

// Trims first, so the parts of a font line can be passed as split. A number outside the range of
// int fails like any other bad text.
int Integer(const QString& Value, const QString& File, int Line, const QString& Key)
{
    bool Ok = false;
    const int V = Value.trimmed().toInt(&Ok);
    if (!Ok)
        Fail(File, Line, QStringLiteral("\"%1\" is not an integer in \"%2\"").arg(Value.trimmed(), Key));
    return V;
}

} // namespace

QList<TPrinterDescription> ReadPrinterDescriptionFile(const QString& FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open printer description file \"%1\": %2").arg(FileName, F.errorString()));
    return ParsePrinterDescriptions(QString::fromUtf8(F.readAll()), FileName);
}

QList<TPrinterDescription> ParsePrinterDescriptions(const QString& Text, const QString& FileName)
{
    QList<TPrinterDescription> List;
    const QStringList Lines = Text.split(QLatin1Char('\n'));
    for (int N = 0; N < Lines.size(); ++N) {
        const int LineNo = N + 1;
        QString Line = Lines[N];
        // The cut applies anywhere in the line, so a value cannot hold a '#': "name = Lab #2"
        // reads as "Lab".
        const int Hash = Line.indexOf(QLatin1Char('#'));
        if (Hash >= 0)
            Line.truncate(Hash);
        // Also drops the carriage return that splitting CRLF text at the newline leaves behind.
        Line = Line.trimmed();
        if (Line.isEmpty())
            continue;
        if (Line.compare(QLatin1String("[printer]"), Qt::CaseInsensitive) == 0) {
            List.append(TPrinterDescription());
            continue;
        }
        const int Eq = Line.indexOf(QLatin1Char('='));
        if (Eq < 0)
            Fail(FileName, LineNo, QStringLiteral("expected \"key = value\""));
        // List.last() below needs an entry, so a setting ahead of the first section has to stop
        // here.
        if (List.isEmpty())
            Fail(FileName, LineNo, QStringLiteral("a setting before the first [printer]"));
        // Splitting at the first '=' lets the value hold further ones. A repeated key overwrites
        // the earlier value, except paper-size and font, which append.
        const QString Key = Line.left(Eq).trimmed().toLower();
        const QString Value = Line.mid(Eq + 1).trimmed();
        TPrinterDescription& D = List.last();
        if (Key == QLatin1String("name")) {
            D.Name = Value;
        } else if (Key == QLatin1String("driver")) {
            D.Driver = Value;
        } else if (Key == QLatin1String("port")) {
            D.Port = Value;
        } else if (Key == QLatin1String("dpi")) {
            const QList<double> V = Numbers(Value, FileName, LineNo, Key);
            // The count is tested first because V[0] and V.last() need an element. With one number
            // both are the same element, so "dpi = 180" sets both axes; fractions are cut, 203.2
            // becoming 203.
            if (V.size() < 1 || V.size() > 2 || V[0] <= 0 || V.last() <= 0)
                Fail(FileName, LineNo, QStringLiteral("\"dpi\" takes one or two positive numbers"));
            D.DpiX = int(V[0]);
            D.DpiY = int(V.last());
        } else if (Key == QLatin1String("strips")) {
            const QList<double> V = Numbers(Value, FileName, LineNo, Key);
            if (V.size() != 4)
                Fail(FileName, LineNo, QStringLiteral("\"strips\" takes four numbers: left, top, right, bottom"));
            D.LeftMM = V[0];
            D.TopMM = V[1];
            D.RightMM = V[2];
            D.BottomMM = V[3];
        } else if (Key == QLatin1String("paper")) {
            D.PaperCode = Integer(Value, FileName, LineNo, Key);
        } else if (Key == QLatin1String("orientation")) {
            if (Value.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
                D.Landscape = false;
            else if (Value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
                D.Landscape = true;
            else
                Fail(FileName, LineNo, QStringLiteral("\"orientation\" is portrait or landscape"));
        } else if (Key == QLatin1String("settings")) {
            if (Value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
                D.HasSettings = true;
            else if (Value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
                D.HasSettings = false;
            else
                Fail(FileName, LineNo, QStringLiteral("\"settings\" is yes or no"));
        } else if (Key == QLatin1String("paper-size")) {
            const QList<double> V = Numbers(Value, FileName, LineNo, Key);
            if (V.size() != 3 || V[1] <= 0 || V[2] <= 0)
                Fail(FileName, LineNo, QStringLiteral("\"paper-size\" takes a code, a width and a height"));
            // The code is parsed as a number along with the two sizes, then cut to an integer.
            D.Papers.append({int(V[0]), V[1], V[2]});
        } else if (Key == QLatin1String("font")) {
            const QStringList Parts = Value.split(QLatin1Char('|'));
            // The '|' separator lets a face name hold spaces. "Draft 17cpi | 2 | 10" splits into
            // three parts and leaves Height at its default of 0.
            if (Parts.size() < 3 || Parts.size() > 4 || Parts[0].trimmed().isEmpty())
                Fail(FileName, LineNo, QStringLiteral("\"font\" takes face | flags | average width [| height]"));
            TPrinterFontInfo Font;
            Font.FaceName = Parts[0].trimmed();
            Font.FontType = Integer(Parts[1], FileName, LineNo, Key);
            Font.AveCharWidth = Integer(Parts[2], FileName, LineNo, Key);
            if (Parts.size() == 4)
                Font.Height = Integer(Parts[3], FileName, LineNo, Key);
            D.Fonts.append(Font);
        } else if (Key == QLatin1String("output")) {
            D.OutputFile = Value;
        } else {
            // Raising here reports a misspelt key, which would otherwise leave a default in force
            // unnoticed.
            Fail(FileName, LineNo, QStringLiteral("unknown setting \"%1\"").arg(Key));
        }
    }
    // The name may stand anywhere in its section, so its absence is known only once the lines are
    // read.
    for (const TPrinterDescription& D : List)
        if (D.Name.isEmpty())
            throw EReadError(QStringLiteral("%1: a printer without a name").arg(FileName));
    if (List.isEmpty())
        throw EReadError(QStringLiteral("%1: no [printer] section").arg(FileName));
    return List;
}
