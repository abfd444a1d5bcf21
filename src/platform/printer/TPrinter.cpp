/*
 * Keeps a list of printers and, at the same index for each, a settings block and a device context,
 * and turns a context into page geometry in device pixels. Reselecting a printer copies the
 * flagged fields of its block into its context; orientation, capabilities and the QPrinter for
 * output are read from the context, not from the block. These calls go through Current(), which
 * raises on an empty list. A slot filled on first use holds the object that Printer() returns and
 * SetPrinterObject() swaps.
 */
#include "platform/printer/TPrinter.h"

#include "platform/components/Exception.h"
#include "platform/printer/TPrinterDescriptionFile.h"
#include "platform/printer/TPrinterPaper.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {

// Rounds to the nearest pixel: 210 mm at 300 dpi is 2480.3, so 2480, and 297 mm is 3507.9, so
// 3508.
int Pixels(double MM, int Dpi)
{
    return int(std::lround(MM / 25.4 * Dpi));
}

} // namespace

int TPrinterGeometry::Caps(int Index) const
{
    switch (Index) {
    case HORZRES: return HorzRes;
    case VERTRES: return VertRes;
    case LOGPIXELSX: return DpiX;
    case LOGPIXELSY: return DpiY;
    case PHYSICALWIDTH: return PhysicalWidth;
    case PHYSICALHEIGHT: return PhysicalHeight;
    case PHYSICALOFFSETX: return OffsetX;
    case PHYSICALOFFSETY: return OffsetY;
    default: return 0;
    }
}

void TPrinterInfoContext::EnumFontFamilies(const std::function<bool(const TPrinterFontInfo&)>& Callback) const
{
    for (const TPrinterFontInfo& F : FPrinter.Fonts)
        if (!Callback(F))
            return;
}

TPrinter::TPrinter(QList<TPrinterDescription> Printers) : FPrinters(std::move(Printers))
{
    // Both lists get one entry per printer in the same order, so FIndex addresses all three lists;
    // they must grow together.
    for (const TPrinterDescription& D : FPrinters) {
        TPrinterSettings S;
        S.PaperSize = D.PaperCode;
        S.Orientation = D.Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        FSettings.append(S);
        FContexts.append({D.PaperCode, D.Landscape});
    }
}

QStringList TPrinter::Printers() const
{
    QStringList Names;
    for (const TPrinterDescription& D : FPrinters)
        Names.append(D.Name);
    return Names;
}

void TPrinter::SetPrinterIndex(int Index)
{
    if (Index == -1)
        Index = 0;
    if (Index < 0 || Index >= FPrinters.size())
        throw EInOutError(QStringLiteral("Printer selected is not valid"));
    // Assigned only after the range check, so a refused index leaves the previous printer
    // selected.
    FIndex = Index;
    // The device context is made anew from the settings block: a paper or
    // orientation changed in the block takes effect now. A block that does not
    // flag a field leaves the context's value as it was.
    const TPrinterSettings& S = FSettings[Index];
    TDeviceContext& Dc = FContexts[Index];
    // With only DM_ORIENTATION in Fields, a PaperSize of 8 in the block is ignored and a context
    // on paper 9 stays there.
    if (S.Fields & DM_PAPERSIZE)
        Dc.PaperCode = S.PaperSize;
    if (S.Fields & DM_ORIENTATION)
        Dc.Landscape = S.Orientation == DMORIENT_LANDSCAPE;
}

const TPrinterDescription& TPrinter::Current() const
{
    if (FPrinters.isEmpty())
        throw EInOutError(QStringLiteral("There is no default printer currently selected"));
    return FPrinters[FIndex];
}

TPrinterOrientation TPrinter::Orientation() const
{
    // Called for its exception alone: with no printers FIndex is still 0, and indexing the empty
    // FContexts would be out of bounds.
    Current();
    return FContexts[FIndex].Landscape ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation Value)
{
    Current();
    FContexts[FIndex].Landscape = Value == poLandscape;
    FSettings[FIndex].Orientation = Value == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    FSettings[FIndex].Fields |= DM_ORIENTATION;
}

// Returns nullptr instead of raising when there are no printers. The pointer stays with the
// printer current at the call and does not follow a later selection.
TPrinterSettings* TPrinter::Settings()
{
    if (FPrinters.isEmpty() || !FPrinters[FIndex].HasSettings)
        return nullptr;
    return &FSettings[FIndex];
}

void TPrinter::GetPrinter(QString& Device, QString& Driver, QString& Port) const
{
    const TPrinterDescription& D = Current();
    Device = D.Name;
    Driver = D.Driver;
    Port = D.Port;
}

