#pragma once
// Export filter writing a report as an Excel workbook (Office Open XML) of
// one worksheet, "Raport", that holds the whole report as one table:
//  - the rows of every page in order, each row's texts in the columns of
//    the report's column captions (the last line of several texts in the
//    page header, column header or title of the first page), as wide as
//    those captions or the values under them;
//  - the lines of the page header and the column header once, from the
//    first page, and the page footer once, from the last page, at the end;
//  - the captions bold, the panes frozen below them and an autofilter over
//    them and the rows of data;
//  - a text the report printed from a number as a number cell in the
//    printing mask's number format (row numbers and counts as whole numbers
//    in the general format), a date as a date cell in the short date format
//    of TFormatSettings, every other text as a string cell, as printed:
//    never a formula, whatever it starts with. What a text was comes from
//    the printable that printed it (TQRPageText's value); a text given
//    without it, through TextOut, is a string.
//
// libxlsxwriter writes the workbook in its constant-memory mode into a
// private temporary folder of the filter's; Finish copies it through a
// TFileWriter in place of the target. A failure raises EInOutError in the
// writer's wording; a filter destroyed before Finish leaves an older file
// of that name untouched.
#include "platform/report/TQRExportFilter.h"

#include <memory>

class TQRXlsxExportFilter : public TQRExportFilter {
public:
    explicit TQRXlsxExportFilter(const QString& AFileName);
    ~TQRXlsxExportFilter() override;

    QString GetDescription() const override;  // "Excel filter"
    QString GetExtension() const override;    // "XLSX"
    QString GetFilterName() const override;   // "Fisiere Excel"
    // Opens the target's writer and the workbook. Paper and font are not used.
    void Start(int PaperWidth, int PaperHeight, const TFont& Font) override;
    // Writes the page's rows. A page without texts writes nothing.
    void EndPage() override;
    // Writes the last page footer, the column widths, the frozen panes and
    // the autofilter, closes the workbook and puts it in place.
    void Finish() override;
    void NewPage() override;  // nothing: pages are told apart by EndPage
    void TextOut(long double X, long double Y, const TFont& Font, TColor BGColor,
                 TAlignment Alignment, const QString& Text) override;
    void PageTextOut(const TQRPageText& T) override;

private:
    struct TWorkbook;
    std::unique_ptr<TWorkbook> F;
};
