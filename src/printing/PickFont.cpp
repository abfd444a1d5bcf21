#include "printing/PickFont.h"

#include "platform/components/Exception.h"
#include "platform/printer/TPrinter.h"

#include <cmath>

int MatchFontWidth(const TPrinterFontInfo& AFont, int AFontType, TFontPickState& AState)
{
    if (!(AFontType & DEVICE_FONTTYPE))
        return 1;
    const double W = AFont.AveCharWidth;
    if (!(std::abs(W - AState.TargetWidth) < std::abs(AState.BestWidth - AState.TargetWidth)))
        return 1;
    AState.BestWidth = W;
    AState.BestFaceName = AFont.FaceName.left(60);
    return W == AState.TargetWidth ? 0 : 1;
}

QString PickPrinterFont(int CharsPerInch)
{
    TFontPickState State;
    TPrinter& Prn = Printer();
    QString Device, Driver, Port;
    Prn.GetPrinter(Device, Driver, Port);
    if (!Prn.Settings())
        throw EAbort();
    // A printer that cannot be asked about its fonts leaves the name empty:
    // the caller then has no default pick, which is no reason to stop.
    try {
        const std::unique_ptr<TPrinterInfoContext> Ic = Prn.CreateIC(Driver, Device, Port);
        State.TargetWidth = double(Ic->GetDeviceCaps(LOGPIXELSX)) / CharsPerInch;
        Ic->EnumFontFamilies([&State](const TPrinterFontInfo& F) { return MatchFontWidth(F, F.FontType, State) != 0; });
    } catch (const Exception&) {
    }
    return State.BestFaceName;
}
