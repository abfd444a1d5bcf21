#pragma once
// The frame of a report, band or printable: which sides are drawn, with
// what colour, style and width (pixels at 96 per inch).
#include "platform/components/TGraphics.h"

struct TQRFrame {
    TColor Color = clBlack;
    bool DrawTop = false;
    bool DrawBottom = false;
    bool DrawLeft = false;
    bool DrawRight = false;
    TPenStyle Style = psSolid;
    int Width = 1;
    bool Any() const { return DrawTop || DrawBottom || DrawLeft || DrawRight; }
    bool operator==(const TQRFrame&) const = default;
};
