#pragma once
// The export layer: the text cell collector (TTextRec, TTextCont) and the
// HTML and CSV export filters built on it.
#include "export/TQRCSVExportFilter.h"
#include "export/TQRHtmlExportFilter.h"
#include "export/TTextCont.h"
#include "export/TTextRec.h"

// Adds the HTML filter, then the CSV filter, to TQRExportFilterLibrary, so
// that the preview's save dialog ends with the HTML and then the CSV entry.
// The add-on and the command line call it when they start; calling it again
// adds nothing.
void RegisterExportFilters();
