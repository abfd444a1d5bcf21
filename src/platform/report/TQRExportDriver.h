#pragma once
// Makes a report through an export filter, drawing nothing. The calls, in
// order: Start once (paper width and height in tenths of a millimetre, the
// report's font); EndPage before the first page, with nothing gathered;
// then per page a TextOut for every text line on it, in drawing order (X at
// the text's left edge, right edge or centre by its alignment, Y at its top,
// tenths of a millimetre), EndPage, and NewPage when another page follows;
// Finish last. Lines, rectangles and pictures are not passed on (the pages
// are made without their lines: TQRPageProducer::SetTextsOnly). A text is
// passed on whole, also where only a part of it fits its box on the page,
// and a data value that was empty is passed on as an empty text.
//
// Start and the first EndPage run on the caller's thread; the calls for the
// pages and Finish come from a thread of the driver's own, one at a time,
// while the caller's thread makes the next pages (a few pages ahead at
// most). All of it is over when the function returns or raises.
//
// An exception from the filter or from the making of the pages ends the
// export there and passes on; Finish is then not called, so a filter that
// writes through a TFileWriter committed in Finish leaves no file behind.
// Progress, when given, is called after each page made with the pages made and
// may return false to cancel, which raises EAbort. Returns the page count.
#include "platform/report/TQRExportFilter.h"
#include "platform/report/TQRPage.h"

#include <functional>

int QRExportReport(TQRPageProducer& Producer, TQRExportFilter& Filter,
                   const std::function<bool(int PagesDone)>& Progress = {});
