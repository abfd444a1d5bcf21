/*
 * Turns paper sizes, units and bins into names and back through tables indexed by enum value, and
 * keeps the stored length and width in step with paper and orientation. SetPaperSize takes the
 * portrait size and turns it for landscape, SetOrientation swaps what is stored, and SetValues
 * writes the raw numbers before a named paper overrules them.
 */
#include "platform/report/TQRPageSetup.h"

#include "platform/report/TQREnumNames_p.h"
#include "platform/report/TQRPrinterSettings.h"

#include <utility>

namespace {
// The enum's number is the index here, so the order must follow TQRPaperSize.
const char* const PaperNames[QRPaperSizeCount] = {
    "Default", "Letter", "LetterSmall", "Tabloid", "Ledger", "Legal", "Statement", "Executive", "A3", "A4",
    "A4Small", "A5", "B4", "B5", "Folio", "Quarto", "qr10X14", "qr11X17", "Note", "Env9", "Env10", "Env11",
    "Env12", "Env14", "USFanFold", "FanfoldStd", "FanFoldLgl", "Fanfold210x12", "Fanfold85x12",
    "Fanfold827x12", "Fanfold240x12", "ESheet", "Custom"};
const char* const UnitNames[] = {"MM", "Inches", "Pixels", "Characters", "Native"};
const char* const BinNames[] = {"First", "Upper", "Lower", "Middle", "Manual", "Envelope", "EnvManual", "Auto",
                                "Tractor", "SmallFormat", "LargeFormat", "LargeCapacity", "Cassette", "Last"};
} // namespace

QString PaperSizeName(TQRPaperSize ASize) { return QLatin1String(PaperNames[int(ASize)]); }
bool PaperSizeFromName(const QString& AName, TQRPaperSize& ASize) { return QREnumFromName(PaperNames, AName, ASize); }
QString UnitName(TQRUnit AUnit) { return QLatin1String(UnitNames[int(AUnit)]); }
bool UnitFromName(const QString& AName, TQRUnit& AUnit) { return QREnumFromName(UnitNames, AName, AUnit); }
QString BinName(TQRBin ABin) { return QLatin1String(BinNames[int(ABin)]); }
bool BinFromName(const QString& AName, TQRBin& ABin) { return QREnumFromName(BinNames, AName, ABin); }

void PaperSizeTenths(TQRPaperSize ASize, double& Width, double& Length)
{
    double W = 210, L = 297;
    // The A4 fallback is set again on failure, so it does not rest on what the call left in W and
    // L.
    if (!PaperCodeSizeMM(QRPaperSizeCode(int(ASize)), W, L)) {
        W = 210;
        L = 297;
    }
    Width = W * 10;
    Length = L * 10;
}

double TenthsPerUnit(TQRUnit AUnit)
{
    switch (AUnit) {
    case TQRUnit::MM: return 10;
    case TQRUnit::Inches: return 254;
    // An inch is 254 tenths, so a pixel is about 2.646.
    case TQRUnit::Pixels: return 254.0 / 96.0;
    case TQRUnit::Characters: return 25.4;
    case TQRUnit::Native: return 1;
    }
    return 1;
}

TQRPageSetup::TQRPageSetup() = default;

void TQRPageSetup::SetOrientation(TPrinterOrientation AOrientation)
{
    // Without this return, setting the same orientation twice would swap the sides back. A4 turned
    // to landscape becomes 2970 wide and 2100 long.
    if (AOrientation == FOrientation)
        return;
    FOrientation = AOrientation;
    std::swap(FLength, FWidth);
}

void TQRPageSetup::SetPaperSize(TQRPaperSize ASize)
{
    FPaperSize = ASize;
    if (ASize == TQRPaperSize::Custom)
        return;
    double W, L;
    PaperSizeTenths(ASize, W, L);
    if (FOrientation == poLandscape)
        std::swap(W, L);
    FWidth = W;
    FLength = L;
}

QList<double> TQRPageSetup::Values() const
{
    return {BottomMarginTenths, FLength, LeftMarginTenths, FWidth, RightMarginTenths, TopMarginTenths, ColumnSpaceTenths};
}

// For Custom paper set the orientation first: a later change would swap the length and width given
// here.
void TQRPageSetup::SetValues(const QList<double>& V)
{
    // Same order as Values(); change both together.
    double* const Targets[] = {&BottomMarginTenths, &FLength, &LeftMarginTenths, &FWidth, &RightMarginTenths,
                               &TopMarginTenths, &ColumnSpaceTenths};
    for (qsizetype i = 0; i < V.size() && i < 7; ++i)
        *Targets[i] = V.at(i);
    // A named paper keeps its own size whatever the values say.
    if (FPaperSize != TQRPaperSize::Custom)
        SetPaperSize(FPaperSize);
}
