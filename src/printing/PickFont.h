#pragma once
// Unit PickFont: the choice of a default printer font by character width.
//
// PickPrinterFont looks, among the current printer's device fonts, for the
// family whose average character width (printer pixels) is nearest to one
// character in CharsPerInch per inch: the first family of smallest distance
// in the printer's enumeration order, an exact width ending the search. A
// family qualifies only when its width lies strictly between 0 and twice the
// target. Works on the printer object (Printer()).
#include "platform/printer/TPrinterDescription.h"

#include <QString>

// The state of one pick, kept between the calls of MatchFontWidth.
struct TFontPickState {
    double TargetWidth = 0; // wanted average character width, printer pixels
    double BestWidth = 0;   // width of the best font so far; 0 before any
    QString BestFaceName;   // face name of the best font so far (at most 60 characters)
};

// The enumeration callback: weighs one font family of type AFontType
// (*_FONTTYPE flags) against AState. Nonzero to go on enumerating, 0 to stop
// (an exact match).
int MatchFontWidth(const TPrinterFontInfo& AFont, int AFontType, TFontPickState& AState);

// The face name of the device font nearest to CharsPerInch, empty when the
// printer has none of a fitting width or its information context or font
// enumeration fails. Raises EAbort (the silent abort) when the current
// printer holds no settings block; other failures of the printer object
// (no printer at all) pass to the caller.
QString PickPrinterFont(int CharsPerInch);
