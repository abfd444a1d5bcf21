#pragma once
// The output side's entry points that reports call: the modal preview window
// (returns when it is closed) and printing on the printer object's printer
// with PrinterSettings' copies and page range. Both make the pages through
// the producer as they need them. Implemented by the output layer.
#include "platform/report/TQRPage.h"
#include "platform/report/TQRPrinterSettings.h"

void QRShowPreview(TQRPageProducer& Producer);
void QRPrintPages(TQRPageProducer& Producer, const TQRPrinterSettings& Settings);
