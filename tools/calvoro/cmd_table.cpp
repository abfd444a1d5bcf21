// calvoro table FILE.DB [--csv]: a Paradox table's structure, or its records
// as CSV (RFC 4180: CR LF line ends, fields quoted when they hold a comma, a
// quote or a line break; dates ISO 8601; numbers with "."; empty fields empty).
#include "tools/calvoro/Commands.h"

#include "platform/components/Exception.h"
#include "platform/db/paradox/TParadox.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <charconv>

namespace {

// Reads one Paradox table through TPxReader and prints either its structure or its records. Both
// modes take the field definitions from Reader.Info(); the CSV mode then has ForEachView pass each
// record to a lambda that builds one row. A value goes through CsvText for its text and then
// CsvField for its quoting, in that order. CsvNumber stands outside the unnamed namespaces because
// the sql command calls it too.
const char* const Usage =
    "usage: calvoro table FILE.DB [--csv]\n"
    "\n"
    "Without --csv, prints the table's structure: file version, code page,\n"
    "sort order, record count, record and block size, key fields, and the\n"
    "fields with their types and sizes. With --csv, prints the records as CSV\n"
    "(RFC 4180, a header line of field names, dates as YYYY-MM-DD, times as\n"
    "HH:MM:SS, numbers with \".\", logicals as true/false, binary data as hex,\n"
    "empty fields empty).\n";

// Gives the type letter and a word for the structure listing. The switch has no default, so a
// value outside the listed ones falls through to "?".
QString TypeName(TPxFieldType Type)
{
    switch (Type) {
    case TPxFieldType::Alpha: return QStringLiteral("A alpha");
    case TPxFieldType::Date: return QStringLiteral("D date");
    case TPxFieldType::Short: return QStringLiteral("S short");
    case TPxFieldType::Long: return QStringLiteral("I long integer");
    case TPxFieldType::Money: return QStringLiteral("$ money");
    case TPxFieldType::Number: return QStringLiteral("N number");
    case TPxFieldType::Logical: return QStringLiteral("L logical");
    case TPxFieldType::Memo: return QStringLiteral("M memo");
    case TPxFieldType::Blob: return QStringLiteral("B binary");
    case TPxFieldType::FmtMemo: return QStringLiteral("F formatted memo");
    case TPxFieldType::Ole: return QStringLiteral("O OLE");
    case TPxFieldType::Graphic: return QStringLiteral("G graphic");
    case TPxFieldType::Time: return QStringLiteral("T time");
    case TPxFieldType::Timestamp: return QStringLiteral("@ timestamp");
    case TPxFieldType::AutoInc: return QStringLiteral("+ autoincrement");
    case TPxFieldType::Bcd: return QStringLiteral("# BCD");
    case TPxFieldType::Bytes: return QStringLiteral("Y bytes");
    }
    return QStringLiteral("?");
}

} // namespace

// Turns a double into text without an exponent or digit grouping: 0.1 gives 0.1, and 1e21 gives
// 1000000000000000000000.
QString CsvNumber(double D)
{
    // Fixed notation, the fewest digits that read back as the same double.
    char Buf[400];
    // Fixed notation can run to more than 300 characters, for very large values before the point
    // and for very small ones after it, hence the large buffer.
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, D, std::chars_format::fixed);
    if (R.ec != std::errc())
        return QString::number(D, 'g', QLocale::FloatingPointShortest);
    // to_chars writes no terminating zero, so the length comes from the end pointer it returns.
    return QString::fromLatin1(Buf, int(R.ptr - Buf));
}

