#include "export/TQRCSVExportFilter.h"

#include "export/TQRTextExportFile_p.h"

namespace {
// A cell that would split or break its line goes inside double quotes, its
// own quotes doubled, as spreadsheet programs read it; the rest stay as received.
QString CsvCell(const QString& Text)
{
    for (const QChar C : Text) {
        if (C == u';' || C == u'"' || C == u'\r' || C == u'\n') {
            QString Quoted = Text;
            Quoted.replace(u'"', QStringLiteral("\"\""));
            return u'"' + Quoted + u'"';
        }
    }
    return Text;
}

// CsvCell(Text) in UTF-8, appended to Out straight from the text. A text
// holding a surrogate (a character beyond U+FFFF, or a broken one) is left
// alone and false returned: its encoding is left to Qt's converter.
bool AppendCsvCell(QByteArray& Out, const QString& Text)
{
    const char16_t* const Begin = reinterpret_cast<const char16_t*>(Text.constData());
    const char16_t* const End = Begin + Text.size();
    bool Quote = false;
    qsizetype Quotes = 0;
    for (const char16_t* P = Begin; P != End; ++P) {
        const char16_t C = *P;
        if (C == u';' || C == u'\r' || C == u'\n') {
            Quote = true;
        } else if (C == u'"') {
            Quote = true;
            ++Quotes;
        } else if (C >= 0xD800 && C < 0xE000) {
            return false;
        }
    }
    const qsizetype At = Out.size();
    Out.resize(At + 3 * Text.size() + Quotes + (Quote ? 2 : 0));
    char* O = Out.data() + At;
    if (Quote)
        *O++ = '"';
    for (const char16_t* P = Begin; P != End; ++P) {
        const char16_t C = *P;
        if (C < 0x80) {
            *O++ = char(C);
            if (C == u'"')
                *O++ = '"';
        } else if (C < 0x800) {
            *O++ = char(0xC0 | (C >> 6));
            *O++ = char(0x80 | (C & 0x3F));
        } else {
            *O++ = char(0xE0 | (C >> 12));
            *O++ = char(0x80 | ((C >> 6) & 0x3F));
            *O++ = char(0x80 | (C & 0x3F));
        }
    }
    if (Quote)
        *O++ = '"';
    Out.resize(O - Out.constData());
    return true;
}
}

TQRCSVExportFilter::TQRCSVExportFilter(const QString& AFileName)
    : TQRExportFilter(AFileName), FOutput(std::make_unique<TQRTextExportFile>(AFileName))
{
}

TQRCSVExportFilter::~TQRCSVExportFilter() = default;

QString TQRCSVExportFilter::GetDescription() const { return QStringLiteral("Comma delimited filter"); }
QString TQRCSVExportFilter::GetExtension() const { return QStringLiteral("CSV"); }
QString TQRCSVExportFilter::GetFilterName() const { return QStringLiteral("Comma delimited files"); }

void TQRCSVExportFilter::Start(int, int, const TFont& Font)
{
    FOutput->Start(Font);
    FOutput->Flush();
}

void TQRCSVExportFilter::EndPage()
{
    TTextCont& Cells = FOutput->Collector();
    QByteArray& Out = FOutput->Pending();
    for (const TTextRec* Row = Cells.First(); Row; Row = Row->NextRow) {
        const qsizetype LineStart = Out.size();
        bool Direct = AppendCsvCell(Out, Row->Text);
        for (const TTextRec* Cell = Row->NextCell; Direct && Cell; Cell = Cell->NextCell) {
            Out.append(';');
            Direct = AppendCsvCell(Out, Cell->Text);
        }
        if (Direct) {
            Out.append("\r\n", 2);
            continue;
        }
        // The line again, through Qt's converter. One line buffer for the
        // export: its room is kept from line to line.
        Out.truncate(LineStart);
        QString& Line = FLine;
        Line.resize(0);
        Line += CsvCell(Row->Text);
        for (const TTextRec* Cell = Row->NextCell; Cell; Cell = Cell->NextCell) {
            Line += u';';
            Line += CsvCell(Cell->Text);
        }
        FOutput->AddLine(Line);
    }
    FOutput->Flush();
    Cells.Clear();
}

void TQRCSVExportFilter::Finish()
{
    FOutput->AddLine(QStringLiteral("</CSV>"));
    FOutput->Commit();
}

void TQRCSVExportFilter::NewPage() {}

void TQRCSVExportFilter::TextOut(long double X, long double Y, const TFont&, TColor, TAlignment, const QString& Text)
{
    FOutput->TextOut(X, Y, Text);
}
