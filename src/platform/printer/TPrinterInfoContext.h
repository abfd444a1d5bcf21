#pragma once
// An information context of a printer: its capabilities for one paper and
// orientation, and the enumeration of its font families. Made by
// TPrinter::CreateIC; the caller owns it and deleting it is the DeleteDC.
#include "platform/printer/TPrinterDescription.h"

#include <functional>

// A page geometry in device pixels.
struct TPrinterGeometry {
    int DpiX = 300, DpiY = 300;
    int PhysicalWidth = 0, PhysicalHeight = 0;
    int OffsetX = 0, OffsetY = 0;
    int HorzRes = 0, VertRes = 0;
    int Caps(int Index) const;
};

class TPrinterInfoContext {
public:
    TPrinterInfoContext(const TPrinterDescription& Printer, const TPrinterGeometry& Geometry)
        : FPrinter(Printer), FGeometry(Geometry) {}
    int GetDeviceCaps(int Index) const { return FGeometry.Caps(Index); }
    // Calls Callback once per font family, in the printer's order, until it
    // returns false.
    void EnumFontFamilies(const std::function<bool(const TPrinterFontInfo& Font)>& Callback) const;

private:
    TPrinterDescription FPrinter;
    TPrinterGeometry FGeometry;
};
