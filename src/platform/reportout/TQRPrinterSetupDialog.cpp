#include "platform/reportout/TQRPrinterSetupDialog.h"

#include "platform/printer/TPrinter.h"
#include "platform/ui/TInteraction.h"

bool TQRPrinterSetupDialog::Execute()
{
    TPrinter& P = Printer();
    TPrinterSetupRequest Request;
    Request.Printers = P.Printers();
    Request.PrinterIndex = P.PrinterIndex();
    Request.Orientation = P.Printers().isEmpty() ? 0 : int(P.Orientation());
    if (!Interaction().PrinterSetupDialog(Request))
        return false;
    if (Request.PrinterIndex >= 0 && Request.PrinterIndex < P.Printers().size()) {
        // Selecting makes the device context anew, then the orientation is
        // set on it: the order a driver needs.
        P.SetPrinterIndex(Request.PrinterIndex);
        P.SetOrientation(Request.Orientation == 1 ? poLandscape : poPortrait);
    }
    return true;
}
