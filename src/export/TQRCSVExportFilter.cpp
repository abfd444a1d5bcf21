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
    // One line buffer for the export: its room is kept from line to line.
    QString& Line = FLine;
    for (const TTextRec* Row = Cells.First(); Row; Row = Row->NextRow) {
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
