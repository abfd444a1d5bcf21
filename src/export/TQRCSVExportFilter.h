#pragma once
// Export filter writing a report as delimited text: every visual line of a
// page becomes one line of the file, its cells from left to right joined by
// ";". A cell holding ";", a double quote, CR or LF is written inside double
// quotes with its quotes doubled, so that it stays one cell; every other cell
// is written as received. No header line; the file ends with the line
// "</CSV>". Lines end with CR LF; the file is UTF-8 with a byte order mark.
//
// Built by the export driver with the file name; Start opens the file and
// Finish puts it in place of the target. A failure to create or write it
// raises EInOutError; a filter destroyed before Finish leaves an older file
// of that name untouched.
#include "platform/report/TQRExportFilter.h"

#include <memory>

class TQRTextExportFile;

class TQRCSVExportFilter : public TQRExportFilter {
public:
    explicit TQRCSVExportFilter(const QString& AFileName);
    ~TQRCSVExportFilter() override;

    QString GetDescription() const override;  // "Comma delimited filter"
    QString GetExtension() const override;    // "CSV"
    QString GetFilterName() const override;   // "Comma delimited files"
    // Opens the file and writes nothing. The paper size is not used; the
    // font's size sets the collector's units.
    void Start(int PaperWidth, int PaperHeight, const TFont& Font) override;
    // Writes one line per row of the page. A page without texts writes nothing.
    void EndPage() override;
    void Finish() override;   // writes "</CSV>" and puts the file in place
    void NewPage() override;  // nothing: pages are told apart by EndPage
    // Files the text in the collector by its position; font, colour and
    // alignment are not used.
    void TextOut(long double X, long double Y, const TFont& Font, TColor BGColor,
                 TAlignment Alignment, const QString& Text) override;

private:
    std::unique_ptr<TQRTextExportFile> FOutput;
    QString FLine;
};
