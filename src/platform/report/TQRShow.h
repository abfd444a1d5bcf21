#pragma once
// The output side's entry points that reports call: the modal preview window
// (returns when it is closed) and printing on the printer object's printer
// with PrinterSettings' copies and page range. Both make the pages through
// the producer as they need them. Implemented by the output layer.
#include "platform/report/TQRPage.h"
#include "platform/report/TQRPrinterSettings.h"

#include <functional>

// How a preview prints its report: the way the report prints itself, given
// the printer settings to print with (true when every page was printed).
using TQRPrintReport = std::function<bool(const TQRPrinterSettings& Settings)>;

// The preview's Print prints the pages it holds, with default settings.
void QRShowPreview(TQRPageProducer& Producer);
// The preview's Print prints as PrintReport does, with Settings; a printer
// chosen in the window's printer set-up takes the place of Settings' printer.
void QRShowPreview(TQRPageProducer& Producer, const TQRPrinterSettings& Settings, TQRPrintReport PrintReport);
// True when every page was printed; false when the job was cancelled or the
// printer's output file was not given.
bool QRPrintPages(TQRPageProducer& Producer, const TQRPrinterSettings& Settings);
