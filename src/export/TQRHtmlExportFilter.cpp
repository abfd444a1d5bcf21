/*
 * Turns the texts collected for a page into HTML lines, which gather in the shared output object
 * and reach the disk in large pieces. Start must come first, then TextOut calls closed by EndPage
 * for each page, and Finish last, since only its commit replaces the target.
 */
#include "export/TQRHtmlExportFilter.h"

#include "export/TQRTextExportFile_p.h"

TQRHtmlExportFilter::TQRHtmlExportFilter(const QString& AFileName)
    : TQRExportFilter(AFileName), FOutput(std::make_unique<TQRTextExportFile>(AFileName))
{
}

TQRHtmlExportFilter::~TQRHtmlExportFilter() = default;

QString TQRHtmlExportFilter::GetDescription() const { return QStringLiteral("HTML filter"); }
QString TQRHtmlExportFilter::GetExtension() const { return QStringLiteral("HTML"); }
QString TQRHtmlExportFilter::GetFilterName() const { return QStringLiteral("HTML files"); }

void TQRHtmlExportFilter::Start(int, int, const TFont& Font)
{
    FOutput->Start(Font);
    FOutput->AddLine(QStringLiteral("<html>"));
    // Writes the byte order mark and opening line at once, so a failed write is raised here and
    // not pages later.
    FOutput->Flush();
}

void TQRHtmlExportFilter::EndPage()
{
    TTextCont& Cells = FOutput->Collector();
    // Must precede the loop, which picks the markup by each row's Kind.
    Cells.Classify();
    for (const TTextRec* Row = Cells.First(); Row; Row = Row->NextRow) {
        QString Line;
        // Texts come from the data: escaped, a customer named "<script>" or
        // "R&D" shows as typed instead of turning into markup.
        if (Row->Kind == 0) {
            // Kinds 0, 1, 2, 0 give a text, a table's opening row, a further row, and a text that
            // first closes the table. The page's first row has no PrevRow and so closes nothing.
            if (Row->PrevRow && Row->PrevRow->Kind != 0)
                Line += QStringLiteral("</TABLE>");
            Line += Row->Text.toHtmlEscaped();
            Line += QStringLiteral("<BR>");
        } else {
            Line += Row->Kind == 1 ? QStringLiteral("<TABLE BORDER=1 WIDTH=100%><TD>") : QStringLiteral("<TR><TD>");
            Line += Row->Text.toHtmlEscaped();
            for (const TTextRec* Cell = Row->NextCell; Cell; Cell = Cell->NextCell) {
                Line += QStringLiteral("<TD>");
                Line += Cell->Text.toHtmlEscaped();
            }
            // A table never spans two pages.
            if (!Row->NextRow)
                Line += QStringLiteral("</TABLE>");
        }
        FOutput->AddLine(Line);
    }
    FOutput->FlushSome();
    // Without this the next page would write these rows again.
    Cells.Clear();
}

void TQRHtmlExportFilter::Finish()
{
    FOutput->AddLine(QStringLiteral("</HTML>"));
    FOutput->Commit();
}

void TQRHtmlExportFilter::NewPage() {}

void TQRHtmlExportFilter::TextOut(long double X, long double Y, const TFont&, TColor, TAlignment, const QString& Text)
{
    FOutput->TextOut(X, Y, Text);
}
