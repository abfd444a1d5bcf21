// Kept apart from TQuickRep.cpp so that code which never shows or prints a
// report links without the output layer.
#include "platform/report/TQRShow.h"
#include "platform/report/TQuickRep.h"

void TQuickRep::Preview()
{
    CancelProduction();
    QRShowPreview(*this);
}

void TQuickRep::Print()
{
    CancelProduction();
    QRPrintPages(*this, PrinterSettings);
}
