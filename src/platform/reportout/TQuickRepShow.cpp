// Kept apart from TQuickRep.cpp so that code which never shows or prints a
// report links without the output layer.
#include "platform/report/TQRShow.h"
#include "platform/report/TQuickRep.h"

void TQuickRep::Preview()
{
    CancelProduction();
    // Printing from the window makes the pages again, as Print does: the
    // report's BeforePrint runs for them, its copies and page range apply.
    QRShowPreview(*this, PrinterSettings, [this](const TQRPrinterSettings& Settings) {
        CancelProduction();
        return QRPrintPages(*this, Settings);
    });
}

bool TQuickRep::Print()
{
    CancelProduction();
    return QRPrintPages(*this, PrinterSettings);
}