TPrinterGeometry TPrinter::Geometry(const TPrinterDescription& D, const TDeviceContext& Dc) const
{
    double W = 0, H = 0;
    bool Found = false;
    // A paper listed by the printer wins over the standard table for the same code; of duplicates
    // the first is taken.
    for (const TPrinterPaperInfo& P : D.Papers)
        if (P.Code == Dc.PaperCode) {
            W = P.WidthMM;
            H = P.HeightMM;
            Found = true;
            break;
        }
    if (!Found && !PaperCodeSizeMM(Dc.PaperCode, W, H)) {
        if (!D.Papers.isEmpty()) {
            W = D.Papers.first().WidthMM;
            H = D.Papers.first().HeightMM;
        } else {
            W = 210;
            H = 297;
        }
    }
    double L = D.LeftMM, T = D.TopMM, R = D.RightMM, B = D.BottomMM;
    if (Dc.Landscape) {
        std::swap(W, H);
        // The strips move round in a cycle, so the old values are saved first: L is overwritten
        // before B needs it.
        const double PL = L, PT = T, PR = R, PB = B;
        L = PT;
        T = PR;
        R = PB;
        B = PL;
    }
    TPrinterGeometry G;
    G.DpiX = D.DpiX;
    G.DpiY = D.DpiY;
    G.PhysicalWidth = Pixels(W, D.DpiX);
    G.PhysicalHeight = Pixels(H, D.DpiY);
    G.OffsetX = Pixels(L, D.DpiX);
    G.OffsetY = Pixels(T, D.DpiY);
    // A4 portrait at 180 dpi with strips 6.35, 4.2, 6.35 and 12.7 mm gives a page of 1488 by 2105,
    // offsets 45 and 30, HorzRes 1488 - 45 - 45 = 1398 and VertRes 2105 - 30 - 90 = 1985.
    G.HorzRes = G.PhysicalWidth - G.OffsetX - Pixels(R, D.DpiX);
    G.VertRes = G.PhysicalHeight - G.OffsetY - Pixels(B, D.DpiY);
    return G;
}

int TPrinter::GetDeviceCaps(int Index) const
{
    const TPrinterDescription& D = Current();
    return Geometry(D, FContexts[FIndex]).Caps(Index);
}

std::unique_ptr<TPrinterInfoContext> TPrinter::CreateIC(const QString& Driver, const QString& Device,
                                                        const QString& Port) const
{
    // The three names must match exactly, and the first match wins. FContexts is not consulted, so
    // SetOrientation() has no effect on the result.
    for (const TPrinterDescription& D : FPrinters)
        if (D.Name == Device && D.Driver == Driver && D.Port == Port)
            return std::make_unique<TPrinterInfoContext>(D, Geometry(D, {D.PaperCode, D.Landscape}));
    throw EInOutError(QStringLiteral("Cannot make an information context for printer \"%1\"").arg(Device));
}

std::unique_ptr<QPrinter> TPrinter::CreateQPrinter(int Copies) const
{
    const TPrinterDescription& D = Current();
    auto P = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (D.Kind == TPrinterKind::Cups) {
        P->setPrinterName(D.Name);
    } else {
        P->setOutputFormat(QPrinter::PdfFormat);
        P->setOutputFileName(D.OutputFile);
    }
    const TDeviceContext& Dc = FContexts[FIndex];
    const TPrinterGeometry G = Geometry(D, Dc);
    const double WMM = G.PhysicalWidth * 25.4 / G.DpiX, HMM = G.PhysicalHeight * 25.4 / G.DpiY;
    // The page size is given portrait; the layout turns it.
    QPageSize Size(Dc.Landscape ? QSizeF(HMM, WMM) : QSizeF(WMM, HMM), QPageSize::Millimeter);
    // The size above comes from rounded pixels: 2480 at 300 dpi gives 209.97 mm for A4. For a
    // standard code the table's exact millimetres replace it.
    double PW = 0, PH = 0;
    if (PaperCodeSizeMM(Dc.PaperCode, PW, PH)) {
        const QPageSize Std(QSizeF(PW, PH), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
        if (Std.isValid())
            Size = Std;
    }
    SetPrinterPageLayout(*P, QPageLayout(Size, Dc.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    P->setCopyCount(std::max(1, Copies));
    P->setDocName(QStringLiteral("Calvoro"));
    return P;
}

bool SetPrinterPageLayout(QPrinter& P, const QPageLayout& Layout)
{
    P.setFullPage(true);
    if (P.setPageLayout(Layout))
        return true;
    P.setPageSize(Layout.pageSize());
    P.setPageOrientation(Layout.orientation());
    const QPageLayout Got = P.pageLayout();
    // The results of the two setters are not used; reading the layout back decides. Papers are
    // compared by size, so a different name for the same size still matches.
    return Got.orientation() == Layout.orientation() && Got.pageSize().isEquivalentTo(Layout.pageSize());
}

namespace {

std::unique_ptr<TPrinter>& PrinterSlot()
{
    static std::unique_ptr<TPrinter> Slot;
    return Slot;
}

} // namespace

TPrinter& Printer()
{
    std::unique_ptr<TPrinter>& Slot = PrinterSlot();
    // If reading the description file raises, the slot stays empty and the next call tries again.
    if (!Slot) {
        const QString File = qEnvironmentVariable("CALVORO_PRINTER");
        Slot = std::make_unique<TPrinter>(File.isEmpty() ? QtPrinterDescriptions()
                                                         : ReadPrinterDescriptionFile(File));
    }
    return *Slot;
}

std::unique_ptr<TPrinter> SetPrinterObject(std::unique_ptr<TPrinter> NewPrinter)
{
    // The old object is moved out, not destroyed, so references from Printer() stay valid while
    // the caller keeps the result. Passing null makes the next Printer() call build a new object.
    std::unique_ptr<TPrinter> Old = std::move(PrinterSlot());
    PrinterSlot() = std::move(NewPrinter);
    return Old;
}