namespace {

// Gives the plain text of a value, not yet quoted. Null gives an empty string, and types without a
// case of their own, integers among them, use the variant's own text form.
QString CsvText(const QVariant& V)
{
    if (V.isNull())
        return QString();
    switch (V.typeId()) {
    case QMetaType::QDate:
        return V.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: {
        const QTime T = V.toTime();
        return T.toString(T.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::QDateTime: {
        const QDateTime T = V.toDateTime();
        return T.toString(T.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz") : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    case QMetaType::Double:
        return CsvNumber(V.toDouble());
    case QMetaType::Bool:
        return V.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QByteArray:
        return QString::fromLatin1(V.toByteArray().toHex());
    default:
        return V.toString();
    }
}

// Returns the text unchanged unless it holds a comma, a quote or a line break.
QString CsvField(const QString& Text)
{
    if (!Text.contains(QLatin1Char(',')) && !Text.contains(QLatin1Char('"')) && !Text.contains(QLatin1Char('\n'))
        && !Text.contains(QLatin1Char('\r')))
        return Text;
    QString Quoted = Text;
    // Inner quotes are doubled before the outer pair is added; the other way round the outer pair
    // would be doubled too. Example: 5" pipe becomes "5"" pipe".
    Quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + Quoted + QLatin1Char('"');
}

void PrintStructure(QTextStream& Out, const QString& Path, const TPxTableInfo& Info)
{
    Out << "Table: " << QDir::toNativeSeparators(Path) << '\n';
    // The version is held in tenths: 70 prints as 7.0 and 52 as 5.2.
    Out << "File version: " << Info.FileVersion / 10 << '.' << Info.FileVersion % 10 << '\n';
    Out << "Code page: " << Info.CodePage << '\n';
    Out << "Sort order: " << (Info.SortOrder.isEmpty() ? QStringLiteral("-") : Info.SortOrder) << '\n';
    Out << "Records: " << Info.RecordCount << '\n';
    Out << "Record size: " << Info.RecordSize << '\n';
    Out << "Block size: " << Info.BlockSize << '\n';
    QStringList Keys;
    // The key is made of the leading fields, so a count is enough to name them. The second bound
    // keeps the index inside the field list should the count be larger.
    for (int I = 0; I < Info.KeyFieldCount && I < Info.Fields.size(); ++I)
        Keys << Info.Fields[I].Name;
    Out << "Key fields: " << (Keys.isEmpty() ? QStringLiteral("none (unkeyed)") : Keys.join(QStringLiteral(", "))) << '\n';
    Out << "Fields: " << Info.Fields.size() << '\n';
    Out << "  #  Name                       Type              Size\n";
    for (int I = 0; I < Info.Fields.size(); ++I) {
        const TPxFieldDef& F = Info.Fields[I];
        QString Size = QString::number(F.Size);
        // For BCD fields Size holds the number of decimals, so the listing shows a fixed 17 as the
        // size and the decimals beside it: a Size of 4 prints as "17 (4 decimals)".
        if (F.Type == TPxFieldType::Bcd)
            Size = QStringLiteral("17 (%1 decimals)").arg(F.Size);
        // A positive width aligns right and a negative one left, to match the heading above.
        // Widths only pad: a name longer than 26 characters is printed whole and shifts the rest
        // of its line.
        Out << QStringLiteral("%1  %2 %3 %4%5\n")
                   .arg(I + 1, 3)
                   .arg(F.Name, -26)
                   .arg(TypeName(F.Type), -17)
                   .arg(Size)
                   .arg(I < Info.KeyFieldCount ? QStringLiteral("  key") : QString());
    }
}

} // namespace

// Options and the file name may come in either order. Arguments are checked before the table is
// opened, and those errors carry the usage text with them.
int CmdTable(const QStringList& Args)
{
    QString Path;
    bool Csv = false;
    for (const QString& A : Args) {
        if (A == QLatin1String("--help") || A == QLatin1String("-h")) {
            QTextStream(stdout) << Usage;
            return 0;
        }
        if (A == QLatin1String("--csv"))
            Csv = true;
        else if (A.startsWith(QLatin1Char('-')))
            return CommandError(QStringLiteral("table: unknown option '%1'\n%2").arg(A, QString::fromLatin1(Usage)));
        else if (Path.isEmpty())
            Path = A;
        else
            return CommandError(QStringLiteral("table: more than one file given\n%1").arg(QString::fromLatin1(Usage)));
    }
    if (Path.isEmpty())
        return CommandError(QStringLiteral("table: no file given\n%1").arg(QString::fromLatin1(Usage)));
    try {
        // Constructed inside the try, so an EDatabaseError raised while opening the table is
        // reported like one raised while reading it.
        TPxReader Reader(Path);
        QFile StdOut;
        if (!StdOut.open(stdout, QIODevice::WriteOnly))
            return CommandError(QStringLiteral("table: cannot write to the standard output"));
        // Out writes into StdOut and is declared after it, so it is destroyed first and can still
        // flush. The structure mode relies on this, as it returns without a flush of its own.
        QTextStream Out(&StdOut);
        Out.setEncoding(QStringConverter::Utf8);
        if (!Csv) {
            PrintStructure(Out, Path, Reader.Info());
            return 0;
        }
        const TPxTableInfo& Info = Reader.Info();
        QStringList Line;
        // Field names are quoted by the same rule as values, so a comma in a name does not add a
        // column.
        for (const TPxFieldDef& F : Info.Fields)
            Line << CsvField(F.Name);
        Out << Line.join(QLatin1Char(',')) << "\r\n";
        // Kept outside the lambda and cleared for each record, so one string serves all the rows.
        QString Row;
        // Rows are written as the records are read, without collecting the table first. If reading
        // fails midway, the rows already passed to Out still reach the output, before the error is
        // reported.
        Reader.ForEachView([&](const TPxRecordView& View) {
            Row.clear();
            for (int I = 0; I < View.FieldCount(); ++I) {
                if (I)
                    Row += QLatin1Char(',');
                // Values are taken by position, in the order of the view's fields.
                Row += CsvField(CsvText(View.Value(I)));
            }
            // A record of one empty field still needs a line that is not blank.
            if (Row.isEmpty() && View.FieldCount() == 1)
                Row = QStringLiteral("\"\"");
            Out << Row << "\r\n";
            return true;
        });
        Out.flush();
        return 0;
    } catch (const EDatabaseError& E) {
        return CommandError(E.Message());
    }
}
