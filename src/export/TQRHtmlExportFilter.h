#pragma once
// Export filter writing a report as a plain HTML page: every visual line of a
// page becomes one line of the file, a line of text ended with "<BR>" or a
// table row, a table never spanning two pages. The file starts with "<html>"
// and ends with "</HTML>"; there is no head or body section. Texts are
// HTML-escaped (& < > "), so a text from the data never becomes markup.
// Lines end with CR LF; the file is UTF-8 with a byte order mark.
//
// Built by the export driver with the file name; Start opens the file and
// Finish puts it in place of the target. A failure to create or write it
// raises EInOutError; a filter destroyed before Finish leaves an older file
// of that name untouched.
#include "platform/report/TQRExportFilter.h"

#include <memory>

class TQRTextExportFile;

class TQRHtmlExportFilter : public TQRExportFilter {
public:
    explicit TQRHtmlExportFilter(const QString& AFileName);
    ~TQRHtmlExportFilter() override;

    QString GetDescription() const override;  // "HTML filter"
    QString GetExtension() const override;    // "HTML"
    QString GetFilterName() const override;   // "HTML files"
    // Writes "<html>". The paper size is not used; the font's size sets the
    // collector's units.
    void Start(int PaperWidth, int PaperHeight, const TFont& Font) override;
    // Writes the page's rows: a lone text as text + "<BR>" (after "</TABLE>"
    // when it follows a table row); the first row of a table as
    // "<TABLE BORDER=1 WIDTH=100%><TD>" and its cells joined by "<TD>"; a
    // further row as "<TR><TD>" and its cells; a table row that ends the
    // page also closes its table. A page without texts writes nothing.
    void EndPage() override;
    void Finish() override;   // writes "</HTML>" and puts the file in place
    void NewPage() override;  // nothing: pages are told apart by EndPage
    // Files the text in the collector by its position; font, colour and
    // alignment are not used.
    void TextOut(long double X, long double Y, const TFont& Font, TColor BGColor,
                 TAlignment Alignment, const QString& Text) override;

private:
    std::unique_ptr<TQRTextExportFile> FOutput;
};
