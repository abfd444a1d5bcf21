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

// CsvCell(Text) in UTF-8 at Out, which has room for 3 bytes a UTF-16 unit
// and 2 more (a doubled quote takes 2): returns the end of what was written.
// A text holding a surrogate (a character beyond U+FFFF, or a broken one) is
// left alone and nullptr returned: its encoding is left to Qt's converter.
char* WriteCsvCell(char* Out, const QString& Text)
{
    const char16_t* const Begin = reinterpret_cast<const char16_t*>(Text.constData());
    const char16_t* const End = Begin + Text.size();
    // Written as received until a character that asks for quotes turns up;
    // then written again, quoted.
    bool Quote = false;
    char* O = Out;
    for (const char16_t* P = Begin; P != End; ++P) {
        const char16_t C = *P;
        if (C < 0x80) {
            if (C == u';' || C == u'"' || C == u'\r' || C == u'\n') {
                Quote = true;
                break;
            }
            *O++ = char(C);
        } else if (C < 0x800) {
            *O++ = char(0xC0 | (C >> 6));
            *O++ = char(0x80 | (C & 0x3F));
        } else if (C >= 0xD800 && C < 0xE000) {
            return nullptr;
        } else {
            *O++ = char(0xE0 | (C >> 12));
            *O++ = char(0x80 | ((C >> 6) & 0x3F));
            *O++ = char(0x80 | (C & 0x3F));
        }
    }
    if (!Quote)
        return O;
    O = Out;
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
        } else if (C >= 0xD800 && C < 0xE000) {
            return nullptr;
        } else {
            *O++ = char(0xE0 | (C >> 12));
            *O++ = char(0x80 | ((C >> 6) & 0x3F));
            *O++ = char(0x80 | (C & 0x3F));
        }
    }
    *O++ = '"';
    return O;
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
        // Room for the whole line: every cell at its longest, its separator and the line's end.
        qsizetype Room = 2;
        for (const TTextRec* Cell = Row; Cell; Cell = Cell->NextCell)
            Room += 3 * Cell->Text.size() + 3;
        const qsizetype LineStart = Out.size();
        Out.resize(LineStart + Room);
        char* O = WriteCsvCell(Out.data() + LineStart, Row->Text);
        for (const TTextRec* Cell = Row->NextCell; O && Cell; Cell = Cell->NextCell) {
            *O++ = ';';
            O = WriteCsvCell(O, Cell->Text);
        }
        if (O) {
            *O++ = '\r';
            *O++ = '\n';
            Out.resize(O - Out.constData());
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
    FOutput->FlushSome();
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
