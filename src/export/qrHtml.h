#pragma once
// The export layer: the text cell collector (TTextRec, TTextCont), the
// HTML and CSV export filters built on it, and the Excel workbook filter.
#include "export/TQRCSVExportFilter.h"
#include "export/TQRHtmlExportFilter.h"
#include "export/TQRXlsxExportFilter.h"
#include "export/TTextCont.h"
#include "export/TTextRec.h"

// Adds the HTML filter, then the CSV filter, then the Excel filter to
// TQRExportFilterLibrary, so that the preview's save dialog ends with the
// HTML, the CSV and then the Excel entry.
// The add-on and the command line call it when they start; calling it again
// adds nothing.
void RegisterExportFilters();
